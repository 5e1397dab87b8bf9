#include "exercises/questionlist.h"

#include <gtest/gtest.h>

#include "exercises/tests/toneid_fixture.h"
#include "music/keys.h"
#include "music/voices.h"

namespace {

tChordItem Chord(std::initializer_list<int> offsets)
{
    tChordItem item;
    for (int offset : offsets)
        item.tones[item.count++].pitch = static_cast<std::int8_t>(offset);
    return item;
}

std::vector<int> Classes(std::uint16_t set)
{
    std::vector<int> classes;
    for (int c = 0; c < 12; ++c)
        if ((set >> c) & 1u)
            classes.push_back(c);
    return classes;
}

TEST(QuestionList, RootWindowWidensToAnOctave)
{
    struct Case {
        int low, high, wantLow, wantHigh;
    };
    const Case cases[] = {
        {60, 63, 57, 69}, {60, 68, 60, 72}, {65, 60, 57, 68}, {48, 72, 48, 72}, {60, 72, 60, 72}, {60, 60, 54, 66},
    };
    for (const Case& c : cases) {
        int low = c.low;
        int high = c.high;
        QuestionList::WidenRootWindow(low, high);
        EXPECT_EQ(low, c.wantLow) << c.low << "-" << c.high;
        EXPECT_EQ(high, c.wantHigh) << c.low << "-" << c.high;
    }
}

TEST(QuestionList, RootCandidatesStayInsideMidiRange)
{
    EXPECT_EQ(QuestionList::RootCandidates(0xFFF, -3, 1), (std::vector<int>{0, 1}));
    EXPECT_EQ(QuestionList::RootCandidates(1u << 0, 120, 130), (std::vector<int>{120}));
    EXPECT_TRUE(QuestionList::RootCandidates(0, 0, 127).empty());
}

TEST(QuestionList, RootModesAndTheirFallbacks)
{
    tKey cMajor(0);
    const tChordItem triad = Chord({0, 4, 7});
    const tChordItem interval = Chord({0, 7});
    const tChordItem seventh = Chord({0, 4, 7, 10});
    using QuestionList::AllowedRootClasses;
    EXPECT_EQ(Classes(AllowedRootClasses(0, cMajor, 0, 0, triad)).size(), 12u);
    EXPECT_EQ(Classes(AllowedRootClasses(1, cMajor, 0, 0, triad)), (std::vector<int>{0, 2, 4, 5, 7, 9, 11}));
    EXPECT_EQ(Classes(AllowedRootClasses(2, cMajor, 0, 0, triad)), (std::vector<int>{0, 5, 7}));
    EXPECT_EQ(Classes(AllowedRootClasses(4, cMajor, 0, 0, triad)), (std::vector<int>{0}));
    EXPECT_EQ(Classes(AllowedRootClasses(4, cMajor, 7, 0, interval)), (std::vector<int>{5}));   // root + offset on the tonic
    // Mode 3: the root and the next tone lie in the key (a fifth: not on B).
    EXPECT_EQ(Classes(AllowedRootClasses(3, cMajor, 0, 0, interval)), (std::vector<int>{0, 2, 4, 5, 7, 9}));
    // Mode 5: the major triads of C major.
    EXPECT_EQ(Classes(AllowedRootClasses(5, cMajor, 0, 0, triad)), (std::vector<int>{0, 5, 7}));
    // Mode 6 with a triad falls back to 5; with two tones 6 -> 5 -> 3.
    EXPECT_EQ(AllowedRootClasses(6, cMajor, 0, 0, triad), AllowedRootClasses(5, cMajor, 0, 0, triad));
    EXPECT_EQ(AllowedRootClasses(6, cMajor, 0, 0, interval), AllowedRootClasses(3, cMajor, 0, 0, interval));
    // A dominant seventh fits only on G; an augmented triad nowhere, so mode 5 falls back to 3.
    EXPECT_EQ(Classes(AllowedRootClasses(6, cMajor, 0, 0, seventh)), (std::vector<int>{7}));
    const tChordItem augmented = Chord({0, 4, 8});
    EXPECT_EQ(AllowedRootClasses(5, cMajor, 0, 0, augmented), AllowedRootClasses(3, cMajor, 0, 0, augmented));
}

TEST(QuestionList, TheSameItemTwiceNeverGetsTheSameRoot)
{
    ToneIdRig<tExIntervalID> rig(2, {8});
    tExIntervalID& ex = rig.Ex();
    ex.NewQuestion();
    for (int i = 0; i < 20; ++i) {
        const int previous = ex.CurrentRoot;
        rig.Choose(ex.CurrentItem);
        ex.NewQuestion();
        ASSERT_TRUE(ex.QuestionPosed());
        EXPECT_EQ(ex.CurrentItem, 8);
        EXPECT_NE(ex.CurrentRoot, previous) << i;
    }
}

TEST(QuestionList, BagSizesInFreePracticeAndInALesson)
{
    ToneIdRig<tExIntervalID> rig(2, {8});
    tExIntervalID& ex = rig.Ex();
    EXPECT_EQ(ex.QuestionBag.size(), 2u);
    for (int i = 0; i < 10; ++i) {
        tQuestionPair pair;
        ASSERT_TRUE(ex.DrawPair(pair));
        EXPECT_EQ(pair.Item, 8);
        EXPECT_GE(ex.QuestionBag.size(), 1u);
        EXPECT_LE(ex.QuestionBag.size(), 2u);
    }

    ToneIdRig<tExIntervalID> lesson(2, {4, 5, 8}, 48, 72, 0b11);
    lesson.Ex().LessonRequiredCount = 20;
    lesson.Ex().ApplySetup();
    ASSERT_EQ(lesson.Ex().PlayChoices, (std::vector<std::uint8_t>{0, 1}));
    ASSERT_EQ(lesson.Ex().QuestionBag.size(), 24u);
    for (int item : {4, 5, 8})
        for (std::uint8_t choice : {0, 1})
            EXPECT_EQ(std::count(lesson.Ex().QuestionBag.begin(), lesson.Ex().QuestionBag.end(),
                                 tQuestionPair{static_cast<std::uint8_t>(item), choice}),
                      4);
}

TEST(QuestionList, WhenNoRootFitsTheQuestionIsNotPosed)
{
    ToneIdRig<tExIntervalID> rig(2, {8});
    tExIntervalID& ex = rig.Ex();
    ex.NewQuestion();
    rig.Choose(ex.CurrentItem);
    const int item = ex.CurrentItem;
    const int root = ex.CurrentRoot;
    const int plays = ex.PlayCount();
    const int signature = ex.EditList()->Key().Signature();
    const int answered = ex.AnsweredCount;
    const std::vector<int> question = {ex.QuestionVoice()->Item(0)->GetPitch(), ex.QuestionVoice()->Item(1)->GetPitch()};

    // Roots from an own block in which no tone is chosen.
    rig.chords->RootMode = 1;
    rig.chords->Record[kChRootMode] = 1;
    std::fill(rig.chords->Record.begin() + kChRootKey, rig.chords->Record.begin() + kChRootKey + 12, std::uint8_t{0});
    rig.chords->Record[kChRootKey + 14] = 1;
    ex.SetExerciseSetup(rig.setup.get());
    const std::size_t bag = ex.QuestionBag.size();
    rig.harness.host.boxes.clear();

    ex.NewQuestion();
    ASSERT_EQ(rig.harness.host.boxes.size(), 1u);
    EXPECT_EQ(rig.harness.host.boxes[0].message, LangText(9410));
    EXPECT_FALSE(ex.QuestionPosed());
    EXPECT_EQ(ex.CurrentItem, item);
    EXPECT_EQ(ex.CurrentRoot, root);
    EXPECT_EQ(ex.PlayCount(), plays);
    EXPECT_EQ(ex.EditList()->Key().Signature(), signature);
    EXPECT_EQ(ex.QuestionBag.size(), bag);   // the drawn pair went back
    EXPECT_EQ(ex.QuestionVoice()->Item(0)->GetPitch(), question[0]);
    EXPECT_EQ(ex.QuestionVoice()->Item(1)->GetPitch(), question[1]);
    EXPECT_TRUE(ex.WinState().Buttons[0].Enabled);
    EXPECT_FALSE(ex.WinState().Buttons[3].Enabled);
    EXPECT_EQ(ex.PlayReason, kPlayIdle);
    // Nothing can be handed in.
    ex.CheckAnswer();
    EXPECT_EQ(ex.AnsweredCount, answered);
}

TEST(QuestionList, AQuestionNeverPosedCannotBeHandedIn)
{
    ToneIdRig<tExIntervalID> rig(2, {8});
    tExIntervalID& ex = rig.Ex();
    rig.chords->RootMode = 1;
    std::fill(rig.chords->Record.begin() + kChRootKey, rig.chords->Record.begin() + kChRootKey + 12, std::uint8_t{0});
    rig.chords->Record[kChRootKey + 14] = 1;
    ex.SetExerciseSetup(rig.setup.get());
    ex.NewQuestion();
    EXPECT_EQ(rig.harness.host.boxes.size(), 1u);
    EXPECT_EQ(ex.QuestionVoice()->Count(), 0);
    ex.OnAnswerManagerEvent(rig.manager, mcAnswerChanged);
    EXPECT_EQ(ex.AnsweredCount, 0);
    EXPECT_EQ(ex.ScoreSum, 0);
}

TEST(QuestionList, RootWindowKeepsEveryToneAMidiPitch)
{
    ToneIdRig<tExIntervalID> rig(2, {13}, 120, 127);   // an octave near the top
    tExIntervalID& ex = rig.Ex();
    for (int i = 0; i < 10; ++i) {
        ex.NewQuestion();
        ASSERT_TRUE(ex.QuestionPosed());
        for (int t = 0; t < ex.QuestionVoice()->Count(); ++t)
            EXPECT_LE(ex.QuestionVoice()->Item(t)->GetPitch(), 127);
        rig.Choose(ex.CurrentItem);
    }
}

}  // namespace

