// Program settings that outlive a killed program: choices made in the
// program settings dialog and in the menus are saved as they are made, and
// the next start on the same data folder applies them to the live devices.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/midiout.h"
#include "audio/midiplayer.h"
#include "audio/soundfont.h"
#include "core/programsettings.h"
#include "exercises/kernel.h"
#include "shell/ui/tests/killed_child.h"
#include "shell/ui/tests/listener_run.h"


namespace SettingsRecovery {

using namespace ListenerRun;
using ListenerRun::FindAction;
using ListenerRun::tModalWatcher;

constexpr const char* kChildFolderVariable = "CANTORIX_TEST_KILLED_SETTINGS_FOLDER";
constexpr const char* kChildTest = "SettingsRecoveryChild.DISABLED_ChangesSettingsAndIsKilled";
constexpr int kLatency = 60;

// The dialog on its devices page: note-off on, the pitch latency typed, OK.
bool AnswerSettings(QWidget& modal)
{
    if (modal.objectName() != "tProgramSettings")
        return false;
    if (auto* pages = modal.findChild<QTabWidget*>("PageControl1"))
        pages->setCurrentIndex(2);
    if (auto* noteOff = modal.findChild<QAbstractButton*>("CheckBox_SendNoteOff"); noteOff && !noteOff->isChecked())
        noteOff->click();
    if (auto* latency = modal.findChild<QSpinBox*>("Edit_PitchLatency"))
        latency->setValue(kLatency);
    if (auto* ok = modal.findChild<QAbstractButton*>("Button_Ok"))
        ok->click();
    return true;
}

// The killed program: started by the test below in a process of its own.
TEST(SettingsRecoveryChild, DISABLED_ChangesSettingsAndIsKilled)
{
    const char* shared = std::getenv(kChildFolderVariable);
    if (shared == nullptr)
        GTEST_SKIP() << "run by SettingsChangedInAKilledProgramAreThereAtTheNextStart";
    tRun run{"settings_killed", shared};
    (void)run.Loopback().AddDestination("Synth");   // a pitch output to apply the settings to
    run.watcher.take = AnswerSettings;
    int quietSaves = 0;   // ticks of the program's save timer with no window open since the changes
    (void)run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        switch (step) {
        case 0:
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;
            if (QAction* settings = main.findChild<QAction*>("Menub_Programsettings"))
                settings->trigger();
            return 1;
        case 1:
            if (QAction* lock = FindAction("Action_View_LockToolb"); lock && !lock->isChecked())
                lock->trigger();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* keeper = top->findChild<QTimer*>("Timer_SaveSettings"))
                    QObject::connect(keeper, &QTimer::timeout, [&quietSaves] {
                        if (QApplication::activeModalWidget() == nullptr)
                            ++quietSaves;
                    });
            return 2;
        default:
            // The program's own tick ran before this one's count: the second has seen the changes.
            if (quietSaves >= 2)
                ::raise(SIGKILL);
            return step;
        }
    });
    ADD_FAILURE() << "the program was not killed";
}

struct tRestart {
    int status = -1;
    bool noteOff = false;
    int storedLatency = -1;
    int syncOffset = -1;
    bool toolbarsLocked = false;
    std::vector<std::string> unexpected;
};

tRestart Restart(const std::string& shared)
{
    tRun run{"settings_restart", shared};
    (void)run.Loopback().AddDestination("Synth");
    tRestart seen;
    seen.status = run.Drive([&](tCantorixMain&, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr || TalKernel == nullptr ||
            TalKernel->CurrentExerciseNumber() != 0)
            return step;
        const tMIDIOut* pitch = MIDIOutList() != nullptr ? MIDIOutList()->GetOutput(0) : nullptr;
        seen.noteOff = pitch != nullptr && pitch->SendNoteOff();
        seen.storedLatency = ProgramSettingsRec.SmallInt(kPsSyncroDelays);
        seen.syncOffset = MIDIPlayer::SyncOffset();
        const QAction* lock = FindAction("Action_View_LockToolb");
        seen.toolbarsLocked = lock != nullptr && lock->isChecked();
        return -1;
    });
    seen.unexpected = run.watcher.unexpected;
    return seen;
}

// The program killed a moment after the settings dialog closed with OK and a
// menu switch was set: the next start has them and the pitch output sends
// its note-offs from the start.
TEST(SettingsRecovery, SettingsChangedInAKilledProgramAreThereAtTheNextStart)
{
    TempFolder shared{"settings_killed_folder"};
    const std::string log = shared.Path() + "child.log";
    const int status = RunChildTest(kChildTest, kChildFolderVariable, shared.Path(), log);
    ASSERT_NE(status, -1);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "see " << log;

    const tRestart seen = Restart(shared.Path());
    EXPECT_EQ(seen.status, 0);
    EXPECT_TRUE(seen.noteOff) << "the stored note-off choice reaches the output at the start";
    EXPECT_EQ(seen.storedLatency, kLatency);
    EXPECT_EQ(seen.syncOffset, kLatency);
    EXPECT_TRUE(seen.toolbarsLocked);
    EXPECT_EQ(seen.unexpected, std::vector<std::string>{});
}

}  // namespace SettingsRecovery
