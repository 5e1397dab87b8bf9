#pragma once

// The editing state of the pitch range editor: two notes (the low and the
// high end of a range) chosen on a piano keyboard, a small guitar neck or a
// grand staff. Clamping, the hit tests of the three pictures, the press,
// move and release rules (each returning the tone to sound) and the paint
// geometry that a renderer draws. No window; main thread only.

#include <array>
#include <cstdint>
#include <vector>

#include "instruments/microguitar.h"

namespace PitchRangeEdit {

constexpr int kPiano = 1;
constexpr int kGuitar = 2;
constexpr int kStaff = 3;   // any kind other than 1 and 2 is the staff

constexpr int kPianoWidth = 308;
constexpr int kPianoHeight = 35;
constexpr int kPianoLowest = 41;   // the picture starts at F
constexpr int kPianoHighest = 88;
constexpr int kStaffWidth = 160;
constexpr int kStaffHeight = 159;
constexpr int kStaffPictureHeight = 123;   // the grand staff drawn at the top
constexpr int kStaffLowest = 26;
constexpr int kStaffHighest = 88;
constexpr int kGuitarWidth = 308;
constexpr int kGuitarFrets = 20;

// The note under a point of the piano (x, y from the picture's top left).
int PianoKeyAt(int x, int y);
// True for the black keys (offsets 1, 3, 5, 8, 10 from F).
bool IsBlackPianoNote(int pitch);
// The centre of a note's key dot on the piano.
struct tKeyDot {
    int X = 0;
    int Y = 0;
};
tKeyDot PianoKeyDot(int pitch);
// The pitch of a staff height without accidental (y from the picture's top).
int StaffPitchAt(int y);
// Head y of a natural (written) note on the staff picture.
int StaffHeadY(int naturalPitch);

// One end of the range.
struct tRangeNote {
    int Pitch = 0;         // MIDI note; 0 stands for no note
    int Accidental = 0;    // written accidental as stored: -1 sharp, +1 flat, 0 none
    int X = 0;             // head position on the staff picture, set by the staff layout
    int Y = 0;
    // The written natural note (pitch with the accidental taken off).
    int Natural() const { return Pitch + Accidental; }
};

// What a press or a move asks to sound; Pitch < 0 for nothing.
struct tToneRequest {
    int Pitch = -1;
    int Role = 1;        // playback role: 1 the piano, 2 the string instrument
    int NoteValue = 0;   // last argument of the player's PlayTone
};

enum class tRangeCursor : std::uint8_t { Default, HorizontalResize, AllDirections, VerticalResize };

// Paint geometry of the piano: the marked top line and the two key dots.
struct tPianoLineSegment {
    int X1 = 0;
    int X2 = 0;
    bool Inside = false;   // green between the keys, red outside
};
struct tPianoPicture {
    std::vector<tPianoLineSegment> Line;   // 2 pixels high at y = 1
    std::array<tKeyDot, 2> Dots{};         // green squares of +-3 pixels
};

// Paint geometry of the staff.
struct tStaffLine {
    int X1 = 0;
    int X2 = 0;
    int Y = 0;
};
enum class tStaffGlyph : std::uint8_t { Head, Sharp, Flat };
struct tStaffImage {
    tStaffGlyph Glyph = tStaffGlyph::Head;
    int X = 0;   // top left of the image
    int Y = 0;
};
struct tStaffPicture {
    std::vector<tStaffLine> LedgerLines;
    std::vector<tStaffImage> Images;
};

class tPitchRangeState {
public:
    tPitchRangeState();

    // Takes the caller's range for a picture kind; clears the accidentals,
    // ends any drag and clamps.
    void Init(int low, int high, int kind, int minSpan);
    // The kind's limits first, MinSpan after; limits win where both cannot hold.
    void Clamp();
    int Low() const { return Notes[0].Pitch; }
    int High() const { return Notes[1].Pitch; }
    int Kind() const { return m_kind; }
    // Lowest and highest note of the picture kind.
    int Lowest() const;
    int Highest() const;
    int PictureWidth() const;
    int PictureHeight() const;

    // The staff note under a point: with existing, one of the two ends when
    // the point lies on its head (pitch 0 when on none); otherwise a new note
    // from the height and the horizontal distance to AnchorX.
    tRangeNote StaffNoteAt(int x, int y, bool existing);

    // Left-button press, move and release on the picture.
    tToneRequest Press(int x, int y);
    tToneRequest Move(int x, int y);
    void Release() { DragEnd = 0; }
    // The pointer shape a press at the point would earn.
    tRangeCursor CursorAt(int x, int y);

    tPianoPicture PianoPicture() const;
    tStaffPicture StaffPicture() const;
    // Where the staff draws the heads; stores them in the notes for the hit test.
    void LayoutStaff();

    std::array<tRangeNote, 2> Notes{};   // 0 the low end, 1 the high end
    int MinSpan = 0;
    int DragEnd = 0;      // 0 none, 1 the low end, 2 the high end
    int AnchorX = 0;      // reference of the horizontal accidental choice
    int Accidental = 0;   // -1 flat, 0 none, +1 sharp
    tMicroGuitar Guitar;

private:
    // The note under the point for the kind; false when there is none.
    bool NoteAt(int x, int y, bool existing, tRangeNote& note);
    tToneRequest Sound(int pitch, int noteValue) const;

    int m_kind = kPiano;
};

}  // namespace PitchRangeEdit
