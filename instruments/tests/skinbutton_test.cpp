/*
 * Tests the skin button's arithmetic and its state logic without a window. The first half feeds
 * modes, states and rectangles to the free functions and compares pixel results. The second half
 * drives TzqSkinButtonLogic with mouse, key and enable calls, where each call returns a reaction
 * (click, repaint, focus, enter or leave) and also changes the state that the next call starts
 * from, so the order of calls within a test matters.
 */
#include "instruments/skinbutton.h"

#include <gtest/gtest.h>

using SkinButton::FrameOffset;
using S = TzqButtonState;

TEST(SkinButtonFrames, OffsetsPerModeStateAndCheck)
{
    struct Case { TzqSwitchMode mode; bool checked; S state; bool transparent; int width; int offset; };
    // A standard skin holds four frames in the order up, down, over, disabled; a toggle skin holds
    // seven, with the checked frame before the unchecked one and a single disabled frame last. The
    // offset multiplies before it divides: 3 x 703 div 7 is 301, where 703 div 7 x 3 would give
    // 300. The transparent disabled case is the other way round and counts in quarters of the
    // width.
    const Case cases[] = {
        {TzqSwitchMode::smStandard, false, S::bsUp, false, 400, 0},
        {TzqSwitchMode::smStandard, false, S::bsDown, false, 400, 100},
        {TzqSwitchMode::smStandard, true, S::bsOver, false, 400, 200},
        {TzqSwitchMode::smStandard, false, S::bsDisabled, false, 400, 300},
        {TzqSwitchMode::smToggle, false, S::bsUp, false, 700, 100},
        {TzqSwitchMode::smToggle, true, S::bsUp, false, 700, 0},
        {TzqSwitchMode::smToggle, true, S::bsDown, false, 703, 200},   // (2 x 703) div 7
        {TzqSwitchMode::smToggle, false, S::bsDown, false, 703, 301},  // (3 x 703) div 7
        {TzqSwitchMode::smToggle, true, S::bsOver, false, 700, 400},
        {TzqSwitchMode::smToggle, false, S::bsOver, false, 700, 500},
        {TzqSwitchMode::smToggle, true, S::bsDisabled, false, 700, 600},
        {TzqSwitchMode::smToggle, false, S::bsOver, true, 700, 0},
        {TzqSwitchMode::smToggle, false, S::bsDisabled, true, 700, 525},  // 3 x (700 div 4)
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrameOffset(c.mode, c.checked, c.state, c.transparent, c.width), c.offset)
            << "mode=" << int(c.mode) << " state=" << int(c.state) << " checked=" << c.checked;
}

TEST(SkinButtonFrames, SizeIsOneFrameOrTheEmptyDefault)
{
    EXPECT_EQ(SkinButton::ButtonSize(true, TzqSwitchMode::smStandard, 400, 40), (TzqSize{100, 40}));
    EXPECT_EQ(SkinButton::ButtonSize(true, TzqSwitchMode::smToggle, 700, 25), (TzqSize{100, 25}));
    // Without a skin the mode and the picture's measures are ignored.
    EXPECT_EQ(SkinButton::ButtonSize(false, TzqSwitchMode::smToggle, 700, 25), (TzqSize{80, 30}));
}

TEST(SkinButtonCaption, ColourPlacementAndFocusRect)
{
    TzqCaptionColors colors;
    int changes = 0;
    colors.OnChange = [&] { ++changes; };
    colors.SetUp(1);
    colors.SetDown(2);
    colors.SetDisabled(3);
    colors.SetOver(4);
    // Setting the colour it already has must not notify, so five calls give four changes.
    colors.SetOver(4);
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(SkinButton::CaptionColor(colors, S::bsOver, false), 4u);
    EXPECT_EQ(SkinButton::CaptionColor(colors, S::bsOver, true), 1u) << "transparent pixel: no over colour";
    EXPECT_EQ(SkinButton::CaptionColor(colors, S::bsDisabled, false), 3u);

    // The control buttons' caption area: (W - 126, 1) to (W - 1, 25).
    const TzqRect area = SkinButton::CaptionArea({50, 1, 175, 25}, 176, 40);
    EXPECT_EQ(area, (TzqRect{50, 1, 175, 25}));
    // A rectangle of no width (left and right both 10) counts as unset, and the whole 176 x 40
    // control is used.
    EXPECT_EQ(SkinButton::CaptionArea({10, 10, 10, 30}, 176, 40), (TzqRect{0, 0, 176, 40}));
    struct Case { TzqCaptionAlignment align; int offset; bool down; int x; int y; };
    // The caption measures 41 x 15 in an area of 125 x 24. Centred, it starts at 50 + 42 = 92 and
    // 1 + 4 = 5; the second case adds the offset 3 to x and one pixel to both for the pressed
    // look, giving 96 and 6. The offset moves a left caption right and a right caption left.
    const Case cases[] = {
        {TzqCaptionAlignment::caCenter, 0, false, 50 + (125 - 41) / 2, 1 + (24 - 15) / 2},
        {TzqCaptionAlignment::caCenter, 3, true, 50 + 42 + 3 + 1, 1 + 4 + 1},
        {TzqCaptionAlignment::caLeft, 5, false, 55, 5},
        {TzqCaptionAlignment::caRight, 5, false, 175 - 5 - 41, 5},
    };
    for (const auto& c : cases) {
        int x = 0;
        int y = 0;
        SkinButton::CaptionOrigin(area, c.align, c.offset, 41, 15, c.down, x, y);
        EXPECT_EQ(x, c.x) << "align=" << int(c.align);
        EXPECT_EQ(y, c.y) << "align=" << int(c.align);
    }
    EXPECT_EQ(SkinButton::FocusRect(area, 2), (TzqRect{52, 3, 173, 23}));
}

