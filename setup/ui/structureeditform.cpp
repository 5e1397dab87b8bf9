/*
 * Builds the chord and scale structure editor once and reloads it for each run. Prepare copies the
 * caller's data into m_model, shows the widgets the model asks for and one of the three
 * instruments; Result then takes the edited definition back out. The widgets are views of the
 * model: a user's choice goes to the model first and ChordChanged brings the screen up to date.
 * Staff, piano and guitar share m_manager, which works on the model's voice list, so Prepare must
 * run before the dialog is shown or Result is asked.
 */
#include "setup/ui/structureeditform.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "audio/midiplayer.h"
#include "audio/soundfont.h"
#include "instruments/ui/guitar.h"
#include "instruments/ui/instrumentart.h"
#include "instruments/ui/notetoolbar.h"
#include "instruments/ui/piano.h"
#include "instruments/ui/staff.h"
#include "music/profiles.h"
#include "platform/langtexts.h"

using namespace ChrdEdit;

namespace {

constexpr int kHelpTopic = 10020;
constexpr int kTxtEditAction = 315;
constexpr int kTxtOk = 90;
constexpr int kTxtCancel = 93;
constexpr int kTxtHelp = 80;
constexpr int kTxtPlay = 137;
constexpr int kTxtName = 310;
constexpr int kTxtInversion = 1502;
constexpr int kTxtScaleMode = 338;
constexpr int kInstrumentWidth = 760;
constexpr int kInstrumentHeight = 200;
constexpr int kMidiUser = 16;

// The action belongs to the bar, so no caller deletes it. It is checkable so that it can show the
// current note-entry choice.
QAction* AddAction(QToolBar& bar, const char* name, const QString& text)
{
    QAction* action = bar.addAction(text);
    action->setObjectName(name);
    action->setCheckable(true);
    return action;
}

}  // namespace

