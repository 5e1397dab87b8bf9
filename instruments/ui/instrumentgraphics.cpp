/*
 * Carries the rules' $BBGGRR colours and half-open rectangles over to Qt and draws picture parts
 * with a QPainter. The opaque calls build on one another: TileBitmap hands its tiles to
 * CopyBitmapPart, which derives a target of the source's size for StretchBitmap, and
 * DrawBitmapPart ends there too when the picture has no alpha channel. The two functions that
 * change painter state save it first and restore it afterwards.
 */
#include "instruments/ui/instrumentgraphics.h"

#include <QPainter>

namespace InstrumentGraphics {

QColor ToQColor(tColor color, int alpha)
{
    return QColor(ColorRed(color), ColorGreen(color), ColorBlue(color), alpha);
}

QImage GraphicToBitmap(const QImage& picture)
{
    if (picture.isNull())
        return {};
    if (picture.format() == QImage::Format_ARGB32_Premultiplied)
        return picture;
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

tColor tImagePixels::Pixel(int x, int y) const
{
    const QRgb p = m_image.pixel(x, y);
    // Red goes into the low byte, the reverse of QRgb: red 0x12, green 0x34 and blue 0x56 give
    // 0x563412. Alpha is dropped.
    return static_cast<tColor>(qRed(p)) | (static_cast<tColor>(qGreen(p)) << 8) | (static_cast<tColor>(qBlue(p)) << 16);
}

void DrawBitmapPart(QPainter& painter, const tRect& dest, const QImage& bitmap, const tRect& src)
{
    if (bitmap.isNull() || dest.IsEmpty() || src.IsEmpty())
        return;
    if (!bitmap.hasAlphaChannel()) {
        StretchBitmap(painter, dest, bitmap, src);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(ToQRect(dest), bitmap, ToQRect(src));
    painter.restore();
}

void StretchBitmap(QPainter& painter, const tRect& dest, const QImage& bitmap, const tRect& src)
{
    if (bitmap.isNull() || dest.IsEmpty() || src.IsEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Source mode replaces the target's pixels, alpha included, so a transparent source pixel
    // erases what was there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(ToQRect(dest), bitmap, ToQRect(src));
    painter.restore();
}

void CopyBitmapPart(QPainter& painter, int x, int y, const tRect& src, const QImage& bitmap)
{
    StretchBitmap(painter, {x, y, x + src.Width(), y + src.Height()}, bitmap, src);
}

void TileBitmap(QPainter& painter, const tRect& dest, const QImage& bitmap)
{
    // The source part has the tile's own size, so a cut tile is cropped and not squeezed: a 64
    // wide bitmap over 100 pixels gives the second tile its left 36 columns.
    for (const tRect& tile : InstrumentGlobals::TileRects(dest, bitmap.width(), bitmap.height()))
        CopyBitmapPart(painter, tile.Left, tile.Top, {0, 0, tile.Width(), tile.Height()}, bitmap);
}

void FillColorOverlay(std::uint8_t alpha, QImage& bitmap, tColor color)
{
    // Only the size of the old bitmap is used; its pixels are replaced at the end.
    const QSize size = bitmap.isNull() ? QSize(1, 1) : bitmap.size();
    QImage overlay(size, QImage::Format_ARGB32_Premultiplied);
    const InstrumentGlobals::tPremultipliedPixel p = InstrumentGlobals::FillColorOverlayPixel(alpha, color);
    // The premultiplied pixel goes in as it is (fill() would premultiply again).
    for (int y = 0; y < overlay.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(overlay.scanLine(y));
        for (int x = 0; x < overlay.width(); ++x)
            line[x] = qRgba(p.r, p.g, p.b, p.a);
    }
    bitmap = overlay;
}

tRect GetClipRectOr(const QPainter& painter, const tRect& fallback)
{
    if (!painter.hasClipping())
        return fallback;
    // Rounds outwards, so partly covered pixels stay inside: 10.4 to 20.2 becomes 10 to 21.
    const QRect clip = painter.clipBoundingRect().toAlignedRect();
    return clip.isEmpty() ? fallback : FromQRect(clip);
}

}  // namespace InstrumentGraphics
