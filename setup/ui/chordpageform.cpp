/*
 * Builds the chord page of the exercise setup and keeps its controls in step with a
 * tChordPageModel. A user's change goes from the control into the model, then through Edited(),
 * which shows the dependent controls again and calls OnUserEdit. In the other direction
 * ShowModel() fills the page from the model in the order visibility, items, values, controls.
 * m_showing tells the two directions apart: while it is set, signals caused by the page itself are
 * not reported as edits.
 */
#include "setup/ui/chordpageform.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "audio/midiplayer.h"
#include "core/users.h"
#include "music/voices.h"
#include "platform/langtexts.h"
#include "setup/permissions.h"
#include "setup/ui/itemstructureview.h"
#include "setup/ui/setupdialog_common.h"

using namespace ChordPage;
using SetupDialogUi::Colon;
using SetupDialogUi::Text;

namespace {

constexpr int kItemHeight = 32;
const QColor kListColour(252, 253, 254);
const QColor kCustomColour(0, 128, 0);
const QColor kEmptyColour(192, 192, 192);

QString Ellipsis(int id) { return Text(id) + QStringLiteral("..."); }

// The entries follow the order of ids, and the model gets and returns plain indices, so reordering
// a list changes the meaning of a setup.
QComboBox* Combo(QWidget* parent, const char* name, std::initializer_list<int> ids)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    for (const int id : ids)
        combo->addItem(Text(id));
    return combo;
}

}  // namespace

