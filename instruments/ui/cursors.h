#pragma once

// Pointer shapes by number. The program's own shapes (7 note entry, 9 eraser,
// 10 listen, 11 tie, -21 hand) start as simple shapes drawn here and are
// replaced when the start-up installs the cursor pictures; -7, -11 and 0 are
// Qt's vertical resize, busy and arrow shapes. Main thread only.

#include <QCursor>

namespace InstrumentCursors {

// The shape of a number; the arrow for numbers nobody registered.
QCursor CursorFor(int shape);
// Installs (or replaces) the shape of a number.
void RegisterCursor(int shape, const QCursor& cursor);
// Whether a number has a shape other than the arrow fallback.
bool IsRegistered(int shape);

}  // namespace InstrumentCursors
