/*
 * Shows a tConfigWizard as a fixed-size dialog with sound, instrument and vocal range pages in one
 * stacked widget. The wizard object holds the choices and decides the page order; the form passes
 * user actions to it and calls Sync to copy its state back wherever other widgets may be affected.
 * Fill loads the lists once, before the first Sync, and m_syncing keeps values set by the program
 * from returning as user edits. InstallConfigWizardForm hooks the form and the pitch range editor
 * into ConfigServices, which must happen before those two services are used.
 */
#include "setup/ui/configwizardform.h"

#include <QApplication>
#include <QMainWindow>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>

#include "core/ui/langqtext.h"
#include "core/ui/pictures.h"
#include "platform/langtexts.h"
#include "setup/setupdialog_common.h"
#include "setup/ui/setupdialog_common.h"

namespace {

using namespace ConfigWiz;

// The kTxt numbers are keys for LangQText and LangText. Most captions are read once while the form
// is built, but the Next and Finish texts are read again on each Sync.
constexpr int kTxtCaption = 5120;
constexpr int kTxtInvitation = 5124;
constexpr int kTxtSoundText = 5132;
constexpr int kTxtPlay = 137;
constexpr int kTxtVolume = 108;
constexpr int kTxtLatency = 152;
constexpr int kTxtLow = 183;
constexpr int kTxtHigh = 182;
constexpr int kTxtInstrumentText = 5126;
constexpr int kTxtPiano = 5127;
constexpr int kTxtStrings = 5128;
constexpr int kTxtOther = 5129;
constexpr int kTxtTuning = 3728;
constexpr int kTxtLeftHanded = 3750;
constexpr int kTxtVoice = 4800;
constexpr int kTxtVoiceInfo1 = 4801;
constexpr int kTxtVoiceInfo2 = 4802;
constexpr int kTxtEdit = 1746;
constexpr int kTxtRangeCaption = 1735;
constexpr int kTxtNotation = 196;
constexpr int kTxtClassical = 197;
constexpr int kTxtJazz = 198;
constexpr int kTxtCancel = 93;
constexpr int kTxtNext = 5112;
constexpr int kTxtBack = 5113;
constexpr int kTxtFinish = 5115;
constexpr int kDefaultPictureKind = 3;

// The 32-pixel cells of the small image list for the instrument buttons.
QIcon ListIcon(int cell)
{
    // Prefers the double-size strip, where cells lie side by side: with a 16-pixel entry, cell 3
    // starts at x = 3 * 16 * 2 = 96 and is 32 pixels wide. A missing entry or an unreadable file
    // falls through to the image list below.
    if (const Pictures::tPictureEntry* entry = Pictures::Find("ImageList16x16")) {
        const QPixmap strip(QString::fromStdString(Pictures::FileOf(*entry, 2)));
        if (!strip.isNull())
            return QIcon(strip.copy(cell * entry->Width * 2, 0, entry->Width * 2, entry->Height * 2));
    }
    const std::vector<QPixmap> cells = Pictures::LoadImageList("ImageList16x16");
    // A cell past the end gives a null icon, which the instrument buttons answer by showing text
    // alone.
    return cell < static_cast<int>(cells.size()) ? QIcon(cells[static_cast<std::size_t>(cell)]) : QIcon();
}

// The parent owns the returned label; the caller still has to put it into a layout.
QLabel* WrappedLabel(const QString& text, QWidget* parent, const char* name)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// Builds the pages and buttons first, connects the signals next, and calls Fill and Sync last.
// Signals sent during building, such as a list's first addItem, therefore reach no handler.
TConfigWizardForm::TConfigWizardForm(tConfigWizard& wizard, QWidget* parent) : QDialog(parent), m_wizard(wizard)
{
    setObjectName("tConfigWizard");
    setWindowTitle(LangQText(kTxtCaption));
    // Giving the title hint explicitly stops Qt from adding its default title bar buttons, so no
    // close button is requested. Escape still rejects the dialog.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    setFont(QFont("DejaVu Sans", 9));
    auto* outer = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName("PageControl1");
    outer->addWidget(m_pages, 1);

    // Sound.
    auto* sound = new QWidget(m_pages);
    sound->setObjectName("TabSheet_MidiOut");
    auto* soundLayout = new QVBoxLayout(sound);
    soundLayout->addWidget(WrappedLabel(LangQText(kTxtSoundText), sound, "Label2"));
    auto* deviceRow = new QHBoxLayout;
    m_devices = new QComboBox(sound);
    m_devices->setObjectName("ComboBox_MidiOutDevice");
    auto* play = new QPushButton(LangQText(kTxtPlay), sound);
    play->setObjectName("Button_Play");
    play->setIcon(ListIcon(Pictures::Index16::kPlay));
    deviceRow->addWidget(m_devices, 1);
    deviceRow->addWidget(play);
    soundLayout->addLayout(deviceRow);
    auto* volumeLabel = new QLabel(LangQText(kTxtVolume) + ":", sound);
    volumeLabel->setObjectName("Label24");
    soundLayout->addWidget(volumeLabel);
    m_volume = new QSlider(Qt::Horizontal, sound);
    m_volume->setObjectName("TrackBar_MidiVolume");
    m_volume->setRange(0, kVolumeMax);
    // Four single steps make one page step, and a page step equals the distance between two ticks.
    m_volume->setSingleStep(4);
    m_volume->setPageStep(16);
    m_volume->setTickInterval(16);
    m_volume->setTickPosition(QSlider::TicksBelow);
    soundLayout->addWidget(m_volume);
    // The latency choice does nothing: it stays hidden with its labels.
    auto* latency = new QSlider(Qt::Horizontal, sound);
    latency->setObjectName("TrackBar_Latency");
    latency->setRange(0, 4);
    const std::pair<const char*, int> latencyLabels[] = {
        {"Label_Latency", kTxtLatency}, {"Label_Low", kTxtLow}, {"Label_High", kTxtHigh}};
    for (const auto& [name, id] : latencyLabels) {
        auto* label = new QLabel(LangQText(id), sound);
        label->setObjectName(name);
        label->hide();
    }
    // The slider and its labels are in no layout; if they were not hidden, they would be drawn
    // over the page's top left corner.
    latency->hide();
    soundLayout->addStretch();

    // Instrument.
    auto* instrument = new QWidget(m_pages);
    instrument->setObjectName("TabSheet_Instrument");
    auto* instrumentLayout = new QVBoxLayout(instrument);
    instrumentLayout->addWidget(WrappedLabel(LangQText(kTxtInstrumentText), instrument, "Label1"));
    auto* buttonRow = new QHBoxLayout;
    m_instrumentGroup = new QButtonGroup(this);
    // Sync depends on this exclusiveness: it checks one button and lets the group uncheck the
    // previous one.
    m_instrumentGroup->setExclusive(true);
    // The two arrays run in parallel: entry i of each describes the same button.
    const int captions[3] = {kTxtPiano, kTxtStrings, kTxtOther};
    const int cells[3] = {Pictures::Index16::kKeyboard, Pictures::Index16::kGuitar, Pictures::Index16::kStaff};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QToolButton(instrument);
        button->setObjectName(QString("SpeedButton%1").arg(i + 1));
        button->setText(LangQText(captions[i]));
        button->setCheckable(true);
        button->setAutoRaise(true);
        const QIcon icon = ListIcon(cells[i]);
        button->setIcon(icon);
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextUnderIcon);
        button->setMinimumSize(120, 64);
        // Group ids start at 1, so m_instruments[0] has id 1. The id goes unchanged to
        // SetInstrumentButton, and Sync compares InstrumentButton with i + 1 in the same way.
        m_instrumentGroup->addButton(button, i + 1);
        buttonRow->addWidget(button);
        m_instruments[i] = button;
    }
    buttonRow->addStretch();
    instrumentLayout->addLayout(buttonRow);
    m_tuningLabel = new QLabel(LangQText(kTxtTuning) + ":", instrument);
    m_tuningLabel->setObjectName("Label7");
    instrumentLayout->addWidget(m_tuningLabel);
    m_tunings = new QComboBox(instrument);
    m_tunings->setObjectName("ComboBox_StringTunings");
    instrumentLayout->addWidget(m_tunings);
    m_leftHanded = new QCheckBox(LangQText(kTxtLeftHanded), instrument);
    m_leftHanded->setObjectName("CheckBox_Lefthanded");
    instrumentLayout->addWidget(m_leftHanded);
    instrumentLayout->addStretch();

    // Vocal range and notation.
    auto* range = new QWidget(m_pages);
    range->setObjectName("TabSheet_VocalRange");
    auto* rangeLayout = new QVBoxLayout(range);
    auto* voiceLabel = new QLabel(LangQText(kTxtVoice) + ":", range);
    voiceLabel->setObjectName("Label_VoiceRange");
    rangeLayout->addWidget(voiceLabel);
    auto* rangeRow = new QHBoxLayout;
    m_rangeKinds = new QComboBox(range);
    m_rangeKinds->setObjectName("ComboBox_PitchRange");
    m_editRange = new QPushButton(LangQText(kTxtEdit), range);
    m_editRange->setObjectName("Button_EditCustomRange");
    rangeRow->addWidget(m_rangeKinds, 1);
    rangeRow->addWidget(m_editRange);
    rangeLayout->addLayout(rangeRow);
    rangeLayout->addWidget(WrappedLabel(LangQText(kTxtVoiceInfo1) + "\n" + LangQText(kTxtVoiceInfo2), range, "Label_VoiceRangeInfo"));
    auto* notationBox = new QGroupBox(LangQText(kTxtNotation), range);
    notationBox->setObjectName("GroupBox_NotationStyle");
    auto* notationLayout = new QVBoxLayout(notationBox);
    m_notation = new QComboBox(notationBox);
    m_notation->setObjectName("ComboBox_NotationStyle");
    // The order of these items matters, since the row index itself is the notation style: 0 for
    // classical, 1 for jazz.
    m_notation->addItem(LangQText(kTxtClassical));
    m_notation->addItem(LangQText(kTxtJazz));
    notationLayout->addWidget(m_notation);
    rangeLayout->addWidget(notationBox);
    rangeLayout->addStretch();

    // Pages are stored by their kind, and Sync selects them by widget pointer, so the order in
    // which they enter the stack has no effect on the order of the wizard's steps.
    m_pageWidgets[wpSound] = sound;
    m_pageWidgets[wpInstrument] = instrument;
    m_pageWidgets[wpVocalRange] = range;
    for (QWidget* page : m_pageWidgets)
        m_pages->addWidget(page);

    // Stands below the stack and not on a page, so Sync can show it on whichever page comes first.
    m_invitation = WrappedLabel(LangQText(kTxtInvitation), this, "Label6");
    outer->addWidget(m_invitation);

    // Cancel stands at the left edge, Back and Next at the right.
    auto* buttons = new QHBoxLayout;
    m_cancel = new QPushButton(LangQText(kTxtCancel), this);
    m_cancel->setObjectName("Button_Cancel");
    m_previous = new QPushButton(LangQText(kTxtBack), this);
    m_previous->setObjectName("Button_Previous");
    m_next = new QPushButton(this);
    m_next->setObjectName("Button_Next");
    m_next->setDefault(true);
    // In a dialog a focused auto-default button takes the Enter key. With this off for Cancel and
    // Back, Enter goes to Next even when one of them has the focus.
    m_cancel->setAutoDefault(false);
    m_previous->setAutoDefault(false);
    m_next->setAutoDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    outer->addLayout(buttons);
    setFixedSize(480, 360);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Next returning true means the wizard is finished, and the dialog closes as accepted.
    // Otherwise the page may have changed and is shown again.
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (m_wizard.Next())
            accept();
        else
            Sync();
    });
    connect(m_previous, &QPushButton::clicked, this, [this] {
        m_wizard.Previous();
        Sync();
    });
    // The signal activated comes from a user's choice and not from setCurrentIndex, so the combo
    // box handlers need no m_syncing test. Sync follows because the volume slider depends on the
    // selected device.
    connect(m_devices, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        m_wizard.SelectDevice(i);
        Sync();
    });
    // Unlike activated, valueChanged also fires when Sync calls setValue, so the flag has to
    // filter out those calls.
    connect(m_volume, &QSlider::valueChanged, this, [this](int v) {
        if (!m_syncing)
            m_wizard.SetVolume(v);
    });
    connect(play, &QPushButton::clicked, this, [this] { m_wizard.Play(); });
    // Clicks alone send idClicked; the setChecked call in Sync does not come back here.
    connect(m_instrumentGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_wizard.SetInstrumentButton(id);
        Sync();
    });
    connect(m_tunings, qOverload<int>(&QComboBox::activated), this, [this](int i) { m_wizard.SelectTuning(i); });
    // The toggled signal also fires for setChecked, hence the same test as for the volume.
    connect(m_leftHanded, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_syncing)
            m_wizard.SetLeftHanded(on);
    });
    // The new range kind may enable or disable the Edit button, which Sync reads from the wizard.
    connect(m_rangeKinds, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        m_wizard.SelectRangeKind(i);
        Sync();
    });
    connect(m_editRange, &QPushButton::clicked, this, [this] { m_wizard.EditCustomRange(); });
    connect(m_notation, qOverload<int>(&QComboBox::activated), this, [this](int i) { m_wizard.SetNotationStyle(i); });
    // The lists need their rows before Sync selects one: setCurrentIndex on an empty combo box
    // leaves it at -1.
    Fill();
    Sync();
}