tChordEdit::tChordEdit(QWidget* parent) : QDialog(parent)
{
    setObjectName("tChordEdit");
    setWindowTitle(SetupDialogUi::Text(kTxtEditAction) + QStringLiteral("..."));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QGridLayout;
    m_nameLabel = new QLabel(SetupDialogUi::Colon(kTxtName), this);
    m_nameLabel->setObjectName("Label1");
    m_name = new QLineEdit(this);
    m_name->setObjectName("Edit1");
    m_name->setMaxLength(50);
    m_chords = new QComboBox(this);
    m_chords->setObjectName("ComboBox1");
    top->addWidget(m_nameLabel, 0, 0);
    top->addWidget(m_name, 0, 1);
    // Name edit and chord list lie in the same grid cell; Prepare sets the visibility of each from
    // the model.
    top->addWidget(m_chords, 0, 1);
    m_scaleModeLabel = new QLabel(SetupDialogUi::Colon(kTxtScaleMode), this);
    m_scaleModeLabel->setObjectName("Label_ScaleMode");
    m_scaleMode = new QComboBox(this);
    m_scaleMode->setObjectName("ComboBox_ScaleMode");
    // The entry's position is the scale mode itself, so ScaleMode and SetScaleMode work with the
    // plain index.
    for (const std::string& entry : ScaleModeEntries())
        m_scaleMode->addItem(QString::fromStdString(entry));
    top->addWidget(m_scaleModeLabel, 1, 0);
    top->addWidget(m_scaleMode, 1, 1);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);
    // The activated signal comes only from a choice by the user, not from setCurrentIndex. A new
    // chord can have other inversions, so the radio buttons are rebuilt.
    QObject::connect(m_chords, &QComboBox::activated, this, [this](int entry) {
        m_model.SelectChord(entry);
        ShowInversionChoice();
        ChordChanged();
    });

    m_inversions = new QGroupBox(SetupDialogUi::Text(kTxtInversion), this);
    m_inversions->setObjectName("RadioGroup_Inversion");
    m_inversions->setLayout(new QGridLayout);
    m_inversionButtons = new QButtonGroup(this);
    // The id is the position in the model's inversion list. Only ChordChanged is called here,
    // because ShowInversionChoice would delete the radio button whose click is still being
    // handled.
    QObject::connect(m_inversionButtons, &QButtonGroup::idClicked, this, [this](int item) {
        m_model.SelectInversion(item);
        ChordChanged();
    });
    layout->addWidget(m_inversions);

    auto* bar = new QHBoxLayout;
    m_instrumentLabel = new QLabel(this);
    m_instrumentLabel->setObjectName("Label2");
    m_play = new QToolButton(this);
    m_play->setObjectName("SpeedButton1");
    m_play->setText(SetupDialogUi::Text(kTxtPlay));
    QObject::connect(m_play, &QToolButton::clicked, this, [this] { Play(); });
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName("TBXToolBar1");
    m_rubber = AddAction(*m_toolbar, "TBXItem_Rubber", QString::fromUtf8("\u2715"));
    m_whole = AddAction(*m_toolbar, "TBXItem_WholeNote", QString::fromUtf8("\u25CB"));
    m_separator = m_toolbar->addSeparator();
    m_separator->setObjectName("TBXSeparatorItem1");
    QAction* doubleFlat = AddAction(*m_toolbar, "TBXItem5", QString::fromUtf8("\u266D\u266D"));
    QAction* flat = AddAction(*m_toolbar, "TBXItem4", QString::fromUtf8("\u266D"));
    QAction* sharp = AddAction(*m_toolbar, "TBXItem3", QString::fromUtf8("\u266F"));
    QAction* doubleSharp = AddAction(*m_toolbar, "TBXItem2", QString("x"));
    bar->addWidget(m_instrumentLabel);
    bar->addStretch(1);
    bar->addWidget(m_toolbar);
    bar->addWidget(m_play);
    layout->addLayout(bar);

    // The note-entry actions while the editor is open: whole notes and the accidentals.
    m_noteToolbar = std::make_unique<tQtNoteToolbar>(this);
    m_noteToolbar->BindNoteValue(7, *m_rubber);
    m_noteToolbar->BindNoteValue(6, *m_whole);
    // Accidental values fall from flat to sharp: 2 is the double flat, 1 the flat, -1 the sharp
    // and -2 the double sharp.
    m_noteToolbar->BindAccidental(2, *doubleFlat);
    m_noteToolbar->BindAccidental(1, *flat);
    m_noteToolbar->BindAccidental(-1, *sharp);
    m_noteToolbar->BindAccidental(-2, *doubleSharp);

    // The instrument widgets below are given addresses inside this image set, so it must not be
    // replaced while they draw from it.
    m_art = InstrumentArt::BuildCommonImageSets();
    auto* instruments = new QWidget(this);
    instruments->setFixedSize(kInstrumentWidth, kInstrumentHeight);
    m_staff = new tStaffWidget(instruments);
    m_staff->setObjectName("CXStaff");
    m_piano = new tPianoWidget(instruments);
    m_piano->setObjectName("CXPianoControl");
    m_piano->Piano().SetOptions(kPianoDefaultOptions);
    m_piano->Piano().SetOctaveOffset(1);
    m_guitar = new tGuitarWidget(instruments);
    m_guitar->setObjectName("CXGuitarControl");
    tCXGuitarControl& guitar = m_guitar->Guitar();
    guitar.SetFretCount(12);
    guitar.SetFretWidthMinimum(64);
    guitar.SetFretWidthMaximum(96);
    guitar.SetNutLeft(32);
    guitar.SetStringHeight(24);
    guitar.SetStringTuningIndent(24);
    guitar.SetFretBoardHeight(144);
    guitar.SetFretRightSpace(8);
    // Each gt value is a bit position, not a mask, hence the shifts.
    guitar.SetOptions((1u << gtShowFrets) | (1u << gtShowDotInlays) | (1u << gtStringTuning));
    m_staff->SetBackground(&m_art->BackgroundImage);
    m_piano->SetBackground(&m_art->BackgroundImage);
    m_piano->SetFrames(&m_art->PianoImages);
    m_piano->SetToneImages(&m_art->ToneImages);
    m_guitar->SetBackground(&m_art->BackgroundImage);
    m_guitar->SetFrames(&m_art->GuitarImages);
    m_guitar->SetToneImages(&m_art->ToneImages);
    for (QWidget* w : std::initializer_list<QWidget*>{m_staff, m_piano, m_guitar})
        w->hide();
    // The frets, board height and artwork must be set first, since the heights are computed from
    // them.
    PlaceInstruments();
    m_staff->Staff().SetInstrumentManager(&m_manager);
    m_piano->Piano().SetInstrumentManager(&m_manager);
    m_guitar->Guitar().SetInstrumentManager(&m_manager);
    // The list is handed over once, here, and not again in Prepare, so the model has to keep this
    // same list object from run to run.
    m_manager.SetVoiceList(&m_model.VoiceList());
    m_manager.SetEditMode(false);
    layout->addWidget(instruments);

    SetupDialogUi::AddButtonRow(*this, *layout, kHelpTopic, kTxtOk, kTxtCancel, kTxtHelp);
}

