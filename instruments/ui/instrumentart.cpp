/*
 * Produces the instruments' artwork in code instead of loading image files. Each picture function
 * returns a new QImage by value, painted with QPainter or set pixel by pixel, and keeps no state
 * between calls. BuildCommonImageSets calls them all and passes the results to the setters of the
 * image sets, which prepare them for drawing. Frame pictures also carry marker pixels in their
 * interior, which tell the receiving set where to slice. One picture draws text, so a
 * QGuiApplication must exist before the sets are built.
 */
#include "instruments/ui/instrumentart.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "instruments/imagesets.h"

namespace InstrumentArt {

namespace {

QImage Transparent(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size and format starts with undefined pixels, so without this fill the
    // areas the painters leave untouched would show garbage.
    image.fill(Qt::transparent);
    return image;
}

// Splits a tColor into its channels through the Color helpers, since tColor and QRgb are separate
// types here. The resulting QColor is fully opaque.
QColor Marker(tColor c)
{
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

// A small deterministic noise so that tiles look like a surface, not a flat fill.
int Noise(int x, int y, int seed)
{
    // The arithmetic is unsigned on purpose: the products overflow for small coordinates already,
    // and only unsigned overflow wraps in a defined way.
    unsigned v = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u +
                 static_cast<unsigned>(seed) * 2147483647u;
    // The shifts fold high bits into the low ones, because only the lowest eight bits are
    // returned, as a value from 0 to 255.
    v = (v ^ (v >> 13)) * 1274126177u;
    return static_cast<int>((v ^ (v >> 16)) & 0xFF);
}

// Builds a square tile of base varied by noise. The same seed gives the same tile on each run;
// different seeds keep two tiles from sharing a pattern.
QImage NoiseTile(int size, QColor base, int spread, int seed)
{
    QImage tile(size, size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Centres the noise on zero. With spread 14, noise 0 gives -7 and noise 255 gives 14 -
            // 7 = 7. One offset serves all three channels, so the grain changes brightness and
            // hardly the hue.
            const int d = (Noise(x, y, seed) * spread) / 255 - spread / 2;
            tile.setPixelColor(x, y, QColor(std::clamp(base.red() + d, 0, 255), std::clamp(base.green() + d, 0, 255),
                                            std::clamp(base.blue() + d, 0, 255)));
        }
    return tile;
}

// The size is in pixels, not points, so text fits the fixed picture sizes whatever the screen
// resolution. If the family is not installed, Qt substitutes another.
QFont TextFont(int pixels, bool bold = false)
{
    QFont font("DejaVu Sans");
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace

// Paints a rounded plate and then overwrites its interior with markers. left, top, right and
// bottom are the band widths; corner is how far the stretch marks stay away from each interior
// corner. The interior must not reach outside the picture, and it is marker colour, not visible
// artwork.
QImage FramePicture(int w, int h, int left, int top, int right, int bottom, int corner, QRgb face, QRgb edge)
{
    QImage image = Transparent(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient body(0, 0, 0, h);
    body.setColorAt(0, QColor(face).lighter(125));
    body.setColorAt(1, QColor(face).darker(125));
    p.setPen(QPen(QColor(edge), 1));
    p.setBrush(body);
    // The half pixel offset puts the one pixel pen on pixel centres, so the straight edges stay
    // sharp under antialiasing.
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 5, 5);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The inner edge: a dark line inside, a light one below it, as a recess.
    p.setPen(QColor(0, 0, 0, 140));
    // Without antialiasing, drawRect covers one pixel more than its width and height. The outline
    // therefore runs from column left - 1 to column w - right, just outside the interior, and the
    // markers below do not overwrite it.
    p.drawRect(left - 1, top - 1, w - left - right + 1, h - top - bottom + 1);
    p.end();

    // Right and Bottom are exclusive. The markers are written as single pixels after the painter
    // has ended, so they keep their exact colour with no blending.
    const tRect interior{left, top, w - right, h - bottom};
    for (int y = interior.Top; y < interior.Bottom; ++y)
        for (int x = interior.Left; x < interior.Right; ++x)
            image.setPixelColor(x, y, Marker(InstrumentImages::kMarkerColor));
    const QColor stretch = Marker(InstrumentImages::kStretchColor);
    // Marks the stretchable run on the top and bottom interior rows. An interior 40 wide with
    // corner 10 gets marks at offsets 10 to 29. If the interior is no wider than twice the corner,
    // the loop writes nothing and there is no stretch mark in that direction.
    for (int x = interior.Left + corner; x < interior.Right - corner; ++x) {
        image.setPixelColor(x, interior.Top, stretch);
        image.setPixelColor(x, interior.Bottom - 1, stretch);
    }
    for (int y = interior.Top + corner; y < interior.Bottom - corner; ++y) {
        image.setPixelColor(interior.Left, y, stretch);
        image.setPixelColor(interior.Right - 1, y, stretch);
    }
    return image;
}

QImage MainBackgroundTile()
{
    return NoiseTile(kBackgroundTileSize, QColor(58, 62, 70), 14, 1);
}

QImage ButtonBackgroundTile()
{
    return NoiseTile(kBackgroundTileSize, QColor(92, 98, 108), 12, 2);
}

// Draws a key with square top and rounded bottom corners, the rest staying transparent.
QImage WhiteKey()
{
    QImage key = Transparent(kWhiteKeyWidth, kWhiteKeyHeight);
    QPainter p(&key);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient face(0, 0, 0, kWhiteKeyHeight);
    face.setColorAt(0, QColor(222, 222, 218));
    face.setColorAt(0.85, QColor(252, 252, 248));
    face.setColorAt(1, QColor(230, 230, 224));
    QPainterPath path;
    // The shape starts at y -4 with radius 3, so its upper rounding lies above the picture and is
    // cut off. The height of kWhiteKeyHeight + 3.5 puts the lower edge half a pixel above the
    // picture's bottom.
    path.addRoundedRect(QRectF(0.5, -4, kWhiteKeyWidth - 1, kWhiteKeyHeight + 3.5), 3, 3);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(face);
    p.drawPath(path);
    p.setPen(QColor(255, 255, 255, 180));
    p.drawLine(QPointF(1.5, 0), QPointF(1.5, kWhiteKeyHeight - 4));
    return key;
}

QImage BlackKey()
{
    QImage key = Transparent(kBlackKeyWidth, kBlackKeyHeight);
    QPainter p(&key);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));   // shadow on the white keys
    // The shadow reaches the right and bottom edges of the picture, while the body drawn over it
    // stops about 1.5 pixels short on the right and 3 short below. That strip stays translucent
    // and darkens whatever lies under the key.
    p.drawRoundedRect(QRectF(1.5, 0, kBlackKeyWidth - 1.5, kBlackKeyHeight), 2, 2);
    QLinearGradient face(0, 0, kBlackKeyWidth, 0);
    face.setColorAt(0, QColor(58, 58, 62));
    face.setColorAt(0.5, QColor(22, 22, 26));
    face.setColorAt(1, QColor(8, 8, 10));
    p.setBrush(face);
    p.setPen(QPen(QColor(0, 0, 0), 1));
    // As on the white key, the negative top pushes the upper rounding out of the picture.
    p.drawRoundedRect(QRectF(0.5, -3, kBlackKeyWidth - 2.5, kBlackKeyHeight - 0.5), 2, 2);
    p.setPen(QColor(120, 120, 128));
    p.drawLine(QPointF(3, kBlackKeyHeight - 9), QPointF(kBlackKeyWidth - 5, kBlackKeyHeight - 9));
    return key;
}

QImage KeyHole()
{
    QImage hole = Transparent(kKeyHoleSize, kKeyHoleSize + 4);
    QPainter p(&hole);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    // Circle and slot use fixed coordinates reaching x 8 and y 10, so kKeyHoleSize below 8 would
    // cut the circle. The slot starts at y 4, inside the circle, so that the two join.
    p.drawEllipse(QRectF(2, 0, 6, 6));
    p.drawRect(QRectF(4, 4, 2, 6));
    return hole;
}

// hover changes only the gradient colours. The geometry is the same in both pictures, so switching
// between them moves nothing.
QImage Selector(bool hover)
{
    QImage image = Transparent(kSelectorWidth, kSelectorHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient face(0, 0, 0, kSelectorHeight);
    face.setColorAt(0, hover ? QColor(250, 250, 250) : QColor(232, 232, 232));
    face.setColorAt(1, hover ? QColor(214, 220, 230) : QColor(186, 186, 190));
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(0.5, 0.5, kSelectorWidth - 1, kSelectorHeight - 1), 5, 5);
    p.setPen(QColor(120, 120, 120));
    // The two separators bound the middle area between the arrow zones, each kSelectorArrowWidth
    // from its side.
    p.drawLine(kSelectorArrowWidth, 3, kSelectorArrowWidth, kSelectorHeight - 4);
    p.drawLine(kSelectorWidth - kSelectorArrowWidth, 3, kSelectorWidth - kSelectorArrowWidth, kSelectorHeight - 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(50, 50, 50));
    const double mid = kSelectorHeight / 2.0;
    p.drawPolygon(QPolygonF({QPointF(4, mid), QPointF(11, mid - 5), QPointF(11, mid + 5)}));
    // Mirrors the left arrow: its tip is 4 pixels from the right edge and its base 11, so both
    // arrows need kSelectorArrowWidth above 11 to stay clear of the separators.
    const double r = kSelectorWidth - 4;
    p.drawPolygon(QPolygonF({QPointF(r, mid), QPointF(r - 7, mid - 5), QPointF(r - 7, mid + 5)}));
    return image;
}

// Returns a null image for kinds outside 0 to 4, which includes the drag kind 5 of tCXToneImages.
QImage ToneIcon(int kind)
{
    if (kind < 0 || kind > 4)
        return {};
    QImage icon = Transparent(kToneIconSize, kToneIconSize);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The disc follows kToneIconSize, but the tick and cross below use fixed points. The cross is
    // centred on 8, which matches a 16 pixel icon, so a new size means new points.
    const QRectF disc(1.5, 1.5, kToneIconSize - 3, kToneIconSize - 3);
    switch (kind) {
    case 0:   // open string: a ring
        p.setPen(QPen(QColor(250, 250, 250), 2));
        p.setBrush(Qt::NoBrush);
        // The ring is pulled in by one pixel because its pen is twice as wide as the others.
        p.drawEllipse(disc.adjusted(1, 1, -1, -1));
        break;
    case 1:   // selected
        p.setPen(QPen(QColor(20, 40, 110), 1));
        p.setBrush(QColor(60, 110, 230));
        p.drawEllipse(disc);
        break;
    case 2:   // preselected
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(QColor(192, 192, 192));
        p.drawEllipse(disc);
        break;
    case 3:   // correct
        p.setPen(QPen(QColor(30, 100, 30), 1));
        p.setBrush(QColor(64, 202, 80));
        p.drawEllipse(disc);
        p.setPen(QPen(Qt::white, 2));
        p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 11), QPointF(11.5, 5)}));
        break;
    case 4:   // wrong
        p.setPen(QPen(QColor(110, 0, 0), 1));
        p.setBrush(QColor(232, 0, 0));
        p.drawEllipse(disc);
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
        break;
    }
    return icon;
}

