// cx_instrument_shots --out DIR: renders the instruments offscreen into PNG files.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QDir>

#include "tools/instrumentshots/controlshots.h"
#include "tools/instrumentshots/shots.h"

namespace InstrumentShots {

std::vector<tWriter>& RegisteredWriters()
{
    // Built on first use, because registrars in other source files call this during static
    // initialisation, before a plain global here is certain to exist.
    static std::vector<tWriter> writers;
    return writers;
}

}  // namespace InstrumentShots

int main(int argc, char** argv)
{
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A trailing "--out" without a value is ignored, which leaves out empty and leads to the
        // usage text; if the option is repeated, the last folder wins.
        if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: cx_instrument_shots --out DIR\n");
        return 2;
    }
    // Has to precede QApplication, which chooses the platform as it is constructed. A caller's own
    // setting is respected.
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!QDir().mkpath(QString::fromStdString(out))) {
        std::fprintf(stderr, "cannot create %s\n", out.c_str());
        return 1;
    }
    bool ok = InstrumentShots::WritePiano(out);
    // The call stands before && ok, so an earlier failure never skips a later picture; it only
    // turns the exit code into 1.
    ok = InstrumentShots::WriteImageSets(out) && ok;
    ok = InstrumentShots::WriteAnswerButtons(out) && ok;
    ok = InstrumentShots::WriteChordQuality(out) && ok;
    ok = InstrumentShots::WriteText(out) && ok;
    ok = InstrumentShots::WriteSkinButtons(out) && ok;
    ok = InstrumentShots::WriteCheckRadio(out) && ok;
    for (InstrumentShots::tWriter writer : InstrumentShots::RegisteredWriters())
        ok = writer(out) && ok;
    return ok ? 0 : 1;
}
