/*
 * Builds the five pages of the program settings dialog and ties their controls to one
 * tProgramSettings model. A user's action runs a lambda that calls a model method; where other
 * controls may depend on the change, one of the Sync methods then copies the model back into the
 * controls. Such copying fires some of the same signals, so m_syncing is raised meanwhile and many
 * handlers return when they find it set. The constructor creates the controls, Load must then fill
 * the model and the controls, and Store hands the settings back after OK. Two file-level variables
 * outlive a dialog: the current form and the page last shown.
 */
#include "setup/ui/programsettingsform.h"

#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "audio/midiin.h"
#include "core/ui/langqtext.h"
#include "platform/format.h"
#include "platform/langtexts.h"

#include <span>
#include <utility>

namespace {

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
constexpr int kRemoteLineHeight = 21;
constexpr int kTxtNewQuestion = 205;
constexpr int kTxtRemoteEntries[6] = {191, 192, 193, 194, 208, 195};
// Numbers of our own, where no number names the control.
constexpr int kTxtPrimaryProfile = 9668;
constexpr int kTxtResetTips = 9669;
constexpr int kTxtClassical = 197;   // shared with the configuration wizard
constexpr int kTxtJazz = 198;
constexpr int kTxtDarkWood = 9672;
constexpr int kTxtLightWood = 9673;
constexpr int kTxtStringStyle = 9674;
constexpr int kTxtAutoInsert = 9675;
constexpr int kTxtDevices = 9676;
constexpr int kTxtPianoProfile = 9677;
constexpr int kTxtStringProfile = 9678;
constexpr int kTxtMidiTranspose = 9679;
constexpr int kTxtPitchVolume = 9604;
constexpr int kTxtPercussionVolume = 9605;
constexpr int kTxtPercussionSame = 9606;
constexpr int kTxtSendNoteOff = 9607;
constexpr int kTxtProgramChange = 9608;
constexpr int kTxtOneByOne = 9609;
// Texts of the devices and instruments pages.
constexpr int kTxtMidiIn = 152;
constexpr int kTxtAudioOutput = 148;
constexpr int kTxtInputDevice = 146;
constexpr int kTxtMidiOut = 120;
constexpr int kTxtPitchGroup = 199;
constexpr int kTxtPercussionGroup = 201;
constexpr int kTxtVolume = 108;
constexpr int kTxtPlay = 137;
constexpr int kTxtSoundFontAdd = 11;
constexpr int kTxtRemove = 9665;
constexpr int kTxtRemoveQuestion = 4730;
constexpr int kTxtWaveFailed = 202;
constexpr int kTxtWaveFailedDetail = 203;
constexpr int kTxtSoundFontFailed = 9610;
constexpr int kTxtSoundFontFailedDetail = 9611;
constexpr int kTxtSyncGroup = 150;
constexpr int kTxtSyncDescription = 151;
constexpr int kTxtLatency = 155;
constexpr int kTxtBufferSize = 149;
constexpr int kTxtSyncBegin = 5006;
constexpr int kTxtSyncStop = 805;
constexpr int kTxtInstruments = 135;
constexpr int kTxtChannel = 127;
constexpr int kTxtBank = 126;
constexpr int kTxtLearnInstrument = 9042;
constexpr int kTxtLearnTone = 9043;
constexpr int kTxtProgram = 125;
constexpr int kTxtVelocity = 132;
constexpr int kTxtTone = 4709;
constexpr int kTxtRhythmSust = 4915;
constexpr int kTxtRhythm = 140;
constexpr int kTxtMetronome = 142;
constexpr int kTxtClaps = 144;
constexpr int kTxtWaveFile = 145;

// The layout makes the box the parent of the content, so the box owns it from here on, whatever
// parent it was created with.
QGroupBox* Group(QWidget* parent, const char* name, int title, QWidget* content)
{
    auto* box = new QGroupBox(LangQText(title), parent);
    box->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(content);
    return box;
}

// Returns the widget with its own type, so that creating, naming and storing fit in one
// expression. The names matter at run time: showEvent looks up a page's first control by its
// object name.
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

// The flash strip of the synchronisation test.
class tSyncStrip final : public QWidget {
public:
    // Keeps a reference, so the model has to outlive any painting of the strip. The form holds the
    // model as a member and passes that.
    tSyncStrip(const tProgramSettings& model, QWidget* parent) : QWidget(parent), m_model(model) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
        const tProgramSettings::tSyncSquare square = m_model.SyncSquare(height());
        // Right and Bottom are exclusive, whereas a QRect made from two points includes both
        // corners, hence the minus 1. A square from 0 to 20 paints pixels 0 to 19.
        if (square.Shown)
            painter.fillRect(QRect(QPoint(square.Left, square.Top), QPoint(square.Right - 1, square.Bottom - 1)),
                             square.Red ? QColor(255, 0, 0) : QColor(0, 128, 0));
    }

private:
    const tProgramSettings& m_model;
};

}  // namespace

namespace {
// Head of a chain of open dialogs: each form remembers the one that was current before it and puts
// it back when destroyed.
TProgramSettingsForm* g_currentSettingsForm = nullptr;
// The page the dialog showed when it last closed: opening with -1 returns to it.
int g_lastPage = 0;
constexpr int kHelpContext = 10021;
}  // namespace

TProgramSettingsForm* TProgramSettingsForm::Current() { return g_currentSettingsForm; }

// The previous form is restored only if this one is still current, so destroying a form that is
// not at the head leaves the pointer alone. The page index is read here because the tab widget, a
// child of the dialog, still exists while this body runs.
TProgramSettingsForm::~TProgramSettingsForm()
{
    if (g_currentSettingsForm == this)
        g_currentSettingsForm = m_previousCurrent;
    g_lastPage = m_pages->currentIndex();
}

// The exchange in the initializer list makes this form current and keeps the former one for the
// destructor. The pages are built here without values; the controls show the model's settings only
// after Load.
TProgramSettingsForm::TProgramSettingsForm(tCXProfiles& profiles, QWidget* parent,
                                           const tProgramSettingsDevices& devices)
    : QDialog(parent), m_model(profiles), m_previousCurrent(std::exchange(g_currentSettingsForm, this))
{
    // The devices are attached before any page is built and before Load brings in the settings.
    m_model.AttachDevices(devices);
    setObjectName("tProgramSettings");
    setModal(true);
    // The main window's font (the row captions of the instruments page with it).
    setFont(parent ? parent->font() : QFont("DejaVu Sans", 9));
    auto* layout = new QVBoxLayout(this);
    m_pages = Named(new QTabWidget(this), "PageControl1");
    m_pages->addTab(BuildEnvironment(), LangQText(kTxtEnvironment));
    m_pages->addTab(BuildAudio(), LangQText(kTxtAudio));
    m_pages->addTab(BuildDevices(), LangQText(kTxtDevices));
    m_pages->addTab(BuildInstruments(), LangQText(kTxtInstruments));
    m_pages->addTab(BuildRemote(), LangQText(kTxtRemote));
    layout->addWidget(m_pages);
    auto* buttons = new QHBoxLayout;
    auto* help = Named(new QPushButton(LangQText(kTxtHelp), this), "Button_Help");
    auto* cancel = Named(new QPushButton(LangQText(kTxtCancel), this), "Button_Cancel");
    auto* ok = Named(new QPushButton(LangQText(kTxtOk), this), "Button_Ok");
    ok->setDefault(true);
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] {
        // The services are function objects that may be unset, and calling an empty one would
        // throw, so each is tested first. Without this one the Help button does nothing.
        if (const auto& show = ProgramSettingsServices().ShowHelpTopic)
            show(kHelpContext);
    });
    if (const auto& caption = ProgramSettingsServices().Caption)
        setWindowTitle(Q(caption()));
    // MIDI learn chooses in the list that has the focus; the focus leaving
    // the program (to another window, a synthesizer's own) keeps the target.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus on another control of the dialog sets the target to kLearnNone, so a MIDI message
        // cannot change a list the user has left. The last test is for an open popup: it is a
        // separate window, which isAncestorOf does not count as inside the dialog, yet its parent
        // chain leads back to a learn list. A focus elsewhere in the program leaves the target as
        // it was.
        if (now != nullptr && (now == this || isAncestorOf(now) || LearnTargetOf(now) != kLearnNone))
            m_model.SetLearnTarget(LearnTargetOf(now));
    });
}

