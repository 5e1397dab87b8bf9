// Start-up of the program, offscreen and without a sound card: exec to the
// home screen shown and answering, the time of each start-up step before and
// after the forms (numbered as Startup::StartStep and Startup::InitStep),
// peak and current resident memory after start-up and after an
// exercise has asked its first question, and beside them FluidSynth's own
// start on the same SoundFont (a synthesizer loading the whole font, and one
// loading samples per selected preset), in a child process of its own.
// The first start (login of the system user, settings written) and a second
// start on the same folder are measured; --results N first writes N results
// for the logged-in user, so that the second start reads them, and a third
// start on the folder with that file put aside is measured as the anchor.
//   startup_bench [runs] [--results N] [--font PATH] [--no-exercise]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fluidsynth.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include "audio/midiplayer.h"
#include "core/dialoghelpers.h"
#include "core/results.h"
#include "core/tests/fake_dialog_host.h"
#include "core/userstore.h"
#include "exercises/kernel.h"
#include "exercises/tonesid.h"
#include "music/editvoice.h"
#include "shell/ui/application.h"
#include "shell/ui/cantorixmain.h"
#include "shell/ui/realprogram.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Resident set now and at its peak, in MB.
double CurrentRssMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

double PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The kernel updates its high-water mark lazily: never below the current.
    return std::max(CurrentRssMb(), static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6);   // KiB
}

// Milliseconds from this process's exec to now (the kernel counts its start
// in clock ticks since boot: 10 ms steps).
double SinceExecMs()
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::vector<std::string> fields;
    std::size_t pos = close + 2;
    while (pos < text.size()) {
        const std::size_t end = text.find(' ', pos);
        fields.push_back(text.substr(pos, end - pos));
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    if (fields.size() < 20)
        return 0;
    const double startSeconds = std::stod(fields[19]) / static_cast<double>(sysconf(_SC_CLK_TCK));
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    return (static_cast<double>(boot.tv_sec) + boot.tv_nsec / 1e9 - startSeconds) * 1e3;
}

struct tOptions {
    int runs = 1;
    int results = 0;
    bool exercise = true;
    std::string font = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
};

// FluidSynth alone: settings, synthesizer, the font, the presets of all 16
// channels selected; the child's own time and peak memory.
void FluidSynthAnchor(const std::string& font, bool dynamic)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const Clock::time_point start = Clock::now();
        fluid_settings_t* settings = new_fluid_settings();
        fluid_settings_setint(settings, "synth.dynamic-sample-loading", dynamic ? 1 : 0);
        fluid_synth_t* synth = new_fluid_synth(settings);
        const Clock::time_point created = Clock::now();
        const int id = fluid_synth_sfload(synth, font.c_str(), 1);
        const Clock::time_point loaded = Clock::now();
        std::printf("FluidSynth's own start, %s: synthesizer %.1f ms, font %.1f ms%s, peak RSS %.1f MB\n",
                    dynamic ? "dynamic sample loading" : "whole font", Ms(created - start), Ms(loaded - created),
                    id < 0 ? " (load failed)" : "", PeakRssMb());
        std::fflush(stdout);
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        _exit(0);
    }
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
}

struct tRun {
    std::map<int, double> startSteps;   // step number to milliseconds
    std::map<int, double> steps;
    double toHomeScreen = 0;
    double execToHomeScreen = 0;
    double rssAfterStart = 0;
    double peakAfterStart = 0;
    double toQuestion = -1;   // start to the first question asked
    double rssAfterExercise = 0;
    double peakAfterExercise = 0;
    int status = 0;
};

std::string g_resultsPath;   // the file WriteResults wrote

// Results of the logged-in user, one a minute, so that the next start reads them.
void WriteResults(int count)
{
    const tUserFileList* store = UserFileList();
    if (count <= 0 || store == nullptr || store->CurrentUser() == nullptr)
        return;
    const std::int32_t id = store->CurrentUser()->userID;
    const std::string path = DataAxs::GetResultFilePath(id);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(count) * kResultHeaderSize);
    for (int i = 0; i < count; ++i) {
        tFileResultV6 header;
        DataAxs::SetResultUserId(header, id);
        header.ExerciseType = static_cast<std::uint8_t>(1 + i % kExerciseCount);
        header.StartTime = 45000.0 + i / 1440.0;
        header.TrainingTime = 1.0 / 1440.0;
        header.Asked = 10;
        header.Score = 7;
        header.Check = tResultInfo::CalcCheck(header, {});
        const auto entry = header.Bytes();
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::printf("  wrote %d results to %s\n", count, path.c_str());
    g_resultsPath = path;
}

