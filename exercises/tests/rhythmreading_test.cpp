/*
 * Checks the exercise in which a written rhythm is clapped, with beats and claps fed by hand at
 * chosen clock times. With the metronome a take is counted in bars and extended at each bar's last
 * beat while bars are missing; without it the first clap starts a silent metronome. The take is
 * scored at a bar line, after which the rhythm can be reviewed. Beats() shows how many beats have
 * been scheduled so far, so differences in it show what a step added.
 */
#include "exercises/rhythmreading.h"

#include <gtest/gtest.h>

#include "exercises/tests/rhythm_fixture.h"
#include "instruments/clapmanager.h"
#include "music/realtimelists.h"

namespace {

using rfix::kQuarter;
using Rig = rfix::RhythmRig<tRhythmReading, tCXClapManager>;

std::unique_ptr<Rig> MakeRig(int bars, rfix::Switches switches = {})
{
    auto rig = std::make_unique<Rig>(5, std::initializer_list<int>{kQuarter}, bars, switches);
    rig->manager->FixedStart = switches.recordWithMetronome;
    return rig;
}

// The clock must be set before each tap call, since the calls are given no time; the clap is held
// for 100 ms.
void Clap(Rig& rig, std::uint32_t at)
{
    rig.harness.clock.Set(at);
    rig.manager->TapDown(0);
    rig.harness.clock.Set(at + 100);
    rig.manager->TapUp(0);
}

TEST(RhythmReading, AOneBarTakeAddsNoBarsAndTheNextBarLineScoresIt)
{
    auto rig = MakeRig(1);
    tRhythmReading& ex = rig->Ex();
    ex.NewQuestion();
    ASSERT_EQ(ex.CountInLength, 0);
    EXPECT_TRUE(rig->manager->TapInputActive());
    EXPECT_EQ(rig->Beats(), 4) << "one metronome bar to clap against";
    EXPECT_TRUE(rig->harness.view.clapPad.focused);
    rig->Beat(1, 1000);
    Clap(*rig, 1000);
    ASSERT_TRUE(dynamic_cast<tCXVoiceListRhythm&>(rig->List()).Started());
    for (int beat = 2; beat <= 4; ++beat)
        rig->Beat(beat, 1000u * static_cast<std::uint32_t>(beat));
    // The one bar scheduled by NewQuestion already covers the take, so its last beat adds nothing.
    // The beat at 5000 then scores it.
    EXPECT_EQ(rig->Beats(), 4);
    EXPECT_FALSE(ex.Answered());
    rig->Beat(1, 5000);
    EXPECT_TRUE(ex.Answered());
    EXPECT_EQ(ex.AnsweredCount, 1);
    EXPECT_FALSE(rig->manager->TapInputActive());
    EXPECT_TRUE(rig->ButtonEnabled(2));
    EXPECT_TRUE(rig->ButtonEnabled(3));
    EXPECT_FALSE(rig->ButtonEnabled(4));
}

TEST(RhythmReading, TheLastBeatAddsTheBarsTheTakeStillNeeds)
{
    auto rig = MakeRig(4);
    tRhythmReading& ex = rig->Ex();
    ex.NewQuestion();
    rig->Beat(1, 1000);
    Clap(*rig, 1000);
    // For four bars counted from 0, bar n still needs 4 - 1 - n bars at its last beat: 3, 2 and 1,
    // which is 12, 8 and 4 new beats.
    struct Step {
        int answerBar;   // at the bar's last beat
        int barsAdded;
    };
    std::uint32_t t = 1000;
    for (const Step step : {Step{0, 3}, Step{1, 2}, Step{2, 1}}) {
        // Bar 0 had its first beat before the loop, together with the clap that starts the take.
        if (step.answerBar > 0)
            rig->Beat(1, t += 1000);
        ASSERT_EQ(ex.CurrentBar, step.answerBar);
        rig->Beat(2, t += 1000);
        rig->Beat(3, t += 1000);
        const int before = rig->Beats();
        rig->Beat(4, t += 1000);
        EXPECT_EQ(rig->Beats() - before, 4 * step.barsAdded) << "answer bar " << step.answerBar;
    }
}

TEST(RhythmReading, FreeStartSetsTheBeatClockToTheBarAndRunsASilentMetronome)
{
    auto rig = MakeRig(3, {.recordWithMetronome = false});
    tRhythmReading& ex = rig->Ex();
    ex.NewQuestion();
    EXPECT_EQ(rig->Beats(), 0) << "nothing to clap against before the first clap";
    rig->Beat(1, 1000);
    EXPECT_EQ(rig->harness.view.info.caption, "[830]");
    Clap(*rig, 1500);
    // The first clap sets the beat count to one full 4/4 bar, whatever had been counted before it.
    EXPECT_EQ(ex.PlayerEventCount, 4);
    EXPECT_EQ(ex.CountInLength, -1);
    EXPECT_EQ(ex.CurrentBar, 0);
    // For three bars that is 4 + 2 * 4 = 12 beats, all scheduled by the first clap.
    EXPECT_EQ(rig->Beats(), 4 + 2 * 4) << "one bar of wait, then bar count - 1 bars";
}

TEST(RhythmReading, ClapsWhileTheTapInputIsOffAreNoFirstClap)
{
    for (const bool inputOn : {false, true}) {
        auto rig = MakeRig(2, {.recordWithMetronome = false});
        tRhythmReading& ex = rig->Ex();
        ex.NewQuestion();
        rig->manager->SetTapInputActive(inputOn);
        // Read just before the clap, so that an ignored clap can be shown to leave the count as it
        // was. An accepted one sets it to 4 and schedules 4 + 4 = 8 beats for the two bars.
        const int clock = ex.PlayerEventCount;
        Clap(*rig, 1000);
        EXPECT_EQ(ex.PlayerEventCount, inputOn ? 4 : clock) << inputOn;
        EXPECT_EQ(rig->Beats(), inputOn ? 8 : 0) << inputOn;
    }
}

TEST(RhythmReading, TheReviewOfTheRhythmStopsAfterItsLastBar)
{
    auto rig = MakeRig(1);
    tRhythmReading& ex = rig->Ex();
    ex.NewQuestion();
    rig->Beat(1, 1000);
    Clap(*rig, 1000);
    // The first of these beats, at 2000, is the bar line that scores the one-bar take; the bar
    // runs on to 6000.
    std::uint32_t t = rig->Bars(1, 2000);
    ASSERT_TRUE(ex.Answered());
    ex.Button4();
    EXPECT_TRUE(ex.Reviewing);
    EXPECT_FALSE(ex.ReviewingOwnClaps);
    // During a review only the button at index 4 stays available.
    for (int i : {0, 1, 2, 3})
        EXPECT_FALSE(rig->ButtonEnabled(i)) << i;
    EXPECT_TRUE(rig->ButtonEnabled(4));
    rig->Beat(1, t);
    EXPECT_TRUE(ex.Reviewing);
    // The review starts with the beat at 6000 and spans one bar, so a new first beat at 7000 is
    // already past its end.
    rig->Bars(1, t + 1000);
    EXPECT_FALSE(ex.Reviewing);
    EXPECT_TRUE(rig->ButtonEnabled(2));
    EXPECT_TRUE(rig->ButtonEnabled(3));
}

}  // namespace