// Creates the controls and connects them but shows no values; ShowModel() has to follow. Model and
// dialogs are held by reference and must outlive the page.
tChordOps::tChordOps(tChordPageModel& model, ISetupDialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_model(model), m_dialogs(dialogs)
{
    setObjectName("PageControl1");
    auto* columns = new QHBoxLayout(this);

    auto* items = new QGroupBox(Text(308), this);
    items->setObjectName("GroupBox_Items");
    auto* itemsLayout = new QHBoxLayout(items);
    m_list = new QListWidget(items);
    m_list->setObjectName("CheckListBox_Items");
    m_list->setStyleSheet(
        "QListWidget { background: rgb(252, 253, 254); }"
        "QListWidget::item { border-bottom: 1px solid rgb(192, 192, 192); padding-left: 3px; }"
        "QListWidget::item:selected { background: rgb(52, 112, 204); color: white; }");
    itemsLayout->addWidget(m_list, 1);
    // The picture floats beside the selected item's name, over the list.
    m_structure = new tStructurePicture(m_list->viewport());
    m_structure->hide();
    columns->addWidget(items, 1);
    // itemChanged also fires when the code changes an item, not just on a user's click, which is
    // why ShowItems() blocks the list's signals.
    QObject::connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { ItemChanged(item); });
    QObject::connect(m_list, &QListWidget::currentRowChanged, this, [this] { SelectionChanged(); });
    // A double click arrives for any row, so it asks EditEnabled() as the edit action does.
    QObject::connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_model.EditEnabled())
            EditSelected();
    });

    auto* right = new QVBoxLayout;
    m_playing = new QGroupBox(Text(340), this);
    m_playing->setObjectName("GroupBox_Playing");
    m_playing->setToolTip(Text(360));
    auto* playGrid = new QGridLayout(m_playing);
    // The position in this array is the play number used by SetPlay() and Play(): 0 together, 1
    // up, 2 down, 3 random. ShowModel() also relies on the random box being the last.
    const std::array<std::pair<const char*, int>, 4> boxes = {std::pair{"Checkbox_Play_Simultan", 341},
                                                              {"Checkbox_Play_MeloUp", 347},
                                                              {"Checkbox_Play_MeloDown", 353},
                                                              {"Checkbox_Play_MeloRandom", 359}};
    for (int b = 0; b < 4; ++b) {
        auto* box = new QCheckBox(Text(boxes[static_cast<std::size_t>(b)].second), m_playing);
        box->setObjectName(boxes[static_cast<std::size_t>(b)].first);
        QObject::connect(box, &QCheckBox::toggled, this, [this, b](bool on) {
            m_model.SetPlay(b, on);
            Edited();
        });
        m_playBoxes[static_cast<std::size_t>(b)] = box;
    }
    m_upVariants = Combo(m_playing, "ComboBox_Play_MeloUp", {348, 349, 350, 351});
    m_downVariants = Combo(m_playing, "ComboBox_Play_MeloDown", {354, 355, 356, 357});
    // activated comes from the user's choice alone, so setting the index in ShowControls() does
    // not write to the model. The first argument of SelectVariant is true for up and false for
    // down.
    QObject::connect(m_upVariants, &QComboBox::activated, this, [this](int i) { m_model.SelectVariant(true, i); Edited(); });
    QObject::connect(m_downVariants, &QComboBox::activated, this, [this](int i) { m_model.SelectVariant(false, i); Edited(); });
    playGrid->addWidget(m_playBoxes[0], 0, 0, 1, 2);
    playGrid->addWidget(m_playBoxes[1], 1, 0, 1, 2);
    playGrid->addWidget(m_upVariants, 2, 1);
    playGrid->addWidget(m_playBoxes[2], 3, 0, 1, 2);
    playGrid->addWidget(m_downVariants, 4, 1);
    playGrid->addWidget(m_playBoxes[3], 5, 0, 1, 2);
    // The boxes span both columns and the variant lists sit in the second, so this empty width
    // indents each list under its box.
    playGrid->setColumnMinimumWidth(0, 16);
    right->addWidget(m_playing);

    auto* rangeGroup = new QGroupBox(Text(1734), this);
    rangeGroup->setObjectName("GroupBox_PitchRange");
    auto* rangeRow = new QHBoxLayout(rangeGroup);
    m_range = new QComboBox(rangeGroup);
    m_range->setObjectName("ComboBox_PitchRange");
    std::vector<std::pair<std::string, int>> kinds;
    DataAxs::FillVoiceRangeList(kinds, false);
    // The kind travels as item data, so the position in the list may differ from the kind's
    // number; ShowValues() finds the entry again by that data.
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
        auto& range = m_model.CustomRange();
        // A dialog that returns false leaves the page as it was and reports no edit.
        if (m_dialogs.EditPitchRange(range[0], range[1], LangText(1734), m_model.AnswerInput(), 11))
            Edited();
    });
    right->addWidget(rangeGroup);

    m_keys = new QGroupBox(Text(1730), this);
    m_keys->setObjectName("GroupBox_KeysNroot");
    auto* keysRow = new QGridLayout(m_keys);
    m_randomRoot = new QRadioButton(Text(1732), m_keys);
    m_randomRoot->setObjectName("RadioButton_RandomRoot");
    m_advancedRoot = new QRadioButton(Text(9602), m_keys);
    m_advancedRoot->setObjectName("RadioButton_AdvancedRoot");
    m_advancedEdit = new QPushButton(Text(1746), m_keys);
    m_advancedEdit->setObjectName("Button_AdvancedEdit");
    keysRow->addWidget(m_randomRoot, 0, 0);
    keysRow->addWidget(m_advancedRoot, 1, 0);
    keysRow->addWidget(m_advancedEdit, 1, 1);
    // One connection covers both buttons: they exclude each other within the group box, so
    // choosing the random root switches this one off and arrives here as false.
    QObject::connect(m_advancedRoot, &QRadioButton::toggled, this, [this](bool on) { m_model.SetAdvancedRoot(on); Edited(); });
    QObject::connect(m_advancedEdit, &QPushButton::clicked, this, [this] {
        const int n = m_model.Exercise();
        // Exercise 3 turns all three flags off, exercises 8 and 10 just the last: for 8 they are
        // true, true, false.
        if (m_dialogs.EditKeysAndRoots(m_model.KeysAndRootsCopy(), n, n != 3, n != 3, n != 3 && n != 8 && n != 10))
            Edited();
    });
    right->addWidget(m_keys);

    m_options = new QGroupBox(Text(63), this);
    m_options->setObjectName("GroupBox_Options");
    auto* optionGrid = new QGridLayout(m_options);
    m_tonic = new QCheckBox(Text(1935), m_options);
    m_tonic->setObjectName("CheckBox_PlayTonic");
    m_tonicType = Combo(m_options, "ComboBox_TonicType", {1936, 1937, 1938, 1939, 1940, 1941});
    m_deepRoot = new QCheckBox(m_options);
    m_deepRoot->setObjectName("CheckBox_AddDeepRoot");
    const std::array<std::pair<const char*, int>, 3> modes = {std::pair{"RadioButton_DeepRoot_FirstTone", 762},
                                                              {"RadioButton_DeepRoot_FirstLastTone", 763},
                                                              {"RadioButton_DeepRoot_NearbyTones", 764}};
    m_distanceLabel = new QLabel(Text(765), m_options);
    m_distanceLabel->setObjectName("Label_MaximumDistance");
    m_distance = Combo(m_options, "ComboBox_MaximumDistance", {3102, 3104, 3106, 3108});
    m_remove5th = new QCheckBox(Text(2102), m_options);
    m_remove5th->setObjectName("CheckBox_Remove5th");
    m_names = new QCheckBox(Text(780), m_options);
    m_names->setObjectName("CheckBox_ShowIntervalNames");
    m_voicingLabel = new QLabel(Colon(361), m_options);
    m_voicingLabel->setObjectName("Label3");
    m_voicing = new QComboBox(m_options);
    m_voicing->setObjectName("ComboBox_Inversions");
    // row advances with each control added, so the rows follow the order of these calls. Indented
    // controls go into column 1.
    int row = 0;
    optionGrid->addWidget(m_tonic, row++, 0, 1, 2);
    optionGrid->addWidget(m_tonicType, row++, 1);
    optionGrid->addWidget(m_deepRoot, row++, 0, 1, 2);
    for (int m = 0; m < 3; ++m) {
        auto* radio = new QRadioButton(Text(modes[static_cast<std::size_t>(m)].second), m_options);
        radio->setObjectName(modes[static_cast<std::size_t>(m)].first);
        // A change of mode fires twice, off for the old button and on for the new one. The model
        // takes the value from the second alone, while Edited() runs for both.
        QObject::connect(radio, &QRadioButton::toggled, this, [this, m](bool on) {
            if (on)
                m_model.SelectDeepRootMode(m);
            Edited();
        });
        m_deepModes[static_cast<std::size_t>(m)] = radio;
        optionGrid->addWidget(radio, row++, 1);
    }
    optionGrid->addWidget(m_distanceLabel, row++, 1);
    optionGrid->addWidget(m_distance, row++, 1);
    optionGrid->addWidget(m_remove5th, row++, 0, 1, 2);
    optionGrid->addWidget(m_names, row++, 0, 1, 2);
    optionGrid->addWidget(m_voicingLabel, row++, 0, 1, 2);
    optionGrid->addWidget(m_voicing, row++, 1);
    optionGrid->setColumnMinimumWidth(0, 16);
    QObject::connect(m_tonic, &QCheckBox::toggled, this, [this](bool on) { m_model.SetPlayTonic(on); Edited(); });
    QObject::connect(m_tonicType, &QComboBox::activated, this, [this](int i) { m_model.SelectTonicType(i); Edited(); });
    QObject::connect(m_deepRoot, &QCheckBox::toggled, this, [this](bool on) { m_model.SetAddDeepRoot(on); Edited(); });
    QObject::connect(m_distance, &QComboBox::activated, this, [this](int i) { m_model.SelectMaxDistance(i); Edited(); });
    QObject::connect(m_remove5th, &QCheckBox::toggled, this, [this](bool on) { m_model.SetRemove5th(on); Edited(); });
    QObject::connect(m_names, &QCheckBox::toggled, this, [this](bool on) { m_model.SetShowIntervalNames(on); Edited(); });
    QObject::connect(m_voicing, &QComboBox::activated, this, [this](int i) { m_model.SelectVoicing(i); Edited(); });
    right->addWidget(m_options);

    m_permissions = new QPushButton(Text(550), this);
    m_permissions->setObjectName("Button_Permissions");
    QObject::connect(m_permissions, &QPushButton::clicked, this, [this] {
        const auto masks = ExSetupPermissions::ExerciseMasks(m_model.Exercise());
        // Without a Capabilities callback no capability is passed on.
        const std::uint16_t capabilities = Capabilities ? Capabilities(m_model.Exercise()) : 0;
        if (m_dialogs.EditPermissions(m_model.ControlBlockCopy(), masks.ForcedOn, masks.Disabled, masks.Extra, capabilities))
            Edited();
    });
    right->addWidget(m_permissions);
    right->addStretch(1);
    // The option column keeps the width of the original page; the list takes the rest.
    auto* rightColumn = new QWidget(this);
    rightColumn->setLayout(right);
    rightColumn->setFixedWidth(268);
    columns->addWidget(rightColumn);

    // The actions belong to the page and are added to it, so whoever holds the page can reach them
    // through actions() or by object name.
    const auto action = [this](const char* name, const QString& text) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        addAction(a);
        return a;
    };
    m_play = action("Action_Chord_Play", Text(314));
    m_new = action("Action_Chord_New", QString());
    m_edit = action("Action_Chord_Edit", Ellipsis(315));
    m_delete = action("Action_Chord_Delete", Text(316));
    QObject::connect(m_play, &QAction::triggered, this, [this] { PlaySelected(); });
    // A negative result means that no item was made, and nothing changes. Otherwise the list is
    // built again first, so that the row of the selected item is current before its editor opens.
    QObject::connect(m_new, &QAction::triggered, this, [this] {
        if (m_model.NewItem() >= 0) {
            ShowItems();
            EditSelected();
        }
    });
    QObject::connect(m_edit, &QAction::triggered, this, [this] {
        if (m_model.EditEnabled())
            EditSelected();
    });
    QObject::connect(m_delete, &QAction::triggered, this, [this] {
        // AskTip can stop the deletion by returning false; when it is not set, the item is deleted
        // without a question.
        if (!m_model.EditEnabled() || (AskTip && !AskTip(m_model.DeleteTip())))
            return;
        m_model.DeleteItem(m_model.Selected());
        ShowItems();
        Edited();
    });
}

