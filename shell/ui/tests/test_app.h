#pragma once

// The window tests share one offscreen program application. It is kept to the end of
// the process: destroying it among the exit handlers would run after Qt's own globals
// (its input devices) are gone.

#include <cstdlib>

#include <QApplication>

#include "core/tests/test_account.h"
#include "platform/tempdir.h"
#include "shell/ui/application.h"

inline void EnsureTestApplication()
{
    if (QApplication::instance() != nullptr)
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The system account's own files of every run in this process: in the
    // process's folder, never the machine's; an administrator's account.
    static tTestAccount account(Paths::PrivateTempDir());
    static int argc = 1;
    static char name[] = "shell_ui_tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new tCantorixApplication(argc, argv);
    (void)app;
}
