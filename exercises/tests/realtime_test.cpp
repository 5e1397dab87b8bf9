/*
 * Drives the melody-reading exercise through ReadRig and checks its count-in, cues, feedback text,
 * stop handling and the range it hands to the manager. A test builds a rig around a melody, poses
 * it with NewQuestion, delivers beats where it needs them, and reads the exercise's fields, the
 * key or the fake view. Options that shape the schedule are set before NewQuestion. Schedule
 * fields such as CueBeats are overwritten after it, because NewQuestion fills them in itself.
 */
#include "exercises/realtime.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exercises/evaluators.h"
#include "exercises/meloimit.h"
#include "exercises/meloread.h"
#include "exercises/tests/realtime_fixture.h"

namespace {

using rtfix::Rig;
using rtfix::tMelody;

using ReadRig = Rig<tExMeloRead>;

TEST(RealTimeCountIn, WithoutLeadInFirstToneOrCadenceTheQuestionStartsAtBeatZero)
{
    ReadRig rig(13, {rtfix::Bars(2)});
    rig.melody->SetPlayerOptionBit(false);
    rig.ex->PlayFirstTone = false;
    rig.ex->NewQuestion();
    EXPECT_FALSE(rig.ex->GetPlayStyle());
    EXPECT_EQ(rig.ex->CountInLength, 0);
    // Beats are counted from 0, so -1 marks a cue that falls on no beat; the two fields below use
    // it the same way.
    EXPECT_EQ(rig.ex->CueBeats, (std::array<std::int32_t, 4>{-1, -1, -1, -1}));
    EXPECT_EQ(rig.ex->FirstToneBeat, -1);
    EXPECT_EQ(rig.ex->LastCountInBarBeat, -1);
    EXPECT_TRUE(rig.manager.Recording());   // the take is open from the first beat
}

TEST(RealTimeCountIn, EachSourceOfACountInSchedulesItsBeatsBeforeTheQuestion)
{
    struct Case {
        const char* name;
        bool leadIn;
        bool firstTone;
        bool cadence;
    };
    const Case cases[] = {
        {"lead-in", true, false, false},
        {"first tone", false, true, false},
        {"cadence", false, false, true},
    };
    for (const Case& c : cases) {
        rtfix::tOptions o;
        o.leadIn = c.leadIn;
        ReadRig rig(13, {rtfix::Bars(2)}, o);
        rig.melody->SetPlayerOptionBit(c.cadence);
        rig.ex->PlayFirstTone = c.firstTone;
        rig.ex->NewQuestion();
        EXPECT_TRUE(rig.ex->GetPlayStyle()) << c.name;
        EXPECT_GT(rig.ex->CountInLength, 0) << c.name;
        EXPECT_EQ(rig.ex->FirstToneBeat >= 0, c.firstTone) << c.name;
        EXPECT_FALSE(rig.manager.Recording()) << c.name;   // not before the answer start beat
        // CountInLength is the beat on which the question itself begins, so the take that was
        // closed a line earlier must be open once that beat is delivered. With a length of 0, as
        // in the test above, it is open at once.
        rig.BeatsTo(rig.ex->CountInLength);
        EXPECT_TRUE(rig.manager.Recording()) << c.name;
    }
}

TEST(RealTimeCues, TheFirstMatchingGroupActsAndCueFourClears)
{
    ReadRig rig(13, {rtfix::Bars(4)});
    rig.ex->NewQuestion();
    tKey& key = rig.List().Key();
    const int tonic = key.ReferenceTonic();
    // Cues of groups 31 and 32 fall on one beat; 34 clears two beats later.
    rig.ex->CueBeats = {2, 2, 3, 5};
    rig.ex->LastCountInBarBeat = 6;
    std::vector<int> selected;
    std::vector<std::string> infos;
    for (int beat = 0; beat <= 6; ++beat) {
        // The state is read after the beat has been handled, so entry n of both lists shows what
        // beat n left behind.
        rig.Beat();
        const tCXNoteExList& tones = key.SelectedReferenceTones();
        // An empty selection is stored as -1; the count is tested first because there is no item 0
        // to read then.
        selected.push_back(tones.Count() > 0 ? tones.Item(0)->GetPitch() : -1);
        infos.push_back(rig.h.view.info.caption);
    }
    // The first two cues share beat 2, and the tonic is selected there alone: by beat 3 the
    // selection is empty again.
    EXPECT_EQ(selected, (std::vector<int>{-1, -1, tonic, -1, -1, -1, -1}));
    EXPECT_EQ(infos[2], "[845]");
    EXPECT_EQ(infos[6], "[820]");
}

TEST(RealTimeCues, TheFirstToneCueNeedsThePlayFirstToneOption)
{
    for (bool option : {false, true}) {
        ReadRig rig(13, {rtfix::Bars(4)});
        rig.ex->NewQuestion();
        // Clears what NewQuestion wrote, so a match below can only come from the delivered beats.
        rig.h.view.info.caption.clear();
        rig.ex->PlayFirstTone = option;
        // Set by hand in both rounds, so the cue has its beat either way and the option alone
        // decides whether the text appears.
        rig.ex->FirstToneBeat = 1;
        rig.ex->CountInLength = 10;   // keep the take's prompts out of the way
        rig.BeatsTo(1);
        EXPECT_EQ(rig.h.view.info.caption == "[847]", option);
    }
}

TEST(RealTimeFeedback, ScoreAndAcceptedNotesChooseTheText)
{
    struct Case {
        int score;
        int sung;   // notes of two that the take covers
        const char* text;
    };
    // 99 and 95 share a text, and 94 is the first score tested where the accepted notes matter:
    // two give 815, none give 816. Scores outside 0 to 100 give no text.
    const Case cases[] = {
        {100, 2, "[811]"}, {99, 2, "[812]"}, {95, 2, "[812]"}, {94, 0, "[816]"},
        {94, 2, "[815]"},  {50, 1, "[814 1 of 2]"}, {0, 0, "[816]"}, {101, 2, ""}, {-1, 2, ""},
    };
    for (const Case& c : cases) {
        ReadRig rig(13, {tMelody{4, {{67, 6}, {69, 6}}, 2}});
        rig.ex->NewQuestion();
        rig.SingEveryNote();
        // The take starts with both notes covered. One deletion leaves one of them; for 0 the list
        // is then emptied as well.
        if (c.sung < 2)
            rig.List().Pitches().Delete(rig.List().Pitches().Count() - 1);
        if (c.sung < 1)
            rig.List().Pitches().Clear();
        (void)rig.ex->GetPitchEvaluator()->Evaluate(*rig.ex->QuestionVoice(), rig.List());
        // The score is passed in directly, so it need not agree with the take; the evaluation
        // above supplies the accepted notes.
        rig.ex->HandInAnswer(c.score);
        EXPECT_EQ(rig.ex->WinState().InfoText, c.text) << c.score << " with " << c.sung;
    }
}

TEST(RealTimeStop, AReachedReplayLimitChecksOnStopAndNoLimitNever)
{
    struct Case {
        int limit;
        int plays;
        int answered;
    };
    // Two plays reach a limit of 2 and count as an answer, one play does not, and a limit of 0
    // never triggers the check, even after five plays.
    const Case cases[] = {{2, 2, 1}, {2, 1, 0}, {0, 5, 0}};
    for (const Case& c : cases) {
        ReadRig rig(13, {rtfix::Bars(2)});
        rig.ex->NewQuestion();
        rig.ex->SetRepeatLimit(c.limit);
        rig.ex->SetPlayCount(c.plays);
        rig.ex->StopQuestion(true, false, true);
        EXPECT_EQ(rig.ex->AnsweredCount, c.answered) << "limit " << c.limit << ", plays " << c.plays;
        EXPECT_EQ(rig.ex->PlayerEventCount, -1);
        EXPECT_EQ(rig.ex->CountInLength, -1);
    }
}

TEST(RealTimeMelody, TheTonicComesFromTheFirstSoundingNote)
{
    struct Case {
        std::vector<rtfix::tNote> notes;
        int reference;   // the key's tonic is placed at or below this pitch
    };
    const Case cases[] = {
        {{{-1, 4}, {71, 4}, {64, 4}, {65, 4}}, 71},   // a first rest is passed over
        {{{67, 4}, {-1, 4}, {60, 4}, {60, 4}}, 67},
        {{{-1, 6}}, 60},                              // nothing sounds
    };
    for (const Case& c : cases) {
        ReadRig rig(13, {tMelody{4, c.notes, 1}});
        rig.ex->NewQuestion();
        const tKey& key = rig.List().Key();
        const int tonic = key.ReferenceTonic();
        // The remainder of a negative number is negative in C++, so 12 is added before the second
        // remainder: -1 becomes 11.
        EXPECT_EQ(((tonic % 12) + 12) % 12, key.GetTonicPitchClass()) << c.reference;
        // These two bounds leave twelve semitones, which hold each pitch class once. For reference
        // 67 the tonic lies in 56 to 67.
        EXPECT_LE(tonic, c.reference);
        EXPECT_GT(tonic, c.reference - 12);
    }
}

TEST(RealTimeMelody, TheManagerGetsTheQuestionRangeAndTheFixedStart)
{
    ReadRig rig(13, {tMelody{4, {{62, 4}, {71, 4}, {-1, 4}, {57, 4}}, 1}});
    // Starts from the opposite value, so the true expected below must have been set by the
    // exercise.
    rig.manager.FixedStart = false;
    rig.ex->ApplySetup();
    rig.ex->NewQuestion();
    // The rest is stored as -1 and must not count as the lowest pitch; 57 is the lowest sounding
    // one.
    EXPECT_EQ(rig.manager.LowPitch(), 57);
    EXPECT_EQ(rig.manager.HighPitch(), 71);
    EXPECT_TRUE(rig.manager.FixedStart);
    EXPECT_TRUE(rig.manager.KeepAudio);
    EXPECT_TRUE(rig.h.view.staff.pitchCurve);
}

}  // namespace