// Climbs from the widget through its parents until it meets a learn list, this form or the end of
// the chain. The rhythm and metronome rows each have two targets, one for the instrument list and
// one for the tone list, so the row's tag alone does not decide the result.
int TProgramSettingsForm::LearnTargetOf(const QWidget* widget) const
{
    // Looks the row up with find, which cannot add an empty entry to the map, and yields null for
    // a tag that has no widgets.
    const auto row = [this](int tag) -> const tRowWidgets* {
        const auto found = m_rowWidgets.find(tag);
        return found == m_rowWidgets.end() ? nullptr : &found->second;
    };
    const struct {
        int tag;
        bool tone;
        int target;
    } lists[] = {{kRowPiano, false, kLearnPiano},          {kRowGuitar, false, kLearnGuitar},
                 {kRowRhythmSust, false, kLearnRhythmSust}, {kRowRhythm, false, kLearnRhythm},
                 {kRowMetronome, false, kLearnMetronome},   {kRowRhythm, true, kLearnRhythmTone},
                 {kRowMetronome, true, kLearnMetronomeTone}, {kRowFirstBeat, true, kLearnFirstBeatTone}};
    // An open list's popup is a window of its own whose parent is the list.
    for (const QWidget* w = widget; w != nullptr && w != this; w = w->parentWidget())
        for (const auto& list : lists)
            if (const tRowWidgets* r = row(list.tag); r != nullptr && w == (list.tone ? r->tone : r->instrument))
                return list.target;
    return kLearnNone;
}

// Passes the message to the model and refreshes the controls only if a program or tone has
// changed. SyncDevices clears and refills the lists, so running it for a message that changed
// nothing would disturb a list in use.
void TProgramSettingsForm::HandleMidiLearn(std::uint32_t message)
{
    const tProgramSettings& model = m_model;
    const auto before = [&] {
        std::vector<int> chosen;
        // Packs program index and tone into one number per row, so a single vector comparison
        // covers both. Program index 5 with tone 38 gives 5 * 128 + 38 = 678; while the tone stays
        // within 0 to 127, two different pairs cannot give the same number.
        for (const int tag : kInstrumentRowTags)
            chosen.push_back(model.Row(tag).ProgramIndex * 128 + model.RowTone(tag));
        return chosen;
    };
    const std::vector<int> was = before();
    m_model.HandleMidiLearn(message);
    if (before() != was)
        SyncDevices();
}

