/*
 * Lets a low and a high pitch be set by pointing at a picture of a piano, a guitar or a staff. The
 * free functions convert between pixels and pitches; the state object keeps the two ends in Notes,
 * lower one first, and picks the conversion by its kind. Init sets both ends and the kind. Press
 * then either grabs an end, noted in DragEnd, or moves the nearer one, and Move drags the grabbed
 * end. The staff picture relies on the head positions that LayoutStaff last put into Notes.
 */
#include "setup/pitchrange.h"

#include <algorithm>
#include <cstdlib>

namespace PitchRangeEdit {

namespace {

constexpr int kOctaveWidth = 77;   // seven white keys of 11 pixels
constexpr int kKeyWidth = 11;
constexpr std::array<int, 7> kWhiteOffsets = {0, 2, 4, 6, 7, 9, 11};
// Slots 3 and 6 lie where the keys count as white; they are never reached.
constexpr std::array<int, 7> kBlackOffsets = {1, 3, 5, 5, 8, 10, 12};
constexpr std::array<int, 12> kKeyDotX = {2, 7, 13, 18, 24, 29, 35, 46, 51, 57, 62, 68};
constexpr std::array<int, 7> kMajorSteps = {0, 2, 4, 5, 7, 9, 11};
// The major scale continued below its tonic, for negative remainders -1..-6.
constexpr std::array<int, 7> kMajorStepsDown = {-1, -3, -5, -7, -8, -10, -12};
constexpr std::array<int, 12> kLetterStep = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};

// Counts scale steps from pitch 12. Step 28 gives octave 4, rest 0 and so 60; step -1 uses the
// downward table and gives 11.
int DiatonicPitch(int step)
{
    // Pascal div and mod: both truncate toward zero.
    const int octave = step / 7;
    const int rest = step % 7;
    const int offset = rest >= 0 ? kMajorSteps[static_cast<std::size_t>(rest)]
                                 : kMajorStepsDown[static_cast<std::size_t>(-rest - 1)];
    return 12 + 12 * octave + offset;
}

}  // namespace

int PianoKeyAt(int x, int y)
{
    x = std::max(x, 0);
    const int inOctave = x % kOctaveWidth;
    // 48 would reach the black slot of the B gap: it counts as white like 37..47.
    const bool black = y <= 19 && inOctave >= 5 && inOctave <= 69 && !(inOctave >= 37 && inOctave <= 48);
    if (black) {
        // The slot can be taken from x itself, since an octave is exactly seven slots wide. At x =
        // 100 it is 95 / 11 = 8, slot 1 of the second octave: 3 + 12 = 15 semitones above the
        // lowest key.
        const int slot = (x - 5) / kKeyWidth;
        return kPianoLowest + kBlackOffsets[static_cast<std::size_t>(slot % 7)] + 12 * (slot / 7);
    }
    const int slot = x / kKeyWidth;
    return kPianoLowest + kWhiteOffsets[static_cast<std::size_t>(slot % 7)] + 12 * (slot / 7);
}

bool IsBlackPianoNote(int pitch)
{
    const int offset = ((pitch - kPianoLowest) % 12 + 12) % 12;
    return offset == 1 || offset == 3 || offset == 5 || offset == 8 || offset == 10;
}

tKeyDot PianoKeyDot(int pitch)
{
    const int offset = pitch - kPianoLowest;
    const int inOctave = ((offset % 12) + 12) % 12;
    return {(offset / 12) * kOctaveWidth + kKeyDotX[static_cast<std::size_t>(inOctave)] + 3,
            IsBlackPianoNote(pitch) ? 17 : 29};
}

// Four pixels make one scale step. Rows with y below 70 belong to the upper staff, from 60 up; the
// rest is the lower staff, held to 59 at most. So y = 68 gives step 28 and pitch 60, and y = 77
// gives step 27 and pitch 59.
int StaffPitchAt(int y)
{
    y = std::max(y, 5);
    if (y < 70)
        return std::clamp(DiatonicPitch((183 - y) / 4), 60, 108);
    return std::clamp(DiatonicPitch((187 - y) / 4), 26, 59);
}

// Expects the pitch without its accidental. 60 gives 208 - 140 = 68, and 59 gives 208 - 112 - 24 +
// 5 = 77.
int StaffHeadY(int naturalPitch)
{
    const int octave = naturalPitch / 12;
    const int step = kLetterStep[static_cast<std::size_t>(naturalPitch % 12)];
    return 208 - 28 * octave - 4 * step + (naturalPitch < 60 ? 5 : 0);
}

tPitchRangeState::tPitchRangeState()
{
    Guitar.ComputeFretPositions(0, kGuitarWidth, kGuitarFrets);
}

