/*
 * Checks the pitch range editor: clamping of the two ends, hit tests on the piano and staff
 * pictures, dragging, and the geometry handed to the painter. Init sets the range, the kind of
 * picture and the smallest span; Press then grabs an end or moves the nearer one, Move drags a
 * grabbed end, and Release lets it go. Press and Move return the tone to sound, with pitch -1 for
 * none. Coordinates are pixels within the picture and pitches are MIDI numbers.
 */
#include "setup/pitchrange.h"

#include <gtest/gtest.h>

using namespace PitchRangeEdit;

TEST(PitchRange, OpeningClampsToTheLimitsAndTheSpan)
{
    struct Case {
        int low, high, kind, span;
        int wantLow, wantHigh;
    };
    // The high end gives way first: 86 with span 11 asks for 97, is held at 88, and the low end
    // then drops to 77. Piano ranges run from 41 to 88, staff ranges from 26 to 88.
    const Case cases[] = {
        {50, 52, kPiano, 5, 50, 55},
        {30, 70, kPiano, 5, 41, 70},
        {86, 88, kPiano, 11, 77, 88},
        {20, 100, kStaff, 11, 26, 88},
        {60, 60, kStaff, 0, 60, 60},
        {80, 40, kPiano, 11, 77, 88},   // reversed ends: the span pushes the high end to the top
    };
    tPitchRangeState state;
    for (const auto& c : cases) {
        state.Init(c.low, c.high, c.kind, c.span);
        EXPECT_EQ(state.Low(), c.wantLow) << c.low << "-" << c.high;
        EXPECT_EQ(state.High(), c.wantHigh) << c.low << "-" << c.high;
    }
}

TEST(PitchRange, PianoHitTest)
{
    struct Case {
        int x, y, pitch;
    };
    // A white key is 11 pixels wide and an octave 77, starting at F, pitch 41. So x 40 lies in
    // slot 3, the B at 47, and x 87 is x 10 one octave on, giving 54.
    const Case cases[] = {
        {10, 10, 42},    // first black key, F sharp
        {10, 25, 41},    // below the black keys: the white F
        {48, 10, 48},    // the B gap counts as white up to 48
        {40, 10, 47},    // in the gap: white B
        {49, 10, 49},    // next black slot, C sharp
        {0, 0, 41},
        {77 + 10, 10, 54},   // second octave
        {307, 34, 88},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PianoKeyAt(c.x, c.y), c.pitch) << c.x << "," << c.y;
}

TEST(PitchRange, StaffHeightAndHeads)
{
    struct Case {
        int y, pitch;
    };
    // One staff step is 4 pixels, counted up from middle C at y 68, so y 64 is D, pitch 62.
    // Heights beyond the range stay at its limits, 88 at the top and 26 at the bottom.
    const Case cases[] = {{68, 60}, {64, 62}, {0, 88}, {70, 59}, {73, 59}, {150, 28}, {158, 26}};
    for (const auto& c : cases)
        EXPECT_EQ(StaffPitchAt(c.y), c.pitch) << c.y;
    EXPECT_EQ(StaffHeadY(60), 68);
    EXPECT_EQ(StaffHeadY(81), 20);
    EXPECT_EQ(StaffHeadY(59), 77);   // the bass part sits 5 pixels lower
}

TEST(PitchRange, HorizontalDragChoosesTheAccidental)
{
    tPitchRangeState state;
    state.Init(48, 72, kStaff, 5);
    state.AnchorX = 100;
    struct Case {
        int x, accidental, anchor;
    };
    // In order: each step starts from the previous one's anchor and accidental.
    const Case steps[] = {
        {120, 0, 100}, {121, 1, 100}, {180, 1, 100}, {79, -1, 100}, {80, 0, 100},
        {200, 0, 120},   // beyond +80: the anchor follows, the accidental stays
        {20, 0, 100},    // beyond -80 from 120: anchor 100
    };
    for (const auto& s : steps) {
        const tRangeNote note = state.StaffNoteAt(s.x, 68, false);
        EXPECT_EQ(state.Accidental, s.accidental) << s.x;
        EXPECT_EQ(state.AnchorX, s.anchor) << s.x;
        EXPECT_EQ(note.Pitch, 60 + s.accidental) << s.x;
        // The note stores the sign the other way round: -1 is a sharp and 1 a flat.
        EXPECT_EQ(note.Accidental, -s.accidental) << s.x;
    }
}

