#pragma once

// Drawing primitives of the instrument image sets over QPainter: pictures are
// prepared once as premultiplied ARGB images, parts are drawn alpha-blended
// (or copied opaque when the picture has no alpha) and stretched without
// smoothing, so pixel art stays sharp at any size. Main thread only.

#include <QColor>
#include <QImage>
#include <QRect>

#include "instruments/imagesets.h"
#include "instruments/instrumentglobals.h"

class QPainter;

namespace InstrumentGraphics {

inline QRect ToQRect(const tRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
inline tRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
// $BBGGRR to a Qt colour.
QColor ToQColor(tColor color, int alpha = 255);

// The prepared form of a picture: premultiplied ARGB (a null image stays null).
QImage GraphicToBitmap(const QImage& picture);

// The pixels of a prepared picture as $BBGGRR, for the marker analysis.
class tImagePixels : public IPixelView {
public:
    explicit tImagePixels(const QImage& image) : m_image(image) {}
    int Width() const override { return m_image.width(); }
    int Height() const override { return m_image.height(); }
    tColor Pixel(int x, int y) const override;

private:
    const QImage& m_image;
};

// Src of bitmap into dest, stretched when the sizes differ: blended over
// what is there when the picture has alpha, else copied opaque.
void DrawBitmapPart(QPainter& painter, const tRect& dest, const QImage& bitmap, const tRect& src);
// Opaque copy of src into dest, stretched.
void StretchBitmap(QPainter& painter, const tRect& dest, const QImage& bitmap, const tRect& src);
void CopyBitmapPart(QPainter& painter, int x, int y, const tRect& src, const QImage& bitmap);
// Copies of bitmap edge to edge from dest's top-left; the last ones are cut.
void TileBitmap(QPainter& painter, const tRect& dest, const QImage& bitmap);
// A uniform premultiplied overlay of the bitmap's size (at least 1 x 1).
void FillColorOverlay(std::uint8_t alpha, QImage& bitmap, tColor color);
// The painter's clip rectangle, or fallback when it has none.
tRect GetClipRectOr(const QPainter& painter, const tRect& fallback);

}  // namespace InstrumentGraphics
