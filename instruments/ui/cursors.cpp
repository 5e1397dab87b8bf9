/*
 * Keeps one table from shape numbers to Qt cursors and fills it on first use with stock shapes and
 * small painted ones. Lookup, replacement and the registered check go through the same accessor,
 * so the defaults are in place before a caller's cursor is stored over one of them. The first call
 * needs a running GUI application, because it creates pixmaps.
 */
#include "instruments/ui/cursors.h"

#include <map>

#include <QPainter>
#include <QPixmap>

#include "instruments/framedinstrument.h"

namespace InstrumentCursors {

namespace {

QPixmap Blank()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Stand-ins until the cursor pictures are installed: outlined so that they
// show on light and dark instruments alike.
QCursor DrawnCursor(int shape)
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::white, 3));
    // Runs the same strokes twice, 3 wide in white and then 1 wide in black, which leaves a white
    // rim of one pixel on both sides of a line.
    const auto outlined = [&p](auto draw) {
        p.setPen(QPen(Qt::white, 3));
        draw();
        p.setPen(QPen(Qt::black, 1));
        draw();
    };
    switch (shape) {
    case crCrosshairNote:
        outlined([&p] {
            p.drawLine(8, 0, 8, 16);
            p.drawLine(0, 8, 16, 8);
            p.drawEllipse(QRectF(16, 20, 8, 6));
            p.drawLine(24, 23, 24, 8);
        });
        p.end();
        // The hot spot is the point where the two lines of the cross meet.
        return QCursor(pixmap, 8, 8);
    case crRubber:
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(240, 120, 140));
        p.drawPolygon(QPolygonF({QPointF(2, 20), QPointF(14, 8), QPointF(24, 18), QPointF(12, 30)}));
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(2, 20), QPointF(7, 15), QPointF(17, 25), QPointF(12, 30)}));
        p.end();
        return QCursor(pixmap, 3, 20);
    case crSpeaker:
        outlined([&p] {
            p.drawRect(2, 10, 6, 10);
            p.drawPolyline(QPolygonF({QPointF(8, 10), QPointF(16, 3), QPointF(16, 27), QPointF(8, 20)}));
            p.drawArc(QRectF(14, 8, 10, 14), -60 * 16, 120 * 16);
        });
        p.end();
        return QCursor(pixmap, 2, 2);
    case crTie:
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock:
        // 200 to 340 degrees is the lower part of the ellipse.
        outlined([&p] { p.drawArc(QRectF(2, 10, 26, 14), 200 * 16, 140 * 16); });
        p.end();
        return QCursor(pixmap, 15, 20);
    case crHandPoint:
        p.end();
        return QCursor(Qt::PointingHandCursor);
    default:
        p.end();
        return QCursor(Qt::ArrowCursor);
    }
}

std::map<int, QCursor>& Registry()
{
    static std::map<int, QCursor> registry;
    // Nothing here removes entries, so the defaults are written once and cannot overwrite a cursor
    // registered later.
    if (registry.empty()) {
        registry[crDefault] = QCursor(Qt::ArrowCursor);
        registry[crSizeNS] = QCursor(Qt::SizeVerCursor);
        registry[crHourGlass] = QCursor(Qt::WaitCursor);
        for (int shape : {crCrosshairNote, crRubber, crSpeaker, crTie, crHandPoint})
            registry[shape] = DrawnCursor(shape);
    }
    return registry;
}

}  // namespace

QCursor CursorFor(int shape)
{
    const auto& registry = Registry();
    const auto it = registry.find(shape);
    return it != registry.end() ? it->second : QCursor(Qt::ArrowCursor);
}

void RegisterCursor(int shape, const QCursor& cursor)
{
    Registry()[shape] = cursor;
}

bool IsRegistered(int shape)
{
    return Registry().count(shape) != 0;
}

}  // namespace InstrumentCursors
