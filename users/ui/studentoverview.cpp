/*
 * Runs the modal window that lists users, their results, or both, depending on m_controller.Mode:
 * 0 shows the results grid alone, 2 shows both panes with a splitter, other modes the user list
 * alone. Build creates the widgets once; the Prepare methods set mode and filters, ApplyMode shows
 * or hides controls and LayoutPanes places them. User input goes to the controller as filter or
 * selection changes, while methods such as RepaintUsers and ShowCourseFilter put the controller's
 * state on screen. m_updating marks changes made by code so that their signals are not taken for
 * input.
 */
#include "users/ui/studentoverview.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QIcon>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/ui/pictures.h"
#include "core/classes.h"
#include "core/datelocale.h"
#include "core/dialoghelpers.h"
#include "core/globaltexts.h"
#include "core/languages.h"
#include "core/programsettings.h"
#include "core/resultfilters.h"
#include "core/textconv.h"
#include "core/ui/dateedit.h"
#include "core/ui/langqtext.h"
#include "core/userlists.h"
#include "core/userstore.h"
#include "platform/langtexts.h"
#include "users/deleteresults.h"
#include "users/ui/deletedialog.h"
#include "users/ui/reports.h"
#include "users/ui/resultsgrid.h"
#include "users/ui/scorebar.h"
#include "users/ui/usereditor.h"
#include "users/usereditor.h"

namespace UserListCommon {

using namespace UserList;

namespace {

// Returns the widget so that it can be created, named and stored in one expression. Some names are
// looked up again with findChild, so renaming one means changing those lookups as well.
template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

// The strip is created without a parent; adding it to the dock's layout gives it one. Its contents
// are added through strip->layout().
QWidget* Strip(const char* name)
{
    auto* strip = Named(new QWidget, name);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(3);
    return strip;
}

// Bar cells hold their values; the delegate paints them as score bars.
constexpr int kBarRole = Qt::UserRole + 1;
// A silver line at the cell's right edge: the last column or before a column group.
constexpr int kGroupLineRole = Qt::UserRole + 2;

// Travels inside a QVariant under kBarRole. wide is handed on to DrawScoreBar unchanged.
struct tBarCell {
    UserRslt::tBarValues values;
    bool wide = false;
};

class tUsersGridDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The presence of bar data decides the path: RepaintUsers sets it on bar cells alone, so
        // other cells fall through to Qt's normal painting.
        const QVariant bar = index.data(kBarRole);
        if (!bar.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            GroupLine(painter, option, index);
            return;
        }
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        QStyledItemDelegate::paint(painter, background, QModelIndex());
        const tBarCell cell = bar.value<tBarCell>();
        painter->save();
        painter->setFont(option.font);
        UserRslt::DrawScoreBar(*painter, cell.values, option.rect, cell.wide);
        painter->restore();
        // Drawn last on both paths, so that neither the cell background nor the bar covers the
        // line.
        GroupLine(painter, option, index);
    }

private:
    static void GroupLine(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        if (!index.data(kGroupLineRole).toBool())
            return;
        painter->save();
        painter->setPen(QColor(0xC0, 0xC0, 0xC0));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
};

constexpr int kSplitterHeight = 6;
// Record numbers for ProgramSettingsRec.WindowRect, so that the own-results window and the
// overview remember separate positions.
constexpr int kPlacementOwnResults = 2;
constexpr int kPlacementOverview = 3;
// The splitter's top in percent of the client height (a byte of the program settings).
constexpr std::size_t kPsOverviewSplitter = 722;
// The detailed results were shown when the statistics closed last (a byte of the program settings).
constexpr std::size_t kPsOverviewDetailed = 714;
// Text ids by period number. The index serves as the line in the period combo and as the number
// given to FilterChanged, so inserting or moving an entry changes what the lines mean.
constexpr int kPeriodTexts[] = {51, 53, 55, 56, 58, 4501, 4503};
// The exercises in display order for the tool strip: all, then 3, 2, 12, 1, 7, 10, 8, 5, 4, 11, 6, 13, 14, 9.
constexpr int kExerciseOrder[] = {0, 3, 2, 12, 1, 7, 10, 8, 5, 4, 11, 6, 13, 14, 9};

}  // namespace

tUserListParentForm::tUserListParentForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("tUserListParentForm");
    Build();
}

tUserListParentForm::~tUserListParentForm() = default;

