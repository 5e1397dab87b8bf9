#pragma once

// Paints the small guitar neck of instruments/microguitar.h with a painter
// the dialog hands in.

#include "instruments/microguitar.h"

class QPainter;

namespace ScreenGuitar {

// The neck at (left, top) with count tones; fills the neck's string positions.
void Paint(QPainter& painter, tGuitarBase& neck, const tToneItem* tones, int left, int top, int count);

}  // namespace ScreenGuitar