// Call it whenever the model holds another setup or exercise. The steps depend on each other: the
// voicing list gets its entries here before ShowValues() selects one of them.
void tChordOps::ShowModel()
{
    // Stays set to the end, since several setters below fire toggled, and each of those would
    // otherwise count as a user's edit.
    m_showing = true;
    const tVisibility& v = m_model.Visible();
    m_voicing->clear();
    // Exercises 1 and 10 have their own three entries. For the others the list stays empty, and
    // ShowValues() then leaves its index alone.
    if (m_model.Exercise() == 1)
        for (const int id : {366, 367, 368})
            m_voicing->addItem(Text(id));
    else if (m_model.Exercise() == 10)
        for (const int id : {362, 363, 364})
            m_voicing->addItem(Text(id));
    m_deepRoot->setText(Text(m_model.Exercise() == 3 ? 760 : 2100));
    m_voicingLabel->setVisible(v.Inversions);
    m_voicing->setVisible(v.Inversions);
    m_tonic->setVisible(v.Tonic);
    m_tonicType->setVisible(v.Tonic);
    m_deepRoot->setVisible(v.AddDeepRoot);
    for (QRadioButton* radio : m_deepModes)
        radio->setVisible(v.DeepRootModes);
    m_distanceLabel->setVisible(v.DeepRootModes);
    m_distance->setVisible(v.DeepRootModes);
    m_names->setVisible(v.DeepRootModes);
    m_remove5th->setVisible(v.Remove5th);
    m_options->setVisible(v.Options);
    m_keys->setVisible(v.KeysNroot);
    m_playing->setVisible(v.Playing);
    for (int b = 0; b < 3; ++b)
        m_playBoxes[static_cast<std::size_t>(b)]->setVisible(v.Playing);
    // The random box has its own flag and is therefore left out of the loop above.
    m_playBoxes[3]->setVisible(v.PlayRandom);
    m_upVariants->setVisible(v.VariantLists);
    m_downVariants->setVisible(v.VariantLists);
    m_permissions->setVisible(m_model.PermissionsVisible());
    ShowItems();
    ShowValues();
    ShowControls();
    m_showing = false;
}

