/*
 * Paints one chord structure as a keyboard, a guitar neck or a staff. SetStructure stores a copy
 * of the chord, fixes the widget's size for the chosen kind and asks for a repaint; paintEvent
 * then picks the painter by that kind. The positions of marks, notes and ledger lines come from
 * ItemStructure, and the code here only draws them. Staff symbols are taken from the music font,
 * with simple line drawings when a glyph cannot be had.
 */
#include "setup/ui/itemstructureview.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

#include "instruments/ui/microguitar.h"
#include "music/musicfont.h"
#include "platform/paths.h"

using namespace ItemStructure;

namespace {

constexpr int kStaffPictureHeight = 40;   // top line 12 pixels down, lines 4 apart
constexpr int kNeckWidth = 207;   // the setup window lays the small neck out for 207 pixels and 16 frets
constexpr int kNeckFrets = 16;

// Draws one character of the music font with its origin at x on the baseline, in the painter's pen
// colour. The symbol codes sit in the private area from 0xF000, so code 0x40 is looked up as
// 0xF040. Returns false, with nothing drawn, when the font does not load or lacks the glyph; index
// 0 is a font's "missing" glyph.
bool DrawGlyph(QPainter& painter, std::uint8_t code, qreal x, qreal baseline, int pixelSize)
{
    const QRawFont font(QString::fromStdString(Paths::ResourcesDir() + "/fonts/CantorixMusic.otf"), pixelSize);
    if (!font.isValid())
        return false;
    const QList<quint32> glyphs = font.glyphIndexesForString(QString(QChar(0xF000 + code)));   // a symbol font
    if (glyphs.isEmpty() || glyphs.first() == 0)
        return false;
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions({QPointF(x, baseline)});
    painter.drawGlyphRun(QPointF(0, 0), run);
    return true;
}

// The music font at four times the 4-pixel line spacing; the heads a little
// under the line spacing, so that slanted heads a third apart stay two heads
// where plain ellipses run into one blob.
constexpr int kGlyphPixels = 16;
constexpr int kHeadPixels = 14;

// The staff's engraved glyphs at an image's place: a glyph's baseline is its
// note's line, and its ink lies where the drawn image's would (an
// accidental's right edge stays clear of the head).
bool DrawEngraved(QPainter& painter, const tStaffDrawImage& image)
{
    // Turns the image's top left corner into a glyph origin. A head at (50, 20) goes to x 50.5 and
    // baseline 22, the middle of the 4-pixel-high ellipse that DrawImage would draw from 20.
    const int x = image.X;
    const int y = image.Y;
    switch (image.Image) {
    case tStaffImage::Head: return DrawGlyph(painter, Truetype::kFilledHead, x + 0.5, y + 2, kHeadPixels);
    case tStaffImage::Sharp: return DrawGlyph(painter, Truetype::kSharp, x, y + 6, kGlyphPixels);
    case tStaffImage::Flat: return DrawGlyph(painter, Truetype::kFlat, x + 0.5, y + 5, kGlyphPixels);
    case tStaffImage::Natural: return DrawGlyph(painter, Truetype::kNatural, x + 1, y + 6, kGlyphPixels);
    case tStaffImage::DoubleSharp: return DrawGlyph(painter, Truetype::kDoubleSharp, x, y + 2, kGlyphPixels);
    }
    return false;
}

// Drawn images for a missing font file, small enough for 4-pixel staff steps.
void DrawImage(QPainter& painter, const tStaffDrawImage& image)
{
    painter.setPen(QPen(Qt::black, 1));
    const int x = image.X;
    const int y = image.Y;
    switch (image.Image) {
    case tStaffImage::Head:
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRect(x, y, 6, 4));
        painter.setBrush(Qt::NoBrush);
        break;
    case tStaffImage::Sharp:
        painter.drawLine(x + 1, y + 1, x + 1, y + 9);
        painter.drawLine(x + 3, y, x + 3, y + 8);
        painter.drawLine(x, y + 4, x + 4, y + 3);
        painter.drawLine(x, y + 7, x + 4, y + 6);
        break;
    case tStaffImage::Flat:
        painter.drawLine(x + 1, y, x + 1, y + 8);
        // Qt counts arc angles in sixteenths of a degree: from -90 degrees through 180 gives the
        // right half, the flat's belly.
        painter.drawArc(QRect(x + 1, y + 4, 3, 4), -90 * 16, 180 * 16);
        break;
    case tStaffImage::Natural:
        painter.drawLine(x + 1, y, x + 1, y + 7);
        painter.drawLine(x + 4, y + 3, x + 4, y + 10);
        painter.drawLine(x + 1, y + 4, x + 4, y + 3);
        painter.drawLine(x + 1, y + 7, x + 4, y + 6);
        break;
    case tStaffImage::DoubleSharp:
        painter.drawLine(x, y, x + 4, y + 4);
        painter.drawLine(x + 4, y, x, y + 4);
        break;
    }
}

}  // namespace

