/*
 * Builds the song editor window and keeps it in step with its model. A user's action goes from a
 * widget through the connections to m_model, and most handlers then call SyncControls, which
 * copies the model's fields back into the widgets. The model reaches the staff, the edit manager
 * and the note toolbar through the ISongEditorView overrides. The panels must be built before
 * Connect and the first SyncControls, since both use the widgets without checking for null. The
 * editor host makes a window for one edit, restores its rectangle and zoom, runs it and stores
 * both again.
 */
#include "courses/ui/songeditorform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/languages.h"
#include "core/programsettings.h"
#include "core/ui/langqtext.h"
#include "core/ui/pictures.h"
#include "core/userstore.h"
#include "courses/song.h"
#include "courses/songplayer.h"
#include "courses/ui/songviewerform.h"
#include "instruments/ui/imagesets.h"
#include "instruments/ui/notetoolbar.h"
#include "instruments/ui/staff.h"
#include "music/voicelists.h"
#include "platform/langtexts.h"

namespace {

constexpr int kHelpContext = 10081;
// The rectangle is read and written under this one entry, so both ends of EditSong must use the
// same number.
constexpr int kEditorRectEntry = 9;
constexpr int kZoomSetting = 0;

// The note actions in the order of the main window's note toolbar and its
// image list: object name and a glyph while no picture is there.
struct tNoteActionSpec {
    const char* name;
    const char* glyph;
};
// The position in this table is the contract: BuildToolbar stores the actions at the same index
// and picks the icon by it, and BindNoteActions addresses them by fixed numbers. Moving an entry
// means changing those numbers and the image list as well.
constexpr tNoteActionSpec kNoteActions[19] = {
    {"Action_Note_Rubber", "\u2715"},       {"Action_Note_whole", "\U0001D15D"},
    {"Action_Note_half", "\U0001D15E"},     {"Action_Note_quarter", "\u2669"},
    {"Action_Note_eighth", "\u266A"},       {"Action_Note_Sixteenth", "\U0001D161"},
    {"Action_Note_32th", "\U0001D162"},     {"Action_Note_RestToggle", "\U0001D13D"},
    {"Action_Note_DotToggle", "\u00B7"},    {"Action_Note_TripletToggle", "3"},
    {"Action_Note_QuintupletToggle", "5"},  {"Action_Note_SeptupletToggle", "7"},
    {"Action_Note_Tied", "\u2040"},         {"Action_Note_Doubleflat", "\u266D\u266D"},
    {"Action_Note_Flat", "\u266D"},         {"Action_Note_Natural", "\u266E"},
    {"Action_Note_Sharp", "\u266F"},        {"Action_Note_Doublesharp", "\U0001D12A"},
    {"Action_Note_MouseAccidentals", "\u00B1"},
};

// Some texts (the composer's) are loaded with their colon already.
QString Colon(int id)
{
    const QString text = LangQText(id);
    return text.endsWith(':') ? text : text + ":";
}

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QComboBox* NamedCombo(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    return box;
}

void SetItems(QComboBox& box, const std::vector<std::string>& items)
{
    box.clear();
    for (const std::string& item : items)
        box.addItem(QString::fromStdString(item));
}

// A row past the end selects nothing instead of keeping the old choice: row 2 in a box of two
// entries becomes -1. A negative row passes through and clears the choice too.
void SetRow(QComboBox& box, int row) { box.setCurrentIndex(row < box.count() ? row : -1); }

}  // namespace

