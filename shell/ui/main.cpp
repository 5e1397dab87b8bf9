#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/dialoghelpers.h"
#include "core/ui/qtdialoghost.h"
#include "shell/ui/application.h"
#include "shell/ui/realprogram.h"

// System libraries that keep caches to the end of the process; a sanitizer
// build would otherwise end every run with a leak report and status 1.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:libfontconfig.so\n";
}

namespace {

// Without a display Qt would abort; say why and stop.
bool HasDisplay()
{
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!HasDisplay()) {
        std::fprintf(stderr, "cantorix: no display to open the window on (DISPLAY is not set)\n");
        return 1;
    }
    tCantorixApplication app(argc, argv);
    QtDialogHost dialogs;
    DialogHelpers::ScopedDialogHost installed(dialogs);
    tProgramForms forms;
    // Files handed over by the desktop ("%F") arrive as a drop.
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
        files.emplace_back(argv[i]);
    return RunCantorixProgram(files);
}
