/*
 * Holds the pictures that the instruments are painted with and draws them at places given by the
 * caller. The picture setters convert their input with GraphicToBitmap and keep the result. For
 * backgrounds, frames, guitar, piano and staff pictures they then notify the clients, with kind 0
 * for a background or frame and kind 1 for the pictures inside, and several of them hold the
 * notice back while Loading is set. The tone image setters and the staff's colour and alpha
 * setters send no notice. Many draw methods first compare their rectangle with the painter's clip
 * and return when nothing would show.
 */
#include "instruments/ui/imagesets.h"

#include <algorithm>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "instruments/ui/instrumentgraphics.h"

using namespace InstrumentGlobals;
using namespace InstrumentGraphics;

namespace {

tRect ImageRect(const QImage& image)
{
    return {0, 0, image.width(), image.height()};
}

}  // namespace

// ---- tCXBackgroundImage ----

void tCXBackgroundImage::SetPicture(const QImage& picture)
{
    m_picture = picture;
    // Unstretched, the picture is laid edge to edge from the window's
    // top-left: DrawPart tiles it at the origin, for windows of any size.
    m_prepared = GraphicToBitmap(picture);
    // Converted once here, because DrawPart tiles a pixmap and would otherwise have to convert the
    // image at each paint. It is null exactly when m_prepared is null.
    m_tile = m_prepared.isNull() ? QPixmap() : QPixmap::fromImage(m_prepared);
    if (!Loading)
        NotifyClients(0);
}

void tCXBackgroundImage::NotifyClients(std::uint8_t kind)
{
    // The base call comes first, so the clients have been told before OnChanged runs.
    tCXBackgroundImageBase::NotifyClients(kind);
    if (kind == 0 && OnChanged)
        OnChanged();
}

// Fills dest, given in the painter's coordinates, with the part of the endless tiling that starts
// at origin. Just the left and top of origin are used; the size comes from dest.
void tCXBackgroundImage::DrawPart(QPainter& painter, const tRect& origin, const tRect& dest) const
{
    if (m_prepared.isNull())
        return;
    const tRect clip = GetClipRectOr(painter, dest);
    const tRect visible = IntersectRect(dest, clip);
    if (visible.IsEmpty())
        return;
    if (Stretched) {
        // Scales to the whole of dest and not to the visible part, since the scale would otherwise
        // change with the clip.
        StretchBitmap(painter, dest, m_prepared, ImageRect(m_prepared));
        return;
    }
    const tRect src = OffsetRect(visible, origin.Left - dest.Left, origin.Top - dest.Top);
    const int w = m_prepared.width();
    const int h = m_prepared.height();
    // The remainder of a negative number is negative in C++, so the width is added and the
    // remainder taken again. With w = 64, a left of -10 gives -10, then 54, the matching column of
    // the tile to the left.
    const QPoint phase(((src.Left % w) + w) % w, ((src.Top % h) + h) % h);
    painter.save();
    // Copies the tile's pixels, transparency included, instead of blending them with what was
    // there. The save and restore around it keep the mode from leaking into later drawing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawTiledPixmap(ToQRect(visible), m_tile, phase);
    painter.restore();
}

void tCXBackgroundImage::DrawBehind(QPainter& painter, const QWidget& widget) const
{
    if (m_prepared.isNull())
        return;
    const tRect client = FromQRect(widget.rect());
    // A stretched picture needs the full client area to get its scale right, while a tiled one can
    // be limited to the clip.
    const tRect dest = Stretched ? client : GetClipRectOr(painter, client);
    // Shifting by the widget's place in its window makes the tiling run on across neighbours. A
    // widget at (30, 40) shows at its corner the pixel that the window's tiling has at (30, 40).
    const QPoint offset = widget.window() == &widget ? QPoint() : widget.mapTo(widget.window(), QPoint());
    DrawPart(painter, OffsetRect(dest, offset.x(), offset.y()), dest);
}

// ---- tCXFrameImages ----

void tCXFrameImages::SetPicture(const QImage& picture)
{
    m_prepared = GraphicToBitmap(picture);
    if (m_prepared.isNull()) {
        // A null picture also clears the frame data in the base, so no layout of an earlier
        // picture is left behind.
        SetFramePicture(nullptr);
    } else {
        // Lives just for this block, so the pointer to it is valid during the call and no longer.
        const tImagePixels pixels(m_prepared);
        SetFramePicture(&pixels);
    }
    if (!Loading)
        NotifyClients(0);
}

