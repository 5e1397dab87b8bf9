#pragma once

// Pictures of the rhythm page's buttons drawn in the program's music font:
// the figure of each rhythm element and the 14 time signatures, which the
// main window also borrows to draw the time signature of a question.

#include <array>

#include <QImage>
#include <QPixmap>
#include <QSize>

namespace RhythmGlyphs {

// Whether the music font is there to draw with (else the buttons keep their texts).
bool Available();

// The figure of element 1..50 on a transparent picture of that size.
QPixmap ElementPicture(int element, QSize size);
// The stacked digits of time-signature preset 1..14.
QPixmap TimeSignaturePicture(int preset, QSize size);

// The program's time-signature pictures, entry = preset (entry 0 stays
// empty); the rhythm page fills them when it is made.
std::array<QImage, 15>& TimeSignatureGlyphs();

}  // namespace RhythmGlyphs
