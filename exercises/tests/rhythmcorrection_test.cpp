/*
 * Poses a rhythm in which some notes were changed, marks notes as a user would, and checks the
 * score, colours, buttons and captions that follow. Mark reads the exercise's own list of changes,
 * so the tests hit or miss on purpose without knowing which notes were picked. The order is
 * NewQuestion, then Mark, then handing in by Button4 or CheckAnswer, since the changes and the
 * written voice belong to the posed question. Playback is imitated by sending beat values and
 * clock times.
 */
#include "exercises/rhythmcorrection.h"

#include <set>

#include <gtest/gtest.h>

#include "exercises/tests/rhythm_fixture.h"
#include "instruments/rhythmcorrection.h"
#include "music/rhythm.h"

namespace {

using rfix::kQuarter;
using Rig = rfix::RhythmRig<tRhythmCorrection, tCXRhythmCorrectionManager>;

// Exercise 6 with two bars of four-four at tempo 60 and three corrections. The expected scores
// depend on that three. An empty value list gives a rhythm that can't be posed.
std::unique_ptr<Rig> MakeRig(std::initializer_list<int> values = {kQuarter})
{
    return std::make_unique<Rig>(6, values, 2, rfix::Switches{}, rfix::kFourFour, 60, 3);
}

// Marks the first changed notes and the first unchanged ones.
void Mark(tRhythmCorrection& ex, int changedMarks, int falseMarks)
{
    // Collected as a set because several changes could name one note and the loop asks about each
    // index.
    std::set<int> changed;
    for (const auto& change : ex.Correction().Changes)
        changed.insert(change.NoteIndex);
    tCXEditVoice& written = *ex.WrittenVoice();
    for (int i = 0; i < written.Count(); ++i) {
        const bool isChanged = changed.count(i) != 0;
        // Both numbers are used up from the start of the voice. Asking for more marks than there
        // are matching notes marks all of those and drops the rest.
        if (isChanged && changedMarks > 0) {
            written.GetNote(i)->SetUserMarked(true);
            --changedMarks;
        } else if (!isChanged && falseMarks > 0) {
            written.GetNote(i)->SetUserMarked(true);
            --falseMarks;
        }
    }
}

TEST(RhythmCorrection, MarksAreScoredAgainstTheChanges)
{
    struct Case {
        int hits;
        int falseMarks;
        int score;
        bool passed;
        const char* text;
    };
    // A hit adds 100, a false mark takes 50, and the sum is divided by the three changes. Three
    // hits and one false mark give 250 / 3, cut to 83: every change is found, yet the answer does
    // not pass.
    const Case cases[] = {
        {2, 1, 50, false, "2 of 3"},   // (200 - 50) div 3
        {0, 2, 0, false, "0 of 3"},    // never below 0
        {3, 0, 100, true, "[230]"},
        {3, 1, 83, false, "3 of 3"},
    };
    for (const Case& c : cases) {
        auto rig = MakeRig();
        tRhythmCorrection& ex = rig->Ex();
        ex.AutoNewQuestion = true;
        // With this option the timer starts only after a right answer, so its state below must
        // match passed.
        ex.AutoNewQuestionRightOnly = true;
        ex.NewQuestion();
        ASSERT_TRUE(ex.Posed);
        // The divisor of the score; with another number of changes the table would not apply.
        ASSERT_EQ(ex.Correction().Changes.size(), 3u);
        Mark(ex, c.hits, c.falseMarks);
        ex.Button4();
        EXPECT_EQ(ex.LastScore, c.score) << c.hits << "/" << c.falseMarks;
        EXPECT_EQ(ex.LastAnswerRight, c.passed) << c.hits << "/" << c.falseMarks;
        EXPECT_EQ(ex.ResultText, c.text);
        EXPECT_EQ(rig->harness.view.info.caption, c.text);
        EXPECT_EQ(rig->harness.view.autoNewQuest.Enabled(), c.passed) << "auto new question after a pass only";
        EXPECT_EQ(ex.ChangedVoice()->Count() > 0 && ex.ChangedVoice()->Visible(), true);
    }
}

TEST(RhythmCorrection, NotesShowWhatTheMarksFound)
{
    auto rig = MakeRig();
    tRhythmCorrection& ex = rig->Ex();
    ex.NewQuestion();
    Mark(ex, 1, 1);
    ex.CheckAnswer();
    int right = 0, wrong = 0, neutral = 0;
    for (const tCXNoteEx* note : *ex.WrittenVoice()) {
        right += note->ColourIndex == Rytme::kMarkRight;
        wrong += note->ColourIndex == Rytme::kMarkWrong;
        neutral += note->ColourIndex == 7;
    }
    EXPECT_EQ(right, 1);
    EXPECT_EQ(wrong, 2 + 1) << "two changes missed and one false mark";
    // Four notes get a result colour: the three changed ones and the one marked falsely. The
    // others keep colour 7.
    EXPECT_EQ(neutral, ex.WrittenVoice()->Count() - 4);
    // Handing in again changes nothing.
    ex.CheckAnswer();
    EXPECT_EQ(ex.AnsweredCount, 1);
}

TEST(RhythmCorrection, AReplayLimitOfOneLeavesNoReplay)
{
    auto rig = MakeRig();
    tRhythmCorrection& ex = rig->Ex();
    // Set before posing, because the playback that comes with the question already uses up the
    // single play.
    ex.SetRepeatLimit(1);
    ex.NewQuestion();
    EXPECT_FALSE(rig->ButtonEnabled(1));
    // Two bars are the rhythm; the first beat of a third one is what closes the playback here, and
    // BarCounter falls back to -1.
    rig->Bars(3, 1000);   // the rhythm's two bars end the playback
    EXPECT_EQ(ex.BarCounter, -1);
    EXPECT_FALSE(rig->ButtonEnabled(1));
    EXPECT_TRUE(rig->ButtonEnabled(2));
    EXPECT_TRUE(rig->ButtonEnabled(3));
    EXPECT_EQ(rig->harness.view.info.caption, "[1230]");
    // Without a limit the changed version can be heard again.
    auto free = MakeRig();
    free->Ex().NewQuestion();
    free->Bars(3, 1000);
    EXPECT_TRUE(free->ButtonEnabled(1));
}

TEST(RhythmCorrection, ThePlaybacksEndClosesTheLastBar)
{
    auto rig = MakeRig();
    tRhythmCorrection& ex = rig->Ex();
    ex.NewQuestion();
    // The player sends the rhythm's two bars, then its end.
    const std::uint32_t end = rig->Bars(2, 1000);
    ASSERT_GE(ex.BarCounter, 0) << "no first beat follows the last bar";
    rig->harness.clock.Set(end);
    ex.OnPlayerEvent(MIDIPlayer::kEndValue);
    EXPECT_EQ(ex.BarCounter, -1);
    EXPECT_EQ(rig->harness.view.info.caption, "[1230]");
}

TEST(RhythmCorrection, ARhythmWithNothingToChangeIsNotPosed)
{
    // No note values: no rhythm, so no note can change.
    auto rig = MakeRig({});
    tRhythmCorrection& ex = rig->Ex();
    ex.NewQuestion();
    EXPECT_FALSE(ex.Posed);
    EXPECT_TRUE(rig->ButtonEnabled(0));
    EXPECT_EQ(ex.PlayCount(), 0) << "nothing was played";
    // Handing in without a posed question must leave a score of 0 and no right answer.
    ex.CheckAnswer();
    EXPECT_EQ(ex.LastScore, 0);
    EXPECT_FALSE(ex.LastAnswerRight);
}

TEST(RhythmCorrection, StaffLabelsNameTheWrittenAndTheChangedRhythm)
{
    auto rig = MakeRig();
    tRhythmCorrection& ex = rig->Ex();
    // Set before posing, so the texts are in place when the staves get their labels: entry 0 for
    // the written rhythm, entry 1 for the changed one.
    ex.WinState().Texts[0] = "[1240]";
    ex.WinState().Texts[1] = "[1245]";
    ex.NewQuestion();
    ex.CheckAnswer();
    const tSystem& system = rig->List().System();
    ASSERT_EQ(system.Count(), 2);
    EXPECT_EQ(system.Item(0)->Label()->Text, "[1240]");
    EXPECT_EQ(system.Item(1)->Label()->Text, "[1245]");
    // Playing the written rhythm after the answer shows the first further text.
    ex.Button3();
    rig->Beat(1, 1000);
    EXPECT_EQ(rig->harness.view.info.caption, "[1240]");
}

}  // namespace
