/*
 * Checks how chord, interval and scale identification exercises lay out their multiple choice
 * options, find reference and root tones, and judge entered answers. A ToneIdRig builds an
 * exercise from an exercise number, the selected item ids and, in some tests, a pitch range and
 * play mode mask. Tests that change the setup record or the language texts afterwards apply the
 * setup again before looking at the result. Several tests then set the current item, variant, root
 * or direction by hand instead of drawing a question, so that the expected pitches can be written
 * down. The last test reads the scheduled MIDI events back from a KeepingPlayer.
 */
#include "exercises/identification.h"

#include <gtest/gtest.h>

#include "exercises/tests/intervalsam_player.h"
#include "exercises/tests/toneid_fixture.h"
#include "music/voices.h"

namespace {

constexpr int kMajor = 1;
constexpr int kMinor = 2;
constexpr int kSeventh = 8;
constexpr int kSixToneChord = 21;

std::vector<int> OptionPitches(const tCXMultiChoiceOption& option)
{
    std::vector<int> pitches;
    for (int i = 0; i < option.Count(); ++i)
        pitches.push_back(option.Item(i)->Pitch);
    return pitches;
}

TEST(MultipleChoice, GroupsChordsBySize)
{
    {
        ToneIdRig<tExChordID> rig(1, {kMajor, kSeventh});
        // The rig exists before these texts are set, so the setup is applied again below before
        // the headings are read.
        SetLangText(525, "three");
        SetLangText(526, "four");
        rig.Ex().ApplySetup();
        EXPECT_EQ(rig.Options().LayoutMode, kOptionLayoutGrouped);
        EXPECT_EQ(rig.Options().GetText(0), "three");
        EXPECT_EQ(rig.Options().GetText(1), "four");
        EXPECT_EQ(rig.OptionFor(kMajor)->Group, 0);
        EXPECT_EQ(rig.OptionFor(kSeventh)->Group, 1);
    }
    {
        // Group numbers count the sizes that are present, not the sizes themselves: the seventh
        // chord was group 1 beside a triad and is group 0 here. The six-tone chord goes under the
        // "more" heading.
        ToneIdRig<tExChordID> rig(1, {kSeventh, kSixToneChord});
        SetLangText(526, "four");
        SetLangText(527, "more");
        rig.Ex().ApplySetup();
        EXPECT_EQ(rig.Options().LayoutMode, kOptionLayoutGrouped);
        EXPECT_EQ(rig.Options().GetText(0), "four");
        EXPECT_EQ(rig.Options().GetText(1), "more");
        EXPECT_EQ(rig.OptionFor(kSeventh)->Group, 0);
        EXPECT_EQ(rig.OptionFor(kSixToneChord)->Group, 1);
    }
    {
        // Two triads have the same number of tones, so there is nothing to group.
        ToneIdRig<tExChordID> rig(1, {kMajor, kMinor});
        EXPECT_EQ(rig.Options().LayoutMode, kOptionLayoutRows);
    }
    {
        ToneIdRig<tExIntervalID> rig(2, {4, 5, 8});
        EXPECT_EQ(rig.Options().LayoutMode, kOptionLayoutIntervalKeyboard);
    }
}

TEST(MultipleChoice, OptionsStandOnRootSixtyBeforeTheFirstQuestion)
{
    ToneIdRig<tExChordID> rig(1, {kMajor, kMinor});
    EXPECT_EQ(OptionPitches(*rig.OptionFor(kMajor)), (std::vector<int>{60, 64, 67}));
    EXPECT_EQ(OptionPitches(*rig.OptionFor(kMinor)), (std::vector<int>{60, 63, 67}));
    EXPECT_EQ(rig.OptionFor(kMajor)->Name, rig.Ex().Item(kMajor).Name);
}

TEST(MultipleChoice, OptionsShareTheQuestionsBottomTone)
{
    ToneIdRig<tExChordID> rig(1, {kMajor, kMinor});
    rig.Ex().NewQuestion();
    const int bottom = rig.Ex().QuestionVoice()->Item(0)->GetPitch();
    EXPECT_EQ(OptionPitches(*rig.OptionFor(kMajor))[0], bottom);
    EXPECT_EQ(OptionPitches(*rig.OptionFor(kMinor))[0], bottom);
}

TEST(MultipleChoice, OptionsFollowTheQuestionsVariant)
{
    ToneIdRig<tExChordID> rig(1, {kMajor, kSeventh});
    rig.chords->Record[21] = 2;   // any variant but the first
    // Hands the changed record to the exercise again, before the question fields are set by hand
    // below.
    rig.Ex().SetExerciseSetup(rig.setup.get());
    tExChordID& ex = rig.Ex();
    // These three fields stand in for a drawn question, which fixes the variant at 5 and the root
    // at 60.
    ex.CurrentItem = kSeventh;
    ex.CurrentVariant = 5;
    ex.CurrentRoot = 60;
    ex.AddMultipleChoiceOption(0, kMajor);   // four variants: falls back to 1
    ex.AddMultipleChoiceOption(1, kSeventh);
    // The two size checks hold up the test: variant 5 must lie outside the major chord's list (0
    // to 3) and inside the seventh chord's.
    ASSERT_EQ(ex.Item(kMajor).Variants.size(), 4u);
    ASSERT_GE(ex.Item(kSeventh).Variants.size(), 6u);
    const tChordItem& seventhVariant = ex.Item(kSeventh).Variants[5];
    // Variant tones are stored relative to the root, so the root of 60 is added to get a MIDI
    // pitch.
    EXPECT_EQ(OptionPitches(*rig.OptionFor(kSeventh))[0], 60 + seventhVariant.tones[0].pitch);
    EXPECT_EQ(static_cast<int>(rig.OptionFor(kSeventh)->Count()), seventhVariant.count);
    // Compares the distance between the first two tones, which identifies the variant whatever
    // pitch the option is placed on.
    const tChordItem& majorVariant = ex.Item(kMajor).Variants[1];
    EXPECT_EQ(OptionPitches(*rig.OptionFor(kMajor))[1] - OptionPitches(*rig.OptionFor(kMajor))[0],
              majorVariant.tones[1].pitch - majorVariant.tones[0].pitch);
}

TEST(Identification, ReferenceToneIndexes)
{
    ToneIdRig<tExChordID> chord(1, {kMajor});
    chord.chords->Record[21] = 1;
    chord.Ex().SetExerciseSetup(chord.setup.get());
    ASSERT_GE(chord.Ex().Item(kMajor).Variants.size(), 2u);
    EXPECT_EQ(chord.Ex().GetReferenceToneIndex(kMajor, 1, false), 2);   // E G C: the C

    ToneIdRig<tExChordInvID> inversion(7, {3});   // major triad, second inversion
    EXPECT_EQ(inversion.Ex().GetReferenceToneIndex(3, 0, false), 1);
    // Counted from the root C, the tones G C E are 7, 12 and 16, so the root is at index 1 with
    // offset 12.
    EXPECT_EQ(inversion.Ex().GetRootOffset(3, false), 12);   // G C E: the C

    ToneIdRig<tExIntervalID> interval(2, {8});
    // Id 8 is a fifth. Played downwards its upper tone is the reference, index 1 and 7 semitones
    // up; otherwise it is the lower tone at index 0.
    EXPECT_EQ(interval.Ex().GetReferenceToneIndex(8, 0, true), 1);
    EXPECT_EQ(interval.Ex().GetReferenceToneIndex(8, 0, false), 0);
    EXPECT_EQ(interval.Ex().GetRootOffset(8, true), 7);
}

TEST(Identification, DescendingNaturalMinorAnswersAMelodicMinorQuestion)
{
    ToneIdRig<tExScaleID> rig(8, {6, 9}, 48, 84, 1 << 2);
    tExScaleID& ex = rig.Ex();
    ex.DescendingQuestion = true;
    ex.CurrentItem = 9;
    rig.Enter({69, 67, 65, 64, 62, 60, 59, 57});   // A natural minor from the top
    // Going down, melodic minor has the same eight tones as natural minor, so the pitches alone
    // cannot tell items 6 and 9 apart and the item that was asked decides.
    EXPECT_EQ(ex.IdentifyAnswer(), 9);
    ex.CurrentItem = 6;
    EXPECT_EQ(ex.IdentifyAnswer(), 6);   // both selected, the question was natural minor

    // With just one of the two forms selected, the same descending tones must resolve to that
    // form.
    ToneIdRig<tExScaleID> melodicOnly(8, {9}, 48, 84, 1 << 2);
    melodicOnly.Ex().DescendingQuestion = true;
    melodicOnly.Ex().CurrentItem = 9;
    melodicOnly.Enter({69, 67, 65, 64, 62, 60, 59, 57});
    EXPECT_EQ(melodicOnly.Ex().IdentifyAnswer(), 9);

    ToneIdRig<tExScaleID> naturalOnly(8, {6}, 48, 84, 1 << 2);
    naturalOnly.Ex().DescendingQuestion = true;
    naturalOnly.Ex().CurrentItem = 6;
    naturalOnly.Enter({69, 67, 65, 64, 62, 60, 59, 57});
    EXPECT_EQ(naturalOnly.Ex().IdentifyAnswer(), 6);
}

TEST(Identification, ScalesAreAlwaysAskedOnTheTonicAndNeverHeld)
{
    ToneIdRig<tExScaleID> rig(8, {1, 6});
    // Keys are chosen: the roots are restricted by the key.
    rig.chords->RootMode = 1;
    std::fill(rig.chords->Record.begin() + kChRootKey, rig.chords->Record.begin() + kChRootKey + 12, std::uint8_t{1});
    rig.chords->Record[kChRootKey + 14] = 0;
    rig.chords->Record[kChRootKey + 15] = 0;   // all tones: the scale overrides it
    tExScaleID& ex = rig.Ex();
    // The exercise has to be given the record again after the key fields change; the root choice
    // mode checked next follows from them.
    ex.SetExerciseSetup(rig.setup.get());
    EXPECT_EQ(ex.RootChoiceMode, 4);
    // The key can differ from question to question, so several are drawn and each root is compared
    // with the tonic of its own key signature.
    for (int i = 0; i < 6; ++i) {
        ex.NewQuestion();
        ASSERT_TRUE(ex.QuestionPosed());
        const int tonic = ex.EditList()->Key().GetTonicPitchClass();
        EXPECT_EQ(ex.CurrentRoot % 12, tonic) << i;
        rig.Choose(ex.CurrentItem);
    }
    // For scales articulation 1 ends up as 2 in the answer list, while 3 goes through unchanged.
    ex.SetNoteArticulation(1);
    EXPECT_EQ(ex.AnswerList()->PlayType().Options[2], 2);
    ex.SetNoteArticulation(3);
    EXPECT_EQ(ex.AnswerList()->PlayType().Options[2], 3);
}

TEST(Identification, MelodicMinorComesBackDownNatural)
{
    ToneIdRig<tExScaleID> rig(8, {9});
    tExScaleID& ex = rig.Ex();
    // A melodic minor going up, with the raised sixth and seventh, 66 and 68, at indexes 5 and 6.
    tCXStaffVoice up(true);
    for (int pitch : {57, 59, 60, 62, 64, 66, 68, 69})
        up.AddNote(std::make_unique<tCXNoteEx>(pitch, atNoAccidental, -1, 7));
    tCXStaffVoice other(true);
    ex.DescendingQuestion = false;
    // The copy keeps eight notes and lowers the two raised ones by a semitone: 66 becomes 65 and
    // 68 becomes 67.
    ex.CopyOtherMinorForm(up, other);
    ASSERT_EQ(other.Count(), 8);
    EXPECT_EQ(other.Item(5)->GetPitch(), 65);
    EXPECT_EQ(other.Item(6)->GetPitch(), 67);
    // A melodic-minor option carries the natural form as its second option.
    tCXMultiChoiceOption* option = rig.OptionFor(9);
    ASSERT_NE(option, nullptr);
    ASSERT_NE(option->SecondOption, nullptr);
    // The main option holds the raised form, so its sixth and seventh tones are one semitone above
    // those of the second option.
    EXPECT_EQ(option->Item(5)->Pitch + 0, option->SecondOption->Item(5)->Pitch + 1);
    EXPECT_EQ(option->Item(6)->Pitch + 0, option->SecondOption->Item(6)->Pitch + 1);
}

}  // namespace