// Creates the controls of the first page and connects them. Texts and ranges are fixed here; the
// language list stays empty until Sync fills it.
QWidget* TProgramSettingsForm::BuildEnvironment()
{
    auto* page = Named(new QWidget, "Environment");
    auto* grid = new QFormLayout(page);
    m_language = Named(new QComboBox(page), "ComboBox10");
    grid->addRow(LangQText(kTxtLanguage), m_language);
    auto* fontRow = new QWidget(page);
    auto* fontLayout = new QHBoxLayout(fontRow);
    fontLayout->setContentsMargins(0, 0, 0, 0);
    m_fontLabel = Named(new QLabel(fontRow), "Label12");
    auto* fontButton = Named(new QPushButton(LangQText(kTxtFontButton), fontRow), "Button3");
    fontLayout->addWidget(m_fontLabel, 1);
    fontLayout->addWidget(fontButton);
    grid->addRow(Group(page, "GroupBox_Font", kTxtFonts, fontRow));
    auto* spacingRow = new QWidget(page);
    auto* spacingLayout = new QHBoxLayout(spacingRow);
    spacingLayout->setContentsMargins(0, 0, 0, 0);
    m_spacing = Named(new QSlider(Qt::Horizontal, spacingRow), "TrackBar1");
    m_spacing->setRange(0, 3);
    // Position 0 is the relaxed end, 3 the strict end.
    spacingLayout->addWidget(Named(new QLabel(LangQText(kTxtRelaxed), spacingRow), "Label14"));
    spacingLayout->addWidget(m_spacing, 1);
    spacingLayout->addWidget(Named(new QLabel(LangQText(kTxtStrict), spacingRow), "Label13"));
    grid->addRow(Group(page, "GroupBox_RhythmNotation", kTxtRhythmNotation, spacingRow));
    m_threshold = Named(new QSpinBox(page), "Edit14");
    m_threshold->setRange(1, 100);
    m_threshold->setSuffix(" %");
    grid->addRow(LangQText(kTxtAutoNewQuestion), m_threshold);
    m_transposing = Named(new QComboBox(page), "ComboBox_TransposingInstrument");
    // The entries must stay in this order, because the list index goes to the model as it is.
    // Entry 0 reads +12, entry 12 reads 0 and entry 14 reads -2.
    for (int k = 0; k < kTransposingEntries; ++k)
        m_transposing->addItem(TransposingText(k));
    grid->addRow(LangQText(kTxtTransposing), m_transposing);
    m_primary = Named(new QComboBox(page), "ComboBox_PrimaryProfile");
    m_primary->addItems({LangQText(kTxtPianoProfile), LangQText(kTxtStringProfile)});
    grid->addRow(LangQText(kTxtPrimaryProfile), m_primary);
    m_notation = Named(new QComboBox(page), "ComboBox_NotationStyle");
    m_notation->addItems({LangQText(kTxtClassical), LangQText(kTxtJazz)});
    grid->addRow(LangQText(kTxtNotationStyle), m_notation);
    m_stringStyle = Named(new QComboBox(page), "ComboBox_StringInstStyle");
    m_stringStyle->addItems({LangQText(kTxtDarkWood), LangQText(kTxtLightWood)});
    grid->addRow(LangQText(kTxtStringStyle), m_stringStyle);
    m_updates = Named(new QCheckBox(LangQText(kTxtUpdates), page), "CheckBox_AutoCheckForUpdates");
    grid->addRow(m_updates);
    auto* reset = Named(new QPushButton(LangQText(kTxtResetTips), page), "Button_ResetTips");
    grid->addRow(reset);

    // The activated signal comes only from a choice by the user, not from setCurrentIndex or
    // clear. Lists connected this way therefore need no m_syncing test while Sync refills them.
    connect(m_language, qOverload<int>(&QComboBox::activated), this, [this](int i) { m_model.SetLanguageIndex(i); });
    connect(fontButton, &QPushButton::clicked, this, [this] {
        bool chosen = false;
        const QFont font = QFontDialog::getFont(&chosen, m_fontLabel->font(), this);
        // Cancelling the font dialog leaves the model's font untouched, whatever font getFont
        // returned.
        if (!chosen)
            return;
        // The style is a bit set: 1 bold, 2 italic, 4 underline, 8 strike-out. Bold and underlined
        // gives 5. Sync takes the same bits apart, so the two places must agree.
        m_model.ChooseFont({font.family().toStdString(), font.pointSize(),
                            (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
                                (font.strikeOut() ? 8 : 0)});
        Sync();
    });
    // Unlike activated, valueChanged also fires when Sync sets the value. There is no m_syncing
    // test in this handler or the next, so a fill hands the model back the value just read from
    // it, limited to the control's range.
    connect(m_spacing, &QSlider::valueChanged, this, [this](int v) { m_model.SetSpacingPosition(v); });
    connect(m_threshold, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) { m_model.SetThreshold(v); });
    connect(m_transposing, qOverload<int>(&QComboBox::activated), this, [this](int i) { m_model.SetTransposingIndex(i); });
    // The whole dialog is synchronised afterwards, so that settings on other pages also show what
    // the model holds once the primary profile has changed.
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
    m_soundEffects = Named(new QCheckBox(LangQText(kTxtAnswerSounds), page), "Checkbox_Soundeffects");
    grid->addRow(m_soundEffects);
    m_correct = Named(new QComboBox(page), "ComboBox_Correct");
    m_wrong = Named(new QComboBox(page), "ComboBox_Wrong");
    // Puts a sound list and a new play button side by side and returns both the row and the
    // button: the row still has to go into the form layout, and the button is connected further
    // down. The row takes 1 as stretch for the list, so the button keeps its natural width.
    const auto withPlay = [page](QComboBox* list, const char* button) {
        auto* row = new QHBoxLayout;
        row->addWidget(list, 1);
        auto* play = Named(new QPushButton(LangQText(kTxtPlay), page), button);
        row->addWidget(play);
        return std::pair{row, play};
    };
    auto [correctRow, playCorrect] = withPlay(m_correct, "SpeedButton_PlayCorrect");
    auto [wrongRow, playWrong] = withPlay(m_wrong, "SpeedButton_PlayWrong");
    grid->addRow(LangQText(kTxtRightSound), correctRow);
    grid->addRow(LangQText(kTxtWrongSound), wrongRow);
    m_autoInsert = Named(new QSpinBox(page), "Edit19");
    // The arrows move by 200, but a typed value in between, such as 750, is accepted too.
    m_autoInsert->setRange(600, 4000);
    m_autoInsert->setSingleStep(200);
    grid->addRow(LangQText(kTxtAutoInsert), m_autoInsert);

    auto* outBox = Named(new QGroupBox(LangQText(kTxtAudioOutput), page), "GroupBox_AudioOutput");
    auto* outGrid = new QFormLayout(outBox);
    m_audioOutput = Named(new QComboBox(outBox), "ComboBox_AudioOutput");
    outGrid->addRow(m_audioOutput);
    m_waveVolume = Named(new QSlider(Qt::Horizontal, outBox), "TrackBar_WaveVolume");
    m_waveVolume->setRange(0, 100);
    outGrid->addRow(LangQText(kTxtVolume), m_waveVolume);
    grid->addRow(outBox);
    auto* inBox = Named(new QGroupBox(LangQText(kTxtInputDevice), page), "GroupBox_AudioInput");
    auto* inGrid = new QFormLayout(inBox);
    m_audioInput = Named(new QComboBox(inBox), "ComboBox_AudioInput");
    inGrid->addRow(m_audioInput);
    grid->addRow(inBox);
    connect(playCorrect, &QPushButton::clicked, this, [this] { m_model.PlayCorrectSound(); });
    connect(playWrong, &QPushButton::clicked, this, [this] { m_model.PlayWrongSound(); });
    // The volume slider's value and its enabled state are read from the model again after the
    // output changes, so SyncAudio has to follow the choice.
    connect(m_audioOutput, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        m_model.ChooseAudioOutput(i);
        SyncAudio();
    });
    connect(m_audioInput, qOverload<int>(&QComboBox::activated), this, [this](int i) { m_model.ChooseAudioInput(i); });
    // Setting the slider from SyncAudio fires this signal as well; the test keeps that from
    // reaching the model as a change made by the user.
    connect(m_waveVolume, &QSlider::valueChanged, this, [this](int v) {
        if (!m_syncing)
            m_model.ChangeWaveVolume(v);
    });
    // Letting go of the slider plays the right-answer sound at the new volume.
    connect(m_waveVolume, &QSlider::sliderReleased, this, [this] { m_model.PlayCorrectSound(); });
    connect(m_soundEffects, &QCheckBox::toggled, this, [this](bool on) {
        m_model.SetSoundEffects(on);
        Sync();
    });
    connect(m_correct, qOverload<int>(&QComboBox::activated), this, [this](int i) { m_model.SetCorrectIndex(i); });
    connect(m_wrong, qOverload<int>(&QComboBox::activated), this, [this](int i) { m_model.SetWrongIndex(i); });
    connect(m_autoInsert, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) { m_model.SetAutoInsertMs(v); });
    return page;
}

