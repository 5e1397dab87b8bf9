/*
 * Builds and runs the exercise setup window around one setup object, which holds the state that
 * the window shows. The constructor makes the toolbars, the option pages and then the menu, which
 * shares their actions. Execute passes a run to the object; on the window's side EmbedPage puts a
 * page in the panel or hands it to the course editor, Refresh copies the object's state into the
 * widgets, and RunModal fills, places and runs the dialog. Edits made here go to the object first,
 * and the widgets are then redrawn from it.
 */
#include "setup/ui/exsetupform.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "audio/midiplayer.h"
#include "core/globaltexts.h"
#include "platform/langtexts.h"
#include "setup/ui/chordpageform.h"
#include "setup/ui/exsetupsongrefs.h"
#include "setup/ui/melodypageform.h"
#include "setup/ui/rhythmpageform.h"
#include "setup/ui/setupdialog_common.h"

using SetupDialogUi::Text;
using namespace ExSetupParent;

namespace {
constexpr int kTxtFile = 5;
constexpr int kTxtExercises = 7;
constexpr int kTxtView = 40;
constexpr int kTxtTitle = 44;
constexpr int kTxtLockToolbars = 65;
constexpr int kTxtHelp = 80;
constexpr int kTxtClose = 95;
constexpr int kTxtSelectAll = 311;
constexpr int kTxtDeselectAll = 312;
constexpr int kTxtCompactList = 313;
constexpr int kTxtStaff = 3780;
constexpr int kTxtPiano = 3784;
constexpr int kTxtGuitar = 9020;   // the main window's guitar answer input
constexpr int kMaxChordClientWidth = 800;
constexpr int kMaximized = 2;   // placement state of a maximized window
// Indexed by exercise number less one: exercise 1 takes entry 0 and exercise 14 takes entry 13.
// The order must stay that of the exercise numbers.
constexpr const char* kExerciseActionNames[14] = {
    "Action_Ex1_ChordID",   "Action_Ex2_IntvID",      "Action_Ex3_IntvComp",  "Action_Ex4_RhythmImit",
    "Action_Ex5_RhythmRead", "Action_Ex6_RhythmCorr", "Action_Ex7_ChordINV",  "Action_Ex8_Scales",
    "Action_Ex9_MelodyDict", "Action_Ex10_ChordProg", "Action_Ex11_RhythmNotate", "Action_Ex12_IntvSing",
    "Action_Ex13_MeloRead", "Action_Ex14_MeloImit",
};
}  // namespace

