/*
 * Checks what the layout of a tCXStaffVoice writes into its notes: start times, bar numbers, bar
 * lines, beams, stems, swung lengths, accents, hidden rests and stave indexes. The Song fixture
 * ties a voice to its own system and time signature, and its Build fills the voice from short
 * value codes. A tLayoutSuspender holds layout back while notes and flags are set, and the layout
 * runs when the outermost one goes out of scope. Plain fields such as SwingMode do not start a
 * layout by themselves, so tests set them before that point or call UpdateLayout. Each then
 * gathers one field across the notes for comparison.
 */
#include "music/voices.h"

#include <gtest/gtest.h>

namespace {

// A note by value code; pitch -1 makes a rest.
struct N {
    int pitch;
    int value;
    // The cases use 1 for a dotted note and 2 for a triplet note. Among the value codes 4 is a
    // quarter of 840 ticks, and each step up or down doubles or halves the length.
    int modifier = 0;
};

// A visible voice on one stave of its own system, laid out in one pass.
struct Song {
    explicit Song(int preset, std::uint8_t clef = kClefTreble)
    {
        ts.SetPreset(preset);
        system.AddStave(clef, false);
        voice.SetStaves(&system);
        voice.SetTimeSignature(&ts);
    }
    // Replaces the notes of the voice. When the caller holds a suspender of its own, the one here
    // ends without a layout, so the caller can still change the notes before the first pass.
    void Build(std::initializer_list<N> notes)
    {
        tLayoutSuspender suspend(voice);
        voice.Clear();
        for (const N& n : notes) {
            auto note = std::make_unique<tCXNoteEx>(n.pitch, atNoAccidental, -1, 7);
            note->SetNoteValue(n.value, n.modifier, n.pitch < 0);
            voice.AddNote(std::move(note));
        }
    }
    // Applies the function to the notes in voice order, so a whole row of values is compared at
    // once and a failure shows all of them.
    template <class F>
    std::vector<int> Each(F field) const
    {
        std::vector<int> out;
        for (const tCXNoteEx* note : voice)
            out.push_back(field(*note));
        return out;
    }

    // The voice keeps pointers to the time signature and the system. Members are destroyed in
    // reverse order, so declaring the voice last makes it go first, while both are still alive.
    tTimeSignature ts;
    tSystem system;
    tCXStaffVoice voice{true, 0, true, false, ""};
};

using V = std::vector<int>;

int Beam(const tCXNoteEx& n) { return static_cast<int>(n.BeamGroup); }
// The flag is separate from the beam group: in the row that opens with a rest it is expected on
// the 62, whose group is 0.
int Forward(const tCXNoteEx& n) { return n.GetFlag(kNoteFlagPartialBeamForward) ? 1 : 0; }

}  // namespace

TEST(StaffVoiceLayout, WithoutTimeSignatureBarsComeFromBarLines)
{
    Song song(0);
    {
        tLayoutSuspender suspend(song.voice);
        song.Build({{60, 4}, {62, 3}, {64, 4}, {65, 4}});
        // Without a metre these marks are the only source of bars. The bar number goes up on the
        // note after a mark, which gives bars 0, 1, 1 and 2.
        song.voice.GetNote(0)->SetBarlineAfter(1);
        song.voice.GetNote(2)->SetBarlineAfter(2);
        song.voice.GetNote(1)->BeamGroup = 7;
        song.voice.GetNote(1)->Accent = 5;
    }
    EXPECT_EQ(song.Each([](const tCXNoteEx& n) { return n.StartTicks; }), (V{0, 840, 1260, 2100}));
    EXPECT_EQ(song.Each([](const tCXNoteEx& n) { return n.BarNumber; }), (V{0, 1, 1, 2}));
    EXPECT_EQ(song.voice.GetNote(1)->BeamGroup, 7u);   // no beams, stems or accents without a metre
    EXPECT_EQ(song.voice.GetNote(1)->Accent, 5);
}

