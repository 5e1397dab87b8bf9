#pragma once

// The window tests share one offscreen program application. It is kept to the end of
// the process: destroying it among the exit handlers would run after Qt's own globals
// (its input devices) are gone.

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include <QApplication>

#include <gtest/gtest.h>

#include "audio/soundfont.h"
#include "core/tests/test_account.h"
#include "platform/shellcmd.h"
#include "platform/tempdir.h"
#include "shell/ui/application.h"

// The tests' own General MIDI font (made by the build from the test package).
inline std::string TestSoundFont() { return std::string(CX_TEST_SOUNDFONT_DIR) + "TimGM6mb.sf2"; }

// A program test that needs a played question asks first; without the font the
// program has no MIDI output, and the test says so rather than timing out.
inline testing::AssertionResult HasTestSoundOutput()
{
    struct stat info {};
    if (stat(TestSoundFont().c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no MIDI output for the questions: the tests' SoundFont " << TestSoundFont()
                                       << " is missing (install the package timgm6mb-soundfont)";
}

// What the program handed to the desktop, the mail program or the printer: no
// test starts a real viewer, browser or mail program. Each opener shows its
// target unless a test installs a runner of its own.
inline ShellCmd::RecordingRunner& TestCommands()
{
    static auto* commands = new ShellCmd::RecordingRunner;
    return *commands;
}

// Keeps the test process from the machine's fonts and openers; once, before
// the first test, so that the fake runner lies under every runner a test
// installs of its own.
inline bool SealTestProcess()
{
    static const bool sealed = [] {
        // The program finds the tests' font and never one of the machine's.
        Midi::SystemSoundFontFolders() = {CX_TEST_SOUNDFONT_DIR};
        static auto* commands = new ShellCmd::ScopedRunner(TestCommands());
        (void)commands;
        return true;
    }();
    return sealed;
}
inline const bool kTestProcessSealed = SealTestProcess();

inline void EnsureTestApplication()
{
    (void)kTestProcessSealed;
    if (QApplication::instance() != nullptr)
        return;
    // A home of the tests' own: the program makes its Documents folder there
    // and meets no other program's data or desktop settings.
    const std::string home = Paths::PrivateTempDir() + "home";
    ::mkdir(home.c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR"})
        unsetenv(name);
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
