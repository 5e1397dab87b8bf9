/*
 * Paints a tBarStripWidget off screen from the bars of a running tRhythmImitation exercise and
 * checks single pixels. Flat one-colour pictures replace the artwork, so a pixel's colour tells
 * which picture was drawn there. The widget gets its items through a handler that calls PaintBars,
 * so the question has to be started before the grab.
 */
#include "exercises/rhythmimitation.h"

#include <QImage>

#include <gtest/gtest.h>

#include "exercises/tests/rhythm_fixture.h"
#include "exercises/ui/barstrip.h"
#include "instruments/clapmanager.h"
#include "instruments/ui/tests/offscreen_app.h"

namespace {

using Rig = rfix::RhythmRig<tRhythmImitation, tCXClapManager>;

// Plain tiles grey, highlighted ones orange, so the highlight shows in pixels.
tBarStripPictures FlatPictures()
{
    tBarStripPictures pictures;
    for (int i = 0; i < BarStrip::kTileCount; ++i) {
        QPixmap tile(BarStrip::kTileWidth, BarStrip::kHeight);
        tile.fill(i >= 9 ? QColor(230, 120, 20) : QColor(70, 70, 80));
        pictures.tiles.push_back(tile);
    }
    for (int i = 0; i < BarStrip::kCentreCount; ++i) {
        QPixmap centre(BarStrip::kCentreWidth, BarStrip::kHeight);
        centre.fill(i >= 3 ? QColor(120, 220, 210) : QColor(20, 120, 120));
        pictures.centres.push_back(centre);
    }
    return pictures;
}

TEST(RhythmImitationStripView, TheStripShowsTheBarInProgress)
{
    Rig rig(4, {rfix::kQuarter}, 2);
    rig.manager->FixedStart = true;
    rig.Ex().NewQuestion();   // bar 1 in progress: segment 2
    tBarStripWidget strip;
    strip.resize(4 * 99, BarStrip::kHeight);
    // The handler holds rig by reference; rig is declared before strip and so outlives it.
    strip.SetHandler([&](int width, int textHeight) { return rig.Ex().PaintBars(width, textHeight); });
    strip.SetPictures(FlatPictures());
    const QImage image = strip.grab().toImage();
    // The strip is four segments of 99 pixels, so x = 104 lies in the left cap of segment 2;
    // another 22 pixels on, x = 126 is past that cap and inside the centre picture.
    EXPECT_EQ(image.pixelColor(99 + 5, 100), QColor(230, 120, 20)) << "segment 2 highlighted";
    EXPECT_EQ(image.pixelColor(99 + 22 + 5, 100), QColor(120, 220, 210)) << "its centre picture";
    EXPECT_EQ(image.pixelColor(198 + 5, 100), QColor(70, 70, 80)) << "segment 3 plain";
    // Runs only when the variable is set, and after the checks, because it swaps the flat pictures
    // for the loaded ones.
    if (const char* dir = std::getenv("CX_SHOT_DIR")) {
        strip.SetPictures(tBarStripPictures::Load());
        strip.resize(600, BarStrip::kHeight);
        strip.grab().save(QString(dir) + "/rhythm-strip.png");
    }
}

}  // namespace
