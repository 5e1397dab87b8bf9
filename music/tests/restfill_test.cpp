/*
 * Checks how spans of a staff voice are filled with rests, and how notes and rests are split,
 * joined, cut and transposed in it. PlanRests is tested first, as a pure step from a span to a
 * list of rests. The other tests build a Song, run an operation on its voice and compare what is
 * left as value, modifier and rest triples. Lengths are in ticks, 840 to a quarter and 3360 to a
 * 4/4 bar.
 */
#include "music/restfill.h"

#include <gtest/gtest.h>

#include "music/voices.h"

namespace {

using R = RestFill::tRestValue;

tTimeSignature Metre(int preset)
{
    tTimeSignature ts;
    ts.SetPreset(preset);
    return ts;
}

// value, modifier, rest
struct NV {
    int value;
    int modifier;
    bool rest;
    bool operator==(const NV&) const = default;
};

// googletest finds this through the namespace of NV, so the two must stay together. A dotted
// quarter rest, {4, 1, true}, prints as r4.1 in a failure message.
std::ostream& operator<<(std::ostream& os, const NV& n)
{
    return os << (n.rest ? "r" : "n") << n.value << "." << n.modifier;
}

struct Song {
    // The voice is handed the address of ts, so a Song has to stay where it was built.
    explicit Song(int preset) : ts(Metre(preset)) { voice.SetTimeSignature(&ts); }
    void Build(std::initializer_list<NV> notes, int pitch = 60)
    {
        tLayoutSuspender suspend(voice);
        for (const NV& n : notes) {
            // The conditional skips pitch++ for rests, so {q, qr, q} gets pitches 60, -1, 61.
            // Tests use the pitch to recognise a note after it has moved. Every call starts again
            // at its pitch argument.
            auto note = std::make_unique<tCXNoteEx>(n.rest ? -1 : pitch++, atNoAccidental, -1, 7);
            note->SetNoteValue(n.value, n.modifier, n.rest);
            voice.AddNote(std::move(note));
        }
    }
    std::vector<NV> Values() const
    {
        std::vector<NV> out;
        for (const tCXNoteEx* n : voice)
            out.push_back({n->NoteValue, n->Modifier, n->Rest});
        return out;
    }

    // Declared before voice, so it is destroyed after the voice that was given its address.
    tTimeSignature ts;
    tCXStaffVoice voice{true, 0, true, false, ""};
};

// One step in value doubles the length: 3 is an eighth (420 ticks), 4 a quarter (840), 5 a half
// (1680), 6 a whole (3360). Modifier 1 adds a dot.
constexpr NV q{4, 0, false};
constexpr NV h{5, 0, false};
constexpr NV w{6, 0, false};
constexpr NV e{3, 0, false};
constexpr NV qr{4, 0, true};
constexpr NV hr{5, 0, true};
constexpr NV er{3, 0, true};

}  // namespace

TEST(RestFill, PlansRestsAlongTheBeatGroups)
{
    struct Case {
        int preset;   // 0: no time signature
        int ticks;
        // In playing order, with the odd short piece first: 1120 ticks give 70 + 210 + 840.
        std::vector<R> rests;
        int unfilled;
    };
    const Case cases[] = {
        {4, 2520, {{4, 0}, {4, 0}, {4, 0}}, 0},     // 4/4 after a quarter: three quarters
        {4, 630, {{2, 0}, {3, 0}}, 0},              // no dotted rests in 4/4
        {6, 2520, {{4, 1}, {4, 1}}, 0},             // 6/8 bar: two dotted quarters
        {6, 1890, {{3, 1}, {4, 1}}, 0},
        {3, 1260, {{3, 0}, {4, 0}}, 0},             // 3/4 may dot, but only up to a group end
        {4, 0, {}, 0},
        {4, -5, {}, 0},
        // Tuplets leave tails shorter than a 32nd: a tuplet rest when one fits exactly.
        {4, 70, {{1, 2}}, 0},
        {4, 84, {{1, 3}}, 0},
        {4, 60, {{1, 4}}, 0},
        {4, 175, {{1, 2}, {1, 0}}, 0},
        {4, 1120, {{1, 2}, {2, 0}, {4, 0}}, 0},
        {4, 35, {}, 35},
        {4, 15, {}, 15},
        {4, 90, {}, 90},
        {4, 120, {{1, 0}}, 15},
        {0, 1260, {{3, 0}, {4, 0}}, 0},
    };
    for (const Case& c : cases) {
        const tTimeSignature ts = Metre(c.preset);
        // Starting from -1 shows that PlanRests sets the remainder even for spans of 0 or less,
        // where it plans nothing.
        int unfilled = -1;
        EXPECT_EQ(RestFill::PlanRests(&ts, c.ticks, unfilled), c.rests) << "preset " << c.preset << " ticks " << c.ticks;
        EXPECT_EQ(unfilled, c.unfilled) << "preset " << c.preset << " ticks " << c.ticks;
    }
}