// Creates the menus, strips and panes once. The top-level parts get the dialog as parent but no
// layout; LayoutPanes sets their geometry. Several later steps use widgets made earlier, for
// example the period menu has to be filled before its actions are passed to the results grid.
void tUserListParentForm::Build()
{
    m_menu = Named(new QMenuBar(this), "Toolbar_Menu");
    m_menuFile = m_menu->addMenu(LangQText(5));
    m_menuFile->setObjectName("Menub_file");
    m_print = m_menuFile->addAction(LangQText(9540) + "...");
    m_print->setObjectName("Menub_print");
    m_print->setShortcut(QKeySequence::Print);
    connect(m_print, &QAction::triggered, this, [this] { PrintExecute(); });
    m_classAdmin = m_menuFile->addAction(LangQText(23) + "...");
    m_classAdmin->setObjectName("Menub_ClassAdmin");
    m_deleteResults = m_menuFile->addAction(LangQText(26) + "...");
    m_deleteResults->setObjectName("Menub_Deleteresults");
    connect(m_deleteResults, &QAction::triggered, this, [this] { DeleteResultsClick(); });
    auto* close = m_menuFile->addAction(LangQText(95));
    close->setObjectName("Menub_Close");
    m_menuExercise = m_menu->addMenu(LangQText(30));
    m_menuExercise->setObjectName("Menub_exercise");
    QMenu* view = m_menu->addMenu(LangQText(40));
    view->setObjectName("Menub_View");
    m_menuUserFilter = view->addMenu(LangQText(6300));
    m_menuUserFilter->setObjectName("Menub_Userfilter");
    m_menuResults = view->addMenu(LangQText(4534));
    m_menuResults->setObjectName("Menub_Results");
    m_menuPeriod = view->addMenu(LangQText(45));
    m_menuPeriod->setObjectName("Menub_resultsum");
    QMenu* userColumns = view->addMenu(LangQText(4519));
    userColumns->setObjectName("Menub_ViewUserlistColumns");
    // A submenu is hidden through its action, so ApplyMode needs the action and not the menu.
    m_userColumns = userColumns->menuAction();
    {
        // Four lists run in step: these names, the shown flags for column kinds 2, 5, 8 and 9, the
        // arguments in UserColumnsChanged and shownKinds in PrepareOverview. Reordering one
        // without the others ties a check mark to the wrong column.
        const std::pair<const char*, int> checks[] = {
            {"TBXItem29", 6326}, {"TBXItem28", 6333}, {"TBXItem26", 6332}, {"TBXItem27", 6330}};
        const bool shown[] = {UserColumns()[2].visible, UserColumns()[5].visible, UserColumns()[8].visible,
                              UserColumns()[9].visible};
        for (std::size_t i = 0; i < m_userColumnChecks.size(); ++i) {
            QAction* action = userColumns->addAction(LangQText(checks[i].second));
            action->setObjectName(checks[i].first);
            action->setCheckable(true);
            action->setChecked(shown[i]);
            // triggered fires on a user's choice and not on setChecked, so PrepareOverview can
            // refresh the marks without changing the column table.
            connect(action, &QAction::triggered, this, [this] { UserColumnsChanged(); });
            m_userColumnChecks[i] = action;
        }
    }
    QMenu* resultColumns = view->addMenu(LangQText(4519));
    resultColumns->setObjectName("Menub_ViewResultColumns");
    m_resultColumns = resultColumns->menuAction();
    m_refresh = view->addAction(LangQText(49));
    m_refresh->setObjectName("Menub_refresh");
    m_refresh->setShortcut(QKeySequence(Qt::Key_F5));
    connect(m_refresh, &QAction::triggered, this, [this] { RefreshClick(); });
    QAction* lock = view->addAction(LangQText(65));
    lock->setObjectName("TBXItem33");
    lock->setCheckable(true);
    lock->setChecked(ProgramSettingsRec.Byte(kPsToolbarsLocked) != 0);
    // The program-wide lock of the tool strips, also read by the main window.
    connect(lock, &QAction::triggered, this, [](bool on) { ProgramSettingsRec.SetByte(kPsToolbarsLocked, on ? 1 : 0); });
    m_infoPanelAction = view->addAction(LangQText(6334));
    m_infoPanelAction->setObjectName("TBXItem25");
    m_infoPanelAction->setCheckable(true);
    m_infoPanelAction->setChecked(true);
    connect(m_infoPanelAction, &QAction::triggered, this, [this](bool on) { ShowInfoPanel(on); });
    m_showUserListResults = view->addAction(LangQText(6335));
    m_showUserListResults->setObjectName("Action_showUserListResults");
    m_showUserListResults->setCheckable(true);
    m_menuUser = m_menu->addMenu(LangQText(6301));
    m_menuUser->setObjectName("Menub_User");
    const auto userItem = [this](const char* name, const QString& caption, auto handler) {
        QAction* action = m_menuUser->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    userItem("TBXItem17", LangQText(6308) + "...", [this] { AssignCourseClick(false); });
    userItem("Menub_User_ClearAssignedCourse", LangQText(6268) + "...", [this] { AssignCourseClick(true); });
    m_newUser = userItem("TBXItem16", LangQText(6310) + "...", [this] { NewUserClick(); });
    m_deleteUsers = userItem("TBXItem15", LangQText(6312), [this] { DeleteUsersClick(); });
    userItem("TBXItem14", LangQText(6314) + "...", [this] { PropertiesClick(); });
    userItem("TBXItem24", LangQText(26) + "...", [this] { DeleteResultsClick(); });
    m_menuUser->addSeparator();
    auto* selectAll = m_menuUser->addAction(LangQText(6338));
    selectAll->setObjectName("Menub_SelectAllUsers");
    selectAll->setShortcut(QKeySequence::SelectAll);
    // With no users listed the table still holds one blank row, which would otherwise be marked.
    connect(selectAll, &QAction::triggered, this, [this] {
        if (m_controller.Users.Count() > 0)
            m_users->selectAll();
    });
    QMenu* help = m_menu->addMenu(LangQText(80));
    help->setObjectName("Menu_Help");
    m_helpTopic = help->addAction(LangQText(80));
    m_helpTopic->setObjectName("TBXItem35");
    m_helpTopic->setShortcut(QKeySequence(Qt::Key_F1));
    connect(m_helpTopic, &QAction::triggered, this, [this] {
        OSCommon::ShowHelpTopic(m_controller.Mode == 0 ? 10023 : m_controller.Mode == 3 ? 10035 : 10024);
    });

    m_topDock = Named(new QWidget(this), "TopDock");
    auto* dock = new QHBoxLayout(m_topDock);
    dock->setContentsMargins(0, 0, 0, 0);
    dock->setSpacing(6);
    m_exerciseBar = Strip("Toolbar_Exercise");
    // The group makes the exercise actions exclusive. The same action object sits in the tool
    // strip and in the Exercise menu, so both show the same choice without further code.
    auto* group = new QActionGroup(this);
    const std::vector<QPixmap> icons = Pictures::LoadImageList("ImageList16x16");
    for (const int exercise : kExerciseOrder) {
        auto* action = new QAction(exercise == 0 ? LangQText(6010)
                                                 : QString::fromStdString(GlobalTexts::Tables().ExerciseNames[exercise]),
                                   this);
        action->setObjectName(QString("Action_Ex%1").arg(exercise));
        action->setCheckable(true);
        group->addAction(action);
        auto* button = new QToolButton;
        button->setDefaultAction(action);
        // The area's icon, its name as the hint (the action's text).
        if (const int cell = Pictures::Index16::ExerciseIcon(exercise); cell < static_cast<int>(icons.size()))
            action->setIcon(QIcon(icons[static_cast<std::size_t>(cell)]));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        m_exerciseBar->layout()->addWidget(button);
        m_menuExercise->addAction(action);
        // The filter value is stored first, because FilterChanged is told that the exercise
        // changed but not to which one.
        connect(action, &QAction::triggered, this, [this, exercise] {
            m_controller.ExerciseFilter = static_cast<std::uint8_t>(exercise);
            m_controller.FilterChanged(2, 0);
        });
    }
    m_userEditBar = Strip("Toolbar_UserEdit");
    for (const auto& [name, id] : std::initializer_list<std::pair<const char*, int>>{
             {"Toolb_User_New", 6310}, {"Toolb_User_Properties", 6314}, {"Toolb_User_DeleteResults", 26},
             {"Toolb_User_Delete", 6312}}) {
        auto* button = Named(new QPushButton(LangQText(id) + (id == 26 ? "..." : "")), name);
        // A push button in a QDialog is auto-default unless this is turned off, and would then
        // react to Return pressed elsewhere in the window.
        button->setAutoDefault(false);
        m_userEditBar->layout()->addWidget(button);
    }
    // The lookup works because adding the buttons to the strip's layout made them its children.
    // The strings must match the names in the list above; a mismatch yields null and leaves the
    // button unconnected.
    connect(m_userEditBar->findChild<QPushButton*>("Toolb_User_New"), &QPushButton::clicked, this,
            [this] { NewUserClick(); });
    connect(m_userEditBar->findChild<QPushButton*>("Toolb_User_Properties"), &QPushButton::clicked, this,
            [this] { PropertiesClick(); });
    connect(m_userEditBar->findChild<QPushButton*>("Toolb_User_DeleteResults"), &QPushButton::clicked, this,
            [this] { DeleteResultsClick(); });
    connect(m_userEditBar->findChild<QPushButton*>("Toolb_User_Delete"), &QPushButton::clicked, this,
            [this] { DeleteUsersClick(); });
    m_dateBar = Strip("Toolbar_DateSelect");
    m_periodCombo = Named(new QComboBox, "ComboBox_FilterDate");
    for (const int id : kPeriodTexts)
        m_periodCombo->addItem(LangQText(id));
    m_from = Named(new TDateTimePicker, "DateTimePicker1");
    m_to = Named(new TDateTimePicker, "DateTimePicker2");
    m_dateBar->layout()->addWidget(Named(new QLabel(LangQText(45) + ":"), "Label2"));
    m_dateBar->layout()->addWidget(m_periodCombo);
    m_dateBar->layout()->addWidget(m_from);
    m_dateBar->layout()->addWidget(m_to);
    m_tutorBar = Strip("Toolbar_TutorSelect");
    m_courseCombo = Named(new QComboBox, "ComboBox_FilterTutor");
    m_courseCombo->setMinimumWidth(140);
    m_tutorBar->layout()->addWidget(m_courseCombo);
    m_userSelectBar = Strip("Toolbar_UserSelect");
    m_userCombo = Named(new QComboBox, "ComboBox_UserFilter");
    m_userCombo->setMinimumWidth(140);
    m_userSelectBar->layout()->addWidget(m_userCombo);
    for (QWidget* strip : {m_exerciseBar, m_userEditBar, m_userSelectBar, m_dateBar, m_tutorBar})
        dock->addWidget(strip);
    dock->addStretch();
    for (int i = 0; i < 7; ++i) {
        auto* action = m_menuPeriod->addAction(LangQText(kPeriodTexts[i]));
        action->setObjectName(QString("Menub_Resultsum_%1").arg(i));
        connect(action, &QAction::triggered, this, [this, i] { m_controller.FilterChanged(0, i); });
    }

    m_upper = Named(new QWidget(this), "Panel_Upper");
    m_users = Named(new QTableWidget(m_upper), "DrawGrid1");
    m_users->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_users->verticalHeader()->hide();
    m_users->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // setItemDelegate does not take ownership, so the table is given as parent to delete the
    // delegate with it.
    m_users->setItemDelegate(new tUsersGridDelegate(m_users));
    // Only the column groups are ruled off.
    m_users->setShowGrid(false);
    auto* upperLayout = new QHBoxLayout(m_upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(m_users, 1);
    // The panel is created as a child of m_upper, so this has to come after the pane exists and
    // before the panel is added to its layout.
    BuildInfoPanel();
    upperLayout->addWidget(m_infoPanel);
    m_splitter = Named(new QFrame(this), "Panel_Splitter");
    m_splitter->setFrameShape(QFrame::HLine);
    m_splitter->setCursor(Qt::SizeVerCursor);
    m_lower = Named(new QWidget(this), "Panel_Lower");
    m_results = new UserRslt::tUserResult(m_lower);
    // The menu shows the grid's own action objects, the ones in its popup menu too, so a check
    // mark set in one place appears in the other.
    for (QAction* action : m_results->ColumnActions())
        resultColumns->addAction(action);
    {
        const QList<QAction*> periods = m_menuPeriod->actions();
        m_results->ConnectActions(std::vector<QAction*>(periods.begin(), periods.end()));
    }
    m_results->OnAllAttempts = [this](bool on) { m_controller.FilterChanged(4, on ? 1 : 0); };
    auto* lowerLayout = new QVBoxLayout(m_lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(m_results);
    m_status = Named(new QWidget(this), "Panel_Statusbar");
    auto* statusRow = new QHBoxLayout(m_status);
    statusRow->setContentsMargins(6, 2, 6, 2);
    m_exerciseLabel = Named(new QLabel, "Label1");
    m_userCount = Named(new QLabel, "Label_UserCount");
    m_close = Named(new QPushButton(LangQText(95)), "Button2");
    // No button takes Return: Return in a date picker applies the dates.
    m_close->setAutoDefault(false);
    m_close->setDefault(false);
    statusRow->addWidget(m_exerciseLabel);
    statusRow->addSpacing(12);
    statusRow->addWidget(m_userCount);
    statusRow->addStretch();
    statusRow->addWidget(m_close);

    // Both ways of closing end in reject, which lets exec() return; the window position and
    // filters are saved after that by the Show methods.
    connect(close, &QAction::triggered, this, &QDialog::reject);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_periodCombo, &QComboBox::activated, this, [this](int line) {
        if (!m_updating)
            m_controller.FilterChanged(line == 6 ? 1 : 0, line);
    });
    // Combo lines and course items are not numbered alike, so the line is translated first. A
    // negative result means the line stands for no item and is ignored.
    connect(m_courseCombo, &QComboBox::activated, this, [this](int line) {
        const int item = CourseItemForComboLine(m_controller.CourseFilter(), line);
        if (item >= 0) {
            const tCourseItem& entry = m_controller.CourseFilter().items[static_cast<std::size_t>(item)];
            m_controller.CourseFilterClick(entry.tag, entry.caption);
        }
    });
    // The filter's tag is kept as the line's item data, so the order of the lines does not matter
    // here.
    connect(m_userCombo, &QComboBox::activated, this, [this](int line) {
        if (!m_updating)
            m_controller.SelectUserFilter(m_userCombo->itemData(line).toInt(), false);
    });
    // This signal also fires when code clears or refills the table, hence the m_updating test. The
    // upper bound excludes the blank row of an empty list. The user is selected first because the
    // info panel and the results grid both read m_controller.Selected; the grid is reloaded just
    // in the two modes that show it.
    connect(m_users, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_updating || row < 0 || row >= m_controller.Users.Count())
            return;
        m_controller.SelectUser(m_controller.Users.GetUser(row));
        UpdateInfoPanel();
        if (m_controller.Mode == 0 || m_controller.Mode == 2)
            RefreshResultsGrid();
    });
    connect(m_users, &QTableWidget::cellDoubleClicked, this, [this] { UsersDoubleClick(); });
    // Switches between list with results (mode 2) and list alone (mode 1) and remembers the choice
    // for the next opening. The caption and the other one-time settings are left as they are.
    connect(m_showUserListResults, &QAction::triggered, this, [this](bool on) {
        ProgramSettingsRec.SetByte(kPsOverviewDetailed, on ? 1 : 0);
        m_controller.Mode = on ? 2 : 1;
        ApplyMode(false);
        RefreshResultsGrid();
    });
    // Runs nothing for a user who is not a teacher. After the callback the users are reloaded,
    // since class changes affect both the list and its filter.
    connect(m_classAdmin, &QAction::triggered, this, [this] {
        if (!m_controller.CurrentIsTeacher())
            return;
        if (OnClassAdmin)
            OnClassAdmin();
        m_controller.RefreshUsers(true, false);
    });
    for (TDateTimePicker* picker : {m_from, m_to})
        picker->installEventFilter(this);
    m_splitter->installEventFilter(this);
    // Wheel events reach a scroll area's viewport, not the table itself, so the filter is
    // installed there.
    m_users->viewport()->installEventFilter(this);
    resize(900, 560);
}

