/*
 * Checks single voices: sorting, range queries, names, lookup by bar or tick, copying, and how
 * often a change lays the voice out again. Plain voices are enough for the note container tests,
 * while staff voices bring in the beat unit, time signature and layout. A counting subclass makes
 * layout passes visible, so a test can tell one pass for a whole operation from one pass per note.
 * Where a voice is given a time signature it keeps a pointer, so the signature is declared first
 * and outlives it.
 */
#include "music/voices.h"

#include <gtest/gtest.h>

#include "music/tests/note_fixtures.h"

namespace {

// Counts layout passes so that tests can see bulk operations run one.
class CountingVoice : public tCXStaffVoice {
public:
    using tCXStaffVoice::tCXStaffVoice;
    // The base call keeps the real layout running, so the voice behaves as usual while it is
    // counted. The counter is never reset here; tests set it to 0 before the step they measure.
    void UpdateLayout() override
    {
        ++passes;
        tCXStaffVoice::UpdateLayout();
    }
    int passes = 0;
};

}  // namespace

TEST(Voice, SortRangeOrdersByPitchThenString)
{
    struct Case {
        bool descending;
        std::vector<std::pair<int, int>> notes;   // pitch, string
        std::vector<int> strings;                 // string order after sorting
    };
    const Case cases[] = {
        {false, {{64, 1}, {60, 2}, {64, 0}, {55, 3}}, {3, 2, 0, 1}},
        {true, {{64, 1}, {60, 2}, {64, 3}, {55, 0}}, {3, 1, 2, 0}},
    };
    for (const Case& c : cases) {
        tCXVoice voice(true);
        voice.Descending = c.descending;
        for (const auto& [pitch, string] : c.notes)
            voice.AddNote(MakeNote(pitch, 4, 0, string));
        // Bounds outside the voice are cut to its ends, so -3 to 99 means all four notes. The
        // result tells whether the order changed, which is why the second call returns false.
        EXPECT_TRUE(voice.SortRange(-3, 99));
        std::vector<int> strings;
        for (const tCXNoteEx* note : voice)
            strings.push_back(note->GetStringIndex());
        EXPECT_EQ(strings, c.strings) << "descending " << c.descending;
        EXPECT_FALSE(voice.SortRange(0, 99));   // already sorted
    }
}

TEST(Voice, SortedVoiceResortsOnUnmarkedAdds)
{
    tCXVoice voice(true);
    voice.AddNote(MakeNote(67));
    voice.AddNote(MakeNote(60));
    // Switching sorting on sorts the notes already there, not just later ones.
    voice.SetSorted(true);
    EXPECT_EQ(Pitches(voice), (std::vector<int>{60, 67}));
    voice.AddNote(MakeNote(64));
    EXPECT_EQ(Pitches(voice), (std::vector<int>{60, 64, 67}));
    auto marked = MakeNote(50);
    marked->SetMarked(true);
    voice.AddNote(std::move(marked));
    // A marked note does not set off a sort, so 50 stays at the end although it is the lowest
    // pitch.
    EXPECT_EQ(Pitches(voice), (std::vector<int>{60, 64, 67, 50}));
}

