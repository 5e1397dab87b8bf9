/*
 * Checks how labels are laid out and painted, by drawing them on a canvas that records its calls
 * instead of showing them. A test builds a label, gives it a state or a rectangle, may fit it to
 * its text with LayoutInTextFont, and may then pass it to DrawLabel. It compares the label's box
 * and text position, or the recorded texts and round rectangles, with numbers worked out by hand.
 * Several tests also check that the canvas gets its earlier font or pen back.
 */
#include "music/labeldraw.h"

#include <vector>

#include <gtest/gtest.h>

#include "music/tests/recording_canvas.h"

namespace {

// The canvas is declared before the renderer, so it is built first and destroyed last; the
// renderer is handed its address.
struct Fixture {
    Fixture()
    {
        renderer.StaffScale = 10;
        renderer.SetCanvas(&canvas);
    }
    tRecordingCanvas canvas;
    tClassicTruetype renderer{"/fonts/"};
};

}  // namespace

TEST(LabelDraw, PlainLabelDrawsOnlyItsText)
{
    Fixture f;
    tCXLabelNote label("do");
    // The box is 190 wide. The text starts 60 pixels in from the left, 10 + 60 = 70, and one pixel
    // down, 20 + 1 = 21.
    label.SetRect({10, 20, 200, 40});
    CXLabel::DrawLabel(f.renderer, label);
    EXPECT_TRUE(f.canvas.roundRects.empty());
    ASSERT_EQ(f.canvas.Summary(), (std::vector<std::string>{"\"do\" 13@70,21"}));
    EXPECT_EQ(f.canvas.texts[0].font, "DejaVu Sans");
    EXPECT_EQ(f.canvas.texts[0].brush, tBrushStyle::Clear);
    EXPECT_EQ(f.canvas.FontName(), "Cantorix Music");   // the music font is back
}

// The text is measured in the font it is written in: 180 hundredths of a
// 10-pixel space give a 13-pixel font, 6 pixels a character here.
TEST(LabelDraw, LayoutMeasuresInTheTextFont)
{
    struct Case { int unit; int horzAlign; tLabelRect bounds; int textX, textY; };
    // "re" is 12 pixels wide and the margin is 60 x unit div 100 a side: unit 15 gives 9, so 12 +
    // 18 = 30 and the text starts at 109. The left edge stays at 100 for each alignment.
    const Case cases[] = {
        {10, 0, {100, 50, 124, 65}, 106, 51},
        {0, 0, {100, 50, 112, 65}, 100, 51},
        {15, 2, {100, 50, 130, 65}, 109, 51},
        {10, 1, {100, 50, 124, 65}, 106, 51}};
    for (const auto& c : cases) {
        Fixture f;
        tCXLabelBase label("re");
        label.HorzAlign = c.horzAlign;
        label.SetRect({100, 50, 300, 90});
        CXLabel::LayoutInTextFont(f.renderer, label, c.unit, false);
        EXPECT_EQ(label.Bounds, c.bounds) << c.unit << " " << c.horzAlign;
        EXPECT_EQ(label.TextX, c.textX) << c.unit << " " << c.horzAlign;
        EXPECT_EQ(label.TextY, c.textY) << c.unit << " " << c.horzAlign;
        EXPECT_EQ(f.canvas.FontName(), "Cantorix Music");
    }
}

TEST(LabelDraw, GreenAndRedLooks)
{
    struct Case { std::uint8_t state; bool pale; tCanvasColour back, text; };
    const Case cases[] = {{1, true, 0xE3FFE9, 0}, {1, false, 0x76CC80, 0xFFFFFF},
                          {2, true, 0xE3E3FF, 0}, {2, false, 0x7979F0, 0xFFFFFF}};
    for (const auto& c : cases) {
        Fixture f;
        // A width other than the frame's own 1, so that the check at the end can tell whether the
        // pen was put back.
        f.canvas.SetPenWidth(4);
        tCXLabelNote label("mi");
        label.SetState(c.state);
        label.SetRect({0, 0, 200, 30});
        // The pale choice reaches the label only through the layout, so this must come before the
        // drawing.
        CXLabel::LayoutInTextFont(f.renderer, label, 10, c.pale);
        CXLabel::DrawLabel(f.renderer, label);
        ASSERT_EQ(f.canvas.roundRects.size(), 1u) << int(c.state) << c.pale;
        const auto& box = f.canvas.roundRects[0];
        EXPECT_EQ((std::vector<int>{box.left, box.top, box.right, box.bottom, box.cornerW, box.cornerH}),
                  (std::vector<int>{label.Bounds.left, label.Bounds.top, label.Bounds.right,
                                    label.Bounds.bottom, 8, 8}));
        EXPECT_EQ(box.brush, c.back);
        EXPECT_EQ(box.pen, CXLabel::ScoreColour(c.state == 1 ? 3 : 4));
        EXPECT_EQ(box.brushStyle, tBrushStyle::Solid);
        EXPECT_EQ(box.penWidth, 1);
        EXPECT_EQ(f.canvas.PenWidth(), 4);
        // Written smaller (140 hundredths: a 10-pixel font) in the look's colour.
        ASSERT_FALSE(f.canvas.texts.empty());
        EXPECT_EQ(f.canvas.texts.back().em, 10);
        EXPECT_EQ(f.canvas.texts.back().colour, c.text);
    }
}

TEST(LabelDraw, StaveLabelIsWrittenAtItsPlacedBox)
{
    Fixture f;
    tCXLabelStave label("Piano");
    // Index 0 sets the width of the area and index 1 its height; the box is placed inside it.
    label.SetOffset(0, 101);
    label.SetOffset(1, 80);
    label.SetVertAnchor(1);
    CXLabel::LayoutInTextFont(f.renderer, label, 10, false);
    CXLabel::DrawLabel(f.renderer, label);
    // Five characters of 6 pixels and 2 x 6 margin: 42 wide, centred in 101
    // (halves truncated apart); 13 + 2 x 1 high, standing on the area's bottom.
    EXPECT_EQ(label.Bounds.left, 50 - 21);
    EXPECT_EQ(label.Bounds.top, 80 - 15);
    EXPECT_EQ(f.canvas.texts.back().x, label.Bounds.left + label.MarginX);
    EXPECT_EQ(f.canvas.texts.back().y, label.Bounds.top + label.MarginY);
}