void tChordOps::ShowValues()
{
    // Every control shows the loaded setup: one left at its first entry
    // shows a value the setup does not hold, and OK keeps the setup's.
    m_tonicType->setCurrentIndex(m_model.TonicType());
    for (std::size_t m = 0; m < m_deepModes.size(); ++m) {
        // Blocked, because toggled would write the mode back to the model in the middle of the
        // loop.
        const QSignalBlocker block(m_deepModes[m]);
        // Qt does not let the checked button of an exclusive group be unchecked from code, so a
        // mode that matches no button could not clear the old one.
        m_deepModes[m]->setAutoExclusive(false);   // none chosen shows none checked
        m_deepModes[m]->setChecked(static_cast<int>(m) == m_model.DeepRootMode());
        m_deepModes[m]->setAutoExclusive(true);
    }
    m_distance->setCurrentIndex(m_model.MaxDistance());
    // This fires toggled, but the model just gets its own value back, and Edited() returns because
    // ShowModel() has set m_showing.
    m_remove5th->setChecked(m_model.Remove5th());
    m_names->setChecked(m_model.ShowIntervalNames());
    // A voicing beyond the list shows the last entry: 5 with three entries selects index 2. The
    // model's value is not changed by this.
    if (m_voicing->count() > 0)
        m_voicing->setCurrentIndex(std::min(m_model.Voicing(), m_voicing->count() - 1));
    m_range->setCurrentIndex(m_range->findData(m_model.RangeKind()));
}

