/*
 * Checks a melody reading exercise, in which the player sings from the notes, from the start of
 * the take to the review after the score. The rig delivers beats and sung tones, and the tests
 * read the bar and note the exercise expects, the time offset of its list, its buttons and the
 * note-ons its player was given. Without an accompaniment the metronome runs until a first tone
 * ties the take to a bar line; with one the take begins by itself after the count-in. CheckAnswer
 * scores directly where a test needs a result without playing the beats.
 */
#include "exercises/meloread.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exercises/tests/realtime_fixture.h"

namespace {

using rtfix::tMelody;
using ReadRig = rtfix::Rig<tExMeloRead>;

// Note-on events of a pitch on every track of the player.
int NoteOns(KeepingPlayer& player, int pitch)
{
    const std::vector<int> on = player.NoteOns();
    return static_cast<int>(std::count(on.begin(), on.end(), pitch));
}

TEST(MeloReadTake, TheLastBarIsNotExtendedAndTheNextBarLineScores)
{
    struct Case {
        int bars;
        bool extended;   // a bar was added at the take's last beat
        bool scored;     // at the first bar line after the take began
    };
    const Case cases[] = {{1, false, true}, {2, true, false}};
    for (const Case& c : cases) {
        ReadRig rig(13, {rtfix::Bars(c.bars)});
        rig.ex->NewQuestion();
        ASSERT_EQ(rig.ex->CountInLength, 0);
        rig.BeatsTo(3);   // nobody sings: the metronome goes on
        // The bar that is ending and one more: 4 + 4 beats.
        EXPECT_EQ(rig.Scheduled(), 8) << c.bars;
        rig.BeatsTo(5);
        // Sung in the bar of beats 4 to 7, which thereby becomes the take's first bar.
        rig.FirstTone();
        rig.BeatsTo(7);
        // Beat 7 ends that bar. A two-bar melody still needs beats 8 to 11, so 12 are scheduled; a
        // one-bar melody needs none.
        EXPECT_EQ(rig.Scheduled(), c.extended ? 12 : 8) << c.bars;
        rig.BeatsTo(8);
        EXPECT_EQ(rig.ex->Answered(), c.scored) << c.bars;
        EXPECT_EQ(rig.ex->AnsweredCount, c.scored ? 1 : 0) << c.bars;
    }
}

TEST(MeloReadTake, LeadingRestBarsAreSkippedWhenTheTakeBegins)
{
    // A pitch of -1 is a rest, so the first two of the four bars are silent and the singing starts
    // with the 67.
    tMelody m{4, {{-1, 6}, {-1, 6}, {67, 6}, {69, 6}}, 4};
    ReadRig rig(13, {m});
    rig.ex->NewQuestion();
    ASSERT_EQ(rig.List().LeadingRestBars(), 2);
    rig.BeatsTo(3);
    rig.FirstTone();   // on the last beat: the take begins with the next bar
    rig.BeatsTo(4);
    // AnswerBar counts from 0 and CurrentNoteIndex from 1: after two skipped rest bars they stand
    // at bar 2 and note 3, the 67.
    EXPECT_EQ(rig.ex->AnswerBar, 2);
    EXPECT_EQ(rig.List().CurrentNoteIndex, 3);
    rig.BeatsTo(8);
    EXPECT_EQ(rig.ex->AnswerBar, 3);
    EXPECT_EQ(rig.List().CurrentNoteIndex, 4);
}

TEST(MeloReadTake, ASingleVoiceTakeStartsAtTheBarLineBeforeItsFirstTone)
{
    ReadRig rig(13, {rtfix::Bars(2)});
    rig.ex->NewQuestion();
    std::vector<int> offsets;
    // One offset is stored for each beat, so offsets[n] is the value just after beat n. The tone
    // falls between beats 5 and 6, inside the bar that began at 5000 ms.
    for (int beat = 0; beat <= 12; ++beat) {
        if (beat == 6)
            rig.FirstTone();
        rig.Beat();
        offsets.push_back(rig.List().TimeOffset());
    }
    // Beats arrive at 1000 ms x (beat + 1): bar lines at 1000, 5000, 9000.
    EXPECT_EQ(offsets[0], 1000);
    EXPECT_EQ(offsets[4], 5000);
    EXPECT_EQ(offsets[8], 5000);   // the take had begun: no later bar line moves it
    EXPECT_EQ(offsets[12], 5000);
}

TEST(MeloReadTake, WithAnAccompanimentTheTakeBeginsAtOnceAndTheQuestionIsSilent)
{
    tMelody m = rtfix::Bars(2, 4, 72);
    m.accompaniment = {{48, 6}, {48, 6}};
    ReadRig rig(13, {m});
    rig.ex->NewQuestion();
    EXPECT_TRUE(rig.ex->SeveralVoices);
    EXPECT_TRUE(rig.ex->GetPlayStyle());   // the accompaniment counts in
    EXPECT_TRUE(rig.List().Started());
    // The question's own voice (72) sends no note-on, which would give the answer away, while both
    // notes of the accompaniment (48) sound.
    EXPECT_EQ(NoteOns(rig.keeping, 72), 0);
    EXPECT_EQ(NoteOns(rig.keeping, 48), 2);
    const int start = rig.ex->CountInLength;
    ASSERT_GT(start, 0);
    rig.BeatsTo(start - 1);
    EXPECT_FALSE(rig.manager.Recording());
    // No tone was sung: the end of the count-in alone starts the recording.
    rig.BeatsTo(start);
    EXPECT_TRUE(rig.manager.Recording());
    // Beat n arrives at 1000 x (n + 1) ms, so the offset is the time of the first beat after the
    // count-in.
    EXPECT_EQ(rig.List().TimeOffset(), 1000 * (start + 1));
    rig.BeatsTo(start + 4);
    EXPECT_EQ(rig.ex->AnswerBar, 1);
    EXPECT_EQ(rig.List().CurrentNoteIndex, 2);
    rig.BeatsTo(start + 8);
    EXPECT_TRUE(rig.ex->Answered());
}

TEST(MeloReadScore, PassingMakesButtonZeroTheDefaultAndStartsTheTimerIfCorrect)
{
    struct Case {
        bool sung;
        bool rightOnly;
        int defaultButton;
        bool timer;
    };
    const Case cases[] = {
        {true, true, 0, true},      // 100 at a pass mark of 100
        {false, true, 1, false},    // failed: sing again when it can be the default
        {false, false, 1, true},    // Always
    };
    for (const Case& c : cases) {
        ReadRig rig(13, {rtfix::Bars(1)});
        // With the mark at 100 a full score passes and the unsung 0 fails.
        ProgramSettingsRec.SetByte(kPsPassMark, 100);
        rig.ex->AutoNewQuestion = true;
        rig.ex->AutoNewQuestionRightOnly = c.rightOnly;
        rig.ex->NewQuestion();
        if (c.sung)
            rig.SingEveryNote();
        rig.ex->CheckAnswer();
        EXPECT_EQ(rig.ex->LastScore, c.sung ? 100 : 0);
        // Button 1 can be the default only while it is enabled; otherwise button 0 is expected
        // even after a failed take.
        const int expected = c.defaultButton == 1 && !rig.h.view.control[1].enabled ? 0 : c.defaultButton;
        EXPECT_EQ(rig.ex->WinState().DefaultButton, expected) << c.sung << c.rightOnly;
        EXPECT_EQ(rig.h.view.autoNewQuest.Enabled(), c.timer) << c.sung << c.rightOnly;
        EXPECT_TRUE(rig.h.view.control[2].enabled);
        EXPECT_TRUE(rig.h.view.control[3].enabled);
        EXPECT_FALSE(rig.h.view.control[4].enabled);
    }
}

TEST(MeloReadStop, InCourseModeBeforeAnyAnswerNewQuestionStaysDisabled)
{
    for (bool course : {false, true}) {
        ReadRig rig(13, {rtfix::Bars(2)});
        rig.kernel.CourseMode = course;
        rig.ex->NewQuestion();
        // Stops in the middle of the first bar, before any tone or score.
        rig.BeatsTo(2);
        rig.ex->StopQuestion(true, false, true);
        EXPECT_EQ(rig.h.view.control[0].enabled, !course);
        EXPECT_TRUE(rig.h.view.control[1].enabled);   // not answered: sing again
        EXPECT_FALSE(rig.h.view.control[4].enabled);
        EXPECT_FALSE(rig.manager.Recording());
    }
}

TEST(MeloReadReview, TheOwnTakePlaysAsNotesFromMidiAndAsAudioFromTheMicrophone)
{
    for (bool microphone : {false, true}) {
        ReadRig rig(13, {rtfix::Bars(1, 4, 65)});
        rig.ex->NewQuestion();
        // The flag sets where the first tone comes from, and that source decides how Button3 later
        // plays the take.
        rig.FirstTone(microphone);
        rig.SingEveryNote();
        rig.ex->CheckAnswer();
        rig.ex->Button3();
        if (microphone) {
            // An empty recording ends its playback at once (code 14): stopped.
            EXPECT_FALSE(rig.ex->ReviewMode);
            EXPECT_EQ(NoteOns(rig.keeping, 65), 0);
        } else {
            EXPECT_TRUE(rig.ex->ReviewMode);
            EXPECT_GT(NoteOns(rig.keeping, 65), 0);
            EXPECT_EQ(rig.ex->WinState().DefaultButton, 4);
        }
    }
}

TEST(MeloReadReview, TheSolutionPlaysTheWholeListAndEndsWithThePlayback)
{
    tMelody m = rtfix::Bars(1, 4, 72);
    m.accompaniment = {{48, 6}};
    ReadRig rig(13, {m});
    rig.ex->NewQuestion();
    rig.ex->CheckAnswer();
    rig.ex->Button4();
    EXPECT_EQ(NoteOns(rig.keeping, 72), 4);   // unmuted for the solution
    EXPECT_TRUE(rig.ex->QuestionVoice()->Muted == false);
    EXPECT_TRUE(rig.ex->ReviewMode);
    // The solution has a count-in too; the caption is checked on the first beat after it.
    rig.BeatsTo(rig.ex->CountInLength);
    EXPECT_EQ(rig.h.view.info.caption, "[831]");
    // Hands the exercise the end of the playback directly, without running the remaining beats.
    rig.ex->OnPlayerEventAt(0, MIDIPlayer::kEndValue);
    EXPECT_FALSE(rig.ex->ReviewMode);
    EXPECT_TRUE(rig.h.view.control[2].enabled);
}

}  // namespace