// Handles three things: Return in a date picker, the wheel over the user list and dragging the
// splitter. Returning true stops Qt's own handling of the event; other events go on to the base
// class.
bool tUserListParentForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_from || watched == m_to) && event->type() == QEvent::KeyPress) {
        // Key_Return is the main key and Key_Enter the one on the number pad.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_controller.FilterChanged(1, 0);
            return true;   // the window stays open
        }
    }
    if (watched == m_users->viewport() && event->type() == QEvent::Wheel) {
        // One row per notch, never past the first or the last user.
        const int listed = m_controller.Users.Count();
        if (listed > 0) {
            // WheelRow is given rows that count from 1 with the title as row 0. With 10 users and
            // grid row 4 current it gets row 5 of 11 rows, and 1 is taken off its answer again.
            // With no current row the count starts from the first user. Moving the current cell
            // raises currentCellChanged, which selects the user.
            const int row = std::max(0, m_users->currentRow()) + 1;
            const bool down = static_cast<QWheelEvent*>(event)->angleDelta().y() < 0;
            const int next = WheelRow(row, listed + 1, down);
            m_users->setCurrentCell(next - 1, std::max(0, m_users->currentColumn()));
        }
        // The event is consumed even when no user is listed, so the table does not scroll on its
        // own.
        return true;
    }
    if (watched == m_splitter && event->type() == QEvent::MouseMove) {
        // Without mouse tracking, move events arrive only while a button is held, so this is a
        // drag. The position is mapped to the dialog because the splitter itself moves under the
        // pointer.
        const int y = m_splitter->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint()).y();
        const int top = ClampSplitterTop(y, height(), m_menu->height() + m_topDock->height(), m_status->height(),
                                         kSplitterHeight);
        // Stored as a whole percentage, so the splitter moves in steps of one percent of the
        // height: a top of 283 in a window 560 high gives 50. LayoutPanes then derives the real
        // top from the percentage.
        m_splitterPercent = height() > 0 ? top * 100 / height() : 50;
        LayoutPanes();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The panes have no layout that would follow the window, so they are placed anew. The splitter