void tCXFrameImages::NotifyClients(std::uint8_t kind)
{
    tCXFrameImagesBase::NotifyClients(kind);
    if (kind == 0 && OnFrameChanged)
        OnFrameChanged();
    if (kind == 1 && OnClientChanged)
        OnClientChanged();
}

void tCXFrameImages::PictureOfSetChanged()
{
    if (!Loading)
        NotifyClients(1);
}

void tCXFrameImages::DrawFrame(QPainter& painter, const tFrameLayout& layout, const tRect& clip) const
{
    const tFrameLayout& picture = PictureLayout();
    // The layout on screen and the one in the picture have the same members, so a single member
    // pointer picks the matching target and source for a piece.
    for (const InstrumentImages::tPieceMember piece : InstrumentImages::FramePieceOrder())
        DrawPiece(painter, layout.*piece, picture.*piece, clip);
}

void tCXFrameImages::DrawPiece(QPainter& painter, const tRect& dest, const tRect& src, const tRect& clip) const
{
    InstrumentImages::tPiece piece;
    // PieceSource fills in the target and source to draw, and a false result means there is
    // nothing to paint for this clip.
    if (m_prepared.isNull() || !InstrumentImages::PieceSource(dest, src, clip, piece))
        return;
    DrawBitmapPart(painter, piece.dest, m_prepared, piece.source);
}

// ---- tCXToneImages ----

tCXToneImages::tCXToneImages()
{
    m_hoverOverlay = QImage(32, 32, QImage::Format_ARGB32_Premultiplied);
    m_dragOverlay = QImage(32, 32, QImage::Format_ARGB32_Premultiplied);
    // Through the setters, so that both overlays exist from the start.
    m_hoverColor = 1;
    m_dragColor = 1;
    // The setters return early when the value is unchanged. The placeholder colour 1 differs from
    // the one set here, so both overlays really are filled.
    SetHoverColor(0xFF0000);
    SetDragColor(0xFF0000);
}

void tCXToneImages::SetHoverAlpha(std::uint8_t value)
{
    if (value == m_hoverAlpha)
        return;
    // Stored before the fill, which works from the fields. The overlay is refilled in place, and a
    // mark already on screen keeps its old look until the next repaint.
    m_hoverAlpha = value;
    FillColorOverlay(m_hoverAlpha, m_hoverOverlay, m_hoverColor);
}

void tCXToneImages::SetHoverColor(tColor value)
{
    if (value == m_hoverColor)
        return;
    m_hoverColor = value;
    FillColorOverlay(m_hoverAlpha, m_hoverOverlay, m_hoverColor);
}

void tCXToneImages::SetDragAlpha(std::uint8_t value)
{
    if (value == m_dragAlpha)
        return;
    m_dragAlpha = value;
    FillColorOverlay(m_dragAlpha, m_dragOverlay, m_dragColor);
}

void tCXToneImages::SetDragColor(tColor value)
{
    if (value == m_dragColor)
        return;
    m_dragColor = value;
    FillColorOverlay(m_dragAlpha, m_dragOverlay, m_dragColor);
}

void tCXToneImages::SetIcon(int kind, const QImage& picture)
{
    // Kinds outside the table are ignored here, and Icon answers them with a null picture, so
    // drawing such a kind paints nothing.
    if (kind >= 0 && kind < static_cast<int>(m_icons.size()))
        m_icons[static_cast<std::size_t>(kind)] = GraphicToBitmap(picture);
}

const QImage& tCXToneImages::Icon(int kind) const
{
    // Static, so the returned reference stays valid after the call.
    static const QImage none;
    return kind >= 0 && kind < static_cast<int>(m_icons.size()) ? m_icons[static_cast<std::size_t>(kind)] : none;
}

void tCXToneImages::DrawHover(QPainter& painter, const tRect& rect) const
{
    const tRect v = IntersectRect(rect, GetClipRectOr(painter, rect));
    // The whole overlay is mapped onto the visible part, not onto rect, so an overlay has to look
    // the same at any scale.
    if (!v.IsEmpty())
        DrawBitmapPart(painter, v, m_hoverOverlay, ImageRect(m_hoverOverlay));
}

void tCXToneImages::DrawDrag(QPainter& painter, const tRect& rect) const
{
    const tRect v = IntersectRect(rect, GetClipRectOr(painter, rect));
    if (!v.IsEmpty())
        DrawBitmapPart(painter, v, m_dragOverlay, ImageRect(m_dragOverlay));
}

