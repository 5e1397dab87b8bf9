#pragma once

// The headless harness of the exercise tests: the recording view, language
// texts that read "[id]", a fixed date, a fixed random sequence, a scripted
// dialog host and the real MIDI player without outputs (tests hand player
// events to the exercises themselves).

#include <memory>
#include <string>

#include "audio/midiplayer.h"
#include "core/dialoghelpers.h"
#include "core/programsettings.h"
#include "core/settingsaccess.h"
#include "core/tests/fake_dialog_host.h"
#include "exercises/tests/recording_view.h"
#include "platform/clock.h"
#include "platform/langtexts.h"
#include "platform/messages.h"
#include "platform/random.h"

class FakeReceiver final : public Messages::IMessageReceiver {
public:
    void HandleMessage(unsigned, std::intptr_t, std::intptr_t) override { ++received; }
    int received = 0;
};

// Texts that show their number, for the ids the exercise engine uses.
inline void SetNumberTexts(LangTexts::LangTextRegistry& texts)
{
    for (int id : {205, 206, 220, 230, 233, 244, 267, 406, 969, 970})
        texts.Set(id, "[" + std::to_string(id) + "]");
}

class ExerciseHarness {
public:
    // now: the date-time every engine clock reads (days since 1899-12-30).
    explicit ExerciseHarness(double now = 46000.5)
        : m_now(now), m_random(12345), m_dialogs(host), m_clock(clock), m_settings(ProgramSettingsRec)
    {
        SetNumberTexts(m_texts.Texts());
        view.Install();
        ProgramSettingsRec = BuiltInProgramSettings();
        m_previousPlayer = CXMidiPlayer;
        CXMidiPlayer = &player;
    }
    ~ExerciseHarness()
    {
        CXMidiPlayer = m_previousPlayer;
        ProgramSettingsRec = m_settings;
    }
    ExerciseHarness(const ExerciseHarness&) = delete;
    ExerciseHarness& operator=(const ExerciseHarness&) = delete;

    RecordingView view;
    FakeDialogHost host;
    ManualClock clock;
    tCXMidiPlayer player;

private:
    LangTexts::ScopedLangTexts m_texts;
    DataAxs::ScopedNow m_now;
    Rand::ScopedRandom m_random;
    DialogHelpers::ScopedDialogHost m_dialogs;
    ScopedClock m_clock;
    tProgramSettingsRec m_settings;
    tCXMidiPlayer* m_previousPlayer = nullptr;
};