// The model receives this window as its view while the window is still being built, and a null
// player falls back to the program's own playback.
TMDSongEditorForm::TMDSongEditorForm(QWidget* parent, ISongPlayback* player)
    : QDialog(parent), m_model(*this, player ? player : &tSongMidiPlayback::Program())
{
    setObjectName("MDSongEditorForm");
    setWindowTitle(LangQText(1975));
    setMinimumSize(750, 550);
    resize(891, 621);
    // The layout must be installed before the Build calls, because they fetch it back with
    // parent->layout() and add their panels to it. The order of those calls is the order from top
    // to bottom.
    auto* layout = new QVBoxLayout(this);
    BuildFields(this);
    BuildEditVoicePanel(this);
    BuildToolbar(this);

    m_staff = new tStaffWidget(this);
    m_staff->setObjectName("CXStaff");
    // The staff gets a pointer to the viewer's image set, not one made by this window.
    m_staff->SetFrames(&MDSongViewer::StaffImages());
    tCXStaffControl& staff = m_staff->Staff();
    // From here the staff holds a pointer to the m_manager member; the destructor takes it back.
    staff.SetInstrumentManager(&m_manager);
    staff.Hover = htNone;
    staff.MouseAccidentals = true;
    staff.ClickSelectsStaff = true;
    staff.ShowBarNumbers = true;
    layout->addWidget(m_staff, 1);

    auto* bottom = new QHBoxLayout;
    auto* help = new QPushButton(LangQText(80), this);
    help->setObjectName("Button_Help");
    auto* clear = new QPushButton(LangQText(2219), this);
    clear->setObjectName("Button_ClearStaff");
    auto* ok = new QPushButton(LangQText(90), this);
    ok->setObjectName("Button_Ok");
    ok->setDefault(true);
    auto* cancel = new QPushButton(LangQText(93), this);
    cancel->setObjectName("Button_Cancel");
    bottom->addWidget(help);
    bottom->addWidget(clear);
    bottom->addSpacing(24);
    bottom->addWidget(NamedLabel(this, "Label_Zoom", LangQText(2218)));
    // The slider was made in BuildToolbar but has its place in this bottom row, so BuildToolbar
    // has to run first.
    m_zoom->setMinimumWidth(120);
    bottom->addWidget(m_zoom);
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    connect(help, &QPushButton::clicked, this, [] { OSCommon::ShowHelpTopic(kHelpContext); });
    connect(clear, &QPushButton::clicked, this, [this] {
        m_model.ClearStaff();
        SyncControls();
    });
    // OK and Cancel both end in the done override, which lets the model have its say before the
    // dialog closes. The numbers 1 and 2 are what EditSong's caller receives.
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_model.Stop();
        done(2);
    });

    // Bit 1 of the option bits chooses the music font. With bits 2 the shift gives 1 and font 2 is
    // set; with bits 1 or 0 it gives 0 and font 1 is set.
    const std::uint32_t bits = ProgramSettingsRec.Longword(kPsOptionBits);
    (void)staff.SetMusicFont((bits >> 1) & 1u ? 2 : 1);

    // The manager decides when a bar can be split, and the button only follows it. The callback
    // captures this window and uses m_splitBar, which BuildToolbar has already made.
    m_manager.OnSplitBarAllowed = [this](tCXSongEditManager&, bool allowed) { m_splitBar->setEnabled(allowed); };
    Connect();
    // These boxes have fixed entries, so they are filled once here and SyncControls later only
    // chooses their row. Filling them after Connect is harmless, as the activated signal comes
    // from user choices and not from adding items.
    SetItems(*m_key, tSongEditorModel::KeyEntries());
    SetItems(*m_timeSignature, tSongEditorModel::TimeSignatureEntries());
    SetItems(*m_quality, tSongEditorModel::QualityEntries());
    SetItems(*m_root, tSongEditorModel::RootEntries());
    // The bass box shares the root's entries, so a row number means the same tone in both.
    SetItems(*m_bass, tSongEditorModel::RootEntries());
    m_title->setFocus();
    m_model.Stop();
    SyncControls();
}

// Members are destroyed before the child widgets, and the toolbar adapter before the manager. The
// links are cut first so that the manager does not keep a pointer to a dead toolbar, nor the staff
// widget, which lives longest, one to a dead manager.
TMDSongEditorForm::~TMDSongEditorForm()
{
    m_manager.ConnectToolbar(nullptr);
    m_manager.SetVoiceList(nullptr);
    m_staff->Staff().SetInstrumentManager(nullptr);
}

