#pragma once

// The small guitar neck that setup dialogs draw on their own canvases: its
// sizing by the fret rule, the display shift of the small neck, the places
// of frets, dots, strings and tones, and the hit test that turns a point
// into a tone of the current string instrument (the global profiles' string
// profile and left-handed option). No control and no instrument: the
// dialog owns it. Painting with a QPainter is in instruments/ui/microguitar.h.
// Main thread only.

#include <array>
#include <cstdint>
#include <vector>

#include "instruments/instrumentglobals.h"
#include "music/notes.h"

class tCXStringProfile;

// Painting model: what the neck draws, in the caller's coordinates.
struct tNeckLine {
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    tColor Color = 0;
};
struct tNeckPicture {
    tRect Neck;                      // filled brown
    std::vector<tNeckLine> Lines;    // nut, frets, strings, in drawing order
    std::vector<tRect> Dots;         // position dots, 4 x 4
    std::vector<tRect> Tones;        // tone dots, 5 x 5
};

class tGuitarBase {
public:
    tGuitarBase() = default;
    virtual ~tGuitarBase() = default;

    // Height 0 (or less) takes 6 pixels a string, at least 24.
    void ComputeFretPositions(int height, int width, int fretCount);
    // The neck at (left, top) with the tones (written pitches).
    tNeckPicture Layout(const tToneItem* tones, int count, int left, int top);
    // x, y relative to the neck: a written tone with its string (0 the lowest).
    bool PositionToNote(int x, int y, tToneItem& out) const;

    int Height = 0;
    int Width = 0;
    std::int32_t CallerValue = 0;
    int FretCount = 12;
    std::array<int, 25> FretPositions{};   // 0 the nut
    std::vector<int> StringPositions;      // line y per string, top first; filled by Layout
    int LowestNote = 0;                    // sounding
    int HighestNote = 0;
    int DisplayShift = 0;                  // semitones, a multiple of 12
    bool SmallGuitar = false;

protected:
    // The string instrument of the global profiles; a default custom one without.
    const tCXStringProfile& Profile() const;
    bool LeftHanded() const;
};

class tMicroGuitar : public tGuitarBase {
public:
    tMicroGuitar()
    {
        SmallGuitar = true;
        CallerValue = -1;
    }
};

namespace ScreenGuitar {
constexpr tColor kNeckColor = 0x0D3A5E;     // brown (94, 58, 13)
constexpr tColor kGoldColor = 0x55B5DD;     // (221, 181, 85)
constexpr tColor kStringColor = 0xB0B0B0;   // (176, 176, 176)
constexpr tColor kToneColor = 0x00FFFF;     // yellow
}  // namespace ScreenGuitar
