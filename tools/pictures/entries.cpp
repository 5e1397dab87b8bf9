// The drawing of every catalogue entry, by name.

#include <cmath>
#include <cstring>
#include <functional>

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include "music/timesig.h"
#include "tools/pictures/art.h"

namespace Art {

namespace {

using namespace Palette;

// Shared state of this file: SetMusicFontFamily writes it and Clef reads it, so it has to be set
// before the staff pictures are drawn.
QString g_musicFamily;

// Rounds to whole pixels and never goes below 1, because Qt refuses a pixel size of zero or less.
// Hinting is off so that the letter shapes keep their proportions when the painter is scaled.
QFont Font(double pixels, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Round caps reach half the width beyond each end point, which the coordinates of the small
// drawings have to allow for.
QPen RoundPen(const QColor& c, double w)
{
    QPen pen(c, w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Leaves its font and pen on the painter; a caller that draws on afterwards sets its own.
void Text(QPainter& p, const QRectF& r, const QString& text, double pixels, const QColor& c, bool bold = true,
          int align = Qt::AlignCenter)
{
    p.setFont(Font(pixels, bold));
    p.setPen(c);
    p.drawText(r, align, text);
}

// ---- notation for the note-entry toolbar -------------------------------------------------

void Head(QPainter& p, QPointF c, double w, const QColor& colour, bool filled)
{
    // The head is drawn round the origin after moving and tilting the painter, so the save and
    // restore pair is what keeps later drawing upright. A width of 6 gives an ellipse 6 by 4.32;
    // an open head is a stroke of 1.08 that also reaches half its width outside that shape.
    p.save();
    p.translate(c);
    p.rotate(-20);
    p.setBrush(filled ? QBrush(colour) : QBrush(Qt::NoBrush));
    p.setPen(filled ? QPen(Qt::NoPen) : RoundPen(colour, w * 0.18));
    p.drawEllipse(QRectF(-w / 2, -w * 0.36, w, w * 0.72));
    p.restore();
}

// A note value 1 (32nd) .. 6 (whole) in an 18-pixel cell.
void NoteValue(QPainter& p, int value, const QColor& c)
{
    const QPointF head(7.5, 13.0);
    // Quarter and shorter values, 1 to 4, have a filled head; half and whole are open.
    Head(p, head, 6.0, c, value <= 4);
    if (value == 6)
        return;
    p.setPen(RoundPen(c, 1.1));
    // The head is centred at 7.5 with a half width of 3, so the stem at 10.1 stands just inside
    // its right edge and joins it without a gap.
    p.drawLine(QPointF(10.1, 12.4), QPointF(10.1, 2.0));
    // For a quarter this is 0 and for a half -1, so the loop below draws nothing for either.
    const int flags = 4 - value;   // eighth 1, sixteenth 2, 32nd 3
    for (int i = 0; i < flags; ++i) {
        QPainterPath flag;
        // Each flag starts 2.6 lower on the stem: a 32nd has them at 2.0, 4.6 and 7.2, and the
        // lowest ends at 13.2, level with the head.
        const double y = 2.0 + 2.6 * i;
        flag.moveTo(10.1, y);
        flag.cubicTo(12.5, y + 1.5, 15.0, y + 3.0, 13.2, y + 6.0);
        p.setBrush(Qt::NoBrush);
        p.drawPath(flag);
    }
}

// One open stroke in fractions of r, so it fits boxes of other proportions. The brush is cleared
// because a path would otherwise be filled with whatever brush was left on the painter.
void QuarterRest(QPainter& p, QRectF r, const QColor& c)
{
    const double x = r.left(), y = r.top(), w = r.width(), h = r.height();
    QPainterPath rest;
    rest.moveTo(x + 0.35 * w, y);
    rest.lineTo(x + 0.75 * w, y + 0.35 * h);
    rest.quadTo(x + 0.4 * w, y + 0.5 * h, x + 0.75 * w, y + 0.7 * h);
    rest.quadTo(x + 0.2 * w, y + 0.62 * h, x + 0.5 * w, y + h);
    p.setBrush(Qt::NoBrush);
    // The line grows with the box but stays at least one pixel wide, so a small rest does not fade
    // away.
    p.setPen(RoundPen(c, std::max(1.0, w * 0.22)));
    p.drawPath(rest);
}

void Sharp(QPainter& p, QRectF r, const QColor& c)
{
    const double x = r.left(), y = r.top(), w = r.width(), h = r.height();
    // The uprights are staggered, the right one starting and ending higher, and the crossbars
    // below rise to the right with a thicker pen. In the 9 by 15 toolbar box the two pens are 1.08
    // and 1.65.
    p.setPen(RoundPen(c, std::max(0.8, w * 0.12)));
    p.drawLine(QPointF(x + 0.35 * w, y + 0.05 * h), QPointF(x + 0.35 * w, y + 0.95 * h));
    p.drawLine(QPointF(x + 0.65 * w, y + 0.0 * h), QPointF(x + 0.65 * w, y + 0.9 * h));
    p.setPen(RoundPen(c, std::max(1.0, h * 0.11)));
    p.drawLine(QPointF(x + 0.08 * w, y + 0.38 * h), QPointF(x + 0.92 * w, y + 0.3 * h));
    p.drawLine(QPointF(x + 0.08 * w, y + 0.7 * h), QPointF(x + 0.92 * w, y + 0.62 * h));
}

void Flat(QPainter& p, QRectF r, const QColor& c)
{
    const double x = r.left(), y = r.top(), w = r.width(), h = r.height();
    p.setPen(RoundPen(c, std::max(0.8, w * 0.14)));
    p.drawLine(QPointF(x + 0.25 * w, y), QPointF(x + 0.25 * w, y + h));
    QPainterPath bowl;
    // The bowl starts on the stem at 62 % of the height and returns to the stem's foot, so it
    // needs no closing line.
    bowl.moveTo(x + 0.25 * w, y + 0.62 * h);
    bowl.cubicTo(x + 0.7 * w, y + 0.42 * h, x + 1.0 * w, y + 0.68 * h, x + 0.25 * w, y + h);
    p.setBrush(Qt::NoBrush);
    p.setPen(RoundPen(c, std::max(0.9, w * 0.2)));
    p.drawPath(bowl);
}

void Natural(QPainter& p, QRectF r, const QColor& c)
{
    const double x = r.left(), y = r.top(), w = r.width(), h = r.height();
    p.setPen(RoundPen(c, std::max(0.8, w * 0.14)));
    // The left upright stops at 75 % of the height and the right one begins at 25 %; the two bars
    // join them into the natural's shape.
    p.drawLine(QPointF(x + 0.28 * w, y), QPointF(x + 0.28 * w, y + 0.75 * h));
    p.drawLine(QPointF(x + 0.72 * w, y + 0.25 * h), QPointF(x + 0.72 * w, y + h));
    p.setPen(RoundPen(c, std::max(1.0, h * 0.11)));
    p.drawLine(QPointF(x + 0.28 * w, y + 0.38 * h), QPointF(x + 0.72 * w, y + 0.3 * h));
    p.drawLine(QPointF(x + 0.28 * w, y + 0.72 * h), QPointF(x + 0.72 * w, y + 0.64 * h));
}

void DoubleSharp(QPainter& p, QRectF r, const QColor& c)
{
    const double x = r.left(), y = r.top(), w = r.width(), h = r.height();
    p.setPen(RoundPen(c, std::max(0.8, w * 0.14)));
    // The vertical offsets are taken from the width and measured from the middle of the box, so
    // the cross keeps equal arms in a box that is taller than wide.
    p.drawLine(QPointF(x + 0.15 * w, y + 0.5 * h - 0.35 * w), QPointF(x + 0.85 * w, y + 0.5 * h + 0.35 * w));
    p.drawLine(QPointF(x + 0.85 * w, y + 0.5 * h - 0.35 * w), QPointF(x + 0.15 * w, y + 0.5 * h + 0.35 * w));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Squares sit on the ends of the cross and never shrink below one pixel, which keeps the sign
    // apart from a plain x at small sizes.
    const double d = std::max(1.0, w * 0.24);
    for (double fx : {0.12, 0.88})
        for (double fy : {-0.38, 0.38})
            p.drawRect(QRectF(x + fx * w - d / 2, y + 0.5 * h + fy * w - d / 2, d, d));
}

// Coordinates are those of an 18-pixel cell with its corner at the origin, so the caller has to
// move the painter to the cell first. An index without a case of its own gets the mouse accidental
// picture.
void DrawNoteTool(QPainter& p, int index, const QColor& c)
{
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case 0:   // rubber
        p.save();
        // With the origin at the middle of the cell, the body from -7 to 2 and the tip from 2 to 7
        // turn about the middle of the whole rubber.
        p.translate(9, 9);
        p.rotate(-35);
        p.setPen(RoundPen(c, 1.0));
        p.setBrush(QColor(0xe9, 0x9a, 0x9a));
        p.drawRoundedRect(QRectF(-7, -3.5, 9, 7), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(2, -3.5, 5, 7), 1.5, 1.5);
        p.restore();
        break;
    // The tools run from long to short, opposite to the note values, so the value is 7 minus the
    // index.
    case 1: NoteValue(p, 6, c); break;
    case 2: NoteValue(p, 5, c); break;
    case 3: NoteValue(p, 4, c); break;
    case 4: NoteValue(p, 3, c); break;
    case 5: NoteValue(p, 2, c); break;
    case 6: NoteValue(p, 1, c); break;
    case 7: QuarterRest(p, QRectF(5.5, 2, 7, 14), c); break;
    case 8:   // dot
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPointF(9, 10), 2.3, 2.3);
        break;
    case 9: Text(p, QRectF(0, 0, 18, 18), QStringLiteral("3"), 13, c, true, Qt::AlignCenter); break;
    case 10: Text(p, QRectF(0, 0, 18, 18), QStringLiteral("5"), 13, c, true, Qt::AlignCenter); break;
    case 11: Text(p, QRectF(0, 0, 18, 18), QStringLiteral("7"), 13, c, true, Qt::AlignCenter); break;
    case 12: {   // tie
        QPainterPath tie;
        tie.moveTo(2, 8);
        // Two curves between the same end points: the first bows down to 12.5 and the second
        // returns at 11, so the filled shape is thick in the middle and pointed at the ends.
        tie.cubicTo(5, 14, 13, 14, 16, 8);
        tie.cubicTo(13, 12, 5, 12, 2, 8);
        p.setPen(RoundPen(c, 1.0));
        p.setBrush(c);
        p.drawPath(tie);
        break;
    }
    case 13:   // double flat
        // The two boxes share the edge at 8.5, so the signs stand close together without their
        // stems meeting.
        Flat(p, QRectF(2.5, 2, 6, 14), c);
        Flat(p, QRectF(8.5, 2, 6, 14), c);
        break;
    case 14: Flat(p, QRectF(6, 2, 7, 14), c); break;
    case 15: Natural(p, QRectF(5.5, 1.5, 7, 15), c); break;
    case 16: Sharp(p, QRectF(4.5, 1.5, 9, 15), c); break;
    case 17: DoubleSharp(p, QRectF(3, 3, 12, 12), c); break;
    case 19:   // a whole bar: the whole note between two bar lines
        p.save();
        // Moves the head from (7.5, 13) to (9, 11), halfway between the bar lines at 1.5 and 16.5,
        // which are drawn after the restore in plain cell coordinates.
        p.translate(1.5, -2.0);
        NoteValue(p, 6, c);
        p.restore();
        p.setPen(QPen(c, 1.2));
        p.drawLine(QPointF(1.5, 4.0), QPointF(1.5, 17.0));
        p.drawLine(QPointF(16.5, 4.0), QPointF(16.5, 17.0));
        break;
    default: {   // mouse accidentals: a sharp beside an arrow pointer
        Sharp(p, QRectF(9, 4, 8, 12), c);
        QPolygonF arrow({QPointF(2, 2), QPointF(2, 13), QPointF(4.8, 10.4), QPointF(6.8, 14.6), QPointF(8.4, 13.8),
                         QPointF(6.4, 9.6), QPointF(9.8, 9.6)});
        // The arrow comes last and has a white edge, so it stays readable where it comes near the
        // sharp.
        p.setPen(RoundPen(Qt::white, 1.0));
        p.setBrush(c);
        p.drawPolygon(arrow);
        break;
    }
    }
}

// ---- image-list layouts -------------------------------------------------------------------

using tCellPainter = std::function<void(QPainter&, int index, const QRectF& cell)>;

// Runs paint once for each cell of an image list, the cells lying side by side from x = 0; cell 3
// of a 16-pixel list covers 48 to 64. Pen, brush, movement and clip are undone after each cell, so
// a cell painter may leave them changed.
void DrawCells(QPainter& p, const Pictures::tPictureEntry& e, const tCellPainter& paint)
{
    for (int i = 0; i < e.Count; ++i) {
        p.save();
        const QRectF cell(i * e.Width, 0, e.Width, e.Height);
        // Keeps round caps and oversized shapes out of the neighbouring cell. StripTile relies on
        // this clip to cut its caps straight.
        p.setClipRect(cell);
        paint(p, i, cell);
        p.restore();
    }
}

// The area shown by a cell of ImageList16x16, or 0.
int AreaOf16(int index)
{
    // Searches through ExerciseIcon instead of keeping a second table, so the two directions
    // cannot disagree. Areas count from 1, which leaves 0 free for a cell that shows no area.
    for (int area = 1; area <= 14; ++area)
        if (Pictures::Index16::ExerciseIcon(area) == index)
            return area;
    return 0;
}

// The glyph of a non-area cell of ImageList16x16, by the catalogue's names.
tGlyph Glyph16(int index)
{
    namespace I = Pictures::Index16;
    struct tCell { int index; tGlyph glyph; };
    // Index and glyph are written as pairs, so the order of the rows does not matter.
    static constexpr tCell kCells[] = {
        {I::kHome, tGlyph::Home}, {I::kOpenCourse, tGlyph::Folder}, {I::kSave, tGlyph::Save},
        {I::kPrint, tGlyph::Print}, {I::kResults, tGlyph::Results}, {I::kUser, tGlyph::User},
        {I::kUsers, tGlyph::Users}, {I::kHelp, tGlyph::Help}, {I::kSettings, tGlyph::Settings},
        {I::kMicrophone, tGlyph::Microphone}, {I::kMidi, tGlyph::Midi}, {I::kMetronome, tGlyph::Metronome},
        {I::kCourse, tGlyph::Course}, {I::kStar, tGlyph::Star}, {I::kStop, tGlyph::Stop},
        {I::kPencil, tGlyph::Pencil}, {I::kTrash, tGlyph::Trash}, {I::kExport, tGlyph::Export},
        {I::kImport, tGlyph::Import}, {I::kInfo, tGlyph::Info}, {I::kLock, tGlyph::Lock},
        {I::kRefresh, tGlyph::Refresh}, {I::kSongDatabase, tGlyph::Database}, {I::kKeyboard, tGlyph::Keyboard},
        {I::kGuitar, tGlyph::Guitar}, {I::kStaff, tGlyph::Staff}, {I::kClock, tGlyph::Clock},
        {I::kMail, tGlyph::Mail}, {I::kWeb, tGlyph::Globe}, {I::kCloud, tGlyph::Cloud},
        {I::kSearch, tGlyph::Search}, {I::kPlay, tGlyph::Play}, {I::kPause, tGlyph::Pause},
        {I::kRecord, tGlyph::Record}, {I::kUndo, tGlyph::Undo}, {I::kRedo, tGlyph::Redo},
        {I::kPlus, tGlyph::Plus}, {I::kMinus, tGlyph::Minus}, {I::kCheck, tGlyph::Check},
        {I::kCross, tGlyph::Cross}, {I::kWarning, tGlyph::Warning}, {I::kFilter, tGlyph::Filter},
        {I::kCalendar, tGlyph::Calendar}, {I::kCopy, tGlyph::Copy}, {I::kNewDocument, tGlyph::NewDocument},
        {I::kView, tGlyph::Eye}, {I::kTuner, tGlyph::Tuner}, {I::kNextAssignment, tGlyph::Next},
    };
    // A new catalogue index without a row here stops the build. Only the number of rows is
    // checked, so an index entered twice in place of another would still pass.
    static_assert(std::size(kCells) + 14 == I::kCount, "every cell is an area or a glyph");
    for (const tCell& cell : kCells)
        if (cell.index == index)
            return cell.glyph;
    // Reached only by an index that has no row in the table.
    return tGlyph::Note;
}

// DrawEntry calls this for the cells after the 14 areas; an index without a case gets the
// metronome.
tGlyph Glyph24(int index)
{
    switch (index) {
    case Pictures::Index24::kOverview: return tGlyph::Home;
    case Pictures::Index24::kExSetup: return tGlyph::Settings;
    case Pictures::Index24::kResults: return tGlyph::Results;
    case Pictures::Index24::kHelp: return tGlyph::Help;
    case Pictures::Index24::kCourse: return tGlyph::Course;
    case Pictures::Index24::kMidiIn: return tGlyph::Midi;
    case Pictures::Index24::kMicrophone: return tGlyph::Microphone;
    case Pictures::Index24::kStudentOverview: return tGlyph::Users;
    case Pictures::Index24::kHighScore: return tGlyph::Trophy;
    default: return tGlyph::Metronome;
    }
}

void Badge(QPainter& p, const QRectF& r, const QColor& c)
{
    // The bright centre lies up and to the left of the middle, which makes the flat disc look like
    // a lit button. The gradient is laid out from r, so it scales with the badge.
    QRadialGradient g(r.center() - QPointF(r.width() * 0.15, r.height() * 0.2), r.width() * 0.7);
    g.setColorAt(0, c.lighter(135));
    g.setColorAt(1, c);
    p.setPen(RoundPen(c.darker(125), 1.0));
    p.setBrush(g);
    p.drawEllipse(r);
}

void InfoIcon(QPainter& p, int index, const QRectF& cell)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The badge keeps 3.5 pixels from the cell edge, and the sign gets a box 7 pixels further in.
    // The marks below are placed with fixed offsets from inner, so they suit one cell size.
    const QRectF r = cell.adjusted(3.5, 3.5, -3.5, -3.5);
    const QRectF inner = r.adjusted(7, 7, -7, -7);
    switch (index) {
    case 0:   // full score
        Badge(p, r, kGold);
        // The adjusted box is 4 pixels larger each way and its centre is one pixel higher than
        // that of inner.
        DrawGlyph(p, inner.adjusted(-2, -3, 2, 1), tGlyph::Star, kGold.darker(150));
        break;
    case 1:   // passed
        Badge(p, r, kGreen);
        p.setPen(RoundPen(Qt::white, 3.2));
        p.drawPolyline(QPolygonF({inner.topLeft() + QPointF(2, 13), inner.topLeft() + QPointF(8, 19),
                                  inner.topLeft() + QPointF(18, 6)}));
        break;
    case 2:   // failed, but not by much
        Badge(p, r, kAmber);
        p.setPen(RoundPen(Qt::white, 3.2));
        // A level bar, so that the near miss differs in shape as well as in colour from the tick
        // and the cross.
        p.drawLine(inner.left() + 3, inner.center().y(), inner.right() - 3, inner.center().y());
        break;
    case 3:   // low score
        Badge(p, r, kRed);
        p.setPen(RoundPen(Qt::white, 3.2));
        p.drawLine(inner.topLeft() + QPointF(4, 4), inner.bottomRight() - QPointF(4, 4));
        p.drawLine(inner.topRight() + QPointF(-4, 4), inner.bottomLeft() + QPointF(4, -4));
        break;
    case 4:   // hint
        Badge(p, r, kBlue.lighter(150));
        DrawGlyph(p, inner.adjusted(-2, -3, 2, 1), tGlyph::Lamp, kInk);
        break;
    default:  // new question
        Badge(p, r, kBlue);
        Text(p, r, QStringLiteral("?"), 24, Qt::white);
        break;
    }
}

void ClapLamp(QPainter& p, int index, const QRectF& cell)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = cell.adjusted(5, 5, -5, -5);
    // Cell 0 is gold and cell 1 orange; later cells are the grey, unlit lamp.
    QColor c = index == 0 ? kGold : index == 1 ? QColor(0xf0, 0x9a, 0x3c) : QColor(0xd5, 0xda, 0xe1);
    p.setPen(RoundPen(kInkSoft, 1.5));
    p.setBrush(QColor(0xee, 0xf0, 0xf3));
    // The pale surround is drawn before the badge, which covers its middle and leaves a ring.
    p.drawEllipse(cell.adjusted(2, 2, -2, -2));
    Badge(p, r, c);
    // Only the two lit lamps get the reflection, so the unlit one looks dull.
    if (index < 2) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 150));
        p.drawEllipse(QRectF(r.left() + 5, r.top() + 4, 9, 6));
    }
}

