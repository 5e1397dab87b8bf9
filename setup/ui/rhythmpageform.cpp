/*
 * Builds the rhythm page's controls and keeps them in step with a tRytmePageModel, which holds the
 * real state and decides what is down, enabled or visible. A changed control passes its value to a
 * model setter and then calls Edited, which has ShowModel redraw the whole page from the model and
 * afterwards tells the owner through OnUserEdit. The constructor does not read the settings out of
 * the model, so ShowModel has to run once before the page is used, and again whenever the model is
 * changed from outside.
 */
#include "setup/ui/rhythmpageform.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "setup/permissions.h"
#include "setup/ui/rhythmpageglyphs.h"
#include "setup/ui/exsetupsongrefs.h"
#include "setup/ui/setupdialog_common.h"

using namespace RhythmPage;
using SetupDialogUi::Text;

namespace {

// The figure on each element button (standard names of the values).
constexpr std::array<const char*, kElementCount + 1> kFigures = {
    "",
    "1", "1/2", "1/4", "1/8", "1/16", "1/32",
    "r1", "r1/2", "r1/4", "r1/8", "r1/16", "r1/32",
    "3:1/2", "3:1/4", "3:1/8", "3:1/16",
    "3:r1/2", "3:r1/4", "3:r1/8", "3:r1/16",
    "1.", "1/2.", "1/4.", "1/8.", "1/16.",
    "r1.", "r1/2.", "r1/4.", "r1/8.", "r1/16.",
    "2x1/8", "3x1/8", "2x1/16", "3x1/16", "4x1/16", "2x1/32", "4x1/32", "8-4-8",
    "5:1/4", "5:1/8", "5:1/16", "5:r1/4", "5:r1/8", "5:r1/16",
    "7:1/4", "7:1/8", "7:1/16", "7:r1/4", "7:r1/8", "7:r1/16",
};
// Indexed by preset number, with an empty entry 0 because presets count from 1. The order here is
// the numbering, not the layout: kMetreRows regroups the presets by lower figure, so its first row
// 1, 7, 8 reads 2/2, 3/2, 4/2. A 0 in those rows is an empty cell.
constexpr std::array<const char*, kTimeSignaturePresetCount + 1> kMetres = {
    "", "2/2", "2/4", "3/4", "4/4", "3/8", "6/8", "3/2", "4/2", "7/8", "9/8", "12/8", "5/4", "4/8", "5/8"};
// The three rows of time signatures.
constexpr std::array<std::array<int, 7>, 3> kMetreRows = {{{1, 7, 8, 0, 0, 0, 0}, {2, 3, 4, 12, 0, 0, 0},
                                                         {5, 13, 14, 6, 9, 10, 11}}};

}  // namespace

