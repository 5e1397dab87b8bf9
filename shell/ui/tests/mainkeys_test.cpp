// The main window's own keys and the keyboard focus in the real program:
// what a user who answers by keyboard meets in the exercise areas.

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>

#include <string>

#include <gtest/gtest.h>

#include "core/programsettings.h"
#include "exercises/exbase.h"
#include "exercises/view.h"
#include "instruments/clapmanager.h"
#include "instruments/ui/answerbuttons.h"
#include "music/playorder.h"
#include "music/realtimelists.h"
#include "shell/ui/statusstrip.h"
#include "shell/ui/tests/listener_run.h"

namespace {

// Null without a kernel. The steps below use the result unchecked once AreaRunning has been true
// for their area.
tExerciseBaseClass* KeysExercise() { return TalKernel != nullptr ? TalKernel->CurrentExercise() : nullptr; }

// The steps wait on this after they have triggered an area's action. The open exercise must carry
// the right number and be in state 2, and no dialog may be in the way, since a modal window would
// keep keys from the main one.
bool AreaRunning(int area)
{
    return TalKernel != nullptr && TalKernel->CurrentExerciseNumber() == area && KeysExercise() != nullptr &&
           KeysExercise()->State() == 2 && QApplication::activeModalWidget() == nullptr;
}

// A key as the user presses it: to the widget that has the focus.
QWidget* FocusedKeyTarget(tCantorixMain& main)
{
    // Qt reports a focus widget for the active window, so the main window is made active before
    // the question is asked.
    main.activateWindow();
    QApplication::setActiveWindow(&main);
    QWidget* focus = QApplication::focusWidget();
    // A focus in another window, or none at all, falls back to the main window, so its shortcuts
    // still get the key.
    return focus != nullptr && focus->window() == &main ? focus : &main;
}

// The target is worked out anew for every press, because the key before may have moved the focus.
void PressFocused(tCantorixMain& main, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(FocusedKeyTarget(main), key, modifiers);
}

// The widget of the main window that has the keys (while the window is active).
QWidget* MainFocus()
{
    // Asks the window and not the application: a window remembers its focus widget even while
    // another window is active.
    tCantorixMain* main = ListenerRun::FindMainWindow();
    return main != nullptr ? main->focusWidget() : nullptr;
}

// Climbs from the focus widget through its parents, since the focus can lie in a part inside the
// spin box. Without a focus the loop does not start and the answer is false.
bool TempoBoxFocused()
{
    for (QWidget* w = MainFocus(); w != nullptr; w = w->parentWidget())
        if (qobject_cast<QAbstractSpinBox*>(w) != nullptr)
            return true;
    return false;
}

std::string FocusedName()
{
    QWidget* focus = MainFocus();
    return focus != nullptr ? focus->objectName().toStdString() : std::string();
}

// The null check on the button matters: without it a missing button would equal a missing focus
// and count as a hit.
bool FocusOnAChoiceButton(tCantorixMain& main)
{
    for (QWidget* widget : main.PageArea()->findChildren<QWidget*>())
        if (auto* choices = dynamic_cast<tMultipleChoiceWidget*>(widget))
            for (int i = 0; i < choices->Panel().GetButtonCount(); ++i)
                if (choices->ButtonWidget(i) != nullptr && choices->ButtonWidget(i) == MainFocus())
                    return true;
    return false;
}

// In melodic dictation (notes entered on the staff): the answer inputs, not
// the tempo box, have the keys; Alt+N asks, Ctrl+F3 switches the automatic
// new question, Escape goes home once, and home shows no status strip.
TEST(MainKeys, TheWindowsOwnKeysActInANotationExercise)
{
    ListenerRun::tRun run{"mainkeys_notation"};
    // Each result starts with a value its check at the end rejects, so a run that stops early
    // fails and does not pass by default.
    bool tempoFocused = true;
    bool asked = false;
    int autoNewBefore = -1;
    int autoNewAfter = -1;
    int overviews = 0;
    bool home = false;
    bool stripInExercise = false;
    bool stripAtHome = true;
    bool midiCheckMark = false;
    std::string title;
    // The returned number is the step to call next: the same number means not ready yet, try
    // again, and -1 ends the run.
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        switch (step) {
        case 0:
            // The start is over when a kernel exists and no exercise is open, which is number 0.
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;
            main.resize(1280, 1024);
            // Counted by the action itself, so an Escape that is handled in two places shows up as
            // 2.
            QObject::connect(ListenerRun::FindAction("Action_Overview"), &QAction::triggered, [&overviews] { ++overviews; });
            ListenerRun::FindAction("Action_Ex9_MelodyDict")->trigger();
            return 1;
        case 1:
            if (!AreaRunning(9))
                return 1;
            // Read before any key is sent, because the question asked by Alt+N may move the focus.
            tempoFocused = TempoBoxFocused();
            stripInExercise = main.StatusStrip()->isVisible();
            // If the entry is not found the result keeps its false and the check at the end
            // reports it.
            if (QAction* midi = main.findChild<QAction*>("Menub_AnswerMIDIin"))
                midiCheckMark = midi->isCheckable() && !midi->isIconVisibleInMenu();
            PressFocused(main, Qt::Key_N, Qt::AltModifier);
            return 2;
        case 2:
            // QuestionStart is 0 while no question is open; the step waits until Alt+N has started
            // one.
            if (KeysExercise()->QuestionStart == 0)
                return 2;
            asked = true;
            // Read on both sides of the key press, so the change from 0 to 1 can be put down to
            // Ctrl+F3 and not to an earlier setting.
            autoNewBefore = ProgramSettingsRec.Byte(2361);
            PressFocused(main, Qt::Key_F3, Qt::ControlModifier);
            autoNewAfter = ProgramSettingsRec.Byte(2361);
            PressFocused(main, Qt::Key_Escape);
            return 3;
        case 3:
            if (TalKernel->CurrentExerciseNumber() != 0)
                return 3;
            home = true;
            stripAtHome = main.StatusStrip()->isVisible();
            {
                // The window system adds Qt's display name, where one is set (unset it
                // reads as the application's name), to a caption that does not end with it.
                QString shown = main.windowTitle();
                // A caption "Cantorix Studio - Home Screen" with a display name "Cantorix Studio"
                // set would be shown with the name a second time after the dash, and the
                // comparison at the end would fail. Without a display name Qt returns the
                // application's name here and nothing is added.
                const QString added = QGuiApplication::applicationDisplayName();
                if (added != QCoreApplication::applicationName() && !shown.endsWith(added))
                    shown += QString::fromUtf8(" \u2014 ") + added;
                title = shown.toStdString();
            }
            return -1;
        default:
            return -1;
        }
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(tempoFocused) << "the exercise starts with the answer inputs, not the tempo box, focused";
    EXPECT_TRUE(asked) << "Alt+N asks a new question";
    EXPECT_EQ(autoNewBefore, 0);
    EXPECT_EQ(autoNewAfter, 1) << "Ctrl+F3 switches the automatic new question on";
    EXPECT_EQ(overviews, 1) << "one Escape is one way home";
    EXPECT_TRUE(home);
    EXPECT_TRUE(stripInExercise);
    EXPECT_FALSE(stripAtHome) << "the home screen shows no exercise's icon and score bar";
    EXPECT_EQ(title, "Cantorix Studio - Home Screen") << "the caption names the product once";
    EXPECT_TRUE(midiCheckMark) << "the MIDI keyboard entry shows its check mark, not the lamp in its place";
}

// In rhythmic sight-reading, holding Ctrl taps like the clap pad; with note
// lengths evaluated the release is stored with the note it held. A press on
// the page taps too.
TEST(MainKeys, ACtrlTapInRhythmReadingIsHeldUntilItsRelease)
{
    ListenerRun::tRun run{"mainkeys_clap"};
    // Negative start values cannot be mistaken for a result: the checks ask for exactly one clap
    // and for a release time and index of at least 0.
    int claps = -1;
    int releaseIndex = -2;
    int releaseTime = -2;
    bool heldWhileDown = false;
    int pageClaps = -1;
    int wait = 0;
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        // Looked up afresh on every call, as the view has no clap manager until the rhythm area is
        // open. The result is null for a manager of another kind too.
        auto* clap = ExerciseViews::MainView().ClapManager != nullptr
                         ? dynamic_cast<tCXClapManager*>(ExerciseViews::MainView().ClapManager->Manager())
                         : nullptr;
        switch (step) {
        case 0:
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;
            main.resize(1280, 1024);
            ListenerRun::FindAction("Action_Ex5_RhythmRead")->trigger();
            return 1;
        case 1:
            if (!AreaRunning(5))
                return 1;
            // Triggering toggles the entry, so it is done only when the tick is missing; otherwise
            // it would switch the evaluation off.
            if (QAction* lengths = main.findChild<QAction*>("Menub_EvaluateNoteLength"); lengths != nullptr && !lengths->isChecked())
                lengths->trigger();
            ListenerRun::FindAction("Action_ExCtrl_NewQuestion")->trigger();
            return 2;
        case 2:
            // The take runs once the lead-in has passed.
            if (clap == nullptr || !clap->TapInputActive() || clap->RhythmList() == nullptr || ++wait < 25)
                return 2;
            // Press and release are in different steps, so the program runs on between them and
            // the tap has a length. Whether it is held is read while the key is still down.
            QTest::keyPress(FocusedKeyTarget(main), Qt::Key_Control, Qt::ControlModifier);
            heldWhileDown = clap->TapHeld();
            return 3;
        case 3:
            QTest::keyRelease(FocusedKeyTarget(main), Qt::Key_Control);
            if (tCXVoiceListRhythm* list = clap->RhythmList()) {
                claps = list->Claps().Count();
                // Without a clap there is no last one, and both release values keep their -2.
                if (const tClap* last = list->Claps().LastClap()) {
                    releaseIndex = last->ReleaseNoteIndex;
                    releaseTime = last->ReleaseTime;
                }
            }
            return 4;
        case 4:
            // A press on the info line taps as well.
            if (auto* info = main.PageArea()->findChild<QWidget*>("Label_Info")) {
                QTest::mousePress(info, Qt::LeftButton, {}, QPoint(10, 10));
                QTest::mouseRelease(info, Qt::LeftButton, {}, QPoint(10, 10));
            }
            // Counts what was added since the Ctrl tap: with 1 clap before and 2 now the result is
            // 1.
            if (tCXVoiceListRhythm* list = clap->RhythmList())
                pageClaps = list->Claps().Count() - claps;
            return -1;
        default:
            return -1;
        }
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(heldWhileDown) << "Ctrl down starts a tap";
    EXPECT_EQ(claps, 1);
    EXPECT_GE(releaseTime, 0) << "Ctrl up ends it";
    EXPECT_GE(releaseIndex, 0) << "the release knows the note it held";
    EXPECT_EQ(pageClaps, 1) << "one press on the info line is one tap";
}

// Interval comparison: the question gives A the focus, Alt+A answers A
// and opens no menu.
TEST(MainKeys, AltAAnswersAnIntervalComparison)
{
    ListenerRun::tRun run{"mainkeys_comparison"};
    std::string focused;
    int fontBefore = 0;
    int fontAfter = 0;
    bool menuOpened = true;
    bool answered = false;
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        // Looked up on every call and null while the page has no such button, which step 2 checks
        // before using it.
        auto* a = main.findChild<QPushButton*>("ButtonA");
        switch (step) {
        case 0:
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;
            main.resize(1280, 1024);
            ListenerRun::FindAction("Action_Ex3_IntvComp")->trigger();
            return 1;
        case 1:
            if (!AreaRunning(3))
                return 1;
            ListenerRun::FindAction("Action_ExCtrl_NewQuestion")->trigger();
            return 2;
        case 2:
            if (KeysExercise()->QuestionStart == 0 || a == nullptr || !a->isVisible())
                return 2;
            // Focus and font size are taken before the key, because the answer changes the
            // buttons.
            focused = FocusedName();
            fontBefore = a->font().pixelSize();
            PressFocused(main, Qt::Key_A, Qt::AltModifier);
            // An open popup would mean that Alt+A had been taken as a menu's letter.
            menuOpened = QApplication::activePopupWidget() != nullptr;
            fontAfter = a->font().pixelSize();
            // An answered question sets QuestionStart back to 0. It is read straight after the key
            // press, so the answer has to have been taken at once.
            answered = KeysExercise()->QuestionStart == 0;
            return -1;
        default:
            return -1;
        }
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(focused, "ButtonA");
    EXPECT_FALSE(menuOpened);
    EXPECT_TRUE(answered) << "Alt+A answers";
    // If step 2 never ran, both sizes are 0 and the check fails, as 0 is not less than 0.
    EXPECT_LT(fontAfter, fontBefore) << "the answered buttons show the intervals";
}

// Chord identification answered on the answer buttons: the question gives
// them the focus and Tab goes round the answer inputs to the control buttons.
TEST(MainKeys, TabGoesFromTheAnswerButtonsToTheControlButtons)
{
    ListenerRun::tRun run{"mainkeys_tab"};
    bool onChoice = false;
    std::string after;
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        switch (step) {
        case 0:
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;
            main.resize(1280, 1024);
            ListenerRun::FindAction("Action_Ex1_ChordID")->trigger();
            return 1;
        case 1:
            if (!AreaRunning(1))
                return 1;
            // The question is asked by key here too, so no click can have moved the focus to the
            // buttons.
            PressFocused(main, Qt::Key_F5);
            return 2;
        case 2:
            if (KeysExercise()->QuestionStart == 0)
                return 2;
            // Has to be read before Tab moves the focus on.
            onChoice = FocusOnAChoiceButton(main);
            PressFocused(main, Qt::Key_Tab);
            after = FocusedName();
            return -1;
        default:
            return -1;
        }
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(onChoice) << "the question gives the answer buttons the focus";
    // rfind with position 0 asks whether the name begins with the prefix, so any of the control
    // buttons will do. A failure prints the name that was found.
    EXPECT_EQ(after.rfind("ExCtrlButton", 0), 0u) << after;
}

}  // namespace
