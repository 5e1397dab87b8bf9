#pragma once

// A shown rhythm exercise on the headless harness: a generated rhythm of
// one note value in bars of a time signature at a fixed tempo, the real
// answer manager of the exercise's kind, a player that keeps what it is
// given, and texts that show their number (822 and 1235 as formats).
// Beats are delivered by hand as the player would post them: the values
// 1 .. beats per bar of each bar, -2 at the end of a playback.

#include <initializer_list>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "setups/exsetups.h"
#include "exercises/settingsbytes.h"
#include "exercises/tests/harness.h"
#include "exercises/tests/intervalsam_player.h"
#include "music/voicelists.h"
#include "platform/langtexts.h"

namespace rfix {

constexpr int kQuarter = 4;
constexpr int kEighth = 3;
constexpr int kFourFour = 4;
constexpr int kThreeFour = 3;

struct Switches {
    bool recordWithMetronome = true;
    bool leadIn = false;
    bool playWithMetronome = false;
};

inline tRhythmRecord RhythmRecord(std::initializer_list<int> values, int bars, int preset, int tempo, int corrections)
{
    tRhythmRecord record{};
    SetRecordWord(record.data(), kRhTimeSignatures, static_cast<std::uint16_t>(1u << preset));
    for (int v : values)
        record[kRhNoteValues] = static_cast<std::uint8_t>(record[kRhNoteValues] | (1u << v));
    record[kRhBars] = static_cast<std::uint8_t>(bars);
    record[kRhCorrections] = static_cast<std::uint8_t>(corrections);
    SetRecordWord(record.data(), kRhTempo, static_cast<std::uint16_t>(tempo));
    return record;
}

inline void SetTexts(LangTexts::LangTextRegistry& texts)
{
    SetNumberTexts(texts);
    for (int id : {808, 809, 811, 812, 813, 814, 815, 816, 817, 820, 821, 823, 825, 827, 830, 831, 832, 838, 1106,
                   1206, 1225, 1230, 1240, 1245, 1815, 1816})
        texts.Set(id, "[" + std::to_string(id) + "]");
    texts.Set(822, "Bar %d");
    texts.Set(1235, "%d of %d");
}

template <class Exercise, class Manager>
class RhythmRig {
public:
    RhythmRig(int number, std::initializer_list<int> values, int bars, Switches switches = {}, int preset = kFourFour,
              int tempo = 60, int corrections = 1)
        : setup(DataAxs::CreateExSetupForExercise(number))
    {
        SetTexts(m_texts.Texts());
        // Rhythms sound on percussion: the silent port takes those too.
        player.outputs.SelectPercussionOutput(player.outputs.GetOutput(0));
        ProgramSettingsRec.SetByte(kPsRecordWithMetronome, switches.recordWithMetronome ? 1 : 0);
        ProgramSettingsRec.SetByte(kPsPlayLeadIn, switches.leadIn ? 1 : 0);
        ProgramSettingsRec.SetByte(kPsPlayWithMetronome, switches.playWithMetronome ? 1 : 0);
        rhythm = DataAxs::AsRhythmExSetup(setup.get());
        rhythm->QuestionSource = 1;
        rhythm->Record = RhythmRecord(values, bars, preset, tempo, corrections);
        manager = std::make_unique<Manager>();
        exercise = CreateExercise<Exercise>();
        exercise->ExerciseNumber = static_cast<std::uint8_t>(number);
        exercise->SetState(1);
        exercise->SetAnswerManager(manager.get());
        exercise->SetExerciseSetup(setup.get());
        exercise->SetState(2);
        harness.view.clapManager.manager = manager.get();
    }
    ~RhythmRig()
    {
        exercise->SetAnswerManager(nullptr);
        exercise.reset();
    }
    RhythmRig(const RhythmRig&) = delete;
    RhythmRig& operator=(const RhythmRig&) = delete;

    Exercise& Ex() { return *exercise; }
    tCXQuestionVoiceList& List() { return *exercise->AnswerList(); }
    int BeatsPerBar() { return List().TimeSignature().Numerator(); }

    // One beat at a clock time.
    void Beat(int value, std::uint32_t ms)
    {
        harness.clock.Set(ms);
        exercise->OnPlayerEvent(value);
    }
    // Whole bars from the clock time at, one beat every beatMs.
    std::uint32_t Bars(int count, std::uint32_t at, std::uint32_t beatMs = 1000)
    {
        for (int bar = 0; bar < count; ++bar)
            for (int beat = 1; beat <= BeatsPerBar(); ++beat, at += beatMs)
                Beat(beat, at);
        return at;
    }
    bool ButtonEnabled(int i) const { return exercise->WinState().Buttons[static_cast<std::size_t>(i)].Enabled; }
    int Beats() { return player.player.GetLengthInUnits(List().TimeSignature().BeatTicks()); }

    ExerciseHarness harness;
    KeepingPlayer player;
    std::unique_ptr<tExSetupBase> setup;
    tRhythmExSetupV6* rhythm = nullptr;
    std::unique_ptr<Manager> manager;

private:
    LangTexts::ScopedLangTexts m_texts;
    std::unique_ptr<Exercise> exercise;
};

}  // namespace rfix
