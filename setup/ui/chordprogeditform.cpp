/*
 * Builds the chord progression dialog and couples its widgets to a tAkkProgModel. A change in the
 * slider or in a row's list writes one value to the model, and ShowModel then copies the whole
 * model back into the widgets, so the model decides which rows are enabled and what the text says.
 * Prepare puts a definition into this cycle, and Result reads the edited one back from the model.
 * Play passes the model's harmony voice to the program-wide player.
 */
#include "setup/ui/chordprogeditform.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "audio/midiplayer.h"
#include "music/playorder.h"
#include "platform/langtexts.h"

using namespace AkkProgSet;

namespace {
constexpr int kHelpTopic = 10020;
constexpr int kTxtEditAction = 315;   // the chord page's edit action
constexpr int kTxtCount = 401;
constexpr int kTxtStep = 402;
constexpr int kTxtAlteration = 403;
constexpr int kTxtPlay = 137;   // the structure editor's Play
}  // namespace

tAkkProgEdit::tAkkProgEdit(QWidget* parent) : QDialog(parent)
{
    setObjectName("tAkkProgEdit");
    setWindowTitle(SetupDialogUi::Text(kTxtEditAction) + QStringLiteral("..."));
    auto* layout = new QVBoxLayout(this);

    auto* countLabel = new QLabel(SetupDialogUi::Text(kTxtCount), this);
    countLabel->setObjectName("Label3");
    layout->addWidget(countLabel);
    m_count = new QSlider(Qt::Horizontal, this);
    m_count->setObjectName("TrackBar1");
    // Positions are 1-based here, while the rows below count from 0.
    m_count->setRange(1, kRowCount);
    m_count->setPageStep(1);
    m_count->setTickPosition(QSlider::TicksBelow);
    m_count->setTickInterval(1);
    layout->addWidget(m_count);
    auto* ticks = new QHBoxLayout;
    for (const char* label : kCountLabels) {
        auto* tick = new QLabel(label, this);
        tick->setAlignment(Qt::AlignCenter);
        ticks->addWidget(tick, 1);
    }
    layout->addLayout(ticks);
    // Connected after setRange on purpose: raising the minimum to 1 moves a new slider from 0 to 1
    // and emits valueChanged. An earlier connection would run ShowModel while the row pointers are
    // still null.
    QObject::connect(m_count, &QSlider::valueChanged, this, [this](int v) { m_model.SetPosition(v); ShowModel(); });

    auto* grid = new QGridLayout;
    auto* stepLabel = new QLabel(SetupDialogUi::Text(kTxtStep), this);
    stepLabel->setObjectName("Label9");
    auto* qualityLabel = new QLabel(SetupDialogUi::Text(kTxtAlteration), this);
    qualityLabel->setObjectName("Label10");
    grid->addWidget(stepLabel, 0, 0);
    grid->addWidget(qualityLabel, 1, 0);
    const auto qualities = tAkkProgModel::QualityNames();
    for (int r = 0; r < kRowCount; ++r) {
        auto* step = new QComboBox(this);
        step->setObjectName(QString("ComboBox_%1Step").arg(r + 1));
        for (const char* name : kDegreeNames)
            step->addItem(name);
        auto* quality = new QComboBox(this);
        quality->setObjectName(QString("ComboBox_%1Alteration").arg(r + 1));
        for (const std::string& name : qualities)
            quality->addItem(QString::fromStdString(name));
        // The lists are filled before connecting, because the first addItem moves the index from
        // -1 to 0 and emits currentIndexChanged. That would call ShowModel before the later rows
        // and m_text exist. The row number r is captured by value, so each handler keeps its own
        // row.
        QObject::connect(step, &QComboBox::currentIndexChanged, this, [this, r](int i) { m_model.SetStep(r, i); ShowModel(); });
        QObject::connect(quality, &QComboBox::currentIndexChanged, this,
                         [this, r](int i) { m_model.SetQuality(r, i); ShowModel(); });
        // Column 0 holds the captions, so row 0 goes to column 1 and row 7 to column 8.
        grid->addWidget(step, 0, r + 1);
        grid->addWidget(quality, 1, r + 1);
        m_steps[static_cast<std::size_t>(r)] = step;
        m_qualities[static_cast<std::size_t>(r)] = quality;
    }
    layout->addLayout(grid);

    auto* textRow = new QHBoxLayout;
    m_text = new QLineEdit(this);
    m_text->setObjectName("Edit1");
    m_text->setReadOnly(true);
    m_text->setFocusPolicy(Qt::NoFocus);
    // Base is the field's background role; giving it the window colour marks the text as output
    // that cannot be typed into.
    QPalette grey = m_text->palette();
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    m_text->setPalette(grey);
    m_play = new QToolButton(this);
    m_play->setObjectName("SpeedButton1");
    m_play->setText(SetupDialogUi::Text(kTxtPlay));
    QObject::connect(m_play, &QToolButton::clicked, this, [this] { Play(); });
    textRow->addWidget(m_text, 1);
    textRow->addWidget(m_play);
    layout->addLayout(textRow);
    SetupDialogUi::AddButtonRow(*this, *layout, kHelpTopic);
}

void tAkkProgEdit::Prepare(const tChordDefinition& definition)
{
    m_model.Load(definition);
    ShowModel();
}

// Runs after each edit, inside the handler of the widget that changed, so it must not set off
// those handlers again. Without the blockers each setter could write to the model and call
// ShowModel again with half the widgets still on old values.
void tAkkProgEdit::ShowModel()
{
    {
        const QSignalBlocker block(m_count);
        m_count->setValue(m_model.Position());
    }
    for (int r = 0; r < kRowCount; ++r) {
        const tChordRow& row = m_model.Row(r);
        QComboBox* step = m_steps[static_cast<std::size_t>(r)];
        QComboBox* quality = m_qualities[static_cast<std::size_t>(r)];
        // Both blockers last to the end of this pass, covering the two setCurrentIndex calls.
        const QSignalBlocker a(step);
        const QSignalBlocker b(quality);
        step->setCurrentIndex(row.Step);
        quality->setCurrentIndex(row.Quality);
        step->setEnabled(row.Enabled);
        quality->setEnabled(row.Enabled);
    }
    m_text->setText(QString::fromStdString(m_model.Text()));
}

void tAkkProgEdit::Play()
{
    // CanPlay is asked first, then the player and the harmony are tested for null because both are
    // used below. If a test fails the click does nothing.
    if (!m_model.CanPlay() || CXMidiPlayer == nullptr || m_model.Voice().HarmonyVoice() == nullptr)
        return;
    const tPlayType playType(pcHarmonic, 0, 0, 1);
    // The player is shared, so clicks, style and profile are set before each PlayVoice instead of
    // relying on what an earlier user of the player left.
    CXMidiPlayer->SetClicksAudible(false);
    CXMidiPlayer->SetClicksWritten(false);
    CXMidiPlayer->SetPlayStyle(0);
    CXMidiPlayer->SelectProfile(0);
    CXMidiPlayer->PlayVoice(m_model.Voice().HarmonyVoice(), &playType, nullptr, -1, 0);
}