// The kind is used directly as an index without a range check, so it must be one of the kinds that
// has a page.
QWidget* TConfigWizardForm::PageOf(tWizardPage kind) const { return m_pageWidgets[kind]; }

// Rows keep the wizard's own order, because a row number is all that SelectDevice, SelectTuning
// and SelectRangeKind receive. Sorting or skipping a row here would select the wrong entry.
// Clearing each list first prevents duplicates if Fill runs again.
void TConfigWizardForm::Fill()
{
    m_syncing = true;
    m_devices->clear();
    for (const auto& [name, device] : m_wizard.Devices())
        m_devices->addItem(QString::fromStdString(name));
    m_tunings->clear();
    for (const std::string& name : m_wizard.Tunings())
        m_tunings->addItem(QString::fromStdString(name));
    m_rangeKinds->clear();
    for (const auto& [name, kind] : m_wizard.RangeKinds())
        m_rangeKinds->addItem(QString::fromStdString(name));
    m_syncing = false;
}

// Copies in one direction, from the wizard to the widgets. The flag is a plain bool and not a
// counter, so nothing between its two assignments may call Fill or Sync.
void TConfigWizardForm::Sync()
{
    m_syncing = true;
    // CurrentKind names the page to show, while CurrentPage in the next line is its position in
    // the sequence, with 0 as the first.
    m_pages->setCurrentWidget(m_pageWidgets[m_wizard.CurrentKind()]);
    m_invitation->setVisible(m_wizard.InvitationVisible() && m_wizard.CurrentPage() == 0);
    m_previous->setEnabled(m_wizard.PreviousEnabled());
    m_next->setText(m_wizard.OnLastPage() ? LangQText(kTxtFinish) : LangQText(kTxtNext));   // the loader makes "&Next >" of the text
    // An index of -1 leaves the box without a selection, and the next line then disables the
    // volume.
    m_devices->setCurrentIndex(m_wizard.SelectedDevice());
    m_volume->setEnabled(m_wizard.SelectedDevice() >= 0);
    // The slider limits the value to 0 through kVolumeMax. As m_syncing is set, a limited value is
    // displayed but not written back to the wizard.
    m_volume->setValue(m_wizard.Volume());
    // Button 2, for example, checks m_instruments[1]. A number outside 1 to 3 matches nothing and
    // leaves the buttons as they were.
    for (int i = 0; i < 3; ++i)
        if (m_wizard.InstrumentButton() == i + 1)
            m_instruments[i]->setChecked(true);
    m_tunings->setEnabled(m_wizard.TuningsEnabled());
    m_tunings->setCurrentIndex(m_wizard.SelectedTuning());
    m_leftHanded->setVisible(m_wizard.LeftHandedVisible());
    m_leftHanded->setChecked(m_wizard.LeftHanded());
    // The label is not disabled with its list, so its text colour is switched between black and
    // grey by hand.
    QPalette palette = m_tuningLabel->palette();
    palette.setColor(QPalette::WindowText, m_wizard.TuningsEnabled() ? QColor(Qt::black) : QColor(128, 128, 128));
    m_tuningLabel->setPalette(palette);
    m_rangeKinds->setCurrentIndex(m_wizard.SelectedRangeKind());
    m_editRange->setEnabled(m_wizard.EditRangeEnabled());
    m_notation->setCurrentIndex(m_wizard.NotationStyle());
    m_syncing = false;
}

