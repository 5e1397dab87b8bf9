/*
 * Drives the Qt shell inside the test process, from whole program runs down to single window
 * messages. The start test takes the program from login to shutdown twice on one data folder, with
 * a fake kernel and a timer that closes the main window. The message and menu tests build the
 * windows around a kernel that records its calls, then post messages or trigger entries and read
 * the record. Posted messages arrive only while the event loop turns, so those tests wait in a
 * polling loop first. The last test lets timers throw while a box is open and counts the boxes.
 */
#include "shell/ui/shellwindows.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "shell/tests/fake_shellkernel.h"

#include "core/dialoghelpers.h"
#include "core/tests/fake_dialog_host.h"
#include "core/userstore.h"
#include "platform/midiports.h"
#include "platform/tests/temp_folder.h"
#include "shell/kernel.h"
#include "shell/programsteps.h"
#include "shell/exceptionreport.h"
#include "shell/ui/application.h"
#include "shell/ui/cantorixmain.h"
#include "shell/ui/talmaincommon.h"
#include "shell/ui/tests/test_app.h"

// fontconfig keeps its caches to the end of the process.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer calls this hook by its fixed name and drops leaks whose stack matches the
    // pattern, so other leaks still fail the run.
    return "leak:libfontconfig.so\n";
}

namespace {

class ShellUi : public ::testing::Test {
protected:
    // GoogleTest calls this before it constructs the first fixture of a suite, so the application
    // exists before the derived fixture builds its windows.
    static void SetUpTestSuite()
    {
        EnsureTestApplication();
    }
    FakeDialogHost host;
    // Declared after the host it is given, so it is destroyed first, while that host still exists.
    DialogHelpers::ScopedDialogHost dialogs{host};
};

// Runs the whole program once in this process; a timer closes the main
// window as soon as the event loop shows it.
int RunProgramOnce()
{
    tQtShellWindows windows;
    tProgramSteps steps(windows, CreateFakeShellKernel);
    // Fixed names replace those of the machine's user. The start test relies on them: it logs in
    // as "tester" and expects "Test Person" to be stored as first name "Test" and last name
    // "Person".
    steps.SetUserNameReader([](std::string& name, bool full) {
        name = full ? "Test Person" : "tester";
        return true;
    });
    QTimer closer;
    // The main window does not exist until ProgramMain creates it, so the timer repeats and tests
    // for null and for visibility instead of firing once.
    QObject::connect(&closer, &QTimer::timeout, [&windows] {
        if (windows.MainWindow() != nullptr && windows.MainWindow()->isVisible())
            windows.MainWindow()->close();
    });
    closer.start(20);
    return Startup::ProgramMain(steps);
}

TEST_F(ShellUi, FirstStartLogsTheSystemUserInAndSecondStartIsQuiet)
{
    struct Case {
        const char* name;
        bool rtMidi;   // RtMidi on a machine without a sequencer
    };
    for (const Case c : {Case{"loopback MIDI", false}, Case{"RtMidi, no sequencer", true}}) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder of its own, so the second case is a first start too and does not
        // find the user the first one stored.
        TempFolder shared{c.rtMidi ? "program_rtmidi" : "program_loopback"};
        setenv("CANTORIX_SHARED_DIR", shared.Path().c_str(), 1);
        setenv("CANTORIX_AUDIO", "null", 1);
        MidiPorts::LoopbackBackend loopback;
        MidiPorts::RtMidiBackend rtmidi("alsa");
        MidiPorts::IMidiBackend& backend = c.rtMidi ? static_cast<MidiPorts::IMidiBackend&>(rtmidi) : loopback;
        MidiPorts::ScopedMidiBackend scopedMidi(backend);
        // The fixture's host lives through both cases, so boxes are cleared to count for one run
        // only.
        host.boxes.clear();

        ASSERT_EQ(RunProgramOnce(), 0);
        // No MIDI or audio box on this machine; the fake kernel prepares no wizard.
        EXPECT_TRUE(host.boxes.empty());

        {
            EXPECT_EQ(UserFileList(), nullptr);   // freed at shutdown
            tUserFileListV61 store(shared.Path() + "Cantorix/6.0/Data/");
            // The global pointer now refers to a local store, so it is set back to null below
            // before the block destroys that store.
            SetUserFileList(&store);
            ASSERT_TRUE(store.Login("", "tester", false, ""));
            tUserInfo* user = store.CurrentUser();
            ASSERT_TRUE(user->LoadDetails());
            EXPECT_EQ(user->access, 5);
            EXPECT_EQ(user->firstname, "Test");
            EXPECT_EQ(user->lastname, "Person");
            SetUserFileList(nullptr);
        }

        host.boxes.clear();
        // Same folder as before, now holding the user, so this run takes the road of a returning
        // user.
        EXPECT_EQ(RunProgramOnce(), 0);
        EXPECT_TRUE(host.boxes.empty());
        unsetenv("CANTORIX_SHARED_DIR");
        unsetenv("CANTORIX_AUDIO");
    }
}