void RadioGlyph(QPainter& p, int index, const QRectF& cell)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The cells are, in order: checked, unchecked, checked under the mouse, unchecked under the
    // mouse, and from 4 on disabled. A disabled cell is never shown as checked.
    const bool checked = index == 0 || index == 2;
    const bool hover = index == 2 || index == 3;
    const bool disabled = index >= 4;
    // Centred across the cell but at a fixed 17 pixels from its top, not at half its height.
    const QPointF centre(cell.center().x(), cell.top() + 17);
    const QRectF ring(centre.x() - 7.5, centre.y() - 7.5, 15, 15);
    p.setPen(RoundPen(disabled ? QColor(0xb8, 0xbe, 0xc6) : hover ? kBlue : kInkSoft, 1.2));
    p.setBrush(disabled ? QColor(0xee, 0xf0, 0xf3) : hover ? QColor(0xe8, 0xf0, 0xfb) : Qt::white);
    p.drawEllipse(ring);
    if (checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        // The 15-pixel ring less 3.5 on each side leaves a dot 8 pixels across.
        p.drawEllipse(ring.adjusted(3.5, 3.5, -3.5, -3.5));
    }
}

void Metronome(QPainter& p, int index, const QRectF& cell)
{
    p.setRenderHint(QPainter::Antialiasing);
    const double x = cell.left();
    const QColor body = index == 2 ? QColor(0xc4, 0xca, 0xd2) : QColor(0x9a, 0x6b, 0x45);
    QPolygonF shape({QPointF(x + 15, 3), QPointF(x + 27, 3), QPointF(x + 37, 47), QPointF(x + 5, 47)});
    // Gradient points are painter coordinates and not relative to the shape, so they start at this
    // cell's x; from 0 the later cells would come out in the end colour.
    QLinearGradient g(x, 0, x + 42, 0);
    g.setColorAt(0, body.lighter(120));
    g.setColorAt(1, body.darker(110));
    p.setPen(RoundPen(body.darker(140), 1.2));
    p.setBrush(g);
    p.drawPolygon(shape);
    p.setBrush(QColor(0xf4, 0xef, 0xe6));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(x + 17, 8), QPointF(x + 25, 8), QPointF(x + 31, 38), QPointF(x + 11, 38)}));
    // Cells 0 and 1 show the pendulum to the left and to the right. Later cells have it upright,
    // and cell 2 is also grey.
    const double angle = index == 0 ? -18.0 : index == 1 ? 18.0 : 0.0;
    p.save();
    // The origin becomes the pivot at the foot of the case. The rod points up to -33, and as
    // positive angles turn clockwise in Qt, -18 moves its tip about 10 pixels to the left.
    p.translate(x + 21, 40);
    p.rotate(angle);
    p.setPen(RoundPen(kInk, 1.6));
    p.drawLine(QPointF(0, 0), QPointF(0, -33));
    p.setBrush(index == 2 ? kInkSoft : kGold);
    p.setPen(RoundPen(kInk, 1.0));
    // The weight is drawn in the turned coordinates, so it stays on the rod at each angle.
    p.drawRect(QRectF(-3, -25, 6, 5));
    p.restore();
}

