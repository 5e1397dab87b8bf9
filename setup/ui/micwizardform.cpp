#include "setup/ui/micwizardform.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/ui/langqtext.h"
#include "platform/format.h"
#include "platform/langtexts.h"
#include "setup/ui/setupdialog_common.h"

namespace {

using namespace MicWizard;

constexpr int kTxtCaption = 5600;
constexpr int kTxtStep = 5602;       // "%d", "%d": page, pages
constexpr int kTxtWelcomeTitle = 5604;
constexpr int kTxtWelcome = 5605;    // "%d": pages
constexpr int kTxtWelcome2 = 5606;
constexpr int kTxtWelcome3 = 5607;
constexpr int kTxtDeviceTitle = 5609;
constexpr int kTxtLevelCheck = 5610;
constexpr int kTxtLevelCheck2 = 5611;
constexpr int kTxtSoundSettings = 5612;
constexpr int kTxtPitchTitle = 5615;
constexpr int kTxtPitchText = 5616;
constexpr int kTxtSensitivity = 5617;
constexpr int kTxtDetected = 5618;
constexpr int kTxtLowRange = 5619;
constexpr int kTxtTransposeTitle = 5628;
constexpr int kTxtTransposeText = 5629;
constexpr int kTxtTransposing = 5630;
constexpr int kTxtMicTranspose = 5631;
constexpr int kTxtClapTitle = 5633;
constexpr int kTxtClapText = 5634;
constexpr int kTxtClapText2 = 5635;
constexpr int kTxtLess = 183;
constexpr int kTxtMore = 182;
constexpr int kTxtHelp = 80;
constexpr int kTxtBack = 5113;
constexpr int kTxtNext = 5112;
constexpr int kTxtFinish = 5115;

constexpr int kTxtHz = 9160;   // "%s Hz" under the concert-pitch slider

QLabel* NoteDisplay(QWidget* parent, const char* name, bool bold)
{
    auto* label = new QLabel("-", parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(140, 52);
    label->setStyleSheet(QString("background: rgb(110, 180, 230); color: white; border-radius: 10px; "
                                 "font-size: 26px; font-weight: %1;")
                             .arg(bold ? "bold" : "normal"));
    return label;
}

QLabel* TextLabel(int id, QWidget* parent, const char* name)
{
    auto* label = new QLabel(LangQText(id), parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

QLabel* TitleLabel(int id, QWidget* parent, const char* name)
{
    QLabel* label = TextLabel(id, parent, name);
    QFont big = label->font();
    big.setPointSize(13);
    big.setBold(true);
    label->setFont(big);
    return label;
}

// A sensitivity slider between its "low" and "high" labels in a group box.
QGroupBox* SliderGroup(QWidget* parent, const char* name, QSlider* slider, const char* left, const char* right)
{
    auto* box = new QGroupBox(LangQText(kTxtSensitivity), parent);
    box->setObjectName(name);
    auto* layout = new QHBoxLayout(box);
    auto* less = TextLabel(kTxtLess, box, left);
    less->setWordWrap(false);
    auto* more = TextLabel(kTxtMore, box, right);
    more->setWordWrap(false);
    slider->setParent(box);
    slider->setTickPosition(QSlider::TicksBelow);
    layout->addWidget(less);
    layout->addWidget(slider, 1);
    layout->addWidget(more);
    return box;
}

QVBoxLayout* PageLayout(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 8, 12, 8);
    return layout;
}

}  // namespace

TMicrophoneWizardForm::TMicrophoneWizardForm(tMicrophoneWizard& wizard, QWidget* parent)
    : QDialog(parent), m_wizard(wizard)
{
    setObjectName("tMicrophoneWizard");
    setWindowTitle(LangQText(kTxtCaption));
    setFont(QFont("DejaVu Sans", 9));
    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    m_meter = new QProgressBar(this);
    m_meter->setObjectName("ProgressBar1");
    m_meter->setOrientation(Qt::Vertical);
    m_meter->setRange(0, 120);
    m_meter->setTextVisible(false);
    m_meter->setFixedWidth(18);
    body->addWidget(m_meter);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName("PageControl1");
    body->addWidget(m_pages, 1);
    outer->addLayout(body, 1);

    // Welcome.
    auto* welcome = NewPage("Tab_welcome");
    QVBoxLayout* welcomeLayout = PageLayout(welcome);
    welcomeLayout->addWidget(TitleLabel(kTxtWelcomeTitle, welcome, "Label5"));
    auto* welcomeText = new QLabel(QString::fromStdString(SafeFormat(LangText(kTxtWelcome), {kPageCount})) + "\n\n" +
                                       LangQText(kTxtWelcome2) + "\n\n" + LangQText(kTxtWelcome3),
                                   welcome);
    welcomeText->setObjectName("Label20");
    welcomeText->setWordWrap(true);
    welcomeLayout->addWidget(welcomeText);
    welcomeLayout->addStretch();

    // Input device and level.
    auto* device = NewPage("Tab_Winmix");
    QVBoxLayout* deviceLayout = PageLayout(device);
    deviceLayout->addWidget(TitleLabel(kTxtDeviceTitle, device, "Label21"));
    auto* levelText = new QLabel(LangQText(kTxtLevelCheck) + "\n\n" + LangQText(kTxtLevelCheck2), device);
    levelText->setObjectName("Label4");
    levelText->setWordWrap(true);
    deviceLayout->addWidget(levelText);
    m_devices = new QComboBox(device);
    m_devices->setObjectName("ComboBox_AudioInputDevices");
    for (const std::string& name : m_wizard.Devices())
        m_devices->addItem(QString::fromStdString(name));
    connect(m_devices, qOverload<int>(&QComboBox::activated), this, [this](int i) { m_wizard.SelectDevice(i); });
    deviceLayout->addWidget(m_devices);
    // Linux has no one sound panel to open: the button stays hidden.
    m_controlPanel = new QPushButton(LangQText(kTxtSoundSettings) + "...", device);
    m_controlPanel->setObjectName("Button_ControlPanel");
    m_controlPanel->hide();
    deviceLayout->addWidget(m_controlPanel, 0, Qt::AlignLeft);
    deviceLayout->addStretch();

    // Pitch sensitivity.
    auto* sound = NewPage("Tab_sound");
    QVBoxLayout* soundLayout = PageLayout(sound);
    soundLayout->addWidget(TitleLabel(kTxtPitchTitle, sound, "Label26"));
    soundLayout->addWidget(TextLabel(kTxtPitchText, sound, "Label27"));
    auto* noteRow = new QHBoxLayout;
    noteRow->addWidget(TextLabel(kTxtDetected, sound, "Label8"));
    m_note = NoteDisplay(sound, "Label6", false);
    noteRow->addWidget(m_note);
    m_frequency = new QLabel(sound);
    m_frequency->setObjectName("Label_Frequency");
    noteRow->addWidget(m_frequency, 1);
    soundLayout->addLayout(noteRow);
    m_level = new QSlider(Qt::Horizontal);
    m_level->setObjectName("TrackBar2");
    m_level->setRange(0, 12);
    soundLayout->addWidget(SliderGroup(sound, "GroupBox2", m_level, "Label15", "Label17"));
    soundLayout->addStretch();

    // Transposition.
    auto* transpose = NewPage("TabSheet1");
    QVBoxLayout* transposeLayout = PageLayout(transpose);
    transposeLayout->addWidget(TitleLabel(kTxtTransposeTitle, transpose, "Label31"));
    transposeLayout->addWidget(TextLabel(kTxtTransposeText, transpose, "Label32"));
    transposeLayout->addWidget(TextLabel(kTxtTransposing, transpose, "Label12"));
    m_transposing = new QComboBox(transpose);
    m_transposing->setObjectName("ComboBox2");
    for (const std::string& item : TransposingItems())
        m_transposing->addItem(QString::fromStdString(item));
    transposeLayout->addWidget(m_transposing);
    auto* micRow = new QHBoxLayout;
    auto* micColumn = new QVBoxLayout;
    micColumn->addWidget(TextLabel(kTxtMicTranspose, transpose, "Label13"));
    m_micTranspose = new QSpinBox(transpose);
    m_micTranspose->setObjectName("Edit20");
    m_micTranspose->setRange(-36, 36);
    m_micTranspose->setWrapping(false);
    micColumn->addWidget(m_micTranspose, 0, Qt::AlignLeft);
    m_lowRange = new QCheckBox(LangQText(kTxtLowRange), transpose);
    m_lowRange->setObjectName("CheckBox_Lowrange");
    micColumn->addWidget(m_lowRange);
    micRow->addLayout(micColumn, 1);
    m_note2 = NoteDisplay(transpose, "Label14", true);
    micRow->addWidget(m_note2, 0, Qt::AlignVCenter);
    transposeLayout->addLayout(micRow);
    // The concert pitch is set only by the opening: its group stays hidden.
    auto* concert = new QGroupBox(transpose);
    concert->setObjectName("GroupBox_Concertpitch");
    auto* concertLayout = new QGridLayout(concert);
    m_concertPitch = new QSlider(Qt::Horizontal, concert);
    m_concertPitch->setObjectName("TrackBar_Concertpitch");
    m_concertPitch->setRange(kConcertPitchLow, kConcertPitchHigh);
    m_concertPitch->setSingleStep(10);
    m_concertPitch->setPageStep(10);
    m_concertPitch->setTickInterval(10);
    concertLayout->addWidget(m_concertPitch, 0, 0, 1, 3);
    int column = 0;
    for (const char* hz : {"430.0", "440.0", "450.0"}) {
        auto* label = new QLabel(QString::fromStdString(SafeFormat(LangText(kTxtHz), {std::string(hz)})), concert);
        concertLayout->addWidget(label, 1, column, column == 0 ? Qt::AlignLeft : column == 1 ? Qt::AlignHCenter
                                                                                              : Qt::AlignRight);
        ++column;
    }
    concert->hide();
    transposeLayout->addWidget(concert);
    transposeLayout->addStretch();

    // Clap sensitivity.
    auto* rhythm = NewPage("Tab_rhythm");
    QVBoxLayout* rhythmLayout = PageLayout(rhythm);
    rhythmLayout->addWidget(TitleLabel(kTxtClapTitle, rhythm, "Label33"));
    rhythmLayout->addWidget(TextLabel(kTxtClapText, rhythm, "Label34"));
    rhythmLayout->addWidget(TextLabel(kTxtClapText2, rhythm, "Label11"));
    auto* markerRow = new QHBoxLayout;
    markerRow->addStretch();
    for (int i = 0; i < kClapMarkers; ++i) {
        m_markers[i] = new QFrame(rhythm);
        m_markers[i]->setObjectName(QString("Shape%1").arg(i + 1));
        m_markers[i]->setFixedSize(30, 30);
        markerRow->addWidget(m_markers[i]);
    }
    markerRow->addStretch();
    rhythmLayout->addLayout(markerRow);
    m_claps = new QSlider(Qt::Horizontal);
    m_claps->setObjectName("TrackBar3");
    m_claps->setRange(0, 9);
    m_claps->setPageStep(1);
    rhythmLayout->addWidget(SliderGroup(rhythm, "GroupBox1", m_claps, "Label16", "Label18"));
    rhythmLayout->addStretch();

    auto* buttons = new QHBoxLayout;
    auto* help = new QPushButton(LangQText(kTxtHelp), this);
    help->setObjectName("Button_Help");
    m_step = new QLabel(this);
    m_step->setObjectName("Label19");
    m_back = new QPushButton(LangQText(kTxtBack), this);
    m_back->setObjectName("Button_Back");
    m_next = new QPushButton(this);
    m_next->setObjectName("Button_next");
    m_next->setDefault(true);
    // Return goes on to the next page wherever the focus is; the wizard opens with Next focused.
    help->setAutoDefault(false);
    m_back->setAutoDefault(false);
    m_next->setFocus();
    buttons->addWidget(help);
    buttons->addWidget(m_step, 1, Qt::AlignCenter);
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    outer->addLayout(buttons);
    setFixedSize(540, 420);

    connect(help, &QPushButton::clicked, this, [] {
        if (const auto& show = SetupDialogUi::Hooks().ShowHelpTopic)
            show(kHelpContext);
    });
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (m_wizard.Next())
            accept();
        else
            Sync();
    });
    connect(m_back, &QPushButton::clicked, this, [this] {
        m_wizard.Back();
        Sync();
    });
    connect(m_level, &QSlider::valueChanged, this, [this](int v) {
        if (!m_syncing)
            m_wizard.SetLevelSlider(v);
    });
    connect(m_claps, &QSlider::valueChanged, this, [this](int v) {
        if (!m_syncing)
            m_wizard.SetClapSlider(v);
    });
    connect(m_lowRange, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_syncing)
            m_wizard.SetLowRange(on);
    });
    connect(m_transposing, qOverload<int>(&QComboBox::activated), this, [this](int i) { m_wizard.SelectTransposition(i); });
    connect(m_micTranspose, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (!m_syncing)
            m_wizard.SetMicTranspose(v);
    });
    connect(m_concertPitch, &QSlider::valueChanged, this, [this](int v) {
        if (!m_syncing)
            m_wizard.SetConcertPitch(v);
    });
    m_wizard.Changed = [this] { Sync(); };
    Sync();
}

