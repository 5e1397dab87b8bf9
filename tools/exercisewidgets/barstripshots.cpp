// The imitation exercises' bar strip at several widths, bar counts and
// highlighted segments, drawn from the program's pictures.

#include <string>
#include <vector>

#include <QPainter>
#include <QPixmap>

#include "exercises/ui/barstrip.h"
#include "music/timesig.h"
#include "tools/exercisewidgets/widgetshots.h"

namespace {

struct tShot {
    int width;
    int bars;
    int display;
};

std::vector<std::string> Captions(int bars)
{
    std::vector<std::string> captions{"Listen"};
    for (int k = 1; k <= bars; ++k)
        captions.push_back("Bar " + std::to_string(k));
    captions.push_back("Sing the melody");
    return captions;
}

bool WriteBarStrips(const std::string& folder)
{
    const tBarStripPictures pictures = tBarStripPictures::Load();
    if (pictures.tiles.empty() || pictures.centres.empty())
        return false;
    const tShot shots[] = {{300, 2, 1}, {480, 2, 2}, {640, 2, 4}, {900, 4, 3}, {1200, 4, 6}, {1200, 8, 0}};
    bool ok = true;
    for (const tShot& s : shots) {
        tBarStripWidget widget;
        widget.resize(s.width, BarStrip::kHeight);
        widget.SetPictures(pictures);
        widget.SetHandler([s](int width, int textHeight) {
            BarStrip::tLayout layout;
            layout.width = width;
            layout.barCount = s.bars;
            layout.barDisplay = s.display;
            layout.captions = Captions(s.bars);
            layout.timeSignaturePreset = MusicDef::FindTimeSignaturePreset(4, 4);
            layout.textHeight = textHeight;
            return BarStrip::Layout(layout);
        });
        // On the main window's dark panel, as the strip is seen.
        QPixmap shot(s.width, BarStrip::kHeight);
        shot.fill(QColor(0x2b, 0x31, 0x3a));
        {
            QPainter painter(&shot);
            widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        const std::string name = folder + "/barstrip_" + std::to_string(s.width) + "_" + std::to_string(s.bars) + "bars.png";
        ok = shot.save(QString::fromStdString(name)) && ok;
    }
    return ok;
}

const WidgetShots::tRegister g_barStrips(&WriteBarStrips);

}  // namespace
