/*
 * Draws a tRhythmStripView off screen from RhythmStrip::Layout, without an exercise behind it, and
 * checks the colours at chosen pixels. Render builds a fresh view for each call, gives it flat
 * pictures and a layout provider, and returns the grabbed image. The tests then tell caps, centre
 * pictures and highlighting apart by colour alone.
 */
#include "exercises/ui/rhythmstrip.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "instruments/ui/tests/offscreen_app.h"

namespace {

QPixmap Flat(int width, QColor colour)
{
    QPixmap picture(width, 110);
    picture.fill(colour);
    return picture;
}

// Plain tiles dark grey, highlighted ones orange, centre pictures teal
// (highlighted: light teal), caps a shade apart so that their edges show.
tRhythmStripPictures Pictures()
{
    tRhythmStripPictures pictures;
    // The push order fixes the index: 9 * highlighted + 3 * kind + part. The highlighted left cap
    // of kind 1 is therefore tile 12.
    for (int highlighted = 0; highlighted < 2; ++highlighted)
        for (int kind = 0; kind < 3; ++kind)
            for (int part = 0; part < 3; ++part) {
                // Parts 0 and 2 are the caps. A highlighted cap has red 230 - 30 = 200, a plain
                // one 70 + 30 = 100.
                const int shade = part == 1 ? 0 : 30;
                pictures.tiles.push_back(Flat(22, highlighted ? QColor(230 - shade, 120, 20) : QColor(70 + shade, 70, 80)));
            }
    for (int highlighted = 0; highlighted < 2; ++highlighted)
        for (int kind = 0; kind < 3; ++kind)
            pictures.centres.push_back(Flat(55, highlighted ? QColor(120, 220, 210) : QColor(20, 120, 120)));
    return pictures;
}

QImage Render(int width, int bars, int display)
{
    tRhythmStripView view;
    view.resize(width, 110);
    view.SetPictures(Pictures());
    const RhythmStrip::tCaptions captions{"Listen", "Bar %d", "Clap"};
    view.SetLayoutProvider(
        [=](int w) { return RhythmStrip::Layout(w, bars, display, captions); });
    return view.grab().toImage();
}

TEST(RhythmImitationStripView, TheHighlightedSegmentAndTheCentrePicturesShow)
{
    const QImage strip = Render(4 * 99, 2, 3);   // bar 2 highlighted
    // Segment 3 spans 198..297; its centre picture starts after the left cap.
    EXPECT_EQ(strip.pixelColor(198 + 22 + 5, 100), QColor(120, 220, 210));
    EXPECT_EQ(strip.pixelColor(198 + 5, 100), QColor(200, 120, 20)) << "highlighted left cap";
    EXPECT_EQ(strip.pixelColor(22 + 5, 100), QColor(20, 120, 120)) << "a plain centre picture";
    // White captions lie in the middle band.
    bool white = false;
    // The lightest flat picture, (120, 220, 210), has lightness 170, so a value above 200 can only
    // come from the caption.
    for (int x = 37; x < 90 && !white; ++x)
        for (int y = 30; y < 80 && !white; ++y)
            white = strip.pixelColor(x, y).lightness() > 200;
    EXPECT_TRUE(white);
    if (const char* dir = std::getenv("CX_SHOT_DIR"))
        strip.save(QString(dir) + "/rhythm-strip.png");
}

TEST(RhythmImitationStripView, ANarrowStripHasNoCentrePictures)
{
    // Two 22 pixel caps and a 55 pixel centre need 99 pixels; here a segment has 98. Steps of 3
    // pixels cannot jump over a centre picture.
    const QImage strip = Render(4 * 98, 2, 0);
    for (int x = 0; x < strip.width(); x += 3)
        EXPECT_NE(strip.pixelColor(x, 100), QColor(20, 120, 120)) << x;
}

}  // namespace
