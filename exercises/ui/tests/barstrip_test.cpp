#include "exercises/ui/barstrip.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "instruments/ui/tests/offscreen_app.h"

namespace {

// Plain pictures: tiles and centres of the highlighted segment red, the
// others blue, so that a pixel tells which segment is highlighted.
tBarStripPictures ColouredPictures()
{
    tBarStripPictures pictures;
    for (int i = 0; i < BarStrip::kTileCount; ++i) {
        QPixmap tile(BarStrip::kTileWidth, BarStrip::kHeight);
        tile.fill(i >= 9 ? Qt::red : Qt::blue);
        pictures.tiles.push_back(tile);
    }
    for (int i = 0; i < BarStrip::kCentreCount; ++i) {
        QPixmap centre(BarStrip::kCentreWidth, BarStrip::kHeight);
        centre.fill(i >= 3 ? Qt::red : Qt::blue);
        pictures.centres.push_back(centre);
    }
    return pictures;
}

TEST(BarStripWidget, TheHighlightedSegmentIsPaintedFromItsPictures)
{
    for (int display : {2, 4}) {
        tBarStripWidget widget;
        widget.resize(600, BarStrip::kHeight);
        widget.SetPictures(ColouredPictures());
        widget.SetHandler([display](int width, int textHeight) {
            BarStrip::tLayout layout;
            layout.width = width;
            layout.barCount = 2;
            layout.barDisplay = display;
            layout.textHeight = textHeight;
            return BarStrip::Layout(layout);
        });
        const QImage image = widget.grab().toImage();
        const int w = BarStrip::SegmentWidth(600, 4);
        // Near the bottom of each segment, below the captions.
        for (int k = 1; k <= 4; ++k) {
            const QColor pixel = image.pixelColor((k - 1) * w + w / 2, 100);
            EXPECT_EQ(pixel, k == display ? QColor(Qt::red) : QColor(Qt::blue)) << "display " << display << " k " << k;
        }
    }
}

TEST(BarStripWidget, ACaptionCrossingACentrePictureLeavesItFaintAroundTheCaptionLine)
{
    tBarStripPictures pictures = ColouredPictures();
    for (QPixmap& centre : pictures.centres)
        centre.fill(Qt::green);
    tBarStripWidget widget;
    widget.resize(297, BarStrip::kHeight);
    widget.SetPictures(pictures);
    // Three segments of 99: centre pictures at 22..77 of each, crossed by
    // captions from 21 on; the last segment has no caption.
    widget.SetHandler([](int width, int textHeight) {
        BarStrip::tLayout layout;
        layout.width = width;
        layout.barCount = 1;
        layout.pictured = BarStrip::tPictured::WholeStrip;
        layout.captions = {"Listen", "Bar 1", ""};
        layout.textHeight = textHeight;
        return BarStrip::Layout(layout);
    });
    const QImage image = widget.grab().toImage();
    const int textBottom = BarStrip::TextTop(QFontMetrics(BarStripFont()).height()) + QFontMetrics(BarStripFont()).height();
    ASSERT_LT(textBottom + 2, 80);
    for (int k = 1; k <= 3; ++k) {
        const int x = (k - 1) * 99 + 50;
        // Just below the caption line, then near the bottom, far from it.
        const QColor near = image.pixelColor(x, textBottom + 2);
        EXPECT_EQ(image.pixelColor(x, 104), QColor(Qt::green)) << "segment " << k;
        if (k < 3) {
            EXPECT_GT(near.blue(), near.green()) << "segment " << k << ": the tile shows through";
            EXPECT_GT(near.green(), 0) << "segment " << k << ": the picture still shows";
        } else {
            EXPECT_EQ(near, QColor(Qt::green)) << "no caption: the picture as it is";
        }
    }
}

TEST(BarStripWidget, TheAdapterBindsTheHandlerAndVisibility)
{
    tBarStripWidget widget;
    widget.resize(400, BarStrip::kHeight);
    tQtBarPaintBox box(&widget);
    EXPECT_TRUE(widget.Items().empty());
    int askedWidth = 0;
    box.SetBarStripHandler([&askedWidth](int width, int) {
        askedWidth = width;
        return std::vector<BarStrip::tItem>{{BarStrip::tItemKind::Caption, 1, 2, 0, "x"}};
    });
    EXPECT_EQ(widget.Items().size(), 1u);
    EXPECT_EQ(askedWidth, 400);
    box.SetVisible(false);
    EXPECT_FALSE(box.Visible());
    box.SetBarStripHandler({});
    EXPECT_TRUE(widget.Items().empty());
}

}  // namespace
