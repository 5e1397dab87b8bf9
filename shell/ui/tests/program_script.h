#pragma once

// A run of the real program driven by a script of steps, for the roads a
// teacher and a student take through several windows. Each step runs on a
// timer tick and returns true when done; a step that is not ready yet runs
// again on the next tick. The timer also ticks inside the nested loop of a
// modal window, as long as the window was not opened from within a tick:
// steps open windows with Later(), so the next step can answer them.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/datelocale.h"
#include "core/dialoghelpers.h"
#include "core/results.h"
#include "core/tests/fake_dialog_host.h"
#include "core/users.h"
#include "core/userstore.h"
#include "instruments/ui/checkradio.h"
#include "platform/midiports.h"
#include "platform/tests/temp_folder.h"
#include "users/asynchttp.h"
#include "shell/ui/cantorixmain.h"
#include "shell/ui/realprogram.h"
#include "shell/ui/tests/program_run.h"
#include "shell/ui/tests/test_app.h"

namespace ProgramScript {

inline tCantorixMain* MainWindow() { return ProgramRun::FindMainWindow(); }
inline QAction* CommonAction(const char* objectName) { return ProgramRun::FindAction(objectName); }

// The visible modal window of that object name, or null.
inline QWidget* Modal(const char* objectName)
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal->isVisible() && modal->objectName() == objectName ? modal : nullptr;
}

// Runs fn after the current tick, so that a modal window it opens does not
// block the script's timer.
inline void Later(std::function<void()> fn)
{
    QTimer::singleShot(0, qApp, std::move(fn));
}

inline void Click(QWidget* parent, const char* objectName)
{
    if (parent != nullptr)
        if (auto* button = parent->findChild<QAbstractButton*>(objectName))
            QTest::mouseClick(button, Qt::LeftButton);
}

// With CANTORIX_TEST_SHOTS naming a folder, the window is kept there as
// name.png for a person to look at.
inline void Shot(QWidget* window, const char* name)
{
    const char* folder = std::getenv("CANTORIX_TEST_SHOTS");
    if (window != nullptr && folder != nullptr && *folder != 0)
        (void)window->grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

// The main window's entry of that name, else the common form's; null until
// the main window shows, as a command before it does nothing.
inline QAction* MainAction(const char* name)
{
    tCantorixMain* main = MainWindow();
    if (main == nullptr)
        return nullptr;
    if (auto* action = main->findChild<QAction*>(name))
        return action;
    return CommonAction(name);
}

// Triggers an entry after this tick; false while it is not there yet.
inline bool TriggerLater(const char* name)
{
    QAction* action = MainAction(name);
    if (action == nullptr || !action->isEnabled() || QApplication::activeModalWidget() != nullptr)
        return false;
    Later([action] { action->trigger(); });
    return true;
}

// The captions of the home screen's training modes, the shown ones only
// when visibleOnly.
inline std::vector<std::string> TrainingModeCaptions(bool visibleOnly)
{
    std::vector<std::string> captions;
    if (tCantorixMain* main = MainWindow())
        if (QWidget* panel = main->findChild<QWidget*>("Panel_TrainingMode"))
            for (TQVRadioButton* radio : panel->findChildren<TQVRadioButton*>())
                if (!visibleOnly || radio->isVisible())
                    captions.push_back(radio->Caption().toStdString());
    return captions;
}

class tScript {
public:
    using tStep = std::function<bool()>;

    void Add(std::string name, tStep step) { m_steps.push_back({std::move(name), std::move(step)}); }

    // Steps that never became ready, by name; the script moved on after them.
    std::vector<std::string> stuck;
    // Modal windows still open after the last step, closed by the script.
    std::vector<std::string> leftOpen;
    // Every step ran (the last closed the program).
    bool finished = false;

    // Runs the program to its end under the script; returns its exit status.
    int Run(const std::vector<std::string>& files = {})
    {
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [this] { Tick(); });
        timer.start(40);
        return RunCantorixProgram(files);
    }

private:
    void Tick()
    {
        // A step waits in a box of its own, or a closed window's loop has yet to return.
        if (m_running || ProgramRun::WindowLoopReturning())
            return;
        // The first start's configuration wizard is cancelled, as a newcomer may.
        if (QWidget* wizard = Modal("tConfigWizard")) {
            Click(wizard, "Button_Cancel");
            return;
        }
        if (m_index >= m_steps.size()) {
            // A window a fault left open is noted and closed, so the run ends.
            if (QWidget* modal = QApplication::activeModalWidget()) {
                leftOpen.push_back(modal->objectName().toStdString());
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
                return;
            }
            if (tCantorixMain* main = MainWindow()) {
                finished = true;
                main->close();
            }
            return;
        }
        m_running = true;
        const bool done = m_steps[m_index].second();
        m_running = false;
        // Ticks a step may wait: a loaded machine is slow, a fault never comes.
        if (done || ++m_tries > 400) {
            if (!done)
                stuck.push_back(m_steps[m_index].first);
            ++m_index;
            m_tries = 0;
        }
    }

    std::vector<std::pair<std::string, tStep>> m_steps;
    std::size_t m_index = 0;
    int m_tries = 0;
    bool m_running = false;
};