TEST(PitchRange, PressGrabsAnEndOrMovesTheNearerOne)
{
    struct Case {
        const char* what;
        int low, high, span, x, y;
        int dragEnd, wantLow, wantHigh;
    };
    // Piano x for a white key: slot k * 11 + 5; black keys at y 10.
    const Case cases[] = {
        {"a press below both ends moves the low end", 50, 50, 0, 4 * 11 + 5 /* 48 */, 30, 0, 48, 50},
        {"press on the low end", 48, 60, 5, 4 * 11 + 5, 30, 1, 48, 60},
        {"press at the midpoint moves the low end", 48, 60, 5, 85 /* 54 */, 10, 0, 54, 60},
        {"press above the midpoint moves the high end", 48, 60, 5, 9 * 11 + 5 /* 57 */, 30, 0, 48, 57},
        {"the moved end keeps the span", 48, 60, 11, 9 * 11 + 5, 30, 0, 48, 59},
    };
    for (const auto& c : cases) {
        tPitchRangeState state;
        state.Init(c.low, c.high, kPiano, c.span);
        const tToneRequest sound = state.Press(c.x, c.y);
        EXPECT_GE(sound.Pitch, 41) << c.what;
        EXPECT_EQ(sound.Role, 1) << c.what;
        EXPECT_EQ(sound.NoteValue, 0) << c.what;
        EXPECT_EQ(state.DragEnd, c.dragEnd) << c.what;
        EXPECT_EQ(state.Low(), c.wantLow) << c.what;
        EXPECT_EQ(state.High(), c.wantHigh) << c.what;
    }
}

TEST(PitchRange, EqualEndsGrabByMiddleC)
{
    tPitchRangeState state;
    // With both ends on one pitch the press cannot tell them apart. Below middle C the high end is
    // grabbed, at middle C the low one, so the dragged end has room to move.
    state.Init(48, 48, kPiano, 0);
    state.Press(4 * 11 + 5, 30);   // 48
    EXPECT_EQ(state.DragEnd, 2);
    state.Release();
    EXPECT_EQ(state.DragEnd, 0);
    state.Init(60, 60, kStaff, 0);
    state.Press(73, 68);   // on both heads
    EXPECT_EQ(state.DragEnd, 1);
}

TEST(PitchRange, DragStopsMinSpanFromTheOtherEnd)
{
    tPitchRangeState state;
    state.Init(48, 60, kPiano, 5);
    state.Press(4 * 11 + 5, 30);   // grab 48
    ASSERT_EQ(state.DragEnd, 1);
    // The pointer runs on to x 152, the white key 64, well beyond the stop, so the low end must
    // hold at 55 while the moves continue.
    for (int x = 50; x < 7 * 11 + 77; x += 3) {
        const int before = state.Low();
        const tToneRequest sound = state.Move(x, 30);
        if (sound.Pitch >= 0) {
            EXPECT_NE(sound.Pitch, before);   // sounds only a tone other than the dragged end
            EXPECT_EQ(sound.NoteValue, 4);
        }
    }
    EXPECT_EQ(state.Low(), 55);   // never past 60 - 5
    EXPECT_EQ(state.High(), 60);
    EXPECT_EQ(state.Move(0, 30).Pitch, -1);   // x 0 is outside
}

TEST(PitchRange, StaffAccidentalDrag)
{
    tPitchRangeState state;
    state.Init(48, 72, kStaff, 5);
    state.Press(73, StaffHeadY(72));   // grab the high end
    ASSERT_EQ(state.DragEnd, 2);
    // 21 pixels from the press point is just past the threshold of 20, so the height stays at C
    // and only the accidental changes the pitch, to 73 and then to 71.
    const tToneRequest sharp = state.Move(73 + 21, StaffHeadY(72));
    EXPECT_EQ(sharp.Pitch, 73);
    EXPECT_EQ(state.High(), 73);
    EXPECT_EQ(state.Notes[1].Accidental, -1);
    const tToneRequest flat = state.Move(73 - 21, StaffHeadY(72));
    EXPECT_EQ(flat.Pitch, 71);
    EXPECT_EQ(state.Notes[1].Accidental, 1);
}