// Creates the MIDI input, MIDI output and SoundFont groups and the synchronisation test. Several
// controls are created, filled and connected although they are hidden. SyncDevices and Sync write
// to them without a null test, so they cannot simply be left out.
QWidget* TProgramSettingsForm::BuildDevices()
{
    auto* page = Named(new QWidget, "Devices");
    auto* layout = new QVBoxLayout(page);

    auto* inBox = Named(new QGroupBox(LangQText(kTxtMidiIn), page), "GroupBox_MidiIn");
    auto* inGrid = new QFormLayout(inBox);
    m_midiIn = Named(new QComboBox(inBox), "ComboBox_MidiIn");
    inGrid->addRow(LangQText(kTxtInputDevice), m_midiIn);
    m_midiTranspose = Named(new QSpinBox(inBox), "Edit_TransposeMidiIn");
    m_midiTranspose->setRange(0, 127);
    m_midiTranspose->setSingleStep(5);
    inGrid->addRow(LangQText(kTxtMidiTranspose), m_midiTranspose);
    m_oneByOne = Named(new QCheckBox(LangQText(kTxtOneByOne), inBox), "CheckBox_OneByOneInput");
    inGrid->addRow(m_oneByOne);
    layout->addWidget(inBox);

    auto* outBox = Named(new QGroupBox(LangQText(kTxtMidiOut), page), "GroupBox_MidiOut");
    auto* outGrid = new QGridLayout(outBox);
    m_pitchOut = Named(new QComboBox(outBox), "ComboBox_PitchMidiOutDevice");
    m_percussionOut = Named(new QComboBox(outBox), "ComboBox_PercussionMidiOutDevice");
    m_pitchVolume = Named(new QSlider(Qt::Horizontal, outBox), "TrackBar_PitchVolume");
    m_percussionVolume = Named(new QSlider(Qt::Horizontal, outBox), "TrackBar_PercussionVolume");
    m_pitchPlay = Named(new QPushButton(LangQText(kTxtPlay), outBox), "SpeedButton_PitchPlay");
    m_percussionPlay = Named(new QPushButton(LangQText(kTxtPlay), outBox), "SpeedButton_PercussionPlay");
    for (QSlider* s : {m_pitchVolume, m_percussionVolume})
        s->setRange(0, 100);
    outGrid->addWidget(new QLabel(LangQText(kTxtPitchGroup), outBox), 0, 0);
    outGrid->addWidget(m_pitchOut, 0, 1);
    outGrid->addWidget(m_pitchPlay, 0, 2);
    outGrid->addWidget(new QLabel(LangQText(kTxtVolume), outBox), 1, 0);
    outGrid->addWidget(m_pitchVolume, 1, 1);
    m_percussionSame = Named(new QCheckBox(LangQText(kTxtPercussionSame), outBox), "CheckBox_Percussion");
    outGrid->addWidget(m_percussionSame, 2, 0, 1, 3);
    outGrid->addWidget(new QLabel(LangQText(kTxtPercussionGroup), outBox), 3, 0);
    outGrid->addWidget(m_percussionOut, 3, 1);
    outGrid->addWidget(m_percussionPlay, 3, 2);
    outGrid->addWidget(new QLabel(LangQText(kTxtVolume), outBox), 4, 0);
    outGrid->addWidget(m_percussionVolume, 4, 1);
    // The per-output latencies exist but the page does not show them.
    for (int i = 0; i < 2; ++i) {
        auto* label = Named(new QLabel(LangQText(kTxtLatency), outBox), i == 0 ? "Label_PitchLatency" : "Label_PercussionLatency");
        // A reference to the member pointer, so that one loop body fills both members. Pass 0
        // makes the pitch output's box in grid row 1, pass 1 the percussion output's box in row 4,
        // next to the volume each belongs to.
        QSpinBox*& edit = i == 0 ? m_pitchLatency : m_percussionLatency;
        edit = Named(new QSpinBox(outBox), i == 0 ? "Edit_PitchLatency" : "Edit_PercussionLatency");
        edit->setRange(0, tProgramSettings::kMaxLatency);
        edit->setSingleStep(5);
        outGrid->addWidget(label, i == 0 ? 1 : 4, 2);
        outGrid->addWidget(edit, i == 0 ? 1 : 4, 3);
        label->setVisible(false);
        edit->setVisible(false);
        // The index is captured by value because the loop variable is gone when the signal
        // arrives. The test stops SyncDevices, which sets this box itself, from starting another
        // SyncDevices through this handler.
        connect(edit, qOverload<int>(&QSpinBox::valueChanged), this, [this, i](int ms) {
            if (m_syncing)
                return;
            m_model.SetLatency(i, ms);
            SyncDevices();
        });
    }
    m_sendNoteOff = Named(new QCheckBox(LangQText(kTxtSendNoteOff), outBox), "CheckBox_SendNoteOff");
    outGrid->addWidget(m_sendNoteOff, 5, 0, 1, 3);
    outGrid->setColumnStretch(1, 1);
    layout->addWidget(outBox);

    auto* fontBox = Named(new QGroupBox(LangQText(kTxtSoundFontAdd), page), "GroupBox_Soundfont");
    auto* fontRow = new QHBoxLayout(fontBox);
    m_soundFonts = Named(new QComboBox(fontBox), "ComboBox_SoundFonts");
    m_soundFontAdd = Named(new QPushButton(LangQText(kTxtSoundFontAdd) + "...", fontBox), "Button_SoundFontAdd");
    m_soundFontRemove = Named(new QPushButton(LangQText(kTxtRemove), fontBox), "Button_SoundFontRemove");
    fontRow->addWidget(m_soundFonts, 1);
    fontRow->addWidget(m_soundFontAdd);
    fontRow->addWidget(m_soundFontRemove);
    // The on/off switch of the chosen SoundFont exists but the page does not show it.
    m_soundFontSettings = Named(new QPushButton(fontBox), "Button_SoundFontSettings");
    m_soundFontSettings->setVisible(false);
    fontRow->addWidget(m_soundFontSettings);
    // The buffer size list exists but the page does not show it.
    auto* bufferLabel = Named(new QLabel(LangQText(kTxtBufferSize), fontBox), "Label_BufferSize");
    m_bufferSize = Named(new QComboBox(fontBox), "ComboBox_BufferSize");
    // The position in kBufferSizes is what the model receives, so the list has to hold the sizes
    // in the same order and without gaps.
    for (int frames : kBufferSizes)
        m_bufferSize->addItem(QString::number(frames));
    bufferLabel->setVisible(false);
    m_bufferSize->setVisible(false);
    fontRow->addWidget(bufferLabel);
    fontRow->addWidget(m_bufferSize);
    // currentIndexChanged also fires for changes made by code. Connecting after the entries are
    // added keeps the first addItem, which selects entry 0, from reaching the model, and the
    // m_syncing test does the same for later fills.
    connect(m_bufferSize, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (!m_syncing)
            m_model.SetBufferSizeIndex(index);
    });
    layout->addWidget(fontBox);

    // The synchronisation test exists but the dialog does not show it.
    m_syncGroup = Named(new QGroupBox(LangQText(kTxtSyncGroup), page), "GroupBox_SoundCardDelay");
    auto* syncLayout = new QGridLayout(m_syncGroup);
    auto* syncText = Named(new QLabel(LangQText(kTxtSyncDescription), m_syncGroup), "Label_SyncRhythmsDescription");
    syncText->setWordWrap(true);
    syncLayout->addWidget(syncText, 0, 0, 1, 3);
    syncLayout->addWidget(Named(new QLabel(LangQText(kTxtLatency), m_syncGroup), "Label_Delay"), 1, 0);
    m_syncDelay = Named(new QSpinBox(m_syncGroup), "Edit_SoundCardDelay");
    m_syncDelay->setRange(0, 600);
    m_syncDelay->setSingleStep(5);
    syncLayout->addWidget(m_syncDelay, 1, 1);
    m_syncButton = Named(new QPushButton(LangQText(kTxtSyncBegin), m_syncGroup), "Button_SyncBegin");
    syncLayout->addWidget(m_syncButton, 1, 2);
    m_syncStrip = Named(new tSyncStrip(m_model, m_syncGroup), "PaintBox_Sync");
    // The strip passes its height to SyncSquare when it paints, so the fixed 20 pixels also go
    // into the size or place of the flash square.
    m_syncStrip->setFixedSize(128, 20);
    syncLayout->addWidget(m_syncStrip, 2, 0, 1, 3);
    m_syncGroup->setVisible(false);
    layout->addWidget(m_syncGroup);
    layout->addStretch();

    connect(m_midiIn, qOverload<int>(&QComboBox::activated), this, [this](int i) { m_model.ChooseMidiInput(i); });
    connect(m_midiTranspose, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) { m_model.SetMidiInTranspose(v); });
    // Choosing an output can affect the instrument rows, the volumes and the play buttons, which
    // are read from the model again by the full Sync.
    connect(m_pitchOut, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        m_model.ChoosePitchOutput(i);
        Sync();
    });
    connect(m_percussionOut, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        m_model.ChoosePercussionOutput(i);
        Sync();
    });
    connect(m_pitchVolume, &QSlider::valueChanged, this, [this](int v) {
        if (!m_syncing)
            m_model.ChangePitchVolume(v);
    });
    connect(m_percussionVolume, &QSlider::valueChanged, this, [this](int v) {
        if (!m_syncing)
            m_model.ChangePercussionVolume(v);
    });
    // Sync and SyncDevices set this box from the model. Without the test, that would count as a
    // click and start a second Sync inside the first.
    connect(m_percussionSame, &QCheckBox::toggled, this, [this](bool on) {
        if (m_syncing)
            return;
        m_model.PercussionSameClicked(on);
        Sync();
    });
    connect(m_sendNoteOff, &QCheckBox::toggled, this, [this](bool on) { m_model.SetSendNoteOff(on); });
    connect(m_oneByOne, &QCheckBox::toggled, this, [this](bool on) { m_model.SetOneByOne(on); });
    connect(m_soundFonts, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        m_model.ChooseSoundFont(i);
        Sync();
    });
    connect(m_soundFontSettings, &QPushButton::clicked, this, [this] {
        m_model.ToggleSoundFont();
        SyncDevices();
    });
    connect(m_soundFontAdd, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, LangQText(kTxtSoundFontAdd), QString(), "SoundFonts 2 (*.sf2)");
        // An empty name means the file dialog was cancelled; the model is not called then.
        if (file.isEmpty())
            return;
        // A refused file is reported in a message box. Sync runs in either case, so the SoundFont
        // list shows what the model now holds.
        if (!m_model.AddSoundFont(file.toStdString()))
            QMessageBox::information(this, LangQText(kTxtSoundFontFailed), LangQText(kTxtSoundFontFailedDetail));
        Sync();
    });
    connect(m_soundFontRemove, &QPushButton::clicked, this, [this] {
        const int i = m_model.SoundFontIndex();
        // A negative index means no SoundFont is chosen. Returning here also protects the list
        // access below, where the cast would turn -1 into a huge index.
        if (i < 0)
            return;
        // The name is copied out of the list for the question, so the text does not depend on the
        // list staying unchanged while the message box is open.
        const std::string name = m_model.SoundFontList()[static_cast<std::size_t>(i)].first;
        if (QMessageBox::question(this, windowTitle(), Q(SafeFormat(LangText(kTxtRemoveQuestion), {name}))) != QMessageBox::Yes)
            return;
        m_model.RemoveSoundFont();
        Sync();
    });
    connect(m_pitchPlay, &QPushButton::clicked, this, [this] { m_model.PlayPitchDemo(); });
    connect(m_percussionPlay, &QPushButton::clicked, this, [this] { m_model.PlayPercussionDemo(); });
    connect(m_syncButton, &QPushButton::clicked, this, [this] {
        // The delay is handed over before the test is started or stopped, so the model works with
        // the number the user sees. SyncDevices then gives the button its matching text.
        m_model.SetSyncDelay(m_syncDelay->value());
        m_model.SyncBeginClick();
        SyncDevices();
    });
    connect(m_syncDelay, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) { m_model.SetSyncDelay(v); });
    return page;
}

