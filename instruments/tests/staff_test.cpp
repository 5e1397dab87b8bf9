/*
 * Tests the staff control from zoom and margins through layout, pointer input and drawing to
 * scrolling and overlays. Most tests add notes to a fixture, run Layout() or Render(), and compare
 * the positions stored in notes, bars, staves and labels, or the recorded lines, shapes and texts.
 * Y grows downwards, so "above" means a smaller value. Pointer tests add the corner of
 * InteriorRect() to sheet positions to get control positions. Tests that connect a local manager
 * take it off again before it goes out of scope.
 */
#include "instruments/staffcontrol.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "instruments/tests/recording_manager.h"
#include "instruments/tests/staff_fixture.h"
#include "music/labels.h"
#include "platform/langtexts.h"

namespace {

using Shape = tRecordingCanvas::ShapeCall::tKind;

}  // namespace

// ---- control ----------------------------------------------------------------

TEST(StaffControl, ZoomGivesTheStepWithinItsLimits)
{
    tStaffFixture f;
    struct Case { int zoom, step; };
    // The step is a tenth of the zoom, rounded down, between 5 and 30: 40 would give 4 and is
    // raised to 5, 350 would give 35 and is cut to 30, and 155 gives 15.
    for (const Case c : {Case{40, 5}, Case{350, 30}, Case{100, 10}, Case{155, 15}}) {
        f.staff.SetZoom(c.zoom);
        EXPECT_EQ(f.staff.Step(), c.step) << c.zoom;
        // The list's sheet has to get the same step, since positions are worked out from it.
        EXPECT_EQ(f.list.Sheet().StaffSpacing(), c.step);
    }
    f.Layout();
    f.staff.SetZoom(159);   // the same step: nothing to lay out again
    // The loop ended at 155, and 159 div 10 is 15 as well, so the finished layout stays finished.
    EXPECT_EQ(f.staff.PendingLayout(), 4);
}

TEST(StaffControl, RangeFollowsTheMarginsAndAvoidsBlackKeys)
{
    tStaffFixture f;
    f.list.System().GetStave(0)->SetBottomMarginPixels(140);   // 14 steps
    EXPECT_EQ(f.staff.LowestPitch(), 21);
    // 76 + 24 x 30 div 70 = 86, a D: white; 5 more pixels give 87 (D#), lowered.
    f.list.System().GetStave(0)->SetTopMarginPixels(30);
    EXPECT_EQ(f.staff.HighestPitch(), 86);
    // 24 x 33 div 70 is 11, and 76 + 11 = 87 is a black key, so the result goes back down to 86.
    f.list.System().GetStave(0)->SetTopMarginPixels(33);
    EXPECT_EQ(f.staff.HighestPitch(), 86);
}

TEST(StaffControl, MissingFontLeavesNoRenderer)
{
    tStaffFixture f;
    f.staff.SetFontsFolder(StaffFontsFolder(false));
    // The fixture has already loaded a renderer. A failed load must drop it and reset the style,
    // not go on with the former font.
    EXPECT_FALSE(f.staff.SetMusicFont(2));
    EXPECT_EQ(f.staff.MusicFontStyle(), 0);
    EXPECT_EQ(f.staff.Renderer(), nullptr);
    f.Add(64);
    f.Render();   // steps needing the renderer are skipped
    EXPECT_TRUE(f.canvas.texts.empty());
}

TEST(StaffControl, PitchRangeMessageFitsMarginsOnlyWithADragToneManager)
{
    tStaffFixture f;
    f.Add(64);
    f.Layout();
    // The margin is noted after a layout, so the growth below comes from the pitch range and not
    // from placing the note.
    const int top = f.Stave().TopMarginPct();
    f.manager.SetPitchRange(40, 100);   // broadcasts 35
    EXPECT_GT(f.Stave().TopMarginPct(), top);

    tStaffFixture g;
    // This manager is connected to the same kind of list but is no drag-tone manager, so the same
    // message must leave the margins alone.
    tCXStandaloneManager viewer;
    viewer.SetVoiceList(&g.list);
    g.staff.SetInstrumentManager(&viewer);
    g.Add(64);
    g.Layout();
    const int before = g.Stave().TopMarginPct();
    g.staff.HandleMessage(viewer, imPitchRangeChanged, {});
    EXPECT_EQ(g.Stave().TopMarginPct(), before);
    // The viewer is destroyed before the fixture, so the staff has to let go of it here.
    g.staff.SetInstrumentManager(nullptr);
}

// ---- layout ---------------------------------------------------------------------

TEST(StaffLayout, SpacingModesAndTheShortNoteUnit)
{
    tStaffFixture f(2000);
    // Makes the quarter note the shortest value of the sheet, and so the unit the widths are
    // measured in.
    f.list.Sheet().SetShortestNoteValue(4);
    tCXNoteEx* quarter = f.Add(64, 4);
    tCXNoteEx* half = f.Add(65, 5);
    f.Add(67, 4);
    f.staff.SetNoteSpacing(0);
    f.Layout();
    // In mode 0 the width follows the duration, so a half note takes two quarters; in mode 3 it
    // does not, and both get the same column.
    EXPECT_EQ(half->ColumnWidth(), 2 * quarter->ColumnWidth());
    f.staff.SetNoteSpacing(3);
    f.Layout();
    EXPECT_EQ(half->ColumnWidth(), quarter->ColumnWidth());

    tStaffFixture g(2000);
    g.list.Sheet().SetShortestNoteValue(2);
    g.list.Sheet().Flag = 1;   // short-note option
    tCXNoteEx* sixteenth = g.Add(64, 2);
    g.Add(64, 2);
    g.Layout();
    EXPECT_EQ(g.staff.SpacingReference(), 210);
    EXPECT_EQ(sixteenth->ColumnWidth(), 21);   // 210 % of step 10
}

