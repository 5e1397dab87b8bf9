// A MIDI keyboard player in the running program: its keys answer in every
// area the player moves to.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTabWidget>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/midiplayer.h"
#include "exercises/kernel.h"
#include "exercises/tonesid.h"
#include "music/voicelists.h"
#include "platform/tests/temp_folder.h"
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
                     int other, int& wait, bool offAndOn = false)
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
        if (offAndOn)   // as a player does whose keyboard was silent: Ctrl+F11 twice
            if (QAction* midi = FindAction("Action_AnswerInput_MidiIn")) {
                midi->trigger();
                midi->trigger();
            }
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

// Confirms the program settings as they open; a tip for a new device is closed.
bool ConfirmSettings(QWidget& modal)
{
    if (modal.objectName() == "Tipform") {
        modal.close();
        return true;
    }
    if (modal.objectName() != "tProgramSettings")
        return false;
    if (auto* ok = modal.findChild<QAbstractButton*>("Button_Ok"))
        QTest::mouseClick(ok, Qt::LeftButton);
    return true;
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

// The MIDI entry switched off and on before the move: the keyboard answers in
// the next area too, without switching it once more.
TEST(MidiKeyboard, AnswersInTheAreaMovedToAfterTheEntryWasSwitchedOffAndOn)
{
    tRun run{"midi_moved_again"};
    MidiPorts::LoopbackBackend loopback;
    MidiPorts::ScopedMidiBackend installed{loopback};
    const int keyboard = loopback.AddSource("Keyboard");
    run.watcher.take = ConfirmSettings;
    tKeyboardSeen seen;
    int wait = 0;
    const int status = run.Drive([&](tCantorixMain& main, int step) {
        return PlayInSecondArea(main, step, seen, loopback, keyboard, -1, wait, true);
    });
    EXPECT_EQ(status, 0);
    ExpectPlayedKeyEntered(seen);
    EXPECT_EQ(run.watcher.unexpected, std::vector<std::string>{});
}

struct tRestartSeen {
    int listenersAtHome = -1;
    bool midiEntryChecked = false;
    std::vector<int> before, after;                 // around the first key
    std::vector<int> beforeSecond, afterSecond;     // around a key after Preferences > OK
    int played = -1, playedSecond = -1;
};

// In melodic dictation straight from the home screen: one key, then the
// program settings confirmed, then another key.
int PlayAfterRestart(tCantorixMain& main, int step, tRestartSeen& seen, MidiPorts::LoopbackBackend& loopback, int keyboard,
                     int& wait)
{
    if (QApplication::activeModalWidget() != nullptr)
        return step;
    const auto key = [&](int pitch) {
        loopback.Inject(keyboard, {0x90, static_cast<std::uint8_t>(pitch), 90});
        loopback.Inject(keyboard, {0x80, static_cast<std::uint8_t>(pitch), 0});
        wait = 0;
    };
    tExTonesID* exercise = TonesExercise(9);
    switch (step) {
    case 0:
        if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
            return 0;
        seen.listenersAtHome = loopback.Listeners(keyboard);
        main.resize(1366, 740);
        if (QAction* area = FindAction("Action_Ex9_MelodyDict"))
            area->trigger();
        return 1;
    case 1:
        if (exercise == nullptr)
            return 1;
        PressKey(main, Qt::Key_F5);
        return 2;
    case 2: {
        if (exercise == nullptr || !exercise->QuestionPosed() || (CXMidiPlayer != nullptr && CXMidiPlayer->BufferPlayer().IsPlaying()))
            return 2;
        const std::vector<int> question = VoicePitches(exercise->QuestionVoice());
        if (question.size() < 3)
            return 2;
        QAction* midi = FindAction("Action_AnswerInput_MidiIn");
        seen.midiEntryChecked = midi != nullptr && midi->isChecked();
        seen.before = VoicePitches(exercise->EditVoice());
        seen.played = question[1];
        seen.playedSecond = question[2];
        key(seen.played);
        return 3;
    }
    case 3:
        if (++wait < 15)   // the keys arrive as posted messages
            return 3;
        if (exercise != nullptr)
            seen.after = VoicePitches(exercise->EditVoice());
        if (QAction* settings = main.Entry("Menub_Programsettings"))
            settings->trigger();
        return 4;
    case 4:
        if (exercise == nullptr)
            return 4;
        seen.beforeSecond = VoicePitches(exercise->EditVoice());
        key(seen.playedSecond);
        return 5;
    case 5:
        if (++wait < 15)
            return 5;
        if (exercise != nullptr)
            seen.afterSecond = VoicePitches(exercise->EditVoice());
        return -1;
    default:
        return -1;
    }
}

// The keyboard chosen in the program settings is connected at the next start
// and answers in the first area entered, without the settings or Ctrl+F11;
// after Preferences > OK it still answers.
TEST(MidiKeyboard, TheChosenKeyboardAnswersFromTheNextStart)
{
    TempFolder folder{"midi_restart_folder"};
    {
        tRun run{"midi_restart_first", folder.Path()};
        MidiPorts::LoopbackBackend loopback;
        MidiPorts::ScopedMidiBackend installed{loopback};
        const int keyboard = loopback.AddSource("Keyboard");
        run.watcher.take = ConfirmSettings;
        tKeyboardSeen seen;
        int wait = 0;
        // MIDI input on in interval identification and the keyboard named in the settings.
        const int status = run.Drive([&](tCantorixMain& main, int step) {
            const int next = PlayInSecondArea(main, step, seen, loopback, keyboard, -1, wait);
            return next == 10 ? -1 : next;
        });
        ASSERT_EQ(status, 0);
        EXPECT_EQ(run.watcher.unexpected, std::vector<std::string>{});
    }
    tRun run{"midi_restart_second", folder.Path()};
    MidiPorts::LoopbackBackend loopback;
    MidiPorts::ScopedMidiBackend installed{loopback};
    (void)loopback.AddSource("Other");
    const int keyboard = loopback.AddSource("Keyboard");
    run.watcher.take = ConfirmSettings;
    tRestartSeen seen;
    int wait = 0;
    const int status =
        run.Drive([&](tCantorixMain& main, int step) { return PlayAfterRestart(main, step, seen, loopback, keyboard, wait); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(seen.listenersAtHome, 1) << "the stored keyboard is connected at the start";
    EXPECT_TRUE(seen.midiEntryChecked);
    std::vector<int> expected = seen.before;
    expected.push_back(seen.played);
    EXPECT_EQ(seen.after, expected) << "the first key answers";
    expected = seen.beforeSecond;
    expected.push_back(seen.playedSecond);
    EXPECT_EQ(seen.afterSecond, expected) << "a key after Preferences > OK answers";
    EXPECT_EQ(run.watcher.unexpected, std::vector<std::string>{});
}

// MIDI learn in the running program: the settings window, opened with no
// keyboard chosen yet, hears the keyboard it shows; the focused tone list
// takes the played key. Cancelled, the program has no keyboard again.
TEST(MidiKeyboard, TheSettingsWindowLearnsAToneFromTheKeyboard)
{
    tRun run{"midi_learn"};
    MidiPorts::LoopbackBackend loopback;
    MidiPorts::ScopedMidiBackend installed{loopback};
    const int keyboard = loopback.AddSource("Keyboard");
    int learnt = -1;
    int listenersShown = -1;
    run.watcher.take = [&](QWidget& modal) {
        if (modal.objectName() != "tProgramSettings")
            return false;
        listenersShown = loopback.Listeners(keyboard);
        if (auto* pages = modal.findChild<QTabWidget*>("PageControl1"))
            pages->setCurrentIndex(3);
        auto* tone = modal.findChild<QComboBox*>("ComboBox_RhythmTone");
        if (tone != nullptr) {
            modal.activateWindow();
            QApplication::setActiveWindow(&modal);
            tone->setFocus();   // as a click on the list gives it
            QApplication::processEvents();
            loopback.Inject(keyboard, {0x99, 50, 100});
            loopback.Inject(keyboard, {0x89, 50, 0});
            QTest::qWait(600);   // the key arrives as a posted message
            learnt = tone->currentIndex();
        }
        if (auto* cancel = modal.findChild<QAbstractButton*>("Button_Cancel"))
            QTest::mouseClick(cancel, Qt::LeftButton);
        return true;
    };
    int listenersAfter = -1;
    const int status = run.Drive([&](tCantorixMain& main, int step) {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        if (step == 0) {
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;
            if (QAction* settings = main.Entry("Menub_Programsettings"))
                settings->trigger();
            return 1;
        }
        listenersAfter = loopback.Listeners(keyboard);
        return -1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(listenersShown, 1) << "the keyboard the window shows is connected";
    EXPECT_EQ(learnt, 50) << "the played key is the rhythm tone";
    EXPECT_EQ(listenersAfter, 0) << "cancelled with no keyboard chosen before";
    EXPECT_EQ(run.watcher.unexpected, std::vector<std::string>{});
}

}  // namespace
}  // namespace MidiKeyboardTest