void tCXToneImages::DrawIcon(QPainter& painter, const tRect& rect, int kind, bool fullWidth) const
{
    const QImage& icon = Icon(kind);
    // The clip decides just whether to draw. The target is worked out from the full rect, so the
    // icon stays in place during a partial repaint.
    if (icon.isNull() || !RectsMeet(rect, GetClipRectOr(painter, rect)))
        return;
    const tRect dest = InstrumentImages::IconDest(rect, icon.width(), icon.height(), fullWidth);
    DrawBitmapPart(painter, dest, icon, ImageRect(icon));
}

void tCXToneImages::DrawToneText(QPainter& painter, const tRect& rect, const std::string& text, tColor colour,
                                 bool solidBrush, bool bold) const
{
    if (!RectsMeet(rect, GetClipRectOr(painter, rect)))
        return;
    painter.save();
    QFont font("DejaVu Sans");
    font.setPixelSize(9);
    // Reads the painter's own font, so it must come before setFont: a caller that has set a bold
    // font gets bold text without passing the flag.
    font.setBold(bold || painter.font().bold());
    painter.setFont(font);
    const QString s = QString::fromStdString(text);
    const QFontMetrics metrics(font);
    const tPoint at = InstrumentImages::ToneTextOrigin(rect, metrics.horizontalAdvance(s), metrics.height());
    const QRect box(at.x, at.y, metrics.horizontalAdvance(s), metrics.height());
    if (solidBrush && painter.device()) {
        // White is used unless the painter draws on a QImage that contains the corner of rect. In
        // that case the box takes the colour already found at that corner.
        QColor under = Qt::white;
        if (auto* image = dynamic_cast<QImage*>(painter.device()); image && image->valid(rect.Left, rect.Top))
            under = image->pixelColor(rect.Left, rect.Top);
        painter.fillRect(box, under);
    }
    painter.setPen(ToQColor(colour));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, s);
    painter.restore();
}

// ---- tCXGuitarImages ----

tCXGuitarImages::tCXGuitarImages()
{
    // SetFretsVisible does nothing for an unchanged value. Going through none first makes the
    // second call a real change, so the mask is built whatever the field started with.
    SetFretsVisible(fsNoneFretsVisible);
    SetFretsVisible(fsAllFretsVisible);
    for (int i = 0; i < InstrumentImages::kStringRowCount; ++i) {
        QImage row(InstrumentImages::kStringRowSize, InstrumentImages::kStringRowSize, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < InstrumentImages::kStringRowSize; ++y) {
            // The pixel depends on the row picture and on y but not on x, so a picture can be
            // stretched along a string without visible change. The format is premultiplied and
            // qRgba does not multiply, so the grey values have to come in already scaled by their
            // alpha.
            const InstrumentImages::tGreyAlpha px = InstrumentImages::StringRowPixel(i, y);
            for (int x = 0; x < InstrumentImages::kStringRowSize; ++x)
                reinterpret_cast<QRgb*>(row.scanLine(y))[x] = qRgba(px.grey, px.grey, px.grey, px.alpha);
        }
        m_stringRows[static_cast<std::size_t>(i)] = row;
    }
}

void tCXGuitarImages::SetDotInlay(const QImage& picture)
{
    m_dotInlay = GraphicToBitmap(picture);
    NotifyClients(1);
}

void tCXGuitarImages::SetFret(const QImage& picture)
{
    m_fret = GraphicToBitmap(picture);
    NotifyClients(1);
}

void tCXGuitarImages::SetFretBoard(const QImage& picture)
{
    // The copy gives the board pixels of its own, shared with no other image.
    m_fretBoard = GraphicToBitmap(picture).copy();
    NotifyClients(1);
}

void tCXGuitarImages::SetDotInlayScheme(tCXGuitarDotInlayScheme value)
{
    if (value == m_dotInlayScheme)
        return;
    m_dotInlayScheme = value;
    NotifyClients(1);
}

void tCXGuitarImages::SetFretsVisible(tCXGuitarFretInlayScheme value)
{
    if (value == m_fretsVisible)
        return;
    m_fretsVisible = value;
    // One bit per fret, with bit f for fret f. The full set has bits 1 to 24, the violin set has
    // bits 2, 4, 5 and 7, which is 180, and other schemes leave the mask at 0.
    m_visibleFrets = 0;
    if (value == fsAllFretsVisible)
        for (int f = 1; f <= 24; ++f)
            m_visibleFrets |= 1u << f;
    else if (value == fsViolinFretsVisible)
        m_visibleFrets = (1u << 2) | (1u << 4) | (1u << 5) | (1u << 7);
    if (!Loading)
        NotifyClients(1);
}

