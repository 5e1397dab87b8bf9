#include "users/ui/studentoverview.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/classes.h"
#include "core/datelocale.h"
#include "core/dialoghelpers.h"
#include "core/globaltexts.h"
#include "core/resultfilters.h"
#include "core/ui/dateedit.h"
#include "core/userstore.h"
#include "platform/langtexts.h"
#include "users/ui/resultsgrid.h"

namespace UserListCommon {

using namespace UserList;

namespace {

QString Text(int id)
{
    return QString::fromStdString(LangText(id));
}

template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

QWidget* Strip(const char* name)
{
    auto* strip = Named(new QWidget, name);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(3);
    return strip;
}

constexpr int kSplitterHeight = 6;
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

void tUserListParentForm::Build()
{
    m_menu = Named(new QMenuBar(this), "Toolbar_Menu");
    m_menuFile = m_menu->addMenu(Text(5));
    m_menuFile->setObjectName("Menub_file");
    auto* print = m_menuFile->addAction(Text(22));
    print->setObjectName("Menub_print");
    m_classAdmin = m_menuFile->addAction(Text(23));
    m_classAdmin->setObjectName("Menub_ClassAdmin");
    m_deleteResults = m_menuFile->addAction(Text(26));
    m_deleteResults->setObjectName("Menub_Deleteresults");
    auto* close = m_menuFile->addAction(Text(95));
    close->setObjectName("Menub_Close");
    m_menuExercise = m_menu->addMenu(Text(30));
    m_menuExercise->setObjectName("Menub_exercise");
    QMenu* view = m_menu->addMenu(Text(40));
    view->setObjectName("Menub_View");
    m_menuUserFilter = view->addMenu(Text(6300));
    m_menuUserFilter->setObjectName("Menub_Userfilter");
    m_menuResults = view->addMenu(Text(4534));
    m_menuResults->setObjectName("Menub_Results");
    m_menuPeriod = view->addMenu(Text(45));
    m_menuPeriod->setObjectName("Menub_resultsum");
    m_userColumns = view->addAction(Text(4519));
    m_userColumns->setObjectName("Menub_ViewUserlistColumns");
    m_resultColumns = view->addAction(Text(4519));
    m_resultColumns->setObjectName("Menub_ViewResultColumns");
    m_showUserListResults = view->addAction(Text(6335));
    m_showUserListResults->setObjectName("Action_showUserListResults");
    m_showUserListResults->setCheckable(true);
    m_menuUser = m_menu->addMenu(Text(6301));
    m_menuUser->setObjectName("Menub_User");
    auto* selectAll = m_menuUser->addAction(Text(6338));
    selectAll->setObjectName("Menub_SelectAllUsers");
    selectAll->setShortcut(QKeySequence::SelectAll);

    m_topDock = Named(new QWidget(this), "TopDock");
    auto* dock = new QHBoxLayout(m_topDock);
    dock->setContentsMargins(0, 0, 0, 0);
    dock->setSpacing(6);
    m_exerciseBar = Strip("Toolbar_Exercise");
    auto* group = new QActionGroup(this);
    for (const int exercise : kExerciseOrder) {
        auto* action = new QAction(exercise == 0 ? Text(6010)
                                                 : QString::fromStdString(GlobalTexts::Tables().ExerciseNames[exercise]),
                                   this);
        action->setObjectName(QString("Action_Ex%1").arg(exercise));
        action->setCheckable(true);
        group->addAction(action);
        auto* button = new QToolButton;
        button->setDefaultAction(action);
        button->setText(QString::number(exercise == 0 ? 0 : exercise));
        m_exerciseBar->layout()->addWidget(button);
        m_menuExercise->addAction(action);
        connect(action, &QAction::triggered, this, [this, exercise] {
            m_controller.ExerciseFilter = static_cast<std::uint8_t>(exercise);
            m_controller.FilterChanged(2, 0);
        });
    }
    m_userEditBar = Strip("Toolbar_UserEdit");
    for (const auto& [name, id] : std::initializer_list<std::pair<const char*, int>>{
             {"Toolb_User_New", 6310}, {"Toolb_User_Properties", 6314}, {"Toolb_User_DeleteResults", 26},
             {"Toolb_User_Delete", 6312}})
        m_userEditBar->layout()->addWidget(Named(new QPushButton(Text(id)), name));
    m_dateBar = Strip("Toolbar_DateSelect");
    m_periodCombo = Named(new QComboBox, "ComboBox_FilterDate");
    for (const int id : kPeriodTexts)
        m_periodCombo->addItem(Text(id));
    m_from = Named(new TDateTimePicker, "DateTimePicker1");
    m_to = Named(new TDateTimePicker, "DateTimePicker2");
    m_dateBar->layout()->addWidget(Named(new QLabel(Text(45) + ":"), "Label2"));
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
        auto* action = m_menuPeriod->addAction(Text(kPeriodTexts[i]));
        action->setObjectName(QString("Menub_Resultsum_%1").arg(i));
        connect(action, &QAction::triggered, this, [this, i] { m_controller.FilterChanged(0, i); });
    }

