#include "setup/ui/programsettingsform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "audio/midiin.h"
#include "platform/langtexts.h"

namespace {

QString T(int id) { return QString::fromStdString(LangText(id)); }
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Numbers the language file gives the dialog.
constexpr int kTxtOk = 90;
constexpr int kTxtCancel = 93;
constexpr int kTxtHelp = 80;
constexpr int kTxtFontButton = 92;
constexpr int kTxtEnvironment = 74;
constexpr int kTxtAudio = 76;
constexpr int kTxtLanguage = 106;
constexpr int kTxtFonts = 173;
constexpr int kTxtRhythmNotation = 163;
constexpr int kTxtStrict = 164;
constexpr int kTxtRelaxed = 165;
constexpr int kTxtAutoNewQuestion = 168;
constexpr int kTxtTransposing = 176;
constexpr int kTxtNotationStyle = 107;
constexpr int kTxtUpdates = 117;
constexpr int kTxtAnswerSounds = 109;
constexpr int kTxtRightSound = 110;
constexpr int kTxtWrongSound = 111;
constexpr int kTxtRemote = 160;
constexpr int kTxtNewQuestion = 205;
constexpr int kTxtRemoteEntries[6] = {191, 192, 193, 194, 208, 195};
// Numbers of our own, where no number names the control.
constexpr int kTxtPrimaryProfile = 9668;
constexpr int kTxtResetTips = 9669;
constexpr int kTxtClassical = 9670;
constexpr int kTxtJazz = 9671;
constexpr int kTxtDarkWood = 9672;
constexpr int kTxtLightWood = 9673;
constexpr int kTxtStringStyle = 9674;
constexpr int kTxtAutoInsert = 9675;
constexpr int kTxtDevices = 9676;
constexpr int kTxtPianoProfile = 9677;
constexpr int kTxtStringProfile = 9678;
constexpr int kTxtMidiTranspose = 9679;
constexpr int kTxtPitchVolume = 9680;
constexpr int kTxtPercussionVolume = 9681;
constexpr int kTxtPercussionSame = 9682;
constexpr int kTxtSendNoteOff = 9683;
constexpr int kTxtProgramChange = 9684;
constexpr int kTxtOneByOne = 9685;

QGroupBox* Group(QWidget* parent, const char* name, int title, QWidget* content)
{
    auto* box = new QGroupBox(T(title), parent);
    box->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(content);
    return box;
}

template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

// "+12" .. "0" .. "-26": entry k stands for 12 - k semitones.
QString TransposingText(int entry)
{
    const int semitones = 12 - entry;
    return semitones > 0 ? QString("+%1").arg(semitones) : QString::number(semitones);
}

}  // namespace

