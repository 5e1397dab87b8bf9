/*
 * Checks the drawing geometry, keyboard order and state rules of check boxes and radio buttons
 * without a window. The CbRb functions pick a cell from a strip of glyphs and place glyph, caption
 * and focus frame. TQVCheckBoxLogic holds the state that Advance and the setters change; a setter
 * returns whether it changed anything, so the order of the calls on one box matters.
 */
#include "instruments/checkradio.h"

#include <gtest/gtest.h>

using C = TCheckBoxState;

TEST(CheckRadioCells, GlyphCellOfEachState)
{
    // With the first argument true, the second picks cell 0 or 1 and the third adds 2. With it
    // false, the result is 6 in both cases tried.
    EXPECT_EQ(CbRb::RadioCell(true, true, false), 0);
    EXPECT_EQ(CbRb::RadioCell(true, false, false), 1);
    EXPECT_EQ(CbRb::RadioCell(true, true, true), 2);
    EXPECT_EQ(CbRb::RadioCell(true, false, true), 3);
    EXPECT_EQ(CbRb::RadioCell(false, true, true), 6);
    EXPECT_EQ(CbRb::RadioCell(false, false, false), 6);
    EXPECT_EQ(CbRb::CheckCell(true, C::cbUnchecked), 0);
    EXPECT_EQ(CbRb::CheckCell(true, C::cbChecked), 1);
    EXPECT_EQ(CbRb::CheckCell(true, C::cbGrayed), 3);
    EXPECT_EQ(CbRb::CheckCell(false, C::cbChecked), 2);
    // The strip is 97 wide, and the 6 pixels left over after seven cells are dropped.
    EXPECT_EQ(CbRb::CellWidth(7 * 13 + 6, 7), 13);
    EXPECT_EQ(CbRb::GlyphRect(6, 13, 16), (TzqRect{78, 0, 91, 16}));
}

TEST(CheckRadioLayout, GlyphAndCaptionPlaces)
{
    // A 97 x 17 control with 13-pixel cells and margin 5.
    EXPECT_EQ(CbRb::GlyphDest(TLeftRight::taLeftJustify, 97, 13, 13, false), (TzqRect{1, 0, 14, 13}));
    // One pixel stays free at the edge: 97 - 13 - 1 = 83.
    EXPECT_EQ(CbRb::GlyphDest(TLeftRight::taRightJustify, 97, 13, 13, false), (TzqRect{83, 0, 96, 13}));
    EXPECT_EQ(CbRb::GlyphDest(TLeftRight::taLeftJustify, 97, 13, 13, true), (TzqRect{1, 1, 14, 14}));
    // The caption starts after glyph and margin, 13 + 5 = 18. Right-justified, the same 18 come
    // off the other side: 97 - 18 = 79.
    EXPECT_EQ(CbRb::CaptionRect(TLeftRight::taLeftJustify, 97, 17, 13, 5, true), (TzqRect{18, 9, 96, 16}));
    EXPECT_EQ(CbRb::CaptionRect(TLeftRight::taRightJustify, 97, 17, 13, 5, false), (TzqRect{1, 1, 79, 16}));
    // The frame grows unevenly: 6 to the left, 5 to the right, 3 above and below.
    EXPECT_EQ(CbRb::RadioFocusFrame({18, 9, 50, 22}), (TzqRect{12, 6, 55, 25}));
    int x = 0;
    int y = 0;
    CbRb::CentredOrigin(97, 17, 40, 14, x, y);
    EXPECT_EQ(x, 28);
    EXPECT_EQ(y, 1);
    // Content larger than the control gives a negative origin: -11 / 2 is -5, not -6.
    CbRb::CentredOrigin(30, 10, 41, 15, x, y);
    EXPECT_EQ(x, -5) << "halves toward zero";
    EXPECT_EQ(y, -2);
}

TEST(CheckRadioLayout, CaptionFont)
{
    const TFontPA active{0xFF0000, 0};
    const TFontPA inactive{0x000000, fsBold};
    EXPECT_EQ(CbRb::CaptionFont(active, inactive, true, false, true, false), active);
    EXPECT_EQ(CbRb::CaptionFont(active, inactive, false, true, true, true), (TFontPA{0, fsBold | fsUnderline}));
    EXPECT_EQ(CbRb::CaptionFont(active, inactive, false, true, true, false), inactive) << "radio: no underline";
    // The third flag being false turns the caption grey, even though the active font is chosen.
    EXPECT_EQ(CbRb::CaptionFont(active, inactive, true, false, false, false).Color, kCbRbGrayCaption);
}

TEST(CheckRadioKeys, NextSiblingWrapsAndStartsAtTheEnds)
{
    struct Case { int count; int self; bool forward; int next; };
    // A self of -1 means that no sibling is current: forward starts at the first, backward at the
    // last. An empty group gives -1.
    const Case cases[] = {
        {0, -1, true, -1}, {1, 0, true, 0}, {3, 0, true, 1}, {3, 2, true, 0},
        {3, 0, false, 2}, {3, -1, true, 0}, {3, -1, false, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CbRb::FindNextSibling(c.count, c.self, c.forward), c.next)
            << "count=" << c.count << " self=" << c.self << " forward=" << c.forward;
}

TEST(CheckBoxLogic, ClickCyclesWithAndWithoutGrayed)
{
    TQVCheckBoxLogic box;
    std::vector<C> seen;
    for (int i = 0; i < 2; ++i) {
        box.Advance();
        seen.push_back(box.State());
    }
    EXPECT_EQ(seen, (std::vector<C>{C::cbChecked, C::cbUnchecked}));
    box.SetAllowGrayed(true);
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        box.Advance();
        seen.push_back(box.State());
    }
    EXPECT_EQ(seen, (std::vector<C>{C::cbGrayed, C::cbChecked, C::cbUnchecked}));
}

TEST(CheckBoxLogic, SettersKeepStateAndCheckedTogether)
{
    TQVCheckBoxLogic box;
    EXPECT_FALSE(box.SetState(C::cbGrayed)) << "grayed needs AllowGrayed";
    EXPECT_TRUE(box.SetChecked(true));
    EXPECT_EQ(box.State(), C::cbChecked);
    EXPECT_FALSE(box.SetChecked(true));
    box.SetAllowGrayed(true);
    EXPECT_TRUE(box.SetState(C::cbGrayed));
    // Grayed does not count as checked.
    EXPECT_FALSE(box.Checked());
    EXPECT_TRUE(box.SetState(C::cbChecked));
    EXPECT_TRUE(box.SetAllowGrayed(false));
    EXPECT_EQ(box.State(), C::cbUnchecked) << "turning AllowGrayed off unchecks";

    // The box is unchecked here, so each refused call would have been a real change.
    box.SetEnabled(false);
    EXPECT_FALSE(box.SetChecked(true));
    EXPECT_FALSE(box.SetState(C::cbChecked));
    box.Advance();
    EXPECT_EQ(box.State(), C::cbUnchecked);
    EXPECT_FALSE(box.Checked());
}
