/*
 * Paints radio button pictures in code as one horizontal strip and gives that strip to a host
 * control together with its caption colours and margin. The number of cells in the strip and the
 * glyph count set on the host must stay equal.
 */
#include "instruments/ui/controlart.h"

#include <QPainter>

#include "instruments/ui/checkradio.h"

namespace ControlArt {

namespace {

struct tRadioLook {
    QColor ring;
    QColor fill;
    QColor dot;   // invalid: no dot
};

void DrawRadio(QPainter& p, int cell, const tRadioLook& look)
{
    // Cell 2 gives a circle from x 33.5 to 46.5, so the 1.2 wide ring stays clear of the cell
    // borders at 32 and 48.
    const QRectF box(cell * kRadioCell + 1.5, 1.5, kRadioCell - 3, kRadioCell - 3);
    p.setPen(QPen(look.ring, 1.2));
    p.setBrush(look.fill);
    p.drawEllipse(box);
    if (look.dot.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(look.dot);
        p.drawEllipse(box.center(), 3.2, 3.2);
    }
}

}  // namespace

QImage RadioGlyphStrip()
{
    QImage strip(7 * kRadioCell, kRadioCell, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. Cells 4 and 5 are not painted later, so this fill is
    // what leaves them clear.
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x3c, 0x46, 0x54);
    const QColor blue(0x3f, 0x78, 0xb4);
    const QColor paper(0xf5, 0xf7, 0xf9);
    const QColor hoverFill(0xe4, 0xee, 0xf8);
    DrawRadio(p, 0, {ink, paper, ink});
    DrawRadio(p, 1, {ink, paper, QColor()});
    DrawRadio(p, 2, {blue, hoverFill, blue});
    DrawRadio(p, 3, {blue, hoverFill, QColor()});
    DrawRadio(p, 6, {QColor(0xa8, 0xae, 0xb6), QColor(0xe6, 0xe8, 0xeb), QColor()});
    return strip;
}

void SetUpHomeScreenHost(TQVCbRbHost& host)
{
    host.SetFontActive({0xFF0000, 0});
    host.SetFontInactive({0x000000, 0});
    host.SetGlyph(RadioGlyphStrip());
    host.SetMargin(5);
    host.SetNumGlyphs(7);
    host.SetTransparentColor(0xFF00FF);
}

}  // namespace ControlArt
