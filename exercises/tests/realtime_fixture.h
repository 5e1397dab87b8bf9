#pragma once

// The real-time melody exercises on the headless harness: a melody maker that
// writes scripted melodies (notes, meter, bars, or a refusal with its box),
// the real pitch manager and player, a kernel for the course mode and time
// limit, and beats delivered as (beat, value) by the test.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/dialoghelpers.h"
#include "core/programsettings.h"
#include "setups/exsetups.h"
#include "exercises/kernel.h"
#include "exercises/melodymaker.h"
#include "exercises/settingsbytes.h"
#include "exercises/tests/harness.h"
#include "exercises/tests/intervalsam_player.h"
#include "instruments/pitchmanager.h"
#include "music/realtimelists.h"
#include "music/timesig.h"

namespace rtfix {

constexpr std::size_t kPsAutoShow = 2208;

struct tNote {
    int pitch;        // -1 a rest
    int value = 4;    // 4 quarter, 6 whole
};

struct tMelody {
    int numerator = 4;
    std::vector<tNote> notes;
    int bars = 1;
    std::vector<tNote> accompaniment;   // a second voice when not empty
    bool refuse = false;                // the maker shows a box and makes nothing
};

inline tMelody Bars(int bars, int numerator = 4, int pitch = 67)
{
    tMelody m;
    m.numerator = numerator;
    m.bars = bars;
    for (int i = 0; i < bars * numerator; ++i)
        m.notes.push_back({pitch, 4});
    return m;
}

inline std::unique_ptr<tCXNoteEx> MakeNote(const tNote& n)
{
    auto note = std::make_unique<tCXNoteEx>(n.pitch < 0 ? 60 : n.pitch, atNoAccidental, 1, 7);
    note->SetNoteValue(n.value, 0, n.pitch < 0);
    return note;
}

// Melodies in order; the last one is repeated.
struct tScript {
    std::deque<tMelody> melodies;
    int made = 0;
};

class ScriptedMaker final : public tVGMelodyGenerator {
public:
    explicit ScriptedMaker(tScript& script) : m_script(script) {}
    bool Generate(tCXStaffVoice& voice, tCXVoiceListStaff& list) override
    {
        if (m_script.melodies.empty())
            return false;
        m_current = m_script.melodies.front();
        if (m_script.melodies.size() > 1)
            m_script.melodies.pop_front();
        ++m_script.made;
        if (m_current.refuse) {
            DialogHelpers::ShowInfoMessage("Error 355 in Makemelody", "");
            return false;
        }
        list.TimeSignature().SetPreset(MusicDef::FindTimeSignaturePreset(m_current.numerator, 4));
        voice.Clear();
        for (const tNote& n : m_current.notes)
            voice.AddNote(MakeNote(n));
        if (!m_current.accompaniment.empty()) {
            auto second = std::make_unique<tCXStaffVoice>(true, "Accompaniment");
            for (const tNote& n : m_current.accompaniment)
                second->AddNote(MakeNote(n));
            list.Add(std::move(second));
        }
        return true;
    }
    int GetBarCount() const override { return m_current.bars; }
    int GetNoteCount() const override { return static_cast<int>(m_current.notes.size()); }

private:
    tScript& m_script;
    tMelody m_current;
};

class ScriptedMelody final : public tVGMelody {
public:
    explicit ScriptedMelody(tScript& script) : m_script(script) {}

protected:
    std::unique_ptr<tVGMelodyGenerator> MakeMelodyMaker() override { return std::make_unique<ScriptedMaker>(m_script); }

private:
    tScript& m_script;
};

inline tScript* g_script = nullptr;

template <class Ex>
class Scripted final : public Ex {
public:
    std::unique_ptr<tBasicVoiceGenerator> CreateQuestionGenerator() override
    {
        return std::make_unique<ScriptedMelody>(*g_script);
    }
};

// Texts that show their number; formats keep their specifiers.
inline void SetRealTimeTexts()
{
    for (int id : {811, 812, 815, 816, 820, 821, 831, 832, 845, 847, 1120, 1122})
        SetLangText(id, "[" + std::to_string(id) + "]");
    for (int id : {1114, 1116, 1117, 1118, 1119, 1121, 839})
        SetLangText(id, "[" + std::to_string(id) + " %s]");
    SetLangText(814, "[814 %d of %d]");
    SetLangText(1111, "bar %d");
    SetLangText(1112, "bar %d in time");
}

struct tOptions {
    bool leadIn = false;
    int tempo = 60;
    int replayLimit = 0;
};

// Exercise 13 or 14 running on scripted melodies.
template <class Ex>
class Rig {
public:
    Rig(int number, std::vector<tMelody> melodies, const tOptions& o = {})
        : kernel(tKernelParts{}), setup(DataAxs::CreateExSetupForExercise(number))
    {
        SetRealTimeTexts();
        script.melodies.assign(melodies.begin(), melodies.end());
        g_script = &script;
        ProgramSettingsRec.SetByte(kPsPlayLeadIn, o.leadIn ? 1 : 0);
        ProgramSettingsRec.SetSmallInt(kPsDefaultTempo, static_cast<std::int16_t>(o.tempo));
        ProgramSettingsRec.SetByte(kPsPassMark, 80);
        melody = DataAxs::AsMelodyExSetup(setup.get());
        melody->QuestionSource = 1;
        melody->Record[kMeRhythms] = 1;
        melody->Record[kMeRangeLow] = 48;
        melody->Record[kMeRangeHigh] = 84;
        melody->Tempo = o.tempo;
        melody->SetPlayerOptionBit(false);   // no cadence unless a test asks for one
        ex = CreateExercise<Scripted<Ex>>();
        g_script = nullptr;
        ex->ExerciseNumber = static_cast<std::uint8_t>(number);
        manager.SetPlayer(&keeping.player);
        ex->SetState(1);
        ex->SetAnswerManager(&manager);
        ex->SetExerciseSetup(setup.get());
        ex->SetState(2);
        ex->SetRepeatLimit(o.replayLimit);
    }
    ~Rig()
    {
        ex->SetAnswerManager(nullptr);
        ex.reset();
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    tCXVoiceListPitch& List() { return *ex->GetPitchVoiceList(); }
    int Scheduled() const { return keeping.player.GetLengthInUnits(840); }
    // The next beat of the clock, at 1000 ms a beat, with its beat in the bar.
    void Beat()
    {
        const int next = ex->PlayerEventCount + 1;
        const int numerator = List().TimeSignature().Numerator() > 0 ? List().TimeSignature().Numerator() : 4;
        ex->OnPlayerEventAt(1000 * (next + 1), next % numerator);
    }
    // Stops early when the beat clock is reset (a scored or stopped take).
    void BeatsTo(int beat)
    {
        while (ex->PlayerEventCount < beat) {
            const int before = ex->PlayerEventCount;
            Beat();
            if (ex->PlayerEventCount <= before)
                return;
        }
    }
    // The pitch manager's first tone: the take runs against the bar clock.
    void FirstTone(bool fromMicrophone = false)
    {
        List().SetStarted(true);
        ex->OnAnswerManagerEvent(manager, fromMicrophone ? mcTakeFromMicrophone : mcTakeFromInstrument);
    }
    // Played items covering every note of the question at the list's tempo.
    void SingEveryNote()
    {
        List().SetTempo(60);
        List().SetTimeOffset(0);
        int start = 0;
        for (tCXNoteEx* note : *ex->QuestionVoice()) {
            const int length = static_cast<int>(note->GetDurationMs(60));
            if (!note->Rest) {
                auto item = std::make_unique<tPitchItem>();
                item->StartTime = start;
                item->EndTime = start + length;
                item->Pitch = static_cast<std::int16_t>(note->GetPitch());
                List().Pitches().Add(std::move(item));
            }
            start += length;
        }
    }

    ExerciseHarness h;
    KeepingPlayer keeping;   // the player whose tracks the tests read
    tTalKernel kernel;
    tCXPitchManager manager;
    tScript script;
    std::unique_ptr<tExSetupBase> setup;
    tMelodyExSetupV6* melody = nullptr;
    std::unique_ptr<Scripted<Ex>> ex;
};

}  // namespace rtfix
