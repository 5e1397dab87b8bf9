// Glyphs and exercise-area motifs: every shape is laid out in a unit box, so
// the 12-pixel list entry and the 101-pixel home-screen icon are one drawing.

#include <cmath>

#include <QPainterPath>

#include "tools/pictures/art.h"

namespace Art {

namespace {

// Maps unit coordinates (0..1) into a box.
struct tUnit {
    // Positions follow both sides of the box, but lengths follow the width alone, even the height
    // in rect(). In a box 100 wide and 50 high, at(0.5, 0.5) is (50, 25) while rect(0, 0, 0.5,
    // 0.5) is 50 by 50. In a square box the two measures agree.
    QRectF b;
    QPointF at(double x, double y) const { return {b.left() + x * b.width(), b.top() + y * b.height()}; }
    double u(double v) const { return v * b.width(); }
    QRectF rect(double x, double y, double w, double h) const { return {at(x, y), QSizeF(u(w), u(h))}; }
};

// Round caps and joins keep corners free of spikes and let a single point come out as a round dot.
// Callers put a lower limit on most widths so that lines do not fade away in small boxes.
QPen Pen(const QColor& c, double width)
{
    QPen pen(c, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A note head centred at c, w wide, tilted as engraved heads are.
void Head(QPainter& p, QPointF c, double w, const QColor& colour, bool filled = true)
{
    // The save and restore undo the move and the turn, and also the pen and brush, so a caller's
    // pen is unchanged after Head.
    p.save();
    p.translate(c);
    // Qt's y axis points down, so a negative angle turns counterclockwise and lifts the right end
    // of the head.
    p.rotate(-20);
    if (filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
    } else {
        p.setPen(Pen(colour, std::max(1.0, w * 0.16)));
        p.setBrush(Qt::NoBrush);
    }
    // The painter's origin is now the centre of the head, so the ellipse is laid around zero: a
    // width of 10 gives a height of 7.2.
    p.drawEllipse(QRectF(-w / 2, -w * 0.36, w, w * 0.72));
    p.restore();
}

// A head with a stem going up (or down) by length.
void Note(QPainter& p, QPointF c, double w, double length, const QColor& colour, bool up = true, bool filled = true)
{
    Head(p, c, w, colour, filled);
    // Head has put the old pen back, so the stem sets its own. That pen stays set after Note
    // returns.
    p.setPen(Pen(colour, std::max(1.0, w * 0.14)));
    // The stem stands at 0.44 of the width from the centre, just inside the head's edge at 0.5, on
    // the right when it goes up and on the left when it goes down.
    const double x = up ? c.x() + w * 0.44 : c.x() - w * 0.44;
    // The stem starts a little off the centre, towards its own end. With w = 10 and length = 30 an
    // upward stem runs from 1 above the centre to 30 above it.
    p.drawLine(QPointF(x, c.y() - (up ? w * 0.1 : -w * 0.1)), QPointF(x, c.y() + (up ? -length : length)));
}

// Two eighths joined by a beam, heads at a and b.
void BeamedPair(QPainter& p, QPointF a, QPointF b, double w, double length, const QColor& colour)
{
    Note(p, a, w, length, colour);
    Note(p, b, w, length + (a.y() - b.y()), colour);
    // Note leaves its stem pen set, which would outline the beam and make it thicker.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const double xa = a.x() + w * 0.44;
    const double xb = b.x() + w * 0.44;
    // The beam is level and takes its height from the first head. It hangs down from the stem's
    // end by 0.32 of the head width.
    const double ya = a.y() - length;
    QPainterPath beam;
    // The overhang of 0.07 is half the stem's width of 0.14, so the beam ends flush with the outer
    // edges of the stems.
    beam.moveTo(xa - w * 0.07, ya);
    beam.lineTo(xb + w * 0.07, ya);
    beam.lineTo(xb + w * 0.07, ya + w * 0.32);
    beam.lineTo(xa - w * 0.07, ya + w * 0.32);
    beam.closeSubpath();
    p.drawPath(beam);
}

// The shape is built along a level axis around the box centre and then turned by 45 degrees, which
// brings its point, at -l/2, to the upper left, near (0.18, 0.18) in a square box. The colour
// argument sets the outline; the filling is gold in each case.
void Pencil(QPainter& p, const tUnit& s, const QColor& colour)
{
    p.save();
    p.translate(s.at(0.5, 0.5));
    p.rotate(45);
    const double l = s.u(0.9), t = s.u(0.22);
    p.setPen(Pen(colour, std::max(1.0, s.u(0.06))));
    p.setBrush(Palette::kGold);
    QPainterPath body;
    // The shaft stops t short of the end, and the last corner on the axis closes it to a point.
    body.moveTo(-l / 2 + t, -t / 2);
    body.lineTo(l / 2, -t / 2);
    body.lineTo(l / 2, t / 2);
    body.lineTo(-l / 2 + t, t / 2);
    body.lineTo(-l / 2, 0);
    body.closeSubpath();
    p.drawPath(body);
    p.restore();
}

// Solid capsule first, then the holder, stem and foot as strokes. Pen and brush are left changed,
// as in the other helpers here except Head and Pencil; the public functions restore them at the
// end.
void Microphone(QPainter& p, const tUnit& s, const QColor& colour)
{
    const double lw = std::max(1.0, s.u(0.08));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(s.rect(0.34, 0.04, 0.32, 0.52), s.u(0.16), s.u(0.16));
    p.setPen(Pen(colour, lw));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock, so this
    // is the lower half of the ellipse. In a square box it bottoms out at 0.7, where the stem
    // begins.
    p.drawArc(s.rect(0.2, 0.2, 0.6, 0.5), 180 * 16, 180 * 16);
    p.drawLine(s.at(0.5, 0.7), s.at(0.5, 0.9));
    p.drawLine(s.at(0.32, 0.92), s.at(0.68, 0.92));
}

// The arcs share a centre at (0.1, 0.5) and open to the right, 45 degrees to each side. The radii
// grow by 0.2, so a count of 2 gives 0.25 and 0.45 and reaches x = 0.55.
void Waves(QPainter& p, const tUnit& s, const QColor& colour, int count)
{
    p.setPen(Pen(colour, std::max(1.0, s.u(0.07))));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < count; ++i) {
        const double r = 0.25 + 0.2 * i;
        p.drawArc(QRectF(s.at(0.1 - r, 0.5 - r), QSizeF(s.u(2 * r), s.u(2 * r))), -45 * 16, 90 * 16);
    }
}

// Two curves meet in the corners of the eye. A quadratic curve goes only half way to its control
// point, so with controls at 0.05 and 0.95 the lids reach 0.275 and 0.725. The inside is painted
// white over whatever lies behind.
void Eye(QPainter& p, const tUnit& s, const QColor& colour)
{
    QPainterPath lid;
    lid.moveTo(s.at(0.05, 0.5));
    lid.quadTo(s.at(0.5, 0.05), s.at(0.95, 0.5));
    lid.quadTo(s.at(0.5, 0.95), s.at(0.05, 0.5));
    p.setPen(Pen(colour, std::max(1.0, s.u(0.08))));
    p.setBrush(Qt::white);
    p.drawPath(lid);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(s.at(0.5, 0.5), s.u(0.16), s.u(0.16));
}

// Draws a tick when check is true and a cross otherwise. The lower limit of 1.2 takes effect in
// boxes narrower than about 8.6 units.
void Mark(QPainter& p, const tUnit& s, bool check, const QColor& colour)
{
    p.setPen(Pen(colour, std::max(1.2, s.u(0.14))));
    p.setBrush(Qt::NoBrush);
    if (check) {
        p.drawPolyline(QPolygonF({s.at(0.15, 0.55), s.at(0.4, 0.8), s.at(0.85, 0.22)}));
    } else {
        p.drawLine(s.at(0.2, 0.2), s.at(0.8, 0.8));
        p.drawLine(s.at(0.8, 0.2), s.at(0.2, 0.8));
    }
}

// The outline has the same colour as the filling; its round joins soften the three corners.
void Triangle(QPainter& p, const tUnit& s, const QColor& colour)
{
    p.setPen(Pen(colour, std::max(1.0, s.u(0.05))));
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({s.at(0.25, 0.15), s.at(0.85, 0.5), s.at(0.25, 0.85)}));
}

// Both directions sweep 280 degrees. Clockwise goes from 120 to -160, ending at the left; the
// other goes from 60 to 340, ending at the right, so the two arrows mirror each other. The sweep
// angles appear twice, for the arc and for its end, and must be changed together.
void CurvedArrow(QPainter& p, const tUnit& s, const QColor& colour, bool clockwise)
{
    const double lw = std::max(1.0, s.u(0.1));
    p.setPen(Pen(colour, lw));
    p.setBrush(Qt::NoBrush);
    const QRectF r = s.rect(0.18, 0.18, 0.64, 0.64);
    p.drawArc(r, clockwise ? 120 * 16 : 60 * 16, clockwise ? -280 * 16 : 280 * 16);
    const double a = (clockwise ? 120.0 - 280.0 : 60.0 + 280.0) * M_PI / 180.0;
    // The end of the arc, found from its angle. The sine is subtracted because angles grow
    // counterclockwise while y grows downwards.
    const QPointF tip(r.center().x() + r.width() / 2 * std::cos(a), r.center().y() - r.height() / 2 * std::sin(a));
    const double d = s.u(0.18);
    const double dir = clockwise ? -1.0 : 1.0;
    // Unit vector in the direction of travel at the arc's end. For the clockwise arrow a = -160
    // gives about (-0.34, -0.94), which points up on the left side.
    const QPointF tangent(-std::sin(a) * dir, -std::cos(a) * dir);
    const QPointF normal(-tangent.y(), tangent.x());
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The base of the arrowhead lies across the end of the arc, and its point goes on from there
    // by d.
    p.drawPolygon(QPolygonF({tip + tangent * d, tip + normal * d * 0.7, tip - normal * d * 0.7}));
}

// Two closed pages share the spine from (0.5, 0.25) to (0.5, 0.88). Each x on the right is 1 minus
// its partner on the left, so a change to one page needs the same change to the other.
void Book(QPainter& p, const tUnit& s, const QColor& colour)
{
    p.setPen(Pen(colour, std::max(1.0, s.u(0.07))));
    p.setBrush(Qt::white);
    QPainterPath left, right;
    left.moveTo(s.at(0.5, 0.25));
    left.quadTo(s.at(0.3, 0.12), s.at(0.06, 0.18));
    left.lineTo(s.at(0.06, 0.82));
    left.quadTo(s.at(0.3, 0.76), s.at(0.5, 0.88));
    left.closeSubpath();
    right.moveTo(s.at(0.5, 0.25));
    right.quadTo(s.at(0.7, 0.12), s.at(0.94, 0.18));
    right.lineTo(s.at(0.94, 0.82));
    right.quadTo(s.at(0.7, 0.76), s.at(0.5, 0.88));
    right.closeSubpath();
    p.drawPath(left);
    p.drawPath(right);
}

void Gear(QPainter& p, const tUnit& s, const QColor& colour)
{
    QPainterPath gear;
    const QPointF c = s.at(0.5, 0.5);
    const int teeth = 8;
    // Sixteen corners, 22.5 degrees apart, alternate between the outer and the inner radius, which
    // gives eight pointed teeth.
    for (int i = 0; i < teeth * 2; ++i) {
        const double a = M_PI * i / teeth;
        const double r = s.u(i % 2 == 0 ? 0.46 : 0.34);
        const QPointF q(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            gear.moveTo(q);
        else
            gear.lineTo(q);
    }
    gear.closeSubpath();
    // The hub belongs to the same path, and odd-even filling leaves out what is covered twice, so
    // the background shows through the hole.
    gear.addEllipse(c, s.u(0.14), s.u(0.14));
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(gear);
}

// dx moves the figure sideways and scale shrinks it. The added (1 - scale) terms move the smaller
// head and shoulders down: at 0.8 the head centre goes from 0.3 to 0.36 and the shoulder line from
// 0.52 to 0.596. The lower edge stays at 0.95, so figures of different sizes stand level.
void Person(QPainter& p, const tUnit& s, const QColor& colour, double dx = 0.0, double scale = 1.0)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(s.at(0.5 + dx, 0.3 * scale + (1 - scale) * 0.6), s.u(0.17 * scale), s.u(0.17 * scale));
    QPainterPath body;
    const double top = 0.52 * scale + (1 - scale) * 0.9;
    body.moveTo(s.at(0.5 + dx - 0.32 * scale, 0.95));
    body.quadTo(s.at(0.5 + dx - 0.3 * scale, top), s.at(0.5 + dx, top));
    body.quadTo(s.at(0.5 + dx + 0.3 * scale, top), s.at(0.5 + dx + 0.32 * scale, 0.95));
    body.closeSubpath();
    p.drawPath(body);
}

void Star(QPainter& p, const tUnit& s, const QColor& fill, const QColor& edge)
{
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart, starting straight up; even ones are the points and odd
        // ones the notches.
        const double a = -M_PI / 2 + M_PI * i / 5;
        const double r = i % 2 == 0 ? 0.46 : 0.2;
        // The centre lies at 0.54 because a five-pointed star reaches less far down than up: it
        // spans from 0.08 to about 0.91.
        star << s.at(0.5 + r * std::cos(a), 0.54 + r * std::sin(a));
    }
    p.setPen(Pen(edge, std::max(1.0, s.u(0.05))));
    p.setBrush(fill);
    p.drawPolygon(star);
}

void Cup(QPainter& p, const tUnit& s, const QColor& fill, const QColor& edge)
{
    p.setPen(Pen(edge, std::max(1.0, s.u(0.05))));
    p.setBrush(Qt::NoBrush);
    // The handles come first so that the bowl is painted over them. The sweeps have opposite
    // signs: both start at the top, one going down the left side and the other down the right.
    p.drawArc(s.rect(0.08, 0.16, 0.3, 0.32), 90 * 16, 180 * 16);
    p.drawArc(s.rect(0.62, 0.16, 0.3, 0.32), 90 * 16, -180 * 16);
    p.setBrush(fill);
    QPainterPath cup;
    cup.moveTo(s.at(0.22, 0.1));
    cup.lineTo(s.at(0.78, 0.1));
    cup.quadTo(s.at(0.78, 0.58), s.at(0.5, 0.62));
    // The second curve ends where the path began, so the outline is complete without closing it.
    cup.quadTo(s.at(0.22, 0.58), s.at(0.22, 0.1));
    p.drawPath(cup);
    p.drawRect(s.rect(0.44, 0.62, 0.12, 0.16));
    p.drawRoundedRect(s.rect(0.28, 0.78, 0.44, 0.12), s.u(0.03), s.u(0.03));
}

void Bulb(QPainter& p, const tUnit& s, const QColor& glow, const QColor& edge)
{
    p.setPen(Pen(edge, std::max(1.0, s.u(0.05))));
    p.setBrush(glow);
    QPainterPath glass;
    glass.addEllipse(s.at(0.5, 0.36), s.u(0.3), s.u(0.3));
    QPainterPath neck;
    neck.moveTo(s.at(0.3, 0.5));
    neck.lineTo(s.at(0.7, 0.5));
    neck.lineTo(s.at(0.62, 0.7));
    neck.lineTo(s.at(0.38, 0.7));
    neck.closeSubpath();
    // Joining the two shapes into one outline keeps the edge line from running across the bulb
    // where glass and neck overlap.
    const QPainterPath bulb = glass.united(neck);
    p.drawPath(bulb);
    p.setBrush(Palette::kInkSoft);
    // The base starts at 0.68, above the neck's end at 0.7, and so covers its lower edge.
    p.drawRoundedRect(s.rect(0.36, 0.68, 0.28, 0.2), s.u(0.04), s.u(0.04));
}

// Three short lines of a staff behind a motif.
void StaffLines(QPainter& p, const tUnit& s, const QColor& colour)
{
    p.setPen(Pen(colour, std::max(0.8, s.u(0.03))));
    // Draws five lines, from 0.22 to 0.78 of the height in steps of 0.14.
    for (int i = 0; i < 5; ++i)
        p.drawLine(s.at(0.02, 0.22 + 0.14 * i), s.at(0.98, 0.22 + 0.14 * i));
}

}  // namespace

