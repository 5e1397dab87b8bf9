/*
 * Exercises note entry: cursor movement, inserting and replacing, tuplet completion, undo and the
 * rhythm voice that keeps bars filled with input rests. A cursor position is an index plus a flag
 * for either the gap before that note or the note itself, and this decides whether an insertion
 * adds or replaces. Layout runs after changes and may add or remove input rests, so some tests
 * suspend it to see the raw state. Tests that need bars attach a 4/4 time signature before they
 * set the bar count.
 */
#include "music/editvoice.h"

#include <gtest/gtest.h>

#include "music/tests/note_fixtures.h"

#include <vector>

namespace {

// A sequential edit voice on a 4/4 time signature.
struct EditFixture {
    // Holds just the time signature; each test makes its own voice and passes this object's
    // address to it. Declare the fixture before the voice so that it is destroyed last.
    EditFixture() { ts.SetPreset(4); }
    tTimeSignature ts;
};

}  // namespace

TEST(EditVoice, DefaultsSortAndRecordUndo)
{
    tCXEditVoice voice(true, "v");
    EXPECT_FALSE(voice.IsSequential());
    EXPECT_TRUE(voice.Sorted());
    EXPECT_TRUE(voice.UndoEnabled());
    ASSERT_NE(voice.UndoHistory(), nullptr);
    EXPECT_EQ(voice.UndoHistory()->MaxDepth(), 100);
    EXPECT_EQ(voice.InputMask(), 129);
    // Index 0 with the gap flag set is the place before the first note, which exists even in an
    // empty voice.
    EXPECT_EQ(voice.Cursor(), (tCursorPos{0, true}));

    tCXEditRhythmVoice rhythm(true);
    EXPECT_EQ(rhythm.InputMask(), 254);
    EXPECT_TRUE(rhythm.ShowRests());
}

TEST(EditVoice, CursorWalksGapsAndNotes)
{
    tCXEditVoice voice(true);
    voice.SetSequential(true);
    voice.AddNote(MakeNote(60));
    voice.AddNote(MakeNote(62));
    ASSERT_TRUE(voice.SetCursorPos({0, true}));

    // Two notes give five positions, gap, note, gap, note, gap; the starting one is not in this
    // list.
    const std::vector<tCursorPos> expected = {{0, false}, {1, true}, {1, false}, {2, true}};
    tCursorPos pos = voice.Cursor();
    for (const tCursorPos& want : expected) {
        ASSERT_TRUE(voice.StepForward(pos));
        EXPECT_EQ(pos, want);
    }
    EXPECT_FALSE(voice.StepForward(pos));
    // And back again to the start.
    for (auto it = expected.rbegin() + 1; it != expected.rend(); ++it) {
        ASSERT_TRUE(voice.StepBack(pos));
        EXPECT_EQ(pos, *it);
    }
    ASSERT_TRUE(voice.StepBack(pos));
    EXPECT_EQ(pos, (tCursorPos{0, true}));
    EXPECT_FALSE(voice.StepBack(pos));
}

TEST(EditVoice, MoveCursorCountsStepsMade)
{
    struct Case {
        bool noteByNote;
        tCursorPos from;
        int n;
        int made;
        tCursorPos to;
    };
    // The result is signed and counts the steps really made, so a move past either end stops
    // there. Asking for 10 from the first gap makes 4 with two notes. In note-by-note mode gaps
    // are skipped, and the same two notes allow one step at most.
    const Case cases[] = {
        {false, {0, true}, 10, 4, {2, true}},
        {false, {2, true}, -10, -4, {0, true}},
        {false, {1, false}, 1, 1, {2, true}},
        {false, {0, true}, 0, 0, {0, true}},
        {true, {0, false}, -1, 0, {0, false}},
        {true, {0, false}, 5, 1, {1, false}},
        {true, {1, false}, -3, -1, {0, false}},
    };
    for (const Case& c : cases) {
        tCXEditVoice voice(true);
        voice.SetSequential(true);
        voice.AddNote(MakeNote(60));
        voice.AddNote(MakeNote(62));
        voice.NoteByNoteCursor = c.noteByNote;
        ASSERT_TRUE(voice.SetCursorPos(c.from));
        EXPECT_EQ(voice.MoveCursor(c.n), c.made) << c.n;
        EXPECT_EQ(voice.Cursor(), c.to) << c.n;
    }
}

