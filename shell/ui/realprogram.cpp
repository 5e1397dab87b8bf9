// The program over the Qt windows and the exercise engine's kernel.
#include "shell/ui/realprogram.h"

#include <memory>

#include <QAction>
#include <QPointer>
#include <QWidget>

#include "setup/configwizard.h"
#include "setup/filechooser.h"
#include "setup/micwizard.h"
#include "setup/tuner.h"
#include "setup/ui/configwizardform.h"
#include "setup/ui/filechooserform.h"
#include "setup/ui/micwizardform.h"
#include "setup/ui/tunerform.h"
#include "users/cloudprogress.h"
#include "platform/shellcmd.h"
#include "users/ui/cloudprogress.h"
#include "users/ui/reports.h"
#include "users/webconnector.h"
#include "courses/titlecache.h"
#include "courses/ui/coursewindows.h"
#include "exercises/kernel.h"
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
#include "shell/ui/talmaincommon.h"

namespace {

// What the synchroniser calls back: the common form for its start message,
// the home screen after a full run, the course title cache.
void InstallCloudHooks(tQtShellWindows& windows)
{
    if (CloudSynchronizer == nullptr)
        return;
    tCloudSyncHooks& hooks = CloudSynchronizer->Hooks;
    hooks.MainCommon = windows.MainCommon();
    QPointer<QWidget> home = windows.HomeScreen();
    hooks.RefreshTrainingModes = [home] {
        if (auto* menu = qobject_cast<tMenuDialog*>(home.data()))
            menu->RefreshTrainingModes();
    };
    hooks.AddCourseTitle = [](const std::string& path, const std::string& title) {
        if (CourseTitleCache != nullptr)
            CourseTitleCache->Add(path, title);
    };
    hooks.ChooseCloudCourseName = [](std::string& fileName) { return FileChList::ChooseCloudCourseName(fileName); };
    // The chooser's publish command goes through the synchroniser, under the file's own name.
    FileChooserServices().PublishCourse = [](const std::string& path) {
        return CloudSynchronizer != nullptr && CloudSynchronizer->PublishCourse(path, true);
    };
}

}  // namespace

struct tProgramForms::tState {
    ConfigWiz::ScopedConfigServices config{ConfigWiz::ConfigServices()};
    MicWizard::ScopedMicServices mic{MicWizard::MicServices()};
    GuitarTunerUnit::ScopedTunerServices tuner{GuitarTunerUnit::TunerServices()};
    tQtLanguageTargets languages;
};

tProgramForms::tProgramForms() : m_state(std::make_unique<tState>())
{
    CloudProgressUi::Install();   // the online service's progress windows and message pump
    InstallFileChooserForms();
    InstallGuitarTunerForm();
    InstallConfigWizardForm();
    InstallMicrophoneWizardForm();
    // A printed report opens in the desktop's PDF viewer.
    Report::tReports::OpenPdf() = [](const std::string& path) { return ShellCmd::OpenTarget(path); };
}

tProgramForms::~tProgramForms()
{
    Report::tReports::OpenPdf() = nullptr;
    SetFileChooserFormFactory(nullptr);
    CloudProgress::SetFactory({});
    Webconnect::SetPump(nullptr);
}

int RunCantorixProgram(const std::vector<std::string>& files, tProgramSteps::tStepObserver observer)
{
    tQtShellWindows windows;
    tQtRightsTargets rights(windows);   // menus follow the logged-in user from the first login on
    CourseWindowsUi::Install();         // lesson introduction and end-of-lesson verdict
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
            InstallCloudHooks(windows);
        });
    };
    tProgramSteps steps(windows, makeKernel);
    steps.SetStepObserver(std::move(observer));
    return Startup::ProgramMain(steps);
}
