/*
 * Checks how answer buttons are sized and placed in rows, and how a button's frame shows the
 * relation of its answer. The layout tests call functions with plain numbers and need no button
 * objects. The flash tests advance time by hand: the button's timer is cast to TManualMainTimer,
 * and each Tick is one step of the flash.
 */
#include "instruments/answerbuttons.h"

#include <gtest/gtest.h>

#include "core/tests/fake_timer.h"

TEST(AnswerButtonRows, WidthRowsStretchAndMinimumHeight)
{
    // The widest caption counts, plus 25: 60 gives 85. Widths below 40 count as 40, hence 65.
    EXPECT_EQ(AnswerButtons::ButtonWidth({60, 20}), 85);
    EXPECT_EQ(AnswerButtons::ButtonWidth({10, 39}), 65) << "captions under 40 still give 65";
    EXPECT_EQ(AnswerButtons::ButtonWidth({}), 65);

    // 300 wide, spacing 10, four buttons of 85: three columns, two rows.
    const AnswerButtons::tRowLayout two = AnswerButtons::LayoutRows(4, 85, 100, 50, 300, 10, false);
    EXPECT_EQ(two.columns, 3);
    EXPECT_EQ(two.rows, 2);
    // Three columns have four gaps, so (300 - 4 * 10) / 3 = 86, rounded down.
    EXPECT_EQ(two.buttonWidth, 86);
    EXPECT_EQ(two.minHeight, 79);
    ASSERT_EQ(two.buttons.size(), 4u);
    EXPECT_EQ(two.buttons[0], (tRect{110, 60, 196, 82}));
    EXPECT_EQ(two.buttons[1], (tRect{206, 60, 292, 82}));
    // The fourth button wraps to the first column, 10 below the first row: 82 + 10 = 92.
    EXPECT_EQ(two.buttons[3], (tRect{110, 92, 196, 114}));

    const AnswerButtons::tRowLayout one = AnswerButtons::LayoutRows(1, 85, 0, 0, 300, 10, true);
    EXPECT_EQ(one.buttonWidth, 85) << "one row is not stretched";
    EXPECT_EQ(one.buttons[0], (tRect{10, 20, 95, 42})) << "10 lower under a prompt";
}

TEST(FramedButton, FrameBandAndRelationColour)
{
    FakeTimers timers;
    tFramedButton b;
    b.SetBounds(20, 30, 80, 22);
    EXPECT_EQ(b.FrameRect(), (tRect{17, 27, 103, 56})) << "one pixel taller after SetBounds";
    b.SetFrameThickness(6);
    // The extra pixel is gone once the thickness is set: 30 + 22 + 6 = 58.
    EXPECT_EQ(b.FrameRect(), (tRect{14, 24, 106, 58}));
    EXPECT_FALSE(b.FrameVisible());
    EXPECT_EQ(b.FrameColor(), 0xC0C0C0u);
    b.SetQuestionRelation(qrCorrect);
    EXPECT_TRUE(b.FrameVisible());
    EXPECT_EQ(b.FrameColor(), RelationColor(qrCorrect));
    EXPECT_EQ(RelationColor(qrWrong), 0x0000E8u);
    b.SetVisible(false);
    EXPECT_FALSE(b.FrameVisible());
}

TEST(FramedButton, FlashEndsAfterFourTicksAsTheRelationSays)
{
    FakeTimers timers;
    struct Case { tQuestionRelation relation; bool shownAtEnd; };
    for (const Case c : {Case{qrCorrect, true}, Case{qrNotSelected, false}}) {
        tFramedButton b;
        b.SetQuestionRelation(c.relation);
        b.Flash();
        EXPECT_TRUE(b.FrameVisible());
        EXPECT_EQ(b.FlashTimer().Interval(), 250);
        std::vector<bool> seen;
        auto& timer = static_cast<TManualMainTimer&>(b.FlashTimer());
        for (int i = 0; i < 4; ++i) {
            timer.Tick();
            seen.push_back(b.FrameVisible());
        }
        // The fourth tick settles the frame by the relation.
        EXPECT_EQ(seen, (std::vector<bool>{false, true, false, c.shownAtEnd})) << "relation " << int(c.relation);
        EXPECT_FALSE(b.Flashing());
        EXPECT_FALSE(timer.Tick());
    }
}

TEST(FramedButton, SameRelationKeepsAFlashANewOneStopsIt)
{
    FakeTimers timers;
    tFramedButton b;
    b.SetQuestionRelation(qrCorrect);
    b.Flash();
    // One tick hides the frame, so the last check proves that stopping a flash shows it again.
    static_cast<TManualMainTimer&>(b.FlashTimer()).Tick();
    b.SetQuestionRelation(qrCorrect);
    EXPECT_TRUE(b.Flashing());
    b.SetQuestionRelation(qrWrong);
    EXPECT_FALSE(b.Flashing());
    EXPECT_TRUE(b.FrameVisible());
}
