// cx_setup_shots --out DIR: renders the setup dialogs offscreen into PNG files.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <QApplication>
#include <QDir>
#include <QWidget>

#include "platform/langtexts.h"
#include "tools/setupshots/shots.h"

namespace SetupShots {

// Runs every registered writer on the output directory; the writers pass their widgets to Save,
// which turns each into a PNG. The list is a static inside the function, so it exists at the first
// call, whichever file's registrar is initialised first. The English texts are loaded before any
// writer runs, because writers read them while filling their dialogs.
std::vector<tWriter>& RegisteredWriters()
{
    static std::vector<tWriter> writers;
    return writers;
}

bool Save(QWidget& widget, const std::string& dir, const std::string& name)
{
    // Showing the widget and handling the pending events lets its layout settle before the grab.
    widget.show();
    QApplication::processEvents();
    const bool ok = widget.grab().save(QString::fromStdString(dir + "/" + name + ".png"));
    if (!ok)
        std::fprintf(stderr, "cannot write %s.png\n", name.c_str());
    return ok;
}

}  // namespace SetupShots

namespace {

// id, format, text, where: the English text of every number.
void LoadEnglishTexts()
{
    std::ifstream in(CX_ENGLISH_TABLE);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto a = line.find('\t');
        // npos is passed on from one search to the next, so a line with fewer than three tabs is
        // skipped below. For "12", "s", "Open", "menu" joined by tabs the positions are 2, 4 and
        // 9, and the text is the 4 characters from 5.
        const auto b = a == std::string::npos ? a : line.find('\t', a + 1);
        const auto c = b == std::string::npos ? b : line.find('\t', b + 1);
        if (c == std::string::npos)
            continue;
        SetLangText(std::atoi(line.substr(0, a).c_str()), line.substr(b + 1, c - b - 1));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A final --out without a value leaves out empty and ends in the usage message.
        if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: cx_setup_shots --out DIR\n");
        return 2;
    }
    // Has to happen before QApplication is constructed, which picks the platform; a value set by
    // the caller wins.
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!QDir().mkpath(QString::fromStdString(out))) {
        std::fprintf(stderr, "cannot create %s\n", out.c_str());
        return 1;
    }
    LoadEnglishTexts();
    bool ok = true;
    for (SetupShots::tWriter writer : SetupShots::RegisteredWriters())
        ok = writer(out) && ok;
    // 1 reports a failed picture or directory, 2 a wrong command line.
    return ok ? 0 : 1;
}
