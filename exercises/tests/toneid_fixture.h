#pragma once

// A running identification exercise on the headless harness: the setup,
// the built-in tone data, an edit-voice manager as the answer manager, and
// helpers that enter tones and hand the answer in with client code 7.

#include <initializer_list>
#include <memory>

#include "setups/exsetups.h"
#include "exercises/identification.h"
#include "exercises/tests/harness.h"
#include "instruments/editmanager.h"
#include "music/answeroptions.h"
#include "music/editvoice.h"
#include "music/tonedata.h"
#include "music/voicelists.h"

// Only these items (1-based), in a fixed pitch range, with these play modes.
inline void SelectChordItems(tChordExSetupV6& chords, std::initializer_list<int> items, int low, int high, int playModes)
{
    chords.Selected.fill(0);
    for (int id : items)
        chords.Select(id - 1, true);
    chords.RangeKind = 3;
    chords.Record[kChRangeLow] = static_cast<std::uint8_t>(low);
    chords.Record[kChRangeHigh] = static_cast<std::uint8_t>(high);
    chords.Record[kChPlayModes] = static_cast<std::uint8_t>(playModes);
}

template <class T>
class ToneIdRig {
public:
    ToneIdRig(int exercise, std::initializer_list<int> items, int low = 48, int high = 72, int playModes = 1)
        : setup(DataAxs::CreateExSetupForExercise(exercise))
    {
        m_previousToneData = ToneData();
        SetToneData(&toneData);
        chords = dynamic_cast<tChordExSetupV6*>(setup.get());
        SelectChordItems(*chords, items, low, high, playModes);
        exercise_ = CreateExercise<T>();
        exercise_->ExerciseNumber = static_cast<std::uint8_t>(exercise);
        exercise_->SetState(1);
        exercise_->SetAnswerManager(&manager);
        exercise_->SetExerciseSetup(setup.get());
        exercise_->SetState(2);
    }
    ~ToneIdRig()
    {
        exercise_->SetAnswerManager(nullptr);
        exercise_.reset();
        SetToneData(m_previousToneData);
    }

    T& Ex() { return *exercise_; }
    tCXMultiChoiceOptionsList& Options() { return *exercise_->EditList()->AnswerOptions(); }
    tCXMultiChoiceOption* OptionFor(int item)
    {
        for (int i = 0; i < Options().Count(); ++i)
            if (Options().Item(i)->ItemIndex == item)
                return Options().Item(i);
        return nullptr;
    }
    // The option's tones go into the answer voice, then code 7 hands them in.
    void Choose(int item)
    {
        tCXEditVoice* edit = exercise_->EditVoice();
        edit->Clear();
        OptionFor(item)->ToVoice(*edit);
        exercise_->OnAnswerManagerEvent(manager, mcAnswerChanged);
    }
    void Enter(std::initializer_list<int> pitches)
    {
        tCXEditVoice* edit = exercise_->EditVoice();
        edit->Clear();
        for (int pitch : pitches)
            edit->AddNote(std::make_unique<tCXNoteEx>(pitch, atNoAccidental, -1, 7));
    }

    ExerciseHarness harness;
    tToneDataV6 toneData;
    std::unique_ptr<tExSetupBase> setup;
    tChordExSetupV6* chords = nullptr;
    tCXEditVoiceManager manager;

private:
    std::unique_ptr<T> exercise_;
    tToneDataV6* m_previousToneData = nullptr;
};
