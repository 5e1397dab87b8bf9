/*
 * Paints the tuner's last pitch over a meter picture and runs that window as a modal dialog. The
 * form keeps a reference to the tuner and hooks its Changed callback, so a new pitch asks for a
 * repaint, and paintEvent then reads the note, cents and needle from the tuner. The tuner must
 * outlive the form, whose destructor unhooks the callback.
 */
#include "setup/ui/tunerform.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "core/ui/pictures.h"
#include "platform/langtexts.h"

namespace {

using namespace GuitarTunerUnit;

// Stands in for the meter picture when the pictures are not installed: a
// dial around the pivot, so the needle still has its scale.
QPixmap PlainMeter()
{
    QPixmap pixmap(kWidth, kHeight);
    pixmap.fill(QColor(236, 236, 236));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    // Eleven ticks, from -50 to 50 in steps of 10, each covering the last tenth of the line from
    // the pivot to the needle's end.
    for (int cents = -50; cents <= 50; cents += 10) {
        const tPoint outer = NeedleEnd(cents);
        const double f = 0.9;
        p.drawLine(QPointF(kPivot.X + (outer.X - kPivot.X) * f, kPivot.Y + (outer.Y - kPivot.Y) * f),
                   QPointF(outer.X, outer.Y));
    }
    return pixmap;
}

}  // namespace

TGuitarTunerForm::TGuitarTunerForm(tGuitarTuner& tuner, QWidget* parent) : QDialog(parent), m_tuner(tuner)
{
    setObjectName("tGuitarTuner");
    setWindowTitle(QString::fromStdString(LangText(kTxtCaption)));
    setFixedSize(kWidth, kHeight);
    m_meter = Pictures::LoadPicture("PitchMeter194x287");
    if (m_meter.isNull())
        m_meter = PlainMeter();
    m_tuner.Changed = [this] { update(); };
}

// The callback captures this, so a pitch shown after the window is gone would otherwise call into
// a dead object.
TGuitarTunerForm::~TGuitarTunerForm() { m_tuner.Changed = nullptr; }

void TGuitarTunerForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(QRect(0, 0, kWidth, kHeight), m_meter);
    if (!m_tuner.ShowsReading())
        return;
    QFont font("DejaVu Sans");
    font.setPixelSize(19);   // 14 points
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    const QString note = QString::fromStdString(m_tuner.NoteText());
    QFontMetrics fm(font);
    const tPoint notePlace = NoteTextPlace(fm.horizontalAdvance(note), fm.height());
    p.drawText(QRect(notePlace.X, notePlace.Y, fm.horizontalAdvance(note) + 2, fm.height()), Qt::AlignLeft, note);
    font.setPixelSize(13);   // 10 points
    font.setBold(false);
    p.setFont(font);
    fm = QFontMetrics(font);
    const QString cents = QString::fromStdString(CentsText(m_tuner.Cents()));
    const tPoint centsPlace = CentsTextPlace(fm.horizontalAdvance(cents));
    p.drawText(QRect(centsPlace.X, centsPlace.Y, fm.horizontalAdvance(cents) + 2, fm.height()), Qt::AlignLeft, cents);
    p.setPen(QPen(QColor(0, 255, 0), 2));
    const tPoint end = NeedleEnd(m_tuner.Cents());
    p.drawLine(kPivot.X, kPivot.Y, end.X, end.Y);
}

void TGuitarTunerForm::mousePressEvent(QMouseEvent*) { accept(); }

void InstallGuitarTunerForm()
{
    // exec() blocks until a click accepts the dialog; the form on the stack is then destroyed and
    // unhooks itself before the caller goes on.
    TunerServices().RunWindow = [](tGuitarTuner& tuner) {
        TGuitarTunerForm form(tuner, QApplication::activeWindow());
        form.exec();
    };
}
