#pragma once

// Windows that this build does not have yet. Each stand-in says so in an
// information box and returns as if the user had cancelled. When the program
// opens one by itself it says so once per run; when the user asks for one,
// every time. Main thread.

#include <string>

namespace StandIns {

enum class tStandIn {
    LoginDialog,
    ConfigWizard,
    GuitarTuner,
    UpdatePage,
    ExerciseSetup,
    SystemSettings,
    StudentOverview,
    Results,
    ExportImport,
    LessonIntroduction,
    UserEditor,
    ProgramSettings,
    MidiDevices,
    MicrophoneWizard,
    SongDatabase,
    CourseEditor,
    CourseChooser,
    Count
};

inline constexpr int kTxtNotAvailable = 9000;   // "%s is not available in this version yet."

struct tStandInRow {
    tStandIn id;
    int nameTextId;        // 9001 on
    const char* english;   // until a language file names it
};

// One row per stand-in, in enum order.
const tStandInRow& Row(tStandIn id);
// The window's name from the language table, or its English name.
std::string Name(tStandIn id);
// The box text for the window.
std::string Message(tStandIn id);

// Shows the box. byProgram: at most once per run for this window. Always
// returns false (cancelled).
bool Show(tStandIn id, bool byProgram);
// Forgets which boxes were shown (a new run, in tests).
void ResetRun();

}  // namespace StandIns