void Evaluation(QPainter& p, int index, const QRectF& cell)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = cell.adjusted(0.5, 0.5, -0.5, -0.5);
    switch (index) {
    case 0:
    case 1: {   // too high, too low
        const bool up = index == 0;
        p.setPen(Qt::NoPen);
        p.setBrush(up ? kAmber : kBlue);
        // Here t is the y of the arrow's tip and b that of its tail. Swapping top and bottom for
        // the second cell lets one list of points draw both directions.
        const double t = up ? r.top() + 1 : r.bottom() - 1;
        const double b = up ? r.bottom() - 1 : r.top() + 1;
        // The head takes the half nearer the tip, and a shaft 3.2 pixels wide takes the other
        // half.
        p.drawPolygon(QPolygonF({QPointF(r.center().x(), t), QPointF(r.right(), (t + b) / 2 + (up ? 0 : 0)),
                                 QPointF(r.center().x() + 1.6, (t + b) / 2), QPointF(r.center().x() + 1.6, b),
                                 QPointF(r.center().x() - 1.6, b), QPointF(r.center().x() - 1.6, (t + b) / 2),
                                 QPointF(r.left(), (t + b) / 2)}));
        break;
    }
    case 2: DrawGlyph(p, r, tGlyph::Cross, kRed); break;
    case 3: DrawGlyph(p, r, tGlyph::Check, kGreen); break;
    default:
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(r.center(), 3.5, 3.5);
        break;
    }
}