QImage GuitarDot()
{
    QImage dot = Transparent(kGuitarDotSize, kGuitarDotSize);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The gradient centre is fixed at (4, 4) with radius 8; pixels farther away take the end
    // colour.
    QRadialGradient pearl(4, 4, 8);
    pearl.setColorAt(0, QColor(255, 255, 250));
    pearl.setColorAt(1, QColor(190, 196, 200));
    p.setPen(QPen(QColor(90, 80, 70), 1));
    p.setBrush(pearl);
    p.drawEllipse(QRectF(0.5, 0.5, kGuitarDotSize - 1, kGuitarDotSize - 1));
    return dot;
}

QImage GuitarFret()
{
    QImage fret = Transparent(kGuitarFretWidth, kGuitarFretHeight);
    QPainter p(&fret);
    const int third = kGuitarFretHeight / 3;
    for (int x = 0; x < kGuitarFretWidth; ++x) {
        // Shades each column to look like a round metal bar. At a width of 6 the columns get 150,
        // 180, 210, then 225, 200, 175. Wider frets can pass 255, hence the limit in the next
        // statement.
        const int shade = 150 + (x < kGuitarFretWidth / 2 ? x * 30 : (kGuitarFretWidth - x) * 25);
        p.setPen(QColor(std::min(shade, 255), std::min(shade, 255), std::min(shade + 10, 255)));
        p.drawLine(x, 0, x, kGuitarFretHeight - 1);
    }
    // The ends are rounded; the middle third stretches.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // In Clear mode the pen colour does not matter; the pixel becomes fully transparent.
    p.drawPoint(0, 0);
    p.drawPoint(kGuitarFretWidth - 1, 0);
    p.drawPoint(0, kGuitarFretHeight - 1);
    p.drawPoint(kGuitarFretWidth - 1, kGuitarFretHeight - 1);
    (void)third;
    return fret;
}