tRun StartOnce(const std::string& folder, bool exercise, int results)
{
    tRun run;
    setenv("CANTORIX_SHARED_DIR", folder.c_str(), 1);
    setenv("CANTORIX_AUDIO", "null", 1);
    FakeDialogHost host;
    host.defaultAnswer = DialogHelpers::idNo;   // keep nothing at the close question
    DialogHelpers::ScopedDialogHost installed(host);
    const Clock::time_point start = Clock::now();
    Clock::time_point began = start;
    Clock::time_point asked{};
    bool shown = false;
    int step = 0;
    // Modal windows the program opens by itself (tips, the first-start
    // wizard) are closed as a user would; a 1 ms timer that runs once the
    // home screen is visible shows the window answering.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog != nullptr && dialog->isVisible())
                dialog->reject();
        tCantorixMain* main = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<tCantorixMain*>(top); m != nullptr && m->isVisible())
                main = m;
        if (main == nullptr)
            return;
        if (!shown) {
            shown = true;
            run.toHomeScreen = Ms(Clock::now() - start);
            run.execToHomeScreen = SinceExecMs();
            run.rssAfterStart = CurrentRssMb();
            run.peakAfterStart = PeakRssMb();
            WriteResults(results);
            if (!exercise) {
                QTimer::singleShot(0, main, [main] { main->close(); });
                return;
            }
            closer.setInterval(20);
        }
        if (QApplication::activeModalWidget() != nullptr)
            return;
        // Interval identification from the home screen, then a question.
        auto* kernelExercise = TalKernel != nullptr ? dynamic_cast<tExTonesID*>(TalKernel->CurrentExercise()) : nullptr;
        switch (step) {
        case 0:
            for (QAbstractButton* button : main->PageArea()->findChildren<QAbstractButton*>())
                if (button->property("Tag").toInt() == 2 && button->isVisible()) {
                    button->click();
                    ++step;
                    break;
                }
            break;
        case 1:
            if (auto* begin = main->PageArea()->findChild<QAbstractButton*>("Button_Begin"); begin && begin->isVisible()) {
                begin->click();
                ++step;
            }
            break;
        case 2:
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 2)
                break;
            main->activateWindow();
            QApplication::setActiveWindow(main);
            QTest::keyClick(main, Qt::Key_F5);
            ++step;
            break;
        case 3:
            if (kernelExercise == nullptr || kernelExercise->QuestionVoice() == nullptr
                || kernelExercise->QuestionVoice()->Count() == 0)
                break;
            asked = Clock::now();
            run.toQuestion = Ms(asked - start);
            ++step;
            break;
        case 4:
            // The question's tones have sounded.
            if (Clock::now() - asked < std::chrono::milliseconds(2000))
                break;
            run.rssAfterExercise = CurrentRssMb();
            run.peakAfterExercise = PeakRssMb();
            ++step;
            QTimer::singleShot(0, main, [main] { main->close(); });
            break;
        default:
            break;
        }
    });
    closer.start(1);
    run.status = RunCantorixProgram(
        {},
        [&](Startup::InitStep initStep, bool done) {
            if (!done)
                began = Clock::now();
            else
                run.steps[static_cast<int>(initStep)] += Ms(Clock::now() - began);
        },
        [&](Startup::StartStep startStep, bool done) {
            if (!done)
                began = Clock::now();
            else
                run.startSteps[static_cast<int>(startStep)] += Ms(Clock::now() - began);
        });
    unsetenv("CANTORIX_SHARED_DIR");
    unsetenv("CANTORIX_AUDIO");
    return run;
}

void Print(const char* title, const tRun& run, bool sinceExec)
{
    std::printf("%s (exit status %d)\n", title, run.status);
    double before = 0;
    for (const auto& [step, ms] : run.startSteps) {
        if (ms >= 0.5)
            std::printf("  start step %2d  %9.2f ms\n", step, ms);
        before += ms;
    }
    std::printf("  steps before the forms  %9.2f ms (those under 0.5 ms not listed)\n", before);
    double total = 0;
    for (const auto& [step, ms] : run.steps) {
        if (ms >= 0.5)
            std::printf("  step %2d  %9.2f ms\n", step, ms);
        total += ms;
    }
    std::printf("  steps after the forms  %9.2f ms\n", total);
    std::printf("  start to home screen shown and answering  %9.2f ms\n", run.toHomeScreen);
    if (sinceExec)
        std::printf("  exec to home screen shown and answering  %9.2f ms (10 ms steps)\n", run.execToHomeScreen);
    std::printf("  RSS after start-up  %.1f MB (peak %.1f MB)\n", run.rssAfterStart, run.peakAfterStart);
    if (run.toQuestion >= 0)
        std::printf("  start to the first question  %9.2f ms; RSS after it %.1f MB (peak %.1f MB)\n", run.toQuestion,
                    run.rssAfterExercise, run.peakAfterExercise);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    tOptions options;
    int positional = 0;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--results") == 0 && a + 1 < argc)
            options.results = std::max(0, std::atoi(argv[++a]));
        else if (std::strcmp(argv[a], "--font") == 0 && a + 1 < argc)
            options.font = argv[++a];
        else if (std::strcmp(argv[a], "--no-exercise") == 0)
            options.exercise = false;
        else if (positional++ == 0)
            options.runs = std::max(1, std::atoi(argv[a]));
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    tCantorixApplication app(argc, argv);
    for (int i = 0; i < options.runs; ++i) {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("cantorix_startup_bench_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Print("First start on an empty data folder", StartOnce(folder.string(), false, options.results),
              i == 0);
        Print(options.results > 0 ? "Second start on the same folder, with the results" : "Second start on the same folder",
              StartOnce(folder.string(), options.exercise, 0), false);
        if (options.results > 0 && !g_resultsPath.empty()) {
            // The anchor: the same folder once more, its results file put aside.
            std::filesystem::rename(g_resultsPath, g_resultsPath + ".aside");
            Print("Anchor: third start on the same folder without the results",
                  StartOnce(folder.string(), options.exercise, 0), false);
            std::filesystem::rename(g_resultsPath + ".aside", g_resultsPath);
            g_resultsPath.clear();
        }
        std::filesystem::remove_all(folder);
    }
    // Each in a child of its own, whose time and memory are its own.
    FluidSynthAnchor(options.font, false);
    FluidSynthAnchor(options.font, true);
    return 0;
}
