/*
 * Shows a modal dialog for editing the strings of a tuning profile. The values live in m_rows: a
 * control's signal changes the rows first, and SyncControls then writes the rows back to the
 * controls with their signals blocked. ShowCustomStringTuner creates the form on first use, loads
 * the profile into it, runs it and stores the rows back when it is accepted. Presses on a row's
 * background or name arrive through the event filter, which finds the row by its "tag" property.
 */
#include "instruments/ui/customtuner.h"

#include <exception>

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include "core/dialoghelpers.h"
#include "core/ui/langqtext.h"
#include "core/ui/placement.h"
#include "instruments/framedinstrument.h"
#include "instruments/ui/cursors.h"
#include "music/profiles.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtCaption = 5700;
constexpr int kTxtStrings = 5702;
constexpr int kTxtOctaveHigher = 5704;
constexpr int kTxtOk = 90;
constexpr int kTxtCancel = 93;
constexpr int kTxtPlay = 137;
constexpr int kCheckBoxTextWidth = 276;

// The play-all glyph: a triangle pointing right.
QIcon PlayGlyph()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 120, 40));
    const QPointF points[] = {{4, 2}, {13, 8}, {4, 14}};
    p.drawPolygon(points, 3);
    return QIcon(pixmap);
}

// The one form. It has no parent that would delete it, so it lives until FreeForm.
tGuitarCustomTuner* g_form = nullptr;

}  // namespace

tGuitarCustomTuner::tGuitarCustomTuner(QWidget* parent) : QDialog(parent)
{
    setObjectName("GuitarCustomTuner");
    setWindowTitle(LangQText(kTxtCaption));
    setFixedSize(320, 198);
    QFont font = QApplication::font();
    font.setPixelSize(11);
    setFont(font);

    Label1 = new QLabel(LangQText(kTxtStrings), this);
    Label1->setGeometry(8, 12, 108, 18);
    Edit_Strings = new QSpinBox(this);
    Edit_Strings->setObjectName("Edit_Strings");
    Edit_Strings->setGeometry(120, 9, 50, 22);
    Edit_Strings->setRange(ScrGuitarTuner::kFewestStrings, ScrGuitarTuner::kMostStrings);
    // Set before the signal is connected below, so this start value does not reach m_rows. Load
    // later replaces it with the rows' own count.
    Edit_Strings->setValue(6);
    GroupBox_Strings = new QGroupBox(this);
    GroupBox_Strings->setGeometry(8, 36, 304, 108);
    CreateRows();

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setGeometry(8, 148, 26, 24);
    SpeedButton1->setIcon(PlayGlyph());
    SpeedButton1->setToolTip(LangQText(kTxtPlay));
    SpeedButton1->setCursor(InstrumentCursors::CursorFor(crSpeaker));
    CheckBox1 = new QCheckBox(LangQText(kTxtOctaveHigher), this);
    CheckBox1->setGeometry(42, 150, 270, 20);
    Button_Ok = new QPushButton(LangQText(kTxtOk), this);
    Button_Ok->setGeometry(156, 172, 75, 23);
    Button_Ok->setDefault(true);
    Button_Cancel = new QPushButton(LangQText(kTxtCancel), this);
    Button_Cancel->setGeometry(236, 172, 75, 23);
    // The swap follows both setGeometry calls, which would otherwise overwrite its result.
    WidgetPlacement ok(*Button_Ok);
    WidgetPlacement cancel(*Button_Cancel);
    DialogHelpers::SwapControlsHorizontally(ok, cancel);

    connect(Button_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The rows take the new count first and the controls are then rewritten from them, so row
    // visibility, note ranges and names follow at once.
    connect(Edit_Strings, &QSpinBox::valueChanged, this, [this](int value) {
        m_rows.SetStringCount(value);
        SyncControls();
    });
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { m_rows.OctaveHigher = on; });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { m_rows.PlayAll(); });
    // Once the buttons exist, which the glyphs are found by.
    if (ScrGuitarTuner::LoadButtonGlyphsHook())
        ScrGuitarTuner::LoadButtonGlyphsHook()();
}