QImage FretBoardTile()
{
    QImage tile(64, 32, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x) {
            // Dividing x by 6 gives runs of six equal pixels, which read as grain along the board.
            // The noise adds 0 to 18 and the row pattern 0 to 8, so grain is at most 26. The
            // darkest colour is then (58, 39, 24), and no clamping is needed unless these numbers
            // grow.
            const int grain = (Noise(x / 6, y, 7) * 18) / 255 + ((y * 7 + x / 9) % 5) * 2;
            tile.setPixelColor(x, y, QColor(84 - grain, 52 - grain / 2, 32 - grain / 3));
        }
    return tile;
}

QImage StaffBraces()
{
    QImage braces = Transparent(20, 100);
    QPainter p(&braces);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.moveTo(16, 1);
    // The outline runs down the left side through the point at (4, 50) and returns through (8,
    // 50), which leaves the brace 4 thick in the middle and pointed at both ends. The halves
    // mirror each other about y 50, so a change to one control point needs its counterpart.
    path.cubicTo(6, 10, 14, 40, 4, 50);
    path.cubicTo(14, 60, 6, 90, 16, 99);
    path.cubicTo(10, 90, 18, 60, 8, 50);
    path.cubicTo(18, 40, 10, 10, 16, 1);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::black);
    p.drawPath(path);
    return braces;
}

