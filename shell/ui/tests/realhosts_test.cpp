// The calls the exercises make on the main window reach the widgets the user
// sees, through the program's own composition.
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "exercises/exbase.h"
#include "exercises/kernel.h"
#include "core/maintimer.h"
#include "setups/exsetups.h"
#include "exercises/routing.h"
#include "instruments/staffcontrol.h"
#include "instruments/ui/framedinstrument.h"
#include "shell/ui/statusstrip.h"
#include "instruments/ui/staff.h"
#include "platform/langtexts.h"
#include "shell/ui/tests/program_run.h"

namespace {

using namespace ProgramRun;

struct tSeen {
    int status = -1;
    int waits = 0;
    bool imitation = false;
    bool mouseAccidentals = false;   // the staff after the settings were applied
    // Menu entry and staff after each click on "Show pitch curve".
    std::vector<std::pair<bool, bool>> curve;
    bool staffHiddenAtQuestion = false;
    bool staffShownByButton = false;
    int stateRunning = -1;
    int stateAway = -1;
    int stateBack = -1;
    std::string buttonsPrompt;      // the answer buttons' grey prompt
    bool lampLit = false;            // the MIDI-input entry after a note came in
    bool lampTimerArmed = false;
    int tempoTyped = 0;
    // The staff zoom before and after a click on the zoom-in button, the
    // label after it, and the user's value for the exercise.
    int zoomBefore = 0;
    int zoomAfter = 0;
    std::string zoomLabel;
    int zoomKept = 0;              // the player's tempo after the user typed one
    bool errorDetection = false;
    std::string infoLine2;
    bool infoLine2Shown = false;
};

tStaffWidget* PageStaff(tCantorixMain& main) { return main.PageArea()->findChild<tStaffWidget*>("Staff"); }

TEST(RealProgram, TheExercisePagesShowWhatTheExercisesAsk)
{
    tProgramRun run{"real_hosts"};

    tSeen seen;
    int step = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        tCantorixMain* main = FindMainWindow();
        if (main == nullptr)
            return;
        tExerciseBaseClass* exercise = TalKernel != nullptr ? TalKernel->CurrentExercise() : nullptr;
        const int number = TalKernel != nullptr ? TalKernel->CurrentExerciseNumber() : -1;
        // On a loaded machine a step can come before the program is ready for it.
        const auto wait = [&](int again) {
            if (++seen.waits < 150)
                step = again;
        };
        tStaffWidget* staff = PageStaff(*main);
        QAction* curveEntry = main->Entry("Menub_ShowPitchCurve");
        auto clickCurve = [&] {
            curveEntry->trigger();
            seen.curve.emplace_back(curveEntry->isChecked(), staff->Staff().ShowPitchCurve());
        };
        switch (step++) {
        case 0:
            MakeRoomy(*main);
            break;
        case 1:
            if (QAction* area = FindAction("Action_Ex14_MeloImit"))
                area->trigger();
            break;
        case 2:
            if (number != 14 || QApplication::activeModalWidget() != nullptr || staff == nullptr) {
                wait(2);
                break;
            }
            seen.imitation = true;
            seen.mouseAccidentals = staff->Staff().MouseAccidentals;
            if (auto* buttons = main->PageArea()->findChild<tFramedInstrumentWidget*>("MultipleChoice"))
                seen.buttonsPrompt = buttons->Control().PromptText;
            if (QAction* midiEntry = main->Entry("Menub_AnswerMIDIin")) {
                const qint64 off = midiEntry->icon().cacheKey();
                KernelRouting::HandleMidiIn(*TalKernel, 0x7F3C90u);   // a note on from the keyboard
                seen.lampLit = midiEntry->icon().cacheKey() != off && !midiEntry->icon().isNull();
                TMainTimer* led = KernelRouting::Targets().Timer_MIDIinLED();
                seen.lampTimerArmed = led != nullptr && led->Enabled();
            }
            if (auto* plus = main->StatusStrip()->findChild<QToolButton*>("SpeedButton_ZoomPlus")) {
                seen.zoomBefore = staff->Staff().GetZoom();
                QTest::mouseClick(plus, Qt::LeftButton);
                seen.zoomAfter = staff->Staff().GetZoom();
                if (auto* label = main->StatusStrip()->findChild<QLabel*>("Label_StaffZoom"))
                    seen.zoomLabel = label->text().toStdString();
                seen.zoomKept = exercise != nullptr ? exercise->GetUserExerciseValue() : -1;
            }
            if (auto* tempo = main->StatusStrip()->findChild<QSpinBox*>("UpDown_Tempo")) {
                tempo->setValue(tempo->value() == 150 ? 152 : 150);
                // Into the exercise's setup, where the next question takes it from.
                const tMelodyExSetupV6* setup = exercise != nullptr ? DataAxs::AsMelodyExSetup(exercise->Setup()) : nullptr;
                seen.tempoTyped = setup != nullptr && setup->Tempo == tempo->value() ? tempo->value() : -1;
            }
            if (curveEntry != nullptr) {
                clickCurve();
                clickCurve();
            }
            if (QAction* ask = FindAction("Action_ExCtrl_NewQuestion"))
                ask->trigger();
            break;
        case 3:
            seen.staffHiddenAtQuestion = staff != nullptr && !staff->isVisible();
            // Stopped, the question offers its notes.
            if (QAction* stop = FindAction("Action_ExCtrl_Stop"))
                stop->trigger();
            break;
        case 4:
            if (QAction* show = FindAction("Action_ExCtrl_Button4"))   // "Show notes"
                show->trigger();
            break;
        case 5:
            seen.staffShownByButton = staff != nullptr && staff->isVisible();
            if (exercise != nullptr) {
                seen.stateRunning = exercise->State();
                emit qApp->applicationStateChanged(Qt::ApplicationInactive);   // the user turns to another program
                seen.stateAway = exercise->State();
                emit qApp->applicationStateChanged(Qt::ApplicationActive);
                seen.stateBack = exercise->State();
            }
            if (QAction* area = FindAction("Action_Ex6_RhythmCorr"))
                area->trigger();
            break;
        case 6:
            if (number != 6 || QApplication::activeModalWidget() != nullptr) {
                wait(6);
                break;
            }
            seen.errorDetection = true;
            if (auto* info2 = main->PageArea()->findChild<QLabel*>("Label_info2")) {
                seen.infoLine2 = info2->text().toStdString();
                seen.infoLine2Shown = info2->isVisible();
            }
            break;
        default:
            main->close();
            break;
        }
    });
    driver.start(100);
    seen.status = RunCantorixProgram({});

    EXPECT_EQ(seen.status, 0);
    ASSERT_TRUE(seen.imitation);
    // The settings' mouse accidentals (on in a new record) reach the exercise staff.
    EXPECT_TRUE(seen.mouseAccidentals);
    // The staff draws the pitch curve exactly while the menu entry is ticked.
    ASSERT_EQ(seen.curve.size(), 2u);
    EXPECT_NE(seen.curve[0].first, seen.curve[1].first);
    for (const auto& [ticked, drawn] : seen.curve)
        EXPECT_EQ(drawn, ticked);
    EXPECT_EQ(seen.buttonsPrompt, "Answer Buttons");
    EXPECT_TRUE(seen.lampLit);
    EXPECT_TRUE(seen.lampTimerArmed);
    EXPECT_GT(seen.tempoTyped, 0) << "the tempo box sets the player's tempo";
    EXPECT_EQ(seen.zoomBefore, 120);   // the user's stored zoom of the melody exercises
    EXPECT_EQ(seen.zoomAfter, 130);
    EXPECT_EQ(seen.zoomLabel, "130 %");
    EXPECT_EQ(seen.zoomKept, 130);
    EXPECT_TRUE(seen.staffHiddenAtQuestion);
    EXPECT_TRUE(seen.staffShownByButton);
    // Running, paused while the user is away, running again on return.
    EXPECT_EQ(seen.stateRunning, 2);
    EXPECT_EQ(seen.stateAway, 1);
    EXPECT_EQ(seen.stateBack, 2);
    ASSERT_TRUE(seen.errorDetection);
    EXPECT_EQ(seen.infoLine2, "Click the notes that sound different from the written rhythm.");
    EXPECT_TRUE(seen.infoLine2Shown);
    EXPECT_EQ(run.watcher.unexpected, std::vector<std::string>{});
}

}  // namespace