TProgramSettingsForm::TProgramSettingsForm(tCXProfiles& profiles, QWidget* parent)
    : QDialog(parent), m_model(profiles)
{
    setObjectName("tProgramSettings");
    setModal(true);
    setFont(QFont("DejaVu Sans", 9));
    auto* layout = new QVBoxLayout(this);
    m_pages = Named(new QTabWidget(this), "PageControl1");
    m_pages->addTab(BuildEnvironment(), T(kTxtEnvironment));
    m_pages->addTab(BuildAudio(), T(kTxtAudio));
    m_pages->addTab(BuildDevices(), T(kTxtDevices));
    m_pages->addTab(BuildRemote(), T(kTxtRemote));
    layout->addWidget(m_pages);
    auto* buttons = new QHBoxLayout;
    auto* help = Named(new QPushButton(T(kTxtHelp), this), "Button_Help");
    auto* cancel = Named(new QPushButton(T(kTxtCancel), this), "Button_Cancel");
    auto* ok = Named(new QPushButton(T(kTxtOk), this), "Button_Ok");
    ok->setDefault(true);
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* TProgramSettingsForm::BuildEnvironment()
{
    auto* page = Named(new QWidget, "Environment");
    auto* grid = new QFormLayout(page);
    m_language = Named(new QComboBox(page), "ComboBox10");
    grid->addRow(T(kTxtLanguage), m_language);
    auto* fontRow = new QWidget(page);
    auto* fontLayout = new QHBoxLayout(fontRow);
    fontLayout->setContentsMargins(0, 0, 0, 0);
    m_fontLabel = Named(new QLabel(fontRow), "Label12");
    auto* fontButton = Named(new QPushButton(T(kTxtFontButton) + "...", fontRow), "Button3");
    fontLayout->addWidget(m_fontLabel, 1);
    fontLayout->addWidget(fontButton);
    grid->addRow(Group(page, "GroupBox_Font", kTxtFonts, fontRow));
    auto* spacingRow = new QWidget(page);
    auto* spacingLayout = new QHBoxLayout(spacingRow);
    spacingLayout->setContentsMargins(0, 0, 0, 0);
    m_spacing = Named(new QSlider(Qt::Horizontal, spacingRow), "TrackBar1");
    m_spacing->setRange(0, 3);
    // Position 0 is the relaxed end, 3 the strict end.
    spacingLayout->addWidget(Named(new QLabel(T(kTxtRelaxed), spacingRow), "Label14"));
    spacingLayout->addWidget(m_spacing, 1);
    spacingLayout->addWidget(Named(new QLabel(T(kTxtStrict), spacingRow), "Label13"));
    grid->addRow(Group(page, "GroupBox_RhythmNotation", kTxtRhythmNotation, spacingRow));
    m_threshold = Named(new QSpinBox(page), "Edit14");
    m_threshold->setRange(1, 100);
    m_threshold->setSuffix(" %");
    grid->addRow(T(kTxtAutoNewQuestion), m_threshold);
    m_transposing = Named(new QComboBox(page), "ComboBox_TransposingInstrument");
    for (int k = 0; k < kTransposingEntries; ++k)
        m_transposing->addItem(TransposingText(k));
    grid->addRow(T(kTxtTransposing), m_transposing);
    m_primary = Named(new QComboBox(page), "ComboBox_PrimaryProfile");
    m_primary->addItems({T(kTxtPianoProfile), T(kTxtStringProfile)});
    grid->addRow(T(kTxtPrimaryProfile), m_primary);
    m_notation = Named(new QComboBox(page), "ComboBox_NotationStyle");
    m_notation->addItems({T(kTxtClassical), T(kTxtJazz)});
    grid->addRow(T(kTxtNotationStyle), m_notation);
    m_stringStyle = Named(new QComboBox(page), "ComboBox_StringInstStyle");
    m_stringStyle->addItems({T(kTxtDarkWood), T(kTxtLightWood)});
    grid->addRow(T(kTxtStringStyle), m_stringStyle);
    m_updates = Named(new QCheckBox(T(kTxtUpdates), page), "CheckBox_AutoCheckForUpdates");
    grid->addRow(m_updates);
    auto* reset = Named(new QPushButton(T(kTxtResetTips), page), "Button_ResetTips");
    grid->addRow(reset);

    connect(m_language, qOverload<int>(&QComboBox::activated), this, [this](int i) { m_model.SetLanguageIndex(i); });
    connect(fontButton, &QPushButton::clicked, this, [this] {
        bool chosen = false;
        const QFont font = QFontDialog::getFont(&chosen, m_fontLabel->font(), this);
        if (!chosen)
            return;
        m_model.ChooseFont({font.family().toStdString(), font.pointSize(),
                            (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
                                (font.strikeOut() ? 8 : 0)});
        Sync();
    });
    connect(m_spacing, &QSlider::valueChanged, this, [this](int v) { m_model.SetSpacingPosition(v); });
    connect(m_threshold, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) { m_model.SetThreshold(v); });
    connect(m_transposing, qOverload<int>(&QComboBox::activated), this, [this](int i) { m_model.SetTransposingIndex(i); });
    connect(m_primary, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        m_model.PrimaryProfileChanged(i);
        Sync();
    });
    connect(m_notation, qOverload<int>(&QComboBox::activated), this, [this](int i) { m_model.SetNotationStyle(i); });
    connect(m_stringStyle, qOverload<int>(&QComboBox::activated), this, [this](int i) { m_model.SetStringStyle(i); });
    connect(m_updates, &QCheckBox::toggled, this, [this](bool on) { m_model.SetAutoCheckForUpdates(on); });
    connect(reset, &QPushButton::clicked, this, [this] { m_model.ResetTips(); });
    return page;
}

