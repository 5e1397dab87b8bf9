/*
 * Paints a fretboard from the state kept in tCXGuitarControl, with pictures from the guitar image
 * set and the tone image set. PaintInterior works from back to front: board, frets and dots, shift
 * text, strings, degree labels, then hover areas, answer marks and the drag mark. Without guitar
 * images just a plain board is left under the overlays, and without tone images the overlays are
 * skipped. Some helpers rely on the pen or font their caller has set on the painter.
 */
#include "instruments/ui/guitar.h"

#include <QFontMetrics>
#include <QPainter>

#include "instruments/ui/imagesets.h"
#include "instruments/ui/instrumentgraphics.h"

using namespace InstrumentGraphics;

namespace {

tCXGuitarDrawOptions DrawOptionsOf(const tCXGuitarControl& guitar)
{
    return {guitar.HasOption(gtLeftHanded), guitar.HasOption(gtStringTuning)};
}

QFont SizedFont(int pixels)
{
    QFont font("DejaVu Sans");
    font.setPixelSize(pixels);
    return font;
}

// A mark's name as the tone images write it, italic for a note without string.
void DrawMarkName(QPainter& painter, const tCXToneImages& images, const tGuitarMark& mark)
{
    if (!mark.Italic) {
        images.DrawToneText(painter, mark.Rect, mark.Name, mark.NameColor, false);
        return;
    }
    painter.save();
    QFont font = SizedFont(9);
    font.setItalic(true);
    painter.setFont(font);
    const QString s = QString::fromStdString(mark.Name);
    const QFontMetrics metrics(font);
    // Measured with the italic font itself, because these sizes decide where the text is placed.
    const tPoint at = InstrumentImages::ToneTextOrigin(mark.Rect, metrics.horizontalAdvance(s), metrics.height());
    painter.setPen(ToQColor(mark.NameColor));
    painter.drawText(QRect(at.x, at.y, metrics.horizontalAdvance(s), metrics.height()), Qt::AlignLeft | Qt::AlignTop, s);
    painter.restore();
}

}  // namespace

// The rules object is made here as a tCXGuitarControl, which is what the static_cast in Guitar()
// depends on.
tGuitarWidget::tGuitarWidget(QWidget* parent) : tFramedInstrumentWidget(std::make_unique<tCXGuitarControl>(), parent) {}

tCXGuitarImages* tGuitarWidget::GuitarImages() const
{
    // The guitar pictures sit in the slot for frames. A frame set of another type gives nullptr,
    // and the board is then painted plain.
    return dynamic_cast<tCXGuitarImages*>(Control().Frames());
}

void tGuitarWidget::PaintInterior(QPainter& painter, const QRect& rect)
{
    // Used just to leave early when nothing shows; the drawing below works on the full rect, so
    // positions do not depend on the clip.
    const QRect visible = rect.intersected(painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect() : rect);
    if (visible.isEmpty())
        return;
    const tCXGuitarImages* images = GuitarImages();
    if (images && !images->FretBoard().isNull())
        images->DrawFretBoard(painter, FromQRect(rect));
    else
        painter.fillRect(rect, ToQColor(0x0D3A5E));
    if (images) {
        DrawBoard(painter, rect, *images);
        DrawDegreeLabels(painter);
    }
    if (ToneImages())
        DrawOverlays(painter);
}