TEST(Voice, RangeQueries)
{
    tCXVoice empty(true);
    int high = 0;
    int low = 0;
    empty.GetPitchRange(high, low);
    EXPECT_EQ(high, -1);
    EXPECT_EQ(low, -1);
    EXPECT_EQ(empty.LowestNoteValue(), 0);
    EXPECT_EQ(empty.BarCount(), 0);
    EXPECT_EQ(empty.DurationTicksOfRange(0, 5), 0);

    tCXVoice voice(true);
    voice.AddNote(MakeNote(62, 4));
    // The rest is left out of the pitch range, where its -1 would otherwise be the lowest value,
    // but it does count for the lowest note value: the 3 expected below is its own.
    voice.AddNote(MakeNote(-1, 3));      // rest: no pitch
    voice.AddNote(MakeNote(71, 5, 1));
    // The bar count is read from the last note as its bar number plus one, so 2 gives 3 bars.
    voice.LastNote()->BarNumber = 2;
    voice.GetPitchRange(high, low);
    EXPECT_EQ(high, 71);
    EXPECT_EQ(low, 62);
    EXPECT_EQ(voice.LowestPitch(), 62);
    // The highest pitch sits above the lowest, which takes the low 8 bits: 71 * 256 + 62 = 18238.
    EXPECT_EQ(voice.PitchRangePacked(), (71 << 8) | 62);
    EXPECT_EQ(voice.LowestNoteValue(), 3);
    EXPECT_EQ(voice.BarCount(), 3);

    struct Case {
        int first, last, ticks;
    };
    // A negative first index starts at 0, a last index of -1 or past the end means the last note,
    // and a range that ends before it starts gives 0. The dotted half is 1680 + 840 = 2520 ticks,
    // so {1, -1} gives 420 + 2520 = 2940.
    const Case cases[] = {{0, 2, 840 + 420 + 2520}, {-4, 0, 840}, {1, -1, 420 + 2520}, {1, 99, 2940}, {2, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(voice.DurationTicksOfRange(c.first, c.last), c.ticks) << c.first << ".." << c.last;
}

TEST(Voice, DebugTextNamesClassAndVoice)
{
    tCXStaffVoice voice(true);
    std::string text;
    voice.DebugText("", text);
    EXPECT_EQ(text, "tCXStaffVoice is empty.");
    voice.AddNote(MakeNote(60));
    voice.DebugText("top", text);
    // Searching backwards from position 0 tests only for a matching start, so the listing after it
    // is free to change. It also shows that the second call replaced the earlier text.
    EXPECT_EQ(text.rfind("tCXStaffVoice [top] - contents = ", 0), 0u) << text;
}

TEST(Voice, AddToneItemUnpacksTheSymbol)
{
    tCXVoice voice(true);
    tCXNoteEx* note = voice.AddToneItem({62, atFlat, 3, cqMi7});
    ASSERT_EQ(voice.Count(), 1);
    EXPECT_EQ(note->GetPitch(), 62);
    EXPECT_EQ(note->GetAccidental().GetType(), atFlat);
    EXPECT_EQ(note->ChordTypeIndex, 3u);
    EXPECT_EQ(note->GetChordQuality(), cqMi7);
}

TEST(StaffVoice, BeatUnitGivesDurationToNotesWithoutValue)
{
    tCXStaffVoice voice(true);
    voice.AddNote(MakeNote(60, 0));
    // A note value of 0 takes its length from the voice's beat unit. Changing the unit to 3 must
    // therefore update notes already in the voice, here from 840 to 420.
    EXPECT_EQ(voice.GetNote(0)->GetDurationTicks(), 840);   // added: quarter beat unit
    voice.SetBeatUnit(3);
    EXPECT_EQ(voice.GetNote(0)->GetDurationTicks(), 420);
    voice.AddNote(MakeNote(62, 4));
    EXPECT_EQ(voice.GetNote(1)->ExplicitDuration, -1);   // a valued note keeps its table length
}

TEST(StaffVoice, VoiceNamesByKind)
{
    VoicesUnit::SetVoiceKindName(3, "Soprano");
    tCXStaffVoice voice(true);
    voice.Name = "Own";
    struct Case {
        int kind;
        std::string name;
    };
    // Kind 0 gives no name, kind 1 the voice's own, and other kinds look in the shared table,
    // where a kind without an entry gives an empty name.
    const Case cases[] = {{0, ""}, {1, "Own"}, {3, "Soprano"}, {9, ""}};
    for (const Case& c : cases) {
        voice.NameKind = static_cast<std::uint8_t>(c.kind);
        // A text left over from before shows that an empty result is really written.
        std::string name = "x";
        voice.GetVoiceName(name);
        EXPECT_EQ(name, c.name) << c.kind;
    }
    // The table is shared by all voices, so the entry is cleared again to keep other tests
    // independent of this one.
    VoicesUnit::SetVoiceKindName(3, "");
}

TEST(StaffVoice, FindNotesByBarAndTick)
{
    tTimeSignature ts;
    ts.SetPreset(3);   // 3/4
    tCXStaffVoice voice(true);
    voice.SetTimeSignature(&ts);
    // A 3/4 bar has 2520 ticks, which the first half and quarter fill exactly, so bar 1 begins
    // with note 2 at tick 2520.
    for (const int value : {5, 4, 4, 5})   // half, quarter | quarter, half
        voice.AddNote(MakeNote(60, value));
    EXPECT_EQ(voice.FindNoteByBar(1), 2);
    EXPECT_EQ(voice.FindNoteByBar(2), -1);
    EXPECT_EQ(voice.FindNoteAtTick(2520), 2);
    // Only the exact start of a note matches: tick 2000 lies inside the quarter that starts at
    // 1680.
    EXPECT_EQ(voice.FindNoteAtTick(2000), -1);
    EXPECT_EQ(voice.FindNoteAtTick(9999), -1);
}

TEST(StaffVoice, AssignCopiesDisplayStateButNotTheName)
{
    tCXStaffVoice source(true, 5, true, false, "src");
    source.Name = "Melody";
    source.SwingMode = 1;
    source.ChordGrouping = true;
    source.SetStemMode(1);
    source.SetStaffIndex(2);
    source.LeadSheetMark = true;
    source.SetBeatUnit(3);
    source.AddNote(MakeNote(64));
    source.AddNote(MakeNote(60));
    source.SetSorted(true);

    CountingVoice copy(true);
    copy.Assign(&source);
    // Copying two notes and all settings must end in a single layout pass, with layout switched on
    // again afterwards.
    EXPECT_EQ(copy.passes, 1);
    EXPECT_TRUE(copy.Visible());
    EXPECT_EQ(copy.SwingMode, 1);
    EXPECT_TRUE(copy.ChordGrouping);
    EXPECT_EQ(copy.StemMode(), 1);
    EXPECT_EQ(copy.StaffIndex(), 2);
    EXPECT_TRUE(copy.LeadSheetMark);
    EXPECT_EQ(copy.BeatUnit(), 3);
    EXPECT_TRUE(copy.Sorted());
    EXPECT_EQ(copy.Kind, 5);
    EXPECT_EQ(copy.Name, "");
    EXPECT_EQ(Pitches(copy), (std::vector<int>{60, 64}));
    EXPECT_TRUE(copy.LayoutOn());
}

TEST(StaffVoice, BulkOperationsRunTheLayoutOnce)
{
    tTimeSignature ts;
    ts.SetPreset(4);
    CountingVoice voice(true);
    voice.SetTimeSignature(&ts);
    // Counting starts here so that a pass caused by setting the time signature is left out.
    voice.passes = 0;
    {
        // Leaving the block ends the suspension and runs the one pass owed for all eight notes.
        tLayoutSuspender suspend(voice);
        for (int i = 0; i < 8; ++i)
            voice.AddNote(MakeNote(60 + i, 6));
    }
    EXPECT_EQ(voice.passes, 1);

    struct Op {
        const char* name;
        void (*run)(tCXStaffVoice&);
    };
    // The operations run in turn on the same voice, each working on what the one before left
    // behind. Clear comes last because the others need notes.
    const Op ops[] = {
        {"SplitLongNotes", [](tCXStaffVoice& v) { v.SplitLongNotes(); }},
        {"Transpose", [](tCXStaffVoice& v) { v.Transpose(2); }},
        {"AbsorbFollowingRests", [](tCXStaffVoice& v) { v.AbsorbFollowingRests(); }},
        {"MergeRests", [](tCXStaffVoice& v) { v.MergeRests(); }},
        {"SplitAtTick", [](tCXStaffVoice& v) { v.SplitAtTick(3360); }},
        {"FillWithRests", [](tCXStaffVoice& v) { int i = 0; (void)v.FillWithRests(i, 3360, false, 0); }},
        {"Clear", [](tCXStaffVoice& v) { v.Clear(); }},
    };
    for (const Op& op : ops) {
        voice.passes = 0;
        op.run(voice);
        EXPECT_EQ(voice.passes, 1) << op.name;
    }
}