// An empty (or kept) data folder, no sound, loopback MIDI, dialog boxes
// answered by the fake host.
class tRun {
    bool m_application = (EnsureTestApplication(), true);

public:
    explicit tRun(const std::string& shared) : m_sharedPath(shared)
    {
        setenv("CANTORIX_SHARED_DIR", m_sharedPath.c_str(), 1);
        setenv("CANTORIX_AUDIO", "null", 1);
        // A process starts with its requests allowed; an earlier run's shutdown stopped them.
        AsyncHTTP::SetTerminating(false);
    }
    ~tRun()
    {
        unsetenv("CANTORIX_SHARED_DIR");
        unsetenv("CANTORIX_AUDIO");
    }

    FakeDialogHost host;

private:
    std::string m_sharedPath;
    MidiPorts::LoopbackBackend m_loopback;
    MidiPorts::ScopedMidiBackend m_midi{m_loopback};
    DialogHelpers::ScopedDialogHost m_dialogs{host};
    tProgramForms m_forms;
};

// Readies a data folder in a run of its own: the system user becomes a
// teacher and, when asked, a student "anna" (Anna Student) is added; more
// then adds what a test needs while that run's user store is open.
// A minute of interval identification just before now, 8 of 10 right, as the
// user's practice; the caller adds what else the result holds and stores it.
inline tResultInfo IntervalPractice(std::int32_t userID)
{
    tResultInfo result;
    DataAxs::SetResultUserId(result.Header, userID);
    result.Header.ExerciseType = 2;
    result.Header.StartTime = DateLocale::Now() - 0.01;
    result.Header.TrainingTime = 59.0 / 86400.0;
    result.Header.Asked = 10;
    result.Header.Score = 8;
    return result;
}

inline void PrepareTeacher(const std::string& shared, bool withStudent,
                           const std::function<void(tUserFileList& store, tUserInfo* student)>& more = {})
{
    tRun run{shared};
    tScript script;
    script.Add("teacher", [&] {
        tUserFileList* store = UserFileList();
        if (store == nullptr || store->CurrentUser() == nullptr)
            return false;
        tUserInfo* teacher = store->CurrentUser();
        teacher->access = 2;
        teacher->Modified = true;
        EXPECT_TRUE(teacher->Save());
        tUserInfo* anna = nullptr;
        if (withStudent) {
            auto student = tUserInfo::CreateWithDetails(true);
            student->username = "anna";
            student->firstname = "Anna";
            student->lastname = "Student";
            student->access = 1;
            anna = store->AddUser(std::move(student));
            EXPECT_TRUE(anna->Save());
        }
        if (more)
            more(*store, anna);
        return true;
    });
    EXPECT_EQ(script.Run(), 0);
    EXPECT_TRUE(script.finished);
}

}  // namespace ProgramScript