// The order of the parts matters: the pages must exist before their actions go on the chord bar,
// and BuildMenu comes after both because it reuses the toolbar and page actions.
tExSetupParentForm::tExSetupParentForm(tExSetupParentObject& object, ISetupDialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_object(object)
{
    setObjectName("tExSetupParentForm");
    // The object keeps this pointer as its window until the destructor sets it back to null, so
    // the object has to outlive the form.
    m_object.SetWindow(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* dock = new QHBoxLayout;
    m_instrumentBar = new QToolBar(this);
    m_instrumentBar->setObjectName("Toolbar_Instrument");
    auto* inputs = new QActionGroup(this);
    // Makes one answer-input button. The action group is exclusive, so checking one clears the
    // others. The slot hangs on triggered, which setChecked does not emit, so Refresh can set the
    // buttons without coming back through AnswerInputChosen.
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
    auto* scroller = new tPageScroller(this);
    scroller->setObjectName("ScrollBox_Pages");
    scroller->setWidget(m_pages);
    layout->addWidget(scroller, 1);
    // The chord page owns these actions. The toolbar and later the chord-items menu show the same
    // objects, so a change of text or enabled state reaches both places.
    for (QAction* action : {m_chordPage->NewAction(), m_chordPage->PlayAction(), m_chordPage->EditAction(),
                            m_chordPage->DeleteAction()})
        m_chordItemsBar->addAction(action);
    m_chordPage->OnUserEdit = [this] { m_object.MarkChanged(); };
    m_rhythmPage->OnUserEdit = [this] { m_object.MarkChanged(); };
    m_melodyPage->OnUserEdit = [this] { m_object.MarkChanged(); };
    // The model is changed first and the page redrawn from it last; ShowModel before SelectAll
    // would leave the old selection on the screen.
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
    // The button means the opposite of the stored flag: checked (compact) stores false for
    // ShowStructures. The page is then given the value read back from the object, not the
    // button's.
    QObject::connect(m_compactList, &QAction::triggered, this, [this](bool compact) {
        m_object.SetShowStructures(!compact);
        m_chordPage->SetShowStructures(m_object.ShowStructures());
    });

    BuildMenu();
    auto* status = new QWidget(this);
    m_status = status;
    status->setObjectName("Panel_Statusbar");
    status->setFixedHeight(34);
    auto* statusRow = new QHBoxLayout(status);
    m_exerciseName = new QLabel(status);
    m_exerciseName->setObjectName("Label1");
    QFont big = m_exerciseName->font();
    big.setPixelSize(19);
    m_exerciseName->setFont(big);
    m_exerciseName->setStyleSheet("color: rgb(192, 192, 192);");   // silver
    auto* cancel = new QPushButton(Text(93), status);
    cancel->setObjectName("Button2");
    auto* ok = new QPushButton(Text(90), status);
    ok->setObjectName("Button_Ok");
    ok->setDefault(true);
    statusRow->addWidget(m_exerciseName, 1);
    statusRow->addWidget(cancel);
    statusRow->addWidget(ok);
    // The dialog result is what RunModal turns into its return value: accept gives true, reject
    // false.
    QObject::connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(status);
    resize(1000, 716);
}

tExSetupParentForm::~tExSetupParentForm()
{
    // Refresh posts messages to this window, so those still waiting are dropped before it goes;
    // one delivered later would reach a destroyed receiver.
    Messages::Poster().Discard(this);
    m_object.SetWindow(nullptr);
}

void tExSetupParentForm::BuildMenu()
{
    m_menu = new QMenuBar(this);
    m_menu->setObjectName("Toolbar_Menu");
    // The cast relies on the constructor having installed a QVBoxLayout. As the layout's menu bar
    // it sits above the rows and is counted in the window's size hint.
    static_cast<QVBoxLayout*>(layout())->setMenuBar(m_menu);

    // The window edits the exercise it was opened for: File and Exercise stay hidden.
    QMenu* file = m_menu->addMenu(Text(kTxtFile));
    file->setObjectName("Menub_file");
    QAction* close = file->addAction(Text(kTxtClose));
    close->setObjectName("Menub_Close");
    QObject::connect(close, &QAction::triggered, this, &QDialog::reject);
    file->menuAction()->setVisible(false);
    QMenu* exercises = m_menu->addMenu(Text(kTxtExercises));
    exercises->setObjectName("Menub_exercise");
    auto* exerciseGroup = new QActionGroup(this);
    for (int n = 1; n <= 14; ++n) {
        // The name table is read at n itself, while the action names and m_exerciseActions start
        // at 0. Exercise 14 reads name 14 and fills slot 13.
        QAction* action = exercises->addAction(
            QString::fromStdString(GlobalTexts::Tables().ExerciseNames[static_cast<std::size_t>(n)]));
        action->setObjectName(kExerciseActionNames[n - 1]);
        action->setCheckable(true);
        action->setData(n);
        exerciseGroup->addAction(action);
        QObject::connect(action, &QAction::triggered, this, [this, n] { m_object.ExerciseChosen(n); });
        m_exerciseActions[static_cast<std::size_t>(n - 1)] = action;
    }
    exercises->menuAction()->setVisible(false);

    // The title stays empty until Refresh finds a caption for the current exercise.
    m_chordItemsMenu = m_menu->addMenu(QString());
    m_chordItemsMenu->setObjectName("Menu_ChordItems");
    m_chordItemsMenu->addAction(m_selectAll);
    m_chordItemsMenu->addAction(m_deselectAll);
    m_chordItemsMenu->addSeparator();
    for (QAction* action : {m_chordPage->NewAction(), m_chordPage->PlayAction(), m_chordPage->EditAction(),
                            m_chordPage->DeleteAction()})
        m_chordItemsMenu->addAction(action);

    QMenu* view = m_menu->addMenu(Text(kTxtView));
    view->setObjectName("Menu_View");
    m_lockToolbars = view->addAction(Text(kTxtLockToolbars));
    m_lockToolbars->setObjectName("Action_View_LockToolb");
    m_lockToolbars->setCheckable(true);
    QObject::connect(m_lockToolbars, &QAction::triggered, this, [this](bool locked) {
        m_object.SetToolbarsLocked(locked);
        for (QToolBar* bar : {m_instrumentBar, m_chordItemsBar})
            bar->setMovable(!locked);
    });
    // Both separators are kept as members so that Refresh can hide them together with the entries
    // they set apart.
    m_viewInputsSeparator = view->addSeparator();
    view->addAction(m_staff);
    view->addAction(m_piano);
    view->addAction(m_guitar);
    m_viewCompactSeparator = view->addSeparator();
    view->addAction(m_compactList);

    QMenu* help = m_menu->addMenu(Text(kTxtHelp));
    help->setObjectName("Menu_Help");
    m_help = help->addAction(Text(kTxtHelp));
    m_help->setObjectName("Action_Help");
    m_help->setShortcut(QKeySequence(Qt::Key_F1));
    m_help->setShortcutContext(Qt::WindowShortcut);
    addAction(m_help);
    // The topic is asked for when the key is pressed, so it follows the exercise shown at that
    // moment. Without a ShowHelpTopic hook, F1 does nothing.
    QObject::connect(m_help, &QAction::triggered, this, [this] {
        if (SetupDialogUi::Hooks().ShowHelpTopic)
            SetupDialogUi::Hooks().ShowHelpTopic(m_object.HelpTopic());
    });
    // The shortcuts work while the window is active, also with the toolbars hidden.
    addAction(m_selectAll);
    addAction(m_deselectAll);
}

// Runs when the message posted by Refresh arrives, after the menu's visibility has been set.
// Disabling the action also switches off Ctrl+D, which would otherwise still work because the
// action belongs to the window itself.
void tExSetupParentForm::HandleMessage(unsigned message, std::intptr_t, std::intptr_t)
{
    if (message == WM_SYNCCHORDMENU)
        m_deselectAll->setEnabled(m_chordItemsMenu->menuAction()->isVisible());
}

void tExSetupParentForm::hideEvent(QHideEvent* event)
{
    // OK, Cancel and closing the window each hide the dialog, so stopping here ends a sound still
    // playing whichever way is taken. The player may not exist.
    if (CXMidiPlayer)
        CXMidiPlayer->Stop();
    QDialog::hideEvent(event);
}

bool tExSetupParentForm::Execute(int exercise, const tToneDataV6& toneData, const std::string& caption,
                                 const tExerciseSetupV6& setups)
{
    return m_object.Execute(exercise, toneData, caption, setups);
}

// Gives null for a page kind other than these, so callers must test the result.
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
    // Any kind that is neither chord nor rhythm ends at the melody page, unlike CurrentPage, which
    // gives null.
    QWidget* page = pageKind == kPageChord ? static_cast<QWidget*>(m_chordPage)
                    : pageKind == kPageRhythm ? static_cast<QWidget*>(m_rhythmPage) : static_cast<QWidget*>(m_melodyPage);
    // Lesson mode without a host falls through, and the page is shown in this window's own panel.
    if (lessonMode && m_lessonHost) {
        m_lessonHost->TakePage(*page);
        return;
    }
    // Back into the window's panel, wherever the course editor had put it.
    if (m_pages->indexOf(page) < 0)
        m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
    // The panel takes the size of the shown page alone (the rhythm and melody
    // windows are sized to it), not that of the largest page.
    for (int i = 0; i < m_pages->count(); ++i) {
        // A stack's size hint is the largest among its pages, but an Ignored policy makes a page
        // count as zero. With pages 700 and 500 wide and the second one shown, the panel asks for
        // 500 instead of 700.
        QWidget* w = m_pages->widget(i);
        const auto policy = w == page ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        w->setSizePolicy(policy, policy);
    }
    // A hidden page's change does not reach the layouts by itself.
    m_pages->layout()->invalidate();
    m_pages->updateGeometry();
}

// Copies the object's state into the widgets and can be repeated at any time. Exercise 0 means
// none is chosen: the name is blank and the page panel is hidden.
void tExSetupParentForm::Refresh()
{
    const int n = m_object.CurrentExercise();
    const bool lesson = m_object.LessonMode();
    m_exerciseName->setText(n > 0 ? QString::fromStdString(GlobalTexts::Tables().ExerciseNames[static_cast<std::size_t>(n)])
                                  : QString());
    // ExerciseAction subtracts one from the number, so 0 would index outside the array.
    if (n > 0)
        ExerciseAction(n)->setChecked(true);
    m_lockToolbars->setChecked(m_object.ToolbarsLocked());
    const bool instruments = m_object.InstrumentToolbarVisible();
    // With a host, the answer-input bar and the panel belong to the course editor, and this
    // window's title, bar and stack are left as they are.
    if (lesson && m_lessonHost) {
        m_lessonHost->ShowInstrumentToolbar(instruments);
        m_lessonHost->ShowPanel(n != 0);
    } else {
        setWindowTitle(Text(kTxtTitle) + " - " + QString::fromStdString(m_object.WindowCaption()));
        m_instrumentBar->setVisible(instruments);
        m_pages->setVisible(n != 0);
    }
    // The same actions sit in the toolbar and in the View menu, so hiding them here removes them
    // from both.
    for (QAction* action : {m_staff, m_piano, m_guitar, m_viewInputsSeparator})
        action->setVisible(instruments);
    m_compactList->setVisible(m_object.CompactListVisible());
    // Shown only with entries on both sides of it; when the answer inputs are hidden, the compact
    // list entry needs no line above it.
    m_viewCompactSeparator->setVisible(instruments && m_object.CompactListVisible());
    m_compactList->setChecked(!m_object.ShowStructures());
    m_chordItemsBar->setVisible(m_object.ChordItemsVisible());
    m_chordItemsMenu->menuAction()->setVisible(m_object.ChordItemsVisible());
    if (!lesson) {
        (void)Messages::PostMessage(this, WM_SYNCCHORDMENU);
        m_chordPage->NewAction()->setEnabled(m_object.NewEnabled());
        // An id of 0 means there is no caption for this exercise, and the title of before stays.
        if (const int id = m_object.ChordMenuCaptionId(); id && m_object.ChordItemsVisible())
            m_chordItemsMenu->setTitle(Text(id));
        if (const int id = m_object.NewCaptionId())
            m_chordPage->NewAction()->setText(Text(id) + "...");
    }
    // 1 is piano and 2 guitar; other values select the staff, which AnswerInputChosen stores as 3.
    // Checking one button clears the other two through their group.
    const int input = m_object.AnswerInput();
    (input == 1 ? m_piano : input == 2 ? m_guitar : m_staff)->setChecked(true);
    // Set before ShowModel below, so the page is filled with the new exercise number already in
    // place.
    m_rhythmPage->Exercise = n;
    ConnectSongRefEditors();
    if (m_object.PageKind() == kPageChord) {
        m_chordPage->ShowModel();
        m_chordPage->SetShowStructures(m_object.ShowStructures());
    } else if (m_object.PageKind() == kPageRhythm) {
        // The setup belongs to the object's working copy, and the page gets the address of the
        // list inside it. That is why the list is handed over again at each refresh; with no setup
        // for the exercise it becomes null.
        tRhythmExSetupV6* setup = m_object.EditSetups().GetRhythmSetup(n);
        m_rhythmPage->SetSongRefList(setup ? &setup->SongRefs : nullptr);
        m_rhythmPage->ShowModel();
    } else if (m_object.PageKind() == kPageMelody) {
        m_melodyPage->Exercise = n;
        tMelodyExSetupV6* setup = m_object.EditSetups().GetMelodySetup(n);
        m_melodyPage->SetSongRefList(setup ? &setup->SongRefs : nullptr);
        m_melodyPage->ShowModel();
    }
}

// Falls back to the scrolled widget itself when that is not a stack or the stack is empty. The
// result is null until setWidget has been called.
QWidget* tPageScroller::Page() const
{
    auto* pages = qobject_cast<QStackedWidget*>(widget());
    return pages && pages->currentWidget() ? pages->currentWidget() : widget();
}

// QScrollArea limits its own hint to a multiple of the font height, which would open the window
// smaller than a large page. The page's full hint is given instead.
QSize tPageScroller::sizeHint() const
{
    return Page() ? Page()->sizeHint() : QSize();
}

QSize tPageScroller::minimumSizeHint() const
{
    // As wide as the page, so only the height scrolls.
    const QWidget* page = Page();
    if (!page)
        return {};
    const QSize needed = page->minimumSizeHint();
    // A page needing 640 by 500 gives a minimum height of 200 and a width of 640 plus the vertical
    // bar. One needing 640 by 150 keeps 150 and adds no bar. The horizontal bar is switched off,
    // so width missing here could not be scrolled to.
    const int height = std::min(needed.height(), kMinimumPageHeight);
    return {needed.width() + (height < needed.height() ? verticalScrollBar()->sizeHint().width() : 0), height};
}

// An available height of 1040 leaves 1000 for the client area. Without a screen there is no limit.
int tExSetupParentForm::ScreenHeightLimit() const
{
    const QScreen* shown = screen();
    // The window frame and title above the client area.
    constexpr int kFrameAllowance = 40;
    return shown ? shown->availableGeometry().height() - kFrameAllowance : QWIDGETSIZE_MAX;
}

// Starts by clearing the call-backs of both editors, so none set for another page or mode stays
// behind. The chord page has no such editor and ends there.
void tExSetupParentForm::ConnectSongRefEditors()
{
    tSongRefEditor* shown = m_object.PageKind() == kPageRhythm   ? &m_rhythmPage->SongRefs().Editor()
                            : m_object.PageKind() == kPageMelody ? &m_melodyPage->SongRefs().Editor()
                                                                 : nullptr;
    for (tSongRefEditor* editor : {&m_rhythmPage->SongRefs().Editor(), &m_melodyPage->SongRefs().Editor()}) {
        editor->CountSongUsage = nullptr;
        editor->SongIDReplaced = nullptr;
        editor->CopySongs = nullptr;
    }
    if (shown == nullptr)
        return;
    if (!m_object.LessonMode()) {
        // A song the browser changed or deleted changes every setup of the working copy.
        shown->SongIDReplaced = [this](bool deleted, std::int64_t oldId, std::int64_t newId) {
            m_object.EditSetups().ReplaceSongID(deleted, oldId, newId);
        };
        return;
    }
    if (m_lessonHost == nullptr)
        return;
    // A lesson's songs travel with its course: they are copied into the course's own database.
    shown->CountSongUsage = [this](const tCXSong& song) { return m_lessonHost->CountSongUsage(song); };
    shown->CopySongs = [this, shown](const std::vector<std::int64_t>& ids) {
        // Tested when the call-back runs, not when it is set: SetLessonHost may have changed the
        // host in between.
        if (shown->Services().SongDatabase == nullptr || m_lessonHost == nullptr)
            return;
        m_lessonHost->CopySongs(ids, *shown->Services().SongDatabase);
        m_object.MarkChanged();
    };
}

// Must follow Refresh, because the sizes depend on what the page now contains.
void tExSetupParentForm::PlaceWindow()
{
    const tWindowRect slot = m_object.Placement();
    if (m_object.PageKind() == kPageChord) {
        // Sizeable, at most 800 wide inside, where it was last closed.
        setMinimumSize(0, 0);
        // Minimum and maximum are both set anew because a rhythm or melody run leaves them pinned
        // by setFixedSize.
        setMaximumSize(kMaxChordClientWidth, QWIDGETSIZE_MAX);
        // An empty slot means no placement is stored, and the present geometry stays: a new window
        // of 1000 by 716 is cut to 800 by the maximum above. A stored width of 1000 is cut in the
        // same way.
        if (slot.Width() > 0 && slot.Height() > 0)
            setGeometry(slot.Left, slot.Top, std::min(slot.Width(), kMaxChordClientWidth), slot.Height());
        if (height() > ScreenHeightLimit())
            resize(width(), ScreenHeightLimit());   // the page scrolls; OK and Cancel stay on the screen
        // Comes after the geometry, which thus remains the size to return to when the window is
        // restored.
        if (slot.State == kMaximized)
            setWindowState(Qt::WindowMaximized);
        return;
    }
    // The rhythm and melody pages fix the size; the position is the chord page's.
    // The page was filled while hidden: its layouts still hold the sizes of before.
    if (auto* scroller = findChild<tPageScroller*>("ScrollBox_Pages"))
        scroller->updateGeometry();   // it sizes to the page now shown
    for (QLayout* l : findChildren<QLayout*>())
        l->invalidate();
    // Makes the layouts work out their sizes now; sizeHint below would otherwise be taken from a
    // stale state.
    layout()->activate();
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // A chord run may have left the window maximized, and a fixed size needs the normal state.
    setWindowState(Qt::WindowNoState);
    // Only the position is used; the stored width and height merely show that a placement exists.
    if (slot.Width() > 0 && slot.Height() > 0)
        move(slot.Left, slot.Top);
    QSize fixed = sizeHint();
    // A hint 900 high with a limit of 728 gives 728, and the page scroller takes up the
    // difference.
    fixed.setHeight(std::min(fixed.height(), ScreenHeightLimit()));
    setFixedSize(fixed);
}

// Fills the window before placing it, since the placement measures the filled page. The chord
// page's placement is saved after Cancel as well as after OK.
bool tExSetupParentForm::RunModal()
{
    Refresh();
    PlaceWindow();
    if (m_object.PageKind() == kPageChord)
        m_chordPage->Items().setFocus();
    else if (m_object.PageKind() == kPageRhythm)
        m_rhythmPage->FocusFirstControl();
    else if (m_object.PageKind() == kPageMelody)
        m_melodyPage->FocusFirstControl();
    // A Run hook, when set, takes the place of exec and must return a dialog result code.
    const int result = SetupDialogUi::Hooks().Run ? SetupDialogUi::Hooks().Run(*this) : exec();
    if (m_object.PageKind() == kPageChord) {
        const QRect r = geometry();
        tWindowRect slot = m_object.Placement();
        slot.State = isMaximized() ? kMaximized : 0;
        // While maximized only the state changes, and the stored normal rectangle is kept. Right
        // and bottom are left plus width and top plus height: left 100 and width 800 store 900,
        // where QRect::right() would give 899.
        if (!isMaximized())
            slot = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), slot.State};
        m_object.SavePlacement(slot);
    }
    return result == QDialog::Accepted;
}

void tExSetupParentForm::AnswerInputChosen()
{
    // The group has already moved the check mark when triggered arrives, so the buttons show the
    // new choice.
    m_object.SetAnswerInput(m_piano->isChecked() ? 1 : m_guitar->isChecked() ? 2 : 3);
    Refresh();
}