// A melody without rhythm is written in notes of value 0 that sound a beat
// and are drawn as whole notes: each takes one unit, not four.
TEST(StaffLayout, NotesOfValueZeroAreSpacedAsTheShortestShown)
{
    tStaffFixture f(2000);
    f.list.Sheet().SetShortestNoteValue(0);
    std::vector<tCXNoteEx*> notes;
    for (int pitch : {64, 65, 67}) {
        notes.push_back(f.Add(pitch, 0));
        // Written value and sounding length are set apart on purpose: if the spacing used the
        // ticks of the half note against a shorter unit, the columns would come out several units
        // wide.
        notes.back()->SetDurationTicks(NoteDef::DurationTableTicks(5, 0));   // a half-note beat
    }
    f.Layout();
    // With a shortest value of 0 the reference is the length of a whole note (value 6), the way
    // these notes are drawn.
    EXPECT_EQ(f.staff.SpacingReference(), NoteDef::DurationTableTicks(6, 0));
    EXPECT_EQ(notes[0]->ColumnWidth(), 42);   // one unit: 420 % of step 10
}

// Names over notes close together (scale identification's "Your answer" over
// one note, then the scale's name) stand side by side, not over each other.
TEST(StaffLayout, LabelsOfNotesCloseTogetherDoNotOverlap)
{
    tStaffFixture f(2000);
    // Two sixteenths stand much closer together than their texts are long, so placing both labels
    // at their notes would make them overlap.
    tCXNoteEx* first = f.Add(64, 2);
    tCXNoteEx* second = f.Add(65, 2);
    first->SetText("Your answer", false);
    second->SetText("Aeolian (minor)", false);
    f.Layout();
    // The labels exist once a text is set; the test stops here if one is missing, because the next
    // lines read through the pointers.
    ASSERT_NE(first->GetLabel(), nullptr);
    ASSERT_NE(second->GetLabel(), nullptr);
    // The labels also have to keep the order of their notes; moving the second one to the left of
    // the first would not do.
    EXPECT_LT(first->GetLabel()->Bounds.left, second->GetLabel()->Bounds.left);
    EXPECT_GE(second->GetLabel()->Bounds.left, first->GetLabel()->Bounds.right);
}

// A name over the first note of a climbing scale clears the heads under it.
TEST(StaffLayout, ANameAboveClearsTheHeadsItReachesOver)
{
    tStaffFixture f(2000);
    tCXNoteEx* first = f.Add(60, 2);
    std::vector<tCXNoteEx*> notes{first};
    // These heads lie far above the first note, where a label placed by the height of its own note
    // alone would run into them.
    for (int pitch : {88, 91, 93, 96})
        notes.push_back(f.Add(pitch, 2));
    first->SetText("Aeolian (minor)", false);
    ASSERT_NE(first->GetLabel(), nullptr);
    first->GetLabel()->PlaceBelow = false;
    f.Layout();
    const tCXLabelNote& label = *first->GetLabel();
    // Heads outside the label's width do not matter. For the others the label's lower edge must be
    // above the centre of the head.
    for (const tCXNoteEx* note : notes)
        if (note->BasePoint.x > label.Bounds.left && note->BasePoint.x < label.Bounds.right)
            EXPECT_LT(label.Bounds.bottom, note->BasePoint.y) << "pitch " << note->GetPitch();
}

// A name below the first note of an interval written downwards keeps clear
// of the low second note it reaches over and of that note's sharp.
TEST(StaffLayout, ANameBelowClearsTheLowNoteAndItsAccidental)
{
    // Runs once with C sharp (61) and once with plain C (60), because the sharp reaches further
    // down than the head and needs more room.
    for (const tAccidentalType spelled : {atSharp, atNoAccidental}) {
        tStaffFixture f(2000);
        tCXNoteEx* first = f.Add(73, 4);
        auto low = std::make_unique<tCXNoteEx>(spelled == atSharp ? 61 : 60, spelled, -1, 7);
        low->SetNoteValue(4, 0, false);
        low->GroupEnd = true;
        tCXNoteEx* second = low.get();
        f.voice->AddNote(low.release());
        first->SetText("Perfect octave", true);
        ASSERT_NE(first->GetLabel(), nullptr);
        f.Layout();
        const tCXLabelNote& label = *first->GetLabel();
        // Without this the test could pass for a name too short to reach the second note.
        ASSERT_GT(label.Bounds.right, second->BasePoint.x - 10) << "the name reaches over the low note";
        ASSERT_EQ(second->GetDisplayAccidental().GetType(), spelled);
        // The head is one step high, so twice the distance from its centre to its lower edge is
        // the step. For a step of 10 the label must start at least 15 pixels below the centre with
        // the sharp and 5 without.
        const int step = 2 * (second->HeadRect().bottom - second->BasePoint.y);
        // A sharp hangs about one and a half steps below its head.
        EXPECT_GE(label.Bounds.top, second->BasePoint.y + (spelled == atSharp ? 3 * step / 2 : step / 2)) << int(spelled);
    }
}

// The staff's name (a right answer's "Major (1st inversion) Eb") stands
// above a chord that climbs high over the bass staff and its flats, not
// over them, and the staff keeps room for it.
TEST(StaffLayout, TheStaffsNameStandsAboveAChordHighOverTheStaff)
{
    tStaffFixture f(2000);
    // On a bass staff these pitches lie around and above the top line, where the staff's name
    // would otherwise stand.
    f.list.System().GetStave(0)->Clef = kClefBass;
    std::vector<tCXNoteEx*> chord;
    for (const int pitch : {55, 58, 63}) {
        auto note = std::make_unique<tCXNoteEx>(pitch, pitch == 55 ? atNoAccidental : atFlat, -1, 7);
        note->SetNoteValue(4, 0, false);
        chord.push_back(note.get());
        f.voice->AddNote(note.release());
    }
    // Marks the last of the three notes as the end of their group, so they form one chord.
    chord.back()->GroupEnd = true;
    f.list.System().GetStave(0)->SetLabelText("Major (1st inversion) Eb");
    f.Render();
    const tCXLabelStave* label = f.Stave().Label();
    ASSERT_NE(label, nullptr);
    // Makes sure that name and chord share some width; otherwise the comparisons below would prove
    // nothing.
    ASSERT_GT(label->Bounds.right, chord.front()->BasePoint.x) << "the name reaches over the chord";
    for (const tCXNoteEx* note : chord)
        EXPECT_LT(label->Bounds.bottom, note->BasePoint.y) << note->GetPitch();
    const int step = 2 * (chord.back()->HeadRect().bottom - chord.back()->BasePoint.y);
    // The highest flat reaches two steps over its head: the name clears it.
    EXPECT_LE(label->Bounds.bottom, chord.back()->BasePoint.y - 2 * step);
    // A negative top would put the name outside the sheet, so the top margin has to have grown
    // with it.
    EXPECT_GE(label->Bounds.top, 0) << "the staff keeps room for the name";
}