// Builds the pitch and percussion groups from tables, one table row per instrument line. The
// widgets of a line are stored in m_rowWidgets under the row's tag, and the handlers pass the same
// tag to the model, so the tag links a line on screen with its settings.
QWidget* TProgramSettingsForm::BuildInstruments()
{
    auto* page = Named(new QWidget, "Instruments");
    auto* layout = new QVBoxLayout(page);
    const auto channelList = [](QWidget* parent, const char* name) {
        auto* box = Named(new QComboBox(parent), name);
        // Shown as 1 to 16 but handled by index: picking channel 10 sends 9 to ChooseChannel, and
        // SyncDevices sets the index from row.Channel in the same way.
        for (int c = 1; c <= 16; ++c)
            box->addItem(QString::number(c));
        return box;
    };
    // The names are converted once and shared by the three tone lists. Their order fixes the index
    // passed to ChooseTone.
    const QStringList drums = [] {
        QStringList lines;
        for (const std::string& line : tProgramSettings::DrumNames())
            lines << Q(line);
        return lines;
    }();
    // A null channel name means the line has no channel, bank or instrument list, and a null tone
    // name means it has no tone list. The matching pointers in m_rowWidgets then stay null, which
    // SyncDevices tests before using them.
    struct RowSpec {
        int tag;
        const char* label;
        int text;
        const char* channel;
        const char* bank;
        const char* instrument;
        const char* velocity;
        const char* tone;
        const char* play;
    };
    const RowSpec pitchRows[] = {
        {kRowPiano, "Label_Piano", kTxtPianoProfile, "ComboBox_PianoChannel", "ComboBox_PianoBank",
         "ComboBox_PianoInstrument", "Edit_PianoVelocity", nullptr, "SpeedButton_PianoPlay"},
        {kRowGuitar, "Label_Guitar", kTxtStringProfile, "ComboBox_GuitarChannel", "ComboBox_GuitarBank",
         "ComboBox_GuitarInstrument", "Edit_GuitarVelocity", nullptr, "SpeedButton_GuitarPlay"},
        {kRowRhythmSust, "Label_RhythmSust", kTxtRhythmSust, "ComboBox_RhythmSustChannel", "ComboBox_RhythmSustBank",
         "ComboBox_RhythmSustInstrument", "Edit_RhythmSustVelocity", nullptr, "SpeedButton_RhythmSustPlay"},
    };
    const RowSpec percussionRows[] = {
        {kRowRhythm, "Label_Rhythm", kTxtRhythm, "ComboBox_RhythmChannel", "ComboBox_RhythmBank",
         "ComboBox_RhythmInstrument", "Edit_RhythmVelocity", "ComboBox_RhythmTone", "SpeedButton_RhythmPlay"},
        {kRowMetronome, "Label_Metronome", kTxtMetronome, "ComboBox_MetronomeChannel", "ComboBox_MetronomeBank",
         "ComboBox_MetronomeInstrument", "Edit_Metronome2Velocity", "ComboBox_Metronome2Tone",
         "SpeedButton_Metronome2Play"},
        {kRowFirstBeat, "Label_Metronome1", kTxtMetronome, nullptr, nullptr, nullptr, "Edit_Metronome1Velocity",
         "ComboBox_Metronome1Tone", "SpeedButton_Metronome1Play"},
    };
    // Creates one group box with a title row and a line for each table entry. Columns 1 to 4 hold
    // channel, bank, program and velocity, column 5 the tone and column 6 the play button. A line
    // without some of these leaves its cells empty, so the others stay aligned.
    const auto buildGroup = [&](const char* name, std::span<const RowSpec> rows, bool percussion) {
        auto* box = Named(new QGroupBox(page), name);
        auto* grid = new QGridLayout(box);
        const int titles[] = {kTxtChannel, kTxtBank, kTxtProgram, kTxtVelocity};
        for (int c = 0; c < 4; ++c)
            grid->addWidget(new QLabel(LangQText(titles[c]), box), 0, c + 1);
        if (percussion)
            grid->addWidget(new QLabel(LangQText(kTxtTone), box), 0, 5);
        int line = 1;
        for (const RowSpec& r : rows) {
            // Creates the entry for this tag. The reference is used only while the line is built;
            // the handlers capture the tag instead.
            tRowWidgets& w = m_rowWidgets[r.tag];
            QString caption = LangQText(r.text);
            // Both metronome lines use the same text number, and the added (1) tells the
            // first-beat line from the other.
            if (r.tag == kRowFirstBeat)
                caption += " (1)";
            w.label = Named(new QLabel(caption, box), r.label);
            grid->addWidget(w.label, line, 0);
            if (r.channel) {
                w.channel = channelList(box, r.channel);
                w.bank = Named(new QComboBox(box), r.bank);
                w.bank->setEditable(true);
                w.instrument = Named(new QComboBox(box), r.instrument);
                w.instrument->setMinimumContentsLength(18);
                w.instrument->setToolTip(LangQText(kTxtLearnInstrument));
                grid->addWidget(w.channel, line, 1);
                grid->addWidget(w.bank, line, 2);
                grid->addWidget(w.instrument, line, 3);
                // A plain copy for the lambdas. The table entry behind r is a local of this
                // function and no longer exists when a signal arrives.
                const int tag = r.tag;
                connect(w.channel, qOverload<int>(&QComboBox::activated), this, [this, tag](int i) {
                    m_model.ChooseChannel(tag, i);
                    SyncDevices();
                });
                // The bank list is editable, so the text is passed on rather than an index: the
                // user may enter a bank that is not in the list. The refill afterwards shows the
                // bank text and programs the model settled on.
                connect(w.bank, &QComboBox::textActivated, this, [this, tag](const QString& text) {
                    m_model.ChooseBankText(tag, text.toStdString());
                    SyncDevices();
                });
                connect(w.instrument, qOverload<int>(&QComboBox::activated), this, [this, tag](int i) {
                    m_model.ChooseProgram(tag, i);
                });
            }
            w.velocity = Named(new QSpinBox(box), r.velocity);
            w.velocity->setRange(0, 127);
            w.velocity->setSingleStep(5);
            grid->addWidget(w.velocity, line, 4);
            const int tag = r.tag;
            // SyncDevices sets the velocity of each line. The test keeps those writes from going
            // back to the model as input.
            connect(w.velocity, qOverload<int>(&QSpinBox::valueChanged), this, [this, tag](int v) {
                if (!m_syncing)
                    m_model.SetRowVelocity(tag, v);
            });
            if (r.tone) {
                w.tone = Named(new QComboBox(box), r.tone);
                w.tone->addItems(drums);
                w.tone->setToolTip(LangQText(kTxtLearnTone));
                grid->addWidget(w.tone, line, 5);
                connect(w.tone, qOverload<int>(&QComboBox::activated), this, [this, tag](int i) {
                    m_model.ChooseTone(tag, i);
                });
            }
            w.play = Named(new QPushButton(LangQText(kTxtPlay), box), r.play);
            grid->addWidget(w.play, line, 6);
            // Pressed and released are used in place of clicked, so that the model is told of both
            // ends of the hold: PlayDown when the button goes down and PlayUp when it comes up.
            connect(w.play, &QPushButton::pressed, this, [this, tag] { m_model.PlayDown(tag); });
            connect(w.play, &QPushButton::released, this, [this, tag] { m_model.PlayUp(tag); });
            ++line;
        }
        grid->setColumnStretch(3, 1);
        return box;
    };
    m_pitchGroup = buildGroup("GroupBox_Pitch", pitchRows, false);
    m_percussionGroup = buildGroup("GroupBox_Percussion", percussionRows, true);
    m_programChangeBox = Named(new QCheckBox(LangQText(kTxtProgramChange), m_pitchGroup), "CheckBox_PitchProgramChange");
    // The cast is valid because buildGroup gives its box a QGridLayout. Row 4 is the first free
    // one, after the titles in row 0 and three instrument lines in rows 1 to 3; a fourth line in
    // either table would collide with what is added here.
    static_cast<QGridLayout*>(m_pitchGroup->layout())->addWidget(m_programChangeBox, 4, 0, 1, 7);
    auto* clapRow = new QHBoxLayout;
    clapRow->addWidget(new QLabel(LangQText(kTxtClaps), m_percussionGroup));
    m_userClap = Named(new QComboBox(m_percussionGroup), "ComboBox_UserClapInstr");
    // The order is part of the logic: SyncDevices shows the wave file list and its play button
    // when the model reports 1, the second entry.
    m_userClap->addItems({LangQText(kTxtRhythm), LangQText(kTxtWaveFile), LangQText(ProgramSettingsText::kTxtNoSound)});
    clapRow->addWidget(m_userClap);
    m_rhythmWave = Named(new QComboBox(m_percussionGroup), "ComboBox_RhythmWavefile");
    clapRow->addWidget(m_rhythmWave, 1);
    m_rhythmWavePlay = Named(new QPushButton(LangQText(kTxtPlay), m_percussionGroup), "SpeedButton_RhythmWavePlay");
    clapRow->addWidget(m_rhythmWavePlay);
    connect(m_rhythmWavePlay, &QPushButton::pressed, this, [this] { m_model.PlayWaveDown(true); });
    connect(m_rhythmWavePlay, &QPushButton::released, this, [this] { m_model.PlayWaveUp(); });
    static_cast<QGridLayout*>(m_percussionGroup->layout())->addLayout(clapRow, 4, 0, 1, 7);
    layout->addWidget(m_pitchGroup);
    layout->addWidget(m_percussionGroup);
    layout->addStretch();
    // The box decides whether program changes are sent, and SyncDevices reads that back to enable
    // or disable the instrument lists. The test stops its own setChecked from coming back here.
    connect(m_programChangeBox, &QCheckBox::toggled, this, [this](bool on) {
        if (m_syncing)
            return;
        m_model.SetProgramChange(on);
        SyncDevices();
    });
    connect(m_userClap, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        m_model.SetUserClapInstrument(i);
        SyncDevices();
    });
    connect(m_rhythmWave, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        // False means the model could not use the chosen wave file, and the user is told so.
        if (!m_model.RhythmWaveChanged(i))
            QMessageBox::information(this, windowTitle(), LangQText(kTxtWaveFailed) + "\n\n" + LangQText(kTxtWaveFailedDetail));
    });
    return page;
}