// Records what the windows hand to the kernel.
class RecordingKernel final : public IShellKernel {
public:
    std::vector<int> selected;
    std::vector<std::intptr_t> playerEvents;
    std::vector<std::intptr_t> pitchSlots;
    bool switching = false;

    bool FirstRunOfThisBuild() const override { return false; }
    void ApplyProgramSettings(bool, std::int32_t) override {}
    bool WizardPrepared() const override { return false; }
    void ApplyUserRights(int) override {}
    bool TeacherFormsCreated() const override { return false; }
    void SetSongDatabaseFileName(const std::string& path) override { m_db = path; }
    const std::string& SongDatabaseFileName() const override { return m_db; }
    void SelectExercise(int number, bool, bool) override { selected.push_back(number); }
    void SetCurrentExercise(int) override {}
    int CurrentExercise() const override { return 0; }
    bool Switching() const override { return switching; }
    bool ConfirmProgramClose(std::int32_t) override { return true; }
    void DispatchPlayerEvent(std::intptr_t event, std::intptr_t) override { playerEvents.push_back(event); }
    void HandleMicPitches(std::intptr_t slot, std::intptr_t) override
    {
        // Slot and thread id are pushed together, so equal indexes in the two vectors belong to
        // the same call.
        pitchSlots.push_back(slot);
        threads.push_back(std::this_thread::get_id());
    }
    void HandleMicClap(std::intptr_t) override {}
    void HandleMicLevel(std::intptr_t) override {}
    std::vector<std::thread::id> threads;

private:
    std::string m_db;
};

// Gives up after five seconds without reporting a failure, so callers must check the result
// themselves afterwards.
void ProcessUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class WindowMessages : public ShellUi {
protected:
    WindowMessages()
    {
        // The constructor body runs once all members are built, so the kernel, though declared
        // below the windows, already exists when it is handed over.
        windows.CreateMainCommon();
        windows.CreateForms(kernel);
    }
    tQtShellWindows windows;
    RecordingKernel kernel;
};

