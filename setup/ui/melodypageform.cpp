/*
 * Builds the melody exercise's setup page and ties it to a tMelodyPageModel. A control's handler
 * writes the user's change to the model and calls Edited, which redraws the whole page from the
 * model through ShowModel and then tells the owner through OnUserEdit. Rules such as what is
 * enabled or visible are asked of the model, so one change can alter other controls. ShowModel
 * blocks the children's signals, since its own changes would otherwise count as edits. The
 * constructor only builds the controls; they show the model's values after the first ShowModel.
 * The song list is handed over separately with SetSongRefList.
 */
#include "setup/ui/melodypageform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/format.h"
#include "core/users.h"
#include "music/playorder.h"
#include "platform/langtexts.h"
#include "setup/permissions.h"
#include "setup/ui/exsetupsongrefs.h"
#include "setup/ui/itemstructureview.h"
#include "setup/ui/rhythmpageglyphs.h"
#include "setup/ui/setupdialog_common.h"

using namespace MelodyPage;
using SetupDialogUi::Colon;
using SetupDialogUi::Text;

namespace {

// Text numbers of the interval names. The position in this array is the index the model receives
// and returns, so the order must match the model's.
constexpr std::array<int, 8> kIntervalIds = {3104, 3108, 3110, 3114, 3118, 3122, 3124, 1926};
constexpr std::array<const char*, 9> kRhythmCaptions = {"1", "1/2", "1/4", "1/8", "1/16", "2x1/16", "8-4-8", "3/4", "4/4"};
// Names, captions and pictures share one index: 0 to 4 are note values, 5 and 6 figures, 7 and 8
// the metres. The click handler and ShowModel split the range in the same way.
constexpr std::array<const char*, 9> kRhythmNames = {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4",
                                                     "SpeedButton5", "SpeedButton31", "SpeedButton6",
                                                     "SpeedButton_TS3_4", "SpeedButton_TS4_4"};

// Serves both the largest interval and the largest range, so the two boxes offer the same entries
// in the same order.
QComboBox* IntervalCombo(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    for (const int id : kIntervalIds)
        combo->addItem(Text(id));
    return combo;
}

}  // namespace