// Follows one press that leaves the button and comes back before the release, with the state
// checked after each step.
TEST(SkinButtonLogic, PressLeaveReturnIsDownAgainWithEnter)
{
    TzqSkinButtonLogic b;
    EXPECT_TRUE(b.MouseMove(true, false).fireMouseEnter);
    EXPECT_EQ(b.State(), S::bsOver);
    const TzqButtonReaction press = b.MouseDown(true, false, false);
    EXPECT_TRUE(press.takeFocus);
    EXPECT_EQ(b.State(), S::bsDown);
    // A held pointer that leaves is reported by a move outside, a leave
    // event, or both: one leave only.
    EXPECT_TRUE(b.MouseMove(false, false).fireMouseLeave);
    EXPECT_FALSE(b.MouseLeave().fireMouseLeave);
    EXPECT_EQ(b.State(), S::bsUp);
    // This memory of the press is what turns the later move inside into down instead of over.
    EXPECT_TRUE(b.LeftWhilePressed());
    const TzqButtonReaction back = b.MouseMove(true, false);
    EXPECT_TRUE(back.fireMouseEnter);
    EXPECT_EQ(b.State(), S::bsDown);
    const TzqButtonReaction up = b.MouseUp(true, true);
    EXPECT_TRUE(up.click);
    EXPECT_TRUE(up.fireChange);
    EXPECT_EQ(b.State(), S::bsUp);
    EXPECT_FALSE(b.MousePressed());
}

// The press is remembered for the click but not shown: the state, MousePressed() and the focus all
// stay as they were, so none of them can tell whether the release will click.
TEST(SkinButtonLogic, TransparentPixelPressStaysUpButItsReleaseClicks)
{
    TzqSkinButtonLogic b;
    b.SetSwitchMode(TzqSwitchMode::smToggle);
    b.MouseMove(true, true);
    const TzqButtonReaction press = b.MouseDown(true, true, false);
    EXPECT_FALSE(press.takeFocus);
    EXPECT_NE(b.State(), S::bsDown);
    EXPECT_FALSE(b.MousePressed());
    const TzqButtonReaction up = b.MouseUp(true, true);
    EXPECT_TRUE(up.click);
    EXPECT_TRUE(b.Checked());
}

TEST(SkinButtonLogic, ToggleFlipsOnlyWhenTheReleaseClicks)
{
    TzqSkinButtonLogic b;
    b.SetSwitchMode(TzqSwitchMode::smToggle);
    b.MouseDown(true, false, true);
    b.MouseMove(false, false);
    // The pointer was released outside, so the press ends without a click and the check stays as
    // it was.
    const TzqButtonReaction off = b.MouseUp(true, false);
    EXPECT_FALSE(off.click);
    EXPECT_FALSE(off.fireChange);
    EXPECT_FALSE(b.Checked());

    b.MouseDown(true, false, true);
    const TzqButtonReaction on = b.MouseUp(true, true);
    EXPECT_TRUE(on.click);
    EXPECT_TRUE(on.fireChange);
    EXPECT_TRUE(b.Checked());
    // A release without a press on the button (pressed elsewhere) is no click.
    EXPECT_FALSE(b.MouseUp(true, true).click);
    EXPECT_TRUE(b.Checked());
}

TEST(SkinButtonLogic, RightButtonSpaceAndDisabled)
{
    TzqSkinButtonLogic b;
    b.SetSwitchMode(TzqSwitchMode::smToggle);
    // A press of another button than the left neither shows as down nor prepares a click.
    b.MouseDown(false, false, true);
    EXPECT_EQ(b.State(), S::bsUp);
    EXPECT_FALSE(b.MouseUp(false, true).click);

    // Space clicks on its release, as the mouse does; the key going down changes the look alone.
    EXPECT_FALSE(b.SpaceDown().click);
    EXPECT_EQ(b.State(), S::bsDown);
    EXPECT_TRUE(b.SpaceUp().click);
    EXPECT_TRUE(b.Checked());
    // Space is ignored while the mouse holds the button down.
    b.MouseDown(true, false, true);
    EXPECT_FALSE(b.SpaceUp().click);
    // Ends the mouse press, so that the disabled part starts from a released button.
    b.MouseUp(true, true);

    b.SetEnabled(false);
    EXPECT_EQ(b.State(), S::bsDisabled);
    EXPECT_FALSE(b.MouseDown(true, false, false).repaint);
    EXPECT_FALSE(b.MouseUp(true, true).click);
    EXPECT_FALSE(b.MouseMove(true, false).fireMouseEnter);
    // Losing the focus must not reset a disabled button to up.
    b.FocusLost();
    EXPECT_EQ(b.State(), S::bsDisabled);
    b.SetEnabled(true);
    EXPECT_EQ(b.State(), S::bsUp);
}