// The instrument widgets are child widgets, deleted by the base class destructor after the
// members, m_manager among them, are gone. The links are therefore cut here while both ends still
// exist. The note toolbar is a member destroyed before the manager, so it is disconnected first.
tChordEdit::~tChordEdit()
{
    m_manager.ConnectToolbar(nullptr);
    m_staff->Staff().SetInstrumentManager(nullptr);
    m_piano->Piano().SetInstrumentManager(nullptr);
    m_guitar->Guitar().SetInstrumentManager(nullptr);
}

// Loads the model first, because the visibility and captions set afterwards are all read from it.
// The play type is copied into the dialog, so the changed option does not reach the caller's
// object.
void tChordEdit::Prepare(const tChordDefinition& definition, int kind, int inputKind, const tPlayType& playType,
                         bool nameEditable, const tToneDefinitionList* chords)
{
    m_playType.Assign(&playType);
    m_playType.Options[2] = 1;   // chord by chord, each closed by its group end
    m_noteToolbar->Toolbar().SetAllowedNoteValues(0x81);
    m_manager.ConnectToolbar(&m_noteToolbar->Toolbar());
    m_model.Load(definition, kind, inputKind, nameEditable, chords);
    m_name->setText(QString::fromStdString(m_model.Name));
    // ShowInversionChoice ends in ChordChanged, which also sets the name and refreshes the
    // manager.
    if (m_model.ChordChoiceVisible())
        ShowInversionChoice();
    m_instrumentLabel->setText(SetupDialogUi::Colon(m_model.InstrumentCaptionId()));

    m_name->setVisible(m_model.NameVisible());
    m_nameLabel->setVisible(m_model.NameLabelVisible());
    m_chords->setVisible(m_model.ChordChoiceVisible());
    m_inversions->setVisible(m_model.ChordChoiceVisible());
    m_scaleMode->setVisible(m_model.ScaleModeVisible());
    m_scaleModeLabel->setVisible(m_model.ScaleModeVisible());
    m_toolbar->setVisible(m_model.ToolbarVisible());
    m_rubber->setVisible(m_model.StaffButtonsVisible());
    m_whole->setVisible(m_model.StaffButtonsVisible());
    m_separator->setVisible(m_model.StaffButtonsVisible());
    m_manager.SetEditMode(!m_model.StructureEditable());

    // The dialog is used for more than one run, so the instrument of the last run may still be
    // showing.
    m_staff->hide();
    m_piano->hide();
    m_guitar->hide();
    tCXProfiles* profiles = ProfilesUnit::Profiles();
    // Input kind 1 is the piano, 2 the guitar and any other value the staff. Without profiles the
    // piano gets none, while the guitar keeps the string profile it had.
    if (inputKind == 1) {
        m_piano->Piano().SetProfile(profiles ? profiles->ProfileForRole(1) : nullptr);
        m_piano->show();
    } else if (inputKind == 2) {
        m_guitar->show();
        if (profiles && profiles->StringInstrument)
            m_guitar->Guitar().SetStringProfile(*profiles->StringInstrument);
    } else {
        m_staff->show();
        m_staff->Staff().InvalidateLayout(0);
        m_staff->update();
    }
    // Repeated because the heights are read from the controls, whose profiles may just have
    // changed.
    PlaceInstruments();
    // The hook is optional, and calling an empty std::function would throw.
    if (SetupDialogUi::Hooks().EnableMidiInput)
        SetupDialogUi::Hooks().EnableMidiInput(kMidiUser);
    // Comes last, as the rows shown differ from run to run.
    adjustSize();
}