// Lays the rows out in two columns of four, counted downward: row 5 gets x = 8 + 148 = 156 and y =
// 16 + 22 = 38. The three widgets of a row share its index in the arrays and carry it as their
// tag.
void tGuitarCustomTuner::CreateRows()
{
    for (int k = 0; k < ScrGuitarTuner::kRowCount; ++k) {
        const int x = 8 + (k / 4) * 148;
        const int y = 16 + (k % 4) * 22;
        QFrame* bevel = new QFrame(GroupBox_Strings);
        bevel->setFrameShape(QFrame::Panel);
        bevel->setFrameShadow(QFrame::Raised);
        bevel->setGeometry(x, y, 140, 21);
        bevel->setCursor(InstrumentCursors::CursorFor(crSpeaker));
        bevel->setProperty("tag", k);
        bevel->installEventFilter(this);
        QSpinBox* upDown = new QSpinBox(GroupBox_Strings);
        upDown->setGeometry(x + 3, y + 1, 56, 19);
        // The range may move the box's value, so it is set before valueChanged is connected.
        // Otherwise building the form would count as a click on a note.
        upDown->setRange(ScrGuitarTuner::kLowestNote, ScrGuitarTuner::kHighestNote);
        upDown->setProperty("tag", k);
        QLabel* label = new QLabel("C2", GroupBox_Strings);
        label->setGeometry(x + 66, y + 2, 70, 17);
        label->setCursor(InstrumentCursors::CursorFor(crSpeaker));
        label->setProperty("tag", k);
        label->installEventFilter(this);
        connect(upDown, &QSpinBox::valueChanged, this, [this, k](int value) {
            m_rows.NoteClicked(k, value);
            SyncControls();
        });
        Bevels[static_cast<std::size_t>(k)] = bevel;
        UpDowns[static_cast<std::size_t>(k)] = upDown;
        Labels[static_cast<std::size_t>(k)] = label;
    }
}

void tGuitarCustomTuner::Load(const tCXCustomStringProfile& profile)
{
    m_rows.Load(profile);
    SyncControls();
}

// Goes one way, from the rows to the controls. It is called from within the controls' own signal
// handlers, so without the blockers setValue would come back here through those handlers.
void tGuitarCustomTuner::SyncControls()
{
    // The controls show the rows; their own signals would count as clicks.
    const QSignalBlocker strings(Edit_Strings);
    Edit_Strings->setValue(m_rows.StringCount());
    const QSignalBlocker check(CheckBox1);
    CheckBox1->setChecked(m_rows.OctaveHigher);
    for (int k = 0; k < ScrGuitarTuner::kRowCount; ++k) {
        const tTunerRow& row = m_rows.Row(k);
        QSpinBox* upDown = UpDowns[static_cast<std::size_t>(k)];
        const QSignalBlocker block(upDown);
        // The range comes before the value because a spin box clamps setValue to its current
        // range. A Maximum below the Minimum is raised to it: 40 and 0 become 40 to 40.
        upDown->setRange(row.Minimum, std::max(row.Minimum, row.Maximum));
        upDown->setValue(row.Position);
        Labels[static_cast<std::size_t>(k)]->setText(QString::fromStdString(row.Label));
        for (QWidget* w : {static_cast<QWidget*>(Bevels[static_cast<std::size_t>(k)]), static_cast<QWidget*>(upDown),
                           static_cast<QWidget*>(Labels[static_cast<std::size_t>(k)])})
            w->setVisible(row.Visible);
    }
}

void tGuitarCustomTuner::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A caption too wide for the form's font gets the small size.
    if (QFontMetrics(font()).horizontalAdvance(CheckBox1->text()) > kCheckBoxTextWidth) {
        QFont small = CheckBox1->font();
        small.setPixelSize(11);
        CheckBox1->setFont(small);
    }
}

// Installed on the backgrounds and names but not on the spin boxes, whose presses keep their
// normal effect. Whichever mouse button is pressed plays the row, and returning true ends the
// handling of that press.
bool tGuitarCustomTuner::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const QVariant tag = watched->property("tag");
        if (tag.isValid()) {
            m_rows.PlayRow(tag.toInt());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

namespace ScrGuitarTuner {

tGuitarCustomTuner* Form()
{
    return g_form;
}

// Clearing the pointer lets a later ShowCustomStringTuner build a new form; calling this without a
// form does nothing.
void FreeForm()
{
    delete g_form;
    g_form = nullptr;
}

void ShowCustomStringTuner(tCXCustomStringProfile& profile)
{
    if (StopQuestionHook())
        StopQuestionHook()();
    if (!g_form) {
        // Override cursors stack, so both ways out of the construction restore it exactly once. On
        // failure that happens before the message, which is then shown with the normal pointer.
        QApplication::setOverrideCursor(InstrumentCursors::CursorFor(crHourGlass));
        try {
            g_form = new tGuitarCustomTuner();
        } catch (const std::exception& error) {
            QApplication::restoreOverrideCursor();
            // No form exists: the next call tries again.
            DialogHelpers::ShowInfoMessage("Error initializing Custom string tuner form", error.what());
            return;
        }
        QApplication::restoreOverrideCursor();
    }
    // Loaded on each call, because the kept form may still hold edits from a dialog that was
    // cancelled.
    g_form->Load(profile);
    if (g_form->exec() == QDialog::Accepted)
        g_form->Rows().Store(profile);
}

}  // namespace ScrGuitarTuner