    m_upper = Named(new QWidget(this), "Panel_Upper");
    m_users = Named(new QTableWidget(m_upper), "DrawGrid1");
    m_users->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_users->verticalHeader()->hide();
    m_users->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* upperLayout = new QVBoxLayout(m_upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(m_users);
    m_splitter = Named(new QFrame(this), "Panel_Splitter");
    m_splitter->setFrameShape(QFrame::HLine);
    m_splitter->setCursor(Qt::SizeVerCursor);
    m_lower = Named(new QWidget(this), "Panel_Lower");
    m_results = new UserRslt::tUserResult(m_lower);
    auto* lowerLayout = new QVBoxLayout(m_lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(m_results);
    m_status = Named(new QWidget(this), "Panel_Statusbar");
    auto* statusRow = new QHBoxLayout(m_status);
    statusRow->setContentsMargins(6, 2, 6, 2);
    m_exerciseLabel = Named(new QLabel, "Label1");
    m_userCount = Named(new QLabel, "Label_UserCount");
    m_close = Named(new QPushButton(Text(95)), "Button2");
    // No button takes Return: Return in a date picker applies the dates.
    m_close->setAutoDefault(false);
    m_close->setDefault(false);
    statusRow->addWidget(m_exerciseLabel);
    statusRow->addSpacing(12);
    statusRow->addWidget(m_userCount);
    statusRow->addStretch();
    statusRow->addWidget(m_close);

    connect(close, &QAction::triggered, this, &QDialog::reject);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_periodCombo, &QComboBox::activated, this, [this](int line) {
        if (!m_updating)
            m_controller.FilterChanged(line == 6 ? 1 : 0, line);
    });
    connect(m_courseCombo, &QComboBox::activated, this, [this](int line) {
        const int item = CourseItemForComboLine(m_controller.CourseFilter(), line);
        if (item >= 0) {
            const tCourseItem& entry = m_controller.CourseFilter().items[static_cast<std::size_t>(item)];
            m_controller.CourseFilterClick(entry.tag, entry.caption);
        }
    });
    connect(m_userCombo, &QComboBox::activated, this, [this](int line) {
        if (!m_updating)
            m_controller.SelectUserFilter(m_userCombo->itemData(line).toInt(), false);
    });
    connect(m_users, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_updating || row < 0 || row >= m_controller.Users.Count())
            return;
        m_controller.Selected = m_controller.Users.GetUser(row);
        if (m_controller.Mode == 0 || m_controller.Mode == 2)
            RefreshResultsGrid();
    });
    connect(m_showUserListResults, &QAction::triggered, this, [this](bool on) {
        m_controller.Mode = on ? 2 : 1;
        ApplyMode(false);
        RefreshResultsGrid();
    });
    connect(m_classAdmin, &QAction::triggered, this, [this] {
        if (OnClassAdmin)
            OnClassAdmin();
        m_controller.RefreshUsers(true, false);
    });
    for (TDateTimePicker* picker : {m_from, m_to})
        picker->installEventFilter(this);
    m_splitter->installEventFilter(this);
    resize(900, 560);
}

bool tUserListParentForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_from || watched == m_to) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_controller.FilterChanged(1, 0);
            return true;   // the window stays open
        }
    }
    if (watched == m_splitter && event->type() == QEvent::MouseMove) {
        const int y = m_splitter->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint()).y();
        const int top = ClampSplitterTop(y, height(), m_menu->height() + m_topDock->height(), m_status->height(),
                                         kSplitterHeight);
        m_splitterPercent = height() > 0 ? top * 100 / height() : 50;
        LayoutPanes();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void tUserListParentForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutPanes();
}

void tUserListParentForm::SetSplitterPercent(int percent)
{
    m_splitterPercent = percent;
    LayoutPanes();
}

int tUserListParentForm::SplitterTop() const
{
    return m_splitter->y();
}

void tUserListParentForm::LayoutPanes()
{
    const int menu = m_menu->sizeHint().height();
    m_menu->setGeometry(0, 0, width(), menu);
    const int dock = m_topDock->sizeHint().height();
    m_topDock->setGeometry(0, menu, width(), dock);
    const int status = m_status->sizeHint().height();
    m_status->setGeometry(0, height() - status, width(), status);
    const int tools = menu + dock;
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
    const int top = SplitterTopFromPercent(m_splitterPercent, height(), tools, status, kSplitterHeight);
    m_upper->show();
    m_upper->setGeometry(0, tools, width(), std::max(0, top - tools));
    m_splitter->setGeometry(0, top, width(), kSplitterHeight);
    m_splitter->show();
    m_lower->setGeometry(0, top + kSplitterHeight, width(), std::max(0, height() - status - top - kSplitterHeight));
    m_lower->show();
}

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
    if (setCaption) {
        m_classAdmin->setVisible(c.classAdmin);
        m_close->setText(Text(95));
        setWindowTitle(Text(c.captionId));
    }
    // With cloud sync the service keeps the users: no new or deleted users here.
    const tUserFileList* store = UserFileList();
    const bool cloud = store && store->IsCloudSyncActive();
    for (const char* name : {"Toolb_User_New", "Toolb_User_Delete"})
        if (auto* button = m_userEditBar->findChild<QPushButton*>(name))
            button->setEnabled(!cloud);
    LayoutPanes();
}

