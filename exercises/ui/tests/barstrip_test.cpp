/*
 * Checks the bar strip by painting it offscreen and reading pixels back. Flat coloured pictures
 * stand in for the real ones, so a single pixel tells which picture was used, and near-white
 * pixels count as caption text. Some tests grab a real widget whose handler builds the layout;
 * others paint a layout straight into an oversized image. Caption fitting is also checked
 * directly, and the last test drives the widget through its adapter.
 */
#include "exercises/ui/barstrip.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include <string>
#include <vector>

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
        // The second half of each list belongs to the highlighted segment: tiles from index 9 on,
        // and centre pictures from index 3 on.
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
    // Two bars give four segments here, so the loop highlights one in the middle and the last one.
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
            // Samples the middle column of segment k, at (k - 1) * w + w / 2, where just the
            // highlighted segment may be red.
            const QColor pixel = image.pixelColor((k - 1) * w + w / 2, 100);
            EXPECT_EQ(pixel, k == display ? QColor(Qt::red) : QColor(Qt::blue)) << "display " << display << " k " << k;
        }
    }
}

// All three channels must be above 200. Pure red, green or blue fills and the black ground each
// have a channel at 0, so they never count as ink.
bool IsCaptionInk(const QColor& c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; }

// The strip of three bars and its captions at a width, painted into an image
// wider than the strip, so that ink beyond the strip's end shows.
QImage PaintedStrip(int width, const std::vector<std::string>& captions, const tBarStripPictures& pictures,
                    BarStrip::tPictured pictured = BarStrip::tPictured::PerSegment)
{
    BarStrip::tLayout layout;
    layout.width = width;
    // Two of the captions belong to segments that are not bars: {"Listen", "Bar 1", ""} makes one
    // bar and three segments.
    layout.barCount = static_cast<int>(captions.size()) - 2;
    layout.pictured = pictured;
    layout.captions = captions;
    // The centre picture test measures "Xy" in the same way to find the caption band, so the two
    // measurements must stay alike.
    layout.textHeight = QFontMetrics(BarStripFont()).boundingRect(QStringLiteral("Xy")).height();
    QImage image(width + 100, BarStrip::kHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    PaintBarStrip(painter, BarStrip::Layout(layout), pictures);
    return image;
}

TEST(BarStripWidget, ACaptionCrossingACentrePictureLeavesThePictureWhole)
{
    tBarStripPictures pictures = ColouredPictures();
    // Green sets the centre pictures apart from the red and blue tiles as well as from the caption
    // ink.
    for (QPixmap& centre : pictures.centres)
        centre.fill(Qt::green);
    // Three segments of 99: centre pictures at 22..77 of each, crossed by
    // captions from 21 on; the last segment has no caption.
    const QImage image = PaintedStrip(297, {"Listen", "Bar 1", ""}, pictures, BarStrip::tPictured::WholeStrip);
    const QFontMetrics metrics(BarStripFont());
    const int textTop = BarStrip::TextTop(metrics.boundingRect(QStringLiteral("Xy")).height());
    for (int k = 1; k <= 3; ++k) {
        const int left = (k - 1) * 99;
        int ink = 0;
        for (int x = left + 22; x < left + 77; ++x) {
            for (int y = 0; y < BarStrip::kHeight; ++y) {
                const QColor pixel = image.pixelColor(x, y);
                // The band is the caption's height with 3 pixels to spare above and below. Outside
                // it every pixel of the centre picture must still be green, so neither a tile nor
                // a caption's backing may cover it there.
                const bool band = y >= textTop - 3 && y <= textTop + metrics.height() + 3;
                if (!band) {
                    ASSERT_EQ(pixel, QColor(Qt::green)) << "segment " << k << " at " << x << "," << y;
                }
                ink += band && IsCaptionInk(pixel) ? 1 : 0;
            }
        }
        // The last caption is empty, so ink in that segment could only have run over from
        // elsewhere.
        if (k < 3) {
            EXPECT_GT(ink, 0) << "segment " << k << ": its caption reads over the picture";
        } else {
            EXPECT_EQ(ink, 0) << "no caption";
        }
    }
}

// Captions keep to their segments: smaller or on two lines where the strip is
// narrow, shortened only when a word is too wide even so.
TEST(BarStripWidget, CaptionsFitTheirSegments)
{
    struct Case {
        const char* text;
        int room;
        int lines;
        bool shortened;
    };
    // The same text takes one line in 300 pixels and two in 63. A single word in 25 cannot be
    // split, so it is shortened, and a room of 0 gives no lines at all.
    for (const Case c : {Case{"Bar 1", 200, 1, false}, Case{"Sing the melody", 300, 1, false},
                         Case{"Sing the melody", 63, 2, false}, Case{"Listen", 25, 1, true}, Case{"Listen", 0, 0, true}}) {
        const tBarCaptionFit fit = FitBarCaption(c.text, c.room);
        ASSERT_EQ(fit.lines.size(), c.lines) << c.text << " in " << c.room;
        const QFontMetrics metrics(fit.font);
        for (const QString& line : fit.lines)
            EXPECT_LE(metrics.horizontalAdvance(line), c.room) << c.text << " in " << c.room;
        if (c.lines > 0) {
            // Joining the lines with a space restores a text that was merely wrapped: two lines of
            // "Sing the melody" compare equal to it. A difference therefore means that letters
            // were lost.
            EXPECT_EQ(fit.lines.join(' ') != QString(c.text), c.shortened) << c.text << " in " << c.room;
        }
        EXPECT_GE(fit.font.pointSize(), 8) << c.text;
        // With ample room the caption must keep the full font size; shrinking is for narrow
        // segments.
        if (c.room >= 200) {
            EXPECT_EQ(fit.font.pointSize(), BarStripFont().pointSize()) << c.text;
        }
    }
    // A narrow strip: the last caption ends inside the strip.
    const QImage image = PaintedStrip(300, {"Listen", "Bar 1", "Bar 2", "Sing the melody"}, ColouredPictures());
    // The image is 100 pixels wider than the strip and starts out black, so a caption running past
    // x 299 would show here.
    for (int x = 300; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::black)) << x << "," << y;
    int ink = 0;
    // The scan for the last caption starts at 3 * 66 = 198 and ends at the strip's edge. Without
    // it, a caption dropped altogether would pass the check above.
    for (int x = 3 * 66; x < 300; ++x)
        for (int y = 0; y < image.height(); ++y)
            ink += IsCaptionInk(image.pixelColor(x, y)) ? 1 : 0;
    EXPECT_GT(ink, 0) << "the last caption is there";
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
    // One item comes back from the handler, which has by then been asked for the widget's width of
    // 400. The widget is never shown, so this does not depend on a paint.
    EXPECT_EQ(widget.Items().size(), 1u);
    EXPECT_EQ(askedWidth, 400);
    box.SetVisible(false);
    EXPECT_FALSE(box.Visible());
    // An empty handler must also clear the items that the former one supplied.
    box.SetBarStripHandler({});
    EXPECT_TRUE(widget.Items().empty());
}

}  // namespace
