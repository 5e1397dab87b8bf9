#pragma once

// Drawing of text labels: the framed box and the text, on the staff's canvas
// and in the renderer's text font. The labels themselves only hold data and
// compute geometry (music/labels.h).

#include "music/canvas.h"
#include "music/labels.h"
#include "music/musicfont.h"

namespace CXLabel {

// Only for a framed label: a rounded box over its bounds (corners 8 x 8),
// filled with BackColour and outlined 1 pixel wide in FrameColour. The pen
// width is restored; brush and pen style and colour stay as set.
void DrawBackground(ICanvas& canvas, const tCXLabelBase& label);

// Measures and lays the label out in the renderer's text font at the label's
// size; unit is the staff-line spacing in pixels. The renderer needs a canvas.
void LayoutInTextFont(tStaffTruetypeBase& renderer, tCXLabelBase& label, int unit, bool pale);

// The box when framed, then the text at (TextX, TextY) in TextColour and TextSize.
void DrawLabel(tStaffTruetypeBase& renderer, const tCXLabelBase& label);

}  // namespace CXLabel
