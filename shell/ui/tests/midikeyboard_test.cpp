// A MIDI keyboard player in the running program: its keys answer in every
// area the player moves to.

#include <QAction>
#include <QApplication>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/midiplayer.h"
#include "exercises/kernel.h"
#include "exercises/tonesid.h"
#include "music/voicelists.h"
#include "shell/ui/tests/listener_run.h"

namespace MidiKeyboardTest {
namespace {

using namespace ListenerRun;

tExTonesID* TonesExercise(int number)
{
    if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != number)
        return nullptr;
    auto* exercise = dynamic_cast<tExTonesID*>(TalKernel->CurrentExercise());
    return exercise != nullptr && exercise->State() == 2 ? exercise : nullptr;
}

std::vector<int> VoicePitches(const tCXVoice* voice)
{
    std::vector<int> pitches;
    if (voice != nullptr)
        for (int i = 0; i < voice->Count(); ++i)
            if (const int pitch = voice->Item(i)->GetPitch(); pitch > 0)
                pitches.push_back(pitch);
    return pitches;
}

struct tKeyboardSeen {
    int listenersAtHome = -1;        // open ports on the keyboard as the home screen shows
    int otherListenersAtHome = -1;   // on the other source
    bool midiEntryChecked = false;   // in the second area, as the question is asked
    std::vector<int> before;         // the answer before the key
    std::vector<int> after;          // and after it
    int played = -1;
};

// Switches the MIDI input on in interval identification (unless it is on
// already), moves to melodic dictation, asks and plays one key.
int PlayInSecondArea(tCantorixMain& main, int step, tKeyboardSeen& seen, MidiPorts::LoopbackBackend& loopback, int keyboard,
                     int other, int& wait)
{
    if (QApplication::activeModalWidget() != nullptr)
        return step;
    switch (step) {
    case 0:
        if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
            return 0;
        seen.listenersAtHome = loopback.Listeners(keyboard);
        seen.otherListenersAtHome = other >= 0 ? loopback.Listeners(other) : 0;
        main.resize(1366, 740);
        if (QAction* area = FindAction("Action_Ex2_IntvID"))
            area->trigger();
        return 1;
    case 1: {
        QAction* midi = FindAction("Action_AnswerInput_MidiIn");
        if (TonesExercise(2) == nullptr || midi == nullptr || !midi->isEnabled())
            return 1;
        if (!midi->isChecked())
            midi->trigger();
        // The keyboard named in the program settings.
        if (QAction* settings = main.Entry("Menub_Programsettings"))
            settings->trigger();
        return 10;
    }
    case 10:
        if (QAction* area = FindAction("Action_Ex9_MelodyDict"))
            area->trigger();
        return 2;
    case 2:
        if (TonesExercise(9) == nullptr)
            return 2;
        PressKey(main, Qt::Key_F5);
        return 3;
    case 3: {
        tExTonesID* exercise = TonesExercise(9);
        if (exercise == nullptr || !exercise->QuestionPosed() || (CXMidiPlayer != nullptr && CXMidiPlayer->BufferPlayer().IsPlaying()))
            return 3;
        const std::vector<int> question = VoicePitches(exercise->QuestionVoice());
        if (question.size() < 2)
            return 3;
        QAction* midi = FindAction("Action_AnswerInput_MidiIn");
        seen.midiEntryChecked = midi != nullptr && midi->isChecked();
        seen.before = VoicePitches(exercise->EditVoice());
        seen.played = question[1];
        loopback.Inject(keyboard, {0x90, static_cast<std::uint8_t>(seen.played), 90});
        loopback.Inject(keyboard, {0x80, static_cast<std::uint8_t>(seen.played), 0});
        wait = 0;
        return 4;
    }
    case 4:
        if (++wait < 15)   // the keys arrive as posted messages
            return 4;
        if (tExTonesID* exercise = TonesExercise(9))
            seen.after = VoicePitches(exercise->EditVoice());
        return -1;
    default:
        return -1;
    }
}

void ExpectPlayedKeyEntered(const tKeyboardSeen& seen)
{
    EXPECT_TRUE(seen.midiEntryChecked) << "the Answer Input menu shows the MIDI input on";
    std::vector<int> expected = seen.before;
    expected.push_back(seen.played);
    EXPECT_EQ(seen.after, expected) << "the key played in the second area enters its tone";
}

// After moving from one area to another the MIDI entry stays on and the
// keyboard answers there too, without switching the input off and on.
TEST(MidiKeyboard, AnswersInTheAreaMovedTo)
{
    tRun run{"midi_moved"};
    MidiPorts::LoopbackBackend loopback;
    MidiPorts::ScopedMidiBackend installed{loopback};
    const int keyboard = loopback.AddSource("Keyboard");
    run.watcher.take = [](QWidget& modal) {
        if (modal.objectName() == "Tipform") {   // the tip offered for a new device
            modal.close();
            return true;
        }
        if (modal.objectName() != "tProgramSettings")
            return false;
        if (auto* ok = modal.findChild<QAbstractButton*>("Button_Ok"))
            QTest::mouseClick(ok, Qt::LeftButton);
        return true;
    };
    tKeyboardSeen seen;
    int wait = 0;
    const int status = run.Drive(
        [&](tCantorixMain& main, int step) { return PlayInSecondArea(main, step, seen, loopback, keyboard, -1, wait); });
    EXPECT_EQ(status, 0);
    ExpectPlayedKeyEntered(seen);
    EXPECT_EQ(run.watcher.unexpected, std::vector<std::string>{});
}

}  // namespace
}  // namespace MidiKeyboardTest