void TMDSongEditorForm::BuildFields(QWidget* parent)
{
    // The cast relies on the constructor having installed a QVBoxLayout; another kind of layout
    // there would make it undefined behaviour.
    auto* layout = static_cast<QVBoxLayout*>(parent->layout());
    auto* top = new QGridLayout;
    top->addWidget(NamedLabel(parent, "Label_Title", Colon(1977)), 0, 0);
    m_title = new QLineEdit(parent);
    m_title->setObjectName("Edit_Title");
    top->addWidget(m_title, 0, 1, 1, 3);
    top->addWidget(NamedLabel(parent, "Label_Category", Colon(1966)), 1, 0);
    m_category = NamedCombo(parent, "ComboBox_Category");
    // Category and composer accept free text as well as listed names, so the model takes their
    // text and not a row.
    m_category->setEditable(true);
    top->addWidget(m_category, 1, 1);
    top->addWidget(NamedLabel(parent, "LabelComposer", Colon(1967)), 1, 2);
    m_composer = NamedCombo(parent, "ComboBoxComposer");
    m_composer->setEditable(true);
    top->addWidget(m_composer, 1, 3);
    top->setColumnStretch(1, 1);
    top->setColumnStretch(3, 1);
    layout->addLayout(top);

    auto* box = new QGroupBox(LangQText(2208), parent);
    box->setObjectName("GroupBox_StaffProperties");
    auto* grid = new QGridLayout(box);
    grid->addWidget(NamedLabel(box, "Label_Key", LangQText(2213)), 0, 0);
    m_key = NamedCombo(box, "ComboBox_Key");
    m_key->setMaxVisibleItems(12);
    grid->addWidget(m_key, 0, 1);
    grid->addWidget(NamedLabel(box, "Label_Modality", LangQText(2214)), 0, 2);
    m_modality = NamedCombo(box, "ComboBox_Modality");
    // The handler gets the bare row number, so the order of these two entries must agree with the
    // model's ModalityRow.
    m_modality->addItems({LangQText(2215), LangQText(2216)});
    grid->addWidget(m_modality, 0, 3);
    grid->addWidget(NamedLabel(box, "Label_TimeSignature", LangQText(2212)), 0, 4);
    m_timeSignature = NamedCombo(box, "ComboBox_TimeSignature");
    m_timeSignature->setMaxVisibleItems(18);
    grid->addWidget(m_timeSignature, 0, 5);
    grid->addWidget(NamedLabel(box, "Label_Tempo", Colon(937)), 0, 6);
    auto* tempo = new QHBoxLayout;
    tempo->setSpacing(0);
    m_tempo = new QLineEdit(box);
    m_tempo->setObjectName("Edit_Tempo");
    // Digits only, at most four: the box never holds a text OK cannot store.
    m_tempo->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), m_tempo));
    m_tempo->setMaximumWidth(56);
    m_tempoUp = new QToolButton(box);
    m_tempoUp->setObjectName("UpDown_Tempo");
    m_tempoUp->setArrowType(Qt::UpArrow);
    m_tempoDown = new QToolButton(box);
    m_tempoDown->setObjectName("UpDown_TempoDown");
    m_tempoDown->setArrowType(Qt::DownArrow);
    tempo->addWidget(m_tempo);
    tempo->addWidget(m_tempoUp);
    tempo->addWidget(m_tempoDown);
    grid->addLayout(tempo, 0, 7);
    grid->addWidget(NamedLabel(box, "Label_Voices", Colon(1968)), 1, 0);
    // Left empty on purpose: the number of rows comes from the model and is filled in by
    // SyncControls.
    m_voiceCount = NamedCombo(box, "ComboBox_Voices");
    grid->addWidget(m_voiceCount, 1, 1);
    m_chords = new QCheckBox(LangQText(2202), box);
    m_chords->setObjectName("CheckBox_Chords");
    grid->addWidget(m_chords, 1, 2, 1, 2);
    grid->addWidget(NamedLabel(box, "Label_StaffType", LangQText(2209)), 1, 4);
    m_staffType = NamedCombo(box, "ComboBox_StaffType");
    // As with the modality, the row number is what StaffTypeChanged receives, so these two must
    // keep their order.
    m_staffType->addItems({LangQText(2210), LangQText(2211)});
    grid->addWidget(m_staffType, 1, 5);
    m_swing = new QCheckBox(LangQText(930), box);
    m_swing->setObjectName("CheckBox_Swing8");
    grid->addWidget(m_swing, 1, 6, 1, 2);
    layout->addWidget(box);
}

