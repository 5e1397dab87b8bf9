#include "setup/ui/permissionsform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/langtexts.h"

using namespace ExSetupPermissions;

namespace {

constexpr int kHelpTopic = 10012;
constexpr int kTxtCaption = 555;
constexpr int kTxtExplanation = 557;
constexpr int kTxtLegend = 559;
constexpr int kTxtForcedOn = 560;
constexpr int kTxtForcedOff = 561;
constexpr int kTxtUserMayChoose = 563;
constexpr int kTxtTempoChange = 567;
constexpr int kTxtRepeatRhythm = 569;
constexpr int kTxtExerciseControl = 571;
constexpr int kTxtChordPageOptions = 63;   // the options group of the chord page

constexpr std::array<const char*, kListCount> kListLabelMenus = {
    "Menub_Autoanswer", "Menub_Tonenaming", "Menub_NoteIdentification", "Menub_NoteArticulation",
    "Menub_ReplayQuestionLimit", "Menub_AnswerTimeLimit", "Menub_MetronomeClicks",
};

Qt::CheckState ToQt(tCheckState state)
{
    return state == tCheckState::On ? Qt::Checked : state == tCheckState::UserChoice ? Qt::PartiallyChecked : Qt::Unchecked;
}

tCheckState FromQt(Qt::CheckState state)
{
    return state == Qt::Checked ? tCheckState::On : state == Qt::PartiallyChecked ? tCheckState::UserChoice : tCheckState::Off;
}

// The form caption: text 555 without its first "&" and its first "...".
QString CaptionText()
{
    std::string text = LangText(kTxtCaption);
    if (const auto amp = text.find('&'); amp != std::string::npos)
        text.erase(amp, 1);
    if (const auto dots = text.find("..."); dots != std::string::npos)
        text.erase(dots, 3);
    return QString::fromStdString(text);
}

QString Menu(const IPermissionMenus& menus, const char* name) { return QString::fromStdString(menus.Caption(name)); }

}  // namespace

tExPermissionForm::tExPermissionForm(const IPermissionMenus& menus, QWidget* parent) : QDialog(parent), m_model(menus)
{
    setObjectName("tExPermissionForm");
    setWindowTitle(CaptionText());
    auto* layout = new QVBoxLayout(this);
    auto* explanation = new QLabel(SetupDialogUi::Text(kTxtExplanation), this);
    explanation->setObjectName("Label_Explanation");
    explanation->setWordWrap(true);
    layout->addWidget(explanation);

    auto* legend = new QGroupBox(SetupDialogUi::Text(kTxtLegend), this);
    legend->setObjectName("GroupBox_Legend");
    auto* legendRow = new QHBoxLayout(legend);
    const std::array<std::pair<int, Qt::CheckState>, 3> samples = {
        std::pair{kTxtForcedOff, Qt::Unchecked}, {kTxtUserMayChoose, Qt::PartiallyChecked}, {kTxtForcedOn, Qt::Checked}};
    for (const auto& [id, state] : samples) {
        auto* box = new QCheckBox(SetupDialogUi::Text(id), legend);
        box->setTristate(true);
        box->setCheckState(state);
        legendRow->addWidget(box);
    }
    legend->setEnabled(false);
    layout->addWidget(legend);

    for (int k = 0; k < kOptionCount; ++k) {
        const char* menu = kCaptionMenus[static_cast<std::size_t>(k)];
        const QString caption = k == 9 ? SetupDialogUi::Text(kTxtTempoChange)
                                : k == 10 ? SetupDialogUi::Text(kTxtRepeatRhythm)
                                          : Menu(menus, menu);
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(kCheckBoxNames[static_cast<std::size_t>(k)]);
        box->setTristate(true);
        QObject::connect(box, &QCheckBox::clicked, this, [this, k] { OptionClicked(k); });
        m_boxes[static_cast<std::size_t>(k)] = box;
    }

    m_columns = new QWidget(this);
    auto* columns = new QHBoxLayout(m_columns);
    columns->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    layout->addWidget(m_columns);

    m_inputGroup = AddGroup(Menu(menus, "Menu_AnswerInput"), {0, 1, 2, 3, 4, 5, 14, 15}, "GroupBox_AnswerInput");
    left->addWidget(m_inputGroup);
    m_optionsGroup = AddGroup(SetupDialogUi::Text(kTxtChordPageOptions), {6, 7, 8, 17, 18}, "GroupBox_Options");
    left->addWidget(m_optionsGroup);
    m_rhythmGroup = AddGroup(SetupDialogUi::Text(kTxtChordPageOptions), {9, 10, 11, 16}, "GroupBox_RhythmOptions");
    left->addWidget(m_rhythmGroup);
    left->addStretch(1);

    auto* control = new QGroupBox(SetupDialogUi::Text(kTxtExerciseControl), this);
    control->setObjectName("GroupBox_ExerciseControl");
    auto* controlGrid = new QGridLayout(control);
    const QString delayLabel = Menu(menus, "MenubSpin_AutoReplayDelay") + ":";
    m_repeatDelay = new QSpinBox(control);
    m_repeatDelay->setObjectName("SpinEdit_RepeatDelay");
    m_repeatDelay->setRange(1, 30);
    m_newQuestionDelay = new QSpinBox(control);
    m_newQuestionDelay->setObjectName("SpinEdit_NewQuestDelay");
    m_newQuestionDelay->setRange(0, 30);
    controlGrid->addWidget(m_boxes[12], 0, 0, 1, 2);
    controlGrid->addWidget(new QLabel(delayLabel, control), 1, 0);
    controlGrid->addWidget(m_repeatDelay, 1, 1);
    controlGrid->addWidget(m_boxes[13], 2, 0, 1, 2);
    controlGrid->addWidget(new QLabel(delayLabel, control), 3, 0);
    controlGrid->addWidget(m_newQuestionDelay, 3, 1);
    QObject::connect(m_repeatDelay, &QSpinBox::valueChanged, this, [this](int v) { m_model.SetRepeatDelay(v); });
    QObject::connect(m_newQuestionDelay, &QSpinBox::valueChanged, this,
                     [this](int v) { m_model.SetNewQuestionDelay(v); });
    right->addWidget(control);

    auto* form = new QFormLayout;
    for (int l = 0; l < kListCount; ++l) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(kListNames[static_cast<std::size_t>(l)]);
        auto* label = new QLabel(Menu(menus, kListLabelMenus[static_cast<std::size_t>(l)]) + ":", this);
        form->addRow(label, combo);
        QObject::connect(combo, &QComboBox::activated, this,
                         [this, l](int index) { m_model.Select(static_cast<tListId>(l), index); });
        m_lists[static_cast<std::size_t>(l)] = combo;
        m_listLabels[static_cast<std::size_t>(l)] = label;
    }
    right->addLayout(form);
    right->addStretch(1);
    SetupDialogUi::AddButtonRow(*this, *layout, kHelpTopic);
}

