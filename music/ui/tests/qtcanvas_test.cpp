#include "music/ui/qtcanvas.h"

#include <cstdlib>
#include <filesystem>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "music/labeldraw.h"
#include "music/musicfont.h"

namespace {

struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;   // inclusive
    bool Empty() const { return right < 0; }
    double CentreX() const { return (left + right) / 2.0; }
    double CentreY() const { return (top + bottom) / 2.0; }
};

// Pixels darker than mid-grey in any channel.
Ink FindInk(const QImage& image)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 128 || c.green() < 128 || c.blue() < 128) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    return ink;
}

class QtCanvasTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (QGuiApplication::instance() == nullptr) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            static int argc = 1;
            static char name[] = "music_ui_tests";
            static char* argv[] = {name, nullptr};
            static QGuiApplication app(argc, argv);
        }
    }

    // Draws with a renderer of the given look and scale on a white image.
    template <typename Draw>
    QImage Render(int style, int scale, Draw draw)
    {
        QImage image(300, 200, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        tQtCanvas canvas(painter);
        auto renderer = Truetype::CreateRenderer(style, Truetype::DefaultFontsFolder());
        renderer->StaffScale = scale;
        renderer->SetCanvas(&canvas);
        draw(*renderer, canvas);
        painter.end();
        return image;
    }
};

}  // namespace

TEST_F(QtCanvasTest, BuiltFontsLieInTheResourcesFolder)
{
    for (const char* file : {Truetype::kClassicFontFile, Truetype::kJazzFontFile})
        EXPECT_TRUE(std::filesystem::is_regular_file(Truetype::DefaultFontsFolder() + file)) << file;
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    tQtCanvas canvas(painter);
    EXPECT_TRUE(canvas.RegisterFontFile("m", Truetype::DefaultFontsFolder() + Truetype::kClassicFontFile));
    EXPECT_FALSE(canvas.RegisterFontFile("x", "/nonexistent/font.otf"));
}

// The fonts are calibrated so that each glyph lands on the point the
// drawing code is given: heads centred on it, rests on the middle line.
TEST_F(QtCanvasTest, GlyphsLandOnTheirReferencePoint)
{
    for (const int style : {1, 2}) {
        for (const int scale : {10, 12}) {
            const QImage head = Render(style, scale, [](tStaffTruetype& r, ICanvas&) {
                r.DrawNoteHead(100, 100, {0, 0}, 2, 1, 4);
            });
            const Ink h = FindInk(head);
            ASSERT_FALSE(h.Empty()) << style << " " << scale;
            EXPECT_NEAR(h.CentreX(), 100, 2.0) << style << " " << scale;
            EXPECT_NEAR(h.CentreY(), 100, 2.0) << style << " " << scale;
            EXPECT_NEAR(h.bottom - h.top + 1, scale * 1.09, 2.0) << "a head is about a space high";

            const QImage whole = Render(style, scale, [](tStaffTruetype& r, ICanvas&) {
                r.DrawNoteHead(100, 100, {0, 0}, 2, 1, 6);
            });
            EXPECT_NEAR(FindInk(whole).CentreY(), 100, 2.0) << style << " " << scale;

            // A half rest sits on the middle line, a whole rest hangs from the line above.
            const Ink half = FindInk(Render(style, scale, [](tStaffTruetype& r, ICanvas&) { r.DrawRestGlyph(100, 100, 5); }));
            EXPECT_NEAR(half.bottom, 100, 2.0) << style << " " << scale;
            const Ink wholeRest = FindInk(Render(style, scale, [](tStaffTruetype& r, ICanvas&) { r.DrawRestGlyph(100, 100, 6); }));
            EXPECT_NEAR(wholeRest.top, 100 - scale, 2.0) << style << " " << scale;

            // An accidental shifted by its width ends left of the head.
            const Ink sharp = FindInk(Render(style, scale, [](tStaffTruetype& r, ICanvas&) {
                r.DrawAccidental(100, 100, -tStaffTruetype::AccidentalWidth(atSharp, 0), atSharp, 100, false);
            }));
            EXPECT_LT(sharp.right, 100 - 0.64 * scale) << style << " " << scale;
            EXPECT_GT(sharp.right, 100 - 1.0 * scale) << style << " " << scale;
            EXPECT_NEAR(sharp.CentreY(), 100, 2.0) << style << " " << scale;
        }
    }
}