// The model and the dialogs are kept by reference and must outlive the page. Source, generated
// melodies and songs go into the left column; keys, pitch range, options, tempo and permissions
// into the right.
tMelodyOps::tMelodyOps(tMelodyPageModel& model, ISetupDialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_model(model), m_dialogs(dialogs)
{
    setObjectName("PageControl1");
    auto* columns = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right);

    auto* source = new QGroupBox(Text(1901), this);
    source->setObjectName("GroupBox_SourceOfMaterial");
    auto* sourceRow = new QHBoxLayout(source);
    m_generated = new QRadioButton(Text(1957), source);
    m_generated->setObjectName("RadioButton_GeneratedMelodies");
    m_songs = new QRadioButton(Text(1958), source);
    m_songs->setObjectName("RadioButton_MelodyDatabase");
    sourceRow->addWidget(m_generated);
    sourceRow->addWidget(m_songs);
    left->addWidget(source);
    // The two radio buttons exclude each other, so this one signal covers both choices: picking
    // songs switches this button off and the model gets false.
    QObject::connect(m_generated, &QRadioButton::toggled, this, [this](bool on) { m_model.SetGenerated(on); Edited(); });

    auto* generated = new QGroupBox(this);
    generated->setObjectName("TabSheetGeneratedMelodies");
    auto* grid = new QGridLayout(generated);
    int row = 0;
    m_tonesLabel = new QLabel(Colon(1902), generated);
    m_tones = new QSpinBox(generated);
    m_tones->setObjectName("Edit_Numtones");
    // The range is set before the signal is connected. Raising the minimum moves the box from 0 to
    // 1, which would otherwise be written to the model as an edit.
    m_tones->setRange(1, 50);
    m_barsLabel = new QLabel(Text(1903), generated);
    m_bars = new QSpinBox(generated);
    m_bars->setObjectName("Edit_Numbars");
    m_bars->setRange(1, 4);
    grid->addWidget(m_tonesLabel, row, 0);
    grid->addWidget(m_tones, row, 1);
    // Bars take the same grid cells as tones. ShowModel shows or hides each pair as the model
    // says.
    grid->addWidget(m_barsLabel, row, 0);
    grid->addWidget(m_bars, row++, 1);
    QObject::connect(m_tones, &QSpinBox::valueChanged, this, [this](int v) { m_model.SetTones(v); Edited(); });
    QObject::connect(m_bars, &QSpinBox::valueChanged, this, [this](int v) { m_model.SetBars(v); Edited(); });

    auto* scaleBox = new QGroupBox(Text(1920), generated);
    scaleBox->setObjectName("rgScale");
    auto* scaleGrid = new QGridLayout(scaleBox);
    m_scaleList = new QRadioButton(Text(1921), scaleBox);
    m_customScale = new QRadioButton(Text(1923), scaleBox);
    m_scale = new QComboBox(scaleBox);
    m_scale->setObjectName("ComboBox_Scale");
    m_editScale = new QPushButton(scaleBox);
    m_editScale->setObjectName("btnCustomScale");
    // The icon size equals the picture size, so the keyboard on the button is not scaled.
    m_editScale->setIconSize(QSize(kScalePictureWidth, kScalePictureHeight));
    scaleGrid->addWidget(m_scaleList, 0, 0);
    scaleGrid->addWidget(m_scale, 0, 1);
    scaleGrid->addWidget(m_customScale, 1, 0);
    scaleGrid->addWidget(m_editScale, 1, 1);
    grid->addWidget(scaleBox, row++, 0, 1, 2);
    // A switch between the two scale sources makes both buttons report. Only the one switched on
    // may set the source; the one switched off just refreshes the page.
    QObject::connect(m_scaleList, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_model.SelectScaleSource(0);
        Edited();
    });
    QObject::connect(m_customScale, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_model.SelectScaleSource(1);
        Edited();
    });
    QObject::connect(m_scale, &QComboBox::activated, this, [this](int i) { m_model.SelectScale(i); Edited(); });
    // The dialog gets the model's custom scale and its mode to work on. The page is refreshed and
    // the change reported only if the dialog returns true.
    QObject::connect(m_editScale, &QPushButton::clicked, this, [this] {
        const tPlayType playType(pcAscending, 0, 0, 2);
        if (m_dialogs.EditStructure(m_model.CustomScale(), 6, m_model.AnswerInput(), playType, false, nullptr,
                                    &m_model.CustomScaleMode())) {
            ShowCustomScale();
            Edited();
        }
    });

    m_maxInterval = IntervalCombo(generated, "ComboBox_MaxInterval");
    m_maxAmbit = IntervalCombo(generated, "ComboBox_MaxAmbit");
    grid->addWidget(new QLabel(Colon(1905), generated), row, 0);
    grid->addWidget(m_maxInterval, row++, 1);
    grid->addWidget(new QLabel(Colon(1910), generated), row, 0);
    grid->addWidget(m_maxAmbit, row++, 1);
    // The signal activated is sent for a user's choice only, so filling the boxes or setting their
    // index does not reach the model.
    QObject::connect(m_maxInterval, &QComboBox::activated, this, [this](int i) { m_model.SelectMaxInterval(i); Edited(); });
    QObject::connect(m_maxAmbit, &QComboBox::activated, this, [this](int i) { m_model.SelectMaxAmbit(i); Edited(); });
    m_lastRoot = new QCheckBox(Text(1928), generated);
    m_lastRoot->setObjectName("CheckBox_LastToneIsRoot");
    grid->addWidget(m_lastRoot, row++, 0, 1, 2);
    QObject::connect(m_lastRoot, &QCheckBox::toggled, this, [this](bool on) { m_model.SetLastToneIsRoot(on); Edited(); });
    m_rhythms = new QCheckBox(Text(1912), generated);
    m_rhythms->setObjectName("CheckBox_Rhythms");
    grid->addWidget(m_rhythms, row++, 0, 1, 2);
    QObject::connect(m_rhythms, &QCheckBox::toggled, this, [this](bool on) { m_model.SetRhythms(on); Edited(); });

    auto* rhythms = new QGroupBox(Text(1913), generated);
    rhythms->setObjectName("GroupBox_Rhythms");
    auto* rhythmGrid = new QGridLayout(rhythms);
    for (int i = 0; i < 9; ++i) {
        auto* button = new QToolButton(rhythms);
        button->setObjectName(kRhythmNames[static_cast<std::size_t>(i)]);
        button->setCheckable(true);
        button->setFixedSize(54, 26);
        // The rhythm page's pictures: whole to sixteenth, two sixteenths,
        // eighth-quarter-eighth, then the metres 3/4 and 4/4.
        constexpr int kPictures[9] = {1, 2, 3, 4, 5, 33, 38, 3, 4};
        // Without the glyphs the buttons fall back to the plain captions.
        if (RhythmGlyphs::Available()) {
            const QSize size(50, 24);
            button->setIcon(i < 7 ? RhythmGlyphs::ElementPicture(kPictures[i], size)
                                  : RhythmGlyphs::TimeSignaturePicture(kPictures[i], size));
            button->setIconSize(size);
        } else {
            button->setText(kRhythmCaptions[static_cast<std::size_t>(i)]);
        }
        // Button 3 calls ClickNoteValue(3), button 6 calls ClickFigure(1), and buttons 7 and 8
        // choose 3/4 and 4/4. Qt has already flipped the button when clicked arrives; the refresh
        // in Edited then sets it to what the model holds, so a press never leaves a state the
        // model does not have.
        QObject::connect(button, &QToolButton::clicked, this, [this, i] {
            if (i < 5)
                m_model.ClickNoteValue(i);
            else if (i < 7)
                m_model.ClickFigure(i - 5);
            else
                m_model.ChooseFourFour(i == 8);
            Edited();
        });
        // Five buttons to a row: 0 to 4 fill row 0, and 5 to 8 start row 1. The swing boxes follow
        // in row 2.
        rhythmGrid->addWidget(button, i / 5, i % 5);
        m_rhythmButtons[static_cast<std::size_t>(i)] = button;
    }
    m_swing8 = new QCheckBox(Text(930), rhythms);
    m_swing8->setObjectName("Checkbox_Swing8");
    m_swing16 = new QCheckBox(Text(931), rhythms);
    m_swing16->setObjectName("Checkbox_Swing16");
    rhythmGrid->addWidget(m_swing8, 2, 0, 1, 3);
    rhythmGrid->addWidget(m_swing16, 2, 3, 1, 2);
    // The model takes both swing states in one call, so either box sends the pair.
    const auto swing = [this] {
        m_model.SetSwing(m_swing8->isChecked(), m_swing16->isChecked());
        Edited();
    };
    QObject::connect(m_swing8, &QCheckBox::toggled, this, swing);
    QObject::connect(m_swing16, &QCheckBox::toggled, this, swing);
    grid->addWidget(rhythms, row++, 0, 1, 2);
    left->addWidget(generated);
    m_generatedPage = generated;
    // The song page lies in the same column as the generated page, and ShowModel shows one of the
    // two.
    m_songPage = new QWidget(this);
    m_songPage->setObjectName("TabSheetMelodyDb");
    auto* songs = new QVBoxLayout(m_songPage);
    songs->addWidget(new QLabel(Text(1933), m_songPage));
    // The editor changes the song list in place and is not connected to Edited here, unlike the
    // other controls of the page.
    m_songRefs = new tSongRefEdit(m_songPage);
    songs->addWidget(m_songRefs, 1);
    left->addWidget(m_songPage, 1);
    left->addStretch(1);

    auto* keys = new QGroupBox(Text(1730), this);
    keys->setObjectName("GroupBox_KeysNroot");
    auto* keysGrid = new QGridLayout(keys);
    // Object name and text number of each root button, in the same order as choices below.
    // ShowModel has its own copy of that order, and the indices of m_roots must fit both.
    const std::array<std::pair<const char*, int>, 4> roots = {std::pair{"RadioButton_NoTranspose", 1747},
                                                              {"RadioButton_MelodyKey", 1946},
                                                              {"RadioButton_RandomRoot", 1731},
                                                              {"RadioButton_AdvancedRoot", 1733}};
    const std::array<tRootChoice, 4> choices = {tRootChoice::NoTranspose, tRootChoice::MelodyKey, tRootChoice::Random,
                                                tRootChoice::Advanced};
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(Text(roots[static_cast<std::size_t>(i)].second), keys);
        radio->setObjectName(roots[static_cast<std::size_t>(i)].first);
        // Copied into the handler by value, since the array is gone once the constructor returns.
        const tRootChoice choice = choices[static_cast<std::size_t>(i)];
        QObject::connect(radio, &QRadioButton::toggled, this, [this, choice](bool on) {
            if (on)
                m_model.SetRootChoice(choice);
            Edited();
        });
        keysGrid->addWidget(radio, i, 0);
        m_roots[static_cast<std::size_t>(i)] = radio;
    }
    m_advancedEdit = new QPushButton(Text(1746), keys);
    m_advancedEdit->setObjectName("Button_AdvancedEdit");
    // Row 3 puts the button beside the advanced choice, the last of the four.
    keysGrid->addWidget(m_advancedEdit, 3, 1);
    QObject::connect(m_advancedEdit, &QPushButton::clicked, this, [this] {
        if (m_dialogs.EditKeysAndRoots(m_model.KeysAndRootsCopy(), 9, m_model.PlayTonicEnabled(), false, false))
            Edited();
    });
    right->addWidget(keys);

    auto* rangeGroup = new QGroupBox(Text(1734), this);
    rangeGroup->setObjectName("GroupBox_PitchRange");
    auto* rangeRow = new QHBoxLayout(rangeGroup);
    m_range = new QComboBox(rangeGroup);
    m_range->setObjectName("ComboBox_PitchRange");
    std::vector<std::pair<std::string, int>> kinds;
    DataAxs::FillVoiceRangeList(kinds, false);
    // Each entry carries its range kind as item data, because its position in the list need not
    // equal the kind. Both directions go through that data: itemData for a choice, findData in
    // ShowModel.
    for (const auto& [name, kind] : kinds)
        m_range->addItem(QString::fromStdString(name), kind);
    m_editRange = new QPushButton(Text(1746), rangeGroup);
    m_editRange->setObjectName("Button_EditCustomRange");
    rangeRow->addWidget(m_range, 1);
    rangeRow->addWidget(m_editRange);
    QObject::connect(m_range, &QComboBox::activated, this, [this](int i) {
        m_model.SelectRangeKind(m_range->itemData(i).toInt());
        Edited();
    });
    QObject::connect(m_editRange, &QPushButton::clicked, this, [this] {
        // A reference, so that the two bounds handed to the dialog are the model's own and not a
        // local copy.
        auto& range = m_model.CustomRange();
        if (m_dialogs.EditPitchRange(range[0], range[1], LangText(1734), m_model.AnswerInput(), 5))
            Edited();
    });
    right->addWidget(rangeGroup);

    auto* options = new QGroupBox(Text(63), this);
    options->setObjectName("GroupBox_Options");
    auto* optionColumn = new QVBoxLayout(options);
    m_tonic = new QCheckBox(Text(1935), options);
    m_tonic->setObjectName("CheckBox_Playtonic");
    m_tonicType = new QComboBox(options);
    m_tonicType->setObjectName("ComboBox_TonicType");
    // The order of these texts gives the index that SelectTonicType receives.
    for (const int id : {1936, 1937, 1938, 1939, 1940, 1941})
        m_tonicType->addItem(Text(id));
    m_louder = new QCheckBox(Text(1947), options);
    m_louder->setObjectName("CheckBox_IncEvalVoiceVolume");
    m_showAll = new QCheckBox(Text(1948), options);
    m_showAll->setObjectName("CheckBox_ShowAllVoices");
    for (QWidget* w : std::initializer_list<QWidget*>{m_tonic, m_tonicType, m_louder, m_showAll})
        optionColumn->addWidget(w);
    QObject::connect(m_tonic, &QCheckBox::toggled, this, [this](bool on) { m_model.SetPlayTonic(on); Edited(); });
    QObject::connect(m_tonicType, &QComboBox::activated, this, [this](int i) { m_model.SelectTonicType(i); Edited(); });
    QObject::connect(m_louder, &QCheckBox::toggled, this, [this](bool on) { m_model.SetLouderEvaluatedVoice(on); Edited(); });
    QObject::connect(m_showAll, &QCheckBox::toggled, this, [this](bool on) { m_model.SetShowAllVoices(on); Edited(); });
    right->addWidget(options);

    auto* tempo = new QGroupBox(Text(936), this);
    tempo->setObjectName("GroupBox_Tempo");
    auto* tempoGrid = new QGridLayout(tempo);
    m_setTempo = new QRadioButton(Text(1950), tempo);
    m_setTempo->setObjectName("RadioButton_SetTempo");
    m_songTempo = new QRadioButton(Text(1949), tempo);
    m_songTempo->setObjectName("RadioButton_MeloDef");
    m_tempo = new QSpinBox(tempo);
    m_tempo->setObjectName("UpDown_Tempo");
    // As with the tones, the range comes before the connection: it lifts the box from 0 to 30, and
    // that must not overwrite the model's tempo.
    m_tempo->setRange(30, 300);
    m_tempo->setSingleStep(2);
    m_duration = new QLabel(tempo);
    m_duration->setObjectName("Label_NoteDuration");
    tempoGrid->addWidget(m_setTempo, 0, 0);
    tempoGrid->addWidget(m_tempo, 0, 1);
    tempoGrid->addWidget(m_songTempo, 1, 0);
    // The duration label starts in the same cell as the song tempo button; the model's answers on
    // visibility decide what is seen there.
    tempoGrid->addWidget(m_duration, 1, 0, 1, 2);
    // The other tempo button needs no handler, as choosing it switches this one off and sends
    // false.
    QObject::connect(m_setTempo, &QRadioButton::toggled, this, [this](bool on) { m_model.SetFixedTempo(on); Edited(); });
    QObject::connect(m_tempo, &QSpinBox::valueChanged, this, [this](int v) { m_model.SetTempo(v); Edited(); });
    right->addWidget(tempo);

    m_permissions = new QPushButton(Text(550), this);
    m_permissions->setObjectName("Button_Permissions");
    QObject::connect(m_permissions, &QPushButton::clicked, this, [this] {
        const auto masks = ExSetupPermissions::ExerciseMasks(Exercise);
        // The Capabilities callback is optional; without it the dialog is given 0.
        const std::uint16_t capabilities = Capabilities ? Capabilities(Exercise) : 0;
        // Brings the database flag up to date with the current song list before the control block
        // goes to the dialog.
        m_model.UpdateDatabaseFlag(Exercise, m_songList);
        if (m_dialogs.EditPermissions(m_model.ControlBlockCopy(), masks.ForcedOn, masks.Disabled, masks.Extra, capabilities))
            Edited();
    });
    right->addWidget(m_permissions);
    right->addStretch(1);
}

