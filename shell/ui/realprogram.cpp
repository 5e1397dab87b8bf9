// The program over the Qt windows and the exercise engine's kernel.
#include "shell/ui/realprogram.h"

#include <memory>

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/accountstore.h"
#include "core/maintimer.h"
#include "core/ui/qtmaintimer.h"
#include "setup/configwizard.h"
#include "setup/filechooser.h"
#include "setup/micwizard.h"
#include "setup/tuner.h"
#include "setup/ui/configwizardform.h"
#include "setup/ui/filechooserform.h"
#include "setup/ui/micwizardform.h"
#include "setup/ui/tunerform.h"
#include "users/cloudprogress.h"
#include "users/ui/cloudprogress.h"
#include "users/webconnector.h"
#include "courses/titlecache.h"
#include "courses/ui/coursewindows.h"
#include "exercises/kernel.h"
#include "exercises/programsettings_apply.h"
#include "users/cloudsync.h"

#include "shell/programsteps.h"
#include "shell/realkernel.h"
#include "shell/startup.h"
#include "shell/ui/actionhost.h"
#include "shell/ui/cantorixmain.h"
#include "shell/ui/menudialog.h"
#include "shell/ui/qtlangforms.h"
#include "shell/ui/qtexerciseview.h"
#include "shell/ui/rightstargets.h"
#include "shell/ui/shellwindows.h"
#include "shell/ui/programwiring.h"
#include "shell/ui/talmaincommon.h"

struct tProgramForms::tState {
    ConfigWiz::ScopedConfigServices config{ConfigWiz::ConfigServices()};
    MicWizard::ScopedMicServices mic{MicWizard::MicServices()};
    GuitarTunerUnit::ScopedTunerServices tuner{GuitarTunerUnit::TunerServices()};
    tQtLanguageTargets languages;
};

tProgramForms::tProgramForms() : m_state(std::make_unique<tState>())
{
    ProgramWiring::ConnectBeforeForms();
}

tProgramForms::~tProgramForms()
{
    ProgramWiring::DisconnectBeforeForms();
}

namespace {

// The main thread's timers (automatic new question, answer time limit,
// replays, the microphone's release and playback end) tick with Qt's clock
// while the program runs, unless the caller installed timers of its own (a
// test on a clock it drives); the maker before is back afterwards.
class tProgramTimers {
public:
    tProgramTimers()
    {
        m_previous = MainTimers::SetMaker({});
        if (m_previous)
            MainTimers::SetMaker(m_previous);
        else
            InstallQtMainTimers();
    }
    ~tProgramTimers() { MainTimers::SetMaker(m_previous); }
    tProgramTimers(const tProgramTimers&) = delete;
    tProgramTimers& operator=(const tProgramTimers&) = delete;

private:
    MainTimers::TMaker m_previous;
};

// The account's own folder while the program runs; the one before afterwards.
class tScopedAccountStore {
public:
    tScopedAccountStore() : m_previous(AccountStore::Folder()) { AccountStore::SetFolder(AccountStore::DefaultFolder()); }
    ~tScopedAccountStore() { AccountStore::SetFolder(m_previous); }
    tScopedAccountStore(const tScopedAccountStore&) = delete;
    tScopedAccountStore& operator=(const tScopedAccountStore&) = delete;

private:
    std::string m_previous;
};

}  // namespace

int RunCantorixProgram(const std::vector<std::string>& files, tProgramSteps::tStepObserver observer,
                       tProgramSteps::tStartStepObserver startObserver)
{
    // In start-up order: the windows, the hosts that need only them, the
    // online service's login; then, once the kernel is made, the view, the
    // main window's commands and what reaches the main window.
    tProgramTimers timers;   // before every window and instrument that makes one
    tQtShellWindows windows;
    tQtRightsTargets rights(windows);   // menus follow the logged-in user from the first login on
    CourseWindowsUi::Install();         // lesson introduction and end-of-lesson verdict
    ProgramWiring::tCloudLogin login(windows);
    windows.SetStartFiles(files);
    std::unique_ptr<tQtExerciseView> view;   // outlives the kernel and the forms
    std::unique_ptr<tQtActionHost> actions;
    auto makeKernel = [&windows, &view, &actions]() -> std::unique_ptr<IShellKernel> {
        // The kernel takes its exercise actions from the view: install it first.
        view = std::make_unique<tQtExerciseView>(*windows.MainCommon());
        return CreateRealKernel([&windows, &view, &actions] {
            tCantorixMain* main = windows.MainWindow();
            QWidget* homePanel = nullptr;
            if (main != nullptr) {
                // The home screen's panel is what the page area shows at first.
                const auto shown = main->PageArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
                if (!shown.isEmpty())
                    homePanel = shown.front();
            }
            view->AttachMainWindow(main, windows.HomeScreen(), homePanel);
            actions = std::make_unique<tQtActionHost>(*windows.MainCommon());
            actions->SetMainWindow(main);
            actions->Install();
            ProgramWiring::ConnectMainWindow(windows, *actions);
            // What the user changes is saved within a second, not only at the
            // close; a window still open may yet be cancelled.
            auto* keeper = new QTimer(windows.MainCommon());
            keeper->setObjectName("Timer_SaveSettings");
            keeper->setInterval(1000);
            QObject::connect(keeper, &QTimer::timeout, [] {
                if (QApplication::activeModalWidget() == nullptr)
                    (void)KernelSettings::SaveChangedSettings();
            });
            keeper->start();
        });
    };
    // Online passwords and the rights key stay with the system account, out
    // of the data folder that every account may read and write.
    const tScopedAccountStore account;
    tProgramSteps steps(windows, makeKernel);
    steps.SetStepObserver(std::move(observer));
    steps.SetStartStepObserver(std::move(startObserver));
    return Startup::ProgramMain(steps);
}