QWidget* TProgramSettingsForm::BuildAudio()
{
    auto* page = Named(new QWidget, "TabSheet1");
    auto* grid = new QFormLayout(page);
    m_soundEffects = Named(new QCheckBox(T(kTxtAnswerSounds), page), "Checkbox_Soundeffects");
    grid->addRow(m_soundEffects);
    m_correct = Named(new QComboBox(page), "ComboBox_Correct");
    m_wrong = Named(new QComboBox(page), "ComboBox_Wrong");
    grid->addRow(T(kTxtRightSound), m_correct);
    grid->addRow(T(kTxtWrongSound), m_wrong);
    m_autoInsert = Named(new QSpinBox(page), "Edit19");
    m_autoInsert->setRange(600, 4000);
    m_autoInsert->setSingleStep(200);
    grid->addRow(T(kTxtAutoInsert), m_autoInsert);
    connect(m_soundEffects, &QCheckBox::toggled, this, [this](bool on) {
        m_model.SetSoundEffects(on);
        Sync();
    });
    connect(m_correct, qOverload<int>(&QComboBox::activated), this, [this](int i) { m_model.SetCorrectIndex(i); });
    connect(m_wrong, qOverload<int>(&QComboBox::activated), this, [this](int i) { m_model.SetWrongIndex(i); });
    connect(m_autoInsert, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) { m_model.SetAutoInsertMs(v); });
    return page;
}

QWidget* TProgramSettingsForm::BuildDevices()
{
    auto* page = Named(new QWidget, "Devices");
    auto* grid = new QFormLayout(page);
    m_midiTranspose = Named(new QSpinBox(page), "Edit_TransposeMidiIn");
    m_midiTranspose->setRange(0, 127);
    m_midiTranspose->setSingleStep(5);
    grid->addRow(T(kTxtMidiTranspose), m_midiTranspose);
    m_pitchVolume = Named(new QSlider(Qt::Horizontal, page), "TrackBar_PitchVolume");
    m_percussionVolume = Named(new QSlider(Qt::Horizontal, page), "TrackBar_PercussionVolume");
    for (QSlider* s : {m_pitchVolume, m_percussionVolume})
        s->setRange(0, 100);
    grid->addRow(T(kTxtPitchVolume), m_pitchVolume);
    grid->addRow(T(kTxtPercussionVolume), m_percussionVolume);
    m_percussionSame = Named(new QCheckBox(T(kTxtPercussionSame), page), "CheckBox_Percussion");
    m_programChange = Named(new QCheckBox(T(kTxtProgramChange), page), "CheckBox_PitchProgramChange");
    m_sendNoteOff = Named(new QCheckBox(T(kTxtSendNoteOff), page), "CheckBox_SendNoteOff");
    m_oneByOne = Named(new QCheckBox(T(kTxtOneByOne), page), "CheckBox_OneByOneInput");
    for (QCheckBox* c : {m_percussionSame, m_programChange, m_sendNoteOff, m_oneByOne})
        grid->addRow(c);
    connect(m_midiTranspose, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) { m_model.SetMidiInTranspose(v); });
    connect(m_pitchVolume, &QSlider::valueChanged, this, [this](int v) { m_model.SetPitchVolume(v); });
    connect(m_percussionVolume, &QSlider::valueChanged, this, [this](int v) { m_model.SetPercussionVolume(v); });
    connect(m_percussionSame, &QCheckBox::toggled, this, [this](bool on) { m_model.SetPercussionSameAsPitch(on); });
    connect(m_programChange, &QCheckBox::toggled, this, [this](bool on) { m_model.SetProgramChange(on); });
    connect(m_sendNoteOff, &QCheckBox::toggled, this, [this](bool on) { m_model.SetSendNoteOff(on); });
    connect(m_oneByOne, &QCheckBox::toggled, this, [this](bool on) { m_model.SetOneByOne(on); });
    return page;
}