QImage AccidentalChoice()
{
    QImage image = Transparent(66, 22);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(80, 80, 80), 1));
    p.setBrush(QColor(255, 255, 240, 230));
    p.drawRoundedRect(QRectF(0.5, 0.5, 65, 21), 4, 4);
    p.setFont(TextFont(15));
    p.setPen(Qt::black);
    // Flat, natural and sharp, given as code points so that the source encoding does not matter.
    // They sit in cells 20 wide at x 2, 23 and 44.
    const QString signs[3] = {QString(QChar(0x266D)), QString(QChar(0x266E)), QString(QChar(0x266F))};
    for (int i = 0; i < 3; ++i)
        p.drawText(QRect(2 + i * 21, 0, 20, 22), Qt::AlignCenter, signs[i]);
    return image;
}

QImage PaperTile()
{
    return NoiseTile(kBackgroundTileSize, QColor(250, 247, 236), 8, 3);
}

// Accepts the colour indices 2 to 6 and returns a null image for others.
QImage EvaluationIcon(int colourIndex)
{
    if (colourIndex < 2 || colourIndex > 6)
        return {};
    QImage icon = Transparent(kEvaluationIconSize, kEvaluationIconSize);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double c = kEvaluationIconSize / 2.0;
    switch (colourIndex) {
    case 2:   // too high: an arrow down to the right pitch
    case 3: { // too low: an arrow up
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 130, 0));
        // y grows downwards, so dir 1 points the arrow down and -1 flips it. With c at 8 and dir
        // 1, the tip is at (8, 15), the head's base at y 7 and the tail at y 1. The braces around
        // this case are required, as C++ forbids jumping past an initialised variable to a later
        // label.
        const double dir = colourIndex == 2 ? 1 : -1;
        p.drawPolygon(QPolygonF({QPointF(c, c + dir * 7), QPointF(c - 6, c - dir * 1), QPointF(c - 2, c - dir * 1),
                                 QPointF(c - 2, c - dir * 7), QPointF(c + 2, c - dir * 7), QPointF(c + 2, c - dir * 1),
                                 QPointF(c + 6, c - dir * 1)}));
        break;
    }
    case 4:
        p.setPen(QPen(QColor(232, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
        // The cross, tick and disc in these cases are placed for a 16 pixel icon, unlike the
        // arrow, which follows c.
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    case 5:
        p.setPen(QPen(QColor(64, 202, 80), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(6.5, 12), QPointF(13, 3)}));
        break;
    case 6:
        p.setPen(QPen(QColor(10, 30, 120), 1));
        p.setBrush(QColor(40, 90, 230));
        p.drawEllipse(QRectF(3, 3, 10, 10));
        break;
    }
    return icon;
}