// In a chord, the accidental next to a double flat stands left of all of the
// double flat: Ebb3 with Gb3, and Gb4, Bbb4, Db5.
TEST(StaffLayout, AnAccidentalBesideADoubleFlatClearsIt)
{
    struct tTone {
        int pitch;
        tAccidentalType spelled;
    };
    const std::vector<std::vector<tTone>> chords = {
        {{50, atDoubleFlat}, {54, atFlat}},
        {{66, atFlat}, {69, atDoubleFlat}, {73, atFlat}},
    };
    for (const auto& tones : chords) {
        tStaffFixture f(2000);
        // Together with GroupEnd on the last note, this makes the notes one chord, whose
        // accidentals are spread over columns.
        f.voice->ChordGrouping = true;
        std::vector<tCXNoteEx*> chord;
        for (const tTone& tone : tones) {
            auto note = std::make_unique<tCXNoteEx>(tone.pitch, tone.spelled, -1, 7);
            note->SetNoteValue(4, 0, false);
            chord.push_back(note.get());
            f.voice->AddNote(note.release());
        }
        chord.back()->GroupEnd = true;
        f.Layout();
        for (std::size_t i = 0; i < chord.size(); ++i) {
            // The columns mean something only if the signs are shown as spelled, so this is
            // settled first.
            ASSERT_EQ(chord[i]->GetDisplayAccidental().GetType(), tones[i].spelled) << tones[i].pitch;
            // A higher column number stands further left. In the second chord both checks take
            // their turn: the double flat must be beyond the flat below it, and the upper flat
            // beyond the double flat, so the columns rise from the lowest note to the highest.
            if (i > 0 && tones[i - 1].spelled == atDoubleFlat) {
                EXPECT_GT(chord[i]->AccidentalColumn(), chord[i - 1]->AccidentalColumn()) << tones[i].pitch;
            }
            if (i > 0 && tones[i].spelled == atDoubleFlat) {
                EXPECT_GT(chord[i]->AccidentalColumn(), chord[i - 1]->AccidentalColumn()) << tones[i].pitch;
            }
        }
    }
}

// Drawn, the accidentals of a chord never cover one another: each sign's
// ink (as wide as the music font draws it, in staff steps) keeps clear of
// every sign less than 2.5 steps above or below it, double flats included.
TEST(StaffLayout, TheAccidentalsOfAChordNeverCoverEachOther)
{
    struct tTone {
        int pitch;
        tAccidentalType spelled;
    };
    const std::vector<std::vector<tTone>> chords = {
        {{50, atDoubleFlat}, {54, atFlat}},                                       // Ebb3 Gb3
        {{66, atFlat}, {69, atDoubleFlat}, {73, atFlat}},                         // Gb4 Bbb4 Db5
        {{63, atFlat}, {66, atFlat}, {69, atDoubleFlat}, {72, atDoubleFlat}},     // Eb4 Gb4 Bbb4 Dbb5
        {{66, atFlat}, {69, atDoubleFlat}, {72, atDoubleFlat}, {76, atFlat}},     // Gb4 Bbb4 Dbb5 Fb5
        {{61, atSharp}, {65, atSharp}, {68, atSharp}, {72, atSharp}},             // C#4 E#4 G#4 B#4
        {{62, atSharp}, {64, atDoubleFlat}, {67, atSharp}},                       // D#4 Fbb4 G#4
    };
    // Ink widths of the classic font's signs, in staff steps.
    const auto inkWidth = [](const std::string& glyph) {
        return glyph == tStaffTruetype::AccidentalGlyph(atDoubleFlat) ? 1.45 : 0.9;
    };
    for (const auto& tones : chords) {
        // Names the chord by its lowest pitch in a failure message.
        SCOPED_TRACE(tones.front().pitch);
        tStaffFixture f(2000);
        f.voice->ChordGrouping = true;
        for (const tTone& tone : tones) {
            auto note = std::make_unique<tCXNoteEx>(tone.pitch, tone.spelled, -1, 7);
            note->SetNoteValue(4, 0, false);
            f.voice->AddNote(note.release());
        }
        f.voice->GetNote(f.voice->Count() - 1)->GroupEnd = true;
        f.Render();
        struct tSign {
            double left, right;
            int y;
        };
        // The signs are found again among the drawn texts by their glyph, so the test looks at
        // what was drawn and not at the columns the layout planned.
        std::vector<tSign> signs;
        for (const auto& text : f.canvas.texts)
            for (tAccidentalType type : {atSharp, atFlat, atDoubleFlat})
                if (text.text == tStaffTruetype::AccidentalGlyph(type))
                    signs.push_back({double(text.x), text.x + inkWidth(text.text) * f.staff.Step(), text.y});
        // One sign per tone; a sign missing or drawn twice would make the comparison of pairs
        // worthless.
        ASSERT_EQ(signs.size(), tones.size());
        // Each pair is compared once. Signs at least 2.5 steps apart in height (25 pixels for a
        // step of 10) may share a column; nearer ones must lie side by side, whichever of them is
        // on the left.
        for (std::size_t a = 0; a < signs.size(); ++a)
            for (std::size_t b = a + 1; b < signs.size(); ++b)
                if (std::abs(signs[a].y - signs[b].y) < 2.5 * f.staff.Step())
                    EXPECT_TRUE(signs[a].right <= signs[b].left || signs[b].right <= signs[a].left)
                        << "signs " << a << " and " << b;
    }
}