// Groups the areas by colour. Numbers without a case of their own, such as 9, 13 and 14, get plum.
// DrawAreaMotif does not call this; it takes its colour from the caller.
QColor AreaColour(int area)
{
    switch (area) {
    case 2: case 3: case 12: return Palette::kBlue;
    case 1: case 7: case 8: case 10: return Palette::kTeal;
    case 4: case 5: case 6: case 11: return Palette::kAmber;
    default: return Palette::kPlum;
    }
}

// Builds each motif from the helpers above. The colour applies to the notes, while pencils and
// microphones are in ink and the error mark is red. A number outside 1 to 13 falls through to the
// last motif.
void DrawAreaMotif(QPainter& p, const QRectF& box, int area, const QColor& colour)
{
    // The helpers leave pens and brushes behind; the restore at the end hides that, and the
    // antialiasing hint, from the caller.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const tUnit s{box};
    const double w = s.u(0.3);
    // A box made from part of another lets a helper draw its full shape in one corner: in a box of
    // 100 this one covers 50 to 100 both ways.
    const tUnit lowerRight{s.rect(0.5, 0.5, 0.5, 0.5)};
    switch (area) {
    case 1:   // chord: three stacked heads
        // One stem serves the whole chord: it rises from the lowest head to 0.08, past the two
        // heads stacked above it.
        Note(p, s.at(0.42, 0.8), w, s.u(0.72), colour);
        Head(p, s.at(0.42, 0.58), w, colour);
        Head(p, s.at(0.42, 0.36), w, colour);
        break;
    case 2:   // interval: two heads apart
        Note(p, s.at(0.25, 0.78), w, s.u(0.55), colour);
        Note(p, s.at(0.68, 0.4), w, s.u(0.32), colour);
        break;
    case 3:   // comparison of two intervals
        // The left pair lies 0.28 apart and the right pair 0.52, so the two distances differ
        // plainly even when small.
        Head(p, s.at(0.18, 0.78), w * 0.85, colour);
        Head(p, s.at(0.18, 0.5), w * 0.85, colour);
        Head(p, s.at(0.72, 0.78), w * 0.85, colour);
        Head(p, s.at(0.72, 0.26), w * 0.85, colour);
        // Head restores the pen, so the wedge between the pairs needs one of its own.
        p.setPen(Pen(colour, std::max(1.0, s.u(0.07))));
        p.drawLine(s.at(0.42, 0.42), s.at(0.52, 0.52));
        p.drawLine(s.at(0.42, 0.62), s.at(0.52, 0.52));
        break;
    case 4:   // rhythm imitation: beamed pair and the clap's sound
        BeamedPair(p, s.at(0.16, 0.8), s.at(0.52, 0.8), w * 0.9, s.u(0.6), colour);
        // This box runs to 1.04, beyond the motif, but two waves fill just 0.55 of its width and
        // end near 0.85.
        Waves(p, tUnit{s.rect(0.62, 0.2, 0.42, 0.42)}, colour, 2);
        break;
    case 5:   // rhythm reading: rhythm over a line, read by the eye
        BeamedPair(p, s.at(0.16, 0.84), s.at(0.5, 0.84), w * 0.8, s.u(0.5), colour);
        Eye(p, tUnit{s.rect(0.55, 0.05, 0.45, 0.45)}, colour);
        break;
    case 6:   // rhythm correction: a rhythm with one wrong note
        BeamedPair(p, s.at(0.16, 0.8), s.at(0.52, 0.8), w * 0.9, s.u(0.6), colour);
        // Red whatever the area's colour, so the mark stands out from the notes.
        Mark(p, tUnit{s.rect(0.6, 0.08, 0.38, 0.38)}, false, Palette::kRed);
        break;
    case 7:   // inversion: a chord and the turn of its lowest tone
        Note(p, s.at(0.3, 0.8), w, s.u(0.66), colour);
        Head(p, s.at(0.3, 0.58), w, colour);
        Head(p, s.at(0.3, 0.36), w, colour);
        CurvedArrow(p, tUnit{s.rect(0.5, 0.2, 0.5, 0.5)}, colour, true);
        break;
    case 8:   // scale: rising steps
        // Each head goes 0.24 to the right and 0.19 up, from (0.14, 0.82) to (0.86, 0.25).
        for (int i = 0; i < 4; ++i)
            Head(p, s.at(0.14 + 0.24 * i, 0.82 - 0.19 * i), w * 0.8, colour);
        break;
    case 9:   // dictation: a melody written down
        Note(p, s.at(0.2, 0.7), w * 0.85, s.u(0.5), colour);
        Note(p, s.at(0.5, 0.5), w * 0.85, s.u(0.45), colour);
        Pencil(p, lowerRight, Palette::kInk);
        break;
    case 10:  // progression: three chords in a row
        for (int i = 0; i < 3; ++i) {
            const double x = 0.16 + 0.33 * i;
            // The lowest heads lie at 0.82, 0.68 and 0.75, so the middle chord is the highest and
            // the last one settles between the others.
            const double y = 0.82 - (i == 1 ? 0.14 : 0.0) - (i == 2 ? 0.07 : 0.0);
            Head(p, s.at(x, y), w * 0.7, colour);
            Head(p, s.at(x, y - 0.18), w * 0.7, colour);
            Head(p, s.at(x, y - 0.36), w * 0.7, colour);
        }
        break;
    case 11:  // rhythm notation: a rhythm written down
        BeamedPair(p, s.at(0.14, 0.78), s.at(0.46, 0.78), w * 0.85, s.u(0.55), colour);
        Pencil(p, lowerRight, Palette::kInk);
        break;
    case 12:  // interval singing: two tones and the microphone
        Note(p, s.at(0.18, 0.78), w * 0.85, s.u(0.5), colour);
        Note(p, s.at(0.46, 0.5), w * 0.85, s.u(0.36), colour);
        Microphone(p, tUnit{s.rect(0.56, 0.42, 0.44, 0.56)}, Palette::kInk);
        break;
    case 13:  // melodic reading: a line of tones, sung
        Head(p, s.at(0.14, 0.7), w * 0.7, colour);
        Head(p, s.at(0.34, 0.5), w * 0.7, colour);
        Head(p, s.at(0.54, 0.6), w * 0.7, colour);
        Microphone(p, tUnit{s.rect(0.6, 0.04, 0.4, 0.5)}, Palette::kInk);
        break;
    default:  // 14, melodic imitation: a line of tones and its echo
        Head(p, s.at(0.14, 0.74), w * 0.7, colour);
        Head(p, s.at(0.34, 0.54), w * 0.7, colour);
        Head(p, s.at(0.54, 0.64), w * 0.7, colour);
        Waves(p, tUnit{s.rect(0.58, 0.1, 0.42, 0.42)}, colour, 2);
        break;
    }
    p.restore();
}