TEST_F(WindowMessages, WorkerMessagesArriveOnTheMainThreadInOrder)
{
    std::thread worker([this] {
        for (int slot = 0; slot < 200; ++slot)
            (void)Messages::PostMessage(windows.MainWindow(), 1281, slot, slot * 10);
    });
    // The event loop has not turned yet, so all 200 messages are still waiting when the worker
    // ends.
    worker.join();
    ProcessUntil([this] { return kernel.pitchSlots.size() == 200; });
    // Stops the test after a timeout, before the loop below could index past the end.
    ASSERT_EQ(kernel.pitchSlots.size(), 200u);
    for (int slot = 0; slot < 200; ++slot)
        EXPECT_EQ(kernel.pitchSlots[slot], slot);
    for (const auto& id : kernel.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(WindowMessages, EachReceiverHandlesItsOwnNumbers)
{
    // 1025 selects the home screen on the common form, but is MIDI input on the main window.
    (void)Messages::PostMessage(windows.MainCommon(), 1025);
    (void)Messages::PostMessage(windows.MainWindow(), 1025, 0, 0x90 | 60 << 8 | 100 << 16);
    (void)Messages::PostMessage(windows.MainWindow(), 1026, 7);
    // The playback id rides in the high half of lParam.
    const std::intptr_t event = (static_cast<std::intptr_t>(0x1234) << 32) | 0x56;
    (void)Messages::PostMessage(windows.MainWindow(), 1280, 99, event);
    ProcessUntil([this] { return kernel.playerEvents.size() == 1; });
    // The 0 comes from 1025 on the common form and the 7 from 1026 on the main window. Had the
    // main window also taken its 1025 as a selection, there would be a third entry.
    EXPECT_EQ(kernel.selected, (std::vector<int>{0, 7}));
    ASSERT_EQ(kernel.playerEvents.size(), 1u);
    // The whole lParam, 0x0000123400000056, must arrive uncut; the 99 in wParam is not what the
    // kernel gets as the event.
    EXPECT_EQ(kernel.playerEvents[0], event);

    kernel.switching = true;   // while the kernel switches, the home-screen request is dropped
    (void)Messages::PostMessage(windows.MainCommon(), 1025);
    (void)Messages::PostMessage(windows.MainWindow(), 1280, 0, 1);
    // The player event is posted after the home-screen request and serves as a marker that the
    // request has had its turn; two selections then mean it was dropped.
    ProcessUntil([this] { return kernel.playerEvents.size() == 2; });
    EXPECT_EQ(kernel.selected.size(), 2u);
}

TEST_F(WindowMessages, DiscardedReceiverGetsNothing)
{
    (void)Messages::PostMessage(windows.MainWindow(), 1281, 1, 0);
    // Nothing has been delivered yet, so slot 1 is still pending here and is removed.
    Messages::Poster().Discard(windows.MainWindow());
    (void)Messages::PostMessage(windows.MainWindow(), 1281, 2, 0);   // posted afterwards: delivered
    ProcessUntil([this] { return !kernel.pitchSlots.empty(); });
    // One more pass, so that a stray second message would show up in the comparison.
    QCoreApplication::processEvents();
    EXPECT_EQ(kernel.pitchSlots, (std::vector<std::intptr_t>{2}));
}

TEST_F(WindowMessages, ExerciseMenuAndActionsCarryTheirNames)
{
    tCantorixMain& main = *windows.MainWindow();
    QMenu* exercises = main.Menu("Menu_Exercises");
    ASSERT_NE(exercises, nullptr);
    std::vector<int> tags;
    for (QAction* entry : exercises->actions())
        if (entry->objectName().startsWith("Menub_Exercise"))
            tags.push_back(entry->data().toInt());
    // The menu's order is not numeric; each number from 1 to 14 appears once, and the tag is what
    // the kernel receives.
    EXPECT_EQ(tags, (std::vector<int>{3, 2, 12, 1, 7, 10, 8, 5, 4, 11, 6, 13, 14, 9}));
    ASSERT_NE(main.Entry("Menub_Newquestion"), nullptr);
    EXPECT_EQ(main.Entry("Menub_Newquestion")->shortcut().toString(), "F5");
    EXPECT_EQ(main.Entry("Menub_ExitCantorix")->shortcut(), QKeySequence(QKeySequence::Quit));
    EXPECT_EQ(windows.MainCommon()->Panel1()->size(), QSize(693, 493));

    // Choosing an exercise entry selects that area through the kernel.
    for (QAction* entry : exercises->actions())
        if (entry->objectName() == "Menub_Exercise12")
            entry->trigger();
    // Checked without turning the event loop, so the selection has to happen within trigger()
    // itself.
    EXPECT_EQ(kernel.selected, (std::vector<int>{12}));
}

TEST_F(ShellUi, ThrowingTimerOpensOneBox)
{
    // The fake box keeps the event loop turning while it is "open", as a
    // modal box does; the timer throws on every tick meanwhile.
    struct ModalHost final : DialogHelpers::IDialogHost {
        int boxes = 0;
        std::vector<QTimer*> timers;
        int MessageBox(const std::string&, const std::string&, int) override
        {
            ++boxes;
            QElapsedTimer open;
            open.start();
            while (open.elapsed() < 200)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // Both timers stop before the box returns; otherwise the next throw would open another
            // box and spoil the count.
            for (QTimer* t : timers)
                t->stop();   // the user closes the box after fixing the cause
            return DialogHelpers::idOk;
        }
        int MessageDlg(const std::string&, int, int) override { return 0; }
        bool FileDialog(const DialogHelpers::FileDialogRequest&, std::vector<std::string>&) override { return false; }
        bool SelectFolder(const std::string&, std::string&) override { return false; }
        bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
        void ShowProgressText(const std::string&) override {}
        void SetProgress(int, int) override {}
        void HideProgress() override {}
        void ProcessEvents() override {}
    } modal;
    // Takes over from the fixture's host for this test.
    DialogHelpers::ScopedDialogHost scoped(modal);
    // Two timers: while the first one's box is open the second keeps throwing.
    QTimer first;
    QTimer second;
    int ticks = 0;
    for (QTimer* t : {&first, &second}) {
        QObject::connect(t, &QTimer::timeout, [&ticks] {
            ++ticks;
            // The exception leaves the slot into Qt's event delivery, so the test goes on only if
            // the application catches it there.
            throw std::runtime_error("tick failed");
        });
        modal.timers.push_back(t);
        t->start(5);
    }
    // The first timer is stopped only inside MessageBox. If no box opens, the wait times out and
    // the count below fails.
    ProcessUntil([&] { return !first.isActive(); });
    EXPECT_EQ(modal.boxes, 1);
    EXPECT_GE(ticks, 2);   // the second timer's exceptions went to stderr
}

}  // namespace
