/*
 * Drives the interval comparison exercise, in which two intervals A and B are played and the
 * larger one is to be chosen. CompRig installs the headless harness, its own tone data and a
 * recording player, then writes the wanted items, range, play modes and options into the setup
 * record before the exercise receives it. Tests draw questions and compare the answer voice, where
 * notes 0 and 1 are A and notes 2 and 3 are B, with the scheduled pitches, the window state and
 * the recorded view. Playback does not run by itself, so a test that needs progress sends the
 * player events one by one.
 */
#include "exercises/intervalsam.h"

#include <gtest/gtest.h>

#include "setups/exsetups.h"
#include "exercises/tests/harness.h"
#include "exercises/tests/intervalsam_player.h"
#include "exercises/tests/toneid_fixture.h"
#include "instruments/manager.h"
#include "music/tonedata.h"
#include "music/voicelists.h"
#include "music/voices.h"

namespace {

// Interval ids: d + 1 for d semitones.
constexpr int kTritone = 7;
constexpr int kFifth = 8;
constexpr int kOctave = 13;
// An octave and a fifth, 19 semitones.
constexpr int kTwelfth = 20;

// A shown interval comparison on the headless harness, with a player that
// keeps what it was given.
class CompRig {
public:
    // playModes is a bit mask with one bit per play constant, and options is the long word stored
    // at kChOptionsC.
    CompRig(std::initializer_list<int> items, int low, int high, int playModes = 1 << pcAscending,
            std::uint32_t options = 0)
        : setup(DataAxs::CreateExSetupForExercise(3))
    {
        // The tone data pointer is global, so the former one is kept for the destructor to put
        // back.
        m_previousToneData = ToneData();
        SetToneData(&toneData);
        // A second, non-owning view of setup. The record for exercise 3 has to be of this type,
        // since the pointer is dereferenced straight away.
        chords = dynamic_cast<tChordExSetupV6*>(setup.get());
        SelectChordItems(*chords, items, low, high, playModes);
        SetRecordLongword(chords->Record.data(), kChOptionsC, options);
        exercise = CreateExercise<tIntervalSam>();
        exercise->ExerciseNumber = 3;
        // The manager and the finished setup are handed over between state 1 and state 2; keep
        // this order.
        exercise->SetState(1);
        exercise->SetAnswerManager(&manager);
        exercise->SetExerciseSetup(setup.get());
        exercise->SetState(2);
    }
    ~CompRig()
    {
        // The exercise is detached and destroyed here, not left to member destruction, so that it
        // goes while the rig's tone data is still installed.
        exercise->SetAnswerManager(nullptr);
        exercise.reset();
        SetToneData(m_previousToneData);
    }

    tIntervalSam& Ex() { return *exercise; }
    // Pitches of the answer voice in written order, A's pair before B's; empty when no question
    // could be posed.
    std::vector<int> Pitches() const
    {
        std::vector<int> pitches;
        const tCXStaffVoice* voice = exercise->GetAnswerVoice();
        for (int i = 0; i < voice->Count(); ++i)
            pitches.push_back(voice->Item(i)->GetPitch());
        return pitches;
    }
    std::vector<int> ScheduledPitches() { return player.NoteOns(); }