TEST(StaffLayout, FreeMeterWrapsByXAndNumbersTheBars)
{
    // The last argument chooses time signature preset 0, free meter, where no bar length says when
    // a bar is full. The staff is 200 pixels wide, so twelve quarters cannot stand on one line.
    tStaffFixture f(200, 300, 0);
    for (int i = 0; i < 12; ++i)
        f.Add(64 + i % 5, 4);
    f.Layout();
    EXPECT_GT(f.list.Sheet().Bars().Count(), 1);
    EXPECT_GT(f.list.Sheet().LineCount(), 1);
    EXPECT_EQ(f.voice->GetNote(0)->BarNumber, 0);
    // The notes must be told which bar they landed in, as the drawing finds their line through
    // BarNumber.
    EXPECT_GT(f.voice->LastNote()->BarNumber, 0);
}

// With 30 pixels there is hardly room for a note. The layout must still come to its end
// (PendingLayout() at 4) with at least one line, instead of waiting for a line wide enough.
TEST(StaffLayout, ATooNarrowStaffStillLaysOut)
{
    tStaffFixture f(30, 100, 0);
    f.Add(64);
    f.Add(65);
    f.Layout();
    EXPECT_EQ(f.staff.PendingLayout(), 4);
    EXPECT_GE(f.list.Sheet().LineCount(), 1);
}

TEST(StaffLayout, HiddenColumnsTakeNoWidthUnlessShown)
{
    tStaffFixture f(2000);
    tCXNoteEx* first = f.Add(64);
    first->SetFlag(kNoteFlagFillerRest, true);
    tCXNoteEx* second = f.Add(65);
    f.Layout();
    // The hidden filler takes no width, so the next note starts at the same x.
    EXPECT_EQ(second->BasePoint.x, first->BasePoint.x);
    // Showing the hidden voices gives the filler its column back, and the layout has to run again
    // for it to count.
    f.list.SetVoicesDisplayFlag(true);
    f.Layout();
    EXPECT_GT(second->BasePoint.x, first->BasePoint.x);
}

TEST(StaffLayout, RestPositionsAndNameLabelMargin)
{
    tStaffFixture f;
    f.list.System().GetStave(0)->Clef = kClefBass;
    tCXNoteEx* rest = f.Add(-1);
    f.Layout();
    // On a bass staff the rest is placed where pitch 52 would be, whatever pitch the note itself
    // carries.
    EXPECT_EQ(rest->BasePoint.y, f.RowTop() + f.Stave().PitchToY(52));

    tStaffFixture g;
    g.list.Sheet().SetStaveLabel(0, "Voice");
    g.Add(64);
    g.Layout();
    // The name needs room above the staff, so the margin must be at least 400 percent.
    EXPECT_GE(g.Stave().TopMarginPct(), 400);
}

// ---- pointer input ---------------------------------------------------------------

TEST(StaffInput, PitchAtYOnTrebleAndBassStaves)
{
    tStaffFixture f;
    f.Add(64);
    f.Layout();
    const int t = f.RowTop();
    struct Case { int dy, pitch; };
    // The top line is F5 (77) and each scale degree takes half a step, 5 pixels here. So 5 gives
    // E5 (76), 20 is four degrees down and gives B4 (71), and 2 goes to the nearer degree, still
    // 77.
    for (const Case c : {Case{0, 77}, Case{5, 76}, Case{2, 77}, Case{20, 71}})
        EXPECT_EQ(f.staff.PitchAtY(t + c.dy), c.pitch) << c.dy;

    // A very low note gives a deep bottom margin: far below the staff the
    // diatonic index turns negative and must still give a pitch in range.
    f.Add(12);
    f.Layout();
    // The last pixel row inside the staff's row.
    const int bottom = f.Stave().GetRowRect(0).bottom - 1;
    ASSERT_GT(bottom - f.RowTop(), 200);
    EXPECT_EQ(f.staff.PitchAtY(bottom), 48);   // a treble staff's lower bound

    f.list.System().GetStave(0)->Clef = kClefBass;
    f.Layout();
    // Far above the bass staff the pitch stops at its upper bound of 72.
    EXPECT_LE(f.staff.PitchAtY(0), 72);
}

TEST(StaffInput, GrandStaffSwitchesToTheOtherHalf)
{
    tStaffFixture f;
    f.list.System().SetStaffKind(kStaffKindGrand);
    // Puts the voice on the upper of the two staves before the note is added.
    f.voice->SetStaffIndex(0);
    f.Add(64);
    f.Layout();
    const int t = f.RowTop(0);
    // B3 lies 2.5 spacings below the treble staff's bottom line (D4 is half a step below it).
    const int b3 = t + f.Stave(0).PitchToY(59);
    // The treble staff's own places for 59 and 57 come back as 60 and 59, one scale degree higher.
    // That far below the treble staff the position is read on the bass staff's scale, while a
    // position on the bass staff itself gives its own pitch (50).
    EXPECT_EQ(f.staff.PitchAtY(b3), 60);
    const int bassTop = f.RowTop(1);
    EXPECT_EQ(f.staff.PitchAtY(bassTop + f.Stave(1).PitchToY(50)), 50);
    EXPECT_EQ(f.staff.PitchAtY(f.RowTop(0) + f.Stave(0).PitchToY(57)), 59);
}

namespace {

// Logs queries as well, with the record of query 20.
class tQueryLog : public tRecordingManager {
public:
    // Answers with the record it was given, which counts as consent. The record is copied, as it
    // belongs to the caller, and the cast is made for the one code known to bring a
    // tInsertPosition.
    void* InstrumentQuery(IInstrument& sender, std::uint8_t code, void* data) override
    {
        Log.push_back({code, nullptr, &sender});
        if (code == imCursorMoved)
            Position = *static_cast<tInsertPosition*>(data);
        return data;
    }
    tInsertPosition Position;
};

}  // namespace

