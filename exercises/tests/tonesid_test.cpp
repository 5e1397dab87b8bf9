/*
 * Runs interval, chord and scale identification without real windows: a question is posed, tones
 * go into the edit voice, an answer-manager event reports them, and scores, marks, labels, status
 * texts and drawn voices are checked. ToneIdRig limits the items and the pitch range, and the
 * tests read CurrentItem after NewQuestion, so they hold whichever item is asked. How entered
 * tones are compared depends on the global NoteIdentificationMode, which tests that rely on a
 * certain mode set through ModeGuard. Language texts are set by number before the step that shows
 * them.
 */
#include "exercises/tonesid.h"
#include "platform/langtexts.h"

#include <gtest/gtest.h>

#include "exercises/tests/toneid_fixture.h"
#include "audio/midiplayer.h"
#include "audio/playerevents.h"
#include "music/keys.h"
#include "music/labels.h"
#include "music/sheetlayout.h"
#include "music/tonenaming.h"
#include "music/voices.h"

namespace {

// Item numbers count from 1, and an interval's number is its semitones plus one: 60 to 64 is 4
// semitones, item 5, and 60 to 67 is 7 semitones, item 8.
constexpr int kMinorThird = 4;
constexpr int kMajorThird = 5;
constexpr int kFifth = 8;

// Sets the global comparison mode for one scope. The destructor puts the old value back even when
// a failed ASSERT leaves the test early, so the mode does not leak into the next test.
struct ModeGuard {
    // The member initializer runs before the body, so the old mode is saved before it is
    // overwritten.
    explicit ModeGuard(int mode) : previous(NoteIdentificationMode) { NoteIdentificationMode = static_cast<std::uint8_t>(mode); }
    ~ModeGuard() { NoteIdentificationMode = previous; }
    std::uint8_t previous;
};

TEST(ToneIdMainRoad, IntervalIdentificationScoresTheRightOptionAndMarksAWrongOne)
{
    ToneIdRig<tExIntervalID> rig(2, {kMinorThird, kMajorThird, kFifth});
    SetLangText(235, "%s instead of %s");
    tExIntervalID& ex = rig.Ex();
    EXPECT_EQ(ex.AnswerManagerKind, 4);
    EXPECT_EQ(ex.ToneInsertion, 2);
    // Only the three items selected in the rig are offered as options.
    ASSERT_EQ(rig.Options().Count(), 3);
    EXPECT_EQ(rig.Options().LayoutMode, kOptionLayoutIntervalKeyboard);

    ex.NewQuestion();
    ASSERT_TRUE(ex.QuestionPosed());
    const int asked = ex.CurrentItem;
    ASSERT_EQ(ex.QuestionVoice()->Count(), 2);
    // Both tones must lie in the rig's default range, bounds included.
    for (int i = 0; i < 2; ++i) {
        EXPECT_GE(ex.QuestionVoice()->Item(i)->GetPitch(), 48);
        EXPECT_LE(ex.QuestionVoice()->Item(i)->GetPitch(), 72);
    }
    rig.Choose(asked);
    EXPECT_TRUE(ex.Answered());
    EXPECT_EQ(ex.LastScore, 100);
    EXPECT_EQ(ex.ResultText, "[230]: " + ex.Item(asked).Name);
    EXPECT_EQ(ex.Item(asked).Asked, 1);
    EXPECT_EQ(ex.Item(asked).Correct, 1);
    EXPECT_EQ(rig.OptionFor(asked)->Mark, qrCorrect);

    ex.NewQuestion();
    const int second = ex.CurrentItem;
    EXPECT_EQ(rig.OptionFor(second)->Mark, qrNotSelected);   // rebuilt for the question
    // The wrong choice must be one of the offered options and differ from the item asked: the
    // fifth, or the minor third when the fifth itself was asked.
    const int wrong = second == kFifth ? kMinorThird : kFifth;
    // Taken after NewQuestion and before the answer, so the growth checked below comes from the
    // wrong answer alone.
    const std::size_t bagBefore = ex.QuestionBag.size();
    rig.Choose(wrong);
    EXPECT_EQ(ex.LastScore, 0);
    EXPECT_EQ(ex.ResultText, ex.Item(wrong).Name + " instead of " + ex.Item(second).Name);
    EXPECT_EQ(rig.OptionFor(wrong)->Mark, qrWrong);
    EXPECT_EQ(rig.OptionFor(second)->Mark, qrCorrect);
    // The wrongly answered pair comes back once more.
    EXPECT_EQ(ex.QuestionBag.size(), bagBefore + 1);
    EXPECT_EQ(ex.QuestionBag.back().Item, second);
    EXPECT_EQ(ex.AnsweredCount, 2);
    // The first answer scored 100 and the second 0; the sum runs over both.
    EXPECT_EQ(ex.ScoreSum, 100);
}

TEST(ToneId, CheckToneAnswerCases)
{
    struct Case {
        int mode;
        std::vector<int> question;
        std::vector<int> answer;
        int right;
    };
    // Mode 0 compares exact pitches, 1 ignores the octave and 2 compares distances from the first
    // tone. In mode 2, {62, 65, 69} has the distances 0, 3 and 7 against 0, 4 and 7, so two are
    // right. A single tone against three has no distance to compare, so it counts nothing in mode
    // 2 but may match any question tone in modes 0 and 1.
    const Case cases[] = {
        {1, {60, 64, 67}, {74, 78, 81}, 0},   // base 72: nothing right
        {1, {60, 64, 67}, {72, 76, 79}, 3},
        {2, {60, 64, 67}, {62, 66, 69}, 3},   // tone 0 counts with the others
        {2, {60, 64, 67}, {62, 65, 69}, 2},
        {0, {60, 64, 67}, {64}, 1},           // one tone against three
        {1, {60, 64, 67}, {76}, 1},
        {2, {60, 64, 67}, {64}, 0},
        {2, {60}, {72}, 1},                   // one question tone: any octave
        {0, {60, 64}, {60, 65}, 1},
        {0, {}, {60}, 0},
        {0, {60}, {}, 0},
    };
    for (const Case& c : cases) {
        // Both outputs are made anew for each case, so nothing carries over from the one before.
        // Only the returned count is compared.
        std::vector<bool> right;
        bool single = false;
        EXPECT_EQ(ToneId::CountRightTones(c.question, c.answer, c.mode, right, single), c.right)
            << "mode " << c.mode << " answer " << (c.answer.empty() ? -1 : c.answer[0]);
    }
}

TEST(ToneId, CheckToneAnswerMarksRightGreenAndTheRestRed)
{
    ToneIdRig<tExIntervalID> rig(2, {kMajorThird});
    ModeGuard mode(0);
    tExIntervalID& ex = rig.Ex();
    ex.NewQuestion();
    const int low = ex.QuestionVoice()->Item(0)->GetPitch();
    // A major third spans 4 semitones, so low is right and low + 3 is one semitone short. Mode 0
    // needs exact pitches, which makes the count 1.
    rig.Enter({low, low + 3});
    EXPECT_EQ(ex.CheckToneAnswer(true), 1);
    // Colour 5 marks a right tone and 4 a wrong one.
    EXPECT_EQ(ex.EditVoice()->Item(0)->ColourIndex, 5);
    EXPECT_EQ(ex.EditVoice()->Item(1)->ColourIndex, 4);
    rig.Enter({low + 4});   // one tone: green, no red
    EXPECT_EQ(ex.CheckToneAnswer(true), 1);
    EXPECT_EQ(ex.EditVoice()->Item(0)->ColourIndex, 5);
}

TEST(ToneId, AutoAnswerModeTwoChecksOnlyACompleteRightAnswer)
{
    ToneIdRig<tExIntervalID> rig(2, {kMajorThird});
    ModeGuard mode(0);
    tExIntervalID& ex = rig.Ex();
    ex.AutoAnswerMode = 2;
    ex.NewQuestion();
    const int low = ex.QuestionVoice()->Item(0)->GetPitch();
    // Three attempts follow: enough tones but one wrong, a right tone alone, and both right. Only
    // the last may be checked. Enter clears the voice first, so the attempts do not add up.
    rig.Enter({low, low + 3});
    // This event only reports an inserted tone; the answer is not handed in as rig.Choose does
    // with mcAnswerChanged. Any check that follows is therefore automatic.
    ex.OnAnswerManagerEvent(rig.manager, mcNoteInserted);
    EXPECT_FALSE(ex.Answered());
    rig.Enter({low});
    ex.OnAnswerManagerEvent(rig.manager, mcNoteInserted);
    EXPECT_FALSE(ex.Answered());
    rig.Enter({low, low + 4});
    ex.OnAnswerManagerEvent(rig.manager, mcNoteInserted);
    EXPECT_TRUE(ex.Answered());
    EXPECT_EQ(ex.LastScore, 100);
}

TEST(ToneId, IdentifyAnswerAscendingAndDescending)
{
    ToneIdRig<tExIntervalID> rig(2, {kMinorThird, kMajorThird, kFifth});
    const auto& items = rig.Ex().Items;
    EXPECT_EQ(ToneId::IdentifyTones({60, 64}, items, false), kMajorThird);
    EXPECT_EQ(ToneId::IdentifyTones({64, 60}, items, false), kMajorThird);   // the distance counts
    EXPECT_EQ(ToneId::IdentifyTones({67, 60}, items, true), kFifth);         // from the top down
    // With the last argument true the tones must fall, so a rising fifth matches no item and gives
    // -1.
    EXPECT_EQ(ToneId::IdentifyTones({60, 67}, items, true), -1);
    // One tone has no distance to identify.
    EXPECT_EQ(ToneId::IdentifyTones({60}, items, false), -1);
}

TEST(ToneId, StatusLineListsTheTonesAndTheIdentifiedItem)
{
    ToneIdRig<tExIntervalID> rig(2, {kMinorThird, kMajorThird, kFifth});
    SetLangText(268, "not yet");
    SetLangText(269, "Answer: %s");
    tExIntervalID& ex = rig.Ex();
    // During the first question the identified item is followed by text 268 in brackets. Once a
    // question has been answered, the next one shows text 269 in front instead and drops the
    // brackets.
    ex.NewQuestion();
    EXPECT_EQ(ex.StatusLine(), LangText(ex.InstructionTextId));   // empty answer
    rig.Enter({60, 67});
    ex.OnAnswerManagerEvent(rig.manager, mcNoteInserted);
    const std::string& line = ex.StatusLine();
    EXPECT_NE(line.find("=  " + ex.Item(kFifth).Name), std::string::npos) << line;
    EXPECT_NE(line.find("  (not yet)"), std::string::npos) << line;
    // rfind with position 0 can only match at the very start, so npos means that the line does not
    // begin with the prefix.
    EXPECT_EQ(line.rfind("Answer: ", 0), std::string::npos) << line;

    rig.Choose(ex.CurrentItem);
    ex.NewQuestion();
    rig.Enter({60, 67});
    ex.OnAnswerManagerEvent(rig.manager, mcNoteInserted);
    EXPECT_EQ(ex.StatusLine().rfind("Answer: ", 0), 0u) << ex.StatusLine();
    EXPECT_EQ(ex.StatusLine().find("(not yet)"), std::string::npos);
}

TEST(ToneId, FirstToneHintFollowsTheComparisonMode)
{
    ToneIdRig<tExIntervalID> rig(2, {kMajorThird});
    tExIntervalID& ex = rig.Ex();
    {
        // The inner block ends this guard before the next one is made, so each saves and restores
        // the mode in turn.
        ModeGuard mode(0);
        ex.NewQuestion();
        ex.SetShowFirstTone(true);
        ASSERT_EQ(ex.EditVoice()->Count(), 1);
        EXPECT_EQ(ex.EditVoice()->Item(0)->Relation, qrPreselected);
        EXPECT_EQ(ex.EditVoice()->Item(0)->GetPitch(), ex.QuestionVoice()->Item(0)->GetPitch());
        EXPECT_EQ(ex.FirstToneState, 1);
        ex.SetShowFirstTone(false);
        EXPECT_EQ(ex.EditVoice()->Count(), 0);
        EXPECT_EQ(ex.FirstToneState, 0);
    }
    // Any octave: the given tone is given all the same, not a withdrawn one
    // that the next entered tone would delete.
    ModeGuard mode(1);
    ex.SetShowFirstTone(true);
    ASSERT_EQ(ex.EditVoice()->Count(), 1);
    EXPECT_EQ(ex.FirstToneState, 1);
    EXPECT_TRUE(ex.EditVoice()->Item(0)->IsPreselected());
    // After the mode changes the given tone is given again.
    NoteIdentificationMode = 0;
    // The mode was written straight to the global, so the given tone has to be refreshed
    // explicitly. The guard still restores the original mode at the end.
    ex.RefreshFirstTone();
    ASSERT_EQ(ex.EditVoice()->Count(), 1);
    EXPECT_EQ(ex.FirstToneState, 1);
    NoteIdentificationMode = 1;
    ex.SetShowFirstTone(false);
    ex.SetShowFirstTone(true);
    // Added directly, because rig.Enter clears the voice first and would remove the given tone
    // that this step must keep.
    ex.EditVoice()->AddNote(std::make_unique<tCXNoteEx>(ex.QuestionVoice()->Item(1)->GetPitch(), atNoAccidental, -1, 7));
    ex.OnAnswerManagerEvent(rig.manager, mcNoteInserted);
    ASSERT_EQ(ex.EditVoice()->Count(), 2) << "the entered tone joins the given one";
    EXPECT_TRUE(ex.EditVoice()->Item(0)->IsPreselected());
    EXPECT_EQ(ex.FirstToneState, 1);
}

TEST(ToneId, FirstToneHintJoinsTheInstructionWithADashOnlyWhenThereIsOne)
{
    ToneIdRig<tExIntervalID> rig(2, {kMajorThird});
    // With the same text under all five numbers the result does not depend on which hint is
    // picked.
    for (int id = 212; id <= 216; ++id)   // the hint of every play style and comparison mode
        SetLangText(id, "Hint");
    tExIntervalID& ex = rig.Ex();
    ModeGuard mode(1);
    ex.ShowFirstTone = true;
    std::string text;
    // Number 0 means no instruction, so the hint stands alone without a dash.
    ex.InstructionTextId = 0;
    ex.GetStatusText(text);
    EXPECT_EQ(text, "Hint");
    SetLangText(411, "Sing");
    ex.InstructionTextId = 411;
    ex.GetStatusText(text);
    EXPECT_EQ(text, "Sing - Hint");
}

// The language file is read after the exercises are made: the instruction
// shows in the texts read last.
TEST(ToneId, TheInstructionComesFromTheLanguageReadLast)
{
    ToneIdRig<tExIntervalID> rig(2, {kMajorThird});
    tExIntervalID& ex = rig.Ex();
    ex.ShowFirstTone = false;
    // InstructionTextId is left as the exercise set it, so the test also requires that intervals
    // use text 411.
    SetLangText(411, "Listen to the interval and identify it.");
    std::string text;
    ex.GetStatusText(text);
    EXPECT_EQ(text, "Listen to the interval and identify it.");
    // Only the text changes, not the exercise: GetStatusText has to look it up at each call, as a
    // string kept from the first one would still show the old wording.
    SetLangText(411, "Name the interval.");
    ex.GetStatusText(text);
    EXPECT_EQ(text, "Name the interval.");
}

TEST(ToneId, CountInCuesSelectReferenceGroupsAtThePlayersPositions)
{
    ToneIdRig<tExIntervalID> rig(2, {kMajorThird});
    rig.chords->Record[kChTonic] = 0x21;   // the tonic played first, as a cadence
    tExIntervalID& ex = rig.Ex();
    // The rig has already handed the setup over, before the tonic byte was changed, so it is
    // handed over again ahead of the question.
    ex.SetExerciseSetup(rig.setup.get());
    ex.NewQuestion();
    // The positions the player gives for the same count-in.
    tCXMidiPlayer reference;
    // The reference player must get the same style, time signature and key as the exercise, or its
    // positions would not be comparable.
    reference.SetCadenceStyle(2);
    tCountInInfo info;
    reference.AddCountIn(&ex.EditList()->TimeSignature(), &ex.EditList()->Key(), info, -1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ex.CountInMarkers[static_cast<std::size_t>(i)], info.positions[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(ex.PlayReason, kPlayNewQuestion);
    EXPECT_EQ(ex.PlayCount(), 1);

    // Cues on the markers, the status line at the start, the stop at the end.
    ex.CountInMarkers = {1, 2, 3, 4, -1};
    ex.QuestionStartMarker = 5;
    ex.QuestionEndMarker = 7;
    // Starting at -1 makes the first event number 0. The five events of the loop are then 0 to 4
    // and pass all four cues, the next is 5, the question start, and two more reach 7, its end.
    ex.PlayerEventCount = -1;
    SetLangText(845, "[845]");
    for (int beat = 0; beat <= 4; ++beat)
        ex.OnPlayerEvent(0);
    EXPECT_EQ(rig.harness.view.info.caption, "[845]");
    ex.OnPlayerEvent(0);   // question start
    EXPECT_EQ(rig.harness.view.info.caption, ex.StatusLine());
    EXPECT_EQ(ex.PlayReason, kPlayNewQuestion);
    ex.OnPlayerEvent(0);
    ex.OnPlayerEvent(0);   // question end
    EXPECT_EQ(ex.PlayReason, kPlayIdle);
    // The end marker is cleared once reached, so later events cannot end the question again.
    EXPECT_EQ(ex.QuestionEndMarker, -1);
    EXPECT_FALSE(ex.WinState().Buttons[4].Enabled);
    EXPECT_EQ(ex.WinState().DefaultButton, 3);
}

TEST(ToneId, WrongChordAnswerRebuildsTheResultVoiceWithBothLabels)
{
    ToneIdRig<tExChordID> rig(1, {1, 2});
    tExChordID& ex = rig.Ex();
    ex.NewQuestion();
    const int asked = ex.CurrentItem;
    const int other = asked == 1 ? 2 : 1;
    rig.Choose(other);
    EXPECT_EQ(ex.LastScore, 0);
    tCXStaffVoice* result = ex.ResultVoice();
    // Three answer notes come first and three question notes after them, so the labels sit on
    // notes 0 and 3 and the bar line on note 2, the last of the answer.
    ASSERT_EQ(result->Count(), 6);
    ASSERT_NE(result->Item(0)->GetLabel(), nullptr);
    ASSERT_NE(result->Item(3)->GetLabel(), nullptr);
    EXPECT_EQ(result->Item(0)->GetLabel()->Text, ex.Item(other).Name);
    EXPECT_EQ(result->Item(3)->GetLabel()->Text, ex.Item(asked).Name);
    EXPECT_EQ(result->Item(2)->BarlineCode, 1);
    // The result voice takes the place of the edit voice; showing both would draw the answer
    // twice.
    EXPECT_TRUE(result->Visible());
    EXPECT_FALSE(ex.EditVoice()->Visible());
}

}  // namespace

namespace {

TEST(ToneId, ChordLabelsNameTheRootToneInLetterStyles)
{
    ScopedToneNaming naming;
    ToneIdRig<tExChordID> rig(1, {1, 2});
    tExChordID& ex = rig.Ex();
    ex.NewQuestion();
    const std::string name = ex.Item(ex.CurrentItem).Name;
    EXPECT_EQ(ex.QuestionLabel(), name);
    ToneNaming().Style = 1;
    // The root is looked up through ReferenceToneIndex, as it need not be the first note of the
    // chord.
    const tCXNoteEx* root = ex.QuestionVoice()->Item(ex.ReferenceToneIndex);
    // Accidental and key are passed along because one pitch can be spelled in more than one way.
    const std::string tone = ToneNaming().GetToneNameWithOctave(root->GetPitch(), root->SpellingAccidental().GetType(),
                                                                &ex.EditList()->Key());
    EXPECT_EQ(ex.QuestionLabel(), name + " " + tone);
}

}  // namespace

namespace {

TEST(ToneId, ASharedStaffNamesAnswerAndQuestionOverTheirNotesAndHidingRemovesThem)
{
    ToneIdRig<tExScaleID> rig(8, {1, 6});
    SetLangText(1815, "Yours");
    SetLangText(1816, "Asked");
    tExScaleID& ex = rig.Ex();
    ex.NewQuestion();
    const int other = ex.CurrentItem == 1 ? 6 : 1;
    ASSERT_TRUE(ex.QuestionPosed());
    rig.Choose(other);
    ASSERT_TRUE(ex.Answered());
    ASSERT_FALSE(ex.LastAnswerRight);
    // The question's staff is the answer's here: one voice holds the answer,
    // a bar line and the question, each named over its first note, and the
    // question voice is not drawn a second time over it.
    const tCXStaffVoice* result = ex.ResultVoice();
    ASSERT_GT(result->Count(), ex.QuestionVoice()->Count());
    // The question fills the end of the voice, so its first note is found by counting back: 16
    // notes in all with 8 in the question gives index 8.
    const int firstQuestion = result->Count() - ex.QuestionVoice()->Count();
    ASSERT_NE(result->Item(0)->GetLabel(), nullptr);
    ASSERT_NE(result->Item(firstQuestion)->GetLabel(), nullptr);
    EXPECT_NE(result->Item(firstQuestion)->GetLabel()->Text, "");
    EXPECT_NE(result->Item(0)->GetLabel()->Text, result->Item(firstQuestion)->GetLabel()->Text);
    EXPECT_TRUE(result->Visible());
    EXPECT_FALSE(ex.QuestionVoice()->Visible());
    EXPECT_FALSE(ex.EditVoice()->Visible());
    // Hiding the staff has to take away its label as well as the result voice.
    ex.ShowEditStaff(false);
    EXPECT_EQ(ex.EditList()->System().Item(ex.EditVoice()->StaffIndex())->Label(), nullptr);
    EXPECT_FALSE(ex.ResultVoice()->Visible());
}

}  // namespace

namespace {

// The notes drawn on the answer's staff: those of every shown voice there.
int HeadsOnStaff(const tCXVoiceListEdit& list, int staff)
{
    // Hidden voices and those that are not staff voices are skipped. Two visible voices on one
    // staff both count, which is how a tone drawn twice shows up as a higher number.
    int heads = 0;
    for (int v = 0; v < list.Count(); ++v) {
        const auto* voice = dynamic_cast<const tCXStaffVoice*>(list.GetVoice(v));
        if (voice != nullptr && voice->Visible() && voice->StaffIndex() == staff)
            heads += voice->Count();
    }
    return heads;
}

// The solution of a scale asked up or down draws each tone once: a right
// answer its tones, a wrong one the answer and then the scale asked.
TEST(ToneId, TheScaleSolutionDrawsEachToneOnce)
{
    for (const int play : {1 << pcAscending, 1 << pcDescending}) {
        for (const bool right : {true, false}) {
            // A new rig for each combination keeps play direction and answer kind apart.
            ToneIdRig<tExScaleID> rig(8, {1, 6}, 48, 72, play);
            tExScaleID& ex = rig.Ex();
            // Three rounds on one exercise show that nothing of an earlier solution stays on the
            // staff, since leftovers would raise the count.
            for (int i = 0; i < 3; ++i) {
                ex.NewQuestion();
                ASSERT_TRUE(ex.QuestionPosed());
                rig.Choose(right ? ex.CurrentItem : (ex.CurrentItem == 1 ? 6 : 1));
                ASSERT_TRUE(ex.Answered());
                ASSERT_EQ(ex.LastAnswerRight, right) << play;
                const int asked = ex.QuestionVoice()->Count();
                // The doubled count relies on both scales having the same number of tones: with 8
                // each, a right answer draws 8 and a wrong one 16.
                EXPECT_EQ(HeadsOnStaff(*ex.EditList(), ex.EditVoice()->StaffIndex()), right ? asked : 2 * asked)
                    << play << " " << right;
            }
        }
    }
}

}  // namespace