// Rebuilds the list from the model, including the selection. It is used after a load and after an
// item was added, edited or deleted.
void tChordOps::ShowItems()
{
    // Without the block, clearing the list would report row -1 and overwrite the model's
    // selection, and the new check marks would arrive as edits. It lasts to the end of the method.
    const QSignalBlocker block(m_list);
    m_list->clear();
    const int firstCustom = FirstCustomIndex(m_model.Exercise());
    const int count = static_cast<int>(m_model.Items().size());
    // Of the free custom slots after the last defined item one is listed,
    // the one New fills: the rest would end the list in rows of "(empty)".
    int firstFree = count;
    // Walks back over the empty slots at the end and stops at the last one with tones. With custom
    // slots 20 to 29 and tones in 20 to 22, firstFree ends at 23. If the last slot is filled, it
    // stays at count and no row is hidden.
    for (int i = count - 1; i >= firstCustom && i >= 0 && m_model.DefinitionOf(i).chord.count == 0; --i)
        firstFree = i;
    for (int i = 0; i < count; ++i) {
        const tItem& item = m_model.Items()[static_cast<std::size_t>(i)];
        auto* entry = new QListWidgetItem(QString::fromStdString(item.Text), m_list);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(item.Checked ? Qt::Checked : Qt::Unchecked);
        entry->setSizeHint(QSize(0, kItemHeight));
        const bool hasTones = m_model.DefinitionOf(i).chord.count > 0;
        // Built-in items keep the normal colour; custom ones are green with tones and grey
        // without.
        if (i >= firstCustom)
            entry->setForeground(hasTones ? kCustomColour : kEmptyColour);
        // Hidden and not left out, so a row number stays equal to the item's index in the model,
        // which ItemChanged() and SelectionChanged() rely on.
        entry->setHidden(i > firstFree);
    }
    m_list->setCurrentRow(m_model.Selected());
    // Called directly, because the signal that leads here is still blocked.
    SelectionChanged();
}

// Sets the controls that depend on one another from the model. It runs after each edit as well as
// from ShowModel(), so a box shows what the model made of a click, not the click itself.
void tChordOps::ShowControls()
{
    // The old value is put back at the end: true when ShowModel() is at work, false after a user's
    // edit. Simply clearing it would end the caller's protection early.
    const bool was = m_showing;
    m_showing = true;
    for (int b = 0; b < 4; ++b) {
        // Keeps toggled from reaching SetPlay() while the boxes are set one by one.
        const QSignalBlocker block(m_playBoxes[static_cast<std::size_t>(b)]);
        m_playBoxes[static_cast<std::size_t>(b)]->setChecked(m_model.Play(b));
    }
    m_upVariants->setCurrentIndex(m_model.Variant(true));
    m_downVariants->setCurrentIndex(m_model.Variant(false));
    m_upVariants->setEnabled(m_model.VariantEnabled(true));
    m_downVariants->setEnabled(m_model.VariantEnabled(false));
    m_tonic->setChecked(m_model.PlayTonic());
    m_tonicType->setEnabled(m_model.TonicTypeEnabled());
    m_deepRoot->setChecked(m_model.AddDeepRoot());
    for (QRadioButton* radio : m_deepModes)
        radio->setEnabled(m_model.DeepRootModesEnabled());
    m_distanceLabel->setEnabled(m_model.MaxDistanceEnabled());
    m_distance->setEnabled(m_model.MaxDistanceEnabled());
    (m_model.AdvancedEditEnabled() ? m_advancedRoot : m_randomRoot)->setChecked(true);
    m_advancedEdit->setEnabled(m_model.AdvancedEditEnabled());
    m_editRange->setEnabled(m_model.EditCustomRangeEnabled());
    m_showing = was;
}