void tGuitarWidget::DrawBoard(QPainter& painter, const QRect&, const tCXGuitarImages& images)
{
    tCXGuitarControl& guitar = Guitar();
    const tCXGuitarDrawOptions options = DrawOptionsOf(guitar);
    const tRectList& frets = guitar.Frets();
    // Item 0 is drawn whatever the gtShowFrets option says, and the list must contain it.
    images.DrawFret(painter, frets.Item(0)->Rect, options, 0);
    const bool showFrets = guitar.HasOption(gtShowFrets);
    const bool showDots = guitar.HasOption(gtShowDotInlays);
    // Bounded by the list as well as by the fret count, so a list shorter than the count is not
    // read past its end.
    for (int i = 1; i <= guitar.FretCount() && i < frets.Count(); ++i) {
        if (showFrets && images.FretVisible(i))
            images.DrawFret(painter, frets.Item(i)->Rect, options, i);
        if (showDots && guitar.InlayCount(i) > 0)
            images.DrawDotInlay(painter, frets.Item(i)->Rect, options, guitar.InlayCount(i), i);
    }
    // DrawShiftText sets no pen of its own and takes this one.
    painter.setPen(ToQColor(images.StringTextColor));
    painter.setBrush(Qt::NoBrush);
    DrawShiftText(painter);
    // DrawString measures and writes its labels with the painter's current font, so it has to be
    // set before the loop.
    painter.setFont(SizedFont(10));
    for (int s = 0; s < guitar.StringCount(); ++s) {
        const tRectObject* string = guitar.Strings().Item(s);
        images.DrawString(painter, string->Rect, guitar.OpenStringLabel(s), guitar.StringTuningIndent(), options,
                          string->Pitch);
    }
}

void tGuitarWidget::DrawShiftText(QPainter& painter)
{
    const QString text = QString::fromStdString(Guitar().ShiftText());
    if (text.isEmpty())
        return;
    painter.save();
    const QFont font = SizedFont(11);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const tPoint at = Guitar().ShiftTextOrigin(metrics.horizontalAdvance(text));
    // Turned a quarter to the left: it reads upward from its origin.
    painter.translate(at.x, at.y);
    // Turning after the move keeps the origin fixed: the text's width now runs upward from it and
    // its height to the right.
    painter.rotate(-90);
    painter.drawText(QRect(0, 0, metrics.horizontalAdvance(text) + 1, metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                     text);
    painter.restore();
}

void tGuitarWidget::DrawDegreeLabels(QPainter& painter)
{
    const QFont font = SizedFont(14);
    const QFontMetrics metrics(font);
    // The rules work out the label positions but know no Qt fonts, so they measure through this
    // callback. It has to use the same font as the drawing below.
    const auto measure = [&metrics](const std::string& text) {
        return tPoint{metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
    };
    painter.save();
    painter.setFont(font);
    for (const tGuitarDegreeLabel& label : Guitar().DegreeLabels(measure)) {
        const QString text = QString::fromStdString(label.Text);
        const QRect box(label.At.x, label.At.y, metrics.horizontalAdvance(text) + 1, metrics.height());
        // A grey copy one pixel to the right and below goes first, and the white text over it
        // leaves a shadow.
        painter.setPen(ToQColor(0x808080));
        painter.drawText(box.translated(1, 1), Qt::AlignLeft | Qt::AlignTop, text);
        painter.setPen(ToQColor(0xFFFFFF));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
    }
    painter.restore();
}

// Needs tone images, which PaintInterior checks before the call. Later parts cover earlier ones,
// so the drag mark ends up on top.
void tGuitarWidget::DrawOverlays(QPainter& painter)
{
    const tCXToneImages& tones = *ToneImages();
    tCXGuitarControl& guitar = Guitar();
    for (const tRect& r : guitar.HoverRects())
        tones.DrawHover(painter, r);
    const tGuitarMarks marks = guitar.AnswerMarks();
    for (const tGuitarMark& mark : marks.Marks) {
        tones.DrawIcon(painter, mark.Rect, mark.IconKind, false);
        DrawMarkName(painter, tones, mark);
    }
    for (const tRect& r : marks.OpenStringIcons)
        tones.DrawIcon(painter, r, 0, false);
    const tGuitarDragMark drag = guitar.DragMark();
    // The string strip and the mark are tested separately, since either can be empty without the
    // other.
    if (!drag.StringStrip.IsEmpty())
        tones.DrawHover(painter, drag.StringStrip);
    if (!drag.Rect.IsEmpty()) {
        tones.DrawDrag(painter, drag.Rect);
        // The last argument fills the box behind the name, so it stays readable over the drag
        // overlay.
        if (!drag.Name.empty())
            tones.DrawToneText(painter, drag.Rect, drag.Name, tones.DragFontColor, true);
    }
}