// Draws one glyph from strokes and fills laid over one another, so the order within a case decides
// what stays visible. A value without a case draws nothing. Some glyphs have fixed colours and use
// c in part or not at all.
void DrawGlyph(QPainter& p, const QRectF& box, tGlyph glyph, const QColor& c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const tUnit s{box};
    // The line grows with the box, 1.08 in a box of 12 and 9.09 in one of 101, and does not drop
    // below 1.
    const double lw = std::max(1.0, s.u(0.09));
    // Every case starts with this pen and no filling. Cases that want solid shapes without an
    // outline have to switch the pen off.
    p.setPen(Pen(c, lw));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case tGlyph::Home:
        p.setBrush(Palette::kPaper);
        p.drawPolygon(QPolygonF({s.at(0.1, 0.48), s.at(0.5, 0.12), s.at(0.9, 0.48), s.at(0.78, 0.48),
                                 s.at(0.78, 0.88), s.at(0.22, 0.88), s.at(0.22, 0.48)}));
        p.setBrush(c);
        p.drawRect(s.rect(0.42, 0.62, 0.16, 0.26));
        break;
    case tGlyph::Folder:
        p.setBrush(Palette::kGold);
        p.drawPolygon(QPolygonF({s.at(0.06, 0.22), s.at(0.38, 0.22), s.at(0.46, 0.32), s.at(0.94, 0.32),
                                 s.at(0.94, 0.84), s.at(0.06, 0.84)}));
        p.drawLine(s.at(0.06, 0.42), s.at(0.94, 0.42));
        break;
    case tGlyph::Save:
        p.setBrush(Palette::kPaper);
        p.drawRoundedRect(s.rect(0.12, 0.12, 0.76, 0.76), s.u(0.06), s.u(0.06));
        p.setBrush(c);
        p.drawRect(s.rect(0.3, 0.12, 0.4, 0.26));
        p.setBrush(Qt::white);
        p.drawRect(s.rect(0.26, 0.56, 0.48, 0.32));
        break;
    case tGlyph::Print:
        // The back sheet, the body and the front sheet are painted in this order: the body hides
        // the foot of the first sheet, and the second lies over the body.
        p.setBrush(Qt::white);
        p.drawRect(s.rect(0.28, 0.1, 0.44, 0.3));
        p.setBrush(Palette::kLine);
        p.drawRoundedRect(s.rect(0.08, 0.38, 0.84, 0.34), s.u(0.06), s.u(0.06));
        p.setBrush(Qt::white);
        p.drawRect(s.rect(0.28, 0.6, 0.44, 0.3));
        break;
    case tGlyph::Results:
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // The three bars have different tops but share a base line at 0.88, for example 0.52 +
        // 0.36.
        p.drawRect(s.rect(0.12, 0.52, 0.18, 0.36));
        p.setBrush(Palette::kGreen);
        p.drawRect(s.rect(0.41, 0.3, 0.18, 0.58));
        p.setBrush(c);
        p.drawRect(s.rect(0.7, 0.14, 0.18, 0.74));
        break;
    case tGlyph::User:
        Person(p, s, c);
        break;
    case tGlyph::Users:
        // The smaller figure comes first so that the front one overlaps it.
        Person(p, s, Palette::kInkSoft, 0.18, 0.8);
        Person(p, s, c, -0.12, 0.95);
        break;
    case tGlyph::Help:
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(s.rect(0.06, 0.06, 0.88, 0.88));
        p.setPen(Pen(Qt::white, s.u(0.12)));
        // Starts at 160 degrees and sweeps 250 clockwise to -90, the bottom of the ellipse at
        // (0.5, 0.5), where the short stem takes over.
        p.drawArc(s.rect(0.33, 0.2, 0.34, 0.3), 160 * 16, -250 * 16);
        p.drawLine(s.at(0.5, 0.5), s.at(0.5, 0.6));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(s.at(0.5, 0.76), s.u(0.07), s.u(0.07));
        break;
    case tGlyph::Info:
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(s.rect(0.06, 0.06, 0.88, 0.88));
        p.setBrush(Qt::white);
        p.drawEllipse(s.at(0.5, 0.28), s.u(0.07), s.u(0.07));
        p.drawRoundedRect(s.rect(0.43, 0.42, 0.14, 0.36), s.u(0.04), s.u(0.04));
        break;
    case tGlyph::Settings:
        Gear(p, s, c);
        break;
    case tGlyph::Microphone:
        Microphone(p, s, c);
        break;
    case tGlyph::Midi:
        p.setBrush(Palette::kPaper);
        p.drawEllipse(s.rect(0.08, 0.08, 0.84, 0.84));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        for (int i = 0; i < 5; ++i) {
            // The angles run from 180 to 360 degrees, where the sine is zero or negative, so the
            // dots follow the lower half of a circle from (0.24, 0.52) through (0.5, 0.78) to
            // (0.76, 0.52).
            const double a = M_PI * (1.0 + i / 4.0);
            p.drawEllipse(s.at(0.5 + 0.26 * std::cos(a), 0.52 - 0.26 * std::sin(a)), s.u(0.06), s.u(0.06));
        }
        p.drawRect(s.rect(0.44, 0.76, 0.12, 0.1));
        break;
    case tGlyph::Metronome:
        p.setBrush(Palette::kPaper);
        p.drawPolygon(QPolygonF({s.at(0.36, 0.08), s.at(0.64, 0.08), s.at(0.84, 0.9), s.at(0.16, 0.9)}));
        p.drawLine(s.at(0.5, 0.74), s.at(0.74, 0.2));
        break;
    case tGlyph::Course:
        Book(p, s, c);
        break;
    case tGlyph::Star:
        Star(p, s, Palette::kGold, c);
        break;
    case tGlyph::Stop:
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(s.rect(0.2, 0.2, 0.6, 0.6), s.u(0.08), s.u(0.08));
        break;
    case tGlyph::Pencil:
        Pencil(p, s, c);
        break;
    case tGlyph::Trash:
        p.setBrush(Palette::kPaper);
        p.drawRect(s.rect(0.24, 0.3, 0.52, 0.6));
        p.drawLine(s.at(0.14, 0.24), s.at(0.86, 0.24));
        p.drawLine(s.at(0.4, 0.14), s.at(0.6, 0.14));
        p.drawLine(s.at(0.42, 0.42), s.at(0.42, 0.78));
        p.drawLine(s.at(0.58, 0.42), s.at(0.58, 0.78));
        break;
    case tGlyph::Export:
    case tGlyph::Import: {
        p.drawPolyline(QPolygonF({s.at(0.12, 0.5), s.at(0.12, 0.88), s.at(0.88, 0.88), s.at(0.88, 0.5)}));
        const bool out = glyph == tGlyph::Export;
        p.drawLine(s.at(0.5, 0.1), s.at(0.5, 0.66));
        // Tray and shaft are shared; the tip and the sign of d turn the arrow. Export has its tip
        // at 0.1 with barbs below at 0.28, Import its tip at 0.66 with barbs above at 0.48.
        const double tipY = out ? 0.1 : 0.66;
        const double d = out ? 0.18 : -0.18;
        p.drawPolyline(QPolygonF({s.at(0.32, tipY + d), s.at(0.5, tipY), s.at(0.68, tipY + d)}));
        break;
    }
    case tGlyph::Lock:
        // The upper half of the ellipse ends at 0.35, where the two straight sides carry on. They
        // run to 0.46, a little below the top of the body, which is painted last and covers their
        // ends.
        p.drawArc(s.rect(0.28, 0.1, 0.44, 0.5), 0, 180 * 16);
        p.drawLine(s.at(0.28, 0.35), s.at(0.28, 0.46));
        p.drawLine(s.at(0.72, 0.35), s.at(0.72, 0.46));
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::kGold);
        p.drawRoundedRect(s.rect(0.16, 0.44, 0.68, 0.48), s.u(0.08), s.u(0.08));
        break;
    case tGlyph::Refresh:
        // Same arrow as Redo; Undo is its mirror image.
        CurvedArrow(p, s, c, true);
        break;
    case tGlyph::Undo:
        CurvedArrow(p, s, c, false);
        break;
    case tGlyph::Redo:
        CurvedArrow(p, s, c, true);
        break;
    case tGlyph::Database:
        p.setBrush(Palette::kPaper);
        p.drawRect(s.rect(0.16, 0.24, 0.68, 0.56));
        p.drawEllipse(s.rect(0.16, 0.66, 0.68, 0.24));
        // A fill without outline hides the upper half of the bottom ellipse, leaving its lower
        // rim. It is slightly narrower than the body so that the side lines remain.
        p.setPen(Qt::NoPen);
        p.drawRect(s.rect(0.17, 0.24, 0.66, 0.54));
        // The outline is needed again for the lid, which is painted over the top edge of the body.
        p.setPen(Pen(c, lw));
        p.drawEllipse(s.rect(0.16, 0.1, 0.68, 0.24));
        Head(p, s.at(0.44, 0.58), s.u(0.2), c);
        break;
    case tGlyph::Keyboard:
        p.setBrush(Qt::white);
        p.drawRect(s.rect(0.06, 0.2, 0.88, 0.62));
        for (int i = 1; i < 4; ++i)
            p.drawLine(s.at(0.06 + 0.22 * i, 0.2), s.at(0.06 + 0.22 * i, 0.82));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // Each dark key is 0.14 wide and starts 0.07 before a dividing line, so it sits centred on
        // it: 0.21 + 0.07 = 0.28, the first divider.
        for (int i = 0; i < 3; ++i)
            p.drawRect(s.rect(0.21 + 0.22 * i, 0.2, 0.14, 0.36));
        break;
    case tGlyph::Guitar:
        p.setBrush(Palette::kGold);
        p.drawEllipse(s.rect(0.08, 0.46, 0.44, 0.44));
        p.drawEllipse(s.rect(0.2, 0.3, 0.32, 0.32));
        p.drawLine(s.at(0.4, 0.6), s.at(0.9, 0.1));
        p.setBrush(c);
        p.drawEllipse(s.at(0.3, 0.68), s.u(0.06), s.u(0.06));
        break;
    case tGlyph::Staff:
        StaffLines(p, s, c);
        // The head's centre at 0.64 lies on the fourth staff line from the top, 0.22 + 3 * 0.14.
        Note(p, s.at(0.4, 0.64), s.u(0.26), s.u(0.46), c);
        break;
    case tGlyph::Clock:
        p.setBrush(Qt::white);
        p.drawEllipse(s.rect(0.08, 0.08, 0.84, 0.84));
        p.drawLine(s.at(0.5, 0.5), s.at(0.5, 0.24));
        p.drawLine(s.at(0.5, 0.5), s.at(0.7, 0.6));
        break;
    case tGlyph::Mail:
        p.setBrush(Qt::white);
        p.drawRect(s.rect(0.08, 0.22, 0.84, 0.56));
        p.drawPolyline(QPolygonF({s.at(0.08, 0.22), s.at(0.5, 0.56), s.at(0.92, 0.22)}));
        break;
    case tGlyph::Globe:
        p.drawEllipse(s.rect(0.08, 0.08, 0.84, 0.84));
        p.drawEllipse(s.rect(0.3, 0.08, 0.4, 0.84));
        p.drawLine(s.at(0.1, 0.5), s.at(0.9, 0.5));
        break;
    case tGlyph::Cloud: {
        QPainterPath cloud;
        cloud.addEllipse(s.rect(0.1, 0.42, 0.36, 0.36));
        cloud.addEllipse(s.rect(0.3, 0.24, 0.42, 0.42));
        cloud.addEllipse(s.rect(0.56, 0.4, 0.34, 0.36));
        cloud.addRect(s.rect(0.28, 0.56, 0.46, 0.22));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // The parts overlap, and the path's odd-even filling would leave holes there; simplified()
        // merges them into one outline first.
        p.drawPath(cloud.simplified());
        break;
    }
    case tGlyph::Search:
        p.drawEllipse(s.rect(0.12, 0.12, 0.5, 0.5));
        p.setPen(Pen(c, lw * 1.6));
        // The handle starts just outside the lens, whose edge on the diagonal lies near 0.55.
        p.drawLine(s.at(0.56, 0.56), s.at(0.86, 0.86));
        break;
    case tGlyph::Play:
        Triangle(p, s, c);
        break;
    case tGlyph::Pause:
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRect(s.rect(0.24, 0.18, 0.18, 0.64));
        p.drawRect(s.rect(0.58, 0.18, 0.18, 0.64));
        break;
    case tGlyph::Record:
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::kRed);
        p.drawEllipse(s.rect(0.2, 0.2, 0.6, 0.6));
        break;
    case tGlyph::Plus:
    case tGlyph::Minus:
        p.setPen(Pen(c, lw * 1.4));
        p.drawLine(s.at(0.2, 0.5), s.at(0.8, 0.5));
        // The level stroke is common to both signs; Plus adds the upright one.
        if (glyph == tGlyph::Plus)
            p.drawLine(s.at(0.5, 0.2), s.at(0.5, 0.8));
        break;
    case tGlyph::Check:
        // Tick and cross keep their green and red and ignore the colour passed in.
        Mark(p, s, true, Palette::kGreen);
        break;
    case tGlyph::Cross:
        Mark(p, s, false, Palette::kRed);
        break;
    case tGlyph::Warning:
        p.setBrush(Palette::kGold);
        p.drawPolygon(QPolygonF({s.at(0.5, 0.1), s.at(0.92, 0.86), s.at(0.08, 0.86)}));
        p.drawLine(s.at(0.5, 0.36), s.at(0.5, 0.6));
        // A point takes the size of the pen, and the round cap makes it a dot as wide as the line
        // above it.
        p.drawPoint(s.at(0.5, 0.74));
        break;
    case tGlyph::Filter:
        p.setBrush(Palette::kPaper);
        p.drawPolygon(QPolygonF({s.at(0.1, 0.14), s.at(0.9, 0.14), s.at(0.58, 0.5), s.at(0.58, 0.86),
                                 s.at(0.42, 0.76), s.at(0.42, 0.5)}));
        break;
    case tGlyph::Calendar:
        p.setBrush(Qt::white);
        p.drawRect(s.rect(0.1, 0.18, 0.8, 0.7));
        p.setBrush(c);
        p.drawRect(s.rect(0.1, 0.18, 0.8, 0.18));
        p.drawLine(s.at(0.3, 0.1), s.at(0.3, 0.24));
        p.drawLine(s.at(0.7, 0.1), s.at(0.7, 0.24));
        break;
    case tGlyph::Copy:
        p.setBrush(Palette::kPaper);
        p.drawRect(s.rect(0.1, 0.1, 0.52, 0.6));
        p.setBrush(Qt::white);
        // The front sheet is painted second and hides the corner of the one behind.
        p.drawRect(s.rect(0.38, 0.3, 0.52, 0.6));
        break;
    case tGlyph::NewDocument:
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({s.at(0.18, 0.08), s.at(0.6, 0.08), s.at(0.82, 0.3), s.at(0.82, 0.92),
                                 s.at(0.18, 0.92)}));
        p.drawPolyline(QPolygonF({s.at(0.6, 0.08), s.at(0.6, 0.3), s.at(0.82, 0.3)}));
        break;
    case tGlyph::Tuner:
        p.drawLine(s.at(0.38, 0.1), s.at(0.38, 0.56));
        p.drawLine(s.at(0.62, 0.1), s.at(0.62, 0.56));
        // The lower half of a circle joins the two prongs at 0.56 and touches 0.68, where the
        // handle begins.
        p.drawArc(s.rect(0.38, 0.44, 0.24, 0.24), 180 * 16, 180 * 16);
        p.drawLine(s.at(0.5, 0.68), s.at(0.5, 0.92));
        break;
    case tGlyph::Next:
        p.setPen(Qt::NoPen);
        // The disc is green and the arrow white whatever colour is passed in.
        p.setBrush(Palette::kGreen);
        p.drawEllipse(s.rect(0.06, 0.06, 0.88, 0.88));
        p.setPen(Pen(Qt::white, lw * 1.3));
        p.drawLine(s.at(0.26, 0.5), s.at(0.72, 0.5));
        p.drawPolyline(QPolygonF({s.at(0.52, 0.3), s.at(0.72, 0.5), s.at(0.52, 0.7)}));
        break;
    case tGlyph::Trophy:
        Cup(p, s, Palette::kGold, c);
        break;
    case tGlyph::Eye:
        Eye(p, s, c);
        break;
    case tGlyph::Note:
        Note(p, s.at(0.4, 0.74), s.u(0.34), s.u(0.6), c);
        break;
    case tGlyph::Lamp:
        Bulb(p, s, Palette::kGold, c);
        break;
    }
    p.restore();
}

}  // namespace Art