TEST_F(QtCanvasTest, TimeSignatureFillsTheStaffHalves)
{
    // Reference point on the bottom line of a staff 4 spaces high.
    const int scale = 12;
    const Ink ink = FindInk(Render(1, scale, [](tStaffTruetype& r, ICanvas&) { r.DrawTimeSignature(100, 150, 3, 4); }));
    EXPECT_NEAR(ink.top, 150 - 4 * scale, 2);
    EXPECT_NEAR(ink.bottom, 150, 2);
}

TEST_F(QtCanvasTest, MissingGlyphsNeverFallBackToAnotherFont)
{
    const Ink ink = FindInk(Render(1, 12, [](tStaffTruetype&, ICanvas& c) {
        c.TextOut(50, 50, "\xEF\x81\x81");   // U+F041: no glyph in the music font
        c.TextOut(50, 100, "A");             // a letter is not a music glyph either
    }));
    EXPECT_TRUE(ink.Empty());
}

TEST_F(QtCanvasTest, TextCellTopIsTheGivenPoint)
{
    const QImage image = Render(1, 10, [](tStaffTruetype& r, ICanvas& c) {
        r.UseTextFont(0, 300);
        c.TextOut(40, 60, "Hx");
    });
    const Ink ink = FindInk(image);
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.top, 60);
    EXPECT_LE(ink.top, 60 + 8);   // the cap height starts just below the cell top
    EXPECT_GE(ink.left, 40);
}

TEST_F(QtCanvasTest, FramedLabelBox)
{
    const QImage image = Render(1, 10, [](tStaffTruetype& r, ICanvas& c) {
        tCXLabelNote label("la");
        label.State = 2;
        label.SetRect({20, 20, 140, 60});
        label.Layout(c, 10, false);
        label.SetRect({20, 20, 140, 60});
        CXLabel::DrawBackground(c, label);
    });
    EXPECT_EQ(image.pixelColor(80, 40), QColor(0xF0, 0x79, 0x79));   // red fill, red in the low byte
    EXPECT_EQ(image.pixelColor(80, 20), tQtCanvas::ToQColor(CXLabel::ScoreColour(4)));
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::white));   // the corner is rounded off
    EXPECT_EQ(image.pixelColor(80, 60), QColor(Qt::white));   // bottom is exclusive
}

TEST_F(QtCanvasTest, ShapesFillOutlineCurveAndDot)
{
    QImage image(100, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        tQtCanvas canvas(painter);
        canvas.SetBrushColour(0x000000);
        canvas.FillRect(5, 5, 15, 15);           // right and bottom exclusive
        canvas.SetBrushColour(0x0000FF);         // red fill, black outline
        canvas.Triangle(30, 5, 25, 20, 35, 20);
        canvas.Ellipse(50, 5, 60, 15);
        canvas.SetPenWidth(2);
        canvas.Bezier(5, 40, 5, 55, 45, 55, 45, 40);
        canvas.SetPenStyle(tPenStyle::Dot);
        canvas.SetPenWidth(1);
        canvas.Line(60, 50, 99, 50);
    }
    EXPECT_EQ(image.pixelColor(14, 14), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(30, 16).red(), 255);     // inside the triangle: the brush
    EXPECT_LT(image.pixelColor(30, 16).green(), 50);
    EXPECT_EQ(image.pixelColor(55, 10).red(), 255);     // inside the ellipse
    EXPECT_LT(image.pixelColor(25, 51).red(), 128);     // the curve's lowest part
    EXPECT_EQ(image.pixelColor(25, 45), QColor(Qt::white));   // no fill under a curve
    int gaps = 0;
    for (int x = 61; x < 98; ++x)
        gaps += image.pixelColor(x, 50) == QColor(Qt::white) ? 1 : 0;
    EXPECT_GT(gaps, 5);   // dotted, not solid
}
