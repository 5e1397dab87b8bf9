/*
 * Lets the user set the two ends of a pitch range on a picture drawn with QPainter. The form owns
 * one tPitchRangeState and the picture keeps a reference to it, so both work on the same two ends.
 * Prepare has to fill that state and size the picture before the dialog runs. From then on a left
 * press or a move during a drag changes the state, plays the tone request it returns and asks for
 * a repaint, which reads the state afresh.
 */
#include "setup/ui/pitchrangeform.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "audio/midiplayer.h"
#include "instruments/ui/microguitar.h"
#include "music/profiles.h"
#include "music/musicfont.h"
#include "platform/langtexts.h"
#include "platform/paths.h"

using namespace PitchRangeEdit;

namespace {

constexpr int kTxtPictureHint = 1765;
constexpr int kHelpTopic = 10079;
const QColor kRed(220, 0, 0);
const QColor kGreen(0, 170, 0);

// The project's own keyboard picture: four octaves of keys from F.
void DrawKeyboard(QPainter& painter)
{
    painter.fillRect(0, 0, kPianoWidth, kPianoHeight, Qt::white);
    painter.setPen(QColor(90, 90, 90));
    for (int k = 0; k <= kPianoWidth / 11; ++k)
        painter.drawLine(k * 11, 0, k * 11, kPianoHeight - 1);
    painter.drawLine(0, kPianoHeight - 1, kPianoWidth - 1, kPianoHeight - 1);
    for (int x = 0; x < kPianoWidth; ++x) {
        // Black keys where the hit test finds them.
        const int inOctave = x % 77;
        // An octave is seven white keys of 11 pixels, 77 in all. Counted from x = 5, the
        // remainders 1 to 8 give bars 8 pixels wide: 6 to 13, 17 to 24 and 28 to 35, then 50 to 57
        // and 61 to 68. The excluded stretch 37 to 48 is the place between B and C, which has no
        // black key, and the limit of 69 drops the bar that would start at 72, between E and F.
        const bool black = inOctave >= 5 && inOctave <= 69 && !(inOctave >= 37 && inOctave <= 48) &&
                           ((x - 5) % 11) >= 1 && ((x - 5) % 11) <= 8;
        if (black)
            painter.fillRect(x, 0, 1, 20, QColor(20, 20, 20));
    }
}

// A glyph of the program's music font drawn from its file alone; nothing
// when the file is missing.
bool DrawMusicGlyph(QPainter& painter, std::uint8_t code, int x, int baseline, int pixelSize)
{
    const QRawFont font(QString::fromStdString(Paths::ResourcesDir() + "/fonts/CantorixMusic.otf"), pixelSize);
    // A font that did not load makes the function return false with nothing painted, so the caller
    // can draw a substitute.
    if (!font.isValid())
        return false;
    const QList<quint32> glyphs = font.glyphIndexesForString(QString(QChar(0xF000 + code)));   // a symbol font: codes at U+F000
    // Glyph index 0 is a font's missing-character glyph; drawing it would put an empty box on the
    // staff.
    if (glyphs.isEmpty() || glyphs.first() == 0)
        return false;
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions({QPointF(x, baseline)});
    painter.drawGlyphRun(QPointF(0, 0), run);
    return true;
}

// The music font's size for the 8-pixel line spacing of the picture, and
// the heads' a little smaller.
constexpr int kGlyphPixels = 32;
constexpr int kHeadPixels = 30;

// The project's own grand staff: treble lines at 28..60, bass at 81..113.
void DrawGrandStaff(QPainter& painter)
{
    painter.setPen(Qt::black);
    for (int i = 0; i < 5; ++i) {
        painter.drawLine(20, 28 + 8 * i, 150, 28 + 8 * i);
        painter.drawLine(20, 81 + 8 * i, 150, 81 + 8 * i);
    }
    painter.drawLine(20, 28, 20, 113);
    painter.drawLine(150, 28, 150, 113);
    // Baselines on the G line and the F line.
    DrawMusicGlyph(painter, Truetype::kGClef, 24, 52, 32);
    // The baselines follow from the line positions: 52 is 28 + 3 * 8, the second treble line from
    // below, and 89 is 81 + 8, the second bass line from above. Move the staves and these must
    // move too.
    DrawMusicGlyph(painter, Truetype::kFClef, 24, 89, 32);
}

// Heads and accidentals are the staff's own engraved glyphs. A head's
// picture place is 4 pixels above its line, its centre the middle of its
// ledger lines; the head is drawn a little under the full line spacing so
// that slanted heads a third apart stay two heads at this small size, where
// plain ellipses run into one blob.
void DrawStaffImage(QPainter& painter, const tStaffImage& image)
{
    painter.setPen(Qt::black);
    if (image.Glyph == tStaffGlyph::Head) {
        if (DrawMusicGlyph(painter, Truetype::kFilledHead, image.X + 2, image.Y + 4, kHeadPixels))
            return;
        painter.setBrush(Qt::black);
        // The substitute ellipse is 6 pixels high from Y + 1, so its centre lies at Y + 4, the
        // same height as the glyph's baseline above.
        painter.drawEllipse(QRect(image.X, image.Y + 1, 9, 6));
        painter.setBrush(Qt::NoBrush);
        return;
    }
    const bool sharp = image.Glyph == tStaffGlyph::Sharp;
    if (DrawMusicGlyph(painter, sharp ? Truetype::kSharp : Truetype::kFlat, image.X, image.Y + (sharp ? 13 : 18),
                       kGlyphPixels))
        return;
    QFont font("DejaVu Sans");
    font.setPixelSize(16);
    painter.setFont(font);
    const QString glyph = image.Glyph == tStaffGlyph::Sharp ? QString::fromUtf8("\u266F") : QString::fromUtf8("\u266D");
    painter.drawText(QRect(image.X - 1, image.Y + 2, 12, 22), Qt::AlignCenter, glyph);
}

}  // namespace