// Builds the list of remote functions and three spin boxes that float over its selected line. The
// boxes are shared by all lines: SyncRemote moves them to the current line and loads its channel,
// message type and value.
QWidget* TProgramSettingsForm::BuildRemote()
{
    auto* page = Named(new QWidget, "TabSheet3");
    auto* layout = new QVBoxLayout(page);
    m_remoteOn = Named(new QCheckBox(LangQText(kTxtRemote), page), "CheckBox_RemoteControl");
    layout->addWidget(m_remoteOn);
    m_remoteList = Named(new QTreeWidget(page), "CheckListBox1");
    m_remoteList->setRootIsDecorated(false);
    m_remoteList->setColumnCount(4);
    // The first column has no title. The other three take consecutive text numbers starting at
    // kTxtRemoteChannelTitle, so those texts have to stay together in the language file.
    m_remoteList->setHeaderLabels({QString(), LangQText(ProgramSettingsText::kTxtRemoteChannelTitle),
                                   LangQText(ProgramSettingsText::kTxtRemoteChannelTitle + 1),
                                   LangQText(ProgramSettingsText::kTxtRemoteChannelTitle + 2)});
    m_remoteList->header()->setSectionsClickable(false);
    for (int entry = 1; entry <= kRemoteFunctions; ++entry) {
        auto* item = new QTreeWidgetItem(m_remoteList);
        // Entries count from 1. Entry 1 has a text of its own and the rest come from the table at
        // entry - 2, so entry 7 reads the last of its six numbers; kRemoteFunctions must not
        // exceed 7 unless the table grows.
        item->setText(0, entry == 1 ? LangQText(kTxtNewQuestion) : LangQText(kTxtRemoteEntries[entry - 2]));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setSizeHint(0, QSize(0, kRemoteLineHeight));   // room for the up-downs
    }
    m_remoteList->setColumnWidth(0, 170);
    m_remoteList->setColumnWidth(1, 70);
    m_remoteList->setColumnWidth(2, 110);
    layout->addWidget(m_remoteList);
    // The up-downs stand on the selected line, each at the right end of its column.
    const char* names[3] = {"UpDown_RemoteChannel", "UpDown_RemoteMsgType", "UpDown_RemoteValue"};
    const int maxima[3] = {16, 2, 127};
    for (int i = 0; i < 3; ++i) {
        // The viewport is the parent, not the list, because SyncRemote places the boxes in
        // viewport coordinates.
        m_remoteEdit[i] = Named(new QSpinBox(m_remoteList->viewport()), names[i]);
        m_remoteEdit[i]->setRange(0, maxima[i]);
        // Channel and message type run round from their highest value to 0 and back; the value
        // column stops at 0 and 127.
        m_remoteEdit[i]->setWrapping(i < 2);
        m_remoteEdit[i]->hide();
        // The model takes steps, not values, so the handler works out the distance from the number
        // last shown. A channel going from 3 to 4 gives 1, and wrapping from 16 to 0 gives -16.
        // SyncRemote then shows what the model made of the step and stores the new starting point
        // for the next one.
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
    connect(m_remoteOn, &QCheckBox::toggled, this, [this](bool on) {
        if (m_syncing)
            return;
        m_model.RemoteControlClick(on);
        SyncRemote();
    });
    // The signal also comes when SyncRemote writes the texts of columns 1 to 3, so both the flag
    // and the column are tested. Rows count from 0 and the model's entries from 1, hence the + 1.
    connect(m_remoteList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (!m_syncing && column == 0)
            m_model.SetEntryChecked(m_remoteList->indexOfTopLevelItem(item) + 1, item->checkState(0) == Qt::Checked);
    });
    // A new current line needs the spin boxes moved to it and loaded with its code, or they would
    // go on showing the former line's values.
    connect(m_remoteList, &QTreeWidget::currentItemChanged, this, [this] { SyncRemote(); });
    return page;
}