void TMDSongEditorForm::BuildEditVoicePanel(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName("Panel_EditVoice");
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(NamedLabel(panel, "Label_EditVoice", LangQText(2201)));
    m_editVoice = NamedCombo(panel, "ComboBox_EditVoiceIndex");
    m_editVoice->setMinimumContentsLength(10);
    row->addWidget(m_editVoice);
    row->addWidget(NamedLabel(panel, "Label_Clef", LangQText(2203)));
    m_clef = NamedCombo(panel, "ComboBox_Clef");
    row->addWidget(m_clef);
    m_rootLabel = NamedLabel(panel, "Label_ChordRootTone", LangQText(2206));
    m_root = NamedCombo(panel, "ComboBox_ChordRootTone");
    m_qualityLabel = NamedLabel(panel, "Label_ChordQuality", LangQText(2207));
    m_quality = NamedCombo(panel, "ComboBox_ChordQuality");
    m_bassLabel = NamedLabel(panel, "Label_ChordBassTone", LangQText(2234));
    m_bass = NamedCombo(panel, "ComboBox_ChordBassTone");
    // The chord boxes start hidden and disabled. SyncControls shows them one by one as the model
    // asks, but enables them all together.
    for (QWidget* w : std::initializer_list<QWidget*>{m_rootLabel, m_root, m_qualityLabel, m_quality, m_bassLabel, m_bass}) {
        row->addWidget(w);
        w->hide();
        w->setEnabled(false);
    }
    row->addStretch(1);
    static_cast<QVBoxLayout*>(parent->layout())->addWidget(panel);
}

void TMDSongEditorForm::BuildToolbar(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName("Panel_ToolBar");
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    m_toolbar = new QToolBar(panel);
    m_toolbar->setObjectName("ToolBar_NoteInput");
    // The image list may hold fewer than 19 pictures or none; the size check below then leaves an
    // action with its glyph as text.
    const std::vector<QPixmap> icons = Pictures::LoadImageList("ImageList18x18");
    for (int i = 0; i < 19; ++i) {
        QAction* action = m_toolbar->addAction(QString::fromUtf8(kNoteActions[i].glyph));
        action->setObjectName(kNoteActions[i].name);
        if (static_cast<std::size_t>(i) < icons.size())
            action->setIcon(QIcon(icons[static_cast<std::size_t>(i)]));
        m_noteActions[i] = action;
        if (i == 18)
            action->setCheckable(true);   // auto-check, wired to nothing
    }
    m_undo = new QToolButton(panel);
    m_undo->setObjectName("ToolButton_Undo");
    m_undo->setText(QString::fromUtf8("\u21B6"));
    m_undo->setToolTip(LangQText(2221));
    // The shortcut sits on an action of the window itself, so it works wherever the focus is among
    // the window's widgets, unless the focused widget takes the key first as a text box does.
    auto* undo = new QAction(this);
    undo->setObjectName("ActionUndo");
    undo->setShortcut(QKeySequence::Undo);
    addAction(undo);
    connect(undo, &QAction::triggered, this, [this] { m_model.Undo(); });
    connect(m_undo, &QToolButton::clicked, this, [this] { m_model.Undo(); });
    m_play = new QToolButton(panel);
    m_play->setObjectName("Button_Play");
    m_play->setText(QString::fromUtf8("\u25B6"));
    m_play->setToolTip(LangQText(137));
    m_stop = new QToolButton(panel);
    m_stop->setObjectName("Button_Stop");
    m_stop->setText(QString::fromUtf8("\u25A0"));
    m_stop->setToolTip(LangQText(805));
    m_splitBar = new QToolButton(panel);
    m_splitBar->setText(QString::fromUtf8("\u2502\u2194"));
    m_splitBar->setObjectName("SpeedButton_SplitBar");
    m_splitBar->setToolTip(LangQText(2236));
    // Disabled until the manager reports through OnSplitBarAllowed that a split is possible.
    m_splitBar->setEnabled(false);
    m_zoom = new QSlider(Qt::Horizontal, parent);
    m_zoom->setObjectName("TrackBar_StaffZoom");
    // QSlider clamps to this range, so a value of 400 would leave the slider at 300.
    m_zoom->setRange(50, 300);
    m_zoom->setPageStep(10);
    // Set before Connect runs, so no signal reaches the staff, which does not exist yet at this
    // point.
    m_zoom->setValue(100);
    m_zoom->setMaximumWidth(160);
    row->addWidget(m_toolbar);
    row->addWidget(m_undo);
    row->addWidget(m_play);
    row->addWidget(m_stop);
    row->addWidget(m_splitBar);
    row->addStretch(1);
    static_cast<QVBoxLayout*>(parent->layout())->addWidget(panel);
    // The adapter must exist before BindNoteActions, which dereferences it and hands it the
    // actions made above.
    m_noteToolbar = std::make_unique<tQtNoteToolbar>(this);
    m_noteActions[1]->setChecked(true);
    (void)BindNoteActions();
}