// Creates the sets, fills them with pictures and hands ownership to the caller. Nothing else keeps
// a pointer to them here.
std::unique_ptr<tCommonImageSets> BuildCommonImageSets()
{
    auto sets = std::make_unique<tCommonImageSets>();
    sets->BackgroundImage.SetPicture(MainBackgroundTile());
    sets->CXButtonBackground.SetPicture(ButtonBackgroundTile());

    tCXToneImages& tones = sets->ToneImages;
    tones.SetHoverColor(0xB3B3B3);
    tones.SetDragColor(0xFF0000);
    tones.DragFontColor = 0xFFFFFF;
    // Covers exactly the kinds ToneIcon can draw; slot 5, the drag icon, is not set here.
    for (int kind = 0; kind <= 4; ++kind)
        tones.SetIcon(kind, ToneIcon(kind));

    const QRgb steel = qRgb(70, 76, 86);
    const QRgb edge = qRgb(20, 22, 26);
    sets->ButtonImages.SetPicture(FramePicture(60, 40, kFrameBand, kFrameBand, kFrameBand, kFrameBand, 6, qRgb(110, 116, 126), edge));

    tCXPianoImages& piano = sets->PianoImages;
    // Set before the first picture, because the frame and picture setters notify clients unless
    // the set is loading. Loaded() has to follow the key pictures, as it reports them in one
    // notification.
    piano.Loading = true;
    // The height is the two bands plus 40, so the interior is exactly 40 rows. With corner 10, the
    // middle 20 of them are marked as stretchable.
    piano.SetPicture(FramePicture(200, kPianoFrameTop + 40 + kPianoFrameSide, kPianoFrameSide, kPianoFrameTop,
                                  kPianoFrameSide, kPianoFrameSide, 10, steel, edge));
    piano.SetWhiteKey(WhiteKey());
    piano.SetBlackKey(BlackKey());
    piano.SetKeyHole(KeyHole());
    piano.SetSelector(Selector(false));
    piano.SetSelectorHover(Selector(true));
    piano.Loaded();

    // Both guitar sets get the same look, but each gets its own freshly painted pictures, so
    // changing one later leaves the other alone.
    for (tCXGuitarImages* guitar : {&sets->GuitarImages, &sets->GuitarImages2}) {
        guitar->SetPicture(FramePicture(120, 90, kFrameBand + 2, kFrameBand + 2, kFrameBand + 2, kFrameBand + 2, 10, steel, edge));
        guitar->SetDotInlay(GuitarDot());
        guitar->SetFret(GuitarFret());
        guitar->SetFretBoard(FretBoardTile());
        guitar->SetDotInlayScheme(dsCommon);
        guitar->SetFretsVisible(fsAllFretsVisible);
        guitar->PlaceOnFret = false;
        guitar->StringTextColor = 0xFFFFFF;
    }

    tCXStaffImages& staff = sets->StaffImages;
    staff.SetPicture(FramePicture(120, 90, kFrameBand, kFrameBand, kFrameBand, kFrameBand, 10, qRgb(200, 196, 184), edge));
    staff.SetPicture(tCXStaffImages::Braces, StaffBraces());
    staff.SetPicture(tCXStaffImages::MouseAccidentals, AccidentalChoice());
    staff.SetPicture(tCXStaffImages::StaffBackground, PaperTile());
    // EvaluationImages is a plain public array, so these assignments notify no client. Entries 0
    // and 1 are not filled, since EvaluationIcon starts at 2.
    for (int index = 2; index <= 6; ++index)
        staff.EvaluationImages[static_cast<std::size_t>(index)] = EvaluationIcon(index);
    // These two values repeat the member defaults in the header, so changing a default there does
    // not affect the sets built here.
    staff.SetInputCursorAlpha(50);
    staff.SetNoteMarkingAlpha(255);
    return sets;
}

}  // namespace InstrumentArt