    // The order of these members matters. The harness installs its own player first and
    // KeepingPlayer then replaces it; destruction runs in reverse, so each puts back the player it
    // found.
    ExerciseHarness harness;
    tToneDataV6 toneData;
    KeepingPlayer player;
    std::unique_ptr<tExSetupBase> setup;
    tChordExSetupV6* chords = nullptr;
    tCXBasicManager manager;

private:
    std::unique_ptr<tIntervalSam> exercise;
    tToneDataV6* m_previousToneData = nullptr;
};

TEST(IntervalComp, OneIntervalDisablesNewQuestion)
{
    CompRig rig({kFifth}, 48, 72);
    EXPECT_EQ(rig.Ex().IntervalCount, 1);
    // A comparison needs two different intervals, so with one selected no question is written and
    // button 0 is disabled in both the window state and the view.
    rig.Ex().NewQuestion();
    EXPECT_FALSE(rig.Ex().WinState().Buttons[0].Enabled);
    EXPECT_FALSE(rig.harness.view.control[0].enabled);
    EXPECT_TRUE(rig.Pitches().empty());
}

TEST(IntervalComp, EqualSizesCountBAsLarger)
{
    CompRig rig({kTritone, kFifth}, 48, 72);
    tIntervalSam& ex = rig.Ex();
    // The selected intervals are at indexes 1 and 2. Overwriting the fifth makes both sizes equal,
    // whichever of them becomes A.
    ex.Intervals[2] = ex.Intervals[1];   // two tritones, as an augmented fourth and a diminished fifth
    ex.NewQuestion();
    ex.CheckIntervalComparison(1);
    // A tie is settled in favour of B, so answering 1 is wrong and scores 0.
    EXPECT_EQ(ex.Larger, 2);
    EXPECT_FALSE(ex.LastAnswerRight);
    EXPECT_EQ(ex.LastScore, 0);
}

TEST(IntervalComp, SameRootSharesTheLowerOrTheUpperNote)
{
    for (const int play : {int(pcAscending), int(pcDescending)}) {
        // Bit 0 of the options asks for both intervals to share a tone.
        CompRig rig({kFifth, kOctave}, 48, 72, 1 << play, 1u << 0);
        rig.chords->Record[kChBaseTonePlace] = 0;
        for (int i = 0; i < 10; ++i) {
            rig.Ex().NewQuestion();
            const std::vector<int> p = rig.Pitches();
            ASSERT_EQ(p.size(), 4u);
            // Written as played: a pair played down has its upper tone
            // first, so the shared tone is the first of each pair either way.
            EXPECT_EQ(p[0], p[2]) << i;
            EXPECT_EQ(p[0] > p[1], play == pcDescending) << i;
        }
    }
}

// A pair played downwards is drawn downwards, the notes sound in the order
// they are written, and the sizes are judged whichever tone comes first.
TEST(IntervalComp, AQuestionPlayedDownIsWrittenDown)
{
    for (const int play : {int(pcAscending), int(pcDescending)}) {
        CompRig rig({kFifth, kOctave}, 48, 72, 1 << play);
        tIntervalSam& ex = rig.Ex();
        for (int i = 0; i < 6; ++i) {
            ex.NewQuestion();
            const std::vector<int> p = rig.Pitches();
            ASSERT_EQ(p.size(), 4u);
            EXPECT_EQ(p[0] > p[1], play == pcDescending) << i;
            EXPECT_EQ(p[2] > p[3], play == pcDescending) << i;
            // The same player serves all six questions, so this also requires the tracks to hold
            // the current question alone.
            EXPECT_EQ(rig.ScheduledPitches(), p) << "played as written";
            const tCXStaffVoice* voice = ex.GetAnswerVoice();
            ASSERT_NE(voice->Item(0)->GetLabel(), nullptr);
            // The interval's name hangs on the first note of its pair, and the second note closes
            // the group.
            EXPECT_EQ(voice->Item(0)->GetLabel()->Text, ex.Intervals[static_cast<std::size_t>(ex.IntervalA)].Name);
            EXPECT_TRUE(voice->Item(1)->GroupEnd);
            // The sizes come from the exercise, not from the signed distance between the notes,
            // which would be negative for a pair played down. Answer 1 stands for A and 2 for B.
            const bool aLarger = ex.IntervalSize(ex.IntervalA) > ex.IntervalSize(ex.IntervalB);
            ex.CheckIntervalComparison(aLarger ? 1 : 2);
            EXPECT_TRUE(ex.LastAnswerRight) << i;
        }
    }
}

TEST(IntervalComp, OctaveShiftRules)
{
    // low and high bound the range; lo and hi are the lowest and highest tone offsets of the
    // intervals.
    struct Case {
        int low, high, lo, hi, shift;
    };
    // The highest tone is high + hi and the lowest is low + lo. 90 + 19 = 109 moves down one
    // octave, while 80 + 12 = 92 stays. At the other end 20 moves up one octave and 8 moves up
    // two.
    const Case cases[] = {
        {40, 101, 0, 19, -24},   // H + hi = 120: two octaves down
        {40, 90, 0, 19, -12},
        {40, 80, 0, 12, 0},
        {20, 100, 0, 19, 12},    // both rules apply: the lower bound's wins
        {8, 60, 0, 7, 24},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntervalComparison::OctaveShift(c.low, c.high, c.lo, c.hi), c.shift) << c.low << ".." << c.high;

    // The range and the twelfth repeat the fourth case above, now through the exercise's own
    // method, which must give the same 12.
    CompRig rig({kFifth, kTwelfth}, 20, 100);
    EXPECT_EQ(rig.Ex().OctaveShiftIntoRange(rig.Ex().Intervals[2].Tones), 12);
    EXPECT_EQ(rig.Ex().OctaveShiftIntoRange(rig.toneData.GetList(kToneKindInterval)->Definition(19)), 12);
}

TEST(IntervalComp, ARangeOfOneRootStillGivesQuestions)
{
    // One pitch and then two: both ranges are narrower than either interval, yet each question
    // must still have its four notes.
    for (const int high : {60, 61}) {
        CompRig rig({kFifth, kOctave}, 60, high);
        for (int i = 0; i < 3; ++i) {
            rig.Ex().NewQuestion();
            EXPECT_EQ(rig.Pitches().size(), 4u);
        }
    }
}

TEST(IntervalComp, EveryToneStaysAMidiPitch)
{
    for (const std::uint32_t options : {0u, 1u}) {
        for (std::uint32_t seed = 1; seed <= 40; ++seed) {
            // This range is shifted up an octave because of its low end. A root of 100 with a
            // twelfth on it would then reach 100 + 19 + 12 = 131, past the MIDI limit of 127, so
            // the roots have to be held below that.
            CompRig rig({kOctave, kTwelfth}, 20, 100, 1 << pcAscending, options);
            // Replaces the harness's fixed random sequence once the rig is built; otherwise each
            // seed would repeat the same ten questions.
            Rand::ScopedRandom random(seed);
            for (int i = 0; i < 10; ++i) {
                rig.Ex().NewQuestion();
                const std::vector<int> p = rig.Pitches();
                ASSERT_EQ(p.size(), 4u);
                for (int pitch : p) {
                    EXPECT_GE(pitch, 0) << "seed " << seed;
                    EXPECT_LE(pitch, 127) << "seed " << seed;
                }
                if (options != 0)
                    EXPECT_EQ(p[0], p[2]) << "seed " << seed;
            }
        }
    }
}

TEST(IntervalComp, StatesFollowWhatIsPlaying)
{
    CompRig rig({kFifth, kOctave}, 48, 72);
    tIntervalSam& ex = rig.Ex();
    ex.NewQuestion();
    EXPECT_EQ(ex.AnswerButtonState(true), kAbPlaying);
    EXPECT_EQ(ex.AnswerButtonState(false), kAbHidden);
    EXPECT_EQ(rig.harness.view.shapeA.Tag(), kAbPlaying);
    EXPECT_EQ(rig.harness.view.shapeA.BrushColor(), 0x008AF4F4u);
    // B must start after at least one event and end after its own start, or the loops below would
    // not pass through both phases.
    ASSERT_GT(ex.BStartMark, 0);
    ASSERT_GT(ex.EndMark, ex.BStartMark);
    // Sends one event more than BStartMark, which takes playback past A and into B.
    for (int i = 0; i <= ex.BStartMark; ++i)
        ex.OnPlayerEvent(0);
    EXPECT_EQ(ex.AnswerButtonState(true), kAbHidden);
    EXPECT_EQ(ex.AnswerButtonState(false), kAbPlaying);
    // Relies on OnPlayerEvent raising PlayerEventCount; the loop would not end otherwise.
    while (ex.PlayerEventCount < ex.EndMark)
        ex.OnPlayerEvent(0);
    EXPECT_EQ(ex.AnswerButtonState(false), kAbHidden);
    EXPECT_TRUE(ex.WinState().Buttons[1].Enabled);
    EXPECT_FALSE(ex.WinState().Buttons[4].Enabled);
}

TEST(IntervalComp, AnsweringMarksTheIntervalsAndColoursTheButtons)
{
    for (const bool right : {true, false}) {
        CompRig rig({kFifth, kOctave}, 48, 72);
        tIntervalSam& ex = rig.Ex();
        ex.NewQuestion();
        const bool aLarger = ex.IntervalSize(ex.IntervalA) > ex.IntervalSize(ex.IntervalB);
        // Picks the button that gives the wanted result: A if it is larger and the answer should
        // be right, or if it is smaller and the answer should be wrong.
        FakeAnswerButton& pressed = aLarger == right ? rig.harness.view.buttonA : rig.harness.view.buttonB;
        pressed.Click();
        ASSERT_TRUE(ex.Answered());
        EXPECT_EQ(ex.LastAnswerRight, right);
        EXPECT_EQ(ex.LastScore, right ? 100 : 0);
        const tCXStaffVoice* voice = ex.GetAnswerVoice();
        // Index of the first note of each pair: 0 for A, 2 for B.
        const int larger = aLarger ? 0 : 2;
        const int smaller = aLarger ? 2 : 0;
        for (int i = 0; i < 2; ++i) {
            // The larger interval is marked correct whichever button was pressed; the marking of
            // the smaller one shows whether the answer was right.
            EXPECT_EQ(voice->Item(larger + i)->Relation, qrCorrect);
            EXPECT_EQ(voice->Item(smaller + i)->Relation, right ? qrSelected : qrWrong);
        }
        EXPECT_EQ(ex.AnswerButtonState(aLarger), kAbRight);
        EXPECT_EQ(ex.AnswerButtonState(!aLarger), right ? kAbHidden : kAbWrong);
        FakeShape& largerShape = aLarger ? rig.harness.view.shapeA : rig.harness.view.shapeB;
        EXPECT_EQ(largerShape.BrushColor(), 0x0040CA50u);
        // Controls 4 and 5 belong to A and B. The larger interval's control is shown after either
        // answer, the smaller one's only after a wrong answer.
        EXPECT_TRUE(ex.WinState().IsControlVisible(aLarger ? 4 : 5));
        EXPECT_EQ(ex.WinState().IsControlVisible(aLarger ? 5 : 4), !right);
        EXPECT_EQ(rig.harness.view.buttonA.Caption(), ex.Intervals[static_cast<std::size_t>(ex.IntervalA)].Name);
        EXPECT_EQ(rig.harness.view.buttonA.FontSize(), 14);
    }
}

TEST(IntervalComp, ButtonAAfterAnsweringReplaysA)
{
    CompRig rig({kFifth, kOctave}, 48, 72);
    tIntervalSam& ex = rig.Ex();
    ex.NewQuestion();
    EXPECT_EQ(rig.ScheduledPitches(), rig.Pitches());
    rig.harness.view.buttonB.Click();
    ASSERT_TRUE(ex.Answered());
    ASSERT_EQ(ex.AnsweredCount, 1);
    // Counted after the answer, so the next click has to add exactly one play without being taken
    // as a second answer.
    const int plays = ex.PlayCount();
    rig.harness.view.buttonA.Click();
    EXPECT_EQ(ex.AnsweredCount, 1);
    EXPECT_EQ(ex.PlayCount(), plays + 1);
    const std::vector<int> p = rig.Pitches();
    // The tracks now hold A's two tones alone, in place of the four of the whole question.
    EXPECT_EQ(rig.ScheduledPitches(), (std::vector<int>{p[0], p[1]}));
}

TEST(IntervalComp, ReplayStopsAtTheLimitWhileUnanswered)
{
    CompRig rig({kFifth, kOctave}, 48, 72);
    tIntervalSam& ex = rig.Ex();
    // The question's own first playing already uses up a limit of 1, so Button4 may not start
    // another while the question is unanswered.
    ex.SetRepeatLimit(1);
    ex.NewQuestion();
    const int plays = ex.PlayCount();
    ex.Button4();
    EXPECT_EQ(ex.PlayCount(), plays);
    EXPECT_EQ(ex.SingleEndMark, -1);
}

TEST(IntervalComp, TimeLimitAnswerIsWrong)
{
    CompRig rig({kFifth, kOctave}, 48, 72);
    tIntervalSam& ex = rig.Ex();
    ex.NewQuestion();
    // No button was pressed, so the check finds no choice and counts the question as answered
    // wrongly, with no score.
    ex.CheckAnswer();
    EXPECT_TRUE(ex.Answered());
    EXPECT_FALSE(ex.LastAnswerRight);
    EXPECT_EQ(ex.AnsweredCount, 1);
    EXPECT_EQ(ex.ScoreSum, 0);
    ex.CheckAnswer();   // answered once only
    EXPECT_EQ(ex.AnsweredCount, 1);
}

}  // namespace