TEST(StaffInput, PressOnAGivenNoteQueriesThenClicksAndHoldsPitch)
{
    tStaffFixture f;
    tCXNoteEx* given = f.Add(64);
    given->Relation = qrPreselected;
    f.Add(67);
    f.Layout();
    tQueryLog recorder;
    recorder.VoiceList = &f.list;
    f.staff.SetInstrumentManager(&recorder);
    // Connecting the recorder may log messages of its own; they must not count as the first codes
    // of the press.
    recorder.Log.clear();
    const tRect interior = f.staff.InteriorRect();
    const int x = given->BasePoint.x + interior.Left;
    const int y = given->BasePoint.y + interior.Top;
    f.staff.MouseDown(tMouseButton::Left, x, y);
    ASSERT_GE(recorder.Codes().size(), 2u);
    // The query comes first, so a manager can move its cursor before it hears of the click.
    EXPECT_EQ(recorder.Codes()[0], imCursorMoved);
    EXPECT_EQ(recorder.Codes()[1], imNoteClicked);
    // The press hit the head itself: note 0, on the note and not after it, on the first staff and
    // in the first bar.
    EXPECT_EQ(recorder.Position.NoteIndex, 0);
    EXPECT_EQ(recorder.Position.After, 0);
    EXPECT_EQ(recorder.Position.StaffIndex, 0);
    EXPECT_EQ(recorder.Position.BarIndex, 0);
    recorder.Log.clear();
    // 20 pixels down would be four scale degrees for a note that may be dragged.
    f.staff.MouseMove(x, y + 20);
    EXPECT_TRUE(recorder.Codes().empty());   // no pitch change while held
    f.staff.MouseUp(tMouseButton::Left, x, y);

    // A right click says so and never asks for the cursor.
    recorder.Log.clear();
    f.staff.MouseDown(tMouseButton::Right, x, y);
    ASSERT_FALSE(recorder.Codes().empty());
    EXPECT_EQ(recorder.Codes().front(), imRightClick);
    for (std::uint8_t code : recorder.Codes())
        EXPECT_NE(code, imCursorMoved);
    // The recorder dies before the fixture, so the fixture's manager is put back.
    f.staff.SetInstrumentManager(&f.manager);
}

TEST(StaffInput, SidewaysDragChoosesTheAccidental)
{
    tStaffFixture f;
    f.Add(64);
    f.Layout();
    f.staff.MouseAccidentals = true;
    const tRect interior = f.staff.InteriorRect();
    f.staff.MouseDown(tMouseButton::Left, 100 + interior.Left, 5);
    // Fixes the held tone at F (65), the pitch the accidental is worked out for.
    f.staff.SetTonePitch(65);
    // The press was at x = 100. 41 pixels to the right lie in the next band, which is the sharp;
    // going back to 100 must take the sharp off again.
    f.staff.MouseAccidental(65, 141);
    EXPECT_EQ(f.manager.Accidental().GetType(), atSharp);
    f.staff.MouseAccidental(65, 100);
    EXPECT_EQ(f.manager.Accidental().GetType(), atNoAccidental);

    // Under one sharp the F starts in the sharp band, which the key already
    // gives (none); one band left is band 0, the natural.
    f.list.Key().SetSignature(1);
    f.staff.MouseAccidental(65, 100);
    EXPECT_EQ(f.manager.Accidental().GetType(), atNoAccidental);
    // 40 pixels left of the press is one band down from the sharp that the key gives, so the F
    // needs a natural sign.
    f.staff.MouseAccidental(65, 60);
    EXPECT_EQ(f.manager.Accidental().GetType(), atNatural);
}

// ---- drawing ----------------------------------------------------------------------

TEST(StaffDrawing, OneStaffHasNoSystemLineAndNoBrace)
{
    tStaffFixture f;
    f.Add(64);
    f.Render();
    EXPECT_TRUE(f.pictures.Of("brace").empty());
    // A line joining the staves would be vertical at the left edge of the row, so both ends would
    // have this x.
    const int left = f.Stave().Rows()[0].left;
    for (const auto& line : f.canvas.lines)
        EXPECT_FALSE(line.x1 == left && line.x2 == left) << line.y1 << " " << line.y2;
}

TEST(StaffDrawing, FlatsOfTheKeyOnABassStaff)
{
    tStaffFixture f;
    f.list.Key().SetSignature(-3);
    f.list.System().GetStave(0)->Clef = kClefBass;
    f.Add(48);
    f.Render();
    std::vector<int> ys;
    for (const auto& t : f.canvas.texts)
        if (tRecordingCanvas::Describe(t.text) == "62")
            ys.push_back(t.y);
    // Three flats and no more: the C on the staff needs no sign of its own.
    ASSERT_EQ(ys.size(), 3u);
    const tStave& s = f.Stave();
    // The distances are compared instead of the heights themselves, so the offset of the glyph
    // from its line cancels out.
    EXPECT_EQ(ys[1] - ys[0], s.PitchToY(52) - s.PitchToY(47));   // B2 then E3
    EXPECT_EQ(ys[2] - ys[0], s.PitchToY(45) - s.PitchToY(47));   // then A2
}

TEST(StaffDrawing, NoteColoursByRelationAndFlag)
{
    tStaffFixture f;
    tCXNoteEx* note = f.Add(64);
    note->Relation = qrPreselected;
    f.Render();
    // Gives the colour of the first drawn note head, or a value no head should have if none was
    // drawn, so a missing head fails the test too.
    auto headColour = [&] {
        for (const auto& t : f.canvas.texts)
            if (tRecordingCanvas::Describe(t.text) == "CF")
                return t.colour;
        return 0xFFFFFFFFu;
    };
    EXPECT_EQ(headColour(), StaffColours::kMaroon);
    note->SetFlag(kNoteFlagInputRest, true);
    f.Render();
    // The note is still preselected, so the flag has to win over the colour of the relation.
    EXPECT_EQ(headColour(), StaffColours::kSilver);
}

TEST(StaffDrawing, TieOverALineBreakDrawsTwoCurves)
{
    // A narrow staff, so that 24 quarters run over several lines.
    tStaffFixture f(260);
    for (int i = 0; i < 24; ++i)
        f.Add(64);
    f.Layout();
    int tied = -1;
    // Looks for a note whose bar stands on a later line than the bar of the note before it; the
    // last such place is kept.
    for (int i = 1; i < f.voice->Count(); ++i)
        if (f.list.Sheet().Bars().GetBar(f.voice->GetNote(i)->BarNumber)->LineIndex >
            f.list.Sheet().Bars().GetBar(f.voice->GetNote(i - 1)->BarNumber)->LineIndex)
            tied = i;
    ASSERT_GT(tied, 0);
    // The flag sits on the second note of a tie. This note opens a line, so its tie needs one
    // curve at the end of the line before and another at its own.
    f.voice->GetNote(tied)->Tied = true;
    f.Render();
    EXPECT_EQ(f.canvas.ShapesOf(Shape::Bezier).size(), 2u);
    f.voice->GetNote(tied)->Tied = false;
    // Notes 0 and 1 stand on the same line, so one curve is enough.
    f.voice->GetNote(1)->Tied = true;
    f.Render();
    EXPECT_EQ(f.canvas.ShapesOf(Shape::Bezier).size(), 1u);
}