TMicrophoneWizardForm::~TMicrophoneWizardForm() { m_wizard.Changed = nullptr; }

QWidget* TMicrophoneWizardForm::NewPage(const char* name)
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(name);
    m_pages->addWidget(page);
    return page;
}

void TMicrophoneWizardForm::Sync()
{
    m_syncing = true;
    m_pages->setCurrentIndex(m_wizard.Page());
    m_back->setEnabled(m_wizard.BackEnabled());
    m_next->setText(m_wizard.OnLastPage() ? LangQText(kTxtFinish) : LangQText(kTxtNext));   // the loader makes "&Next >" of the text
    m_step->setText(QString::fromStdString(SafeFormat(LangText(kTxtStep), {m_wizard.Page() + 1, kPageCount})));
    m_meter->setValue(m_wizard.Meter());
    m_devices->setCurrentIndex(m_wizard.SelectedDevice());
    m_level->setValue(m_wizard.LevelSlider());
    m_claps->setValue(m_wizard.ClapSlider());
    m_lowRange->setChecked(m_wizard.LowRange());
    m_micTranspose->setValue(m_wizard.MicTranspose());
    m_concertPitch->setValue(m_wizard.ConcertPitch());
    m_transposing->setCurrentIndex(m_wizard.TransposingIndex());
    m_note->setText(QString::fromStdString(m_wizard.NoteText()));
    m_note2->setText(QString::fromStdString(m_wizard.NoteText()));
    m_frequency->setText(QString::fromStdString(m_wizard.FrequencyText()));
    for (int i = 0; i < kClapMarkers; ++i)
        m_markers[i]->setStyleSheet(i == m_wizard.ClapMarker()
                                        ? "background: rgb(117, 234, 104); border: 1px solid gray; border-radius: 6px;"
                                        : "background: rgb(210, 210, 210); border: 1px solid gray; border-radius: 6px;");
    m_syncing = false;
}

void TMicrophoneWizardForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow())
        m_wizard.Activate();
    else
        m_wizard.Deactivate();
}

void TMicrophoneWizardForm::closeEvent(QCloseEvent* event)
{
    m_wizard.Close();
    QDialog::closeEvent(event);
}

void InstallMicrophoneWizardForm()
{
    MicServices().RunWindow = [] {
        tMicrophoneWizard* wizard = ActiveWizard();
        if (!wizard)
            return false;
        TMicrophoneWizardForm form(*wizard, QApplication::activeWindow());
        return form.exec() == QDialog::Accepted;
    };
}