// The boxes are about 5 by 11 pixels, so the minimum pen widths in the sign functions decide how
// these look.
void Micro(QPainter& p, int index, const QRectF& cell)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = cell;
    switch (index) {
    case 0: DoubleSharp(p, QRectF(r.left() + 0.2, r.top() + 3.4, 4.6, 4.6), kInk); break;
    case 1: Sharp(p, QRectF(r.left(), r.top() + 0.5, 5, 10), kInk); break;
    case 2: Natural(p, QRectF(r.left() + 0.4, r.top() + 0.5, 4.2, 10), kInk); break;
    case 3: Flat(p, QRectF(r.left() + 0.8, r.top() + 0.5, 4, 10), kInk); break;
    default: Head(p, QPointF(r.left() + 2.5, r.top() + 5.5), 4.6, kInk, true); break;
    }
}

void MelodyList(QPainter& p, int index, const QRectF& cell)
{
    // The index goes straight into the array, so the catalogue entry must not have more than three
    // cells.
    const tGlyph glyphs[] = {tGlyph::Database, tGlyph::Note, tGlyph::Course};
    DrawGlyph(p, cell, glyphs[index], index == 1 ? kPlum : kInk);
}

void AreaTile(QPainter& p, int index, const QRectF& cell)
{
    p.setRenderHint(QPainter::Antialiasing);
    // Cells count from 0 and areas from 1.
    const int area = index + 1;
    const QColor c = AreaColour(area);
    QColor tint = c;
    // An alpha of 30 out of 255 leaves most of the background visible, so the tile takes on the
    // colour of the window behind it.
    tint.setAlpha(30);
    const QRectF tile = cell.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(RoundPen(QColor(c.red(), c.green(), c.blue(), 90), 1.0));
    p.setBrush(tint);
    p.drawRoundedRect(tile, 9, 9);
    // Faint staff lines on the right carry the musical look without words.
    p.setPen(RoundPen(QColor(c.red(), c.green(), c.blue(), 50), 1.0));
    // The lines start at 52, just past the motif box that ends at 51, and lie 6.5 apart from 13
    // down to 39.
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(cell.left() + 52, cell.top() + 13 + 6.5 * i), QPointF(cell.right() - 10, cell.top() + 13 + 6.5 * i));
    DrawAreaMotif(p, QRectF(cell.left() + 6, cell.top() + 3, 45, 45), area, c);
}

// ---- button faces ----------------------------------------------------------------------

using tIconPainter = std::function<void(QPainter&, const QRectF& box, const QColor& colour)>;

// Draws the four button states side by side, 4 x 170 = 680 pixels, the width DrawEntry looks for.
// The icon painter is called once for each state and gets only a box and a colour, so one icon
// serves all four.
void Face(QPainter& p, const tIconPainter& icon)
{
    const double w = 170;
    // The gradient's two ends, the icon colour, and how far the icon moves down and right.
    struct State { QColor top; QColor bottom; QColor icon; double shift; };
    const State states[4] = {
        {kFace.lighter(118), kFace.darker(112), QColor(0xee, 0xf2, 0xf6), 0},   // up
        {kFace.darker(130), kFace.darker(112), QColor(0xc8, 0xce, 0xd6), 1},    // down
        {kFace.lighter(140), kFace.lighter(105), Qt::white, 0},                  // over
        {QColor(0xb4, 0xba, 0xc2), QColor(0xa2, 0xa9, 0xb2), QColor(0x80, 0x86, 0x8e), 0},   // disabled
    };
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 4; ++i) {
        // The half-pixel inset puts the one-pixel outline on whole pixels and keeps it within its
        // own state.
        const QRectF r(i * w + 0.5, 0.5, w - 1, 25);
        QLinearGradient g(0, 0, 0, 26);
        g.setColorAt(0, states[i].top);
        g.setColorAt(1, states[i].bottom);
        p.setPen(RoundPen(states[i].bottom.darker(125), 1.0));
        p.setBrush(g);
        p.drawRoundedRect(r, 6, 6);
        // Only the pressed state moves its icon, by one pixel, while the divider below stays in
        // place; that is what makes the icon look pushed in.
        const double d = states[i].shift;
        icon(p, QRectF(i * w + 14 + d, 4 + d, 18, 18), states[i].icon);
        // Set again for each state, because the icon painter may leave a pen of its own.
        p.setPen(RoundPen(QColor(255, 255, 255, 40), 1.0));
        p.drawLine(QPointF(i * w + 42, 5), QPointF(i * w + 42, 21));
    }
}

tIconPainter GlyphIcon(tGlyph glyph)
{
    // The glyph is captured by value, as the returned painter is used after this function has
    // ended.
    return [glyph](QPainter& p, const QRectF& box, const QColor& c) { DrawGlyph(p, box, glyph, c); };
}

// A play triangle with a small sign on its right.
tIconPainter PlayWith(std::function<void(QPainter&, const QRectF&, const QColor&)> sign)
{
    // The sign is copied into the painter for the same reason. The box starts at 14 in each face
    // and is 18 wide, so the sign covers 26 to 38 and stays left of the divider at 42.
    return [sign](QPainter& p, const QRectF& box, const QColor& c) {
        DrawGlyph(p, box.adjusted(-4, 0, -4, 0), tGlyph::Play, c);
        sign(p, QRectF(box.right() - 6, box.top() + 6, 12, 12), c);
    };
}

void Letter(QPainter& p, const QRectF& r, const QString& s, const QColor& c) { Text(p, r, s, 11, c); }

// Picks the icon by the entry's name. A name without a test of its own ends at the last return, so
// a new button face needs a branch or it will show the changed-melody icon.
tIconPainter FaceIcon(const char* name)
{
    if (!std::strcmp(name, "Image_NewQuestion"))
        return [](QPainter& p, const QRectF& box, const QColor& c) {
            DrawGlyph(p, box.adjusted(-4, 0, -4, 0), tGlyph::Play, c);
            DrawGlyph(p, QRectF(box.right() - 6, box.top() - 1, 12, 12), tGlyph::Plus, c);
        };
    if (!std::strcmp(name, "Image_Stop"))
        return GlyphIcon(tGlyph::Stop);
    if (!std::strcmp(name, "Image_Evaluate"))
        return [](QPainter& p, const QRectF& box, const QColor& c) {
            p.setPen(RoundPen(c, 2.6));
            p.setBrush(Qt::NoBrush);
            // Drawn directly instead of with the Check glyph, which allows a line of 2.6 pixels.
            p.drawPolyline(QPolygonF({box.topLeft() + QPointF(2, 10), box.topLeft() + QPointF(7, 15),
                                      box.topLeft() + QPointF(16, 4)}));
        };
    if (!std::strcmp(name, "Image_PlayQuestion"))
        return GlyphIcon(tGlyph::Play);
    if (!std::strcmp(name, "Image_PlayYourAnswer"))
        return PlayWith([](QPainter& p, const QRectF& r, const QColor& c) { DrawGlyph(p, r, tGlyph::Pencil, c); });
    if (!std::strcmp(name, "Image_PlayA"))
        return PlayWith([](QPainter& p, const QRectF& r, const QColor& c) { Letter(p, r, QStringLiteral("A"), c); });
    if (!std::strcmp(name, "Image_PlayB"))
        return PlayWith([](QPainter& p, const QRectF& r, const QColor& c) { Letter(p, r, QStringLiteral("B"), c); });
    if (!std::strcmp(name, "Image_BeginClap"))
        return [](QPainter& p, const QRectF& box, const QColor& c) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(QRectF(box.left() + 1, box.top() + 4, 10, 10));
            p.setPen(RoundPen(c, 1.6));
            p.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree from three o'clock. Both arcs share
            // the centre (12, 9) in the box and open to the right of the disc like sound waves.
            p.drawArc(QRectF(box.left() + 4, box.top() + 1, 16, 16), -45 * 16, 90 * 16);
            p.drawArc(QRectF(box.left() + 0, box.top() - 3, 24, 24), -40 * 16, 80 * 16);
        };
    if (!std::strcmp(name, "Image_RepeatClap"))
        return [](QPainter& p, const QRectF& box, const QColor& c) {
            DrawGlyph(p, box, tGlyph::Refresh, c);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            // The dot inside the circular arrow takes up the disc of the begin-clap icon.
            p.drawEllipse(box.center(), 3, 3);
        };
    if (!std::strcmp(name, "Image_PlayOriginal"))
        return PlayWith([](QPainter& p, const QRectF& r, const QColor& c) { DrawGlyph(p, r, tGlyph::Note, c); });
    return PlayWith([](QPainter& p, const QRectF& r, const QColor& c) {   // Image_PlayChanged
        DrawGlyph(p, r, tGlyph::Note, c);
        p.setPen(RoundPen(c, 1.4));
        // A small x in the top right corner of the note box sets this icon apart from the one for
        // the original.
        p.drawLine(r.topRight() + QPointF(-1, 1), r.topRight() + QPointF(-5, 5));
        p.drawLine(r.topRight() + QPointF(-5, 1), r.topRight() + QPointF(-1, 5));
    });
}