// keeps its percentage and thus its relative height.
void tUserListParentForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutPanes();
}

// The value is kept as given; it is limited to 0 to 100 when StoreWindowPlacement writes it.
void tUserListParentForm::SetSplitterPercent(int percent)
{
    m_splitterPercent = percent;
    LayoutPanes();
}

// The counterpart to PrepareOverview, to be called after the window has closed. It saves the
// placement and gives back the column set that user maintenance replaced, because UserColumns() is
// shared and the reduced set would otherwise remain.
void tUserListParentForm::FinishOverview()
{
    StoreWindowPlacement(false, m_controller.Mode == 0 ? kPlacementOwnResults : kPlacementOverview);
    if (m_columnsSaved) {
        UserColumns() = m_savedColumns;
        m_columnsSaved = false;
    }
}

// Reads the stored placement into the window or writes it back, with the splitter in both
// directions. kind selects the record. The splitter byte is shared by both kinds.
void tUserListParentForm::StoreWindowPlacement(bool restore, int kind)
{
    constexpr int kMaximised = 2;
    if (restore) {
        const tWindowRect rect = ProgramSettingsRec.WindowRect(kind);
        // The normal state and geometry come first and maximising last, so that leaving the
        // maximised state returns to the stored rectangle. An empty stored rectangle leaves the
        // current size alone.
        setWindowState(Qt::WindowNoState);
        if (rect.Width() > 0 && rect.Height() > 0)
            setGeometry(rect.Left, rect.Top, rect.Width(), rect.Height());
        if (rect.State == kMaximised)
            setWindowState(Qt::WindowMaximized);
        SetSplitterPercent(ProgramSettingsRec.Byte(kPsOverviewSplitter));
        return;
    }
    // A maximised window keeps the stored rectangle and changes only the state, so the last normal
    // size is not lost. Otherwise the corners are written: x 100 with width 900 is stored as left
    // 100 and right 1000.
    tWindowRect rect = ProgramSettingsRec.WindowRect(kind);
    rect.State = isMaximized() ? kMaximised : 0;
    if (!isMaximized()) {
        const QRect g = geometry();
        rect = {g.x(), g.y(), g.x() + g.width(), g.y() + g.height(), 0};
    }
    ProgramSettingsRec.SetWindowRect(kind, rect);
    ProgramSettingsRec.SetByte(kPsOverviewSplitter, static_cast<std::uint8_t>(std::clamp(m_splitterPercent, 0, 100)));
}

// Stacks the menu, tool strips, one or two panes and the status row by hand. Heights come from
// size hints, so it must run again whenever a strip is shown or hidden, the window is resized or
// the mode changes.
void tUserListParentForm::LayoutPanes()
{
    const int menu = m_menu->sizeHint().height();
    m_menu->setGeometry(0, 0, width(), menu);
    const int dock = m_topDock->sizeHint().height();
    m_topDock->setGeometry(0, menu, width(), dock);
    const int status = m_status->sizeHint().height();
    m_status->setGeometry(0, height() - status, width(), status);
    const int tools = menu + dock;
    // Outside mode 2 one pane takes the space between the tools and the status row. In a window
    // 560 high with 52 for the tools and 24 for the status that is 484. The upper pane's geometry
    // is set even in mode 0, because the lower pane copies it.
    if (m_controller.Mode != 2) {
        m_upper->setGeometry(0, tools, width(), height() - tools - status);
        m_splitter->hide();
        m_lower->hide();
        if (m_controller.Mode == 0) {
            // Own results: the results grid takes the upper pane's place.
            m_lower->setGeometry(m_upper->geometry());
            m_lower->show();
            m_upper->hide();
        } else {
            m_upper->show();
        }
        return;
    }
    // With the splitter's top at 280 in the same window, the upper pane gets 280 - 52 = 228, the
    // splitter 6 and the lower pane 560 - 24 - 280 - 6 = 250, which together with the tools and
    // status add up to 560. The max calls keep a very small window from producing negative
    // heights.
    const int top = SplitterTopFromPercent(m_splitterPercent, height(), tools, status, kSplitterHeight);
    m_upper->show();
    m_upper->setGeometry(0, tools, width(), std::max(0, top - tools));
    m_splitter->setGeometry(0, top, width(), kSplitterHeight);
    m_splitter->show();
    m_lower->setGeometry(0, top + kSplitterHeight, width(), std::max(0, height() - status - top - kSplitterHeight));
    m_lower->show();
}

// Looks up which controls the current mode has and applies the answer. setCaption also sets the
// title, the close button and the print and class items; switching between modes 1 and 2 passes
// false and keeps them.
void tUserListParentForm::ApplyMode(bool setCaption)
{
    const tModeControls c = ApplyModeTable(m_controller.Mode, m_controller.UserFilterShown, true);
    m_userCount->setVisible(c.userCount);
    m_exerciseBar->setVisible(c.exerciseBar);
    m_menuExercise->menuAction()->setVisible(c.exerciseBar);
    m_userSelectBar->setVisible(c.userSelect);
    m_menuUserFilter->menuAction()->setVisible(c.userSelect);
    m_userEditBar->setVisible(c.userEdit);
    m_exerciseLabel->setVisible(c.exerciseLabel);
    m_deleteResults->setVisible(c.deleteResults);
    m_menuResults->menuAction()->setVisible(c.resultsMenus);
    m_menuPeriod->menuAction()->setVisible(c.resultsMenus);
    m_dateBar->setVisible(c.dateAndCourse);
    m_tutorBar->setVisible(c.dateAndCourse);
    m_resultColumns->setVisible(c.resultColumns);
    m_userColumns->setVisible(c.userColumns);
    m_showUserListResults->setVisible(c.userColumns);
    m_menuUser->menuAction()->setVisible(c.selectAll);
    m_infoPanelAction->setVisible(c.infoPanel);
    // The panel needs both the mode's permission and the user's check mark, so the choice survives
    // a visit to a mode without the panel.
    m_infoPanel->setVisible(c.infoPanel && m_infoPanelAction->isChecked());
    if (setCaption) {
        // IsKnownLanguage is a hook that may be unset, in which case printing stays available.
        m_print->setVisible(!IsKnownLanguage || IsKnownLanguage());
        m_classAdmin->setVisible(c.classAdmin);
        m_close->setText(LangQText(95));
        setWindowTitle(LangQText(c.captionId));
    }
    // With cloud sync the service keeps the users: no new or deleted users here.
    const tUserFileList* store = UserFileList();
    const bool cloud = store && store->IsCloudSyncActive();
    for (const char* name : {"Toolb_User_New", "Toolb_User_Delete"})
        if (auto* button = m_userEditBar->findChild<QPushButton*>(name))
            button->setEnabled(!cloud);
    m_newUser->setEnabled(!cloud);
    m_deleteUsers->setEnabled(!cloud);
    // Comes last, because the strips shown or hidden above change the height of the dock.
    LayoutPanes();
}