// Assigns both services, replacing what they held before. The dialogs function is copied into the
// range callback and called at each edit, not now, so the object it returns may be created later.
void InstallConfigWizardForm(std::function<ISetupDialogs*()> dialogs)
{
    ConfigServices().EditRange = [dialogs](std::uint8_t& low, std::uint8_t& high) {
        const std::string caption = LangText(kTxtRangeCaption) + ":";
        // Both an empty function and a null result lead to the local dialogs below. The low and
        // high references are handed on, so the editor works on the caller's values.
        if (ISetupDialogs* editor = dialogs ? dialogs() : nullptr)
            return editor->EditPitchRange(low, high, caption, kDefaultPictureKind, kMinRangeSpan);
        tQtSetupDialogs own;   // its forms must not outlive the application
        return own.EditPitchRange(low, high, caption, kDefaultPictureKind, kMinRangeSpan);
    };
    // Runs the form modally and returns true just for an accepted dialog; Cancel and Escape give
    // false.
    ConfigServices().RunWindow = [](tConfigWizard& wizard) {
        // At the first start the main window has just been shown and may not
        // be active yet: the wizard belongs to it all the same, and hands the
        // activation back, so the first click on the page is not lost to it.
        QWidget* owner = QApplication::activeWindow();
        // Takes the first visible main window. If there is none, owner stays null and the form
        // opens without a parent.
        if (owner == nullptr)
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<QMainWindow*>(top) != nullptr && top->isVisible()) {
                    owner = top;
                    break;
                }
        TConfigWizardForm form(wizard, owner);
        const bool ok = form.exec() == QDialog::Accepted;
        // The owner may have been hidden while exec ran its event loop, so its visibility is
        // tested again before activation.
        if (owner != nullptr && owner->isVisible())
            owner->activateWindow();
        return ok;
    };
}