void tCXGuitarImages::DrawFretBoard(QPainter& painter, const tRect& rect) const
{
    // The full rect is passed on even for a partial repaint, so the tiling does not depend on the
    // clip.
    if (!m_fretBoard.isNull() && RectsMeet(rect, GetClipRectOr(painter, rect)))
        TileBitmap(painter, rect, m_fretBoard);
}

// The fret sits at the right edge of its rectangle, or at the left edge for a left-handed board.
// Index 0 is drawn as a plain bar even when a fret picture is set.
void tCXGuitarImages::DrawFret(QPainter& painter, const tRect& rect, const tCXGuitarDrawOptions& options,
                               int index) const
{
    if (!RectsMeet(rect, GetClipRectOr(painter, rect)))
        return;
    if (index > 0 && !m_fret.isNull()) {
        const int fw = m_fret.width();
        const int fh = m_fret.height();
        // The ends keep their size and the middle is stretched. A picture 30 high on a rectangle
        // from 0 to 120 puts its top third at 0 to 10, its bottom third at 110 to 120 and
        // stretches rows 10 to 20 over 10 to 110.
        const int third = fh / 3;
        const int left = options.LeftHanded ? rect.Left : rect.Right - fw;
        DrawBitmapPart(painter, {left, rect.Top, left + fw, rect.Top + third}, m_fret, {0, 0, fw, third});
        DrawBitmapPart(painter, {left, rect.Bottom - third, left + fw, rect.Bottom}, m_fret, {0, fh - third, fw, fh});
        DrawBitmapPart(painter, {left, rect.Top + third, left + fw, rect.Bottom - third}, m_fret,
                       {0, third, fw, fh - third});
        return;
    }
    // The plain bar is 7 wide for index 0 and 4 for the others, with a one-pixel line of another
    // colour along both sides.
    const int width = index == 0 ? 7 : 4;
    const int left = options.LeftHanded ? rect.Left : rect.Right - width;
    painter.fillRect(QRect(left, rect.Top, width, rect.Height()), ToQColor(0x86B6CE));
    painter.fillRect(QRect(left, rect.Top, 1, rect.Height()), ToQColor(0xC9F9FF));
    painter.fillRect(QRect(left + width - 1, rect.Top, 1, rect.Height()), ToQColor(0x0C284B));
}

void tCXGuitarImages::DrawDotInlay(QPainter& painter, const tRect& rect, const tCXGuitarDrawOptions& options,
                                   int count, int index) const
{
    if (count <= 0 || m_dotInlay.isNull() || !RectsMeet(rect, GetClipRectOr(painter, rect)))
        return;
    // Equal gaps above, between and below the dots: a height of 120 with two dots gives 40, so
    // their centres lie at 40 and 80.
    const int spacing = rect.Height() / (count + 1);
    // The fret picture covers one end of the rectangle, and the dot is centred in the rest. Width
    // 60, dot 10 and fret 4 give 46 free and x = 23, the middle of 0 to 56. Left-handed they give
    // 54 and x = 27, the middle of 4 to 60.
    int free = rect.Width() - m_dotInlay.width();
    if (!m_fret.isNull())
        free += options.LeftHanded ? m_fret.width() : -m_fret.width();
    const int x = rect.Left + free / 2;
    int y = rect.Top + spacing - m_dotInlay.height() / 2;
    for (int i = 0; i < count; ++i, y += spacing)
        DrawBitmapPart(painter, {x, y, x + m_dotInlay.width(), y + m_dotInlay.height()}, m_dotInlay,
                       ImageRect(m_dotInlay));
}

