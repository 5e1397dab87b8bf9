/*
 * Checks the chord progression exercise from question to result: scoring, staff setup, answer
 * completion, identification and multiple choice. Each test builds a rig around one or two
 * progression numbers, poses a question, reads its chords back from the question voice, alters
 * them and writes them to the answer voice. The exercise evaluates an answer only when the manager
 * event or a chosen option reaches it, so filling the voice alone produces no score. Expected
 * values rest on root and quality being judged separately, with roots compared regardless of
 * octave.
 */
#include "exercises/chordprogid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "exercises/tests/toneid_fixture.h"
#include "music/chordvoices.h"
#include "music/keys.h"
#include "music/sheetlayout.h"

namespace {

// "i  VI  VII  i": four chords, two of them rooted below the tonic.
constexpr int kMinorCadence = 34;
// "V  I"
constexpr int kAuthenticCadence = 1;

// One chord as the tests handle it: the root is an absolute pitch, not an offset from the tonic.
struct Chord {
    int root;
    tChordQuality quality;
};

// Replaces the whole answer, so the chords of an earlier call or the placeholders of a new
// question don't remain. It only edits the voice; the caller must then send the answer event or
// query the exercise itself.
void EnterChords(tExChordProgID& ex, const std::vector<Chord>& chords)
{
    tChordProgVoice* answer = ex.AnswerChords();
    answer->Clear();
    for (const Chord& c : chords) {
        auto note = std::make_unique<tCXNoteEx>(c.root, atNoAccidental, -1, 7);
        note->ChordQuality = c.quality;
        answer->AddNote(std::move(note));
    }
}

// Copies the chords out, so a test can change them without touching the question they are compared
// with.
std::vector<Chord> QuestionChords(const tExChordProgID& ex)
{
    std::vector<Chord> chords;
    const tChordProgVoice* question = ex.QuestionChords();
    for (int i = 0; i < question->Count(); ++i)
        chords.push_back({question->Item(i)->GetPitch(), question->Item(i)->GetChordQuality()});
    return chords;
}

// The result differs from the argument for every quality: major turns minor, and anything else
// turns major.
tChordQuality Other(tChordQuality quality) { return quality == cqMaj ? cqMi : cqMaj; }

// A question and an answer with every root right (some an octave up) and
// one quality wrong.
void AnswerWithOneQualityWrong(ToneIdRig<tExChordProgID>& rig)
{
    tExChordProgID& ex = rig.Ex();
    ex.NewQuestion();
    ASSERT_TRUE(ex.QuestionPosed());
    std::vector<Chord> chords = QuestionChords(ex);
    // Indexes 1 and 3 are used below, so a shorter question must stop here. A failed ASSERT leaves
    // only this helper, not the test that called it.
    ASSERT_EQ(chords.size(), 4u);
    // An octave keeps the root right, so all 4 roots still count and the flipped quality of the
    // last chord is the only error.
    chords[1].root += 12;
    chords[3].quality = Other(chords[3].quality);
    EnterChords(ex, chords);
    // The exercise scores the answer on this event; without it Answered() would not follow from
    // the edited voice.
    ex.OnAnswerManagerEvent(rig.manager, mcAnswerChanged);
    ASSERT_TRUE(ex.Answered());
}

// Fixes the result phrases to short known texts, so the tests can compare whole strings. Roots and
// qualities each have one text for "all right" and one with counts, which is why 4 of 4 roots
// reads "roots right" while the qualities show "3 of 4".
void SetTexts()
{
    SetLangText(221, "roots right");
    SetLangText(222, "roots %d of %d");
    SetLangText(223, "qualities right");
    SetLangText(224, "qualities %d of %d");
    SetLangText(234, "wrong: %s");
}

TEST(ChordProg, PartialScoringCountsRootsAndQualities)
{
    ToneIdRig<tExChordProgID> rig(10, {kMinorCadence});
    SetTexts();
    tExChordProgID& ex = rig.Ex();
    // With no answer control choosable or forced, the chords are entered one by one and partial
    // scoring applies.
    ex.Controls().SetChoosable(0);
    ex.Controls().SetForced(0);
    ASSERT_TRUE(ex.PartialScoring());
    AnswerWithOneQualityWrong(rig);
    // 4 roots and 3 qualities are 7 of 8 parts, 87.5 percent, cut down to 87.
    EXPECT_EQ(ex.LastScore, 87);
    EXPECT_FALSE(ex.LastAnswerRight);
    EXPECT_EQ(ex.ResultText, "roots right, qualities 3 of 4");
    EXPECT_EQ(ex.ScoreSum, 87);
}

TEST(ChordProg, MultipleChoiceButtonsMakeItAllOrNothing)
{
    ToneIdRig<tExChordProgID> rig(10, {kMinorCadence});
    SetTexts();
    tExChordProgID& ex = rig.Ex();
    // Choosable bit 0 alone switches partial scoring off: the same answer that earns 87 above now
    // scores 0, though the text still tells which parts were right.
    ex.Controls().SetChoosable(1u << 0);
    ex.Controls().SetForced(0);
    ASSERT_FALSE(ex.PartialScoring());
    AnswerWithOneQualityWrong(rig);
    EXPECT_EQ(ex.LastScore, 0);
    EXPECT_EQ(ex.ResultText, "wrong: " + ex.QuestionLabel() + " (roots right, qualities 3 of 4)");
}

TEST(ChordProg, ScoreRules)
{
    struct Case {
        int roots, qualities, n;
        bool hint;
        int score;
    };
    const Case cases[] = {
        {4, 3, 4, false, 87}, {4, 4, 4, false, 100}, {0, 0, 4, false, 0},
        {4, 4, 4, true, 100}, {1, 1, 4, true, 0},    {0, 0, 4, true, 0},   // never below 0
        {1, 1, 1, true, 0},                                              // the hint gave the only chord
        {0, 0, 0, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChordProg::PartialScore(c.roots, c.qualities, c.n, c.hint), c.score)
            << c.roots << "/" << c.qualities << " of " << c.n << " hint " << c.hint;

    int roots = -1;
    int qualities = -1;
    // Traced by position: 60 and 72 match in root and quality; 56 and 44 match in root only; 58
    // against -1 matches in quality only. The fourth chord has no partner and adds nothing, which
    // leaves 2 roots and 2 qualities.
    ChordProg::CountRightChords({{60, 2}, {56, 1}, {58, 1}}, {{72, 2}, {44, 2}, {-1, 1}, {60, 2}}, roots, qualities);
    EXPECT_EQ(roots, 2);       // octaves apart count; a chord without root does not
    EXPECT_EQ(qualities, 2);
}

TEST(ChordProg, SetupSetsQualitiesRootsBelowTheTonicAndVoicing)
{
    {
        ToneIdRig<tExChordProgID> rig(10, {kMinorCadence});
        tCXChordProgVoiceList* list = rig.Ex().ProgressionList();
        ASSERT_NE(list, nullptr);
        // The chords i, VI, VII and i are only minor or major, so just these two qualities are on
        // offer.
        EXPECT_EQ(list->ChordOptionMask, (1u << cqMaj) | (1u << cqMi));
        EXPECT_TRUE((list->OptionSet() >> 2) & 1u);
        EXPECT_TRUE((list->OptionSet() >> 3) & 1u);
        EXPECT_EQ(rig.Ex().RootChoiceMode, 4);
    }
    {
        ToneIdRig<tExChordProgID> rig(10, {kAuthenticCadence});
        rig.chords->Record[22] = 2;
        SetRecordLongword(rig.chords->Record.data(), kChOptionsC, 1u << 3);
        // The record was changed directly after the rig was built, so the setup has to be applied
        // again before the voices show the new values. Byte 22 set to 2 arrives as VoicingMode 2
        // in both the answer and the question voice.
        rig.Ex().SetExerciseSetup(rig.setup.get());
        tCXChordProgVoiceList* list = rig.Ex().ProgressionList();
        EXPECT_FALSE((list->OptionSet() >> 2) & 1u);
        for (tChordProgVoice* voice : {rig.Ex().AnswerChords(), rig.Ex().QuestionChords()}) {
            EXPECT_FALSE(voice->AddBass);
            EXPECT_TRUE(voice->OmitFifth);
            EXPECT_EQ(voice->VoicingMode, 2);
        }
    }
}

TEST(ChordProg, AlwaysAGrandStaff)
{
    ToneIdRig<tExChordProgID> rig(10, {kAuthenticCadence});
    tExChordProgID& ex = rig.Ex();
    // A request for mode 3 is overruled: the exercise stays in mode 1 with a braced system.
    ex.SetStaffLayoutMode(3);
    EXPECT_EQ(ex.StaffLayoutMode(), 1);
    ASSERT_GT(ex.AnswerList()->System().Count(), 0);
    EXPECT_TRUE(ex.AnswerList()->System().Item(0)->Braced);
}

TEST(ChordProg, AnswerStaffHasOnePlaceholderPerChord)
{
    ToneIdRig<tExChordProgID> rig(10, {kMinorCadence});
    tExChordProgID& ex = rig.Ex();
    ex.NewQuestion();
    const tChordProgVoice* answer = ex.AnswerChords();
    ASSERT_EQ(answer->Count(), 4);
    for (int i = 0; i < answer->Count(); ++i) {
        // A negative pitch marks a chord not yet entered, so the student sees how many chords are
        // expected but none of their roots.
        EXPECT_LT(answer->Item(i)->GetPitch(), 0);
        EXPECT_EQ(answer->Item(i)->GetDurationTicks(), 840);
        EXPECT_TRUE(answer->Item(i)->GetFlag(5));
    }
    const tCXHarmonyVoice* harmony = ex.QuestionChords()->HarmonyVoice();
    ASSERT_GT(harmony->Count(), 0);
    // The reference pitch is taken from the last note of the question's harmony voice, whatever
    // the number of notes there.
    EXPECT_EQ(answer->ReferencePitch, harmony->Item(harmony->Count() - 1)->GetPitch());
    // The cursor stands on the first placeholder rather than in a gap.
    EXPECT_EQ(answer->CursorIndex(), 0);
    EXPECT_FALSE(answer->CursorGap());
}

TEST(ChordProg, AnswerCompleteByEnteredOrByRightChords)
{
    ToneIdRig<tExChordProgID> rig(10, {kMinorCadence});
    tExChordProgID& ex = rig.Ex();
    ex.NewQuestion();
    std::vector<Chord> chords = QuestionChords(ex);
    // Mode 1 asks only that every chord is entered: a root one semitone off still counts as
    // complete, but a single chord without a quality does not.
    ex.AutoAnswerMode = 1;
    std::vector<Chord> entered = chords;
    entered[0].root += 1;
    EnterChords(ex, entered);
    EXPECT_TRUE(ex.IsAnswerComplete());
    entered[2].quality = cqNone;
    EnterChords(ex, entered);
    EXPECT_FALSE(ex.IsAnswerComplete());
    // Mode 2 asks for the right chords, so the unchanged question passes and one root a semitone
    // off fails.
    ex.AutoAnswerMode = 2;
    EnterChords(ex, chords);
    EXPECT_TRUE(ex.IsAnswerComplete());
    chords[0].root += 1;
    EnterChords(ex, chords);
    EXPECT_FALSE(ex.IsAnswerComplete());
}

TEST(ChordProg, IdentifiesTheProgressionByIntervalsFromTheTonic)
{
    ToneIdRig<tExChordProgID> rig(10, {kMinorCadence});
    tExChordProgID& ex = rig.Ex();
    ex.NewQuestion();
    EnterChords(ex, QuestionChords(ex));
    EXPECT_EQ(ex.IdentifyAnswer(), kMinorCadence);
    const int tonic = ex.EditList()->Key().GetTonicPitch();
    EnterChords(ex, {{tonic + 7, cqMaj}, {tonic + 12, cqMaj}});
    EXPECT_EQ(ex.IdentifyAnswer(), kAuthenticCadence);
    // A lone V matches no progression in full, hence -1.
    EnterChords(ex, {{tonic + 7, cqMaj}});
    EXPECT_EQ(ex.IdentifyAnswer(), -1);
}

// Each option holds its own progression on the tonic of the question, not
// the question's first chord: chosen wrong, it is entered as the chords it
// names, identified as itself and marked wrong.
TEST(ChordProg, EveryOptionIsItsOwnProgressionOnTheTonic)
{
    ToneIdRig<tExChordProgID> rig(10, {kAuthenticCadence, kMinorCadence});
    tExChordProgID& ex = rig.Ex();
    std::set<int> asked;
    // Which progression is asked is up to the exercise, so questions repeat until both have come
    // up, 12 at most; the last check of the test fails if one is still missing.
    for (int round = 0; round < 12 && asked.size() < 2; ++round) {
        ex.NewQuestion();
        ASSERT_TRUE(ex.QuestionPosed());
        asked.insert(ex.CurrentItem);
        const int tonic = ex.CurrentRoot;
        for (int item : {kAuthenticCadence, kMinorCadence}) {
            SCOPED_TRACE("asked " + std::to_string(ex.CurrentItem) + ", option " + std::to_string(item));
            const tChordItem& chords = ex.Item(item).Variants[0];
            tCXMultiChoiceOption* option = rig.OptionFor(item);
            ASSERT_NE(option, nullptr);
            ASSERT_EQ(option->Count(), chords.count);
            int i = 0;
            for (const tCXMultiChoiceOptElem* element : *option) {
                EXPECT_EQ(element->Pitch, tonic + chords.tones[static_cast<std::size_t>(i)].pitch) << "chord " << i;
                EXPECT_EQ(element->ChordQuality, chords.tones[static_cast<std::size_t>(i)].code3) << "chord " << i;
                ++i;
            }
        }
        const int wrong = ex.CurrentItem == kAuthenticCadence ? kMinorCadence : kAuthenticCadence;
        // Choosing an option hands in the answer as well, so no separate event is sent.
        rig.Choose(wrong);
        ASSERT_TRUE(ex.Answered());
        EXPECT_FALSE(ex.LastAnswerRight);
        EXPECT_EQ(ex.IdentifiedItem, wrong);
        EXPECT_EQ(rig.OptionFor(wrong)->Mark, qrWrong);
        // After a wrong choice the right option is marked too, not just the chosen one.
        EXPECT_EQ(rig.OptionFor(ex.CurrentItem)->Mark, qrCorrect);
    }
    EXPECT_EQ(asked.size(), 2u);
}

// Where every answer scores 0 or 100 the status counts the right ones.
TEST(ChordProg, CountsRightAnswersWhenAllOrNothing)
{
    ToneIdRig<tExChordProgID> rig(10, {kAuthenticCadence});
    tExChordProgID& ex = rig.Ex();
    ex.Controls().SetChoosable(1u << 0);
    EXPECT_TRUE(ex.ShowsCorrectTotal());
    ex.Controls().SetChoosable(0);
    ex.Controls().SetForced(0);
    EXPECT_FALSE(ex.ShowsCorrectTotal());
}

}  // namespace
