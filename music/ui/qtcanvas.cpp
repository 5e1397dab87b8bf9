/*
 * Draws staff text and simple shapes through a QPainter supplied by the caller, using the colours,
 * styles, font name and size of the inherited canvas state. Text in a font name registered from a
 * file is drawn as raw glyphs of that file, and other names go through Qt's system font lookup, so
 * a font has to be registered before text in it is drawn or measured. Shapes load their pen or
 * brush into the painter just before drawing, because text and shapes share that painter's state.
 */
#include "music/ui/qtcanvas.h"

#include <cmath>

#include <QByteArray>
#include <QFile>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace {

// Music font files are read once and shared by every canvas. The bytes are
// kept rather than the fonts, which must not outlive the application.
QRawFont LoadRawFont(const std::string& file)
{
    // A file that cannot be opened is stored as empty bytes, so it is not tried again while the
    // program runs and later calls return an invalid font.
    static std::map<std::string, QByteArray> cache;
    auto it = cache.find(file);
    if (it == cache.end()) {
        QFile f(QString::fromStdString(file));
        QByteArray data;
        if (f.open(QIODevice::ReadOnly))
            data = f.readAll();
        it = cache.emplace(file, data).first;
    }
    if (it->second.isEmpty())
        return {};
    return QRawFont(it->second, 12);
}

// The ascent as the font file states it, so the cell top lies where the
// font was calibrated for, whatever rounding the font engine applies.
double RawAscent(const QRawFont& font)
{
    // Bytes 4 and 5 of the hhea table hold the ascender as a signed big-endian number in font
    // units. Bytes 0x03 and 0x20 make 800, which at 1000 units per em and 40 pixels gives 32
    // pixels. A short table or an em of zero falls back to the engine's own ascent.
    const QByteArray hhea = font.fontTable("hhea");
    if (hhea.size() < 6 || font.unitsPerEm() <= 0)
        return font.ascent();
    const auto hi = static_cast<unsigned char>(hhea[4]);
    const auto lo = static_cast<unsigned char>(hhea[5]);
    const auto units = static_cast<std::int16_t>((hi << 8) | lo);
    return units * font.pixelSize() / font.unitsPerEm();
}

}  // namespace

tQtCanvas::tQtCanvas(QPainter& painter) : m_painter(painter) {}