TEST(EditVoice, SetCursorPosAcceptsOnlyPositionsInTheVoice)
{
    tCXEditVoice voice(true);
    voice.SetSequential(true);
    voice.AddNote(MakeNote(60));
    voice.AddNote(MakeNote(62));
    struct Case {
        tCursorPos pos;
        bool valid;
    };
    // Index 2 equals the note count: valid as the gap behind the last note, invalid as a note.
    const Case cases[] = {{{2, false}, false}, {{2, true}, true}, {{-1, true}, false}, {{1, false}, true}, {{3, true}, false}};
    for (const Case& c : cases) {
        // Starting again from a known place makes it visible that a rejected position leaves the
        // cursor where it was.
        voice.SetCursorPos({0, true});
        EXPECT_EQ(voice.SetCursorPos(c.pos), c.valid) << c.pos.index << c.pos.gap;
        EXPECT_EQ(voice.Cursor(), c.valid ? c.pos : (tCursorPos{0, true}));
    }
}

TEST(EditVoice, InsertInGapAndReplaceOnNote)
{
    tCXEditVoice voice(true);
    voice.SetSequential(true);
    auto first = MakeNote(60);
    EXPECT_EQ(voice.InsertAtCursor(first), nullptr);
    // InsertAtCursor takes the pointer by reference and empties it once the voice owns the note.
    // The return value is the note that was displaced, or null when nothing was.
    EXPECT_EQ(first, nullptr);   // taken over
    EXPECT_EQ(voice.Cursor(), (tCursorPos{0, false}));

    auto replacement = MakeNote(65);
    // After the first insertion the cursor stands on the new note, not in a gap, so this one
    // replaces 60 and hands it back.
    std::unique_ptr<tCXNoteEx> replaced = voice.InsertAtCursor(replacement);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->GetPitch(), 60);
    EXPECT_EQ(Pitches(voice), (std::vector<int>{65}));

    // Moves to the gap behind the last note; without this the next note would replace 65.
    voice.CursorToEnd();
    auto second = MakeNote(67);
    voice.InsertAtCursor(second);
    EXPECT_EQ(Pitches(voice), (std::vector<int>{65, 67}));
    EXPECT_EQ(voice.Cursor(), (tCursorPos{1, false}));
}

TEST(EditVoice, SecondTripletGetsPositionTwoAndTheGroupIsCompleted)
{
    EditFixture f;
    tCXEditVoice voice(true);
    voice.SetSequential(true);
    voice.SetTimeSignature(&f.ts);
    auto t1 = MakeNote(60, 3, 2);
    voice.InsertAtCursor(t1);
    ASSERT_EQ(voice.Count(), 3);   // the layout completed the group with input rests
    EXPECT_EQ(voice.GetNote(0)->TupletPosition, 1);
    EXPECT_TRUE(IsInputRest(*voice.GetNote(1)));
    EXPECT_TRUE(IsInputRest(*voice.GetNote(2)));

    ASSERT_TRUE(voice.SetCursorPos({1, true}));
    auto t2 = MakeNote(62, 3, 2);
    voice.InsertAtCursor(t2);
    // The count stays at 3 because the new note takes the place of one of the filling rests,
    // leaving a single rest at position 3.
    ASSERT_EQ(voice.Count(), 3);
    EXPECT_EQ(voice.GetNote(1)->GetPitch(), 62);
    EXPECT_EQ(voice.GetNote(1)->TupletPosition, 2);
    EXPECT_TRUE(IsInputRest(*voice.GetNote(2)));
    EXPECT_EQ(voice.GetNote(2)->TupletPosition, 3);
}