// The row number of the current line, counted from 0, serves as the model's code index. -1 means
// no line is current, and callers must test for it before using the result.
int TProgramSettingsForm::SelectedCode() const
{
    QTreeWidgetItem* item = m_remoteList->currentItem();
    return item ? m_remoteList->indexOfTopLevelItem(item) : -1;
}

// Fills the model first and the controls from it at the end. A negative page reopens the one shown
// when a settings form was last destroyed, and a page beyond the last tab leaves the current tab
// as it is.
void TProgramSettingsForm::Load(const tProgramSettingsRec& settings, int page)
{
    m_model.LoadSettings(settings);
    if (page < 0)
        page = g_lastPage;
    if (page >= 0 && page < m_pages->count())
        m_pages->setCurrentIndex(page);
    Sync();
}

// Copies the whole model into the controls. The lists are cleared and refilled before their index
// is set, because clearing a list drops its selection. The three partial methods come last, after
// the flag is lowered, since each raises it again for its own part.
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
    m_sendNoteOff->setChecked(m_model.SendNoteOff());
    m_bufferSize->setCurrentIndex(m_model.BufferSizeIndex());
    m_oneByOne->setChecked(m_model.OneByOne());
    m_remoteOn->setChecked(m_model.RemoteControl());
    // Relies on BuildRemote having created one line for each of the kRemoteFunctions entries;
    // topLevelItem would return null for a missing line.
    for (int entry = 1; entry <= kRemoteFunctions; ++entry)
        m_remoteList->topLevelItem(entry - 1)->setCheckState(0, m_model.EntryChecked(entry) ? Qt::Checked : Qt::Unchecked);
    m_syncing = false;
    SyncDevices();
    SyncAudio();
    SyncRemote();
}