void tPitchRangeState::Init(int low, int high, int kind, int minSpan)
{
    m_kind = kind;
    MinSpan = minSpan;
    DragEnd = 0;
    Accidental = 0;
    if (kind == kGuitar)
        Guitar.ComputeFretPositions(0, kGuitarWidth, kGuitarFrets);   // the string instrument may have changed
    Notes[0] = {low, 0, 0, 0};
    Notes[1] = {high, 0, 0, 0};
    Clamp();
}

int tPitchRangeState::Lowest() const
{
    if (m_kind == kPiano)
        return kPianoLowest;
    if (m_kind == kGuitar)
        return Guitar.LowestNote;
    return kStaffLowest;
}

int tPitchRangeState::Highest() const
{
    if (m_kind == kPiano)
        return kPianoHighest;
    if (m_kind == kGuitar)
        return Guitar.HighestNote;
    return kStaffHighest;
}

int tPitchRangeState::PictureWidth() const
{
    return m_kind == kPiano ? kPianoWidth : m_kind == kGuitar ? kGuitarWidth : kStaffWidth;
}

int tPitchRangeState::PictureHeight() const
{
    return m_kind == kPiano ? kPianoHeight : m_kind == kGuitar ? Guitar.Height : kStaffHeight;
}

// The order decides which end gives way: the upper limit is applied after the span, and low is
// then pulled down to restore the span. With Highest() at 88 and MinSpan 12, 80 to 84 first
// becomes 80 to 92 and ends as 76 to 88.
void tPitchRangeState::Clamp()
{
    int& low = Notes[0].Pitch;
    int& high = Notes[1].Pitch;
    low = std::max(low, Lowest());
    if (high < low + MinSpan)
        high = low + MinSpan;
    high = std::min(high, Highest());
    if (high - MinSpan < low)
        low = high - MinSpan;
    LayoutStaff();
}

tRangeNote tPitchRangeState::StaffNoteAt(int x, int y, bool existing)
{
    if (existing) {
        for (const tRangeNote& note : Notes)
            if (std::abs(x - note.X) < 8 && std::abs(y - note.Y) < 5)
                return note;
        return {};
    }
    // Sideways distance from the anchor sets the accidental: up to 20 pixels natural, 21 to 80 a
    // semitone down or up. Farther out the anchor trails 80 pixels behind and the accidental stays
    // as it was, so moving back 60 pixels makes the note natural again.
    const int distance = x - AnchorX;
    if (distance < -80)
        AnchorX = x + 80;
    else if (distance > 80)
        AnchorX = x - 80;
    else if (distance <= -21)
        Accidental = -1;
    else if (distance >= 21)
        Accidental = 1;
    else
        Accidental = 0;
    // The stored accidental has the opposite sign to the shift: a note lowered by one carries 1
    // and is drawn with a flat.
    return {StaffPitchAt(y) + Accidental, -Accidental, 0, 0};
}

bool tPitchRangeState::NoteAt(int x, int y, bool existing, tRangeNote& note)
{
    if (m_kind == kPiano) {
        note = {PianoKeyAt(x, y), 0, 0, 0};
        return true;
    }
    if (m_kind == kGuitar) {
        tToneItem item;
        if (!Guitar.PositionToNote(x, y, item))
            return false;
        note = {item.pitch, 0, 0, 0};
        return true;
    }
    if (existing) {
        note = StaffNoteAt(x, y, true);
        if (note.Pitch != 0)
            return true;
    }
    note = StaffNoteAt(x, y, false);
    return true;
}

tToneRequest tPitchRangeState::Sound(int pitch, int noteValue) const
{
    return {pitch, m_kind == kGuitar ? 2 : 1, noteValue};
}

tToneRequest tPitchRangeState::Press(int x, int y)
{
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (m_kind != kPiano && m_kind != kGuitar) {
        AnchorX = x;
        Accidental = 0;
    }
    tRangeNote note;
    if (!NoteAt(x, y, true, note))
        return {};
    const tToneRequest request = Sound(note.Pitch, m_kind == kPiano || m_kind == kGuitar ? 0 : 4);

    const int low = Notes[0].Pitch;
    const int high = Notes[1].Pitch;
    // With both ends on one pitch, an end can only move outward: below 60 the upper end is taken
    // and can go up, otherwise the lower end, which can go down.
    if (note.Pitch == low && note.Pitch == high)
        DragEnd = note.Pitch < 60 ? 2 : 1;
    else if (note.Pitch == low)
        DragEnd = 1;
    else if (note.Pitch == high)
        DragEnd = 2;
    else
        DragEnd = 0;
    if (DragEnd != 0)
        return request;

    // For 40 to 61 the middle is 50, so pitch 50 moves the low end and 51 the high one. DragEnd
    // stays 0, so dragging that end needs another press.
    if (note.Pitch > low + (high - low) / 2)
        Notes[1] = {std::max(note.Pitch, low + MinSpan), 0, 0, 0};
    else
        Notes[0] = {std::min(note.Pitch, high - MinSpan), 0, 0, 0};
    Clamp();
    return request;
}

