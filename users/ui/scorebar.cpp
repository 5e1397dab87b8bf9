/*
 * Draws a score as text and a coloured bar with a percentage in it. LayoutScoreBar decides on the
 * texts, rectangles and colour; the code here converts between its edge-exclusive rectangles and
 * Qt's inclusive ones and does the painting. The caller sets the painter's font and background
 * beforehand, because both are used for measuring and for clearing the bar.
 */
#include "users/ui/scorebar.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace UserRslt {

// The lowest byte is red: 0x00C08040 gives red 0x40, green 0x80 and blue 0xC0.
QColor ColourOf(std::uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
}

namespace {

// tRect excludes its right and bottom edges while QRect's corner points lie inside. Left 10 and
// right 30 become the pixels 10 to 29, width 20; equal edges give width 0.
QRect ToQRect(const tRect& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

}  // namespace

// Weighs the channels by perceived brightness. Pure red gives 0.299 * 255 = 76 and takes white
// text; an orange of 255, 165, 0 gives 173 and takes black.
QColor OverFill(const QColor& fill)
{
    const double luminance = 0.299 * fill.red() + 0.587 * fill.green() + 0.114 * fill.blue();
    return luminance > 140 ? QColor(Qt::black) : QColor(Qt::white);
}

QColor BesideFill(const QColor& fill) { return fill.darker(170); }

void DrawScoreBar(QPainter& painter, const tBarValues& values, const QRect& rect, bool wide)
{
    const QFontMetrics metrics(painter.font());
    const auto width = [&metrics](std::string_view text) {
        return metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    };
    const tRect area{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
    const tScoreBar bar = LayoutScoreBar(values, area, wide, width, metrics.height());
    painter.save();
    painter.setPen(Qt::black);
    if (!bar.text.empty())
        painter.drawText(QPoint(bar.textX, bar.textY + metrics.ascent()), QString::fromStdString(bar.text));
    if (bar.barShown) {
        painter.fillRect(ToQRect(bar.inside), painter.background());
        if (bar.filled) {
            const QRect frame = ToQRect(bar.frame);
            const QColor colour = ColourOf(bar.colour);
            const QRect fill = ToQRect(bar.fill);
            // A score of zero width leaves nothing to fill; the right-hand clip below then starts
            // at the fill's left edge and covers the whole text.
            if (fill.width() > 0)
                painter.fillRect(fill, colour);
            const QString percent = QString::fromStdString(bar.percentText);
            // Over the fill the text takes the colour that stands out from it
            // (white on red, black on the light green and orange); to its right
            // a dark shade of the fill, readable on white.
            painter.setClipRect(fill);
            painter.setPen(OverFill(colour));
            // The same text is drawn twice at the same place, once clipped to the fill and once to
            // the rest of the frame, so a digit crossing the fill's edge changes colour in the
            // middle.
            painter.drawText(frame, Qt::AlignCenter, percent);
            painter.setClipRect(QRect(QPoint(fill.right() + 1, frame.top()), frame.bottomRight()));
            painter.setPen(BesideFill(colour));
            painter.drawText(frame, Qt::AlignCenter, percent);
            // Without this the outline would be cut to the part right of the fill.
            painter.setClipping(false);
        }
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(ColourOf(kBarFrame));
        painter.setBrush(Qt::NoBrush);
        // Insetting by half a pixel puts the one-pixel pen on pixel centres, which keeps the
        // antialiased straight edges sharp.
        painter.drawRoundedRect(QRectF(ToQRect(bar.frame)).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    painter.restore();
}

}  // namespace UserRslt