// The three share one place; each keeps the height its artwork asks for.
void tChordEdit::PlaceInstruments()
{
    m_staff->setGeometry(0, 0, kInstrumentWidth, kInstrumentHeight);
    m_piano->setGeometry(0, 0, kInstrumentWidth, std::min(m_piano->Piano().GetFullHeight(), kInstrumentHeight));
    // Board plus artwork, but at most the shared height: with the board at 144, artwork higher
    // than 56 is cut off at 200.
    m_guitar->setGeometry(0, 0, kInstrumentWidth,
                          std::min(m_guitar->Guitar().FretBoardHeight() + m_art->GuitarImages.GetFullHeight(), kInstrumentHeight));
}

// Refills the chord list and makes new radio buttons for the inversions of the chord the model has
// selected.
void tChordEdit::ShowInversionChoice()
{
    {
        // Clearing and filling the list moves its current index; the blocker keeps these steps
        // silent until the model's entry is set.
        const QSignalBlocker block(m_chords);
        m_chords->clear();
        for (const std::string& entry : m_model.ChordEntries())
            m_chords->addItem(QString::fromStdString(entry));
        m_chords->setCurrentIndex(m_model.ChordEntry());
    }
    // buttons() returns a copy of the list, so buttons can be removed during the loop. Deleting a
    // button also takes it out of the grid.
    for (QAbstractButton* button : m_inversionButtons->buttons()) {
        m_inversionButtons->removeButton(button);
        delete button;
    }
    auto* grid = static_cast<QGridLayout*>(m_inversions->layout());
    const auto& items = m_model.InversionItems();
    // Two columns filled downwards, the first taking the odd item. Five items give 3 rows: items 0
    // to 2 go to column 0, items 3 and 4 to rows 0 and 1 of column 1.
    const int rows = (static_cast<int>(items.size()) + 1) / 2;
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(QString::fromStdString(items[i]), m_inversions);
        m_inversionButtons->addButton(radio, static_cast<int>(i));
        grid->addWidget(radio, static_cast<int>(i) % std::max(rows, 1), static_cast<int>(i) / std::max(rows, 1));
    }
    ChordChanged();
}

// Copies the model's state to the widgets. If no button has the model's inversion as its id, the
// checks stay as they are. setChecked does not raise idClicked, so this does not come back as a
// click. The name edit is overwritten, because typed text enters the model only in Result.
void tChordEdit::ChordChanged()
{
    m_inversions->setEnabled(m_model.InversionEnabled());
    if (QAbstractButton* button = m_inversionButtons->button(m_model.Inversion()))
        button->setChecked(true);
    m_name->setText(QString::fromStdString(m_model.Name));
    m_manager.Refresh(0);
}

// The typed name counts only when the structure is editable; otherwise the name already in the
// model is stored. The definition passed in is not changed, the result is a new value.
tChordDefinition tChordEdit::Result(const tChordDefinition& definition)
{
    if (m_model.StructureEditable())
        m_model.Name = m_name->text().toStdString();
    return m_model.Store(definition);
}

// With no entry selected the index is -1, which is reported as mode 0.
int tChordEdit::ScaleMode() const { return std::max(m_scaleMode->currentIndex(), 0); }

// A mode outside the list is ignored and the earlier selection stays, which may be that of the
// last run.
void tChordEdit::SetScaleMode(int mode)
{
    if (mode >= 0 && mode < kScaleModeCount)
        m_scaleMode->setCurrentIndex(mode);
}

void tChordEdit::Play()
{
    // Playing needs the player, the output list and its first output; if one is missing the button
    // does nothing.
    if (CXMidiPlayer == nullptr || MIDIOutList() == nullptr || MIDIOutList()->GetOutput(0) == nullptr)
        return;
    const int input = m_model.InputKind();
    // Same split as in Prepare: 1 for piano, 2 for guitar, 0 for the staff.
    CXMidiPlayer->SelectProfile(input == 1 ? 1 : input == 2 ? 2 : 0);
    CXMidiPlayer->SetClicksAudible(false);
    CXMidiPlayer->SetClicksWritten(false);
    CXMidiPlayer->SetPlayStyle(0);
    CXMidiPlayer->PlayVoice(&m_model.Voice(), &m_playType, nullptr, -1, 0);
}