// Translates table positions into the values the toolbar works with, and returns the toolbar of
// the adapter. Entry 18, the mouse accidentals, is not bound here.
tManagerToolbarGUI& TMDSongEditorForm::BindNoteActions()
{
    tQtNoteToolbar& bar = *m_noteToolbar;
    // Values run against the table order: 7 binds index 0 (rubber), 6 binds index 1 (whole), 4
    // binds index 3 (quarter) and 1 binds index 6 (32nd).
    for (int value = 7; value >= 1; --value)
        bar.BindNoteValue(value, *m_noteActions[7 - value]);   // rubber, whole .. 32nd
    bar.BindRest(*m_noteActions[7]);
    // Groups 1 to 4 land on indexes 8 to 11: dot, triplet, quintuplet, septuplet.
    for (int group = 1; group <= 4; ++group)
        bar.BindGroup(group, *m_noteActions[7 + group]);
    bar.BindTie(*m_noteActions[12]);
    // In table order from index 13: double flat, flat, natural, sharp, double sharp. Flats are
    // positive and sharps negative here, and the natural has its own value 10, so it cannot be
    // taken for zero.
    const int accidentals[] = {2, 1, 10, -1, -2};
    for (int i = 0; i < 5; ++i)
        bar.BindAccidental(accidentals[i], *m_noteActions[13 + i]);
    return bar.Toolbar();
}

// Connects a box to a model method given as a member pointer, so that all such boxes share the
// same guards. A choice is dropped during a sync, while the window is hidden, or when no row is
// chosen.
void TMDSongEditorForm::OnChoice(QComboBox* box, void (tSongEditorModel::*handler)(int))
{
    connect(box, &QComboBox::activated, this, [this, handler](int row) {
        if (m_syncing || !isVisible() || row < 0)
            return;
        (m_model.*handler)(row);
        // One choice can alter other fields of the model, so the whole window is refreshed and not
        // just this box.
        SyncControls();
    });
}