// The report works on its own filter object, filled from the window's period and course choice.
// The results are reloaded once the report returns.
void tUserListParentForm::PrintExecute()
{
    tResultFilters filter;
    m_controller.FillPrintFilter(filter, ResultFilter().ShowAllAttempts, m_periodCombo->currentIndex(),
                                 m_courseCombo->currentIndex(), m_courseCombo->currentText().toStdString());
    Report::ShowFilterReport(this, filter);
    m_controller.RefreshResults();
}

// Rebuilds the user filter in the combo and in the View menu from one list of rows, so both offer
// the same entries in the same order.
void tUserListParentForm::FillUserFilter()
{
    m_updating = true;
    m_userCombo->clear();
    const tUserFileList* store = UserFileList();
    for (const tFilterEntry& row : UserFilterRows(ClassList(), store && store->IsCloudSyncActive()))
        m_userCombo->addItem(QString::fromStdString(row.caption), row.tag);
    // findData gives -1 when the remembered tag no longer exists, for example after its class was
    // removed; the combo then falls back to its first line.
    m_userCombo->setCurrentIndex(std::max(0, m_userCombo->findData(m_controller.UserFilterTag)));
    // The same entries in the View menu.
    m_menuUserFilter->clear();
    // Clearing the menu does not delete the action group, which is a child of the menu, so without
    // this a group would be left behind at each rebuild.
    qDeleteAll(m_menuUserFilter->findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly));
    auto* group = new QActionGroup(m_menuUserFilter);
    const char* const fixedNames[] = {"Menub_Userfilter_Allusers", "Menub_Userfilter_Allstudents",
                                      "Menub_Userfilter_Allteachers", "Menub_Userfilter_UsersNotInClass"};
    // The first four rows are fixed and have fixed names; a separator sets off the rows from the
    // fifth on.
    for (int i = 0; i < m_userCombo->count(); ++i) {
        if (i == 4)
            m_menuUserFilter->addSeparator()->setObjectName("TBXSeparatorItem1");
        QAction* action = m_menuUserFilter->addAction(m_userCombo->itemText(i));
        if (i < 4)
            action->setObjectName(fixedNames[i]);
        action->setCheckable(true);
        const int tag = m_userCombo->itemData(i).toInt();
        action->setChecked(tag == m_controller.UserFilterTag);
        group->addAction(action);
        connect(
            action, &QAction::triggered, this,
            [this, tag, i] {
                // Setting the index from code does not emit activated, so the combo's handler
                // stays quiet and the controller has to be told separately. The queued connection
                // runs this after the menu has finished with the click, so a rebuild of the menu
                // cannot delete the action while it is still emitting.
                m_userCombo->setCurrentIndex(i);
                m_controller.SelectUserFilter(tag, false);
            },
            Qt::QueuedConnection);
    }
    m_updating = false;
}

// Sets up the window for a teacher without opening it and returns false for others. The steps
// depend on their order: mode, exercise and filter tag have to be in place before the filter is
// filled and applied, and the controls are adapted before the results are loaded.
bool tUserListParentForm::PrepareOverview(int mode, int exercise, bool detailedResults)
{
    if (!m_controller.CurrentIsTeacher())
        return false;
    m_controller.UserFilterShown = true;
    // The full column set is saved once. If mode 3 is prepared twice in a row, the flag prevents
    // the reduced set from overwriting the saved one. Kind 0 is left as it is, because the loop
    // starts at 1. Another mode gives the saved set back.
    if (mode == 3 && !m_columnsSaved) {
        // User maintenance shows Name, Course, Class and Username only.
        m_savedColumns = UserColumns();
        m_columnsSaved = true;
        for (int kind = 1; kind < UserList::kUserColumnKinds; ++kind)
            UserColumns()[static_cast<std::size_t>(kind)].visible = kind == 1 || kind == 8 || kind == 9 || kind == 10;
    } else if (mode != 3 && m_columnsSaved) {
        UserColumns() = m_savedColumns;
        m_columnsSaved = false;
    }
    const int shownKinds[] = {2, 5, 8, 9};
    for (std::size_t i = 0; i < m_userColumnChecks.size(); ++i)
        m_userColumnChecks[i]->setChecked(UserColumns()[static_cast<std::size_t>(shownKinds[i])].visible);
    // Mode 1 with detailed results becomes mode 2; other modes are taken over as given.
    m_controller.Mode = static_cast<std::uint8_t>(mode == 1 && detailedResults ? 2 : mode);
    m_controller.ExerciseFilter = static_cast<std::uint8_t>(exercise);
    m_showUserListResults->setChecked(m_controller.Mode == 2);
    ResultFilter().ExerciseType = static_cast<std::uint8_t>(exercise);
    m_controller.UserFilterTag = ProgramSettingsRec.SmallInt(kPsStatFilterUserSelector);
    FillUserFilter();
    m_controller.SelectUserFilter(m_controller.UserFilterTag, true);
    ApplyMode(true);
    // The own results of one exercise may have hidden the exercise column.
    m_results->SetResultsExercise(exercise);
    m_controller.RefreshResults();
    return true;
}

// Sets up mode 0, in which the selected user is the one working with the program and no teacher
// rights are needed. Without a user store nobody is selected and the grid stays empty.
void tUserListParentForm::PrepareUserResults(int exercise)
{
    m_controller.Mode = 0;
    m_controller.UserFilterShown = false;
    const tUserFileList* store = UserFileList();
    m_controller.SelectUser(store ? store->CurrentUser() : nullptr);
    m_controller.ExerciseFilter = static_cast<std::uint8_t>(exercise);
    ResultFilter().ExerciseType = static_cast<std::uint8_t>(exercise);
    ApplyMode(true);
    m_results->SetResultsExercise(exercise);
    m_controller.RefreshResults();
    // A damaged entry is told once, before the window opens.
    tResultFilterList& shown = m_results->Filtered();
    // Looks at the grid's list, so it has to follow the reload. CheckState 0 is the state the grid
    // paints in red; the first such entry is enough for the one message.
    for (int i = 0; i < shown.Count(); ++i)
        if (shown.GetResult(i)->CheckState == 0) {
            DialogHelpers::ShowInfoMessage(LangText(4526), "");
            break;
        }
}

// Blocks until the window closes. The placement is restored after the preparation because placing
// the panes depends on the mode. The detailed setting applies to mode 1 alone. The filter in use
// becomes the default for the next opening.
void tUserListParentForm::ShowOverview(int mode, int exercise)
{
    if (!PrepareOverview(mode, exercise, mode == 1 && ProgramSettingsRec.Byte(kPsOverviewDetailed) != 0))
        return;
    StoreWindowPlacement(true, kPlacementOverview);
    exec();
    FinishOverview();
    ResultFilter().SaveAsDefaults();
}

// Uses its own placement record and calls StoreWindowPlacement directly instead of FinishOverview,
// since the own results leave the user columns untouched.
void tUserListParentForm::ShowUserResults(int exercise)
{
    PrepareUserResults(exercise);
    StoreWindowPlacement(true, kPlacementOwnResults);
    exec();
    StoreWindowPlacement(false, kPlacementOwnResults);
    ResultFilter().SaveAsDefaults();
}

// Moves the combo to a period without reporting it to the controller as a new choice.
void tUserListParentForm::SelectPeriodLine(int line)
{
    m_updating = true;
    m_periodCombo->setCurrentIndex(line);
    m_updating = false;
}

void tUserListParentForm::ShowPickers(double from, double to)
{
    m_from->SetDate(from);
    // An end below day 1 is no date: the period ends today.
    m_to->SetDate(to >= 1.0 ? to : DataAxs::ResultFilterToday());
}