TEST(QuestionList, IntervalsAreSpelledFromTheReferenceLetter)
{
    tChordItem minorSixth;
    minorSixth.count = 2;
    minorSixth.tones[0].pitch = 0;
    minorSixth.tones[1].pitch = 8;
    minorSixth.tones[1].accidental = atFlat;   // C-Ab
    EXPECT_EQ(QuestionList::IntervalSteps(minorSixth), 5);
    // Db4 (61, a flat) up a minor 6th is Bbb4 (69, a double flat), not an "Ab".
    EXPECT_EQ(QuestionList::SpellFromReference(61, atFlat, 69, 5), atDoubleFlat);
    // Ab3 up a minor 6th is Fb4.
    EXPECT_EQ(QuestionList::SpellFromReference(56, atFlat, 64, 5), atFlat);
    // Gb4 up a major 3rd is Bb4; C4 up a major 3rd is E4.
    EXPECT_EQ(QuestionList::SpellFromReference(66, atFlat, 70, 2), atFlat);
    EXPECT_EQ(QuestionList::SpellFromReference(60, atNoAccidental, 64, 2), atNoAccidental);
    // A3 up an octave is A4; F#4 down a major 3rd is D4.
    EXPECT_EQ(QuestionList::SpellFromReference(57, atNatural, 69, 7), atNoAccidental);
    EXPECT_EQ(QuestionList::SpellFromReference(66, atSharp, 62, 2), atNoAccidental);
    // Nothing short of a triple flat would do.
    EXPECT_EQ(QuestionList::SpellFromReference(60, atNoAccidental, 61, 0), atSharp);
    EXPECT_EQ(QuestionList::SpellFromReference(60, atNoAccidental, 65, 1), QuestionList::kNoSpelling);
}