TEST(EditVoice, AnInsertedTupletNoteFollowsThePreviousPosition)
{
    struct Case {
        int previousModifier;   // 2 triplet, 3 quintuplet, 0 plain
        int previousPosition;
        int expected;
    };
    // A previous note of the same kind below position 3 is continued by adding one, so -1 gives 0
    // and 2 gives 3. A full group, another tuplet kind or a plain note leads to position 1.
    const Case cases[] = {
        {2, -1, 0},   // no position counts as below the count
        {2, 0, 1},
        {2, 1, 2},
        {2, 2, 3},
        {2, 3, 1},    // the group is full: a new one starts
        {3, 1, 1},    // another tuplet kind
        {0, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.previousModifier << " at " << c.previousPosition);
        tCXEditVoice voice(true);
        voice.SetSequential(true);
        tLayoutSuspender suspend(voice);   // the raw insertion, before any repair
        auto previous = MakeNote(60, 3, c.previousModifier);
        previous->SetTupletPosition(c.previousPosition);
        voice.AddNote(std::move(previous));
        ASSERT_TRUE(voice.SetCursorPos({1, true}));
        auto triplet = MakeNote(62, 3, 2);
        voice.InsertAtCursor(triplet);
        ASSERT_EQ(voice.Count(), 2);
        EXPECT_EQ(voice.GetNote(1)->TupletPosition, c.expected);
    }
}

TEST(EditVoice, GroupOfOnlyInputRestsIsRemoved)
{
    tCXEditVoice voice(true);
    voice.SetSequential(true);
    {
        // The three rests and the note go in without layout. When this block ends the suspension
        // is lifted, and the group is dropped because none of its members is a real note.
        tLayoutSuspender suspend(voice);
        for (int position = 1; position <= 3; ++position) {
            auto rest = MakeNote(-1, 3, 2);
            rest->SetFlag(kNoteFlagInputRest, true);
            rest->SetTupletPosition(position);
            voice.AddNote(std::move(rest));
        }
        voice.AddNote(MakeNote(60));
    }
    EXPECT_EQ(Pitches(voice), (std::vector<int>{60}));
}

TEST(EditVoice, ClearThenUndoRestoresTheOrder)
{
    tCXEditVoice voice(true);
    voice.SetSequential(true);
    for (int pitch : {67, 60, 64})
        voice.AddNote(MakeNote(pitch));
    // Forgets the three additions, so clearing the voice is the one step left to undo and the
    // second Undo finds nothing.
    voice.ClearUndo();
    voice.Clear();
    EXPECT_TRUE(voice.IsEmpty());
    EXPECT_EQ(voice.Cursor(), (tCursorPos{0, true}));
    ASSERT_TRUE(voice.Undo());
    EXPECT_EQ(Pitches(voice), (std::vector<int>{67, 60, 64}));
    EXPECT_FALSE(voice.Undo());
}

TEST(EditVoice, SortingIsRecordedAndUndoneAsOneStep)
{
    tCXEditVoice voice(true);
    // A sequential voice keeps the order of entry, which gives the sorting below something to
    // change.
    voice.SetSequential(true);
    for (int pitch : {67, 60, 64})
        voice.AddNote(MakeNote(pitch));
    voice.ClearUndo();
    voice.SetSorted(true);
    EXPECT_EQ(Pitches(voice), (std::vector<int>{60, 64, 67}));
    ASSERT_EQ(voice.UndoHistory()->Count(), 1);
    ASSERT_TRUE(voice.Undo());
    EXPECT_EQ(Pitches(voice), (std::vector<int>{67, 60, 64}));
}

TEST(EditVoice, UndoOffFreesPushedCommands)
{
    tCXEditVoice voice(true);
    voice.SetUndoEnabled(false);
    // The voice takes ownership of the command even with undo off, and the history stays empty.
    voice.PushUndo(std::make_unique<tUndoTieNotes>(voice, 0, false));
    EXPECT_TRUE(voice.UndoHistory()->IsEmpty());
    EXPECT_FALSE(voice.Undo());
}

