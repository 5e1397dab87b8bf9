// cx_exercise_widgets --out DIR: renders the exercise widgets offscreen into PNG files.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QDir>

#include "tools/exercisewidgets/widgetshots.h"

namespace WidgetShots {

std::vector<tWriter>& Writers()
{
    // A function-local static is built on the first call, so a tRegister in another source file
    // can add its writer before main starts, whatever order the files initialise in.
    static std::vector<tWriter> writers;
    return writers;
}

}  // namespace WidgetShots

int main(int argc, char** argv)
{
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: cx_exercise_widgets --out DIR\n");
        return 2;
    }
    // Qt picks its platform while QApplication is constructed, so this comes first; a value
    // already set by the caller is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!QDir().mkpath(QString::fromStdString(out))) {
        std::fprintf(stderr, "cannot create %s\n", out.c_str());
        return 1;
    }
    bool ok = true;
    // The writer stands left of &&, so the remaining ones still run after a failure.
    for (WidgetShots::tWriter writer : WidgetShots::Writers())
        ok = writer(out) && ok;
    return ok ? 0 : 1;
}