tPitchRangePicture::tPitchRangePicture(tPitchRangeState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName("PaintBox_Instrument");
    // Qt no longer clears the background before a paint, so each of the three paint methods has to
    // begin by filling its whole area; otherwise old dots and heads would stay visible.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is down, and the cursor could not
    // change when the mouse merely passes over an end.
    setMouseTracking(true);
}

void tPitchRangePicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_state.Kind() == kPiano)
        PaintPiano(painter);
    else if (m_state.Kind() == kGuitar)
        PaintGuitar(painter);
    else
        PaintStaff(painter);
}

void tPitchRangePicture::PaintPiano(QPainter& painter)
{
    DrawKeyboard(painter);
    const tPianoPicture picture = m_state.PianoPicture();
    // X2 is exclusive: a segment from 10 to 30 fills 20 pixels, 10 to 29, and the next one can
    // start at 30 without overlap.
    for (const tPianoLineSegment& segment : picture.Line)
        painter.fillRect(segment.X1, 1, segment.X2 - segment.X1, 2, segment.Inside ? kGreen : kRed);
    for (const tKeyDot& dot : picture.Dots)
        painter.fillRect(dot.X - 3, dot.Y - 3, 7, 7, kGreen);
}

void tPitchRangePicture::PaintGuitar(QPainter& painter)
{
    painter.fillRect(rect(), palette().window());
    std::array<tToneItem, 2> tones{};
    for (int i = 0; i < 2; ++i)
        tones[static_cast<std::size_t>(i)] = {static_cast<std::int8_t>(m_state.Notes[static_cast<std::size_t>(i)].Pitch),
                                              static_cast<std::int8_t>(m_state.Notes[static_cast<std::size_t>(i)].Accidental), 0, 0};
    ScreenGuitar::Paint(painter, m_state.Guitar, tones.data(), 0, 0, 2);
}

void tPitchRangePicture::PaintStaff(QPainter& painter)
{
    painter.fillRect(rect(), Qt::white);
    DrawGrandStaff(painter);
    painter.setPen(Qt::white);
    painter.drawLine(1, 122, 159, 122);
    const tStaffPicture picture = m_state.StaffPicture();
    painter.setPen(Qt::black);
    for (const tStaffLine& line : picture.LedgerLines)
        painter.drawLine(line.X1, line.Y, line.X2, line.Y);
    for (const tStaffImage& image : picture.Images)
        DrawStaffImage(painter, image);
}

// A negative pitch in the request means there is nothing to play. If there are no profiles the
// player is called with a null profile.
void tPitchRangePicture::Sound(const tToneRequest& request)
{
    if (request.Pitch < 0 || CXMidiPlayer == nullptr)
        return;
    tCXProfiles* profiles = ProfilesUnit::Profiles();
    tCXProfile* profile = profiles ? profiles->ProfileForRole(request.Role) : nullptr;
    CXMidiPlayer->PlayTone(profile, request.Pitch, request.NoteValue);
}

void tPitchRangePicture::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    Sound(m_state.Press(p.x(), p.y()));
    update();
}

void tPitchRangePicture::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // A nonzero DragEnd means an end is being held. The cursor shape is then left alone, so it
    // does not flicker while the drag crosses other parts of the picture.
    if (m_state.DragEnd != 0) {
        Sound(m_state.Move(p.x(), p.y()));
    } else {
        switch (m_state.CursorAt(p.x(), p.y())) {
        case tRangeCursor::HorizontalResize: setCursor(Qt::SizeHorCursor); break;
        case tRangeCursor::AllDirections: setCursor(Qt::SizeAllCursor); break;
        case tRangeCursor::VerticalResize: setCursor(Qt::SizeVerCursor); break;
        case tRangeCursor::Default: unsetCursor(); break;
        }
    }
    update();
}

void tPitchRangePicture::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_state.Release();
    unsetCursor();
}

TPitchRangeForm::TPitchRangeForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("TPitchRangeForm");
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setObjectName("Label_UpLowLimit");
    layout->addWidget(m_label);
    m_picture = new tPitchRangePicture(m_state, this);
    m_picture->setToolTip(SetupDialogUi::Text(kTxtPictureHint));
    layout->addWidget(m_picture, 0, Qt::AlignLeft);
    layout->addStretch(1);
    m_buttons = SetupDialogUi::AddButtonRow(*this, *layout, kHelpTopic);
}

void TPitchRangeForm::Prepare(int low, int high, const std::string& caption, int kind, int minSpan)
{
    m_label->setText(QString::fromStdString(caption) + ":");
    setWindowTitle(QString::fromStdString(caption));
    m_state.Init(low, high, kind, minSpan);
    m_picture->setFixedSize(m_state.PictureWidth(), m_state.PictureHeight());
    // Before the layout has run, the picture's top is still 0, so 30 pixels are assumed for the
    // label above it.
    const int top = m_picture->geometry().top() > 0 ? m_picture->geometry().top() : 30;
    // The width has a floor of 340, which takes effect for pictures narrower than 316 pixels. The
    // 89 pixels below the picture leave room for the button row: a top of 30 and a picture 120
    // high give a dialog 239 high.
    setFixedSize(std::max(m_state.PictureWidth() + 24, 340), top + m_state.PictureHeight() + 89);
    m_picture->update();
}