// Copies the whole model into the controls, not just what changed, because one setting may enable,
// hide or alter others. It changes nothing in the model and can be called at any time after
// construction.
void tMelodyOps::ShowModel()
{
    m_showing = true;
    // The blockers silence every child object until the function returns. m_showing is a second
    // guard, for a call that reaches Edited by another way.
    std::vector<QSignalBlocker> blockers;
    for (QObject* o : findChildren<QObject*>())
        blockers.emplace_back(o);
    (m_model.Generated() ? m_generated : m_songs)->setChecked(true);
    m_generatedPage->setVisible(m_model.Generated());
    m_songPage->setVisible(!m_model.Generated());
    m_tones->setValue(m_model.Tones());
    m_bars->setValue(m_model.Bars());
    m_tonesLabel->setVisible(m_model.TonesVisible());
    m_tones->setVisible(m_model.TonesVisible());
    m_barsLabel->setVisible(m_model.BarsVisible());
    m_bars->setVisible(m_model.BarsVisible());
    // The list is filled when its length differs from the model's, as on the first call, when the
    // box is still empty.
    if (m_scale->count() != static_cast<int>(m_model.ScaleItems().size())) {
        m_scale->clear();
        for (const tScaleItem& item : m_model.ScaleItems())
            m_scale->addItem(QString::fromStdString(item.Name), item.Id);
    }
    m_scale->setCurrentIndex(m_model.ScaleItem());
    m_scale->setEnabled(m_model.ScaleListEnabled());
    m_editScale->setEnabled(m_model.CustomScaleButtonEnabled());
    ShowCustomScale();
    // Qt ignores switching off the checked button of an exclusive pair; it goes off when its
    // partner is switched on. Going from list to custom, the first line therefore has no effect
    // and the second changes both.
    m_scaleList->setChecked(m_model.ScaleSourceItem() == 0);
    m_customScale->setChecked(m_model.ScaleSourceItem() == 1);
    m_maxInterval->setCurrentIndex(m_model.MaxInterval());
    m_maxAmbit->setCurrentIndex(m_model.MaxAmbit());
    m_lastRoot->setChecked(m_model.LastToneIsRoot());
    m_rhythms->setChecked(m_model.Rhythms());
    for (int i = 0; i < 9; ++i) {
        QToolButton* button = m_rhythmButtons[static_cast<std::size_t>(i)];
        button->setEnabled(m_model.RhythmButtonsEnabled());
        // For the metres the test compares two truths. With 3/4 in the model, FourFour is false:
        // button 7 gives false == false and is down, button 8 gives true == false and is up.
        button->setChecked(i < 5 ? m_model.NoteValueDown(i) : i < 7 ? m_model.FigureDown(i - 5) : (i == 8) == m_model.FourFour());
    }
    m_swing8->setChecked(m_model.Swing8());
    m_swing16->setChecked(m_model.Swing16());
    m_swing8->setEnabled(m_model.RhythmButtonsEnabled());
    m_swing16->setEnabled(m_model.RhythmButtonsEnabled());
    const std::array<tRootChoice, 4> choices = {tRootChoice::NoTranspose, tRootChoice::MelodyKey, tRootChoice::Random,
                                                tRootChoice::Advanced};
    for (int i = 0; i < 4; ++i)
        m_roots[static_cast<std::size_t>(i)]->setChecked(m_model.RootChoice() == choices[static_cast<std::size_t>(i)]);
    // The first two root choices, no transposition and the melody's key, appear and disappear
    // together.
    m_roots[0]->setVisible(m_model.MelodyKeyVisible());
    m_roots[1]->setVisible(m_model.MelodyKeyVisible());
    m_advancedEdit->setEnabled(m_model.AdvancedEditEnabled());
    m_range->setEnabled(m_model.PitchRangeEnabled());
    // A kind that is not in the list gives -1, which leaves the box without a selection.
    m_range->setCurrentIndex(m_range->findData(m_model.RangeKind()));
    m_editRange->setEnabled(m_model.EditCustomRangeEnabled());
    m_tonic->setChecked(m_model.PlayTonic());
    m_tonic->setEnabled(m_model.PlayTonicEnabled());
    m_tonicType->setCurrentIndex(m_model.TonicType());
    m_tonicType->setEnabled(m_model.TonicTypeEnabled());
    m_louder->setChecked(m_model.LouderEvaluatedVoice());
    m_showAll->setChecked(m_model.ShowAllVoices());
    m_louder->setVisible(m_model.SongOptionsVisible());
    m_showAll->setVisible(m_model.SongOptionsVisible());
    m_setTempo->setChecked(m_model.SetTempoChecked());
    m_songTempo->setChecked(!m_model.SetTempoChecked());
    m_setTempo->setVisible(m_model.TempoRadiosVisible());
    m_songTempo->setVisible(m_model.TempoRadiosVisible());
    m_tempo->setValue(m_model.Tempo());
    m_tempo->setEnabled(m_model.TempoEnabled());
    m_duration->setVisible(m_model.NoteDurationVisible());
    // The duration is put into the translated text, so the place of the number is left to the
    // translation.
    m_duration->setText(QString::fromStdString(Fmt::SafeFormat(LangText(938), {Fmt::FormatArg(m_model.NoteDurationSeconds())})));
    m_permissions->setVisible(m_model.PermissionsVisible());
    m_showing = false;
}