void tUserListParentForm::ShowExerciseName(const std::string& name)
{
    m_exerciseLabel->setText(QString::fromStdString(name));
    // The status row was laid out before the name came: it keeps its width.
    m_exerciseLabel->setMinimumWidth(m_exerciseLabel->sizeHint().width());
}

// Rebuilds the whole user table from the controller's list. order maps a grid column to its column
// kind, so both the cells and the widths are looked up through it. m_updating is held throughout
// because clearing and refilling changes the current cell.
void tUserListParentForm::RepaintUsers()
{
    m_updating = true;
    const tUserColumnTable& table = UserColumns();
    const std::vector<int> order = UserColumnOrder(table);
    // clear() drops the titles as well as the cells, so the titles are set again below. A column
    // without a caption id gets a blank title.
    m_users->clear();
    m_users->setColumnCount(static_cast<int>(order.size()));
    QStringList titles;
    for (const int kind : order)
        titles << (table[static_cast<std::size_t>(kind)].captionId ? LangQText(table[static_cast<std::size_t>(kind)].captionId)
                                                                   : QString());
    m_users->setHorizontalHeaderLabels(titles);
    // At least one row remains so that an empty list still shows a line under the titles. Handlers
    // compare the row with Users.Count() to tell it from a user.
    m_users->setRowCount(std::max(1, m_controller.Users.Count()));
    const tUserFileList* store = UserFileList();
    const bool cloud = store && store->IsCloudSyncActive();
    for (int r = 0; r < m_controller.Users.Count(); ++r) {
        tUserInfo* user = m_controller.Users.GetUser(r);
        for (std::size_t c = 0; c < order.size(); ++c) {
            const tUserCell cell = UserCellContent(*user, m_controller.Users.Line(r), order[c], m_controller.ExerciseFilter,
                                                   user == m_controller.Selected,
                                                   store && store->CurrentUser() == user, cloud);
            QString text = QString::fromStdString(cell.text);
            if (cell.kind == tUserCell::tKind::Marker)
                text = QString::fromUtf8("\u25B6");
            auto* item = new QTableWidgetItem(text);
            // The delegate recognises a bar cell by this data. The table takes ownership of the
            // item in setItem, and the next clear() deletes it.
            if (cell.kind == tUserCell::tKind::Bar)
                item->setData(kBarRole, QVariant::fromValue(tBarCell{cell.bar, cell.wideBar}));
            item->setData(kGroupLineRole, GroupLineAfter(order, c));
            QFont font = item->font();
            font.setBold(cell.bold);
            item->setFont(font);
            if (cell.navy)
                item->setForeground(QColor(0, 0, 0x80));
            if (cell.kind == tUserCell::tKind::RightText)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_users->setItem(r, static_cast<int>(c), item);
        }
    }
    for (std::size_t c = 0; c < order.size(); ++c)
        m_users->setColumnWidth(static_cast<int>(c), table[static_cast<std::size_t>(order[c])].width);
    UpdateInfoPanel();
    m_updating = false;
}

void tUserListParentForm::RefreshResultsGrid()
{
    const tUserFileList* store = UserFileList();
    m_results->RefreshResults(m_controller.Selected, store ? store->CurrentUser() : nullptr,
                              m_controller.ExerciseFilter);
}

// The columns are adapted first, because the refresh builds the grid from the shared column table
// that this changes.
void tUserListParentForm::SetResultsExercise(int exercise)
{
    m_results->SetResultsExercise(exercise);
    RefreshResultsGrid();
}

// Shows the course filter in two places, the combo and the Results menu, from the same filter
// object. The combo uses comboLines and the menu uses items; the two lists differ in length and
// order.
void tUserListParentForm::ShowCourseFilter(const tCourseFilter& filter)
{
    m_courseCombo->clear();
    for (std::size_t i = 0; i < filter.comboLines.size(); ++i) {
        std::string line = filter.comboLines[i];
        // The fixed entries carry placeholders; show their texts.
        if (line == "all")
            line = LangText(4539);
        else if (line == "customized")
            line = LangText(4538);
        else if (line == "courses")
            line = LangText(4537);
        m_courseCombo->addItem(QString::fromStdString(line));
    }
    m_courseCombo->setCurrentIndex(filter.comboIndex);
    // The same choice in the Results menu: all attempts, then the course items.
    m_menuResults->clear();
    // As with the user filter menu, the old group outlives clear() and has to be deleted. The
    // all-attempts action belongs to the results widget, so clear() takes it out of the menu
    // without destroying it.
    qDeleteAll(m_menuResults->findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly));
    auto* courses = new QActionGroup(m_menuResults);
    const char* const fixedNames[] = {"Menub_AllTutors", "Menub_OnlyCustomized", "Menub_OnlyTutors"};
    const int fixedTexts[] = {4539, 4538, 4537};
    for (std::size_t i = 0; i < filter.items.size(); ++i) {
        const tCourseItem& item = filter.items[i];
        // The first item stands for the all-attempts action of the results grid, which is put in
        // place of a new one.
        if (i == 0) {
            m_menuResults->addAction(m_results->AllAttemptsAction());
            continue;
        }
        if (item.caption == "-") {
            m_menuResults->addSeparator()->setObjectName("Menuseparator_Tutors");
            continue;
        }
        if (!item.visible)
            continue;
        // Items 2 to 4 take their text and name from the fixed tables, offset by 2: item 3 gets
        // text 4538 and the name Menub_OnlyCustomized. Later items show their own caption.
        const bool fixed = i >= 2 && i <= 4;
        QAction* action = m_menuResults->addAction(fixed ? LangQText(fixedTexts[i - 2]) : QString::fromStdString(item.caption));
        action->setObjectName(fixed ? fixedNames[i - 2] : "Menub_Course");
        action->setCheckable(true);
        action->setChecked(item.checked);
        courses->addAction(action);
        // Copied into the handler, because the filter's items may be rebuilt before the queued
        // call runs.
        const int tag = item.tag;
        const std::string caption = item.caption;
        // Queued: the filter change rebuilds this menu, the clicked item included.
        connect(
            action, &QAction::triggered, this, [this, tag, caption] { m_controller.CourseFilterClick(tag, caption); },
            Qt::QueuedConnection);
    }
}

// row counts from 1, so row 3 selects grid row 2; 0 or less selects nothing.
void tUserListParentForm::SelectUserRow(int row)
{
    RepaintUsers();
    // Set again because RepaintUsers has just cleared it: the flag is a plain bool and does not
    // count nested uses. It keeps selectRow from being taken as the user's choice.
    m_updating = true;
    if (row >= 1)
        m_users->selectRow(row - 1);
    m_updating = false;
}

// Shown only when both the caller and the current mode's table allow it; the text is updated
// either way.
void tUserListParentForm::ShowUserCount(bool visible, const std::string& text)
{
    m_userCount->setText(QString::fromStdString(text));
    m_userCount->setVisible(visible && ApplyModeTable(m_controller.Mode, m_controller.UserFilterShown, true).userCount);
}

// GetDate can throw; the date stored in the picker is then used, so a filter change still gets a
// value. PickerTo works the same way.
double tUserListParentForm::PickerFrom() const
{
    try {
        return m_from->GetDate();
    } catch (const std::exception&) {
        return m_from->StoredDate();
    }
}

double tUserListParentForm::PickerTo() const
{
    try {
        return m_to->GetDate();
    } catch (const std::exception&) {
        return m_to->StoredDate();
    }
}