void tUserListParentForm::FillUserFilter()
{
    m_updating = true;
    m_userCombo->clear();
    for (const auto& [id, tag] : std::initializer_list<std::pair<int, int>>{
             {6304, kTagAllUsers}, {6302, kTagAllStudents}, {6303, kTagAllTeachers}, {6306, kTagNotInClass}})
        m_userCombo->addItem(Text(id), tag);
    const tUserFileList* store = UserFileList();
    if (const tClassList* classes = ClassList())
        for (const tFilterEntry& entry : ClassFilterEntries(*classes, store && store->IsCloudSyncActive()))
            m_userCombo->addItem(QString::fromStdString(entry.caption), entry.tag);
    m_userCombo->setCurrentIndex(std::max(0, m_userCombo->findData(m_controller.UserFilterTag)));
    m_updating = false;
}

void tUserListParentForm::PrepareOverview(int mode, int exercise, bool detailedResults)
{
    m_controller.UserFilterShown = true;
    m_controller.Mode = static_cast<std::uint8_t>(mode == 1 && detailedResults ? 2 : mode);
    m_controller.ExerciseFilter = static_cast<std::uint8_t>(exercise);
    m_showUserListResults->setChecked(m_controller.Mode == 2);
    ResultFilter().ExerciseType = static_cast<std::uint8_t>(exercise);
    FillUserFilter();
    m_controller.SelectUserFilter(m_controller.UserFilterTag, true);
    ApplyMode(true);
    m_controller.RefreshResults();
}

void tUserListParentForm::PrepareUserResults(int exercise)
{
    m_controller.Mode = 0;
    m_controller.UserFilterShown = false;
    const tUserFileList* store = UserFileList();
    m_controller.Selected = store ? store->CurrentUser() : nullptr;
    m_controller.ExerciseFilter = static_cast<std::uint8_t>(exercise);
    ResultFilter().ExerciseType = static_cast<std::uint8_t>(exercise);
    ApplyMode(true);
    m_controller.RefreshResults();
    // A damaged entry is told once, before the window opens.
    tResultFilterList& shown = m_results->Filtered();
    for (int i = 0; i < shown.Count(); ++i)
        if (shown.GetResult(i)->CheckState == 0) {
            DialogHelpers::ShowInfoMessage(LangText(4526), "");
            break;
        }
}

void tUserListParentForm::ShowOverview(int mode, int exercise)
{
    PrepareOverview(mode, exercise, false);
    exec();
    ResultFilter().SaveAsDefaults();
}

void tUserListParentForm::ShowUserResults(int exercise)
{
    PrepareUserResults(exercise);
    exec();
    ResultFilter().SaveAsDefaults();
}

void tUserListParentForm::SelectPeriodLine(int line)
{
    m_updating = true;
    m_periodCombo->setCurrentIndex(line);
    m_updating = false;
}

void tUserListParentForm::ShowPickers(double from, double to)
{
    m_from->SetDate(from);
    m_to->SetDate(to);
}

void tUserListParentForm::ShowExerciseName(const std::string& name)
{
    m_exerciseLabel->setText(QString::fromStdString(name));
}

void tUserListParentForm::RepaintUsers()
{
    m_updating = true;
    const tUserColumnTable& table = UserColumns();
    const std::vector<int> order = UserColumnOrder(table);
    m_users->clear();
    m_users->setColumnCount(static_cast<int>(order.size()));
    QStringList titles;
    for (const int kind : order)
        titles << (table[static_cast<std::size_t>(kind)].captionId ? Text(table[static_cast<std::size_t>(kind)].captionId)
                                                                   : QString());
    m_users->setHorizontalHeaderLabels(titles);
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
            if (cell.kind == tUserCell::tKind::Bar && cell.bar.questions > 0)
                text = QString("%1/%2").arg(cell.bar.correct).arg(cell.bar.questions);
            if (cell.kind == tUserCell::tKind::Marker)
                text = QString::fromUtf8("\u25B6");
            auto* item = new QTableWidgetItem(text);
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
    m_updating = false;
}

void tUserListParentForm::RefreshResultsGrid()
{
    const tUserFileList* store = UserFileList();
    m_results->RefreshResults(m_controller.Selected, store ? store->CurrentUser() : nullptr,
                              m_controller.ExerciseFilter);
}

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
}

void tUserListParentForm::SelectUserRow(int row)
{
    RepaintUsers();
    m_updating = true;
    if (row >= 1)
        m_users->selectRow(row - 1);
    m_updating = false;
}

void tUserListParentForm::ShowUserCount(bool visible, const std::string& text)
{
    m_userCount->setText(QString::fromStdString(text));
    m_userCount->setVisible(visible && ApplyModeTable(m_controller.Mode, m_controller.UserFilterShown, true).userCount);
}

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

std::string tUserListParentForm::NarrowingMenus() const
{
    return LangText(40) + " > " + LangText(6300);
}

}  // namespace UserListCommon
