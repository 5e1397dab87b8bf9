// The staff images as the staff's pictures: each draws through the painter
// under the sheet's Qt canvas.

#include <QPainter>

#include "instruments/ui/imagesets.h"
#include "music/ui/qtcanvas.h"

namespace {

// Gives null for a canvas that is not a tQtCanvas; the drawing methods below then leave the canvas
// untouched.
QPainter* PainterOf(ICanvas& canvas)
{
    auto* qt = dynamic_cast<tQtCanvas*>(&canvas);
    return qt ? &qt->Painter() : nullptr;
}

}  // namespace

void tCXStaffImages::DrawStaffBackground(ICanvas& canvas, const tRect& rect) const
{
    QPainter* painter = PainterOf(canvas);
    if (!painter)
        return;
    // Without the paper picture the sheet is white.
    if (PictureOf(StaffBackground).isNull())
        painter->fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), Qt::white);
    else
        DrawStaffBackground(*painter, rect);
}

// A null picture has width 0, so without one the braces take no room.
int tCXStaffImages::BraceWidth() const { return PictureOf(Braces).width(); }

void tCXStaffImages::DrawBraces(ICanvas& canvas, const tRect& dest) const
{
    // Passing a QPainter selects the other overload, so this is no recursion; the methods below
    // work the same way.
    if (QPainter* painter = PainterOf(canvas))
        DrawBraces(*painter, dest);
}

void tCXStaffImages::DrawMouseAccidentals(ICanvas& canvas, int x, int y) const
{
    if (QPainter* painter = PainterOf(canvas))
        DrawMouseAccidentals(*painter, x, y);
}

void tCXStaffImages::DrawEvaluationIcon(ICanvas& canvas, int x, int y, int colourIndex) const
{
    if (QPainter* painter = PainterOf(canvas))
        DrawEvaluationIcon(*painter, x, y, colourIndex);
}

void tCXStaffImages::DrawInputCursor(ICanvas& canvas, const tRect& rect) const
{
    if (QPainter* painter = PainterOf(canvas))
        DrawInputCursor(*painter, rect);
}