QWidget* TProgramSettingsForm::BuildRemote()
{
    auto* page = Named(new QWidget, "TabSheet3");
    auto* layout = new QVBoxLayout(page);
    m_remoteOn = Named(new QCheckBox(T(kTxtRemote), page), "CheckBox_RemoteControl");
    layout->addWidget(m_remoteOn);
    m_remoteList = Named(new QTreeWidget(page), "CheckListBox1");
    m_remoteList->setRootIsDecorated(false);
    m_remoteList->setColumnCount(4);
    m_remoteList->setHeaderLabels({QString(), T(ProgramSettingsText::kTxtRemoteChannelTitle),
                                   T(ProgramSettingsText::kTxtRemoteChannelTitle + 1),
                                   T(ProgramSettingsText::kTxtRemoteChannelTitle + 2)});
    m_remoteList->header()->setSectionsClickable(false);
    for (int entry = 1; entry <= kRemoteFunctions; ++entry) {
        auto* item = new QTreeWidgetItem(m_remoteList);
        item->setText(0, entry == 1 ? T(kTxtNewQuestion) : T(kTxtRemoteEntries[entry - 2]));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    m_remoteList->setColumnWidth(0, 170);
    m_remoteList->setColumnWidth(1, 70);
    m_remoteList->setColumnWidth(2, 110);
    layout->addWidget(m_remoteList);
    auto* edits = new QHBoxLayout;
    const char* names[3] = {"UpDown_RemoteChannel", "UpDown_RemoteMsgType", "UpDown_RemoteValue"};
    const int maxima[3] = {16, 2, 127};
    for (int i = 0; i < 3; ++i) {
        m_remoteEdit[i] = Named(new QSpinBox(page), names[i]);
        m_remoteEdit[i]->setRange(0, maxima[i]);
        m_remoteEdit[i]->setWrapping(i < 2);
        edits->addWidget(m_remoteEdit[i]);
        connect(m_remoteEdit[i], qOverload<int>(&QSpinBox::valueChanged), this, [this, i](int v) {
            const int code = SelectedCode();
            if (m_syncing || code < 0)
                return;
            const int delta = v - m_remoteShown[i];
            if (i == 0)
                m_model.StepChannel(code, delta);
            else if (i == 1)
                m_model.StepType(code, delta);
            else
                m_model.StepNumber(code, delta);
            SyncRemote();
        });
    }
    edits->addStretch();
    layout->addLayout(edits);
    connect(m_remoteOn, &QCheckBox::toggled, this, [this](bool on) {
        if (m_syncing)
            return;
        m_model.RemoteControlClick(on);
        SyncRemote();
    });
    connect(m_remoteList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (!m_syncing && column == 0)
            m_model.SetEntryChecked(m_remoteList->indexOfTopLevelItem(item) + 1, item->checkState(0) == Qt::Checked);
    });
    connect(m_remoteList, &QTreeWidget::currentItemChanged, this, [this] { SyncRemote(); });
    return page;
}

int TProgramSettingsForm::SelectedCode() const
{
    QTreeWidgetItem* item = m_remoteList->currentItem();
    return item ? m_remoteList->indexOfTopLevelItem(item) : -1;
}

void TProgramSettingsForm::Load(const tProgramSettingsRec& settings, int page)
{
    m_model.LoadSettings(settings);
    if (page >= 0 && page < m_pages->count())
        m_pages->setCurrentIndex(page);
    Sync();
}