namespace {

// The delete-results dialog over the overview: its list, selection and class.
class tOverviewDeleteHost final : public DelResult::IDeleteHost {
public:
    // Holds the controller and the delete callback by reference, so both must outlive the host.
    // DeleteResultsClick meets this by keeping the host as a local and passing a member of the
    // form.
    tOverviewDeleteHost(tUserListCommonObject& controller, std::pair<int, int> range, std::string caption,
                        const std::function<bool(const std::vector<std::string>&, bool, double)>& deleteBefore)
        : m_controller(controller), m_range(range), m_caption(std::move(caption)), m_deleteBefore(deleteBefore)
    {
    }
    bool TeacherFormsCreated() const override { return true; }
    bool OverviewVisible() const override { return true; }
    int OverviewListedRows() const override { return std::max(1, m_controller.Users.Count()); }
    // Turns the zero-based range into rows that count from 1. The range of an empty list, -1 to
    // -1, becomes 0 to 0.
    int SelectionTop() const override { return m_range.first + 1; }
    int SelectionBottom() const override { return m_range.second + 1; }
    tUserFilteredList* UserFilteredList() override
    {
        return m_controller.Users.Count() > 0 ? &m_controller.Users : nullptr;
    }
    std::string DeleteActionCaption() const override { return m_caption; }
    std::string AllUsersCaption() const override { return LangText(6304); }
    // Without a callback nothing is deleted and the dialog is told false.
    bool DeleteResultsBefore(const std::vector<std::string>& names, bool includeAssigned, double localTimeTo) override
    {
        return m_deleteBefore && m_deleteBefore(names, includeAssigned, localTimeTo);
    }

private:
    tUserListCommonObject& m_controller;
    std::pair<int, int> m_range;
    std::string m_caption;
    const std::function<bool(const std::vector<std::string>&, bool, double)>& m_deleteBefore;
};

}  // namespace

// The one place through which the editor dialogs are started. The default simply calls the
// function it is given; because a reference is returned, a caller can install another runner that
// works with the form before calling run, or does not call it. The replacement holds for the whole
// program.
std::function<bool(UserEditor::tAddUserForm&, const std::function<bool()>&)>& tUserListParentForm::EditorRunner()
{
    static std::function<bool(UserEditor::tAddUserForm&, const std::function<bool()>&)> runner =
        [](UserEditor::tAddUserForm&, const std::function<bool()>& run) { return run(); };
    return runner;
}

// Returns the first and last selected row, counted from 0 and both included, or -1 twice for an
// empty list. The result is one span: marked rows 2 and 5 give 2 to 5.
std::pair<int, int> tUserListParentForm::SelectedRange() const
{
    const int count = m_controller.Users.Count();
    if (count == 0)
        return {-1, -1};
    // Start values that the first selected cell replaces; last stays -1 when nothing is marked,
    // which the test below uses. A selected row contributes one index per column, which does no
    // harm to a minimum and maximum.
    int first = count;
    int last = -1;
    for (const QModelIndex& index : m_users->selectionModel()->selectedIndexes()) {
        first = std::min(first, index.row());
        last = std::max(last, index.row());
    }
    if (last < 0) {
        // No range: the selected user's row.
        for (int i = 0; i < count; ++i)
            if (m_controller.Users.GetUser(i) == m_controller.Selected)
                return {i, i};
        return {0, 0};
    }
    // Limits the rows to the current list, in case the table's selection reaches beyond it.
    return {std::clamp(first, 0, count - 1), std::clamp(last, 0, count - 1)};
}

// The pointers belong to the user store and are good until the users are reloaded. For an empty
// list the loop runs from 0 to -1 and returns nothing.
std::vector<tUserInfo*> tUserListParentForm::SelectedUsers() const
{
    std::vector<tUserInfo*> users;
    const auto [first, last] = SelectedRange();
    for (int i = std::max(0, first); i <= last; ++i)
        users.push_back(m_controller.Users.GetUser(i));
    return users;
}

// Redraws from the data in memory. Commands that add or remove users call RefreshUsers instead,
// which renews the list itself.
void tUserListParentForm::AfterUserCommand()
{
    RepaintUsers();
    RefreshResultsGrid();
}

// Assigns a course to the selected range, or removes the assignment when clear is set. The window
// is redrawn just when AssignCourse reports a change.
void tUserListParentForm::AssignCourseClick(bool clear)
{
    if (!m_controller.CurrentIsTeacher())
        return;
    const auto [first, last] = SelectedRange();
    if (first < 0)
        return;
    if (UserList::AssignCourse(clear, m_controller.Users, first, last, OnChooseCourse))
        AfterUserCommand();
}

// The menu item and button are disabled under cloud sync, and the test is repeated here for other
// ways in. The connector is declared before the editor, so it is destroyed after the editor that
// points to it.
void tUserListParentForm::NewUserClick()
{
    const tUserFileList* store = UserFileList();
    if (!m_controller.CurrentIsTeacher() || (store && store->IsCloudSyncActive()))
        return;
    UserEditor::tEditorConnector connector;
    UserEditor::tAddUserForm editor(&connector, this);
    connector.Bind(editor.Cloud());
    if (OnPrepareEditor)
        OnPrepareEditor(editor);
    if (EditorRunner()(editor, [&editor] { return editor.NewUser(4, false); }))
        m_controller.RefreshUsers(true, false);
}

// One selected user opens the full editor; several open the rights dialog, which changes nothing
// but rights.
void tUserListParentForm::PropertiesClick()
{
    if (!m_controller.CurrentIsTeacher())
        return;
    const std::vector<tUserInfo*> users = SelectedUsers();
    if (users.empty())
        return;
    UserEditor::tEditorConnector connector;
    UserEditor::tAddUserForm editor(&connector, this);
    connector.Bind(editor.Cloud());
    if (OnPrepareEditor)
        OnPrepareEditor(editor);
    if (users.size() == 1) {
        tUserInfo& user = *users.front();
        if (EditorRunner()(editor, [&editor, &user] { return editor.EditUser(user, false); })) {
            // The edited user's results are loaded anew before the list is refreshed, so the
            // refresh shows them. The method returns right after, as the user pointers may not
            // survive the refresh.
            if (tUserFileList* store = UserFileList())
                store->LoadUserResults(&user, true);
            m_controller.RefreshUsers(false, false);
        }
        return;
    }
    if (!UserList::CheckRightsSelection(users))
        return;
    // answers starts as a copy of before, so a right left alone in the dialog compares as
    // unchanged. Both are handed to ApplyRightsAnswers, which can tell the edited rights from the
    // others. Nothing is applied when the dialog is cancelled.
    const std::array<std::uint8_t, 2> before = UserList::RightsOfSelection(users);
    std::array<std::uint8_t, 2> answers = before;
    const auto [first, last] = SelectedRange();
    std::string names;
    m_controller.Users.JoinFullNames(first, last, names);
    if (EditorRunner()(editor, [&] { return editor.EditStudentRights(names, answers); }))
        UserList::ApplyRightsAnswers(users, before, answers);
    AfterUserCommand();
}

// Without a store or under cloud sync nothing happens. The list is reloaded only when at least one
// user was deleted.
void tUserListParentForm::DeleteUsersClick()
{
    tUserFileList* store = UserFileList();
    if (store == nullptr || store->IsCloudSyncActive())
        return;
    // DeleteUsers refuses anyone but a teacher or administrator itself.
    if (UserList::DeleteUsers(SelectedUsers(), *store) > 0)
        m_controller.RefreshUsers(true, false);
}