TEST(EditVoice, NoteInputModeDrivesLinkedMaskBit)
{
    tCXEditVoice voice(true);
    voice.SetInputMask(0x81);
    // Bit 7 goes off while note input mode is on and comes back when it ends, so 0x81 becomes 0x01
    // and then 0x81 again.
    voice.SetNoteInputMode(true);
    EXPECT_EQ(voice.InputMask(), 0x01);
    voice.SetNoteInputMode(false);
    EXPECT_EQ(voice.InputMask(), 0x81);
    voice.SetInputMask(0x01);   // bit 7 clear: not linked
    // The mask is 0x01 before this call just as it was before the earlier one, yet here it stays
    // 0x01. The link is therefore remembered from the last SetInputMask and not read from the
    // current bits.
    voice.SetNoteInputMode(false);
    EXPECT_EQ(voice.InputMask(), 0x01);
}

TEST(EditVoice, DebugTextShowsTheCursor)
{
    tCXEditVoice voice(true);
    voice.SetSequential(true);
    voice.AddNote(MakeNote(60));
    voice.SetCursorPos({1, true});
    std::string text;
    voice.DebugText("x", text);
    // The caret marks a gap; here it is the one behind the only note.
    EXPECT_EQ(text, "tCXEditVoice [x] - contents = 60 InputCursor = [^1]");
}

TEST(EditVoice, CopyTakesCursorAndChangeEvent)
{
    tCXEditVoice source(true);
    source.SetSequential(true);
    source.AddNote(MakeNote(60));
    source.AddNote(MakeNote(62));
    source.SetCursorPos({1, false});
    int events = 0;
    source.ChangeEvent = [&events](tCXEditVoice&, tCXNoteEx*, tListNotification) { ++events; };

    tCXEditVoice copy(true);
    copy.CopyFrom(&source);
    EXPECT_TRUE(copy.IsSequential());
    EXPECT_EQ(copy.Cursor(), (tCursorPos{1, false}));
    // The copy shares the source's handler and may have raised events while copying, so counting
    // starts afresh for the one addition below.
    events = 0;
    copy.AddNote(MakeNote(64));
    EXPECT_EQ(events, 1);
}

TEST(EditVoice, AddedNoteWithdrawsPreselections)
{
    tCXEditVoice voice(true);
    voice.SetSequential(true);
    auto pre = MakeNote(60);
    pre->Relation = qrPreselected;
    voice.AddNote(std::move(pre));
    auto withdrawn = MakeNote(62);
    withdrawn->Relation = qrPreselected;
    withdrawn->SetFlag(kNoteFlagInputRest, true);
    {
        tLayoutSuspender suspend(voice);
        voice.CursorToEnd();
        // The voice takes the raw pointer over, hence the release.
        voice.InsertNote(1, withdrawn.release());   // a withdrawn one is not a trigger
    }
    ASSERT_EQ(voice.Count(), 2);
    voice.AddNote(MakeNote(64));
    // Adding 64 removes 62, which is both preselected and an input rest; 60, preselected without
    // that flag, stays.
    EXPECT_EQ(Pitches(voice), (std::vector<int>{60, 64}));
}

TEST(EditRhythmVoice, TwoBarsOfFourFourHoldEightQuarterInputRests)
{
    EditFixture f;
    tCXEditRhythmVoice voice(true);
    voice.SetSequential(true);
    voice.SetTimeSignature(&f.ts);
    voice.SetBarCount(2);
    ASSERT_EQ(voice.Count(), 8);
    for (int i = 0; i < 8; ++i) {
        const tCXNoteEx* note = voice.GetNote(i);
        EXPECT_TRUE(IsInputRest(*note)) << i;
        // A quarter is 840 ticks, so four of them make a 4/4 bar of 3360. Bar numbers count from
        // 0: rests 0 to 3 are in bar 0, 4 to 7 in bar 1.
        EXPECT_EQ(note->GetTableDurationTicks(), 840) << i;
        EXPECT_EQ(note->BarNumber, i / 4) << i;
    }
    // The cursor stands on the first rest, not in the gap before it, so typing starts by
    // replacing.
    EXPECT_EQ(voice.Cursor(), (tCursorPos{0, false}));
}

