/*
 * Drives the rhythm imitation exercise beat by beat through a rig with a settable clock and a clap
 * manager, and checks what it schedules, shows and scores. The usual order is NewQuestion, the
 * beats of the question, the end beat that opens the wait, then claps, and a further first beat
 * that closes the take. The cases cover the wait without claps, both ways of starting a take,
 * replay limits, the follow-on question and the review. The last two tests look at the painted bar
 * strip instead. The caller supplies beat times, so a run does not depend on real time.
 */
#include "exercises/rhythmimitation.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "exercises/kernel.h"
#include "exercises/tests/rhythm_fixture.h"
#include "instruments/clapmanager.h"
#include "music/realtimelists.h"

namespace {

using rfix::kQuarter;
using Rig = rfix::RhythmRig<tRhythmImitation, tCXClapManager>;

std::unique_ptr<Rig> MakeRig(int bars, rfix::Switches switches, int preset = rfix::kFourFour)
{
    auto rig = std::make_unique<Rig>(4, std::initializer_list<int>{kQuarter}, bars, switches, preset);
    // The manager's start mode has to match the exercise's switch: with the metronome a take
    // starts on a bar line, without it the first clap starts it.
    rig->manager->FixedStart = switches.recordWithMetronome;
    return rig;
}

// The cast is to a reference, so a list of another type throws and fails the test instead of
// handing on a null pointer.
tCXVoiceListRhythm& Rhythm(Rig& rig) { return dynamic_cast<tCXVoiceListRhythm&>(rig.List()); }

// Claps on every quarter of the rhythm from the clock time at, one second apart.
void ClapQuarters(Rig& rig, std::uint32_t at, int count)
{
    // Each clap is held for 200 ms. The tap calls get the same argument whatever the time, so the
    // clock must be set before each of them. With at = 9000 and count = 4 the claps start at 9000,
    // 10000, 11000 and 12000, and the clock is left at 12200.
    for (int i = 0; i < count; ++i) {
        rig.harness.clock.Set(at + 1000u * static_cast<std::uint32_t>(i));
        rig.manager->TapDown(0);
        rig.harness.clock.Set(at + 1000u * static_cast<std::uint32_t>(i) + 200);
        rig.manager->TapUp(0);
    }
}

// Five bars are fed in all: the question, the bar opened by its end beat, two waiting bars that
// must change nothing, and a third that brings the repetition.
TEST(RhythmImitation, WithoutAClapTheRhythmPlaysAgainAfterThreeBars)
{
    auto rig = MakeRig(1, {});
    tRhythmImitation& ex = rig->Ex();
    ex.NewQuestion();
    ASSERT_EQ(ex.CountInLength, 0);
    ASSERT_EQ(ex.EndBeat, 4);
    EXPECT_EQ(ex.PlayCount(), 1);
    std::uint32_t t = rig->Bars(1, 1000);   // the question
    t = rig->Bars(1, t);                     // its end beat, then waiting
    EXPECT_TRUE(rig->manager->TapInputActive());
    EXPECT_EQ(rig->harness.view.info.caption, "[830]");
    t = rig->Bars(2, t);
    EXPECT_EQ(ex.PlayCount(), 1) << "two bars without a clap are not yet enough";
    // Read before the deciding bar, so that the later comparison proves new beats were scheduled
    // and not merely that the counter moved.
    const int scheduledBefore = rig->Beats();
    rig->Bars(1, t);
    EXPECT_EQ(ex.PlayCount(), 2);
    EXPECT_EQ(ex.CurrentBar, -1);
    EXPECT_GT(ex.CountInLength, ex.PlayerEventCount) << "the repetition starts at a later beat";
    // EndBeat moves along with the new start: the difference is the one 4/4 bar of the rhythm, as
    // in the first play, where it was 4 - 0.
    EXPECT_EQ(ex.EndBeat - ex.CountInLength, 4);
    EXPECT_GT(rig->Beats(), scheduledBefore);
    EXPECT_EQ(rig->harness.view.info.caption, "[825]");
}

// The wait lasts whole bars, so it ends with the first bar count whose length reaches 10 s. At 4 s
// a bar, 2 bars give 8 s and 3 give 12 s; at 2 s, 5 bars give exactly 10 s, which is enough; at 3
// s, 3 bars give 9 s and 4 give 12 s.
TEST(RhythmImitationTimeLimit, TheWaitEndsOnceTheWaitedBarsLastTheLimitAtThePlayersTempo)
{
    struct Case {
        int preset;
        int tempo;
        // The expected beat follows from this count: for 4/4 at tempo 60 it is 4 + 4 * (1 + 3) =
        // 20, at tempo 120 it is 4 + 4 * 6 = 28, and for 3/4 it is 3 + 3 * 5 = 18.
        int bars;   // the bar counter when the wait ends (limit 10 s)
    };
    // 4/4 bars of 4 s and 2 s; 3/4 bars of 3 s.
    for (const Case c : {Case{rfix::kFourFour, 60, 3}, Case{rfix::kFourFour, 120, 5}, Case{rfix::kThreeFour, 60, 4}}) {
        // The kernel comes first and gets its limit before the rig exists, so the exercise finds
        // the limit in place from the start.
        tTalKernel kernel(tKernelParts{});
        kernel.QuestionTimeLimit = 10;
        Rig rig(4, {kQuarter}, 1, {}, c.preset, c.tempo);
        tRhythmImitation& ex = rig.Ex();
        // With a single play allowed, no repetition interrupts the wait, and its end shows up as
        // an answer.
        ex.SetRepeatLimit(1);
        ex.TimeLimitOn = true;
        ex.NewQuestion();
        const int perBar = rig.BeatsPerBar();
        ASSERT_EQ(ex.EndBeat, perBar);
        const int endBeat = ex.EndBeat;
        int endedAt = -1;
        std::uint32_t t = 1000;
        // Beats come 500 ms apart in each case, whatever the tempo, so the differing results come
        // from the tempo and not from the clock. The bound of 60 beats stops a wait that does not
        // end, and endedAt then stays -1 and fails the comparison.
        for (int i = 0; i < 60 && endedAt < 0; ++i, t += 500) {
            // The number of the coming beat is taken before it is fed, because the beat that ends
            // the question may also reset the counter.
            const int beat = ex.PlayerEventCount + 1;
            rig.Beat(i % perBar + 1, t);
            if (ex.Answered())
                endedAt = beat;
        }
        // The bar counter starts once the end beat's bar is over.
        EXPECT_EQ(endedAt, endBeat + perBar * (1 + c.bars)) << "tempo " << c.tempo << ", preset " << c.preset;
        EXPECT_EQ(ex.AnsweredCount, 1);
        EXPECT_FALSE(rig.manager->TapInputActive());
    }
}

// In a two-bar rhythm the input opens on the eighth beat, one beat ahead of the end beat, so it is
// already open when the bar line comes. The fourth beat has the same number within its bar and
// must not open it.
TEST(RhythmImitation, TheTapInputOpensOnTheLastBeatOfTheLastBar)
{
    auto rig = MakeRig(2, {});
    tRhythmImitation& ex = rig->Ex();
    ex.NewQuestion();
    std::uint32_t t = 1000;
    rig->Beat(1, t);   // the question starts
    for (int beat = 2; beat <= 4; ++beat)
        rig->Beat(beat, t += 1000);
    EXPECT_FALSE(rig->manager->TapInputActive()) << "the first bar's last beat";
    for (int beat = 1; beat <= 3; ++beat)
        rig->Beat(beat, t += 1000);
    EXPECT_FALSE(rig->manager->TapInputActive());
    rig->Beat(4, t += 1000);
    EXPECT_TRUE(rig->manager->TapInputActive());
}

// The interval is in ticks: 3 * 3360 = 10080 for 4/4 and 3 * 2520 = 7560 for 3/4, which is 840
// ticks a quarter in both.
TEST(RhythmImitation, WithoutRecordingTheReplayTimerWaitsThreeBarTicks)
{
    struct Case {
        int preset;
        int interval;
    };
    // 3 x the bar ticks of 4/4 and of 3/4.
    for (const Case c : {Case{rfix::kFourFour, 10080}, Case{rfix::kThreeFour, 7560}}) {
        auto rig = MakeRig(1, {.recordWithMetronome = false}, c.preset);
        tRhythmImitation& ex = rig->Ex();
        ex.NewQuestion();
        rig->Bars(2, 1000);
        EXPECT_EQ(rig->harness.view.autoRepeat.Interval(), c.interval) << c.preset;
        EXPECT_TRUE(rig->harness.view.autoRepeat.Enabled()) << c.preset;
        EXPECT_TRUE(rig->manager->TapInputActive()) << c.preset;
    }
}

// The question, its end beat and one waiting bar; then the take from the
// next bar line with the four quarters clapped on their onsets. Returns the
// clock time after the take's bar.
std::uint32_t ClapTheTake(Rig& rig)
{
    // Starting at 1000, the question runs to 5000 and the bar of its end beat to 9000. The take
    // then fills 9000 to 13000, and 13000 is returned for the bar line that closes it.
    std::uint32_t t = rig.Bars(1, 1000);
    t = rig.Bars(1, t);
    // The bar line has to come before the first clap, since it is what the take is counted from.
    rig.Beat(1, t);
    ClapQuarters(rig, t, 4);
    // These beats follow after all four claps though their times lie earlier; the claps were
    // already entered at their own clock times.
    for (int beat = 2; beat <= 4; ++beat)
        rig.Beat(beat, t + 1000u * static_cast<std::uint32_t>(beat - 1));
    return t + 4000;
}

TEST(RhythmImitation, OnsetTapsAfterTheBarLineScoreFull)
{
    auto rig = MakeRig(1, {});
    tRhythmImitation& ex = rig->Ex();
    ex.NewQuestion();
    const std::uint32_t t = ClapTheTake(*rig);
    EXPECT_TRUE(Rhythm(*rig).Started());
    EXPECT_EQ(Rhythm(*rig).Claps().Count(), 4);
    // The fourth beat does not finish a one-bar take. Scoring waits for the next first beat, so a
    // late last clap can still count.
    EXPECT_FALSE(ex.Answered());
    rig->Beat(1, t);
    EXPECT_TRUE(ex.Answered());
    EXPECT_EQ(ex.AnsweredCount, 1);
    EXPECT_EQ(ex.ScoreSum, 100);
    EXPECT_FALSE(rig->manager->TapInputActive());
    EXPECT_EQ(rig->harness.view.info.caption, "[811]");
    EXPECT_TRUE(rig->ButtonEnabled(2)) << "the claps can be heard";
}

// Without a recording metronome the first clap sets the time. It comes at 9500 here, half a beat
// after the end beat at 9000, to show that no bar line is needed.
TEST(RhythmImitation, FreeStartRunsASilentMetronomeWhoseEndScores)
{
    auto rig = MakeRig(2, {.recordWithMetronome = false});
    tRhythmImitation& ex = rig->Ex();
    ex.NewQuestion();
    std::uint32_t t = rig->Bars(2, 1000);
    rig->Beat(1, t);   // the end beat: waiting for the first clap
    ASSERT_TRUE(rig->manager->TapInputActive());
    ASSERT_TRUE(rig->harness.view.autoRepeat.Enabled());
    rig->harness.clock.Set(t += 500);
    rig->manager->TapDown(0);
    // The first clap must stop the replay timer, or the rhythm would be played again into the
    // take.
    EXPECT_FALSE(rig->harness.view.autoRepeat.Enabled());
    // The beat counters are put back because the silent metronome starts a count of its own; the
    // numbers from the question's playback no longer apply.
    EXPECT_EQ(ex.PlayerEventCount, -1);
    EXPECT_EQ(ex.CountInLength, -1);
    EXPECT_EQ(ex.EndBeat, -1);
    EXPECT_EQ(ex.CurrentBar, 1);
    EXPECT_FALSE(rig->player.player.ClicksWritten());
    // One bar of wait, then bar count - 1 bars of silent clicks.
    EXPECT_EQ(rig->Beats(), 4 + 4);
    t = rig->Bars(1, t);
    EXPECT_FALSE(ex.Answered()) << "beats of the silent metronome carry the take";
    // The value -2 in place of a beat number is the end of the silent metronome, and that end
    // scores the take, not a bar line.
    rig->Beat(-2, t);
    EXPECT_TRUE(ex.Answered());
    EXPECT_EQ(ex.AnsweredCount, 1);
}

TEST(RhythmImitation, StoppingAtTheReplayLimitScoresAtOnce)
{
    auto rig = MakeRig(1, {});
    tRhythmImitation& ex = rig->Ex();
    ex.SetRepeatLimit(2);
    EXPECT_EQ(rig->harness.view.info2.caption, "[838]");
    ex.NewQuestion();
    EXPECT_EQ(ex.PlayCount(), 1);
    EXPECT_EQ(ex.EndBeat, 8) << "both plays are scheduled in a row";
    // The first play takes the beats from 1000 to 4000, and PlayCount moves to 2 only with the
    // first beat of the second play, at 5000.
    rig->Bars(1, 1000);
    rig->Beat(1, 5000);   // the second play begins
    EXPECT_EQ(ex.PlayCount(), 2);
    // The same call scores or not depending on the play count: 2 plays of 2 score here, while 1 of
    // 3 further down does not.
    ex.StopQuestion(true, false, true);
    EXPECT_TRUE(ex.Answered());
    EXPECT_EQ(ex.AnsweredCount, 1);
    // Below the limit a stop only stops.
    auto early = MakeRig(1, {});
    early->Ex().SetRepeatLimit(3);
    early->Ex().NewQuestion();
    early->Ex().StopQuestion(true, false, true);
    EXPECT_FALSE(early->Ex().Answered());
    EXPECT_EQ(early->Ex().AnsweredCount, 0);
}

TEST(RhythmImitation, TheNextRhythmFollowsWhenTheMeterStays)
{
    struct Case {
        int presets;   // the setup's time signatures
        bool appended;
    };
    for (const Case c : {Case{1 << rfix::kFourFour, true}, Case{(1 << rfix::kFourFour) | (1 << rfix::kThreeFour), false}}) {
        // Two time signatures: a seed whose next rhythm changes the meter is searched.
        bool found = false;
        // Each seed gets a new rig, so a rejected one leaves nothing behind. With one time
        // signature the first seed already fits.
        for (int seed = 1; seed < 40 && !found; ++seed) {
            auto rig = MakeRig(2, {});
            Rand::ScopedRandom random(static_cast<std::uint32_t>(seed));   // after the harness's own
            // The word is a bit mask with one bit per preset. The setup must be applied again
            // afterwards for the exercise to take up the changed record.
            SetRecordWord(rig->rhythm->Record.data(), kRhTimeSignatures, static_cast<std::uint16_t>(c.presets));
            rig->Ex().SetExerciseSetup(rig->setup.get());
            tRhythmImitation& ex = rig->Ex();
            ex.AutoNewQuestion = true;
            ex.NewQuestion();
            const int meter = rig->List().TimeSignature().Preset();
            const int perBar = rig->BeatsPerBar();
            std::uint32_t t = rig->Bars(2, 1000);
            rig->Beat(1, t);   // end beat
            for (int beat = 2; beat <= perBar; ++beat)
                rig->Beat(beat, t += 1000);
            rig->Beat(1, t += 1000);   // the take's bar line
            // One clap is enough to start the two-bar take. The next rhythm is then settled on the
            // last beat of its first bar.
            ClapQuarters(*rig, t, 1);
            // Counted after the clap and before the remaining beats, so that a rise can only come
            // from the next rhythm being appended.
            const int before = rig->Beats();
            for (int beat = 2; beat <= perBar; ++beat)
                rig->Beat(beat, t += 1000);   // last beat: the next bar is the take's last
            ASSERT_TRUE(ex.NextQuestionScheduled);
            const bool sameMeter = ex.SpareList()->TimeSignature().Preset() == meter;
            // The spare list already holds the next rhythm, so its meter tells whether this seed
            // gives the wanted case; otherwise the next seed is tried.
            if (sameMeter != c.appended)
                continue;
            found = true;
            EXPECT_EQ(rig->Beats() > before, c.appended) << seed;
            ex.NewQuestion();
            EXPECT_EQ(rig->List().TimeSignature().Preset(), ex.Meter);
            if (c.appended)
                EXPECT_GT(ex.PlayerEventCount, 0) << "the running playback goes on";
            else
                EXPECT_EQ(ex.PlayerEventCount, -1) << "a new meter starts afresh";
        }
        // Without this check the test would pass with nothing compared if no seed produced the
        // wanted case.
        EXPECT_TRUE(found) << c.presets;
    }
}

TEST(RhythmImitation, TheReviewEndsAtItsEndBeat)
{
    auto rig = MakeRig(1, {});
    tRhythmImitation& ex = rig->Ex();
    ex.NewQuestion();
    std::uint32_t t = ClapTheTake(*rig);
    rig->Beat(1, t);
    ASSERT_TRUE(ex.Answered());
    ex.Button3();
    EXPECT_TRUE(ex.Reviewing);
    EXPECT_FALSE(rig->harness.view.bars.visible);
    EXPECT_FALSE(rig->ButtonEnabled(0));
    EXPECT_TRUE(rig->ButtonEnabled(4));
    EXPECT_EQ(rig->harness.view.info.caption, "[832]");
    ASSERT_GT(ex.ReviewEndBeat, ex.CountInLength);
    // Beats are numbered from 0 here, so b = 0 and b = 4 are both first beats. The loop stops one
    // short of ReviewEndBeat, and the single beat after it must end the review.
    for (int b = 0; b < ex.ReviewEndBeat; ++b)
        rig->Beat(b % 4 + 1, t += 1000);
    EXPECT_TRUE(ex.Reviewing) << "the claps' bar is not over before the review end beat";
    rig->Beat(ex.ReviewEndBeat % 4 + 1, t + 1000);
    EXPECT_FALSE(ex.Reviewing);
    EXPECT_TRUE(rig->harness.view.bars.visible);
    EXPECT_FALSE(rig->ButtonEnabled(4));
}

int Centres(const std::vector<BarStrip::tItem>& items)
{
    int count = 0;
    for (const BarStrip::tItem& item : items)
        count += item.kind == BarStrip::tItemKind::Centre ? 1 : 0;
    return count;
}

// The widths quoted below are multiples of 11: 296 / 3 is 98, cut to 88, and the remaining 296 -
// 176 = 120 is cut to 110. At 327 the 30 pixels left over beyond 3 * 99 are cut to 22. One narrow
// segment width switches the pictures off for the whole strip.
TEST(RhythmImitationStrip, CentrePicturesForTheWholeStripFromNinetyNinePixelsASegment)
{
    auto rig = MakeRig(1, {});
    rig->Ex().NewQuestion();
    struct Case {
        int width;
        int centres;
    };
    // Three segments: 99 each; 99 each with 22 more for the last; 88 each
    // with a last one of 110, which still gets none.
    for (const Case c : {Case{297, 3}, Case{327, 3}, Case{296, 0}})
        EXPECT_EQ(Centres(rig->Ex().PaintBars(c.width, 20)), c.centres) << c.width;
}

TEST(RhythmImitationStrip, CaptionsHighlightAndTimeSignatureFollowTheQuestion)
{
    auto rig = MakeRig(2, {});
    tRhythmImitation& ex = rig->Ex();
    ex.NewQuestion();
    ASSERT_EQ(ex.BarDisplay, 2) << "the question starts at once without a lead-in";
    EXPECT_GT(rig->harness.view.bars.repaints, 0);
    ASSERT_TRUE(rig->harness.view.bars.handler) << "the exercise paints the strip";
    const std::vector<BarStrip::tItem> items = rig->harness.view.bars.handler(400, 20);
    // The handler installed in the view must give the same items as a direct call, so the checks
    // below hold for what is really painted.
    EXPECT_EQ(items, ex.PaintBars(400, 20));
    std::vector<std::string> captions;
    for (const BarStrip::tItem& item : items)
        if (item.kind == BarStrip::tItemKind::Caption)
            captions.push_back(item.text);
    // A rhythm of two bars has four segments, one before and one after the bars. A width of 400
    // leaves 100 for each, cut to 99, so Bar 1 begins at x = 99.
    EXPECT_EQ(captions, (std::vector<std::string>{"[821]", "Bar 1", "Bar 2", "[823]"}));
    // 99-pixel segments: the second one's left cap is highlighted.
    const BarStrip::tItem highlighted{BarStrip::tItemKind::Tile, 99, 0, 9 + 3, {}};
    EXPECT_NE(std::find(items.begin(), items.end(), highlighted), items.end());
    const BarStrip::tItem label{BarStrip::tItemKind::TimeSignature, 17, BarStrip::TextTop(20) - 9, rfix::kFourFour, {}};
    EXPECT_NE(std::find(items.begin(), items.end(), label), items.end());
}

}  // namespace