void tCXGuitarImages::DrawString(QPainter& painter, const tRect& rect, const std::string& label, int indent,
                                 const tCXGuitarDrawOptions& options, int pitch) const
{
    tRect r = rect;
    // The line starts 2 pixels above the middle of the string's rectangle and takes its height
    // from the row picture, not from the rectangle.
    r.Top = rect.Top + rect.Height() / 2 - 2;
    r.Bottom = r.Top + InstrumentImages::kStringRowSize;
    // With the tuning shown, the line is shortened at the label's end, so it does not run through
    // the text.
    if (options.StringTuning) {
        if (options.LeftHanded)
            r.Right -= indent;
        else
            r.Left += indent;
    }
    const QImage& row = m_stringRows[static_cast<std::size_t>(InstrumentImages::StringRowIndex(pitch))];
    DrawBitmapPart(painter, r, row, ImageRect(row));
    if (!options.StringTuning)
        return;
    painter.save();
    painter.setPen(ToQColor(StringTextColor));
    const QString text = QString::fromStdString(label);
    // No font is set here: the label uses the one the caller put on the painter.
    const QFontMetrics metrics(painter.font());
    // Measured from the full rect, not from the shortened r, so the label stands in the space just
    // left free, 2 pixels from the edge.
    const int x = options.LeftHanded ? rect.Right - 2 - metrics.horizontalAdvance(text) : rect.Left + 2;
    painter.drawText(QRect(x, r.Top - 5, metrics.horizontalAdvance(text) + 1, metrics.height()),
                     Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}

// ---- tCXPianoImages ----

void tCXPianoImages::KeyPictureChanged()
{
    if (!Loading)
        NotifyClients(1);
}

void tCXPianoImages::SetWhiteKey(const QImage& picture)
{
    m_whiteKey = GraphicToBitmap(picture);
    KeyPictureChanged();
}

void tCXPianoImages::SetBlackKey(const QImage& picture)
{
    m_blackKey = GraphicToBitmap(picture);
    KeyPictureChanged();
}

void tCXPianoImages::SetKeyHole(const QImage& picture)
{
    m_keyHole = GraphicToBitmap(picture);
    KeyPictureChanged();
}

void tCXPianoImages::SetSelector(const QImage& picture)
{
    m_selector = GraphicToBitmap(picture);
    KeyPictureChanged();
}

void tCXPianoImages::SetSelectorHover(const QImage& picture)
{
    m_selectorHover = GraphicToBitmap(picture);
    KeyPictureChanged();
}

void tCXPianoImages::Loaded()
{
    // Cleared first, so later changes notify at once. The notices held back during loading are
    // then sent together, at most one of each kind however many pictures were set.
    Loading = false;
    if (HasFramePicture())
        NotifyClients(0);
    if (!m_whiteKey.isNull() || !m_blackKey.isNull())
        NotifyClients(1);
}

void tCXPianoImages::DrawWhiteKey(QPainter& painter, const tRect& dest) const
{
    if (m_whiteKey.isNull()) {
        painter.setPen(ToQColor(0x808080));
        painter.setBrush(ToQColor(0));
        // With a one-pixel pen drawRect covers one column and one row more than its size, so the
        // rectangle is reduced by one to stay inside dest.
        painter.drawRect(ToQRect(dest).adjusted(0, 0, -1, -1));
        return;
    }
    DrawBitmapPart(painter, dest, m_whiteKey, ImageRect(m_whiteKey));
}

void tCXPianoImages::DrawBlackKey(QPainter& painter, const tRect& dest) const
{
    DrawBitmapPart(painter, dest, m_blackKey, ImageRect(m_blackKey));
}

void tCXPianoImages::DrawKeyHole(QPainter& painter, const tRect& dest) const
{
    DrawBitmapPart(painter, dest, m_keyHole, ImageRect(m_keyHole));
}

void tCXPianoImages::DrawSelector(QPainter& painter, const tRect& rect, const std::string& text, bool hover) const
{
    // Falls back to the normal picture when no hover picture is set.
    const QImage& picture = hover && !m_selectorHover.isNull() ? m_selectorHover : m_selector;
    DrawBitmapPart(painter, rect, picture, ImageRect(picture));
    painter.save();
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(ToQColor(InstrumentImages::kSelectorTextColor));
    const QString caption = QString::fromStdString(InstrumentImages::SelectorCaption(text));
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(caption);
    // Centred in the text field that begins at the left edge, not in the whole selector. A caption
    // wider than the field gives a negative offset and sticks out evenly on both sides.
    const int x = rect.Left + (InstrumentImages::kSelectorTextWidth - width) / 2;
    painter.drawText(QRect(x, rect.Top + 1, width + 1, metrics.height()), Qt::AlignLeft | Qt::AlignTop, caption);
    painter.restore();
}

// ---- tCXStaffImages ----

tCXStaffImages::tCXStaffImages()
{
    // The setters rebuild just on a change, so the pictures for the starting colours have to be
    // made here.
    RebuildInputCursor();
    RebuildNoteMarking();
}

void tCXStaffImages::SetPicture(tPicture which, const QImage& picture)
{
    if (which >= PictureCount)
        return;
    m_pictures[which] = GraphicToBitmap(picture);
    NotifyClients(1);
}

void tCXStaffImages::SetInputCursorAlpha(std::uint8_t value)
{
    if (value == m_inputCursorAlpha)
        return;
    m_inputCursorAlpha = value;
    RebuildInputCursor();
}

void tCXStaffImages::SetInputCursorColor(tColor value)
{
    if (value == m_inputCursorColor)
        return;
    m_inputCursorColor = value;
    RebuildInputCursor();
}

void tCXStaffImages::SetNoteMarkingAlpha(std::uint8_t value)
{
    if (value == m_noteMarkingAlpha)
        return;
    m_noteMarkingAlpha = value;
    RebuildNoteMarking();
}

void tCXStaffImages::SetNoteMarkingColor(tColor value)
{
    if (value == m_noteMarkingColor)
        return;
    m_noteMarkingColor = value;
    RebuildNoteMarking();
}

void tCXStaffImages::RebuildInputCursor()
{
    m_inputCursor = QImage(32, 80, QImage::Format_ARGB32_Premultiplied);
    // The fill comes before the border, which it would otherwise cover.
    FillColorOverlay(m_inputCursorAlpha, m_inputCursor, m_inputCursorColor);
    QPainter p(&m_inputCursor);
    p.setPen(ToQColor(0xC0C0C0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, m_inputCursor.width() - 1, m_inputCursor.height() - 1);
}

void tCXStaffImages::RebuildNoteMarking()
{
    m_noteMarking = QImage(14, 9, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the ellipse does not reach the corners.
    m_noteMarking.fill(Qt::transparent);
    QPainter p(&m_noteMarking);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor colour = ToQColor(m_noteMarkingColor, m_noteMarkingAlpha);
    p.setPen(colour);
    p.setBrush(colour);
    // The half-pixel inset leaves room for the one-pixel outline: 13 by 8 plus half a pixel on
    // each side fills the 14 by 9 picture exactly.
    p.drawEllipse(QRectF(0.5, 0.5, 13, 8));
}

void tCXStaffImages::DrawStaffBackground(QPainter& painter, const tRect& rect) const
{
    const QImage& tile = m_pictures[StaffBackground];
    // Also covers a picture that was not set, as a null image has width 0.
    if (tile.width() <= 0)
        return;
    const tRect v = IntersectRect(rect, GetClipRectOr(painter, rect));
    if (!v.IsEmpty())
        TileBitmap(painter, v, tile);
}

void tCXStaffImages::DrawBraces(QPainter& painter, const tRect& dest) const
{
    const QImage& braces = m_pictures[Braces];
    DrawBitmapPart(painter, dest, braces, ImageRect(braces));
}

// Centres the picture on x and takes y as its top: a picture 20 wide at x = 100 starts at 90.
void tCXStaffImages::DrawMouseAccidentals(QPainter& painter, int x, int y) const
{
    const QImage& picture = m_pictures[MouseAccidentals];
    if (!picture.isNull())
        CopyBitmapPart(painter, x - picture.width() / 2, y, ImageRect(picture), picture);
}

void tCXStaffImages::DrawEvaluationIcon(QPainter& painter, int x, int y, int colourIndex) const
{
    // A negative index means that this colour has no icon.
    const int index = InstrumentImages::EvaluationIconIndex(colourIndex);
    if (index < 0 || EvaluationImages[static_cast<std::size_t>(index)].isNull())
        return;
    const QImage& icon = EvaluationImages[static_cast<std::size_t>(index)];
    // Centred by the common width, not the icon's own, so icons of different widths share a left
    // edge. With a common width of 16, x = 100 gives 92, also for an icon 12 wide.
    const int left = x - GetEvaluationIconWidth() / 2;
    DrawBitmapPart(painter, {left, y, left + icon.width(), y + icon.height()}, icon, ImageRect(icon));
}

int tCXStaffImages::GetEvaluationIconWidth() const
{
    // The first icon that is set decides the width for all of them; with none set the result is 0.
    for (const QImage& icon : EvaluationImages)
        if (!icon.isNull())
            return icon.width();
    return 0;
}

void tCXStaffImages::DrawInputCursor(QPainter& painter, const tRect& rect) const
{
    const tRect v = IntersectRect(rect, GetClipRectOr(painter, rect));
    if (!v.IsEmpty())
        DrawBitmapPart(painter, v, m_inputCursor, ImageRect(m_inputCursor));
}