TEST(StaffDrawing, ClosingBarKindThree)
{
    tStaffFixture f;
    f.Add(64);
    // The first pass creates the bar that is marked below.
    f.Render();
    tStaffBar* bar = f.list.Sheet().Bars().GetBar(0);
    bar->Flag = 3;
    // Restarts at stage 3 instead of going through Render(), which would begin at 0; the marked
    // bar has to stay, and its Rect is read below.
    f.staff.InvalidateLayout(3);
    f.canvas.Clear();
    f.staff.RenderSheet({0, 0, f.staff.BitmapWidth(), f.staff.BitmapHeight()});
    const int x = bar->Rect.right;
    bool line = false;
    for (const auto& l : f.canvas.lines)
        line = line || (l.x1 == x - 6 && l.x2 == x - 6);
    EXPECT_TRUE(line);
    bool fill = false;
    for (const auto* s : f.canvas.ShapesOf(Shape::FillRect))
        fill = fill || (s->points[0] == x - 3 && s->points[2] == x);
    EXPECT_TRUE(fill);
}

TEST(StaffDrawing, EmptyEditVoiceCursorAtTheFirstBar)
{
    tStaffFixture f;
    f.voice->CursorShown = true;
    // There is no note to place the cursor by, so it stands in the first bar after the starting
    // gap.
    f.Render();
    const tRect cursor = f.staff.CursorRect();
    const tStaffBar* bar = f.list.Sheet().Bars().GetBar(0);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(cursor.Left, bar->Rect.left + f.list.Sheet().StartGapPixels());
    EXPECT_EQ(cursor.Width(), 20);
    EXPECT_EQ(f.pictures.Of("cursor").size(), 1u);
}

// ---- scrolling and overlays ------------------------------------------------------

namespace {

// A real-time list of many bars in a short staff.
struct tRealTimeFixture {
    tRecordingCanvas canvas;
    tRecordingPictures pictures;
    tCXVoiceListRhythm list;
    tCXStaffVoice* voice = nullptr;
    tCXStandaloneManager manager;   // after the list: it reads the list when it goes
    tCXStaffControl staff;

    explicit tRealTimeFixture(int bars, int height = 120, int tempo = 120)
    {
        staff.SetFontsFolder(StaffFontsFolder(true));
        staff.SetSheetCanvas(&canvas);
        EXPECT_TRUE(staff.SetMusicFont(1));
        staff.SetStaffPictures(&pictures);
        list.TimeSignature().SetPreset(1);
        list.System().AddStave(kClefTreble, false);
        // The list takes over the voice; the plain pointer serves SetMainVoice and the tests.
        auto owned = std::make_unique<tCXStaffVoice>(true, "main");
        voice = owned.get();
        voice->SetVisible(true);
        list.Add(std::move(owned));
        list.SetMainVoice(voice);
        // One whole note per bar, so the number of notes is the number of bars.
        for (int i = 0; i < bars; ++i)
            voice->AddNote(StaffNote(64, 6));
        list.SetTempo(tempo);
        list.Sheet().SetOption(3, true);
        list.Sheet().SetOption(8, true);
        // The list is complete before the manager gets it, and the manager has it before the staff
        // connects.
        manager.SetVoiceList(&list);
        staff.SetInstrumentManager(&manager);
        staff.SetBounds(0, 0, 300, height);
        staff.InvalidateLayout(0);
        staff.LayoutAll();
    }
    ~tRealTimeFixture() { staff.SetInstrumentManager(nullptr); }
    // The scroll timer is expected to be the manual one that a test moves forward. The cast is
    // unchecked, so another kind of timer here would be undefined behaviour.
    TManualMainTimer& Timer() { return static_cast<TManualMainTimer&>(staff.ScrollTimer()); }
};

}  // namespace

TEST(StaffScrolling, AFittingSheetHidesTheScrollBar)
{
    // One bar on 400 pixels needs no scrolling, while the default height of 120 with twelve bars
    // does.
    tRealTimeFixture f(1, 400);
    EXPECT_FALSE(f.staff.ScrollBarActive());
    EXPECT_FALSE(f.staff.ScrollBar().Visible);
    EXPECT_EQ(f.staff.ViewRect().Top, 0);
}

TEST(StaffScrolling, PageFollowingGlidesOneLinePerBar)
{
    tRealTimeFixture f(12);
    ASSERT_TRUE(f.staff.ScrollBarActive());
    const tVisibleRange range = f.staff.VisibleRange();
    ASSERT_GE(range.LastBar, 0);
    // The bar before the last visible one: the next line must come into view.
    f.staff.ScrollToBar(range.LastBar);
    ASSERT_TRUE(f.Timer().Running());
    EXPECT_EQ(f.Timer().Interval(), 100);
    const int lineHeight = f.list.Sheet().Metrics.LineHeight;
    const int barMs = RealTime::RoundHalfEven(f.list.TimeSignature().BarDurationMs(120));
    const int start = f.staff.ViewRect().Top;
    // The glide lasts one bar. One interval of 100 ms more makes sure that its last tick has
    // passed, after which the timer must have stopped and the view must have moved by exactly one
    // line.
    f.Timer().Advance(barMs + 100);
    EXPECT_FALSE(f.Timer().Running());
    EXPECT_EQ(f.staff.ViewRect().Top, start + lineHeight);
}

TEST(StaffScrolling, JumpsAboveTheViewAndNeverAnimatesTheLastLine)
{
    tRealTimeFixture f(12);
    // Starts at the very bottom, so bar 0 lies above the view. The way back is a jump: the
    // position is right at once and no timer runs.
    f.staff.SetScrollPosition(f.staff.ScrollBar().Max);
    f.staff.ScrollToBar(0);
    EXPECT_EQ(f.staff.ViewRect().Top, f.list.Sheet().LineRects[0].top);
    EXPECT_FALSE(f.Timer().Running());
    // The last bar has no line after it to glide to.
    f.staff.ScrollToBar(f.list.Sheet().Bars().Count() - 1);
    EXPECT_FALSE(f.Timer().Running());
}