TEST(EditRhythmVoice, WithoutTimeSignatureBarCountIsMinusOne)
{
    tCXEditRhythmVoice voice(true);
    voice.SetBarCount(2);
    // Without a time signature the length of a bar is unknown: the requested count is not kept and
    // no rests are made.
    EXPECT_EQ(voice.RhythmBarCount(), -1);
    EXPECT_TRUE(voice.IsEmpty());
}

TEST(EditRhythmVoice, NotesReplaceInputRestsAndHalfDoesNotFitLastBeat)
{
    EditFixture f;
    tCXEditRhythmVoice voice(true);
    voice.SetSequential(true);
    voice.SetTimeSignature(&f.ts);
    voice.SetBarCount(1);
    for (int i = 0; i < 3; ++i) {
        auto quarter = MakeNote(60 + i, 4);
        std::unique_ptr<tCXNoteEx> replaced = voice.InsertAtCursor(quarter);
        ASSERT_NE(replaced, nullptr) << i;
        EXPECT_TRUE(IsInputRest(*replaced));
        EXPECT_EQ(quarter, nullptr);
        // One step leads to the next rest without stopping in the gap between, which is how three
        // moves end on index 3.
        voice.MoveCursor(1);
    }
    ASSERT_EQ(voice.Count(), 4);
    EXPECT_EQ(Pitches(voice), (std::vector<int>{60, 61, 62, -1}));
    EXPECT_EQ(voice.Cursor(), (tCursorPos{3, false}));

    EXPECT_FALSE(voice.CanInsert(3, false, *MakeNote(65, 5)));
    auto halfNote = MakeNote(65, 5);
    // Null alone does not tell success from refusal, since an insertion into a gap returns it too.
    // Callers must look at their own pointer: empty means taken, still set means refused. Here a
    // half note needs 1680 ticks and the last beat has 840.
    EXPECT_EQ(voice.InsertAtCursor(halfNote), nullptr);
    EXPECT_NE(halfNote, nullptr);   // refused: still the caller's
    EXPECT_EQ(voice.Count(), 4);
}

TEST(EditRhythmVoice, HalfNoteTakesTwoBeatsAndTheBarStaysComplete)
{
    EditFixture f;
    tCXEditRhythmVoice voice(true);
    voice.SetSequential(true);
    voice.SetTimeSignature(&f.ts);
    voice.SetBarCount(1);
    auto half = MakeNote(60, 5);
    voice.InsertAtCursor(half);
    int ticks = 0;
    for (const tCXNoteEx* note : voice)
        ticks += note->GetTableDurationTicks();
    // The half note fills 1680 ticks and the input rests behind it make up the other 1680.
    EXPECT_EQ(ticks, 3360);
    EXPECT_EQ(voice.GetNote(0)->GetPitch(), 60);
    EXPECT_EQ(voice.BarCount(), 1);
}

TEST(EditRhythmVoice, ShowRestsHidesInputRests)
{
    EditFixture f;
    tCXEditRhythmVoice voice(true);
    voice.SetSequential(true);
    voice.SetTimeSignature(&f.ts);
    voice.SetBarCount(1);
    voice.SetShowRests(false);
    for (const tCXNoteEx* note : voice)
        EXPECT_TRUE(note->GetFlag(kNoteFlagHidden));
    voice.SetShowRests(true);
    for (const tCXNoteEx* note : voice)
        EXPECT_FALSE(note->GetFlag(kNoteFlagHidden));
}
