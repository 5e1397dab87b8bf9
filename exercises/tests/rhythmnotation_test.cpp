/*
 * Checks the exercise in which a heard rhythm is written down, from the question through handing
 * in to what the staves then show. The question voice and the edit voice belong to the same
 * exercise, and Button4 compares them, sets LastScore and arranges the staves. Playback is driven
 * by fed bars or by the player's end value, and the buttons follow its state. ButtonEnabled counts
 * from 0, so Button4 is index 3.
 */
#include "exercises/rhythmnotation.h"

#include <gtest/gtest.h>

#include "exercises/tests/rhythm_fixture.h"
#include "instruments/editmanager.h"
#include "music/editvoice.h"

namespace {

using rfix::kEighth;
using rfix::kQuarter;
using Rig = rfix::RhythmRig<tRhythmNotation, tCXEditVoiceManager>;

std::unique_ptr<Rig> MakeRig(std::initializer_list<int> values = {kQuarter})
{
    return std::make_unique<Rig>(11, values, 2);
}

TEST(RhythmNotation, APerfectAnswerShowsOneStaffLabelledAsRight)
{
    auto rig = MakeRig();
    tRhythmNotation& ex = rig->Ex();
    ex.NewQuestion();
    // Two empty voices would also match, so a rhythm with content is required before the copy
    // means anything.
    ASSERT_GT(ex.QuestionVoice()->Count(), 0);
    ex.EditVoice()->CopyFrom(ex.QuestionVoice());   // as if entered note by note
    // Set after the copy, so the answer stands on the first staff whatever CopyFrom takes over.
    ex.EditVoice()->SetStaffIndex(0);
    ex.Button4();
    EXPECT_EQ(ex.LastScore, 100);
    const tSystem& system = rig->List().System();
    ASSERT_EQ(system.Count(), 1);
    EXPECT_EQ(system.Item(0)->Label()->Text, "[1816]");
    EXPECT_FALSE(ex.QuestionVoice()->Visible());
    EXPECT_EQ(ex.EditVoice()->StaffIndex(), 0);
}

TEST(RhythmNotation, AnImperfectAnswerShowsTheSolutionBelow)
{
    auto rig = MakeRig();
    tRhythmNotation& ex = rig->Ex();
    ex.NewQuestion();
    ex.Button4();   // nothing written
    EXPECT_LT(ex.LastScore, 100);
    // Kept as a reference and read again after NewQuestion, where it must show the staves reduced
    // to one.
    const tSystem& system = rig->List().System();
    ASSERT_EQ(system.Count(), 2);
    EXPECT_EQ(system.Item(0)->Label()->Text, "[1815]") << "the user's staff";
    EXPECT_EQ(system.Item(1)->Label()->Text, "[1816]") << "the rhythm";
    EXPECT_EQ(ex.QuestionVoice()->StaffIndex(), 1);
    EXPECT_TRUE(ex.QuestionVoice()->Visible());
    EXPECT_EQ(ex.EditVoice()->StaffIndex(), 0);
    // The next question goes back to the user's staff alone.
    ex.NewQuestion();
    EXPECT_EQ(system.Count(), 1);
    EXPECT_FALSE(ex.QuestionVoice()->Visible());
}

// Bit n of the mask stands for value n, and the bits from the shortest value up to 7 are set: 1
// gives 254, 3 gives 248 and 6 gives 192.
TEST(RhythmNotation, TheToolbarTakesNoteValuesFromTheShortestUp)
{
    struct Case {
        int shortest;
        std::uint8_t mask;
    };
    for (const Case c : {Case{1, 254}, Case{3, 0b11111000}, Case{6, 0b11000000}})
        EXPECT_EQ(tRhythmNotation::InputMaskFrom(c.shortest), c.mask) << c.shortest;
    auto rig = MakeRig({kEighth, kQuarter});
    // Bit 7 is masked out on both sides, so only values 0 to 6 are compared: 248 becomes 120, and
    // 254 becomes 126.
    EXPECT_EQ(rig->Ex().EditVoice()->InputMask() & 0x7F, 0b11111000 & 0x7F) << "values 3 to 7";
    rig->rhythm->QuestionSource = 0;
    // The changed question source takes effect through applying the setup again.
    rig->Ex().SetExerciseSetup(rig->setup.get());
    EXPECT_EQ(rig->Ex().EditVoice()->InputMask() & 0x7F, 254 & 0x7F) << "songs: every value";
}

// The first Button4 scores and disables itself. A second call made directly must still leave the
// count and the step at 1.
TEST(RhythmNotation, HandingInTwiceScoresOnce)
{
    auto rig = MakeRig();
    tRhythmNotation& ex = rig->Ex();
    ex.NewQuestion();
    ex.Button4();
    ex.Button4();
    EXPECT_EQ(ex.AnsweredCount, 1);
    EXPECT_EQ(ex.AnswerStep, 1);
    EXPECT_FALSE(rig->ButtonEnabled(3));
    EXPECT_TRUE(rig->ButtonEnabled(0));
}

// Only a limit of 1 is used up by the first play. A limit of 2 leaves one more, and 0 does not
// block hearing again either.
TEST(RhythmNotation, AReplayLimitOfOneDisablesHearingAgain)
{
    for (const int limit : {0, 1, 2}) {
        auto rig = MakeRig();
        tRhythmNotation& ex = rig->Ex();
        ex.SetRepeatLimit(limit);
        ex.NewQuestion();
        rig->Bars(3, 1000);   // the rhythm's two bars end the playback
        EXPECT_EQ(ex.BarCounter, -1) << limit;
        EXPECT_EQ(rig->ButtonEnabled(1), limit != 1) << limit;
        EXPECT_TRUE(rig->ButtonEnabled(3)) << limit;
    }
}

TEST(RhythmNotation, ThePlaybacksEndClosesTheLastBar)
{
    auto rig = MakeRig();
    tRhythmNotation& ex = rig->Ex();
    ex.NewQuestion();
    // The player sends the rhythm's two bars, then its end.
    const std::uint32_t end = rig->Bars(2, 1000);
    // Unlike a run of three bars, two bars bring no further first beat, so the last bar is still
    // open here and only the end value can close it.
    ASSERT_GE(ex.BarCounter, 0) << "no first beat follows the last bar";
    // The event carries no time, so the clock is moved to the end of the second bar before it is
    // sent.
    rig->harness.clock.Set(end);
    ex.OnPlayerEvent(MIDIPlayer::kEndValue);
    EXPECT_EQ(ex.BarCounter, -1);
    EXPECT_TRUE(rig->ButtonEnabled(3)) << "the answer can be handed in";
    EXPECT_FALSE(rig->ButtonEnabled(4)) << "nothing left to stop";
}

TEST(RhythmNotation, ThePromptFollowsWhatPlays)
{
    auto rig = MakeRig();
    tRhythmNotation& ex = rig->Ex();
    ex.NewQuestion();
    EXPECT_EQ(rig->harness.view.info.caption, "[1106]");
    // The third bar's first beat ends the question's playback, so what Button3 starts is the
    // written answer and not a clash with the rhythm.
    rig->Bars(3, 1000);
    ex.Button3();
    EXPECT_EQ(rig->harness.view.info.caption, "[832]");
    EXPECT_TRUE(ex.PlayingOwnNotation);
    EXPECT_EQ(ex.PlayCount(), 1) << "the own notation is no replay";
}

}  // namespace