TEST(StaffScrolling, ABarOfNoDurationNeverAnimates)
{
    // At tempo 0 a bar has no duration over which a glide could be spread.
    tRealTimeFixture f(12, 120, 0);
    f.staff.ScrollToBar(f.staff.VisibleRange().LastBar);
    EXPECT_FALSE(f.Timer().Running());
}

TEST(StaffScrolling, WheelMovesTheScrollBar)
{
    tRealTimeFixture f(12);
    f.staff.SetScrollPosition(50);
    f.staff.MouseWheel(120);
    // Turning the wheel by a positive amount goes up the sheet: 120 takes 12 off the position.
    EXPECT_EQ(f.staff.ScrollBar().Position, 38);
}

TEST(StaffOverlays, ShortTapIsATriangleOnly)
{
    tRealTimeFixture f(4, 400);
    f.list.Sheet().SetOption(4, true);
    auto clap = std::make_unique<tClap>();
    clap->Time = 100;
    clap->NoteIndex = 0;
    f.list.Claps().Add(std::move(clap));
    f.canvas.Clear();
    f.staff.HandleMessage(f.manager, imTapDown, {});
    // Changes the clap inside the list; the tap-up message then draws it as it stands.
    tClap& c = *f.list.Claps().LastClap();
    // 10 ms after the start is too short for a line, so the start triangle is all there is.
    c.ReleaseTime = 110;
    c.ReleaseNoteIndex = 0;
    f.staff.HandleMessage(f.manager, imTapUp, {});
    EXPECT_EQ(f.canvas.ShapesOf(Shape::Triangle).size(), 2u);   // once at down, once at up
    EXPECT_TRUE(f.canvas.lines.empty());
    // A long one adds its line and the end triangle.
    c.ReleaseTime = 1500;
    f.canvas.Clear();
    f.staff.HandleMessage(f.manager, imTapUp, {});
    // One message now draws both triangles and the line between them, as the canvas was cleared
    // just before.
    EXPECT_EQ(f.canvas.ShapesOf(Shape::Triangle).size(), 2u);
    EXPECT_EQ(f.canvas.lines.size(), 1u);
}

TEST(StaffOverlays, EvaluationIconsByColourIndex)
{
    tRealTimeFixture f(4, 400);
    // Colour index 7 has no icon, so four notes give three icons, in the order of the notes.
    const int colours[4] = {4, 7, 2, 3};
    for (int i = 0; i < 4; ++i)
        f.voice->GetNote(i)->ColourIndex = static_cast<std::uint8_t>(colours[i]);
    f.pictures.calls.clear();
    f.staff.PaintOverlays();
    std::vector<int> shown;
    for (const auto& c : f.pictures.Of("icon"))
        shown.push_back(c.index);
    EXPECT_EQ(shown, (std::vector<int>{4, 2, 3}));
}

TEST(StaffOverlays, PitchCurveOnlyWhenShown)
{
    // Builds its own staff, since the pitch curve needs a pitch list instead of the rhythm list of
    // the fixture. The order of declaration is the same: list, manager, staff.
    tRecordingCanvas canvas;
    tCXVoiceListPitch list;
    list.TimeSignature().SetPreset(1);
    list.System().AddStave(kClefTreble, false);
    auto owned = std::make_unique<tCXStaffVoice>(true, "main");
    tCXStaffVoice* voice = owned.get();
    voice->SetVisible(true);
    list.Add(std::move(owned));
    list.SetMainVoice(voice);
    voice->AddNote(StaffNote(64, 6));
    voice->AddNote(StaffNote(0, 6));   // a note of no length keeps its points on itself
    voice->LastNote()->SetPitch(65);
    list.SetTempo(120);
    tCXStandaloneManager manager;
    manager.SetVoiceList(&list);
    tCXStaffControl staff;
    staff.SetFontsFolder(StaffFontsFolder(true));
    staff.SetSheetCanvas(&canvas);
    ASSERT_TRUE(staff.SetMusicFont(1));
    staff.SetInstrumentManager(&manager);
    staff.SetBounds(0, 0, 600, 300);
    staff.LayoutAll();
    // Points at 100, 300 and 500 ms, all on pitch 64; three points are joined by two lines.
    for (int i = 0; i < 3; ++i) {
        auto item = std::make_unique<tPitchItem>();
        item->StartTime = 100 + 200 * i;
        item->Pitch = 64;
        list.Pitches().Add(std::move(item));
    }
    canvas.Clear();
    staff.HandleMessage(manager, imPitchDetected, &list.Pitches());
    // With the curve hidden the message must draw no line at all, which also leaves the canvas
    // without lines for the count below.
    EXPECT_TRUE(canvas.lines.empty());
    staff.SetShowPitchCurve(true);
    staff.HandleMessage(manager, imPitchDetected, &list.Pitches());
    EXPECT_EQ(canvas.lines.size(), 2u);
    staff.SetInstrumentManager(nullptr);
}

TEST(StaffDrawing, StaffMarkMarkedNoteAndIntervalSteps)
{
    tStaffFixture f;
    f.list.StaffMark = 1;
    tCXNoteEx* marked = f.Add(64);
    marked->SetMarked(true);
    f.Add(65);   // a semitone up
    f.voice->ShowIntervalSteps = true;
    f.Render();
    const int left = f.Stave().Rows()[0].left;
    bool mark = false;
    for (const auto* s : f.canvas.ShapesOf(Shape::FillRect))
        mark = mark || (s->brush == StaffColours::kStaffMark && s->points[0] == left - 5 && s->points[2] == left - 1);
    EXPECT_TRUE(mark);
    const auto ellipses = f.canvas.ShapesOf(Shape::Ellipse);
    // One ellipse, as the second note is not marked.
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(ellipses[0]->brush, StaffColours::kGreen);
    EXPECT_EQ(ellipses[0]->pen, StaffColours::kSilver);
    EXPECT_EQ(ellipses[0]->points[1], marked->BasePoint.y + 11);   // 110 % below the note
    int steps = 0;
    // Two notes have one interval between them, so the text for a semitone step must appear once.
    for (const auto& t : f.canvas.texts)
        steps += t.text == LangText(3581) ? 1 : 0;
    EXPECT_EQ(steps, 1);
}