TEST(StaffVoiceLayout, ChordGroupingAdvancesOnlyAtGroupEnds)
{
    Song song(4);
    song.voice.ChordGrouping = true;
    {
        tLayoutSuspender suspend(song.voice);
        song.Build({{60, 4}, {64, 4}, {67, 5}, {72, 4}});
        // A note without GroupEnd does not move the clock, so 60 and 64 both start at 0. The end
        // of that group advances by a quarter to 840, and the half note 67 then advances by 1680
        // to 2520.
        song.voice.GetNote(1)->GroupEnd = true;
        song.voice.GetNote(2)->GroupEnd = true;
        song.voice.GetNote(3)->GroupEnd = true;
    }
    EXPECT_EQ(song.Each([](const tCXNoteEx& n) { return n.StartTicks; }), (V{0, 0, 840, 2520}));
}

TEST(StaffVoiceLayout, BarLinesFollowTheMetre)
{
    Song song(4);
    song.Build({{60, 5}, {62, 5}, {64, 4}, {65, 4}});
    EXPECT_EQ(song.Each([](const tCXNoteEx& n) { return n.BarNumber; }), (V{0, 0, 1, 1}));
    // Two half notes fill the 3360 ticks of a 4/4 bar, so the second one carries code 1. The last
    // note of the voice gets code 2 although its bar is only half full.
    EXPECT_EQ(song.Each([](const tCXNoteEx& n) { return n.BarlineCode; }), (V{0, 1, 0, 2}));
}

