// The program over the Qt windows and the exercise engine's kernel.
#include "shell/ui/realprogram.h"

#include <memory>

#include <QAction>
#include <QWidget>

#include "exercises/kernel.h"

#include "shell/programsteps.h"
#include "shell/realkernel.h"
#include "shell/startup.h"
#include "shell/ui/cantorixmain.h"
#include "shell/ui/qtexerciseview.h"
#include "shell/ui/shellwindows.h"
#include "shell/ui/talmaincommon.h"

namespace {

// The five exercise-control actions (Tag 0..4) on the current exercise.
void ExerciseControl(QObject* sender)
{
    auto* action = qobject_cast<QAction*>(sender);
    tExerciseBaseClass* exercise = TalKernel != nullptr ? TalKernel->CurrentExercise() : nullptr;
    if (action == nullptr || exercise == nullptr || TalKernel->IsBusy())
        return;
    switch (action->data().toInt()) {
    case 0: exercise->NewQuestion(); break;
    case 1: exercise->RepeatQuestion(); break;
    case 2: exercise->Button3(); break;
    case 3: exercise->Button4(); break;
    case 4: exercise->StopQuestion(true, false, true); break;
    default: break;
    }
}

}  // namespace

int RunCantorixProgram(const std::vector<std::string>& files)
{
    tQtShellWindows windows;
    windows.SetStartFiles(files);
    std::unique_ptr<tQtExerciseView> view;   // outlives the kernel and the forms
    auto makeKernel = [&windows, &view]() -> std::unique_ptr<IShellKernel> {
        // The kernel takes its exercise actions from the view: install it first.
        view = std::make_unique<tQtExerciseView>(*windows.MainCommon());
        return CreateRealKernel([&windows, &view] {
            tCantorixMain* main = windows.MainWindow();
            QWidget* homePanel = nullptr;
            if (main != nullptr) {
                // The home screen's panel is what the page area shows at first.
                const auto shown = main->PageArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
                if (!shown.isEmpty())
                    homePanel = shown.front();
            }
            view->AttachMainWindow(main, windows.HomeScreen(), homePanel);
            windows.MainCommon()->SetHandler("Action_ExCtrl_NewQuestionExecute", ExerciseControl);
        });
    };
    tProgramSteps steps(windows, makeKernel);
    return Startup::ProgramMain(steps);
}