// ---- cursors -----------------------------------------------------------------------------

// A monochrome cursor shape: white outline under a black line, as the
// platform's own cursors read on any background.
void Outlined(QPainter& p, const QPainterPath& path, double width, bool fill)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // The white stroke is 2 pixels wider than the black one, so one pixel of white remains on each
    // side.
    p.setPen(RoundPen(Qt::white, width + 2.0));
    p.drawPath(path);
    if (fill) {
        p.setPen(Qt::NoPen);
        // The white brush stays set for the black stroke below, so a filled shape ends up white
        // inside; without fill the empty brush from the start applies.
        p.setBrush(Qt::white);
        p.drawPath(path);
    }
    p.setPen(RoundPen(Qt::black, width));
    p.drawPath(path);
}

// Four separate strokes that leave the middle free, so the point under the cursor can be seen. A
// gap of 0 lets them meet as a plain plus sign.
QPainterPath Cross(double cx, double cy, double gap, double arm)
{
    QPainterPath path;
    path.moveTo(cx - arm, cy);
    path.lineTo(cx - gap, cy);
    path.moveTo(cx + gap, cy);
    path.lineTo(cx + arm, cy);
    path.moveTo(cx, cy - arm);
    path.lineTo(cx, cy - gap);
    path.moveTo(cx, cy + gap);
    path.lineTo(cx, cy + arm);
    return path;
}

void Cursor(QPainter& p, const Pictures::tPictureEntry& e)
{
    const std::string name = e.Name;
    // Half a pixel is added to reach the middle of the hot-spot pixel: a hot spot at 15 is drawn
    // at 15.5, which puts one-pixel lines on whole pixels.
    const double hx = e.HotX + 0.5, hy = e.HotY + 0.5;
    if (name == "Crosshair1") {
        Outlined(p, Cross(hx, hy, 2, 11), 1.0, false);
    } else if (name == "Crosshair2") {
        QPainterPath path = Cross(hx, hy, 5, 12);
        // The circle's radius of 4.5 fits inside the gap of 5, so the arms stop just short of it.
        path.addEllipse(QPointF(hx, hy), 4.5, 4.5);
        Outlined(p, path, 1.0, false);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(hx, hy), 1.0, 1.0);
    } else if (name == "CrosshairNote") {
        Outlined(p, Cross(hx, hy, 2, 9), 1.0, false);
        p.save();
        // The note head hangs 9 pixels right of and below the hot spot, where it does not cover
        // the point being aimed at.
        p.translate(hx + 9, hy + 9);
        p.rotate(-20);
        QPainterPath head;
        head.addEllipse(QRectF(-4, -2.9, 8, 5.8));
        p.setPen(RoundPen(Qt::white, 1.6));
        p.setBrush(Qt::black);
        p.drawPath(head);
        p.restore();
    } else if (name == "Rubber") {
        p.setRenderHint(QPainter::Antialiasing);
        p.save();
        p.translate(hx, hy);
        // The turn is about the hot spot, so the white end starts there and the 22-pixel body runs
        // down to the right.
        p.rotate(45);
        p.setPen(RoundPen(Qt::black, 1.0));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(0, -5, 8, 10), 2, 2);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(8, -5, 14, 10), 2, 2);
        p.restore();
    } else if (name == "Speaker") {
        QPainterPath body;
        body.moveTo(hx, hy);
        body.lineTo(hx + 5, hy);
        body.lineTo(hx + 12, hy - 6);
        body.lineTo(hx + 12, hy + 16);
        body.lineTo(hx + 5, hy + 10);
        body.lineTo(hx, hy + 10);
        body.closeSubpath();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(RoundPen(Qt::white, 3.0));
        p.setBrush(Qt::NoBrush);
        // The wide white stroke goes first; the black shape then covers its inner part and leaves
        // a light rim.
        p.drawPath(body);
        p.setPen(RoundPen(Qt::black, 1.0));
        p.setBrush(Qt::black);
        p.drawPath(body);
        QPainterPath waves;
        // Moving to the start of each arc first prevents a straight line from joining the two
        // waves. Each runs clockwise from 50 to -50 degrees, bulging to the right.
        waves.arcMoveTo(QRectF(hx + 9, hy - 1, 10, 12), 50);
        waves.arcTo(QRectF(hx + 9, hy - 1, 10, 12), 50, -100);
        waves.arcMoveTo(QRectF(hx + 8, hy - 5, 16, 20), 50);
        waves.arcTo(QRectF(hx + 8, hy - 5, 16, 20), 50, -100);
        Outlined(p, waves, 1.3, false);
    } else if (name == "Tiesml") {
        QPainterPath tie;
        tie.moveTo(hx, hy);
        tie.lineTo(hx + 8, hy + 3);
        tie.lineTo(hx + 3, hy + 8);
        tie.closeSubpath();
        Outlined(p, tie, 1.0, true);
        p.setBrush(Qt::black);
        // Outlined has left the pointer white inside, so it is filled again in black with the pen
        // still set.
        p.drawPath(tie);
        QPainterPath arc;
        arc.moveTo(hx + 6, hy + 14);
        arc.cubicTo(hx + 9, hy + 20, hx + 19, hy + 20, hx + 22, hy + 14);
        // The tie itself hangs below and to the right of the pointer, whose tip marks the hot
        // spot.
        Outlined(p, arc, 1.6, false);
    } else if (name == "Whole") {
        p.setRenderHint(QPainter::Antialiasing);
        p.save();
        p.translate(hx, hy);
        p.rotate(-15);
        QPainterPath head;
        head.addEllipse(QRectF(-5.5, -3.8, 11, 7.6));
        head.addEllipse(QRectF(-2.2, -3.2, 4.4, 6.4));
        // Under the odd-even rule the area inside both ellipses is not filled, which makes the
        // inner one the hole of the whole note.
        head.setFillRule(Qt::OddEvenFill);
        p.setPen(RoundPen(Qt::white, 1.6));
        p.setBrush(Qt::black);
        p.drawPath(head);
        p.restore();
        // The small plus is 14 pixels below the hot spot; the head itself is centred on the hot
        // spot.
        Outlined(p, Cross(hx, hy + 14, 0, 4), 1.0, false);
    } else {   // HandpointXP: a pointing hand, the fingertip on the hot spot, in colour
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath hand;
        // The finger is 5 pixels wide, so starting 2.5 to the left centres its tip on the hot
        // spot. The remaining points are relative to this corner.
        const double x = hx - 2.5, y = hy;
        hand.moveTo(x, y + 2);
        hand.quadTo(x, y - 0.5, x + 2.5, y - 0.5);
        hand.quadTo(x + 5, y - 0.5, x + 5, y + 2);
        hand.lineTo(x + 5, y + 10);
        hand.quadTo(x + 7.5, y + 8.5, x + 9.5, y + 10.5);
        hand.quadTo(x + 12, y + 9.5, x + 13.5, y + 11.5);
        hand.quadTo(x + 16.5, y + 11, x + 17, y + 14);
        hand.lineTo(x + 17, y + 20);
        hand.quadTo(x + 17, y + 25, x + 13, y + 27);
        hand.lineTo(x + 4, y + 27);
        hand.quadTo(x + 1, y + 24, x - 3, y + 18);
        hand.quadTo(x - 5, y + 14.5, x - 2.5, y + 13.5);
        hand.quadTo(x - 1, y + 13.5, x, y + 15.5);
        hand.closeSubpath();
        // The same order as in Outlined, but with a skin-coloured filling, which is why that
        // function is not used here.
        p.setPen(RoundPen(Qt::white, 3.0));
        p.setBrush(Qt::NoBrush);
        p.drawPath(hand);
        p.setPen(RoundPen(kInk.darker(150), 1.0));
        p.setBrush(QColor(0xfb, 0xf3, 0xe8));
        p.drawPath(hand);
        p.setPen(RoundPen(kInkSoft, 0.8));
        p.drawLine(QPointF(x + 9.5, y + 10.5), QPointF(x + 9.5, y + 14));
        p.drawLine(QPointF(x + 13.5, y + 11.5), QPointF(x + 13.5, y + 14.5));
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        // Drawn last, so the cuff covers the lower edge of the hand.
        p.drawRoundedRect(QRectF(x + 3, y + 24, 12, 3), 1, 1);
    }
}

