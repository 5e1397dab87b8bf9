/*
 * Draws the neck from the rectangles and lines that Layout works out, back to front: neck, lines,
 * dots, then tones, so a tone covers whatever lies beneath it.
 */
#include "instruments/ui/microguitar.h"

#include <QPainter>

#include "instruments/ui/instrumentgraphics.h"

using InstrumentGraphics::ToQColor;

namespace ScreenGuitar {

void Paint(QPainter& painter, tGuitarBase& neck, const tToneItem* tones, int left, int top, int count)
{
    const tNeckPicture picture = neck.Layout(tones, count, left, top);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const tRect& r = picture.Neck;
    painter.fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), ToQColor(kNeckColor));
    for (const tNeckLine& line : picture.Lines) {
        painter.setPen(ToQColor(line.Color));
        painter.drawLine(line.X1, line.Y1, line.X2, line.Y2);
    }
    painter.setPen(ToQColor(kGoldColor));
    painter.setBrush(ToQColor(kGoldColor));
    // The one-pixel outline reaches one pixel past the right and bottom of the given rectangle,
    // hence the -1: a dot 5 wide is passed as 4 and covers 5 pixels.
    for (const tRect& dot : picture.Dots)
        painter.drawEllipse(QRect(dot.Left, dot.Top, dot.Width() - 1, dot.Height() - 1));
    painter.setPen(ToQColor(kToneColor));
    painter.setBrush(ToQColor(kToneColor));
    for (const tRect& tone : picture.Tones)
        painter.drawEllipse(QRect(tone.Left, tone.Top, tone.Width() - 1, tone.Height() - 1));
    painter.restore();
}

}  // namespace ScreenGuitar