// Refreshes the devices and instruments pages from the model. It lowers m_syncing at the end
// instead of restoring it, so it should not be called in the middle of another fill that still
// needs the flag.
void TProgramSettingsForm::SyncDevices()
{
    m_syncing = true;
    // Shows the first member of each pair. An index of -1 leaves the list with nothing selected.
    const auto fill = [](QComboBox* box, const auto& list, int index) {
        box->clear();
        for (const auto& entry : list)
            box->addItem(Q(entry.first));
        box->setCurrentIndex(index);
    };
    fill(m_midiIn, m_model.MidiInputs(), m_model.MidiInIndex());
    fill(m_pitchOut, m_model.PitchOutputs(), m_model.PitchIndex());
    fill(m_percussionOut, m_model.PercussionOutputs(), m_model.PercussionIndex());
    fill(m_soundFonts, m_model.SoundFontList(), m_model.SoundFontIndex());
    // One pitch output for both makes the separate percussion settings pointless, so its output,
    // volume and latency are disabled but still show their values.
    const bool same = m_model.PercussionSameAsPitch();
    m_percussionSame->setChecked(same);
    m_percussionOut->setEnabled(!same);
    m_percussionVolume->setEnabled(!same);
    m_percussionLatency->setEnabled(!same);
    // The model may hold a larger latency than the box allows; the value is limited for display.
    m_pitchLatency->setValue(std::min(m_model.Latency(0), tProgramSettings::kMaxLatency));
    m_percussionLatency->setValue(std::min(m_model.Latency(1), tProgramSettings::kMaxLatency));
    m_pitchVolume->setValue(m_model.PitchVolume());
    m_percussionVolume->setValue(m_model.PercussionVolume());
    m_pitchPlay->setEnabled(m_model.PitchPlayEnabled());
    m_percussionPlay->setEnabled(m_model.PercussionPlayEnabled());
    m_soundFontRemove->setEnabled(m_model.SoundFontRemoveEnabled());
    m_soundFontSettings->setEnabled(m_model.SoundFontSettingsEnabled());
    m_pitchGroup->setTitle(Q(m_model.PitchGroupCaption()));
    m_percussionGroup->setTitle(Q(m_model.PercussionGroupCaption()));
    m_programChangeBox->setChecked(m_model.ProgramChange());
    m_programChangeBox->setVisible(m_model.PitchProgramChangeShown() || m_model.PercussionProgramChangeShown());
    for (auto& [tag, w] : m_rowWidgets) {
        const tInstrumentRow& row = m_model.Row(tag);
        // The first-beat line has no channel, bank or instrument list, so this whole block is
        // skipped for it.
        if (w.channel) {
            const bool pitch = tag == kRowPiano || tag == kRowGuitar || tag == kRowRhythmSust;
            w.channel->setCurrentIndex(row.Channel);
            w.bank->clear();
            for (const std::string& b : row.Banks)
                w.bank->addItem(Q(b));
            // Comes after the refill, because clearing and adding entries changes the edit line of
            // an editable list. Setting the text directly also shows a bank that is not among the
            // entries.
            w.bank->setEditText(Q(row.BankText));
            w.bank->setVisible(pitch ? m_model.PitchBanksShown() : m_model.PercussionBanksShown());
            w.instrument->clear();
            for (const tNamedValue& p : row.Programs)
                w.instrument->addItem(Q(p.text), p.value);
            w.instrument->setCurrentIndex(row.ProgramIndex);
            w.instrument->setEnabled(m_model.RowSendsProgramChange(tag));
        }
        w.velocity->setValue(m_model.RowVelocity(tag));
        if (w.tone)
            w.tone->setCurrentIndex(m_model.RowTone(tag));
        // A line whose output is null has nothing to play on, so its button is disabled.
        w.play->setEnabled(m_model.RowOutput(tag) != nullptr);
    }
    // An empty caption means the model names no instrument of its own, and the label keeps the
    // text it has.
    if (!m_model.GuitarCaption().empty())
        m_rowWidgets[kRowGuitar].label->setText(Q(m_model.GuitarCaption()));
    m_userClap->setCurrentIndex(m_model.UserClapInstrument());
    m_rhythmWave->clear();
    for (const std::string& w : m_model.RhythmWaves())
        m_rhythmWave->addItem(Q(w));
    m_rhythmWave->setCurrentIndex(m_model.RhythmWaveIndex());
    m_rhythmWave->setVisible(m_model.UserClapInstrument() == 1);
    m_rhythmWavePlay->setVisible(m_model.UserClapInstrument() == 1);
    m_syncButton->setText(LangQText(m_model.SyncRunning() ? kTxtSyncStop : kTxtSyncBegin));
    // Asks for a repaint, in which the strip fetches the flash square from the model; this is how
    // SyncTestBeat makes a new square visible.
    m_syncStrip->update();
    m_syncing = false;
}

void TProgramSettingsForm::SyncAudio()
{
    // Keeps the flag's former value and restores it at the end, so a call made during another fill
    // does not lower the flag too early.
    const bool wasSyncing = std::exchange(m_syncing, true);
    const auto fill = [](QComboBox* box, const std::vector<std::string>& names, int index) {
        box->clear();
        for (const std::string& name : names)
            box->addItem(Q(name));
        box->setCurrentIndex(index);
    };
    fill(m_audioOutput, m_model.AudioOutputs(), m_model.AudioOutputIndex());
    fill(m_audioInput, m_model.AudioInputs(), m_model.AudioInputIndex());
    m_waveVolume->setValue(m_model.WaveVolume());
    m_waveVolume->setEnabled(m_model.WaveVolumeEnabled());
    m_syncing = wasSyncing;
}

// Gives a beat of the synchronisation test to the model and then refreshes the page, which updates
// the flash strip and the text of the start and stop button.
void TProgramSettingsForm::SyncTestBeat(int value)
{
    m_model.SyncTestBeat(value);
    SyncDevices();
}

// Writes the three text columns of every remote line, then places the spin boxes on the current
// line. They appear only when remote control is on and a line is current; otherwise they are
// hidden and keep their old values, which the handler does not use without a selected line.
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
        // These three numbers are the starting point from which the spin box handler measures its
        // next step, so they must match what the boxes are set to below.
        m_remoteShown[0] = r.channel;
        m_remoteShown[1] = r.type;
        m_remoteShown[2] = r.data1;
        const QRect line = m_remoteList->visualItemRect(m_remoteList->topLevelItem(code));
        for (int i = 0; i < 3; ++i) {
            m_remoteEdit[i]->setValue(m_remoteShown[i]);
            const int column = i + 1;
            // The right edge of the column in viewport coordinates. With a column starting at 170
            // and 70 wide it is 240, and a box 50 wide is placed from 190 to 240, leaving the text
            // on the left visible.
            const int right = m_remoteList->header()->sectionViewportPosition(column) +
                              m_remoteList->header()->sectionSize(column);
            // Within the line, so that the lines above and below stay readable.
            const int width = m_remoteEdit[i]->sizeHint().width();
            m_remoteEdit[i]->setGeometry(right - width, line.top(), width, line.height());
            m_remoteEdit[i]->raise();
        }
    }
    for (QSpinBox* edit : m_remoteEdit)
        edit->setVisible(editing);
    m_syncing = false;
}

// Without full keyboard access, or when that service is unset, the focus goes to the control named
// for the current page. The bounds test covers pages with no entry in the name table, and a name
// that is not found changes nothing. FormShow tells the model last, when the focus is already
// settled.
void TProgramSettingsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const auto& fullAccess = ProgramSettingsServices().FullKeyboardAccess;
    const int page = m_pages->currentIndex();
    if (!(fullAccess && fullAccess()) && page >= 0 && page < static_cast<int>(std::size(kProgramSettingsFocus)))
        if (QWidget* first = findChild<QWidget*>(kProgramSettingsFocus[page]))
            first->setFocus();
    m_model.FormShow();
}

// The model hears of the hiding first, and SyncDevices then shows the state that leaves behind,
// before the base class handles the event.
void TProgramSettingsForm::hideEvent(QHideEvent* event)
{
    m_model.FormHide();
    SyncDevices();
    QDialog::hideEvent(event);
}

// Runs the dialog from start to end on the caller's settings. They are written only after OK; on
// Cancel they stay unchanged and the result is false. The form is a local object, so its
// destructor notes the last page and restores the previous current form on both ways out.
bool ShowProgramSettings(tCXProfiles& profiles, tProgramSettingsRec& settings, int page, QWidget* parent)
{
    TProgramSettingsForm form(profiles, parent);
    form.Load(settings, page);
    if (form.exec() != QDialog::Accepted)
        return false;
    form.Store(settings);
    return true;
}