QGroupBox* tExPermissionForm::AddGroup(const QString& caption, std::initializer_list<int> options, const char* name)
{
    auto* group = new QGroupBox(caption, this);
    group->setObjectName(name);
    auto* column = new QVBoxLayout(group);
    for (const int k : options)
        column->addWidget(m_boxes[static_cast<std::size_t>(k)]);
    return group;
}

void tExPermissionForm::Prepare(const tWindowOptionBlock& block, const tPermissionMasks& masks,
                                std::uint16_t capabilities)
{
    m_model.Load(block, masks, capabilities);
    ShowModel();
}

void tExPermissionForm::OptionClicked(int option)
{
    m_model.SetState(option, FromQt(m_boxes[static_cast<std::size_t>(option)]->checkState()));
    ShowModel();
}

void tExPermissionForm::ShowModel()
{
    for (int k = 0; k < kOptionCount; ++k) {
        QCheckBox* box = m_boxes[static_cast<std::size_t>(k)];
        const QSignalBlocker block(box);
        const tOptionBox& option = m_model.Option(k);
        box->setCheckState(ToQt(option.State));
        box->setEnabled(option.Enabled);
        box->setVisible(option.Visible);
    }
    m_inputGroup->setVisible(m_model.AnswerInputGroupVisible());
    m_optionsGroup->setVisible(m_model.OptionsGroupVisible());
    m_rhythmGroup->setVisible(m_model.RhythmGroupVisible());
    for (int l = 0; l < kListCount; ++l) {
        QComboBox* combo = m_lists[static_cast<std::size_t>(l)];
        const QSignalBlocker block(combo);
        const tPermissionList& list = m_model.List(static_cast<tListId>(l));
        combo->clear();
        for (const tListItem& item : list.Items)
            combo->addItem(QString::fromStdString(item.Text), item.Value);
        combo->setCurrentIndex(list.Selected);
        combo->setEnabled(list.Enabled);
        combo->setVisible(list.Visible);
        m_listLabels[static_cast<std::size_t>(l)]->setVisible(list.Visible);
    }
    {
        const QSignalBlocker a(m_newQuestionDelay);
        const QSignalBlocker b(m_repeatDelay);
        m_newQuestionDelay->setValue(m_model.NewQuestionDelay().Value);
        m_newQuestionDelay->setEnabled(m_model.NewQuestionDelay().Enabled);
        m_repeatDelay->setValue(m_model.RepeatDelay().Value);
        m_repeatDelay->setEnabled(m_model.RepeatDelay().Enabled);
    }
    adjustSize();
}
