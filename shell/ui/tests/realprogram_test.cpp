#include "shell/ui/realprogram.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "core/dialoghelpers.h"
#include "core/tests/fake_dialog_host.h"
#include "exercises/identification.h"
#include "exercises/kernel.h"
#include "exercises/tonesid.h"
#include "exercises/view.h"
#include "platform/midiports.h"
#include "platform/tests/temp_folder.h"
#include "shell/standins.h"
#include "shell/ui/application.h"
#include "shell/ui/cantorixmain.h"
#include "shell/ui/tests/test_app.h"

namespace {

QAction* FindAction(const char* objectName)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "TalMainCommon")
            return top->findChild<QAction*>(objectName);
    return nullptr;
}

tCantorixMain* FindMainWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<tCantorixMain*>(top); main != nullptr && main->isVisible())
            return main;
    return nullptr;
}

// What the running program showed once interval identification asked a question.
struct tSeen {
    bool mainShown = false;
    int homeBefore = -1;
    int selected = -1;
    bool interval = false;
    bool posed = false;
    bool pageShowsPanel = false;
};

TEST(RealProgram, TheRunningWindowSelectsIntervalIdentificationAndAsksAQuestion)
{
    EnsureTestApplication();
    FakeDialogHost host;
    DialogHelpers::ScopedDialogHost dialogs{host};
    TempFolder shared{"real_program"};
    setenv("CANTORIX_SHARED_DIR", shared.Path().c_str(), 1);
    setenv("CANTORIX_AUDIO", "null", 1);
    MidiPorts::LoopbackBackend loopback;
    MidiPorts::ScopedMidiBackend scopedMidi(loopback);
    StandIns::ResetRun();

    tSeen seen;
    int step = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        tCantorixMain* main = FindMainWindow();
        if (main == nullptr)
            return;
        seen.mainShown = true;
        switch (step++) {
        case 0:
            seen.homeBefore = TalKernel != nullptr ? TalKernel->CurrentExerciseNumber() : -2;
            if (QAction* area = FindAction("Action_Ex2_IntvID"))
                area->trigger();
            break;
        case 1:
            seen.selected = TalKernel != nullptr ? TalKernel->CurrentExerciseNumber() : -2;
            if (QAction* ask = FindAction("Action_ExCtrl_NewQuestion"))
                ask->trigger();
            break;
        default:
            if (TalKernel != nullptr) {
                auto* exercise = dynamic_cast<tExTonesID*>(TalKernel->CurrentExercise());
                seen.interval = dynamic_cast<tExIntervalID*>(TalKernel->CurrentExercise()) != nullptr;
                seen.posed = exercise != nullptr && exercise->QuestionPosed();
            }
            if (QWidget* panel = main->PageArea()->findChild<QWidget*>("Panel1"))
                seen.pageShowsPanel = panel->isVisible();
            main->close();
            break;
        }
    });
    driver.start(50);
    const int status = RunCantorixProgram({});
    unsetenv("CANTORIX_SHARED_DIR");
    unsetenv("CANTORIX_AUDIO");

    EXPECT_EQ(status, 0);
    EXPECT_TRUE(seen.mainShown);
    EXPECT_EQ(seen.homeBefore, 0);   // the home screen first
    EXPECT_EQ(seen.selected, 2);
    EXPECT_TRUE(seen.interval);
    EXPECT_TRUE(seen.posed);
    EXPECT_TRUE(seen.pageShowsPanel);
    EXPECT_EQ(TalKernel, nullptr);   // freed at shutdown
}

}  // namespace
