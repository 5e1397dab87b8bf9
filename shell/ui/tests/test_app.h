#pragma once

// The window tests share one offscreen program application. It is kept to the end of
// the process: destroying it among the exit handlers would run after Qt's own globals
// (its input devices) are gone.

#include <cstdlib>

#include <QApplication>

#include "shell/ui/application.h"

inline void EnsureTestApplication()
{
    if (QApplication::instance() != nullptr)
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "shell_ui_tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new tCantorixApplication(argc, argv);
    (void)app;
}