// ---- single pictures ---------------------------------------------------------------------

void LogoMark(QPainter& p, const QRectF& r)
{
    // Sizes are fractions of the width and r is taken to be square, so one drawing serves the
    // application icon and the large logos. The minimum of one pixel keeps the lines visible in
    // the smallest icons.
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, kBlue.lighter(115));
    g.setColorAt(1, kTeal);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, r.width() * 0.22, r.width() * 0.22);
    const double s = r.width();
    // An eighth note and two sound waves: hearing music.
    p.setBrush(Qt::white);
    p.save();
    p.translate(r.left() + s * 0.36, r.top() + s * 0.7);
    p.rotate(-20);
    p.drawEllipse(QRectF(-s * 0.13, -s * 0.095, s * 0.26, s * 0.19));
    p.restore();
    p.setPen(RoundPen(Qt::white, std::max(1.0, s * 0.06)));
    // The head is centred at 0.36 with a half width of 0.13, so the stem at 0.47 runs inside its
    // right edge and overlaps it.
    p.drawLine(QPointF(r.left() + s * 0.47, r.top() + s * 0.68), QPointF(r.left() + s * 0.47, r.top() + s * 0.2));
    p.setBrush(Qt::NoBrush);
    QPainterPath flag;
    flag.moveTo(r.left() + s * 0.47, r.top() + s * 0.2);
    flag.cubicTo(r.left() + s * 0.55, r.top() + s * 0.28, r.left() + s * 0.66, r.top() + s * 0.32,
                 r.left() + s * 0.6, r.top() + s * 0.46);
    p.drawPath(flag);
    // Slightly transparent and thinner, so the waves stand back behind the note.
    p.setPen(RoundPen(QColor(255, 255, 255, 190), std::max(1.0, s * 0.045)));
    p.drawArc(QRectF(r.left() + s * 0.5, r.top() + s * 0.4, s * 0.26, s * 0.3), -50 * 16, 100 * 16);
    p.drawArc(QRectF(r.left() + s * 0.48, r.top() + s * 0.3, s * 0.4, s * 0.5), -45 * 16, 90 * 16);
}

void Wordmark(QPainter& p, const QRectF& r, double pixels, const QColor& c, bool withVersion)
{
    p.setFont(Font(pixels, true));
    p.setPen(c);
    const QString word = QStringLiteral("Cantorix");
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, word);
    if (withVersion) {
        // Measured with the same bold font the word was drawn in; the figure follows after a gap
        // of 0.3 of the size, 9 pixels at 30.
        const double w = QFontMetricsF(Font(pixels, true)).horizontalAdvance(word);
        p.setFont(Font(pixels, false));
        p.setPen(kTeal);
        p.drawText(r.adjusted(w + pixels * 0.3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("6"));
    }
}

void Gradient(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom)
{
    // The gradient runs down the left edge only, so the colour changes with y and each row has a
    // single colour.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

void ProgressPiece(QPainter& p, const QRectF& r, const QColor& c, bool cap)
{
    // An end cap is one flat colour, the same as the edge lines of the middle pieces, so the bar
    // looks framed all round.
    if (cap) {
        p.fillRect(r, kInkSoft);
        return;
    }
    Gradient(p, r, c.lighter(125), c.darker(108));
    p.fillRect(QRectF(r.left(), r.top(), r.width(), 1), kInkSoft);
    // For a QRectF the bottom is top plus height, so bottom minus 1 is the last pixel row.
    p.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), kInkSoft);
}

// A tuner scale: ticks over +-60 degrees about a centre, the middle in green.
void Gauge(QPainter& p, QPointF centre, double radius, double tick, double lineWidth, bool labels)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xdc, 0xef, 0xdf));
    QPainterPath zone;
    zone.moveTo(centre);
    // Angles run anticlockwise from three o'clock, so 84 plus 12 spans 84 to 96 degrees: one tick
    // step to either side of straight up.
    zone.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 84, 12);
    zone.closeSubpath();
    p.drawPath(zone);
    for (int i = -10; i <= 10; ++i) {
        // Step -10 gives 150 degrees, at the left end, 0 gives 90 and 10 gives 30. The sine is
        // subtracted below because y grows downwards on the screen.
        const double a = (90.0 - i * 6.0) * M_PI / 180.0;
        // Each fifth tick, the middle one among them, is 1.8 times as long and also drawn thicker.
        // Ticks grow inwards, so their outer ends stay on one circle.
        const double len = i % 5 == 0 ? tick * 1.8 : tick;
        const QPointF outer(centre.x() + radius * std::cos(a), centre.y() - radius * std::sin(a));
        const QPointF inner(centre.x() + (radius - len) * std::cos(a), centre.y() - (radius - len) * std::sin(a));
        p.setPen(RoundPen(i == 0 ? kGreen : kInk, i % 5 == 0 ? lineWidth * 1.6 : lineWidth));
        p.drawLine(inner, outer);
    }
    if (labels) {
        const struct { int step; const char* text; } marks[] = {{-10, "\u2212"}, {0, "0"}, {10, "+"}};
        for (const auto& m : marks) {
            const double a = (90.0 - m.step * 6.0) * M_PI / 180.0;
            // The labels are centred on points 14 pixels outside the scale, so the picture needs
            // that much free room round the arc.
            const QPointF at(centre.x() + (radius + 14) * std::cos(a), centre.y() - (radius + 14) * std::sin(a));
            Text(p, QRectF(at.x() - 12, at.y() - 10, 24, 20), QString::fromUtf8(m.text), 14, kInkSoft);
        }
    }
}

void WelcomePage(QPainter& p, const QRectF& r)
{
    p.fillRect(r, QColor(0xe9, 0xec, 0xf0));
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel more is left free at the right and bottom for the shadow, which is the same page
    // moved by 1.5 and 2 and drawn first, so that only its edge shows.
    const QRectF page = r.adjusted(3, 3, -4, -4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 18));
    p.drawRoundedRect(page.translated(1.5, 2), 14, 14);
    p.setPen(RoundPen(kLine, 1.0));
    p.setBrush(Qt::white);
    p.drawRoundedRect(page, 14, 14);
    // Soft fields behind the four regions the home screen places on the page.
    const QRectF fields[] = {{97, 44, 301, 200}, {87, 300, 324, 234}, {577, 44, 331, 488}};
    for (const QRectF& f : fields) {
        p.setPen(RoundPen(QColor(0xe1, 0xe5, 0xea), 1.0));
        p.setBrush(QColor(0xfa, 0xfb, 0xfc));
        p.drawRoundedRect(f, 10, 10);
    }
    p.setPen(RoundPen(QColor(0xe4, 0xe7, 0xec), 1.0));
    // The line stands midway between the left fields, which end at 411, and the right field, which
    // starts at 577.
    p.drawLine(QPointF(494, 60), QPointF(494, 590));
}

void Face53(QPainter& p, const QRectF& r)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF head = r.adjusted(6, 4, -6, -4);
    // The highlight lies up and to the left, as on the badges, and the radius is large enough for
    // the gold to deepen towards the rim.
    QRadialGradient g(head.center() - QPointF(6, 8), head.width() * 0.8);
    g.setColorAt(0, QColor(0xff, 0xe6, 0xa8));
    g.setColorAt(1, kGold);
    p.setPen(RoundPen(kGold.darker(140), 1.2));
    p.setBrush(g);
    p.drawEllipse(head);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(head.center().x() - 7, head.center().y() - 5), 2.4, 3.0);
    p.drawEllipse(QPointF(head.center().x() + 7, head.center().y() - 5), 2.4, 3.0);
    p.setPen(RoundPen(kInk, 2.2));
    p.setBrush(Qt::NoBrush);
    // A negative span runs clockwise: from -25 degrees at the lower right through the bottom to
    // -155 at the lower left, which makes a smile.
    p.drawArc(QRectF(head.center().x() - 11, head.center().y() - 6, 22, 18), -25 * 16, -130 * 16);
}

