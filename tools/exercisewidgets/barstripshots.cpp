// The imitation exercises' bar strip at several widths, bar counts and
// highlighted segments, drawn from the program's pictures: the melodic
// strip (each segment decides on its centre picture) and the rhythm strip
// (the whole strip decides, its time signature a little higher).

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
    int numerator = 4;
    int denominator = 4;
};

struct tFlavour {
    const char* prefix;
    const char* lastCaption;
    BarStrip::tPictured pictured;
    int labelRise;
};

const tFlavour kMelodic{"barstrip_", "Sing the melody", BarStrip::tPictured::PerSegment, 7};
const tFlavour kRhythm{"rhythmstrip_", "Clap", BarStrip::tPictured::WholeStrip, 9};

std::vector<std::string> Captions(int bars, const tFlavour& flavour)
{
    std::vector<std::string> captions{"Listen"};
    for (int k = 1; k <= bars; ++k)
        captions.push_back("Bar " + std::to_string(k));
    captions.push_back(flavour.lastCaption);
    return captions;
}

bool WriteStrips(const std::string& folder, const tFlavour& flavour, const std::vector<tShot>& shots)
{
    const tBarStripPictures pictures = tBarStripPictures::Load();
    if (pictures.tiles.empty() || pictures.centres.empty() || pictures.labels.empty())
        return false;
    bool ok = true;
    for (const tShot& s : shots) {
        tBarStripWidget widget;
        widget.resize(s.width, BarStrip::kHeight);
        widget.SetPictures(pictures);
        widget.SetHandler([s, &flavour](int width, int textHeight) {
            BarStrip::tLayout layout;
            layout.width = width;
            layout.barCount = s.bars;
            layout.barDisplay = s.display;
            layout.pictured = flavour.pictured;
            layout.captions = Captions(s.bars, flavour);
            layout.timeSignaturePreset = MusicDef::FindTimeSignaturePreset(s.numerator, s.denominator);
            layout.labelRise = flavour.labelRise;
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
        std::string name = folder + "/" + flavour.prefix + std::to_string(s.width) + "_" + std::to_string(s.bars) + "bars";
        if (s.numerator != 4 || s.denominator != 4)
            name += "_" + std::to_string(s.numerator) + "_" + std::to_string(s.denominator);
        ok = shot.save(QString::fromStdString(name + ".png")) && ok;
    }
    return ok;
}

bool WriteBarStrips(const std::string& folder)
{
    return WriteStrips(folder, kMelodic,
                       {{300, 2, 1}, {480, 2, 2}, {640, 2, 4}, {900, 4, 3}, {1200, 4, 6}, {1200, 8, 0}});
}

// Around the 99-pixel rule: 396 and 297 are pictured, 395 is not although
// its last segment is the widest.
bool WriteRhythmStrips(const std::string& folder)
{
    return WriteStrips(folder, kRhythm,
                       {{297, 1, 2}, {396, 2, 1}, {395, 2, 3}, {600, 2, 4, 3, 4}, {900, 4, 3, 6, 8}, {1200, 8, 5}});
}

const WidgetShots::tRegister g_barStrips(&WriteBarStrips);
const WidgetShots::tRegister g_rhythmStrips(&WriteRhythmStrips);

}  // namespace