tToneRequest tPitchRangeState::Move(int x, int y)
{
    if (x <= 0 || x >= PictureWidth() || DragEnd == 0)
        return {};
    tRangeNote note;
    if (!NoteAt(x, std::max(y, 0), false, note))
        return {};
    tRangeNote& dragged = Notes[static_cast<std::size_t>(DragEnd - 1)];
    if (note.Pitch == dragged.Pitch)
        return {};
    // A drag keeps only MinSpan; the limits come back at the next click.
    const bool spanHolds = DragEnd == 1 ? Notes[1].Pitch >= note.Pitch + MinSpan
                                        : note.Pitch - MinSpan >= Notes[0].Pitch;
    if (spanHolds) {
        dragged = note;
        LayoutStaff();
    }
    return Sound(note.Pitch, 4);
}

tRangeCursor tPitchRangeState::CursorAt(int x, int y)
{
    if (x <= 0 || x >= PictureWidth() || DragEnd != 0)
        return tRangeCursor::Default;
    tRangeNote note;
    bool over = false;
    if (m_kind == kPiano || m_kind == kGuitar) {
        over = NoteAt(x, y, false, note) && (note.Pitch == Low() || note.Pitch == High());
    } else {
        // Asking for existing heads only leaves AnchorX and Accidental unchanged while the pointer
        // hovers.
        over = StaffNoteAt(x, y, true).Pitch != 0;
    }
    if (!over)
        return tRangeCursor::Default;
    return m_kind == kPiano ? tRangeCursor::HorizontalResize
                            : m_kind == kGuitar ? tRangeCursor::AllDirections : tRangeCursor::VerticalResize;
}

tPianoPicture tPitchRangeState::PianoPicture() const
{
    tPianoPicture picture;
    picture.Dots = {PianoKeyDot(Low()), PianoKeyDot(High())};
    const int lowX = picture.Dots[0].X;
    const int highX = picture.Dots[1].X;
    picture.Line = {{0, lowX, false}, {lowX, highX, true}, {highX, kPianoWidth, false}};
    return picture;
}

void tPitchRangeState::LayoutStaff()
{
    if (m_kind == kPiano || m_kind == kGuitar)
        return;
    const int firstY = StaffHeadY(Notes[0].Natural());
    const int secondY = StaffHeadY(Notes[1].Natural());
    Notes[0].X = 73;
    Notes[0].Y = firstY;
    // Heads closer than 8 pixels go into two columns: 60 and 62 lie at 68 and 64, only 4 apart,
    // while 60 and 64 are 8 apart and share a column.
    Notes[1].X = std::abs(secondY - firstY) < 8 ? 87 : 73;
    Notes[1].Y = secondY;
}

tStaffPicture tPitchRangeState::StaffPicture() const
{
    tStaffPicture picture;
    for (int i = 0; i < 2; ++i) {
        const tRangeNote& note = Notes[static_cast<std::size_t>(i)];
        const int natural = note.Natural();
        const int y = StaffHeadY(natural);
        const bool secondColumn = i == 1 && note.X == 87;
        const int headX = secondColumn ? 79 : 65;
        const int lineX1 = secondColumn ? 77 : 63;
        const int lineX2 = secondColumn ? 95 : 81;
        if (natural == 60)
            picture.LedgerLines.push_back({lineX1, lineX2, 68});
        // A natural 40 has its head at 121 and gets one line; 36 lies at 129 and gets two, at 121
        // and 129.
        if (natural < 41)
            for (int lineY = 121; lineY <= y; lineY += 8)
                picture.LedgerLines.push_back({lineX1, lineX2, lineY});
        if (natural >= 80)
            for (int lineY = 20; lineY >= y; lineY -= 8)
                picture.LedgerLines.push_back({lineX1, lineX2, lineY});
        picture.Images.push_back({tStaffGlyph::Head, headX, y - 4});
        if (note.Accidental != 0) {
            const tRangeNote& first = Notes[0];
            // The second accidental moves 9 pixels left when the first note has one too and the
            // heads are at most 24 pixels apart in height, which keeps the signs side by side.
            const bool shift = i == 1 && std::abs(y - first.Y) <= 24 && first.Accidental != 0;
            const int dx = shift ? -9 : 0;
            if (note.Accidental > 0)
                picture.Images.push_back({tStaffGlyph::Flat, 57 + dx, y - 17});
            else
                picture.Images.push_back({tStaffGlyph::Sharp, 56 + dx, y - 13});
        }
    }
    return picture;
}

}  // namespace PitchRangeEdit