// The common end of the handlers. The page is redrawn before OnUserEdit runs, so the owner finds
// controls and model in agreement. The callback may be unset.
void tMelodyOps::Edited()
{
    if (m_showing)
        return;
    ShowModel();
    if (OnUserEdit)
        OnUserEdit();
}

// Only the pointer is kept, and the editor works on the same list, so the list must live as long
// as the page uses it. The page needs it later for the database flag in the permissions handler.
void tMelodyOps::SetSongRefList(const tLessonSongRefList* list)
{
    m_songList = list;
    m_songRefs->SetSongRefList(list);
}

// Paints the custom scale as one octave of keys with green marks. Only the keyboard strip is made
// white; whatever lies below it keeps the given background colour.
QPixmap tMelodyOps::CustomScalePicture(const tChordItem& scale, const QColor& background)
{
    QPixmap picture(kScalePictureWidth, kScalePictureHeight);
    picture.fill(background);
    QPainter painter(&picture);
    painter.fillRect(0, 0, kScalePictureWidth, ItemStructure::kKeyboardHeight, Qt::white);
    // The octave from C of the chord page's keyboard picture.
    painter.save();
    // Shifts the long keyboard left so that the key edge at kScalePictureKeyboardLeft falls on x
    // 0; the pixmap cuts off the rest. The shift is undone before the marks, whose places are
    // already counted from the picture's own edge.
    painter.translate(-kScalePictureKeyboardLeft, 0);
    PaintKeyboardKeys(painter);
    painter.restore();
    painter.setPen(QPen(QColor(0, 128, 0), 1));
    painter.setBrush(QColor(0, 255, 0));
    for (const ItemStructure::tBox& mark : CustomScaleMarks(scale))
        painter.drawEllipse(QRect(mark.Left, mark.Top, mark.Right - mark.Left, mark.Bottom - mark.Top));
    return picture;
}

// The window colour as background lets the part outside the keyboard blend with the page.
void tMelodyOps::ShowCustomScale()
{
    m_editScale->setIcon(CustomScalePicture(m_model.CustomScale().chord, palette().color(QPalette::Window)));
}

void tMelodyOps::FocusFirstControl()
{
    // The Add button on the song page, else the bars or the tones field.
    if (m_songPage->isVisibleTo(this)) {
        // isVisibleTo asks whether the control would show along with the page, so the choice is
        // right even before the window is open. The Add button belongs to the song editor and is
        // found by its object name; if there is none, the focus stays where it is.
        if (QWidget* add = m_songRefs->findChild<QWidget*>("ButtonAddMelody"))
            add->setFocus();
    } else if (m_bars->isVisibleTo(this)) {
        m_bars->setFocus();
    } else {
        m_tones->setFocus();
    }
}
