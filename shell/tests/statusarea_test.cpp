/*
 * Checks the calculations behind the status area: the answer countdown, the total practice time
 * and the panel layout. State travels through arguments and results, so the tests feed it back
 * themselves: the countdown its tag, the metronome test the group's position, width and bpmOffset.
 * No window or real timer is involved.
 */
#include "shell/statusarea.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace StatusArea;

TEST(AnswerTimeLimit, ThirtySecondsRefreshAt25To10ThenEverySecondAndTimeUpOnce)
{
    std::vector<int> refreshed;
    int timeUps = 0;
    int tag = 30;
    bool running = true;
    while (running) {
        const tLimitTick t = LimitTick(tag);
        tag = t.tag;
        if (t.refreshCounter)
            refreshed.push_back(tag);
        if (t.timeUp) {
            ++timeUps;
            running = false;   // the timer stops
        }
    }
    // The tag counts the seconds left: refreshes come every five seconds down to 10, then each
    // second, with none for the 30 it starts from.
    EXPECT_EQ(refreshed, (std::vector<int>{25, 20, 15, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(timeUps, 1);
    EXPECT_EQ(tag, 0);
}

TEST(PracticeTime, CountsARunningExerciseToTheSecond)
{
    const double second = 1.0 / 86400;
    const double now = 46000.5;
    // The first exercise is not running, as its start of 0 says, and adds 600 + 20 s. The second
    // adds the 75 s since its start. With the 3600 s carried in, that makes 4295 s.
    const std::vector<tExerciseTimes> ex = {
        {600 * second, 20 * second, 0},
        {0, 0, now - 75 * second},
    };
    EXPECT_NEAR(TotalExerciseTime(3600 * second, ex, now), (3600 + 620 + 75) * second, 1e-9);
    // A new day: nothing carried over, nothing run yet.
    EXPECT_EQ(TotalExerciseTime(0, std::vector<tExerciseTimes>(14), now + 1), 0.0);
}

TEST(StatusLayout, IndicatorsPushTheResultsButtonsLeftByTheirWidthPlus8)
{
    tStatusInput in;
    in.group1Left = 4;
    in.group2Left = 700;
    in.group2Width = 200;
    in.bpmOffset = 10;
    in.timeImageWidth = 40;
    in.replayImageWidth = 30;
    in.resultsButtonWidth = 24;
    const tStatusLayout none = LayoutStatusPanel(in);
    EXPECT_EQ(none.resultsLeft, 700 - 8 - 3 - 24);
    EXPECT_FALSE(none.timeVisible);
    EXPECT_FALSE(none.replayVisible);
    in.timeLimit = true;
    const tStatusLayout time = LayoutStatusPanel(in);
    EXPECT_EQ(time.resultsLeft, none.resultsLeft - 48);
    EXPECT_EQ(time.timeLeft, 692 - 40);
    in.replayLimit = true;
    const tStatusLayout both = LayoutStatusPanel(in);
    EXPECT_EQ(both.resultsLeft, none.resultsLeft - 48 - 38);
    EXPECT_EQ(both.replayLeft, 692 - 30);
    EXPECT_EQ(both.timeLeft, 692 - 38 - 40);
    EXPECT_EQ(both.group1Width, 692 - 38 - 48 - 4 + 5);
    // Columns: divider at 70 % of the free width, the middle column from half of that.
    const int x = both.resultsLeft - 8;
    // In numbers, resultsLeft is 579, x is 571 and w is (567 x 7) / 10 = 396, rounded down. The
    // divider then stands at 400, and the middle column runs from 210 to 392.
    const int w = ((x - 4) * 7) / 10;
    EXPECT_EQ(both.dividerLeft, 4 + w);
    EXPECT_EQ(both.scoreRight, x - 8);
    EXPECT_EQ(both.middleLeft, 4 + w / 2 + 8);
    EXPECT_EQ(both.middleRight, both.dividerLeft + 8 - 16);
}

TEST(StatusLayout, MetronomeGroupAlternatesBetweenTwoPlacesAndNeverDrifts)
{
    tStatusInput in;
    in.group2Left = 700;
    in.group2Width = 200;
    in.bpmOffset = 10;
    in.metronomeWidth = 60;
    for (int round = 0; round < 3; ++round) {
        // Shown twice in a row, the group must move only once: by 60 + 8 to the left, with its
        // right edge still at 900. Over three rounds even a one-pixel error would show.
        for (int twice = 0; twice < 2; ++twice) {
            in.metronomeVisible = true;
            const tStatusLayout on = LayoutStatusPanel(in);
            EXPECT_EQ(on.group2Left, 632);
            EXPECT_EQ(on.group2Width, 268);
            in.group2Left = on.group2Left;
            in.group2Width = on.group2Width;
            in.bpmOffset = on.bpmOffset;
        }
        in.metronomeVisible = false;
        const tStatusLayout off = LayoutStatusPanel(in);
        EXPECT_EQ(off.group2Left, 700);
        EXPECT_EQ(off.group2Width, 200);
        in.group2Left = off.group2Left;
        in.group2Width = off.group2Width;
        in.bpmOffset = off.bpmOffset;
    }
}

}  // namespace