// Interval identification names the tones entered after the first one as
// intervals from it: a perfect 4th above Gb is Cb, and the first tone
// entered again (its unison or octave) keeps its own letter.
TEST(QuestionList, TonesEnteredAfterTheFirstAreSpelledAsIntervalsFromIt)
{
    struct Case {
        int reference;
        tAccidentalType written;
        int tone;
        tAccidentalType spelled;
    };
    const Case cases[] = {
        {66, atFlat, 71, atFlat},                 // Gb up a perfect 4th: Cb, not B
        {66, atFlat, 61, atFlat},                 // Gb down a perfect 4th: Db
        {59, atNoAccidental, 59, atNoAccidental},   // B again: B, not Cb
        {59, atNoAccidental, 71, atNoAccidental},   // B an octave up: B
        {66, atFlat, 66, atFlat},                 // Gb again: Gb
        {61, atSharp, 73, atSharp},               // C# an octave up: C#
    };
    for (const Case& c : cases) {
        ToneIdRig<tExIntervalID> rig(2, {2, 6, 13});
        rig.Ex().NewQuestion();
        tCXEditVoice* edit = rig.Ex().EditVoice();
        edit->Clear();
        edit->AddNote(std::make_unique<tCXNoteEx>(c.reference, c.written, -1, 7));
        rig.Ex().OnAnswerManagerEvent(rig.manager, mcNoteInserted);
        EXPECT_EQ(rig.Ex().EditList()->Key().ChooseAccidental(c.tone), c.spelled) << c.reference << " -> " << c.tone;
    }
}
