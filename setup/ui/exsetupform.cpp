#include "setup/ui/exsetupform.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/globaltexts.h"
#include "platform/langtexts.h"
#include "setup/ui/chordpageform.h"
#include "setup/ui/melodypageform.h"
#include "setup/ui/rhythmpageform.h"
#include "setup/ui/setupdialog_common.h"

using SetupDialogUi::Text;
using namespace ExSetupParent;

namespace {
constexpr int kTxtTitle = 44;
constexpr int kTxtSelectAll = 311;
constexpr int kTxtDeselectAll = 312;
constexpr int kTxtCompactList = 313;
constexpr int kTxtStaff = 3780;
constexpr int kTxtPiano = 3784;
constexpr int kTxtGuitar = 9020;   // the main window's guitar answer input
}  // namespace

tExSetupParentForm::tExSetupParentForm(tExSetupParentObject& object, ISetupDialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_object(object)
{
    setObjectName("tExSetupParentForm");
    m_object.SetWindow(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* dock = new QHBoxLayout;
    m_instrumentBar = new QToolBar(this);
    m_instrumentBar->setObjectName("Toolbar_Instrument");
    auto* inputs = new QActionGroup(this);
    const auto input = [&](const char* name, int textId) {
        QAction* action = m_instrumentBar->addAction(Text(textId));
        action->setObjectName(name);
        action->setCheckable(true);
        inputs->addAction(action);
        QObject::connect(action, &QAction::triggered, this, [this] { AnswerInputChosen(); });
        return action;
    };
    m_staff = input("Action_Answerinput_staff", kTxtStaff);
    m_piano = input("Action_Answerinput_piano", kTxtPiano);
    m_guitar = input("Action_Answerinput_guitar", kTxtGuitar);
    m_instrumentBar->addSeparator();
    m_compactList = m_instrumentBar->addAction(Text(kTxtCompactList));
    m_compactList->setObjectName("Action_Chord_ShowToneDef");
    m_compactList->setCheckable(true);
    dock->addWidget(m_instrumentBar);

    m_chordItemsBar = new QToolBar(this);
    m_chordItemsBar->setObjectName("Toolbar_ChordItems");
    m_selectAll = m_chordItemsBar->addAction(Text(kTxtSelectAll));
    m_selectAll->setObjectName("Action_Chord_SelectAll");
    m_selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    m_deselectAll = m_chordItemsBar->addAction(Text(kTxtDeselectAll));
    m_deselectAll->setObjectName("Action_Chord_DeselectAll");
    m_deselectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    m_chordItemsBar->addSeparator();
    dock->addWidget(m_chordItemsBar);
    dock->addStretch(1);
    layout->addLayout(dock);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName("Panel_Upper");
    m_chordPage = new tChordOps(m_object.ChordPage, dialogs, m_pages);
    m_rhythmPage = new tRytmeOps(m_object.RhythmPage, dialogs, m_pages);
    m_melodyPage = new tMelodyOps(m_object.MelodyPage, dialogs, m_pages);
    m_pages->addWidget(m_chordPage);
    m_pages->addWidget(m_rhythmPage);
    m_pages->addWidget(m_melodyPage);
    layout->addWidget(m_pages, 1);
    for (QAction* action : {m_chordPage->NewAction(), m_chordPage->PlayAction(), m_chordPage->EditAction(),
                            m_chordPage->DeleteAction()})
        m_chordItemsBar->addAction(action);
    m_chordPage->OnUserEdit = [this] { m_object.MarkChanged(); };
    m_rhythmPage->OnUserEdit = [this] { m_object.MarkChanged(); };
    m_melodyPage->OnUserEdit = [this] { m_object.MarkChanged(); };
    QObject::connect(m_selectAll, &QAction::triggered, this, [this] {
        m_object.ChordPage.SelectAll();
        m_object.MarkChanged();
        m_chordPage->ShowModel();
    });
    QObject::connect(m_deselectAll, &QAction::triggered, this, [this] {
        m_object.ChordPage.DeselectAll();
        m_object.MarkChanged();
        m_chordPage->ShowModel();
    });
    QObject::connect(m_compactList, &QAction::triggered, this, [this](bool compact) {
        m_object.SetShowStructures(!compact);
        m_chordPage->SetShowStructures(m_object.ShowStructures());
    });

    auto* status = new QWidget(this);
    status->setObjectName("Panel_Statusbar");
    status->setFixedHeight(34);
    auto* statusRow = new QHBoxLayout(status);
    m_exerciseName = new QLabel(status);
    m_exerciseName->setObjectName("Label1");
    QFont big = m_exerciseName->font();
    big.setPixelSize(19);
    m_exerciseName->setFont(big);
    m_exerciseName->setStyleSheet("color: rgb(160, 160, 160);");
    auto* cancel = new QPushButton(Text(93), status);
    cancel->setObjectName("Button2");
    auto* ok = new QPushButton(Text(90), status);
    ok->setObjectName("Button_Ok");
    ok->setDefault(true);
    statusRow->addWidget(m_exerciseName, 1);
    statusRow->addWidget(cancel);
    statusRow->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(status);
    resize(1000, 716);
}

tExSetupParentForm::~tExSetupParentForm() { m_object.SetWindow(nullptr); }

bool tExSetupParentForm::Execute(int exercise, const tToneDataV6& toneData, const std::string& caption,
                                 const tExerciseSetupV6& setups)
{
    return m_object.Execute(exercise, toneData, caption, setups);
}

QWidget* tExSetupParentForm::CurrentPage() const
{
    switch (m_object.PageKind()) {
    case kPageChord: return m_chordPage;
    case kPageRhythm: return m_rhythmPage;
    case kPageMelody: return m_melodyPage;
    default: return nullptr;
    }
}

void tExSetupParentForm::EmbedPage(int pageKind, bool lessonMode)
{
    QWidget* page = pageKind == kPageChord ? static_cast<QWidget*>(m_chordPage)
                    : pageKind == kPageRhythm ? static_cast<QWidget*>(m_rhythmPage) : static_cast<QWidget*>(m_melodyPage);
    if (lessonMode && m_lessonHost) {
        m_lessonHost->TakePage(*page);
        return;
    }
    // Back into the window's panel, wherever the course editor had put it.
    if (m_pages->indexOf(page) < 0)
        m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
}

void tExSetupParentForm::Refresh()
{
    const int n = m_object.CurrentExercise();
    m_exerciseName->setText(n > 0 ? QString::fromStdString(GlobalTexts::Tables().ExerciseNames[static_cast<std::size_t>(n)])
                                  : QString());
    setWindowTitle(Text(kTxtTitle) + " - " + QString::fromStdString(m_object.WindowCaption()));
    m_instrumentBar->setVisible(m_object.InstrumentToolbarVisible());
    m_chordItemsBar->setVisible(m_object.ChordItemsVisible());
    m_compactList->setVisible(m_object.CompactListVisible());
    m_compactList->setChecked(!m_object.ShowStructures());
    m_deselectAll->setEnabled(m_object.ChordItemsVisible());
    m_chordPage->NewAction()->setEnabled(m_object.NewEnabled());
    if (const int id = m_object.NewCaptionId())
        m_chordPage->NewAction()->setText(Text(id) + "...");
    const int input = m_object.AnswerInput();
    (input == 1 ? m_piano : input == 2 ? m_guitar : m_staff)->setChecked(true);
    m_rhythmPage->Exercise = n;
    if (m_object.PageKind() == kPageChord) {
        m_chordPage->ShowModel();
        m_chordPage->SetShowStructures(m_object.ShowStructures());
    } else if (m_object.PageKind() == kPageRhythm) {
        m_rhythmPage->ShowModel();
    } else if (m_object.PageKind() == kPageMelody) {
        m_melodyPage->Exercise = n;
        m_melodyPage->ShowModel();
    }
}

bool tExSetupParentForm::RunModal()
{
    Refresh();
    const int result = SetupDialogUi::Hooks().Run ? SetupDialogUi::Hooks().Run(*this) : exec();
    return result == QDialog::Accepted;
}

void tExSetupParentForm::AnswerInputChosen()
{
    m_object.SetAnswerInput(m_piano->isChecked() ? 1 : m_guitar->isChecked() ? 2 : 3);
    Refresh();
}