TEST(StaffVoiceLayout, BeamsFollowBeatGroupsAndBreakAtRests)
{
    struct Case {
        const char* name;
        int preset;
        std::vector<N> notes;
        V beams;
        V forward;   // empty: not checked
    };
    // Group 0 means no beam. A beat keeps its number even when its notes stay unbeamed, so the
    // beam after an eighth rest is group 2 and not 1. A sixteenth rest inside a beat does not end
    // the group: the notes on both sides stay in group 1, while the rest itself gets 0.
    const Case cases[] = {
        {"single eighth between quarters", 4, {{60, 4}, {62, 3}, {64, 4}}, {0, 0, 0}, {}},
        {"eighths by beat in 4/4", 4, {{60, 3}, {62, 3}, {64, 3}, {65, 3}}, {1, 1, 2, 2}, {}},
        {"eighths by dotted beat in 6/8", 6, {{60, 3}, {62, 3}, {64, 3}, {65, 3}, {67, 3}, {69, 3}},
         {1, 1, 1, 2, 2, 2}, {}},
        {"eighth rest breaks the beat", 4, {{60, 3}, {-1, 3}, {64, 3}, {65, 3}}, {0, 0, 2, 2}, {0, 0, 1, 0}},
        {"sixteenth rest inside a beam", 4, {{60, 2}, {-1, 2}, {64, 2}, {65, 2}}, {1, 0, 1, 1}, {1, 0, 1, 0}},
        {"rest opens the voice", 4, {{-1, 3}, {62, 3}, {64, 3}, {65, 3}}, {0, 0, 2, 2}, {0, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        Song song(c.preset);
        {
            tLayoutSuspender suspend(song.voice);
            song.Build({});
            for (const N& n : c.notes) {
                auto note = std::make_unique<tCXNoteEx>(n.pitch, atNoAccidental, -1, 7);
                note->SetNoteValue(n.value, n.modifier, n.pitch < 0);
                // The layout has to reset the group of rests and unbeamed notes too; otherwise the
                // 9 would remain where 0 is expected.
                note->BeamGroup = 9;   // stale values from an earlier pass
                song.voice.AddNote(std::move(note));
            }
        }
        EXPECT_EQ(song.Each(Beam), c.beams) << c.name;
        if (!c.forward.empty()) {
            EXPECT_EQ(song.Each(Forward), c.forward) << c.name;
        }
    }
}

TEST(StaffVoiceLayout, SingleNoteStemsByClef)
{
    struct Case {
        std::uint8_t clef;
        int pitch;
        bool down;
    };
    // In the treble, bass and alto rows a note on the middle line gets a stem down, and the next
    // natural note below it gets a stem up.
    const Case cases[] = {
        {kClefTreble, 71, true},           {kClefTreble, 69, false},          {kClefBass, 50, true},
        {kClefBass, 48, false},            {kClefAlto, 60, true},             {kClefAlto, 59, false},
        {kClefTrebleOctaveDown, 71, false}, {kClefTrebleOctaveDown, 83, true},
    };
    for (const Case& c : cases) {
        Song song(4, c.clef);
        song.Build({{c.pitch, 4}});
        EXPECT_EQ(song.voice.GetNote(0)->StemDown, c.down) << "clef " << int(c.clef) << " pitch " << c.pitch;
        EXPECT_EQ(song.voice.LastLayoutError(), tLayoutError::None);
    }

    Song rhythm(4, kClefRhythm);
    rhythm.Build({{60, 4}, {90, 4}});
    // The stem is turned by hand after the first pass. On another clef the second pass would work
    // out the direction from the pitch; pitch 90 keeps its stem up here for the same reason.
    rhythm.voice.GetNote(0)->StemDown = true;
    rhythm.voice.UpdateLayout();
    EXPECT_TRUE(rhythm.voice.GetNote(0)->StemDown);   // rhythm staves keep their stems
    EXPECT_FALSE(rhythm.voice.GetNote(1)->StemDown);
}

TEST(StaffVoiceLayout, BeamedAndTiedRunsShareOneStemDirection)
{
    struct Case {
        std::vector<N> notes;
        bool tieSecond;
        V down;
    };
    // A run takes its direction from the mean height of its notes, where y 20 is the middle line.
    // Pitch 60 lies at 50 and 84 at -20, so their mean is 15 and both stems go down, although 60
    // alone would point up. With 67 at 30 the mean is 40 and both go up.
    const Case cases[] = {
        {{{60, 3}, {84, 3}}, false, {1, 1}},            // mean 15 px: on or above the middle line
        {{{60, 3}, {67, 3}}, false, {0, 0}},            // mean 40 px
        {{{60, 4}, {84, 4}}, true, {1, 1}},             // a tie joins unbeamed notes
        {{{84, 4}, {60, 4}, {60, 4}}, false, {1, 0, 0}},  // no beam, no tie: each on its own
        {{{60, 4}, {84, 4}, {60, 4}, {60, 4}}, true, {1, 1, 0, 0}},   // the tie run ends with the tie
    };
    for (const Case& c : cases) {
        Song song(4);
        {
            tLayoutSuspender suspend(song.voice);
            song.Build({});
            for (const N& n : c.notes) {
                auto note = std::make_unique<tCXNoteEx>(n.pitch, atNoAccidental, -1, 7);
                note->SetNoteValue(n.value, n.modifier, false);
                song.voice.AddNote(std::move(note));
            }
            // Tied on a note joins it to the note before it. In the last row notes 0 and 1
            // therefore share a stem direction, and the two after them are decided separately.
            song.voice.GetNote(1)->Tied = c.tieSecond;
        }
        EXPECT_EQ(song.Each([](const tCXNoteEx& n) { return n.StemDown ? 1 : 0; }), c.down);
    }
}

TEST(StaffVoiceLayout, StaffIndexBeyondTheStavesIsReportedNotThrown)
{
    Song song(4);
    song.Build({{60, 4}, {80, 4}});
    // The two pitches give different directions, 0 and 1, so a failed layout that reset the stems
    // to one value would be noticed.
    const V before = song.Each([](const tCXNoteEx& n) { return n.StemDown ? 1 : 0; });
    song.voice.SetStaffIndex(5);
    song.voice.UpdateLayout();
    EXPECT_EQ(song.voice.LastLayoutError(), tLayoutError::StaffMissing);
    EXPECT_EQ(song.Each([](const tCXNoteEx& n) { return n.StemDown ? 1 : 0; }), before);

    // Changing the stem mode lays the voice out again by itself. Mode 1 points the stems down
    // without looking at a stave, so the index 5 that is still set no longer matters, and the
    // earlier error is cleared.
    song.voice.SetStemMode(1);   // fixed modes need no stave
    EXPECT_EQ(song.voice.LastLayoutError(), tLayoutError::None);
    EXPECT_EQ(song.Each([](const tCXNoteEx& n) { return n.StemDown ? 1 : 0; }), (V{1, 1}));
}

TEST(StaffVoiceLayout, SwingChangesPlaybackLengthsOnly)
{
    struct Case {
        int mode;
        std::vector<N> notes;
        V durations;
    };
    // What one note of a pair gains the other loses, so the sum stays the same. Mode 1 divides a
    // beat of two eighths 2 to 1 into 560 and 280, and mode 3 divides it 3 to 1 into 630 and 210.
    // A sixteenth before an eighth grows from 210 to 280, and the eighth shrinks from 420 to 350.
    // Mode 2 swings pairs of sixteenths, and quarters keep their 840.
    const Case cases[] = {
        {1, {{60, 4}, {62, 3}, {64, 3}, {65, 4}}, {840, 560, 280, 840}},
        {3, {{60, 4}, {62, 3}, {64, 3}, {65, 4}}, {840, 630, 210, 840}},
        {1, {{60, 2}, {62, 3}, {64, 4}}, {280, 350, 840}},
        {1, {{60, 3, 1}, {62, 2}, {64, 4}}, {560, 280, 840}},
        {2, {{60, 2}, {62, 2}, {64, 2}, {65, 2}}, {280, 140, 280, 140}},
        {0, {{60, 4}, {62, 3}, {64, 3}}, {840, 420, 420}},
    };
    for (const Case& c : cases) {
        Song song(4);
        song.voice.SwingMode = static_cast<std::uint8_t>(c.mode);
        song.Build({});
        {
            tLayoutSuspender suspend(song.voice);
            for (const N& n : c.notes) {
                auto note = std::make_unique<tCXNoteEx>(n.pitch, atNoAccidental, -1, 7);
                note->SetNoteValue(n.value, n.modifier, false);
                song.voice.AddNote(std::move(note));
            }
        }
        EXPECT_EQ(song.Each([](const tCXNoteEx& n) { return n.GetDurationTicks(); }), c.durations) << c.mode;
        V starts;
        int t = 0;
        for (const tCXNoteEx* n : song.voice) {
            starts.push_back(t);
            // Start times add up the written lengths from the table, not the swung ones. In the
            // first row the third note starts at 1260, although the playback length before it has
            // grown to 560.
            t += n->GetTableDurationTicks();
        }
        EXPECT_EQ(song.Each([](const tCXNoteEx& n) { return n.StartTicks; }), starts);
        // Laying out again does not swing twice.
        song.voice.UpdateLayout();
        EXPECT_EQ(song.Each([](const tCXNoteEx& n) { return n.GetDurationTicks(); }), c.durations) << c.mode;
    }

    Song reset(4);
    reset.voice.SwingMode = 1;
    reset.Build({{60, 4}, {62, 3}, {64, 3}});
    // Setting the field changes no note by itself. ApplySwing(true) then has to bring the swung
    // 560 and 280 back to 420 each.
    reset.voice.SwingMode = 0;
    reset.voice.ApplySwing(true);
    EXPECT_EQ(reset.Each([](const tCXNoteEx& n) { return n.GetDurationTicks(); }), (V{840, 420, 420}));
}

TEST(StaffVoiceLayout, AccentsByPosition)
{
    struct Case {
        const char* name;
        int preset;
        int swing;
        std::vector<N> notes;
        V accents;
    };
    // The pitch is the same throughout, so only position, length and metre can make a difference.
    // In the second row the quarter at 420 gets -1 and the eighth at 1260 gets -2, though both
    // start half a beat off. In 6/8 the two dotted beats stand out with 1 and 0. With swing the
    // weight moves off the beat: the note at 0 gets -1, the one at 420 gets 1 and the one at 630
    // gets 2.
    const Case cases[] = {
        {"quarters in 4/4", 4, 0, {{60, 4}, {60, 4}, {60, 4}, {60, 4}}, {0, -1, -1, -1}},
        {"off-beats in 4/4", 4, 0, {{60, 3}, {60, 4}, {60, 3}, {60, 5}}, {0, -1, -2, -1}},
        {"triplet", 4, 0, {{60, 3, 2}, {60, 3, 2}, {60, 3, 2}, {60, 4}}, {1, -1, 0, -1}},
        {"groups in 6/8", 6, 0, {{60, 3}, {60, 3}, {60, 3}, {60, 3}, {60, 3}, {60, 3}}, {1, -1, -1, 0, -1, -1}},
        {"swing positions", 4, 1, {{60, 3}, {60, 2}, {60, 2}, {60, 4}, {60, 5}}, {-1, 1, 2, 0, -1}},
    };
    for (const Case& c : cases) {
        Song song(c.preset);
        song.voice.SwingMode = static_cast<std::uint8_t>(c.swing);
        song.Build({});
        {
            tLayoutSuspender suspend(song.voice);
            for (const N& n : c.notes) {
                auto note = std::make_unique<tCXNoteEx>(n.pitch, atNoAccidental, -1, 7);
                note->SetNoteValue(n.value, n.modifier, false);
                song.voice.AddNote(std::move(note));
            }
        }
        EXPECT_EQ(song.Each([](const tCXNoteEx& n) { return n.Accent; }), c.accents) << c.name;
    }
}

TEST(StaffVoiceLayout, FillerRestsHiddenUnlessShown)
{
    Song song(4);
    {
        tLayoutSuspender suspend(song.voice);
        song.Build({{60, 4}, {-1, 4}, {-1, 5}});
        // Only the first rest is marked as filler. The second one stays visible, so being a rest
        // is not enough to be hidden.
        song.voice.GetNote(1)->SetFlag(kNoteFlagFillerRest, true);
    }
    EXPECT_TRUE(song.voice.GetNote(1)->GetFlag(kNoteFlagHidden));
    EXPECT_FALSE(song.voice.GetNote(2)->GetFlag(kNoteFlagHidden));
    song.voice.ShowFillerRests = true;
    // The layout has to clear the hidden flag as well as set it, since the earlier pass left it on
    // the note.
    song.voice.UpdateLayout();
    EXPECT_FALSE(song.voice.GetNote(1)->GetFlag(kNoteFlagHidden));
}

TEST(StaffVoiceLayout, GrandStaffSplitsBarByBar)
{
    Song song(4);
    // Turns the single stave into a braced pair, treble at index 0 and bass at index 1. The voice
    // itself stays on index 0.
    song.system.SetStaffKind(kStaffKindGrand);
    song.Build({{50, 4}, {70, 4}, {55, 4}, {64, 4},   // wide bar: the low notes go down
                {52, 6},                              // low bar: all of it goes down
                {-1, 5}, {59, 5},                     // low bar with a rest: the rest goes too
                {-1, 5}, {64, 5}});                   // high bar stays
    auto staves = [&song] { return song.Each([](const tCXNoteEx& n) { return n.StaveIndex; }); };
    // The split goes by bar numbers, so the voice must have been laid out first, which Build has
    // done. A bar that stays within one range moves as a whole and takes its rests along; only a
    // wide bar is divided note by note.
    song.voice.MapToStaves(song.system);
    EXPECT_EQ(staves(), (V{1, 0, 1, 0, 1, 1, 1, 0, 0}));

    // Without the split the notes all take the voice's own stave index, which also wipes out the
    // result of the earlier mapping.
    song.voice.GrandStaffSplit = false;
    song.voice.MapToStaves(song.system);
    EXPECT_EQ(staves(), (V{0, 0, 0, 0, 0, 0, 0, 0, 0}));

    song.voice.GrandStaffSplit = true;
    song.voice.SetStaffIndex(1);   // the bass half is not split again
    song.voice.MapToStaves(song.system);
    EXPECT_EQ(staves(), (V{1, 1, 1, 1, 1, 1, 1, 1, 1}));

    // The system has two staves, so index 4 does not exist and the notes keep their indexes. The
    // expected ones are left over from the mapping just before, which makes the order of these
    // steps matter.
    song.voice.SetStaffIndex(4);   // outside the system: left as it was
    song.voice.MapToStaves(song.system);
    EXPECT_EQ(staves(), (V{1, 1, 1, 1, 1, 1, 1, 1, 1}));
}
