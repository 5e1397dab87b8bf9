// Process start to the home screen shown: the time of each start-up step
// after the forms, on an empty data folder, offscreen and without sound,
// printed in milliseconds. The first start (login of the system user,
// settings written) and a second start on the same folder are measured.
//   startup_bench [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "core/dialoghelpers.h"
#include "core/tests/fake_dialog_host.h"
#include "shell/ui/application.h"
#include "shell/ui/cantorixmain.h"
#include "shell/ui/realprogram.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct tRun {
    std::map<int, double> steps;   // step number to milliseconds
    double toHomeScreen = 0;
    int status = 0;
};

tRun StartOnce(const std::string& folder)
{
    tRun run;
    setenv("CANTORIX_SHARED_DIR", folder.c_str(), 1);
    setenv("CANTORIX_AUDIO", "null", 1);
    FakeDialogHost host;
    host.defaultAnswer = DialogHelpers::idNo;   // keep nothing at the close question
    DialogHelpers::ScopedDialogHost installed(host);
    const Clock::time_point start = Clock::now();
    Clock::time_point began = start;
    bool shown = false;
    // Modal windows the program opens by itself (tips, the first-start
    // wizard) are closed as a user would.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog != nullptr && dialog->isVisible())
                dialog->reject();
            if (auto* main = qobject_cast<tCantorixMain*>(top); main != nullptr && main->isVisible() && !shown) {
                shown = true;
                run.toHomeScreen = Ms(Clock::now() - start);
                QTimer::singleShot(0, main, [main] { main->close(); });
            }
        }
    });
    closer.start(1);
    run.status = RunCantorixProgram({}, [&](Startup::InitStep step, bool done) {
        if (!done)
            began = Clock::now();
        else
            run.steps[static_cast<int>(step)] += Ms(Clock::now() - began);
    });
    unsetenv("CANTORIX_SHARED_DIR");
    unsetenv("CANTORIX_AUDIO");
    return run;
}

void Print(const char* title, const tRun& run)
{
    std::printf("%s (exit status %d)\n", title, run.status);
    double total = 0;
    for (const auto& [step, ms] : run.steps) {
        std::printf("  step %2d  %9.2f ms\n", step, ms);
        total += ms;
    }
    std::printf("  steps after the forms  %9.2f ms\n", total);
    std::printf("  process start to home screen shown  %9.2f ms\n\n", run.toHomeScreen);
}

}  // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    tCantorixApplication app(argc, argv);
    for (int i = 0; i < runs; ++i) {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("cantorix_startup_bench_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Print("First start on an empty data folder", StartOnce(folder.string()));
        Print("Second start on the same folder", StartOnce(folder.string()));
        std::filesystem::remove_all(folder);
    }
    return 0;
}
