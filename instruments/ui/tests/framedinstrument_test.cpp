/*
 * Checks that a framed instrument draws the background at two different offsets: the interior by
 * its place in the window, the frame band by its place in the parent. The tile encodes each
 * pixel's position in its colour, so one pixel tells which offset was used.
 */
#include "instruments/ui/framedinstrument.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include "instruments/ui/imagesets.h"
#include "instruments/ui/instrumentart.h"

namespace {

void EnsureApp()
{
    if (QApplication::instance())
        return;
    // QApplication keeps using argc and argv for its whole life, so they are static like the
    // application itself.
    static int argc = 1;
    static char name[] = "instruments_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

class tPlainInstrument : public tCXLimitedInstrument {
public:
    tInstrumentKind InstrumentKind() const override { return tInstrumentKind::AnswerButtons; }
    int GetLowestPitch() const override { return -1; }
    int GetHighestPitch() const override { return -1; }
};

// A tile whose every pixel tells where it lies.
QImage PositionTile()
{
    QImage tile(64, 64, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            tile.setPixel(x, y, qRgb(x * 4, y * 4, 128));
    return tile;
}

// The colour at (x, y) when the tile repeats from the origin: (90, 72) wraps to (26, 8), giving
// red 104 and green 32.
QRgb TileAt(int x, int y)
{
    return qRgb((x % 64) * 4, (y % 64) * 4, 128);
}

}  // namespace

TEST(FramedInstrumentWidget, BandsTakeTheParentPlaceAndTheInteriorTheWindowPlace)
{
    EnsureApp();
    tCXBackgroundImage background;
    background.SetPicture(PositionTile());
    tCXFrameImages frames;
    // Rounded corners leave the very corner pixel to the background.
    frames.SetPicture(InstrumentArt::FramePicture(40, 40, 6, 6, 6, 6, 6, qRgb(100, 100, 100), qRgb(0, 0, 0)));

    QWidget window;
    window.resize(300, 200);
    QWidget panel(&window);
    panel.setGeometry(30, 20, 200, 150);
    auto* control = new tFramedInstrumentWidget(std::make_unique<tPlainInstrument>(), &panel);
    control->SetBackground(&background);
    control->SetFrames(&frames);
    control->setGeometry(10, 12, 120, 80);
    window.show();

    const QImage shot = control->grab().toImage();
    // Bands of 6 pixels reduce the 120 x 80 control to x 6..114 and y 6..74.
    const tRect interior = control->Control().InteriorRect();
    ASSERT_EQ(interior, (tRect{6, 6, 114, 74}));
    EXPECT_EQ(shot.pixel(50, 40), TileAt(50 + 40, 40 + 32));   // window offset: panel + control
    EXPECT_EQ(shot.pixel(0, 0), TileAt(0 + 10, 0 + 12));       // the band: place in the panel only
}