void TMDSongEditorForm::Connect()
{
    OnChoice(m_voiceCount, &tSongEditorModel::VoicesChanged);
    OnChoice(m_staffType, &tSongEditorModel::StaffTypeChanged);
    OnChoice(m_editVoice, &tSongEditorModel::EditVoiceChanged);
    OnChoice(m_clef, &tSongEditorModel::ClefChanged);
    OnChoice(m_key, &tSongEditorModel::KeyChanged);
    OnChoice(m_modality, &tSongEditorModel::ModalityChanged);
    OnChoice(m_timeSignature, &tSongEditorModel::TimeSignatureChanged);
    OnChoice(m_quality, &tSongEditorModel::ChordQualityChanged);
    // The model takes root and bass as a pair, so both boxes share this handler. It ignores the
    // row it is given and reads both current rows; a box without a choice passes -1.
    const auto rootOrBass = [this](int) {
        if (m_syncing || !isVisible())
            return;
        m_model.ChordRootChanged(m_root->currentIndex(), m_bass->currentIndex());
        SyncControls();
    };
    connect(m_root, &QComboBox::activated, this, rootOrBass);
    connect(m_bass, &QComboBox::activated, this, rootOrBass);
    // The clicked signal is not sent by setChecked, so SyncControls can set the check boxes
    // without calling the model again.
    connect(m_chords, &QCheckBox::clicked, this, [this](bool checked) {
        m_model.ChordsClicked(checked);
        SyncControls();
    });
    connect(m_swing, &QCheckBox::clicked, this, [this](bool checked) {
        m_model.Swing8Clicked(checked);
        SyncControls();
    });
    // The textEdited signal comes only from the user's typing, not from setText, so the text
    // SyncControls writes does not return here as an edit.
    connect(m_tempo, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.TempoTextChanged(text.toStdString());
    });
    // Steps from the model's tempo and not from the text in the box. With a tempo of 120 the up
    // button asks for 122 and the down button for 118; the sync then shows what the model made of
    // it.
    const auto step = [this](int delta) {
        m_model.TempoClicked(m_model.Tempo() + delta);
        SyncControls();
    };
    connect(m_tempoUp, &QToolButton::clicked, this, [step] { step(2); });
    connect(m_tempoDown, &QToolButton::clicked, this, [step] { step(-2); });
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.Title = t.toStdString(); });
    // Unlike textEdited, this signal also fires when code changes the text. Without the m_syncing
    // test, refilling the list would overwrite the model's category before SyncControls had put it
    // back in the box. The composer below needs the same test.
    connect(m_category, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (!m_syncing)
            m_model.Category = t.toStdString();
    });
    connect(m_composer, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (!m_syncing)
            m_model.Composer = t.toStdString();
    });
    connect(m_play, &QToolButton::clicked, this, [this] {
        m_model.Play();
        SyncControls();
    });
    connect(m_stop, &QToolButton::clicked, this, [this] { m_model.Stop(); });
    connect(m_splitBar, &QToolButton::clicked, this, [this] { m_model.SplitBar(); });
    // This signal also fires on setValue from code, but only if the value really changes.
    connect(m_zoom, &QSlider::valueChanged, this, [this](int value) { m_staff->Staff().SetZoom(value); });
    // A mouse release on the staff can change what the model shows, such as the chosen voice, so
    // the controls are synced after it.
    m_staff->Staff().OnMouseUp = [this](tCXBackgroundControl&, tMouseButton, int, int) {
        m_model.StaffMouseUp();
        SyncControls();
    };
}

bool TMDSongEditorForm::SetSong(tCXSong& song)
{
    // The manager edits the model's list, whose voices SetSong replaces; the
    // toolbar is connected first so that the song's allowed note values
    // reach its buttons.
    m_manager.SetVoiceList(&m_model.Voices());
    m_manager.ConnectToolbar(&m_noteToolbar->Toolbar());
    // Edit mode is switched off before the song is loaded; the model can turn it on again through
    // SetManagerEditMode.
    m_manager.SetEditMode(false);
    // On failure the controls are not synced, so they do not show the song; EditSong then returns
    // 2 without running the window.
    if (!m_model.SetSong(song))
        return false;
    m_model.Stop();
    SyncControls();
    return true;
}

// The list goes into the model first and reaches the box only through the sync, so the model stays
// the one source of the entries. SetComposers works the same way.
void TMDSongEditorForm::SetCategories(const std::vector<std::string>& list)
{
    m_model.SetCategories(list);
    SyncControls();
}

void TMDSongEditorForm::SetComposers(const std::vector<std::string>& list)
{
    m_model.SetComposers(list);
    SyncControls();
}

