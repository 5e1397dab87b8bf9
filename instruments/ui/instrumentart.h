#pragma once

// The instruments' own artwork, painted in code, and the image sets of the
// main window's common form built from it. Frame pictures follow the marker
// format of the frame images: a magenta interior whose first and last rows
// and columns carry cyan where the neighbouring band may stretch.

#include <memory>

#include <QImage>

#include "instruments/ui/imagesets.h"

namespace InstrumentArt {

// Sizes the layout and the tests rely on.
constexpr int kWhiteKeyWidth = 24;
constexpr int kWhiteKeyHeight = 130;
constexpr int kBlackKeyWidth = 15;
constexpr int kBlackKeyHeight = 82;
constexpr int kKeyHoleSize = 10;
constexpr int kSelectorWidth = 146;
constexpr int kSelectorHeight = 24;
constexpr int kSelectorArrowWidth = 15;
constexpr int kPianoFrameTop = 50;      // room for the program selector
constexpr int kPianoFrameSide = 8;      // left, right and bottom bands
constexpr int kFrameBand = 6;           // bands of the other frame sets
constexpr int kToneIconSize = 16;
constexpr int kEvaluationIconSize = 16;
constexpr int kGuitarDotSize = 12;
constexpr int kGuitarFretWidth = 6;
constexpr int kGuitarFretHeight = 30;   // drawn in thirds of 10
constexpr int kBackgroundTileSize = 64;

// A frame picture of w x h with the given band sizes and corner length (the
// part of each band that does not stretch).
QImage FramePicture(int w, int h, int left, int top, int right, int bottom, int corner, QRgb face, QRgb edge);

QImage MainBackgroundTile();
QImage ButtonBackgroundTile();
QImage WhiteKey();
QImage BlackKey();
QImage KeyHole();
QImage Selector(bool hover);
// Kind 0 open string, 1 selected, 2 preselected, 3 correct, 4 wrong; 5 (drag) is empty.
QImage ToneIcon(int kind);
QImage GuitarDot();
QImage GuitarFret();
QImage FretBoardTile();
QImage StaffBraces();
QImage AccidentalChoice();
QImage PaperTile();
// Colour index 2 too high, 3 too low, 4 wrong, 5 right, 6 blue; others empty.
QImage EvaluationIcon(int colourIndex);

// The image sets of the common form.
struct tCommonImageSets {
    tCXBackgroundImage BackgroundImage;
    tCXBackgroundImage CXButtonBackground;
    tCXToneImages ToneImages;
    tCXFrameImages ButtonImages;
    tCXPianoImages PianoImages;
    tCXGuitarImages GuitarImages;
    tCXGuitarImages GuitarImages2;
    tCXStaffImages StaffImages;
};
std::unique_ptr<tCommonImageSets> BuildCommonImageSets();

}  // namespace InstrumentArt
