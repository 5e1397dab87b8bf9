#pragma once

// The small picture beside the chord page's item list: the tones of the
// selected interval, chord, inversion or scale as marks on a keyboard, on the
// small guitar neck or as notes on a treble staff. Here the geometry: the
// keyboard marks, the staff drawing as commands and the panel's place beside
// the item. A renderer draws the commands. No window; main thread only.

#include <vector>

#include "music/notes.h"

namespace ItemStructure {

constexpr int kKeyboardWidth = 285;
constexpr int kKeyboardHeight = 20;
constexpr int kKeyboardLowest = 53;   // the keyboard picture starts at F
constexpr int kHighestShown = 96;
constexpr int kStaffPanelHeight = 55;
constexpr int kPanelOffset = 149;     // from the item's left edge

// Horizontal offset of a pitch on the keyboard picture (from F 53).
int KeyboardOffset(int pitch);
bool IsBlackKeyboardKey(int pitch);

struct tBox {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const tBox&) const = default;
};
// The 6 x 6 ellipses of the tones that lie in 53..96.
std::vector<tBox> KeyboardMarks(const tToneItem* tones, int count);

enum class tStaffImage : int { DoubleSharp = 0, Sharp = 1, Natural = 2, Flat = 3, Head = 4 };
struct tStaffDrawImage {
    tStaffImage Image = tStaffImage::Head;
    int X = 0;
    int Y = 0;
    bool operator==(const tStaffDrawImage&) const = default;
};
struct tLedgerLine {
    int X1 = 0;
    int X2 = 0;
    int Y = 0;
    bool operator==(const tLedgerLine&) const = default;
};
struct tStaffDrawing {
    int PictureX = 0;   // where the staff picture goes
    int PictureY = 0;
    int TopLine = 0;    // y of the top staff line
    int NoteSpacing = 22;
    std::vector<tLedgerLine> LedgerLines;
    std::vector<tStaffDrawImage> Images;   // in drawing order
};
// The staff picture of a structure inside area. chordMode: one column (every
// exercise but scale identification). pictureHeight: the staff picture's
// height; its top line lies 12 pixels below its top, lines 4 pixels apart.
tStaffDrawing DrawStaffStructure(const tBox& area, const tToneItem* tones, int count, bool chordMode, int pictureHeight);

// Where the panel goes beside the selected item; hidden when the item has
// no area on screen (scrolled out of view).
struct tPanelPlacement {
    bool Visible = false;
    tBox Bounds;   // Right and Bottom exclusive: Left + width, Top + height
};
tPanelPlacement PlaceStructurePanel(const tBox& itemRect, int selectedIndex, int inputKind, int neckWidth,
                                    int neckHeight, int staffPictureWidth);

}  // namespace ItemStructure