void tUserListParentForm::DeleteResultsClick()
{
    // Own results (mode 0) are open to everyone; other users' results to teachers only.
    const bool own = m_controller.Mode == 0;
    if (!own && !m_controller.CurrentIsTeacher())
        return;
    tOverviewDeleteHost host(m_controller, SelectedRange(), OSCommon::StripAmpersands(LangText(26)),
                             OnDeleteResultsBefore);
    // For own results no class is passed and the last argument is false, which keeps the dialog
    // from being opened with the teacher's view of a class.
    if (DelResult::ShowDeleteResultsDialog(host, m_controller.Selected, own ? nullptr : m_controller.FilterClass,
                                           !own)) {
        if (tUserFileList* store = UserFileList())
            if (m_controller.Selected)
                store->LoadUserResults(m_controller.Selected, true);
    }
    // Runs even after a cancelled dialog, so the grid and the totals match the stored results.
    m_controller.RefreshResults();
}

// The test for an empty list keeps a double click on the blank row from starting a command. The
// exercise filter decides between the properties and assigning a course.
void tUserListParentForm::UsersDoubleClick()
{
    if (m_controller.Mode == 0 || m_controller.Users.Count() == 0)
        return;
    if (UserList::DoubleClickCommand(m_controller.ExerciseFilter) == UserList::tDoubleClick::Properties)
        PropertiesClick();
    else
        AssignCourseClick(false);
}

// Builds the panel as caption and value pairs in a two-column grid. The value labels are collected
// in m_infoValues in the order of creation, which UpdateInfoPanel relies on when it fills them by
// index.
void tUserListParentForm::BuildInfoPanel()
{
    m_infoPanel = Named(new QFrame(m_upper), "Panel_UserInfo");
    static_cast<QFrame*>(m_infoPanel)->setFrameShape(QFrame::StyledPanel);
    m_infoPanel->setFixedWidth(240);
    auto* grid = new QGridLayout(m_infoPanel);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setVerticalSpacing(4);
    const auto caption = [this](const char* name, const QString& text) {
        auto* label = Named(new QLabel(text), name);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        return label;
    };
    const auto value = [this](const char* name) {
        auto* label = Named(new QLabel, name);
        label->setWordWrap(true);
        m_infoValues.push_back(label);
        return label;
    };
    const tUserColumnTable& columns = UserColumns();
    const auto columnCaption = [&columns](int kind) { return LangQText(columns[static_cast<std::size_t>(kind)].captionId); };
    int row = 0;
    // row is advanced by the second addWidget, so caption and value share a row. Single widgets
    // further down advance it themselves and span both columns.
    const auto pair = [&](QLabel* c, QLabel* v) {
        grid->addWidget(c, row, 0, Qt::AlignTop);
        grid->addWidget(v, row++, 1);
    };
    pair(caption("Label_Name", columnCaption(1) + ":"), value("Label_NameValue"));
    pair(caption("Label_Access", LangQText(4068) + ":"), value("Label_AccessValue"));
    pair(caption("Label_Class", columnCaption(9) + ":"), value("Label_ClassValue"));
    pair(caption("Label_Tutor", columnCaption(8) + ":"), value("Label_TutorValue"));
    auto* bevel = Named(new QFrame, "Bevel1");
    bevel->setFrameShape(QFrame::HLine);
    grid->addWidget(bevel, row++, 0, 1, 2);
    m_lastResultCaption = caption("Label_LastResultCaption", columnCaption(4));
    m_lastResultCaption->setWordWrap(true);
    grid->addWidget(m_lastResultCaption, row++, 0, 1, 2);
    pair(caption("Label_LastDate", LangQText(4500) + ":"), value("Label_LastDateValue"));
    pair(caption("Label_LastResult", LangQText(4514) + ":"), value("Label_LastResultValue"));
    // The column's caption: the lesson of the latest result.
    pair(caption("Label_LastLevel", columnCaption(3) + ":"), value("Label_LastLevelValue"));
    m_lastTutorCaption = caption("Label_LastTutor", columnCaption(8) + ":");
    pair(m_lastTutorCaption, value("Label20"));
    // The empty row after the last pair takes the spare height, so the entries stay at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
}

// Loads the selected user's results on demand if their summary is not in memory yet; this has to
// precede InfoPanelValues, which reads from that user.
void tUserListParentForm::UpdateInfoPanel()
{
    const tUserInfo* user = m_controller.Selected;
    const int listed = m_controller.Users.Count();
    const bool shown = user != nullptr && listed > 0;
    if (shown && !user->ResultSummary.Loaded)
        if (tUserFileList* store = UserFileList())
            store->LoadUserResults(m_controller.Selected, true);
    const tInfoPanelValues v = InfoPanelValues(user, shown, m_controller.ExerciseFilter,
                                               LangQText(UserColumns()[4].captionId).toStdString());
    // Must list the texts in the order in which BuildInfoPanel created the value labels: a label
    // added there needs its text at the same position here. The loop stops at the shorter of the
    // two.
    const std::string* texts[] = {&v.name, &v.access, &v.classes, &v.tutor, &v.lastDate, &v.lastResult, &v.lastLevel,
                                  &v.lastCourse};
    for (std::size_t i = 0; i < m_infoValues.size() && i < std::size(texts); ++i)
        m_infoValues[i]->setText(QString::fromStdString(*texts[i]));
    m_lastResultCaption->setText(QString::fromStdString(v.lastResultCaption));
    m_lastTutorCaption->setVisible(v.lastTutorVisible);
    // The last value label belongs to m_lastTutorCaption, so both are shown or hidden together.
    m_infoValues.back()->setVisible(v.lastTutorVisible);
}

// Also sets the check mark, for callers other than the menu item; setChecked does not emit
// triggered, so the method is not entered again. The mark is kept even if the current mode does
// not allow the panel.
void tUserListParentForm::ShowInfoPanel(bool show)
{
    m_infoPanelAction->setChecked(show);
    const bool allowed = ApplyModeTable(m_controller.Mode, m_controller.UserFilterShown, true).infoPanel;
    m_infoPanel->setVisible(show && allowed);
    UpdateInfoPanel();
}

// False as well while the window itself is closed, because isVisible takes the parents into
// account.
bool tUserListParentForm::InfoPanelShown() const { return m_infoPanel->isVisible(); }

// Passes the four marks in the order in which Build created them, then redraws the table with the
// new columns.
void tUserListParentForm::UserColumnsChanged()
{
    ApplyUserColumnChecks(m_userColumnChecks[0]->isChecked(), m_userColumnChecks[1]->isChecked(),
                          m_userColumnChecks[2]->isChecked(), m_userColumnChecks[3]->isChecked(), UserColumns());
    RepaintUsers();
}

void tUserListParentForm::RefreshClick() { m_controller.RefreshUsers(true, true); }

// The hooks here and in SyncResultsOfUsers are optional; with none set the request is dropped
// without an error.
void tUserListParentForm::RequestUserList(bool fullReload)
{
    if (OnRequestUserList)
        OnRequestUserList(fullReload);
}

void tUserListParentForm::SyncResultsOfUsers(const std::vector<std::string>& names)
{
    if (OnSyncResults)
        OnSyncResults(names);
}

// Builds a menu path such as View > user filter from texts 40 and 6300, the same ids that Build
// uses for that menu and submenu, so the hint matches what the user sees.
std::string tUserListParentForm::NarrowingMenus() const
{
    return LangText(40) + " > " + LangText(6300);
}

}  // namespace UserListCommon