namespace {

TEST(Identification, MelodicMinorQuestionSoundsRaisedUpAndNaturalDown)
{
    ToneIdRig<tExScaleID> rig(8, {9}, 48, 84, 1 << 1);
    rig.chords->Record[1] = 1;   // ascending, pause, descending
    tExScaleID& ex = rig.Ex();
    ex.SetExerciseSetup(rig.setup.get());
    ex.NewQuestion();
    ASSERT_EQ(ex.CurrentItem, 9);
    ASSERT_EQ(ex.EditList()->PlayType().Options[0], 1);
    ex.SetNoteArticulation(0);   // tone by tone, not as written

    std::vector<int> on;
    // Created after NewQuestion, so its tracks hold just what the ScheduleVoices call below puts
    // in, not the question's first playing.
    KeepingPlayer keep;
    ex.ScheduleVoices(kPlayNewQuestion);
    // The status byte is lowest, then pitch, then velocity: 0x403C90 is a note-on of pitch 60 with
    // velocity 64. A note-on with velocity 0 ends a note and is left out.
    for (const tPlayerEvent& e : keep.player.BufferPlayer().TrackEvents(1))
        if (e.kind == MIDIPlayer::kEventMidi && (e.data & 0xF0) == 0x90 && ((e.data >> 16) & 0x7F) > 0)
            on.push_back((e.data >> 8) & 0x7F);
    // Eight tones up and eight down, with the top tone sounding in both halves.
    ASSERT_EQ(on.size(), 16u);
    // The root is drawn at random, so the pitches are compared as distances from the first tone.
    const int bottom = on.front();
    for (int& pitch : on)
        pitch -= bottom;
    // Up with the raised 6th and 7th, down with the natural ones.
    EXPECT_EQ(on, (std::vector<int>{0, 2, 3, 5, 7, 9, 11, 12, 12, 10, 8, 7, 5, 3, 2, 0}));
}

}  // namespace