TEST(StaffInput, HoverNoticesAndPointerShapes)
{
    tStaffFixture f;
    tCXNoteEx* note = f.Add(64);
    f.Add(67);
    f.Layout();
    tQueryLog recorder;
    recorder.VoiceList = &f.list;
    f.staff.SetInstrumentManager(&recorder);
    EXPECT_EQ(f.staff.Cursor(), crCrosshairNote);
    const tRect interior = f.staff.InteriorRect();
    // Returns the notes of the hover messages and empties the log, so that each check sees what
    // the last move caused.
    auto hovers = [&] {
        std::vector<tCXNoteEx*> notes;
        for (const auto& e : recorder.Log)
            if (e.code == imHoverNoteChanged)
                notes.push_back(e.note);
        recorder.Log.clear();
        return notes;
    };
    f.staff.MouseMove(note->BasePoint.x + interior.Left, note->BasePoint.y + interior.Top);
    EXPECT_EQ(hovers(), (std::vector<tCXNoteEx*>{note}));
    // Over a note that may be moved, the pointer shows that it can be dragged up and down.
    EXPECT_EQ(f.staff.Cursor(), crSizeNS);
    f.staff.MouseMove(note->BasePoint.x + interior.Left, note->BasePoint.y + interior.Top + 1);
    EXPECT_TRUE(hovers().empty());   // still the same note
    f.staff.MouseMove(interior.Left + 2, interior.Top + 2);
    // Leaving the note is reported as well, with a null note.
    EXPECT_EQ(hovers(), (std::vector<tCXNoteEx*>{nullptr}));
    EXPECT_EQ(f.staff.Cursor(), crCrosshairNote);
    // A given note is not dragged to another pitch.
    note->Relation = qrPreselected;
    f.staff.MouseMove(note->BasePoint.x + interior.Left, note->BasePoint.y + interior.Top);
    EXPECT_EQ(f.staff.Cursor(), crCrosshairNote);
    f.staff.SetInstrumentManager(&f.manager);
}

// Both tones of an octave on a flat (Bb, Eb, Ab) show the flat, in the
// order sung and written as one chord or one after the other.
TEST(StaffLayout, BothTonesOfAFlatOctaveShowTheFlat)
{
    // Each octave comes in both orders, since the second flat must not be left out because the
    // first one was written an octave away.
    const std::pair<int, int> octaves[] = {{70, 58}, {58, 70}, {63, 51}, {51, 63}, {68, 56}, {56, 68}};
    for (const bool chord : {true, false})
        for (const auto& [first, second] : octaves) {
            tStaffFixture f(1000);
            f.voice->ChordGrouping = chord;
            // Unsorted, so that the notes stay in the order they were added, with the higher one
            // first where the pair says so.
            f.voice->SetSorted(false);
            tCXNoteEx* a = f.Add(first);
            // The flat is set before the layout, which works out the signs that are shown.
            a->GetAccidental().SetType(atFlat);
            tCXNoteEx* b = f.Add(second);
            b->GetAccidental().SetType(atFlat);
            f.Layout();
            EXPECT_EQ(a->GetDisplayAccidental().GetType(), atFlat) << first << " " << second << " chord " << chord;
            EXPECT_EQ(b->GetDisplayAccidental().GetType(), atFlat) << first << " " << second << " chord " << chord;
        }
}

// A chord's short name is boxed to its text; a name pushed right past the
// name before it never runs past the end of its line.
TEST(StaffLayout, NamesFitTheirTextAndStayInsideTheirLine)
{
    // At 260 pixels the long name has no room to be pushed right past the first one and still end
    // inside the line.
    tStaffFixture f(260);
    tCXNoteEx* first = f.Add(67, 4);
    tCXNoteEx* second = f.Add(69, 4);
    first->SetText("V", true);
    first->GetLabel()->Framed = true;
    second->SetText("A rather long name of a chord", true);
    f.Layout();
    const tCXLabelNote& v = *first->GetLabel();
    const tCXLabelNote& name = *second->GetLabel();
    const tSheetRect row = f.Stave().Rows()[0];
    EXPECT_LT(v.Bounds.right - v.Bounds.left, 60) << "boxed to one letter, not to 120 pixels";
    // The frame leaves a margin, so the text starts to the right of the box's edge.
    EXPECT_GT(v.TextX, v.Bounds.left);
    EXPECT_LE(name.Bounds.right, row.right) << "inside its line";
    const bool beside = name.Bounds.left >= v.Bounds.right;
    const bool under = name.Bounds.top >= v.Bounds.bottom;
    // Either place is accepted, to the right of the first name or below it, as long as the two do
    // not cover each other.
    EXPECT_TRUE(beside || under) << "not over the name before it";
}

// An empty chord place (a chord symbol without its root yet) stands on the
// middle line with its head, not far below the staff with its stem alone.
TEST(StaffLayout, AnEmptyChordPlaceStandsOnTheMiddleLine)
{
    tStaffFixture f;
    f.voice->SetChordSymbolFlag(true);
    // Made by hand, because StaffNote() turns a negative pitch into a rest, and this place has to
    // stay a note without a pitch.
    auto place = std::make_unique<tCXNoteEx>(-1, atNoAccidental, -1, 7);
    place->SetNoteValue(4, 0, false);
    tCXNoteEx* note = place.release();
    f.voice->AddNote(note);
    tCXNoteEx* root = f.Add(67);
    f.Layout();
    ASSERT_FALSE(note->Rest);
    // Half the staff's height below its top line.
    const int middle = f.RowTop() + f.Stave().GetStaffHeight() / 2;
    EXPECT_EQ(note->BasePoint.y, middle);
    // G4 (67) is not on the middle line of a treble staff, so equal heights would mean that the
    // root was treated as an empty place too.
    EXPECT_NE(root->BasePoint.y, middle) << "a chord's root keeps its pitch's place";
}