tStructurePicture::tStructurePicture(QWidget* parent) : QWidget(parent)
{
    setObjectName("StructurePicture");
    // Qt no longer clears the background, so paintEvent has to fill the whole widget itself, even
    // when there is no structure.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The neck is laid out once here, before SetStructure takes the widget's size from it.
    m_neck.ComputeFretPositions(0, kNeckWidth, kNeckFrets);
}

void tStructurePicture::SetStructure(const tChordItem& chord, int inputKind, bool chordMode)
{
    m_chord = chord;
    m_hasStructure = true;
    m_inputKind = inputKind;
    m_chordMode = chordMode;
    if (inputKind == 1)
        setFixedSize(kKeyboardWidth, kKeyboardHeight);
    else if (inputKind == 2)
        setFixedSize(m_neck.Width - 2, m_neck.Height);
    else
        setFixedSize(kStaffWidth, kStaffPanelHeight);
    // Two structures of the same kind have the same size, so the resize alone would not bring a
    // repaint.
    update();
}

// Size and kind stay as they are; only the content turns white.
void tStructurePicture::Clear()
{
    m_hasStructure = false;
    update();
}

void tStructurePicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_hasStructure)
        return;
    if (m_inputKind == 1) {
        PaintKeyboard(painter);
    } else if (m_inputKind == 2) {
        ScreenGuitar::Paint(painter, m_neck, m_chord.tones.data(), 0, 0, m_chord.count);
    } else {
        PaintStaff(painter);
        // The 2-pixel pen is centred on the rectangle, so the inset of 1 keeps the frame inside
        // the widget. The active highlight colour is used even when the window is inactive.
        painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(1, 1, width() - 2, height() - 2));
    }
}

// Draws separators and black keys but no white ground, which the caller must fill first. The
// painter's state is restored, because the melody page uses this with its own painter.
void PaintKeyboardKeys(QPainter& painter)
{
    painter.save();
    painter.setPen(QColor(80, 80, 80));
    for (int x = 0; x <= kKeyboardWidth; x += 11)
        painter.drawLine(x, 0, x, kKeyboardHeight - 1);
    painter.drawLine(0, kKeyboardHeight - 1, kKeyboardWidth, kKeyboardHeight - 1);
    // Black keys come after the separators and cover them. One that would run past the right edge
    // is left out: at width 285, offset 277 is drawn and 278 is not.
    for (int p = kKeyboardLowest; p <= kHighestShown; ++p)
        if (IsBlackKeyboardKey(p) && KeyboardOffset(p) + 7 < kKeyboardWidth)
            painter.fillRect(KeyboardOffset(p) - 1, 0, 8, 12, QColor(25, 25, 25));
    painter.restore();
}

void tStructurePicture::PaintKeyboard(QPainter& painter) const
{
    PaintKeyboardKeys(painter);
    painter.setPen(QPen(QColor(0, 128, 0), 1));
    painter.setBrush(QColor(0, 255, 0));
    for (const tBox& mark : KeyboardMarks(m_chord.tones.data(), m_chord.count))
        painter.drawEllipse(QRect(mark.Left, mark.Top, mark.Right - mark.Left, mark.Bottom - mark.Top));
}

void tStructurePicture::PaintStaff(QPainter& painter) const
{
    const tBox area{0, 0, width(), height()};
    const tStaffDrawing d = DrawStaffStructure(area, m_chord.tones.data(), m_chord.count, m_chordMode, kStaffPictureHeight);
    painter.setPen(Qt::black);
    // With the top line at 12 the lines lie at 12, 16, 20, 24 and 28. The clef's baseline, 12
    // below the top line, falls on the fourth, the G line.
    for (int i = 0; i < 5; ++i)
        painter.drawLine(d.PictureX + 2, d.TopLine + 4 * i, width() - 4, d.TopLine + 4 * i);
    DrawGlyph(painter, Truetype::kGClef, d.PictureX + 4, d.TopLine + 12, kGlyphPixels);
    for (const tLedgerLine& line : d.LedgerLines)
        painter.drawLine(line.X1, line.Y, line.X2, line.Y);
    // The fallback is chosen for each symbol, so one missing glyph does not change the others.
    for (const tStaffDrawImage& image : d.Images)
        if (!DrawEngraved(painter, image))
            DrawImage(painter, image);
}