TEST(PitchRange, PianoPaintGeometry)
{
    tPitchRangeState state;
    state.Init(48, 61, kPiano, 5);
    // White keys carry their dot at y 29 and black keys at y 17. The line comes in three parts,
    // with the middle one running from dot to dot.
    const tPianoPicture picture = state.PianoPicture();
    EXPECT_EQ(picture.Dots[0].X, 49);
    EXPECT_EQ(picture.Dots[0].Y, 29);
    EXPECT_EQ(picture.Dots[1].X, 77 + 51 + 3);   // C sharp of the second octave
    EXPECT_EQ(picture.Dots[1].Y, 17);
    ASSERT_EQ(picture.Line.size(), 3u);
    EXPECT_FALSE(picture.Line[0].Inside);
    EXPECT_TRUE(picture.Line[1].Inside);
    EXPECT_EQ(picture.Line[1].X1, 49);
    EXPECT_EQ(picture.Line[1].X2, 131);
    EXPECT_EQ(picture.Line[2].X2, kPianoWidth);
}

TEST(PitchRange, StaffPaintGeometry)
{
    struct Case {
        const char* what;
        int low, high;
        int secondHeadX;
        std::size_t ledgerLines;
    };
    // Heads at 60 and 62 are only 4 pixels apart and would overlap, so the second moves 14 pixels
    // right, from 65 to 79.
    const Case cases[] = {
        {"ends apart: one column", 48, 72, 65, 0},
        {"ends under 8 pixels apart: second column", 60, 62, 79, 1},
        {"middle C and A5 get one line each", 60, 81, 65, 2},
        {"G5 has none", 65, 79, 65, 0},
        {"C2 has two lines below the bass staff", 36, 50, 65, 2},
    };
    for (const auto& c : cases) {
        tPitchRangeState state;
        state.Init(c.low, c.high, kStaff, 0);
        const tStaffPicture picture = state.StaffPicture();
        ASSERT_EQ(picture.Images.size(), 2u) << c.what;
        EXPECT_EQ(picture.Images[1].X, c.secondHeadX) << c.what;
        EXPECT_EQ(picture.LedgerLines.size(), c.ledgerLines) << c.what;
    }
    tPitchRangeState state;
    state.Init(60, 62, kStaff, 0);
    // The stored X is the point to hit, 8 pixels right of where the image is drawn. With the last
    // argument true a press away from the head gives pitch 0.
    EXPECT_EQ(state.Notes[1].X, 87);   // stored for the hit test
    EXPECT_EQ(state.StaffNoteAt(87, StaffHeadY(62), true).Pitch, 62);
    EXPECT_EQ(state.StaffNoteAt(120, StaffHeadY(62), true).Pitch, 0);
}

TEST(PitchRange, AccidentalsOfCloseNotesStepLeft)
{
    tPitchRangeState state;
    state.Init(60, 72, kStaff, 0);
    state.Notes[0] = {61, -1, 0, 0};
    state.Notes[1] = {63, 1, 0, 0};   // E flat
    // The notes were written directly, past Init, so their positions must be laid out again before
    // the picture is taken. Each accidental adds an image after its head, which makes four, and
    // the second one is shifted 9 pixels left to clear the first.
    state.LayoutStaff();
    const tStaffPicture picture = state.StaffPicture();
    ASSERT_EQ(picture.Images.size(), 4u);
    EXPECT_EQ(picture.Images[1].Glyph, tStaffGlyph::Sharp);
    EXPECT_EQ(picture.Images[1].X, 56);
    EXPECT_EQ(picture.Images[3].Glyph, tStaffGlyph::Flat);
    EXPECT_EQ(picture.Images[3].X, 57 - 9);
}

TEST(PitchRange, GuitarLimitsAndPresses)
{
    tPitchRangeState state;
    // The requested range is wider than the instrument, so both ends fall back to the guitar's own
    // limits. Those are read from the state instead of being repeated here.
    state.Init(0, 127, kGuitar, 11);
    EXPECT_EQ(state.Low(), state.Guitar.LowestNote);
    EXPECT_EQ(state.High(), state.Guitar.HighestNote);
    EXPECT_GT(state.PictureHeight(), 0);
    const tToneRequest sound = state.Press(150, state.PictureHeight() / 2);
    EXPECT_EQ(sound.Role, 2);
    EXPECT_EQ(sound.NoteValue, 0);
}
