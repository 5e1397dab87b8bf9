/*
 * Checks the geometry, colours and copying of labels without a canvas, using a measurer with fixed
 * character sizes so that box widths can be worked out by hand. The tests set a rectangle directly
 * or fit the label to its text, then move it and look at the box and the start of the text. Two
 * states matter: a label that was never fitted keeps a wide minimum box, while a fitted one keeps
 * its fitted width. Stave and page labels are further placed inside an area by offsets and
 * anchors.
 */
#include "music/labels.h"

#include <gtest/gtest.h>

namespace {

// Every character is 7 pixels wide, every text 12 high.
class FixedMeasure final : public ILabelMeasure {
public:
    int TextWidth(const std::string& text) override { return 7 * static_cast<int>(text.size()); }
    int TextHeight(const std::string&) override { return 12; }
};

}  // namespace

TEST(Label, RectsKeepAMinimumWidth)
{
    tCXLabelNote label("ab");
    // The 20 pixels asked for are fewer than two margins of 60, so the right edge moves out to 10
    // + 120 = 130 and the text starts at 10 + 60 = 70.
    label.SetRect({10, 20, 30, 40});
    EXPECT_EQ(label.Bounds, (tLabelRect{10, 20, 130, 40}));
    EXPECT_EQ(label.TextX, 70);
    EXPECT_EQ(label.TextY, 21);
    label.SetLeft(15);
    EXPECT_EQ(label.Bounds.right - label.Bounds.left, 120);
    // Moving the top carries the bottom along: the height stays 20 and the text stays one pixel
    // below the edge.
    label.SetTop(50);
    EXPECT_EQ(label.GetHeight(), 20);
    EXPECT_EQ(label.TextY, 51);
}

TEST(Label, HorizontalLayoutScalesTheMargin)
{
    FixedMeasure measure;
    tCXLabelNote label("abc");
    label.HorzAlign = 0;
    // Unit 0 leaves no margin, so the box is just the text, 3 x 7 = 21.
    label.LayoutHorizontal(measure, 0);
    EXPECT_EQ(label.Bounds.right - label.Bounds.left, 21);
    EXPECT_EQ(label.TextX, label.Bounds.left);
    label.LayoutHorizontal(measure, 15);   // 60 x 15 div 100 = 9
    EXPECT_EQ(label.Bounds.right - label.Bounds.left, 21 + 18);
    EXPECT_EQ(label.TextX, label.Bounds.left + 9);
}

TEST(Label, NoteLabelLookByState)
{
    FixedMeasure measure;
    tCXLabelNote label("x");
    label.SetState(1);
    label.Layout(measure, 10, true);
    EXPECT_TRUE(label.Framed);
    EXPECT_EQ(label.TextSize, 140);
    EXPECT_EQ(label.BackColour, 0xE3FFE9u);
    EXPECT_EQ(label.TextColour, 0u);
    EXPECT_EQ(label.FrameColour, 0x40CA50u);
    label.SetState(2);
    label.Layout(measure, 10, false);
    EXPECT_EQ(label.BackColour, 0x7979F0u);
    EXPECT_EQ(label.TextColour, 0xFFFFFFu);
    label.SetState(0);
    // State 0 has no look of its own in this layout: frame and colours from state 2 remain, so a
    // label is not reset by going back to 0.
    label.Layout(measure, 10, false);
    EXPECT_TRUE(label.Framed);   // keeps its last look
    EXPECT_EQ(label.BackColour, 0x7979F0u);
}

TEST(Label, StaveLabelIsPlacedInItsArea)
{
    tCXLabelStave label("Piano");
    // Must precede SetRect: with the default margin the 51 pixel box would be widened to the
    // minimum.
    label.MarginX = 0;
    label.SetRect({0, 0, 51, 10});
    // Both halves are truncated before subtracting: 101 div 2 - 51 div 2 = 50 - 25 = 25.
    label.SetOffset(0, 101);
    EXPECT_EQ(label.Bounds.left, 25);
    EXPECT_EQ(label.TextX, 25);
    label.SetOffset(0, 20);   // narrower area: a negative left edge, nothing clipped
    EXPECT_LT(label.Bounds.left, 0);
    const tLabelRect before = label.Bounds;
    // Index 2 moves nothing: the box is the same after the width is set again.
    label.SetOffset(2, 500);
    label.SetOffset(0, 20);
    EXPECT_EQ(label.Bounds, before);
    label.SetOffset(1, 100);
    // Anchor 1 stands the box on the bottom of the area: 100 - 10 = 90.
    label.SetVertAnchor(1);
    EXPECT_EQ(label.Bounds.top, 90);
}

TEST(Label, AssignCopiesAnchorsOnlyBetweenStaveLabels)
{
    tCXLabelStave source("S");
    source.SetHorzAnchor(2);
    source.SetOffset(0, 300);
    tCXLabelStave stave("");
    stave.Assign(&source);
    EXPECT_EQ(stave.HorzAnchor, 2);
    EXPECT_EQ(stave.AreaWidth, 300);
    EXPECT_EQ(stave.Text, "S");

    tCXLabelNote note("n");
    // The text crosses between the two kinds of label, but a note label passes on no anchors, so
    // the stave label below keeps area 0 and anchor 1.
    note.Assign(&source);
    EXPECT_EQ(note.Text, "S");
    tCXLabelStave fromNote("");
    fromNote.Assign(&note);
    EXPECT_EQ(fromNote.AreaWidth, 0);
    EXPECT_EQ(fromNote.HorzAnchor, 1);
}

TEST(LabelPage, CentredAtTheTopAtItsOwnSize)
{
    TCXLabelPage page("Title");
    EXPECT_EQ(page.TextSize, 350);
    EXPECT_EQ(page.MarginX, 0);
    page.SetRect({0, 0, 51, 20});
    page.SetOffset(0, 101);
    EXPECT_EQ(page.Bounds.left, 25);   // 101 div 2 - 51 div 2
    EXPECT_EQ(page.TextX, 25);         // no margin: the text starts at the box
    // Anchors come along from another page label only.
    TCXLabelPage other("x");
    other.SetHorzAnchor(2);
    page.Assign(&other);
    EXPECT_EQ(page.HorzAnchor, 2);
    tCXLabelStave stave("y");
    stave.SetHorzAnchor(0);
    page.Assign(&stave);
    EXPECT_EQ(page.HorzAnchor, 2);
}

// Moved after being fitted to its text, a label keeps the margin it was
// fitted with (hundredths of the unit), not a margin read as pixels.
TEST(Label, AFittedLabelKeepsItsWidthWhenMoved)
{
    FixedMeasure measure;
    tCXLabelNote label("V");
    label.LayoutHorizontal(measure, 10);   // 7 + 2 x 6
    ASSERT_EQ(label.Bounds.right - label.Bounds.left, 19);
    const int inset = label.TextX - label.Bounds.left;
    label.SetLeft(200);
    EXPECT_EQ(label.Bounds, (tLabelRect{200, label.Bounds.top, 219, label.Bounds.bottom}));
    EXPECT_EQ(label.TextX - label.Bounds.left, inset) << "the text stays centred";
    label.LayoutHorizontal(measure, 0);
    // The fitted width of 7 survives the move although it is far below the minimum of an unfitted
    // label.
    label.SetLeft(50);
    EXPECT_EQ(label.Bounds.right - label.Bounds.left, 7);
}
