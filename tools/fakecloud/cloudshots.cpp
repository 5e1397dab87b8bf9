// cx_cloud_screens --out DIR: renders the two cloud progress windows offscreen
// into PNG files with the English texts, as the synchroniser and the course
// upload show them.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <QApplication>

#include "platform/format.h"
#include "platform/langtexts.h"
#include "users/ui/cloudprogress.h"
#include "users/ui/tutoruploadprogress.h"

namespace {

// The English table: id, format, text, where.
void LoadEnglish()
{
    // If the table cannot be opened the loop below runs zero times, and the windows are still
    // rendered, without these texts.
    std::ifstream in(CX_ENGLISH_TABLE);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string id, format, text;
        // The third getline stops at the next tab, so the "where" column is dropped. A line with
        // fewer than three fields, or with nothing after the second tab, sets no text.
        if (std::getline(fields, id, '\t') && std::getline(fields, format, '\t') && std::getline(fields, text, '\t'))
            SetLangText(std::atoi(id.c_str()), text);
    }
}

bool Save(QWidget& window, const std::string& out, const char* name)
{
    // grab() renders the widget into a pixmap without it being on screen, so the windows are never
    // shown here.
    const bool ok = window.grab().save(QString::fromStdString(out + "/" + name));
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", name);
    return ok;
}

}   // namespace

int main(int argc, char** argv)
{
    std::string out;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--out" && i + 1 < argc)
            out = argv[++i];
    if (out.empty()) {
        std::fprintf(stderr, "usage: cx_cloud_screens --out DIR\n");
        return 2;
    }
    // The final 0 means do not overwrite: a platform chosen by the caller wins. Qt reads it in the
    // QApplication constructor below.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    LoadEnglish();
    bool ok = true;
    {
        TSyncProgress window;
        // &= does not short-circuit, so the later pictures are written even when this one fails.
        ok &= Save(window, out, "syncprogress.png");
        window.SetBarStyle(CloudProgress::tBarStyle::Normal);
        window.SetMaximum(31);
        window.SetPosition(12);
        // The label takes the same 12 and 31 as the bar, so text and bar agree in the picture.
        window.SetLabel(SafeFormat(LangText(7041), {12, 31}));
        ok &= Save(window, out, "syncprogress_results.png");
    }
    {
        TTutorUploadProgress window;
        ok &= Save(window, out, "tutoruploadprogress.png");
    }
    return ok ? 0 : 1;
}