void TProgramSettingsForm::Sync()
{
    m_syncing = true;
    m_language->clear();
    for (const std::string& name : m_model.Languages())
        m_language->addItem(Q(name));
    m_language->setCurrentIndex(m_model.LanguageIndex());
    const tFontChoice& f = m_model.Font();
    QFont font(Q(f.Name), f.Size);
    font.setBold(f.Style & 1);
    font.setItalic(f.Style & 2);
    font.setUnderline(f.Style & 4);
    font.setStrikeOut(f.Style & 8);
    m_fontLabel->setFont(font);
    m_fontLabel->setText(Q(m_model.FontCaption()));
    m_spacing->setValue(m_model.SpacingPosition());
    m_threshold->setValue(m_model.Threshold());
    m_transposing->setCurrentIndex(m_model.TransposingIndex());
    m_primary->setCurrentIndex(m_model.PrimaryProfile());
    m_notation->setCurrentIndex(m_model.NotationStyle());
    m_stringStyle->setCurrentIndex(m_model.StringStyle());
    m_updates->setChecked(m_model.AutoCheckForUpdates());
    m_soundEffects->setChecked(m_model.SoundEffects());
    m_correct->clear();
    for (const std::string& s : m_model.CorrectSounds())
        m_correct->addItem(Q(s));
    m_correct->setCurrentIndex(m_model.CorrectIndex());
    m_wrong->clear();
    for (const std::string& s : m_model.WrongSounds())
        m_wrong->addItem(Q(s));
    m_wrong->setCurrentIndex(m_model.WrongIndex());
    m_correct->setEnabled(m_model.SoundEffects());
    m_wrong->setEnabled(m_model.SoundEffects());
    m_autoInsert->setValue(m_model.AutoInsertMs());
    m_midiTranspose->setValue(m_model.MidiInTranspose());
    m_pitchVolume->setValue(m_model.PitchVolume());
    m_percussionVolume->setValue(m_model.PercussionVolume());
    m_percussionSame->setChecked(m_model.PercussionSameAsPitch());
    m_programChange->setChecked(m_model.ProgramChange());
    m_sendNoteOff->setChecked(m_model.SendNoteOff());
    m_oneByOne->setChecked(m_model.OneByOne());
    m_remoteOn->setChecked(m_model.RemoteControl());
    for (int entry = 1; entry <= kRemoteFunctions; ++entry)
        m_remoteList->topLevelItem(entry - 1)->setCheckState(0, m_model.EntryChecked(entry) ? Qt::Checked : Qt::Unchecked);
    m_syncing = false;
    SyncRemote();
}

void TProgramSettingsForm::SyncRemote()
{
    m_syncing = true;
    for (int code = 0; code < kRemoteFunctions; ++code) {
        QTreeWidgetItem* item = m_remoteList->topLevelItem(code);
        item->setText(1, Q(m_model.ChannelText(code)));
        item->setText(2, Q(m_model.TypeText(code)));
        item->setText(3, Q(m_model.NumberText(code)));
    }
    m_remoteList->setEnabled(m_model.RemoteControl());
    const int code = SelectedCode();
    const bool editing = m_model.RemoteControl() && code >= 0;
    if (editing) {
        const Midi::tRemoteCode r = Midi::UnpackRemoteCode(m_model.RemoteCode(code));
        m_remoteShown[0] = r.channel;
        m_remoteShown[1] = r.type;
        m_remoteShown[2] = r.data1;
        for (int i = 0; i < 3; ++i)
            m_remoteEdit[i]->setValue(m_remoteShown[i]);
    }
    for (QSpinBox* edit : m_remoteEdit)
        edit->setVisible(editing);
    m_syncing = false;
}

void TProgramSettingsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_model.Shown();
}

bool ShowProgramSettings(tCXProfiles& profiles, tProgramSettingsRec& settings, int page, QWidget* parent)
{
    TProgramSettingsForm form(profiles, parent);
    form.Load(settings, page < 0 ? 0 : page);
    if (form.exec() != QDialog::Accepted)
        return false;
    form.Store(settings);
    return true;
}