// Piano keys from the F at x0, seven white keys of 11 pixels an octave; the
// black keys lie where the structure and range pictures put their marks.
void Keyboard(QPainter& p, const QRectF& all, double x0, double blackHeight)
{
    // Without smoothing the one-pixel key lines stay sharp. It is switched on at the end whatever
    // the caller had set before.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(all, Qt::white);
    p.setPen(QColor(0x8a, 0x93, 0x9e));
    // Begins one key to the left of x0, so the strip before the first F also gets its edge if it
    // lies in the picture.
    for (double x = x0 - 11; x < all.right(); x += 11)
        p.drawLine(QPointF(x, 0), QPointF(x, all.bottom()));
    p.drawLine(QPointF(0, all.bottom() - 0.5), QPointF(all.right(), all.bottom() - 0.5));
    // Offsets in pixels from the left edge of the F key, with white keys 11 wide. The wider step
    // from 29 to 51 is where B and C meet without a black key.
    constexpr double kBlack[5] = {7, 18, 29, 51, 62};   // F#, G#, A#, C#, D# within the octave
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // Starting an octave early gives the black keys left of the first F when x0 is large enough.
    // With x0 at 3 the last of them ends at -5, outside the picture.
    for (double octave = x0 - 77; octave < all.right(); octave += 77)
        for (double b : kBlack)
            p.drawRect(QRectF(octave + b, 0, 7, blackHeight));
    p.setRenderHint(QPainter::Antialiasing, true);
}

// Five staff lines from top, space apart, with a clef glyph of the music
// font on its reference line (G or F line).
void Staff(QPainter& p, double left, double right, double top, double space)
{
    // Draws the lines only; the clef is added by a separate call to Clef. Smoothing is off so that
    // each line fills one pixel row, and it is on afterwards whatever it was before.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kInk, 1.0));
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(left, top + i * space), QPointF(right, top + i * space));
    p.setRenderHint(QPainter::Antialiasing, true);
}

// The line argument is the baseline of the glyph, which is the y of the staff line the clef marks,
// so the caller works it out from the staff's top and spacing.
void Clef(QPainter& p, double x, double line, double space, ushort code)
{
    // Without a family the staff simply stays without a clef; otherwise Qt would substitute
    // another font and draw some other character.
    if (g_musicFamily.isEmpty())
        return;
    QFont font(g_musicFamily);
    // The music font has 300 units a staff space and 1184 an em.
    font.setPixelSize(static_cast<int>(std::lround(space * 1184.0 / 300.0)));
    // A space of 8 gives 8 x 1184 / 300 = 31.57, so 32 pixels, and a space of 4 gives 16.
    font.setHintingPreference(QFont::PreferNoHinting);
    p.setFont(font);
    p.setPen(kInk);
    // The font's glyphs are addressed in the private use area from 0xF000, so code 0x26 becomes
    // the character 0xF026.
    p.drawText(QPointF(x, line), QString(QChar(static_cast<char16_t>(0xF000 + code))));
}

// ---- the bar strip of the imitation exercises -----------------------------------------------

// The band of a strip segment: listening, a bar, the answer; brighter when
// the segment is the one in progress. The captions are drawn on it in white.
QColor StripColour(int kind, bool highlighted)
{
    // Kind 0 is listening, 1 a bar and any other the answer; tiles and centre pictures both ask
    // here, so a segment has one colour throughout.
    const QColor base = kind == 0 ? kPlum : kind == 1 ? kInkSoft : kTeal;
    return highlighted ? base.lighter(135) : base.darker(115);
}

// Shared by StripTile and StripCentre, so their bands meet at the same height. The band covers 27
// to 83 of the cell.
constexpr double kBandTop = 27;
constexpr double kBandHeight = 56;

// Tile cell i: highlighted x 9 + kind x 3 + part (left cap, middle, right cap).
void StripTile(QPainter& p, int index, const QRectF& cell)
{
    // Index 14 is highlighted, and 14 % 9 = 5 gives kind 1 and part 2: the right cap of the bar in
    // progress.
    const bool highlighted = index >= 9;
    const int kind = (index % 9) / 3;
    const int part = index % 3;
    const QColor c = StripColour(kind, highlighted);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF band(cell.left(), kBandTop, cell.width(), kBandHeight);
    // The same gradient over the same height as in StripCentre; a change to only one of them would
    // show as a seam between cap, middle and picture.
    QLinearGradient g(band.topLeft(), band.bottomLeft());
    g.setColorAt(0, c.lighter(118));
    g.setColorAt(1, c);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    if (part == 1) {
        p.drawRect(band);
        return;
    }
    // A cap: a rounded band that runs on past the cell, so that the cell's
    // clip leaves it straight where the middle tiles join; two pixels stay
    // free at the outer side, the gap between segments.
    const double r = 12;
    // The left cap is extended by 24 pixels, twice the corner radius, so its right-hand corners
    // lie outside the cell and are clipped away. The right cap mirrors this.
    if (part == 0)
        p.drawRoundedRect(band.adjusted(2, 0, 2 * r, 0), r, r);
    else
        p.drawRoundedRect(band.adjusted(-2 * r, 0, -2, 0), r, r);
}

// Centre picture i: highlighted x 3 + kind, on the band of its segment.
void StripCentre(QPainter& p, int index, const QRectF& cell)
{
    // Index 4 is highlighted and of kind 1, a bar in progress.
    const bool highlighted = index >= 3;
    const int kind = index % 3;
    const QColor c = StripColour(kind, highlighted);
    const QRectF band(cell.left(), kBandTop, cell.width(), kBandHeight);
    QLinearGradient g(band.topLeft(), band.bottomLeft());
    g.setColorAt(0, c.lighter(118));
    g.setColorAt(1, c);
    p.fillRect(band, g);
    const tGlyph glyph = kind == 0 ? tGlyph::Play : kind == 1 ? tGlyph::Note : tGlyph::Microphone;
    // Towards the right of the cell: the segment's caption starts left of it.
    const QRectF box(cell.right() - 36, kBandTop + 13, 30, 30);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The disc is a translucent white, so it takes the band's colour, and it is stronger on the
    // segment in progress.
    p.setBrush(QColor(255, 255, 255, highlighted ? 70 : 40));
    p.drawEllipse(box.adjusted(-3, -3, 3, 3));
    DrawGlyph(p, box.adjusted(5, 5, -5, -5), glyph, Qt::white);
}

// The time signature of preset i + 1 as two white numbers, one above the other.
void StripTimeSignature(QPainter& p, int index, const QRectF& cell)
{
    // Presets are counted from 1 and cells from 0.
    const tTimeSignatureRecord& record = MusicDef::TimeSignaturePreset(index + 1);
    const double half = cell.height() / 2;
    // Both boxes reach one pixel over the middle of the cell, which brings the two centred numbers
    // half a pixel closer to it from either side.
    Text(p, QRectF(cell.left(), cell.top(), cell.width(), half + 1), QString::number(record.numerator), 14,
         Qt::white);
    Text(p, QRectF(cell.left(), cell.top() + half - 1, cell.width(), half + 1), QString::number(record.denominator),
         14, Qt::white);
}

}  // namespace

void SetMusicFontFamily(const QString& family) { g_musicFamily = family; }