// Runs for a click on a check mark. The row serves as the item index, and the list itself is not
// built again.
void tChordOps::ItemChanged(QListWidgetItem* item)
{
    m_model.SetItemChecked(m_list->row(item), item->checkState() == Qt::Checked);
    Edited();
}

// Takes the list's row into the model and lets the actions and the picture follow. Selecting is
// not an edit, so OnUserEdit is not called. An empty list gives row -1.
void tChordOps::SelectionChanged()
{
    m_model.SelectItem(m_list->currentRow());
    m_play->setEnabled(m_model.PlayEnabled());
    m_edit->setEnabled(m_model.EditEnabled());
    m_delete->setEnabled(m_model.EditEnabled());
    PlaceStructure();
}

// The common end of the handlers that change the model. The controls are brought up to date before
// OnUserEdit, so its receiver finds the page in its new state.
void tChordOps::Edited()
{
    if (m_showing)
        return;
    ShowControls();
    if (OnUserEdit)
        OnUserEdit();
}

// Reports an edit only if EditItem() returns true. The list is built again because the item's text
// and colour may have changed.
void tChordOps::EditSelected()
{
    if (m_model.EditItem(m_model.Selected(), m_dialogs)) {
        ShowItems();
        if (OnUserEdit)
            OnUserEdit();
    }
}

void tChordOps::SetShowStructures(bool show)
{
    m_showStructures = show;
    PlaceStructure();
}

void tChordOps::PlaceStructure()
{
    const int index = m_model.Selected();
    // The index has to be checked before the definition is fetched below. Exercise 10 never shows
    // a picture.
    if (!m_showStructures || index < 0 || m_model.Exercise() == 10) {
        m_structure->hide();
        return;
    }
    // Comes before the placement, which reads the neck's size from the picture.
    m_structure->SetStructure(m_model.DefinitionOf(index).chord, m_model.AnswerInput(), m_model.Exercise() != 8);
    const QRect r = m_list->visualItemRect(m_list->item(index));
    // QRect's right and bottom name the last pixel inside, while these bounds end one past it: a
    // row from 0 with width 200 has right() 199 and is passed as 200.
    const ItemStructure::tPanelPlacement place = ItemStructure::PlaceStructurePanel(
        {r.left(), r.top(), r.right() + 1, r.bottom() + 1}, index, m_model.AnswerInput(), m_structure->Neck().Width,
        m_structure->Neck().Height, tStructurePicture::kStaffWidth);
    if (!place.Visible) {
        m_structure->hide();
        return;
    }
    // The picture is a child of the viewport and would be cut off above it, so a top of -10
    // becomes 0.
    m_structure->move(place.Bounds.Left, std::max(place.Bounds.Top, 0));
    m_structure->show();
    m_structure->raise();
}

// Plays the selected item as the setup would have it played. Without a selection, tones or a
// player it does nothing.
void tChordOps::PlaySelected()
{
    const int index = m_model.Selected();
    const tChordDefinition def = m_model.DefinitionOf(index);
    if (index < 0 || def.chord.count == 0 || CXMidiPlayer == nullptr)
        return;
    tPlayType playType(pcHarmonic, 0, 0, 2);
    // The player is shared, so clicks, style and profile are set on each call and do not depend on
    // what played before.
    CXMidiPlayer->SetClicksAudible(false);
    CXMidiPlayer->SetClicksWritten(false);
    CXMidiPlayer->SetPlayStyle(0);
    CXMidiPlayer->SelectProfile(0);
    // Exercise 10 hands over its tones as one structure and keeps the harmonic play type from
    // above; the item's own play choice is not used.
    if (m_model.Exercise() == 10) {
        CXMidiPlayer->PlayToneStructure(def.chord.tones.data(), def.chord.count, &playType);
        return;
    }
    tCXStaffVoice voice(true, "unnamed");
    for (int i = 0; i < def.chord.count; ++i) {
        tCXNoteEx* note = voice.AddToneItem(def.chord.tones[static_cast<std::size_t>(i)]);
        note->SetNoteValue(6, 0, false);
        // The last note gets barline 2 and the others 1, so three tones give 1, 1, 2.
        note->SetBarlineAfter(i + 1 == def.chord.count ? 2 : 1);
    }
    // Replaces the harmonic choice given at construction with the one the model holds for this
    // item.
    playType.SetPlayChoice(m_model.PlayChoiceOf(index));
    CXMidiPlayer->PlayVoice(&voice, &playType, nullptr, -1, 0);
}