// Creates the controls in display order and wires each one to the model. Qt's parent links own the
// widgets, so the raw member pointers need no deleting. The model and the dialogs are held by
// reference and must outlive the page.
tRytmeOps::tRytmeOps(tRytmePageModel& model, ISetupDialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_model(model), m_dialogs(dialogs)
{
    setObjectName("PageControl1");
    auto* layout = new QVBoxLayout(this);

    auto* source = new QGroupBox(Text(1901), this);
    source->setObjectName("GroupBox_SourceOfMaterial");
    auto* sourceRow = new QHBoxLayout(source);
    m_generated = new QRadioButton(Text(902), source);
    m_generated->setObjectName("RadioButton_GeneratedRhythms");
    m_songs = new QRadioButton(Text(1958), source);
    m_songs->setObjectName("RadioButton_MelodyDatabase");
    sourceRow->addWidget(m_generated);
    sourceRow->addWidget(m_songs);
    sourceRow->addStretch(1);
    layout->addWidget(source);
    // One connection serves both radio buttons. They share a parent and so exclude each other:
    // choosing the generated rhythms switches this one off, and the handler then runs with false.
    QObject::connect(m_songs, &QRadioButton::toggled, this, [this](bool on) { m_model.SetSongSource(on); Edited(); });

    m_generatedPage = new QWidget(this);
    m_generatedPage->setObjectName("TabSheetGeneratedMelodies");
    auto* generated = new QVBoxLayout(m_generatedPage);
    // Asked once, so that metre and element buttons agree on showing either pictures or texts.
    const bool pictures = RhythmGlyphs::Available();
    auto* metres = new QGroupBox(Text(910), m_generatedPage);
    auto* metreGrid = new QGridLayout(metres);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 7; ++column) {
            const int preset = kMetreRows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            if (preset == 0)
                continue;
            auto* button = new QToolButton(metres);
            button->setObjectName(QString("SpeedButton_TS%1").arg(preset));
            button->setCheckable(true);
            button->setFixedSize(44, 28);
            if (pictures) {
                const QPixmap picture = RhythmGlyphs::TimeSignaturePicture(preset, QSize(40, 24));
                button->setIcon(picture);
                button->setIconSize(QSize(40, 24));
                // The exercises draw a question's time signature from the same pictures.
                RhythmGlyphs::TimeSignatureGlyphs()[static_cast<std::size_t>(preset)] = picture.toImage();
            } else {
                button->setText(kMetres[static_cast<std::size_t>(preset)]);
            }
            // Reacts to clicked, which setChecked does not emit, so ShowModel can set these
            // buttons without blocking their signals. Qt has already flipped the button when this
            // runs; the model decides what the click means, and the redraw in Edited overrides the
            // flip where the two differ.
            QObject::connect(button, &QToolButton::clicked, this, [this, preset] {
                m_model.ClickTimeSignature(preset);
                Edited();
            });
            metreGrid->addWidget(button, row, column);
            m_signatures[static_cast<std::size_t>(preset)] = button;
        }
    generated->addWidget(metres);

    auto* values = new QGroupBox(Text(905), m_generatedPage);
    auto* valueGrid = new QGridLayout(values);
    for (int e = 1; e <= kElementCount; ++e) {
        auto* button = new QToolButton(values);
        button->setObjectName(QString("RhythmElement%1").arg(e));
        button->setCheckable(true);
        button->setFixedSize(62, 26);
        if (pictures) {
            button->setIcon(RhythmGlyphs::ElementPicture(e, QSize(58, 24)));
            button->setIconSize(QSize(58, 24));
        } else {
            button->setText(kFigures[static_cast<std::size_t>(e)]);
        }
        QObject::connect(button, &QToolButton::clicked, this, [this, e] {
            m_model.ClickElement(e);
            Edited();
        });
        // Ten buttons to a row, counted from 1: element 11 lands in row 1, column 0, and element
        // 50 in row 4, column 9.
        valueGrid->addWidget(button, (e - 1) / 10, (e - 1) % 10);
        // Stored under the element's own number; entry 0 stays null, so ElementButton(0) yields no
        // button.
        m_elements[static_cast<std::size_t>(e)] = button;
    }
    generated->addWidget(values);

    auto* include = new QGroupBox(Text(915), m_generatedPage);
    auto* includeRow = new QHBoxLayout(include);
    m_ties = new QCheckBox(Text(925), include);
    m_ties->setObjectName("CheckBox_Ties");
    m_swing8 = new QCheckBox(Text(930), include);
    m_swing8->setObjectName("CheckBox_Swing8");
    m_swing16 = new QCheckBox(Text(931), include);
    m_swing16->setObjectName("CheckBox_Swing16");
    auto* barsLabel = new QLabel(Text(935), include);
    m_bars = new QSpinBox(include);
    m_bars->setObjectName("UpDown_Bars");
    for (QWidget* w : std::initializer_list<QWidget*>{m_ties, m_swing8, m_swing16, barsLabel, m_bars})
        includeRow->addWidget(w);
    includeRow->addStretch(1);
    generated->addWidget(include);
    QObject::connect(m_ties, &QCheckBox::toggled, this, [this](bool on) { m_model.SetTies(on); Edited(); });
    // Shared by both swing boxes, because the model takes the two states together. Whatever it
    // makes of the pair comes back to the boxes through ShowModel.
    const auto swing = [this] {
        m_model.SetSwing(m_swing8->isChecked(), m_swing16->isChecked());
        Edited();
    };
    QObject::connect(m_swing8, &QCheckBox::toggled, this, swing);
    QObject::connect(m_swing16, &QCheckBox::toggled, this, swing);
    // No range is set here, since the upper limit belongs to the model; ShowModel applies it on
    // each redraw.
    QObject::connect(m_bars, &QSpinBox::valueChanged, this, [this](int v) { m_model.SetBars(v); Edited(); });
    layout->addWidget(m_generatedPage);

    // Both pages sit in the same layout one below the other, and ShowModel hides the one that does
    // not match the source.
    m_songPage = new QWidget(this);
    m_songPage->setObjectName("TabSheetMelodyDb");
    auto* songs = new QVBoxLayout(m_songPage);
    songs->addWidget(new QLabel(Text(1933), m_songPage));
    m_songRefs = new tSongRefEdit(m_songPage);
    songs->addWidget(m_songRefs, 1);
    layout->addWidget(m_songPage);

    auto* options = new QGroupBox(Text(912), this);
    options->setObjectName("GroupBox_Options");
    auto* optionRow = new QHBoxLayout(options);
    auto* tempoLabel = new QLabel(Text(937) + ":", options);
    m_tempo = new QSpinBox(options);
    m_tempo->setObjectName("UpDown_Tempo");
    // The range is set before valueChanged is connected further down. A new spin box stands at 0,
    // so this call moves it to 30, and with the connection in place that jump would be stored in
    // the model as a tempo. The corrections field, which moves from 0 to 1, depends on the same
    // order.
    m_tempo->setRange(30, 300);
    m_tempo->setSingleStep(2);
    m_correctionsLabel = new QLabel(Text(1340), options);
    m_corrections = new QSpinBox(options);
    m_corrections->setObjectName("UpDown_Corrections");
    m_corrections->setRange(1, 5);
    m_percussion = new QCheckBox(Text(917), options);
    m_percussion->setObjectName("CheckBox_ForcePercussion");
    for (QWidget* w : std::initializer_list<QWidget*>{tempoLabel, m_tempo, m_correctionsLabel, m_corrections, m_percussion})
        optionRow->addWidget(w);
    optionRow->addStretch(1);
    QObject::connect(m_tempo, &QSpinBox::valueChanged, this, [this](int v) { m_model.SetTempo(v); Edited(); });
    QObject::connect(m_corrections, &QSpinBox::valueChanged, this, [this](int v) { m_model.SetCorrections(v); Edited(); });
    QObject::connect(m_percussion, &QCheckBox::toggled, this, [this](bool on) { m_model.SetForcePercussion(on); Edited(); });
    layout->addWidget(options);

    m_evaluation = new QGroupBox(Text(950), this);
    m_evaluation->setObjectName("RadioGroup_Evaluation");
    auto* evaluationRow = new QHBoxLayout(m_evaluation);
    const std::array<int, 3> evaluationIds = {952, 954, 956};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(Text(evaluationIds[static_cast<std::size_t>(i)]), m_evaluation);
        // toggled also arrives with false from the button being left, so the index is stored just
        // for the one that went on.
        QObject::connect(radio, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                m_model.SetEvaluation(i);
            Edited();
        });
        evaluationRow->addWidget(radio);
        m_evaluations[static_cast<std::size_t>(i)] = radio;
    }
    layout->addWidget(m_evaluation);

    m_permissions = new QPushButton(Text(550), this);
    m_permissions->setObjectName("Button_Permissions");
    // Exercise and Capabilities are read at the click, so the owner may set them after the page is
    // built; without a Capabilities function the mask is 0. The dialog takes the model's block by
    // reference and writes to it, which is why an accepted run needs no setter, just Edited. A
    // cancelled run reports no edit.
    QObject::connect(m_permissions, &QPushButton::clicked, this, [this] {
        const auto masks = ExSetupPermissions::ExerciseMasks(Exercise);
        const std::uint16_t capabilities = Capabilities ? Capabilities(Exercise) : 0;
        if (m_dialogs.EditPermissions(m_model.ControlBlockCopy(), masks.ForcedOn, masks.Disabled, masks.Extra, capabilities))
            Edited();
    });
    layout->addWidget(m_permissions, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

// Copies the complete model state to the controls. It can be called at any time and does not call
// OnUserEdit, so a redraw by the program does not count as a user's edit.
void tRytmeOps::ShowModel()
{
    m_showing = true;
    // m_showing alone would not be enough: it stops Edited, but the handlers call their model
    // setter first and could write half-updated values back. The blockers cover the controls wired
    // to toggled or valueChanged; the tool buttons are left out because they listen to clicked.
    // Exclusive radio buttons still release each other while blocked.
    const QSignalBlocker blockers[] = {QSignalBlocker(m_songs), QSignalBlocker(m_bars), QSignalBlocker(m_ties),
                                       QSignalBlocker(m_swing8), QSignalBlocker(m_swing16), QSignalBlocker(m_tempo),
                                       QSignalBlocker(m_corrections), QSignalBlocker(m_percussion),
                                       QSignalBlocker(m_evaluations[0]), QSignalBlocker(m_evaluations[1]),
                                       QSignalBlocker(m_evaluations[2])};
    m_swing8->setChecked(m_model.Swing8());
    m_swing16->setChecked(m_model.Swing16());
    m_tempo->setValue(m_model.Tempo());
    m_corrections->setValue(m_model.Corrections());
    // The evaluation is used directly as an index, so the model has to keep it within 0 to 2.
    m_evaluations[static_cast<std::size_t>(m_model.Evaluation())]->setChecked(true);
    for (int e = 1; e <= kElementCount; ++e) {
        QToolButton* button = m_elements[static_cast<std::size_t>(e)];
        button->setChecked(m_model.Element(e).Down);
        button->setEnabled(m_model.Element(e).Enabled);
    }
    for (int t = 1; t <= kTimeSignaturePresetCount; ++t) {
        QToolButton* button = m_signatures[static_cast<std::size_t>(t)];
        button->setChecked(m_model.TimeSignature(t).Down);
        button->setEnabled(m_model.TimeSignature(t).Enabled);
    }
    (m_model.SongSource() ? m_songs : m_generated)->setChecked(true);
    m_generatedPage->setVisible(!m_model.SongSource());
    m_songPage->setVisible(m_model.SongSource());
    // The range must come before the value, because setValue clamps to the current range: with a
    // field still limited to 4, setting 8 bars would leave 4.
    m_bars->setRange(1, m_model.BarsMax());
    m_bars->setValue(m_model.Bars());
    m_ties->setChecked(m_model.Ties());
    m_ties->setEnabled(m_model.TiesEnabled());
    m_correctionsLabel->setVisible(m_model.CorrectionsVisible());
    m_corrections->setVisible(m_model.CorrectionsVisible());
    m_percussion->setChecked(m_model.ForcePercussion());
    m_percussion->setEnabled(m_model.ForcePercussionEnabled());
    m_percussion->setVisible(m_model.ForcePercussionVisible());
    m_evaluation->setVisible(m_model.EvaluationVisible());
    m_permissions->setVisible(m_model.PermissionsVisible());
    m_showing = false;
}

// Runs after a setter has stored the change. The full redraw is needed because one edit can alter
// what other controls show or allow, and the owner is told last, when page and model agree again.
void tRytmeOps::Edited()
{
    if (m_showing)
        return;
    ShowModel();
    if (OnUserEdit)
        OnUserEdit();
}

void tRytmeOps::SetSongRefList(const tLessonSongRefList* list) { m_songRefs->SetSongRefList(list); }

// Uses isVisibleTo, which ignores whether the window itself is on screen yet, so the choice also
// works just before it opens. The Add button is looked up by object name; if none is found, the
// focus stays where it was.
void tRytmeOps::FocusFirstControl()
{
    // The Add button on the song page, else the bars field when it is shown.
    if (m_songPage->isVisibleTo(this)) {
        if (QWidget* add = m_songRefs->findChild<QWidget*>("ButtonAddMelody"))
            add->setFocus();
    } else if (m_bars->isVisibleTo(this)) {
        m_bars->setFocus();
    }
}