// Cursors are told apart by kind, button faces by prefix and width, and the rest by exact name or
// prefix. False is returned only when no branch matches; a cursor with an unknown name still gets
// the hand and returns true.
bool DrawEntry(QPainter& p, const Pictures::tPictureEntry& e)
{
    const std::string name = e.Name;
    // Covers the whole strip, not one cell, and is used by the pictures that are drawn in one
    // piece.
    const QRectF all(0, 0, e.Width * e.Count, e.Height);
    if (e.Kind == Pictures::tPictureKind::Cursor) {
        Cursor(p, e);
        return true;
    }
    // The width separates the four-state button faces from other pictures with the same prefix,
    // such as Image_MidiOn, which are matched by name further down.
    if (name.rfind("Image_", 0) == 0 && e.Width == 680) {
        Face(p, FaceIcon(e.Name));
        return true;
    }
    if (name == "ImageList16x16") {
        DrawCells(p, e, [](QPainter& q, int i, const QRectF& cell) {
            // Areas are looked up first because Glyph16 has no rows for them; 0 sends the cell on
            // to the glyphs.
            if (const int area = AreaOf16(i))
                DrawAreaMotif(q, cell.adjusted(0.5, 0.5, -0.5, -0.5), area, AreaColour(area));
            else
                DrawGlyph(q, cell.adjusted(0.5, 0.5, -0.5, -0.5), Glyph16(i), kInk);
        });
    } else if (name == "ImageList24x24") {
        DrawCells(p, e, [](QPainter& q, int i, const QRectF& cell) {
            // Here the areas simply take the first 14 cells in order, whereas the 16-pixel list
            // places them through ExerciseIcon.
            if (i < 14)
                DrawAreaMotif(q, cell.adjusted(1, 1, -1, -1), i + 1, AreaColour(i + 1));
            else
                DrawGlyph(q, cell.adjusted(1.5, 1.5, -1.5, -1.5), Glyph24(i), kInk);
        });
    } else if (name == "ImageList18x18" || name == "ImageList18x18Disabled") {
        // The disabled list uses the same drawings in grey, so its cells match the enabled list
        // one for one. Colours fixed inside a drawing, such as the pink of the rubber, stay the
        // same.
        const QColor c = name == "ImageList18x18" ? kInk : QColor(0xa8, 0xae, 0xb6);
        DrawCells(p, e, [c](QPainter& q, int i, const QRectF& cell) {
            // DrawNoteTool works from the origin, so the painter is moved to the cell; DrawCells
            // undoes this after each one.
            q.translate(cell.topLeft());
            DrawNoteTool(q, i, c);
        });
    } else if (name == "ImageList_Micro") {
        DrawCells(p, e, Micro);
    } else if (name == "ImageList_NoteEvaluation") {
        DrawCells(p, e, Evaluation);
    } else if (name == "ImageList_MelodyList") {
        DrawCells(p, e, MelodyList);
    } else if (name == "InfoIconPNGImages") {
        DrawCells(p, e, InfoIcon);
    } else if (name == "ClapPNGImages") {
        DrawCells(p, e, ClapLamp);
    } else if (name == "ImitationLampImages") {
        DrawCells(p, e, StripTile);
    } else if (name == "ImitationIconImages") {
        DrawCells(p, e, StripCentre);
    } else if (name == "TimeSignatureLabels") {
        DrawCells(p, e, StripTimeSignature);
    } else if (name == "QVCbRbHost1_Glyph") {
        DrawCells(p, e, RadioGlyph);
    } else if (name == "MetronomePngImages") {
        DrawCells(p, e, Metronome);
    } else if (name == "MenudlgPngImages") {
        DrawCells(p, e, AreaTile);
    } else if (name == "Image_BackgroundTop") {
        Gradient(p, all, QColor(0xf7, 0xf9, 0xfb), QColor(0xe2, 0xe7, 0xed));
        // A dividing line in the picture's last row; the same is done at row 74 for the toolbar.
        p.fillRect(QRectF(0, 49, 100, 1), kLine);
    } else if (name == "ToolbarBackgroundImage") {
        Gradient(p, all, QColor(0xf2, 0xf4, 0xf7), QColor(0xdc, 0xe1, 0xe8));
        p.fillRect(QRectF(0, 74, 64, 1), kLine);
    } else if (name == "Image_MidiOn" || name == "Image_MidiOff") {
        DrawGlyph(p, QRectF(1, 1, 22, 22), tGlyph::Midi, kInk);
        p.setRenderHint(QPainter::Antialiasing);
        // The lamp is drawn after the glyph and lies over its lower right corner, green for on and
        // grey for off.
        Badge(p, QRectF(15, 15, 8, 8), name == "Image_MidiOn" ? kGreen.lighter(120) : QColor(0xb8, 0xbe, 0xc6));
    } else if (name == "Image_Clock") {
        DrawGlyph(p, all, tGlyph::Clock, kInk);
    } else if (name.rfind("Progressbar_", 0) == 0) {
        const bool cap = name == "Progressbar_Left" || name == "Progressbar_Right";
        // A name that is none of the three colours gets a near-white piece, which also covers the
        // caps, where ProgressPiece ignores the colour.
        const QColor c = name == "Progressbar_green" ? kGreen : name == "Progressbar_orange" ? kAmber
                       : name == "Progressbar_red" ? kRed : QColor(0xfa, 0xfb, 0xfc);
        ProgressPiece(p, all, c, cap);
    } else if (name == "PitchMeter72x50") {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(RoundPen(kLine, 1.0));
        p.setBrush(Qt::white);
        p.drawRoundedRect(all.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        // The centre is close to the lower edge, and the radius of 38 puts the top of the scale at
        // y = 8. The outermost ticks lie 60 degrees to the side, at x = 3 and 69.
        Gauge(p, QPointF(36, 46), 38, 4, 1.0, false);
    } else if (name == "PitchMeter194x287") {
        p.setRenderHint(QPainter::Antialiasing);
        Gradient(p, all, QColor(0xfb, 0xfc, 0xfd), QColor(0xe8, 0xec, 0xf1));
        p.setPen(RoundPen(kLine, 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(all.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        Gauge(p, QPointF(150, 144), 118, 9, 1.4, true);
        p.setPen(Qt::NoPen);
        p.setBrush(kInkSoft);
        // Drawn after the gauge, so the hub covers the point where the green zone comes together.
        p.drawEllipse(QPointF(150, 144), 7, 7);
    } else if (name == "Highscore59x56") {
        DrawGlyph(p, QRectF(3, 2, 53, 53), tGlyph::Trophy, kGold.darker(150));
    } else if (name == "Tutorface_smile53x50") {
        Face53(p, all);
    } else if (name == "HintLamp2") {
        // The box begins left of the picture at -6, so the outer part of the glyph's box is cut
        // off and the lamp itself appears larger.
        DrawGlyph(p, QRectF(-6, 4, 41, 41), tGlyph::Lamp, kInk);
    } else if (name == "Image_PaperLogo") {
        p.fillRect(all, Qt::white);
        LogoMark(p, QRectF(8, 8, 74, 74));
        Wordmark(p, QRectF(98, 0, 262, 90), 46, kInk, false);
    } else if (name == "Image_Cantorix6") {
        LogoMark(p, QRectF(4, 6, 48, 48));
        Wordmark(p, QRectF(62, 0, 178, 60), 30, kInk, true);
    } else if (name == "KeyboardPicture285x20") {
        Keyboard(p, all, 0, 13);
    } else if (name == "KeyboardPicture308x35") {
        Keyboard(p, all, 3, 23);
    } else if (name == "GrandStaff160x123") {
        p.fillRect(all, Qt::white);
        Staff(p, 4, 159, 28, 8);
        Staff(p, 4, 159, 81, 8);
        // The line that joins the staves runs from the first line at 28 to 114, one pixel past the
        // last line at 81 + 4 x 8 = 113.
        p.fillRect(QRectF(4, 28, 1.5, 86), kInk);
        // The G line is the second from the bottom, 28 + 3 x 8 = 52, and the F line the second
        // from the top, 81 + 8 = 89.
        Clef(p, 8, 52, 8, 0x26);
        Clef(p, 8, 89, 8, 0x3F);
    } else if (name == "Image23") {
        p.fillRect(all, Qt::white);
        Staff(p, 0, 160, 12, 4);
        // The G line again: 12 + 3 x 4 = 24.
        Clef(p, 2, 24, 4, 0x26);
    } else if (name == "WelcomeWindow_EmptyInfoPanenoalpha") {
        WelcomePage(p, all);
    } else if (name == "SplashForm_Image1") {
        p.setRenderHint(QPainter::Antialiasing);
        Gradient(p, all, QColor(0xfb, 0xfc, 0xfd), QColor(0xe6, 0xeb, 0xf1));
        p.setPen(RoundPen(QColor(0xd3, 0xda, 0xe3), 1.0));
        for (int i = 0; i < 5; ++i)
            p.drawLine(QPointF(24, 160 + 8 * i), QPointF(396, 160 + 8 * i));
        LogoMark(p, QRectF(36, 40, 88, 88));
        Wordmark(p, QRectF(140, 40, 270, 88), 44, kInk, true);
    } else {
        // Nothing has been painted at this point, so the caller can tell a missing drawing from an
        // empty one.
        return false;
    }
    return true;
}

void DrawAppIcon(QPainter& p, int size)
{
    // A margin of 4 % on each side: at 256 pixels it is 10.24, which leaves a mark of 235.52.
    const double inset = size * 0.04;
    LogoMark(p, QRectF(inset, inset, size - 2 * inset, size - 2 * inset));
}

}  // namespace Art