void TMDSongEditorForm::SetZoom(int zoom)
{
    // Moving the slider passes the zoom on by its signal, but not when it already stands there: a
    // zoom of 100 on a new window sends nothing. The staff is therefore set directly as well.
    m_zoom->setValue(zoom);
    m_staff->Staff().SetZoom(zoom);
}

// Read from the staff and not from the slider, so EditSong stores the zoom that is really in use.
int TMDSongEditorForm::Zoom() const { return m_staff->Staff().GetZoom(); }

// Copies in one direction, from the model to the widgets. The flag is raised for the whole copy so
// that signals caused by it are not taken for user input; an early return added in between would
// leave it raised and block the boxes for good.
void TMDSongEditorForm::SyncControls()
{
    m_syncing = true;
    const tSongEditorModel& m = m_model;
    // Written only when different, because setText moves the cursor to the end and would disturb
    // someone typing in the middle of the title. The tempo box is treated alike.
    if (m_title->text().toStdString() != m.Title)
        m_title->setText(QString::fromStdString(m.Title));
    // Entries are rebuilt only when their number differs. The text must be set after that, since
    // clearing and adding rows changes the text of an editable box.
    const auto fillEditable = [](QComboBox& box, const std::vector<std::string>& list, const std::string& text) {
        if (box.count() != static_cast<int>(list.size()))
            SetItems(box, list);
        box.setEditText(QString::fromStdString(text));
    };
    fillEditable(*m_category, m.Categories, m.Category);
    fillEditable(*m_composer, m.Composers, m.Composer);
    // Rows count from 0 and voices from 1, so with VoicesRowCount 4 the box lists 1 to 4 and row 2
    // shows 3.
    if (m_voiceCount->count() != m.VoicesRowCount) {
        m_voiceCount->clear();
        for (int i = 1; i <= m.VoicesRowCount; ++i)
            m_voiceCount->addItem(QString::number(i));
    }
    SetRow(*m_voiceCount, m.VoicesRow);
    m_chords->setChecked(m.ChordsChecked);
    m_swing->setChecked(m.Swing8Checked);
    SetRow(*m_staffType, m.StaffTypeRow);
    // Rebuilt on each sync, so changed names show even if their number stays the same. Clearing
    // drops the selection, so the row has to be set afterwards.
    SetItems(*m_editVoice, m.EditVoiceEntries);
    SetRow(*m_editVoice, m.EditVoiceRow);
    // Two clefs are the base and a third is added only for a count of 3. Going from 3 back to 2
    // rebuilds the box, which removes the extra entry before the row is chosen.
    if (m_clef->count() != m.ClefRowCount) {
        m_clef->clear();
        m_clef->addItems({LangQText(2204), LangQText(2205)});
        if (m.ClefRowCount == 3)
            m_clef->addItem(LangQText(2222));
    }
    SetRow(*m_clef, m.ClefRow);
    SetRow(*m_key, m.KeyRow);
    SetRow(*m_modality, m.ModalityRow);
    SetRow(*m_timeSignature, m.TimeSignatureRow);
    m_timeSignature->setEnabled(m.TimeSignatureEnabled);
    if (m_tempo->text().toStdString() != m.TempoText)
        m_tempo->setText(QString::fromStdString(m.TempoText));
    m_toolbar->setEnabled(m.ToolbarEnabled);
    const std::pair<QWidget*, QWidget*> chordBoxes[] = {
        {m_rootLabel, m_root}, {m_qualityLabel, m_quality}, {m_bassLabel, m_bass}};
    // Must stay in the order of chordBoxes (root, quality, bass), as the loop pairs them by index.
    // Label and box get the same state, so no label is left without its box.
    const bool visible[] = {m.RootVisible, m.QualityVisible, m.BassVisible};
    for (int i = 0; i < 3; ++i) {
        chordBoxes[i].first->setVisible(visible[i]);
        chordBoxes[i].second->setVisible(visible[i]);
        chordBoxes[i].first->setEnabled(m.ChordControlsEnabled);
        chordBoxes[i].second->setEnabled(m.ChordControlsEnabled);
    }
    SetRow(*m_root, m.RootRow);
    SetRow(*m_quality, m.QualityRow);
    SetRow(*m_bass, m.BassRow);
    m_syncing = false;
}

void TMDSongEditorForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_title->setFocus();
}

// OK, Cancel and closing by Escape or the title bar all pass through here, the latter two with
// QDialog's result 0. If CloseQuery refuses, the result becomes 2, so an OK (1) whose edits could
// not be written reaches the caller like a Cancel.
void TMDSongEditorForm::done(int result)
{
    // A song that cannot take the edits stays as it was and is not saved.
    const bool written = m_model.CloseQuery(result);
    QDialog::done(written ? result : 2);
}

// ---- ISongEditorView ----

void TMDSongEditorForm::Relayout(int level)
{
    // The layout is marked stale first and the repaint requested second; update only queues a
    // paint event, so several calls in a row can end in one repaint.
    m_staff->Staff().InvalidateLayout(level);
    m_staff->update();
}

void TMDSongEditorForm::AdjustStavesToRange() { m_staff->Staff().AdjustStavesToRange(); }

void TMDSongEditorForm::AssignStemDirections() { m_staff->Staff().AssignStemDirections(); }

void TMDSongEditorForm::SetClickSelectsStaff(bool on) { m_staff->Staff().ClickSelectsStaff = on; }

void TMDSongEditorForm::SetManagerEditMode(bool on) { m_manager.SetEditMode(on); }

int TMDSongEditorForm::SelectedNoteValue() const { return m_noteToolbar->Toolbar().SelectedNoteValue(); }

void TMDSongEditorForm::SelectNoteValue(int value) { m_noteToolbar->Toolbar().SelectNoteValue(value); }

void TMDSongEditorForm::SetAllowedNoteValues(int mask)
{
    // Only the low 8 bits survive the cast: a mask of 0x1FF arrives as 0xFF.
    m_noteToolbar->Toolbar().SetAllowedNoteValues(static_cast<std::uint8_t>(mask));
}

// ---- the browser's editor ----

int MDSongEdit::tEditorHost::EditSong(tCXSong& song, const std::string& caption,
                                      const std::vector<std::string>& categories,
                                      const std::vector<std::string>& composers)
{
    // The window lives on the stack without a parent, so it is gone when this returns; anything
    // worth keeping must be read from it before.
    TMDSongEditorForm form(nullptr, m_player);
    const tWindowRect rect = ProgramSettingsRec.WindowRect(kEditorRectEntry);
    // A Bottom of 0 or less means there is no usable saved rectangle, and the constructor's size
    // stands. A saved width of 600 is raised to 750, the window's own minimum.
    if (rect.Bottom > 0)
        form.setGeometry(rect.Left, rect.Top, std::max(rect.Width(), 750), std::max(rect.Height(), 550));
    // Without a user list or a current user the zoom is 0, the window keeps its default, and
    // nothing is stored for a user afterwards.
    tUserInfo* user = UserFileList() ? UserFileList()->CurrentUser() : nullptr;
    const int zoom = user ? user->staffzoom.GetValue(kZoomSetting) : 0;
    if (zoom > 0)
        form.SetZoom(zoom);
    // The early return also skips storing the rectangle and zoom, since the window was never
    // shown.
    if (!form.SetSong(song))
        return 2;
    // Replaces the general title from the constructor.
    form.setWindowTitle(QString::fromStdString(caption));
    form.SetCategories(categories);
    form.SetComposers(composers);
    const int result = RunModal ? RunModal(form) : form.exec();
    // Read after the window has closed but while it still exists. It is stored whatever the
    // result, so a cancelled edit also remembers its place.
    const QRect g = form.geometry();
    // The right and bottom edges are computed because QRect::right() is left + width - 1. Left 100
    // and width 891 give 991, where g.right() would give 990 and the window could shrink by one
    // pixel at each edit.
    ProgramSettingsRec.SetWindowRect(kEditorRectEntry, {g.left(), g.top(), g.left() + g.width(), g.top() + g.height(), 0});
    if (user)
        user->staffzoom.SetValue(kZoomSetting, form.Zoom());
    return result;
}