QColor tQtCanvas::ToQColor(tCanvasColour colour)
{
    // The low byte is red: 0x0000FF gives pure red and 0xFF0000 pure blue.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

bool tQtCanvas::RegisterFontFile(const std::string& name, const std::string& file)
{
    // An invalid font is stored too: the entry keeps its name on the raw path, where text stays
    // blank instead of appearing in a system font.
    const QRawFont font = LoadRawFont(file);
    m_rawFonts[name] = font;
    return font.isValid();
}

const QRawFont* tQtCanvas::CurrentRawFont()
{
    const auto it = m_rawFonts.find(m_fontName);
    if (it == m_rawFonts.end())
        return nullptr;
    // Sizing works on a copy, so the registered font stays as loaded. The returned pointer refers
    // to this one member, which the next call overwrites.
    m_sized = it->second;
    if (m_sized.isValid())
        m_sized.setPixelSize(m_em > 0 ? m_em : 1);
    return &m_sized;
}

QFont tQtCanvas::CurrentFont() const
{
    QFont font(QString::fromStdString(m_fontName));
    font.setPixelSize(m_em > 0 ? m_em : 1);
    font.setBold((m_fontStyle & kFontBold) != 0);
    font.setItalic((m_fontStyle & kFontItalic) != 0);
    return font;
}

void tQtCanvas::TextOut(int x, int y, const std::string& text)
{
    const QString str = QString::fromStdString(text);
    if (const QRawFont* raw = CurrentRawFont()) {
        if (!raw->isValid())
            return;   // the file failed: draw nothing rather than another font's glyphs
        const QList<quint32> glyphs = raw->glyphIndexesForString(str);
        const QList<QPointF> advances = raw->advancesForGlyphIndexes(glyphs);
        QList<QPointF> positions;
        // y is the top of the text cell but glyphs are placed by their baseline, so the pen starts
        // one rounded ascent lower.
        QPointF pen(x, y + std::round(RawAscent(*raw)));
        for (int i = 0; i < glyphs.size(); ++i) {
            positions.append(pen);
            pen += advances.value(i);
        }
        QGlyphRun run;
        run.setRawFont(*raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        m_painter.setPen(ToQColor(m_fontColour));
        m_painter.drawGlyphRun(QPointF(0, 0), run);
        return;
    }
    const QFont font = CurrentFont();
    m_painter.setFont(font);
    m_painter.setPen(ToQColor(m_fontColour));
    m_painter.drawText(QPointF(x, y + QFontMetrics(font).ascent()), str);
}

tTextExtent tQtCanvas::TextExtent(const std::string& text)
{
    const QString str = QString::fromStdString(text);
    if (const QRawFont* raw = CurrentRawFont()) {
        if (!raw->isValid())
            return {};
        double width = 0;
        for (const QPointF& a : raw->advancesForGlyphIndexes(raw->glyphIndexesForString(str)))
            width += a.x();
        // Fractional advances are summed first and rounded once: three of 4.4 give 13, where
        // rounding each would give 12.
        return {static_cast<int>(std::lround(width)),
                static_cast<int>(std::lround(raw->ascent() + raw->descent()))};
    }
    const QFontMetrics metrics(CurrentFont());
    return {metrics.horizontalAdvance(str), metrics.height()};
}

void tQtCanvas::UsePen()
{
    if (m_penStyle == tPenStyle::Clear) {
        m_painter.setPen(Qt::NoPen);
        return;
    }
    QPen pen(ToQColor(m_penColour));
    pen.setWidth(m_penWidth > 0 ? m_penWidth : 1);
    pen.setCapStyle(Qt::FlatCap);
    if (m_penStyle == tPenStyle::Dot)
        pen.setStyle(Qt::DotLine);
    m_painter.setPen(pen);
}

void tQtCanvas::Line(int x1, int y1, int x2, int y2)
{
    UsePen();
    m_painter.drawLine(QPoint(x1, y1), QPoint(x2, y2));
}

void tQtCanvas::RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH)
{
    UsePen();
    if (m_brushStyle == tBrushStyle::Solid)
        m_painter.setBrush(ToQColor(m_brushColour));
    else
        m_painter.setBrush(Qt::NoBrush);
    // Right and bottom are exclusive; the corner sizes are ellipse diameters.
    m_painter.drawRoundedRect(QRectF(left, top, right - left - 1, bottom - top - 1), cornerW / 2.0,
                              cornerH / 2.0);
}

void tQtCanvas::UseBrush()
{
    if (m_brushStyle == tBrushStyle::Solid)
        m_painter.setBrush(ToQColor(m_brushColour));
    else
        m_painter.setBrush(Qt::NoBrush);
}

void tQtCanvas::FillRect(int left, int top, int right, int bottom)
{
    // Left 5 and right 15 fill pixels 5 to 14. An empty or inverted rectangle draws nothing, and
    // the brush style is not consulted.
    if (right > left && bottom > top)
        m_painter.fillRect(QRect(left, top, right - left, bottom - top), ToQColor(m_brushColour));
}

void tQtCanvas::Ellipse(int left, int top, int right, int bottom)
{
    UsePen();
    UseBrush();
    // The hint is put back afterwards, or later shapes on the same painter would turn smooth as
    // well.
    const bool smooth = m_painter.testRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.drawEllipse(QRectF(left, top, right - left - 1, bottom - top - 1));
    m_painter.setRenderHint(QPainter::Antialiasing, smooth);
}

void tQtCanvas::Triangle(int x1, int y1, int x2, int y2, int x3, int y3)
{
    UsePen();
    UseBrush();
    const QPoint points[3] = {QPoint(x1, y1), QPoint(x2, y2), QPoint(x3, y3)};
    m_painter.drawPolygon(points, 3);
}

void tQtCanvas::Bezier(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3)
{
    UsePen();
    // A brush left by an earlier shape would fill the area between the curve and its chord.
    m_painter.setBrush(Qt::NoBrush);
    QPainterPath path(QPointF(x0, y0));
    path.cubicTo(QPointF(x1, y1), QPointF(x2, y2), QPointF(x3, y3));
    // Curves are smoothed; straight lines stay crisp on their pixels.
    const bool smooth = m_painter.testRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.drawPath(path);
    m_painter.setRenderHint(QPainter::Antialiasing, smooth);
}