// The table above fixes exact plans; this sweep checks that no time is lost or added under any
// preset. Rests and remainder must give back the span, as 105 + 15 give 120 in the table.
TEST(RestFill, EveryPlanAddsUpToTheSpan)
{
    for (int preset = 0; preset < kTimeSignaturePresetCount; ++preset) {
        const tTimeSignature ts = Metre(preset);
        for (int ticks = 1; ticks <= 8000; ticks += 5) {
            int unfilled = 0;
            const auto plan = RestFill::PlanRests(&ts, ticks, unfilled);
            int sum = unfilled;
            for (const R& r : plan) {
                const int d = NoteDef::DurationTableTicks(r.value, r.modifier);
                // A rest without a table length would add 0 and could slip through the sum, so it
                // stops the test here.
                ASSERT_GT(d, 0);
                sum += d;
            }
            ASSERT_EQ(sum, ticks) << "preset " << preset;
            if (ticks % 105 == 0) {
                ASSERT_EQ(unfilled, 0) << "preset " << preset << " ticks " << ticks;
            }
        }
    }
}

TEST(RestFill, FillInsertsRestsAndMovesTheIndex)
{
    Song song(4);
    song.Build({q});
    int index = 1;
    EXPECT_EQ(song.voice.FillWithRests(index, 2520, false, 1u << kNoteFlagInputRest), 0);
    // The index ends behind the last new rest: 1 plus three quarter rests is 4.
    EXPECT_EQ(index, 4);
    EXPECT_EQ(song.Values(), (std::vector<NV>{q, qr, qr, qr}));
    for (int i = 1; i < 4; ++i) {
        const tCXNoteEx* rest = song.voice.GetNote(i);
        EXPECT_EQ(rest->GetPitch(), -1);
        EXPECT_EQ(rest->ColourIndex, 7);
        EXPECT_TRUE(rest->GetFlag(kNoteFlagInputRest));
        EXPECT_TRUE(rest->GetFlag(kNoteFlagNew));
    }
    EXPECT_EQ(song.voice.LastNote()->BarlineCode, 2);   // laid out after the fill

    // A kept index puts every rest at the same place: the span fills from the bar start.
    Song kept(4);
    index = 0;
    // The plan for 630 ticks is a 16th, then an eighth. With both inserted at index 0, the later
    // one ends up in front, so the voice reads eighth, 16th.
    EXPECT_EQ(kept.voice.FillWithRests(index, 630, true, 0), 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(kept.Values(), (std::vector<NV>{er, {2, 0, true}}));

    index = 0;
    // No rest fits into 35 ticks, so the whole span is returned and the voice keeps its two rests.
    EXPECT_EQ(kept.voice.FillWithRests(index, 35, false, 0), 35);
    EXPECT_EQ(kept.voice.Count(), 2);
}

TEST(RestFill, SplitAtTickMovesMusicIntoTheNextBar)
{
    Song song(4);
    song.Build({q, q, q, q});
    song.voice.GetNote(1)->Tied = true;
    // The split puts in 3360 ticks of rest: three quarters finish the first bar and one leads the
    // second up to tick 840. The moved note keeps its place within the bar.
    song.voice.SplitAtTick(840);
    EXPECT_EQ(song.Values(), (std::vector<NV>{q, qr, qr, qr, qr, q, q, q}));
    const tCXNoteEx* moved = song.voice.GetNote(5);
    EXPECT_EQ(moved->GetPitch(), 61);
    // Rests now stand between this note and the one before, so its tie has to go.
    EXPECT_FALSE(moved->Tied);
    EXPECT_EQ(moved->StartTicks, 3360 + 840);
    EXPECT_EQ(moved->BarNumber, 1);

    song.voice.SplitAtTick(1000);   // no note starts there
    EXPECT_EQ(song.voice.Count(), 8);

    Song atBar(4);
    atBar.Build({h, h});
    atBar.voice.SplitAtTick(0);
    EXPECT_EQ(atBar.Values(), (std::vector<NV>{qr, qr, qr, qr, h, h}));
}

// A note and the rests behind it become one note if their sum is a single note value: 840 + 420 =
// 1260 is a dotted quarter. If not, the group stays as it was. The sum stops at the barline.
TEST(RestFill, AbsorbingRestsMakesOneLongerNote)
{
    struct Case {
        const char* name;
        std::vector<NV> before;
        std::vector<NV> after;
    };
    const Case cases[] = {
        {"quarter and quarter rest", {q, qr, h}, {h, h}},
        {"quarter and eighth rest", {q, er, e, h}, {{4, 1, false}, e, h}},
        {"no note value for 2100 ticks", {q, qr, er, e, q}, {q, qr, er, e, q}},
        {"leading rests stay", {qr, q, h}, {qr, q, h}},
        {"runs end at the bar", {h, q, qr, qr, qr, h}, {h, h, qr, qr, h}},
    };
    for (const Case& c : cases) {
        Song song(4);
        song.Build({});
        {
            tLayoutSuspender suspend(song.voice);
            for (const NV& n : c.before)
                song.Build({n});
        }
        // Switched off by hand, so that the LayoutOn check below shows AbsorbFollowingRests
        // switching it on again.
        song.voice.SetLayoutOn(false);
        song.voice.AbsorbFollowingRests();
        EXPECT_EQ(song.Values(), c.after) << c.name;
        EXPECT_TRUE(song.voice.LayoutOn()) << c.name;
        for (const tCXNoteEx* n : song.voice)
            EXPECT_EQ(n->ExplicitDuration, -1) << c.name;
    }
}

// In the barline row two quarter rests lie on each side of the barline, so they give two half
// rests and not a whole one. Five eighth rests are 2100 ticks, which no single value covers, so
// they come back as 420 + 840 + 840.
TEST(RestFill, MergingRestsJoinsRunsWithinABar)
{
    const NV dhr{5, 1, true};
    const NV wr{6, 0, true};
    const NV tr{3, 2, true};   // eighth-triplet rest
    struct Case {
        const char* name;
        int preset;
        std::vector<NV> before;
        std::vector<NV> after;
    };
    const Case cases[] = {
        {"two quarter rests", 4, {qr, qr, h}, {hr, h}},
        {"a whole bar", 4, {qr, qr, qr, qr}, {wr}},
        {"dotted half", 4, {qr, hr, q}, {dhr, q}},
        {"runs end at the bar", 4, {h, qr, qr, qr, qr, h}, {h, hr, hr, h}},
        {"notes break a run", 4, {qr, q, qr, q}, {qr, q, qr, q}},
        {"six eighths: a dotted half", 4, {q, er, er, er, er, er, er}, {q, dhr}},
        {"no single value: refilled along the beats", 4, {q, er, er, er, er, er, e}, {q, er, qr, qr, e}},
        {"tuplet rests stay", 4, {tr, tr, tr, qr, h}, {tr, tr, tr, qr, h}},
    };
    for (const Case& c : cases) {
        Song song(c.preset);
        song.Build({});
        {
            tLayoutSuspender suspend(song.voice);
            for (const NV& n : c.before)
                song.Build({n});
        }
        // Start ticks are worked out anew before both readings. Build is called once per note
        // here, which gives every note pitch 60, so the start is what tells them apart.
        song.voice.ComputeStartTicks();
        std::vector<std::pair<int, int>> notes;   // (start, pitch) of the notes, which must not move
        for (const tCXNoteEx* n : song.voice)
            if (!n->Rest)
                notes.emplace_back(n->StartTicks, n->GetPitch());
        song.voice.MergeRests();
        EXPECT_EQ(song.Values(), c.after) << c.name;
        song.voice.ComputeStartTicks();
        std::vector<std::pair<int, int>> moved;
        for (const tCXNoteEx* n : song.voice)
            if (!n->Rest)
                moved.emplace_back(n->StartTicks, n->GetPitch());
        EXPECT_EQ(moved, notes) << c.name;
    }
}

// A long note keeps one beat and leaves the remainder to rests: a whole note sounds for 840 ticks
// and rests for 2520. The beat depends on the metre, so in preset 6 a dotted half keeps 1260 of
// its 2520 ticks.
TEST(RestFill, LongNotesAreCutToOneBeat)
{
    struct Case {
        int preset;
        std::vector<NV> before;
        std::vector<NV> after;
        int beat;
    };
    const NV dq{4, 1, false};
    const NV dqr{4, 1, true};
    const Case cases[] = {
        {4, {w}, {q, qr, qr, qr}, 840},
        {6, {{5, 1, false}}, {dq, dqr}, 1260},
        {4, {{5, 1, false}, q}, {q, qr, qr, q}, 840},
        {4, {{6, 0, true}, e}, {{6, 0, true}, e}, 840},   // rests are not cut
        {2, {{6, 1, false}}, {q, qr, qr, qr, qr, qr}, 840},
    };
    for (const Case& c : cases) {
        Song song(c.preset);
        song.Build({});
        for (const NV& n : c.before)
            song.Build({n});
        song.voice.SetLayoutOn(false);
        song.voice.SplitLongNotes();
        EXPECT_EQ(song.Values(), c.after) << "preset " << c.preset;
        EXPECT_TRUE(song.voice.LayoutOn());
        const tCXNoteEx* first = song.voice.GetNote(0);
        // One row starts with a whole rest, which keeps its full length and so has no beat to
        // compare.
        if (!first->Rest) {
            EXPECT_EQ(first->GetDurationTicks(), c.beat);
        }
    }
}

TEST(RestFill, TransposeRespellsFromTheScaleDegree)
{
    // The voice refers to its key by address, so both keys are declared before song and outlive
    // it.
    tKey cMajor(0);
    tKey dMajor(2);
    Song song(4);
    song.Build({q, q, q, qr, q});
    const int pitches[] = {60, 65, 71, -1, 126};
    for (int i = 0; i < 5; ++i) {
        tCXNoteEx* note = song.voice.GetNote(i);
        note->SetPitch(pitches[i]);
        // Degrees are taken in C major before the key changes, and the new spelling follows from
        // them: B, 71, is the seventh degree, so at 73 it becomes the seventh of D major, C sharp
        // and not D flat.
        cMajor.AssignNoteDegree(*note);
    }
    tCXNoteEx* chord = song.voice.GetNote(0);
    chord->ChordRoot = 71;   // a slash chord with its root on B
    chord->RootDegree = 6;

    song.voice.SetKey(&dMajor);
    song.voice.Transpose(2);
    struct Expect {
        int pitch;
        tAccidentalType accidental;
    };
    // 126 + 2 would pass the highest MIDI pitch, so the last note stops at 127. The rest keeps its
    // -1.
    const Expect expected[] = {{62, atNoAccidental}, {67, atNoAccidental}, {73, atSharp}, {-1, atNoAccidental},
                               {127, atNoAccidental}};
    for (int i = 0; i < 5; ++i) {
        tCXNoteEx* note = song.voice.GetNote(i);
        EXPECT_EQ(note->GetPitch(), expected[i].pitch) << i;
        if (i < 3) {
            EXPECT_EQ(note->GetAccidental().GetType(), expected[i].accidental) << i;
        }
    }
    EXPECT_TRUE(song.voice.GetNote(3)->Rest);
    EXPECT_EQ(chord->ChordRoot, 73);
    EXPECT_EQ(chord->GetRootAccidental().GetType(), atSharp);
    EXPECT_EQ(song.voice.Key(), &dMajor);

    // Far down, pitches stop at 0 instead of turning into rests or unpitched notes.
    song.voice.Transpose(-200);
    EXPECT_EQ(song.voice.GetNote(1)->GetPitch(), 0);
    EXPECT_FALSE(song.voice.GetNote(1)->Unpitched);
    EXPECT_FALSE(song.voice.GetNote(1)->Rest);
}
