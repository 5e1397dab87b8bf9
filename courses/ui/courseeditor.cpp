/*
 * Runs the course editor window: a tree of modules and lessons on the left, a panel for the
 * selected lesson's setup page on the right, and menus that act on both. The tree is a picture of
 * m_course; its rows carry list, module and lesson indices, and commands turn the selected row
 * into such a place, change the course, mark it modified, rebuild the tree and select a place
 * again. Moving the selection stores the edited lesson first and then has the host load the new
 * one, so m_files.EditedLesson follows the lesson on the setup page. Opening and closing the
 * editor bracket a session in which the course's definitions stand in for the saved user ones.
 */
#include "courses/ui/courseeditor.h"

#include <QAction>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFont>
#include <QIcon>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/globaltexts.h"
#include "core/languages.h"
#include "core/programsettings.h"
#include "setups/exsetups.h"
#include "core/ui/langqtext.h"
#include "core/ui/pictures.h"
#include "core/users.h"
#include "core/userstore.h"
#include "courses/coursedialogs.h"
#include "courses/coursetextio.h"
#include "courses/tutorheader.h"
#include "courses/ui/courseclipboard.h"
#include "courses/ui/courseheaderedit.h"
#include "courses/ui/lessonpropertiesdialog.h"
#include "exercises/kernel.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

// The three place roles together address a row. An area row of list 4 holds 4, -1, -1, its second
// module 4, 1, -1, and that module's first lesson 4, 1, 0. PlaceOf reads them back, so rows must
// have all three set: a missing value would read as 0, not as -1.
constexpr int kRoleList = Qt::UserRole;
constexpr int kRoleModule = Qt::UserRole + 1;
constexpr int kRoleLesson = Qt::UserRole + 2;
constexpr int kRoleIcon = Qt::UserRole + 3;
// Height of the band between the speed buttons and the tree, where the course and exercise labels
// stand; LayoutPanes adds it to find the tree's top.
constexpr int kTopHeight = 44;
constexpr int kFirstWidth = 1180;
constexpr int kFirstHeight = 720;
constexpr int kSplitterWidth = 5;
constexpr int kHelpContext = 10033;

constexpr int kTxtDeleteModule = 6148;
constexpr int kTxtDeleteLesson = 6154;
constexpr int kTxtModuleCaption = 6143;
constexpr int kTxtModulePrompt = 6144;
constexpr int kTxtCourseCaption = 6122;
constexpr int kTxtEmpty = 6128;
constexpr int kTxtCourseMenu = 9702;
constexpr int kTxtOptionsMenu = 70;
constexpr int kTxtExit = 4334;
constexpr int kTxtHelpLink = 6138;
constexpr int kTxtReadOnly = 6157;

// The setup window's definitions as the text import asks for them.
class tSetupDefinitions final : public ISetupToneDataHost {
public:
    // Keeps a reference to the host, so an object may not outlive it; ImportTextFromClipboard
    // makes one on the stack for a single import.
    tSetupDefinitions(ICourseEditorHost& host, std::function<void()> storePage)
        : m_host(host), m_storePage(std::move(storePage)) {}
    // Writes what is still on the setup page into the edited lesson, through the editor's
    // StoreEditedLesson without asking.
    void StoreCurrentPage() override { m_storePage(); }
    void GetToneData(tToneDataV6& target) override { m_host.GetToneData(target); }
    void SetToneData(const tToneDataV6& source) override { m_host.SetToneData(source); }

private:
    ICourseEditorHost& m_host;
    std::function<void()> m_storePage;
};

// Returns true only with an accepted name. On Cancel, or with mustChange on an unchanged text, it
// returns false and leaves name as it was. An empty text is accepted unless mustChange is set and
// the name was already empty.
bool AskName(QWidget* parent, std::string& name, bool mustChange)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, LangQText(kTxtModuleCaption), LangQText(kTxtModulePrompt), QLineEdit::Normal,
                                               QString::fromStdString(name), &ok);
    if (!ok || (mustChange && text.toStdString() == name))
        return false;
    name = text.toStdString();
    return true;
}

// A splitter bar that reports drags by the pointer's window position.
class tSplitterBar final : public QWidget {
public:
    // The bar does not move itself: it hands the wished left edge to the callback, and LayoutPanes
    // then places the bar together with the panes.
    tSplitterBar(QWidget* parent, std::function<void(int)> moved) : QWidget(parent), m_moved(std::move(moved))
    {
        setObjectName("Panel_Splitter");
        setCursor(Qt::SplitHCursor);
    }

protected:
    // The x of the press inside the bar is kept, so that the bar stays under the pointer at the
    // spot where it was gripped.
    void mousePressEvent(QMouseEvent* event) override { m_press = event->position().toPoint().x(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // The position is mapped to the parent because the bar moves during the drag, which shifts
        // its own coordinates under the pointer.
        if (m_press >= 0 && (event->buttons() & Qt::LeftButton))
            m_moved(CourseEditorLayout::SplitterLeftWhileDragging(mapToParent(event->position().toPoint()).x(), m_press));
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_press = -1; }

private:
    // Called while dragging with the new left edge in the parent's coordinates.
    std::function<void(int)> m_moved;
    // Grip point inside the bar, or -1 while no press is under way; moves are ignored then.
    int m_press = -1;
};

// Lesson rows: the number ends 12 pixels into the row, a lesson plan shows
// the lesson's area icon at 16 and the name at 36, otherwise the name at 20.
// Area and module rows are the tree's own.
class tLessonRowDelegate final : public QStyledItemDelegate {
public:
    // The plan question is a function, asked at each paint, so that a change of the course's
    // grouping takes effect without a new delegate.
    tLessonRowDelegate(QObject* parent, std::function<bool()> plan) : QStyledItemDelegate(parent), m_plan(std::move(plan))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Area and module rows carry -1 here and keep the standard look, with their bold font and
        // icon.
        if (index.data(kRoleLesson).toInt() < 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The same painter goes on to other rows, so pen and font are put back by the restore at
        // the end.
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        // The base class does not paint lesson rows, so background and selection colour have to be
        // drawn here.
        painter->fillRect(option.rect, selected ? option.palette.highlight() : QBrush(Qt::white));
        painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        QFont font = option.font;
        font.setBold(false);
        painter->setFont(font);
        const QRect row = option.rect;
        // Lesson indices count from 0 and are shown from 1.
        const QString number = QString::number(index.data(kRoleLesson).toInt() + 1);
        // The number is right-aligned in a box that begins 40 pixels before the row, so that
        // longer numbers grow to the left and the names stay in line. With row.left() at 60 the
        // box runs from 20 to 72.
        const int numberRight = row.left() + 12;
        painter->drawText(QRect(row.left() - 40, row.top(), numberRight - row.left() + 40, row.height()),
                          Qt::AlignRight | Qt::AlignVCenter, number);
        int nameLeft = row.left() + 20;
        if (m_plan()) {
            const QPixmap icon = index.data(kRoleIcon).value<QPixmap>();
            if (!icon.isNull())
                painter->drawPixmap(row.left() + 16, row.top() + (row.height() - 16) / 2, 16, 16, icon);
            // Set even when the area has no icon, so that the names of a plan stay aligned.
            nameLeft = row.left() + 36;
        }
        painter->drawText(QRect(nameLeft, row.top(), row.right() - nameLeft, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

    // The standard hint does not know the name's offset. The larger offset of 36 is added in both
    // layouts, which leaves some spare width where the name starts at 20.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.data(kRoleLesson).toInt() >= 0)
            size.setWidth(size.width() + 36);
        return size;
    }

private:
    std::function<bool()> m_plan;
};

// Gives a null pixmap when the area's icon index lies outside the image list; the row delegate
// then draws no icon.
QPixmap AreaPixmap(int area)
{
    // Kept for the run: pixmaps must not outlive the application object at exit.
    static const auto* icons = new std::vector<QPixmap>(Pictures::LoadImageList("ImageList16x16"));
    // AreaIcon turns the exercise area into a position in the list; area numbers are not used as
    // positions directly.
    const int index = CourseTree::AreaIcon(area);
    return index >= 0 && index < static_cast<int>(icons->size()) ? (*icons)[static_cast<std::size_t>(index)] : QPixmap();
}

}  // namespace

// ---- tLessonTree -----------------------------------------------------------------

tLessonTree::tLessonTree(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName("TreeView_LessonList");
    setHeaderHidden(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);   // not InternalMove: drops go to the editor
    // Together with the action set in dropEvent this keeps Qt's drag code from removing the
    // dragged rows itself: the editor moves the lessons in the course and rebuilds the tree.
    setDefaultDropAction(Qt::IgnoreAction);
}

// Shows during the drag whether a drop would be taken. Drags from other widgets, the empty space
// below the rows and places the editor refuses are ignored; without an AcceptsDrop function
// nothing is accepted.
void tLessonTree::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    if (event->source() == this && target && AcceptsDrop && AcceptsDrop(currentItem(), target))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Hands the dragged and the target row to the editor and changes no row here. The handler may
// rebuild the tree, after which both item pointers are dead, so nothing may touch them after the
// call.
void tLessonTree::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    // A move action reported back to the drag would make the view delete the source rows, although
    // the editor has already rebuilt them.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (event->source() == this && target && target != currentItem() && OnDrop)
        OnDrop(currentItem(), target);
}

// The Delete key is swallowed once a handler is set, even if the handler finds nothing to delete;
// other keys keep the tree's own navigation.
void tLessonTree::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && OnDeleteKey) {
        OnDeleteKey();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// ---- tTutorEditor ----------------------------------------------------------------

tTutorEditor::tTutorEditor(tToneDataV6& toneData, ICourseEditorHost& host, QWidget* parent)
    : QMainWindow(parent), m_toneData(toneData), m_files(m_course, toneData, host), m_host(host)
{
    // The widgets are made first and the handlers tied on afterwards. Object names matter for the
    // actions, which are looked up by name.
    setObjectName("TTutorEditor");
    auto* client = new QWidget(this);
    client->setObjectName("CXBackgroundControl1");
    setCentralWidget(client);
    m_courseLabel = new QLabel(client);
    m_courseLabel->setObjectName("Label_TutorText");
    QFont bold = m_courseLabel->font();
    bold.setBold(true);
    m_courseLabel->setFont(bold);
    m_exerciseLabel = new QLabel(client);
    m_exerciseLabel->setObjectName("Label_ExerciseTitle");
    m_tree = new tLessonTree(client);
    // The splitter's place is held in pixels in m_splitterLeft; a percentage is worked out only
    // for the settings.
    m_splitter = new tSplitterBar(client, [this](int left) {
        m_splitterLeft = left;
        LayoutPanes();
    });
    m_right = new QWidget(client);
    m_right->setObjectName("Panel_Right");
    // TakeSetupPage casts this layout to QBoxLayout, so it must remain a box layout.
    auto* rightLayout = new QVBoxLayout(m_right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    // Shown over the upper part of the tree while the course is empty. It is a later sibling of
    // the tree and therefore lies above it.
    m_info = new QWidget(client);
    m_info->setObjectName("Panel_Info");
    auto* infoText = new QLabel(LangQText(kTxtEmpty), m_info);
    infoText->setObjectName("Label1");
    infoText->setWordWrap(true);
    infoText->setAlignment(Qt::AlignCenter);
    auto* helpLink = new QLabel("<a href=\"help\">" + LangQText(kTxtHelpLink).toHtmlEscaped() + "</a>", m_info);
    helpLink->setObjectName("Label_linkToHelp");
    helpLink->setAlignment(Qt::AlignCenter);
    auto* infoLayout = new QVBoxLayout(m_info);
    infoLayout->addWidget(infoText);
    infoLayout->addWidget(helpLink);
    infoLayout->addStretch(1);
    m_info->setContextMenuPolicy(Qt::CustomContextMenu);
    // The panel covers part of the tree, so a right click on it opens the tree's menu as well.
    connect(m_info, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popup->popup(m_info->mapToGlobal(at)); });
    // NewModule and RenameModule ask through this function member and do not call the dialog
    // directly; the same holds for the two members set below and their commands.
    AskModuleName = [this](std::string& name, bool mustChange) { return AskName(this, name, mustChange); };
    ShowNewLessonDialog = [](tEditTutorLevel& dialog) { return dialog.ShowLessonDialog(); };
    // The dialog is made at the first use and kept for later ones. Its caption is the menu entry's
    // text, including the dots.
    ChooseCopyDestination = [this](int source, std::uint8_t& destination) {
        if (!m_copyDialog)
            m_copyDialog = std::make_unique<tTutorEdit_CopyRhythms>(this);
        return m_copyDialog->ChooseCopyDestination(source, Action("Menub_CopyRhythms")->text().toStdString(),
                                                   destination);
    };
    // Makes m_popup, m_lessonButtons and m_instruments. It has to run before the first
    // LayoutPanes, which uses the last two without a check.
    BuildMenus();
    m_tree->OnDrop = [this](QTreeWidgetItem* source, QTreeWidgetItem* target) { Drop(source, target); };
    // Asked on each drag move, so it may only test and must not change the course; Drop does the
    // moving.
    m_tree->AcceptsDrop = [this](QTreeWidgetItem* source, QTreeWidgetItem* target) {
        return m_moves.AcceptsDrag(PlaceOf(source), PlaceOf(target));
    };
    // Kind 0 lets the key delete whichever is selected, module or lesson, while the menu entries
    // pass the one kind they stand for.
    m_tree->OnDeleteKey = [this] { DeleteSelected(0); };
    connect(helpLink, &QLabel::linkActivated, this, [this] { Action("Action_Help")->trigger(); });
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popup->popup(m_tree->viewport()->mapToGlobal(at)); });
    // Grouping 2 is the lesson plan, where lessons of different areas can share a module and so
    // show their area's icon.
    m_tree->setItemDelegate(new tLessonRowDelegate(m_tree, [this] { return m_course.GetGrouping() == 2; }));
    // Every later change of the current row goes through here, also those made in code by Select,
    // except while FillTree blocks the tree's signals.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { SelectionChanged(); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (SelectedPlace().Lesson >= 0)
            EditLessonProperties();
        else
            RenameModule();
    });
    resize(900, 600);
}

tTutorEditor::~tTutorEditor() = default;

// The object name is the action's key: Action finds it again by that name among the window's
// children, which is why the window has to be the parent. The suffix is added to the menu text
// only, not to the tool tip, and an empty key sequence means no shortcut.
QAction* tTutorEditor::MakeAction(const char* name, int textId, const char* suffix, const QKeySequence& shortcut)
{
    auto* action = new QAction(LangQText(textId) + suffix, this);
    action->setObjectName(name);
    action->setToolTip(LangQText(textId));
    action->setShortcut(shortcut);
    return action;
}

// Works in three steps that depend on each other: the menus create the actions, then the popup
// menu and the connections look them up by name, and last the speed buttons take them as default
// actions. An action has to be created before its name is used.
void tTutorEditor::BuildMenus()
{
    m_courseMenu = menuBar()->addMenu(LangQText(kTxtCourseMenu));
    m_courseMenu->setObjectName("Menu_Tutor");
    QMenu* lessonMenu = menuBar()->addMenu(LangQText(6112));
    lessonMenu->setObjectName("Menub_lesson");
    QMenu* moduleMenu = menuBar()->addMenu(LangQText(4307));
    moduleMenu->setObjectName("Menub_Module");
    QMenu* optionsMenu = menuBar()->addMenu(LangQText(kTxtOptionsMenu));
    optionsMenu->setObjectName("Menu_Options");

    const auto add = [](QMenu* menu, QAction* action) { menu->addAction(action); };
    add(m_courseMenu, MakeAction("Action_Tutor_New", 6100, "...", {}));
    add(m_courseMenu, MakeAction("Action_Tutor_Open", 6102, "...", QKeySequence::Open));
    add(m_courseMenu, MakeAction("Action_Tutor_Save", 6104, "", QKeySequence::Save));
    add(m_courseMenu, MakeAction("Action_Tutor_SaveAs", 6105, "...", {}));
    add(m_courseMenu, MakeAction("Action_Tutor_InsertTutor", 6106, "... (beta)", {}));
    m_courseMenu->addSeparator();
    add(m_courseMenu, MakeAction("Action_Tutor_Properties", 6108, "...", {}));
    add(m_courseMenu, MakeAction("Menub_CopyRhythms", 6132, "...", {}));
    add(m_courseMenu, MakeAction("Menub_CopyTextToClipboard", 6160, "", {}));
    add(m_courseMenu, MakeAction("Menub_ImportTextFromClipboard", 6161, "", {}));
    m_courseMenu->addSeparator();
    // Fixed slots for recent files, hidden until FillRecentFiles gives them a text and a path. The
    // path travels in the action's data, so the handler needs no index.
    for (int i = 0; i < 4; ++i) {
        auto* recent = new QAction(this);
        recent->setObjectName(QString("MenuRecentFile%1").arg(i + 1));
        recent->setVisible(false);
        connect(recent, &QAction::triggered, this, [this, recent] {
            (void)OpenCourseFile(recent->data().toString().toStdString());
        });
        m_courseMenu->addAction(recent);
        m_recent.push_back(recent);
    }
    m_courseMenu->addSeparator();
    add(m_courseMenu, MakeAction("Exit1", kTxtExit, "", {}));
    // The list is fetched anew at each opening of the menu, so it is current without being told of
    // changes.
    connect(m_courseMenu, &QMenu::aboutToShow, this, [this] { FillRecentFiles(); });

    add(lessonMenu, MakeAction("Action_Lesson_New", 6116, "...", QKeySequence(Qt::CTRL | Qt::Key_N)));
    add(lessonMenu, MakeAction("Action_Lesson_TryInCantorix", 6117, "", {}));
    add(lessonMenu, MakeAction("Action_Lesson_Delete", 6118, "", {}));
    add(lessonMenu, MakeAction("Action_Lesson_Properties", 6120, "...", QKeySequence(Qt::CTRL | Qt::Key_L)));
    add(lessonMenu, MakeAction("Action_Lesson_MoveUp", 6126, "", QKeySequence(Qt::CTRL | Qt::Key_Up)));
    add(lessonMenu, MakeAction("Action_Lesson_MoveDown", 6127, "", QKeySequence(Qt::CTRL | Qt::Key_Down)));
    // Has no visible entry; triggering it stores the edited lesson without asking.
    QAction* getSetup = MakeAction("Action_Lesson_GetSetup", 6117, "", {});
    getSetup->setVisible(false);
    add(lessonMenu, getSetup);
    QAction* confirm = MakeAction("Action_Lesson_confirmChanges", 6129, "", {});
    confirm->setCheckable(true);
    // The check mark is set before the toggled signal is connected further down, so that reading
    // the setting does not write it back.
    confirm->setChecked(ProgramSettingsRec.Byte(CourseEditorSettings::kConfirmChangesByte) != 0);
    add(optionsMenu, confirm);
    add(moduleMenu, MakeAction("Action_LessonGroup_New", 6141, "", {}));
    add(moduleMenu, MakeAction("Action_LessonGroup_Clone", 6149, "", {}));
    add(moduleMenu, MakeAction("Action_LessonGroup_Delete", 6142, "", {}));
    add(moduleMenu, MakeAction("Action_LessonGroup_Rename", 6145, "", {}));
    add(optionsMenu, MakeAction("Action_Help", 80, "", QKeySequence(Qt::CTRL | Qt::Key_F1)));
    // UpdateActionStates turns it on once a lesson is selected.
    Action("Action_Lesson_TryInCantorix")->setEnabled(false);

    // The tree's own menu.
    m_popup = new QMenu(this);
    m_popup->setObjectName("PopupMenu1");
    // An empty name stands for a separator. The entries are the same action objects as in the menu
    // bar, so one setEnabled covers both menus.
    for (const char* name : {"Action_Lesson_New", "Action_Lesson_Delete", "Action_Lesson_Properties", "",
                             "Action_LessonGroup_New", "Action_LessonGroup_Clone", "Action_LessonGroup_Delete",
                             "Action_LessonGroup_Rename"}) {
        if (*name)
            m_popup->addAction(Action(name));
        else
            m_popup->addSeparator();
    }

    connect(Action("Action_Tutor_New"), &QAction::triggered, this, [this] { NewCourse(); });
    connect(Action("Action_Tutor_Open"), &QAction::triggered, this, [this] { OpenCourse(); });
    // The setup page may hold changes that the lesson does not have yet, so they are stored before
    // the file is written. Save As needs the same order.
    connect(Action("Action_Tutor_Save"), &QAction::triggered, this, [this] {
        StoreEditedLesson(true);
        (void)m_files.SaveCourse();
        UpdateCaption();
    });
    connect(Action("Action_Tutor_SaveAs"), &QAction::triggered, this, [this] {
        StoreEditedLesson(true);
        (void)m_files.SaveCourseAs();
        UpdateCaption();
    });
    connect(Action("Action_Tutor_InsertTutor"), &QAction::triggered, this, [this] { InsertCourse(); });
    connect(Action("Action_Tutor_Properties"), &QAction::triggered, this, [this] { EditCourseProperties(); });
    connect(Action("Menub_CopyRhythms"), &QAction::triggered, this, [this] { CopyLessonsToArea(); });
    connect(Action("Menub_CopyTextToClipboard"), &QAction::triggered, this, [this] { CopyTextToClipboard(); });
    connect(Action("Menub_ImportTextFromClipboard"), &QAction::triggered, this, [this] { ImportTextFromClipboard(); });
    connect(Action("Exit1"), &QAction::triggered, this, [this] { close(); });
    // The 3 restricts the command to a lesson; the module entry passes 2.
    connect(Action("Action_Lesson_Delete"), &QAction::triggered, this, [this] { DeleteSelected(3); });
    connect(Action("Action_Lesson_Properties"), &QAction::triggered, this, [this] { EditLessonProperties(); });
    connect(Action("Action_Lesson_New"), &QAction::triggered, this, [this] { NewLesson(); });
    connect(Action("Action_Lesson_TryInCantorix"), &QAction::triggered, this, [this] { TryLesson(); });
    connect(Action("Action_Lesson_GetSetup"), &QAction::triggered, this, [this] { StoreEditedLesson(false); });
    connect(Action("Action_Lesson_MoveUp"), &QAction::triggered, this, [this] { MoveUp(); });
    connect(Action("Action_Lesson_MoveDown"), &QAction::triggered, this, [this] { MoveDown(); });
    connect(confirm, &QAction::toggled, this, [](bool on) {
        ProgramSettingsRec.SetByte(CourseEditorSettings::kConfirmChangesByte, on ? 1 : 0);
    });
    connect(Action("Action_LessonGroup_New"), &QAction::triggered, this, [this] { NewModule(); });
    connect(Action("Action_LessonGroup_Delete"), &QAction::triggered, this, [this] { DeleteSelected(2); });
    connect(Action("Action_LessonGroup_Rename"), &QAction::triggered, this, [this] { RenameModule(); });
    connect(Action("Action_LessonGroup_Clone"), &QAction::triggered, this, [this] { CloneModule(); });
    connect(Action("Action_Help"), &QAction::triggered, this, [] { OSCommon::ShowHelpTopic(kHelpContext); });

    m_instruments = new QToolBar(centralWidget());
    m_instruments->setObjectName("Toolbar_Instrument");
    m_instruments->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_instruments->hide();

    // Panel_Lessons: the speed buttons over the tree, 2 pixels apart.
    m_lessonButtons = new QWidget(centralWidget());
    m_lessonButtons->setObjectName("Panel_Lessons");
    // Running left edge of the next button. With widths of 80 and 60 the first three buttons start
    // at 0, 82 and 144.
    int x = 0;
    int height = 0;
    for (const auto& [button, action] :
         std::initializer_list<std::pair<const char*, const char*>>{{"TBXItem_NewLesson", "Action_Lesson_New"},
                                                                     {"TBXItem_LessonProperties", "Action_Lesson_Properties"},
                                                                     {"TBXItem_MoveLessonUp", "Action_Lesson_MoveUp"},
                                                                     {"TBXItem_MoveLessonDown", "Action_Lesson_MoveDown"},
                                                                     {"TBXItem_NewLessonGroup", "Action_LessonGroup_New"}}) {
        auto* tool = new QToolButton(m_lessonButtons);
        tool->setObjectName(button);
        // The button takes text, tool tip and enabled state from the action and follows it later.
        // It must come before adjustSize, since the text decides the width.
        tool->setDefaultAction(Action(action));
        tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tool->adjustSize();
        // The first button's height serves for the whole row.
        if (height == 0)
            height = tool->height();
        tool->setGeometry(x, 0, tool->width(), height);
        x += tool->width() + 2;
    }
    m_lessonButtons->resize(x, height);   // the last button's right edge plus 2
}

// Puts a setup page into the right panel, which becomes its parent at the first call. Later calls
// find it there and only bring it to the front by hiding the others.
void tTutorEditor::TakeSetupPage(QWidget& page)
{
    auto* layout = static_cast<QBoxLayout*>(m_right->layout());
    // A page that already belongs to the panel is in the layout and must not be added twice.
    if (page.parentWidget() != m_right)
        layout->addWidget(&page);
    // The panel shows one page: the page of the lesson before stays in the
    // layout for the next lesson of its kind, but hidden, so that it neither
    // shows above this one nor takes half of the panel's height.
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* other = layout->itemAt(i)->widget(); other != nullptr && other != &page)
            other->hide();
    // The chord page arranges itself in the panel; the rhythm and melody
    // pages keep their size, centred.
    const int area = m_files.EditedLesson ? m_files.EditedLesson->GetExerciseType() : m_course.GetCurrentArea();
    // Without an edited lesson the course's current area decides the kind of page.
    const bool chordPage = CourseDialogs::PageKindOfArea(area) == 1;
    // An empty alignment lets the page fill the panel, while AlignCenter keeps it at its own size.
    layout->setAlignment(&page, chordPage ? Qt::Alignment() : Qt::AlignCenter);
    page.show();
}

// Fills the slots from the host's list, whose pairs hold the shown text and the path. With two
// files, slots one and two read "&1 ..." and "&2 ..." and the others stay hidden; files beyond the
// last slot are dropped.
void tTutorEditor::FillRecentFiles()
{
    const auto files = m_host.RecentCourseFiles();
    for (std::size_t i = 0; i < m_recent.size(); ++i) {
        const bool used = i < files.size();
        m_recent[i]->setVisible(used);
        if (used) {
            // The file text is appended and not passed through arg, so a percent sign in it is not
            // taken for a placeholder.
            m_recent[i]->setText(QString("&%1 ").arg(i + 1) + QString::fromStdString(files[i].first));
            m_recent[i]->setData(QString::fromStdString(files[i].second));
        }
    }
}

// Searches the window's children by name and type and gives null for an unknown name. The callers
// use the result without a check, so a name here must match the one given to MakeAction.
QAction* tTutorEditor::Action(const char* name) const { return findChild<QAction*>(name); }

// Reads a row's address from its roles. Places may be kept across a rebuild of the tree, item
// pointers may not.
tCoursePlace tTutorEditor::PlaceOf(const QTreeWidgetItem* item) const
{
    if (!item)
        return {};
    return {item->data(0, kRoleList).toInt(), item->data(0, kRoleModule).toInt(), item->data(0, kRoleLesson).toInt()};
}

// Walks the whole tree and gives null when no row has the place, for example after its module was
// deleted.
QTreeWidgetItem* tTutorEditor::ItemAt(const tCoursePlace& place) const
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if (PlaceOf(*it) == place)
            return *it;
    return nullptr;
}

// Leaves the selection alone if the place has no row. Otherwise a changed current row sets off
// SelectionChanged, which may store one lesson and load another.
void tTutorEditor::Select(const tCoursePlace& place)
{
    if (QTreeWidgetItem* item = ItemAt(place))
        m_tree->setCurrentItem(item);
}

tCoursePlace tTutorEditor::SelectedPlace() const { return PlaceOf(m_tree->currentItem()); }

// Rebuilds all rows from the course and restores the selection by place. The indices decide, not
// the lesson: after a move the old place can hold another lesson, so callers select the wanted
// place afterwards.
void tTutorEditor::FillTree()
{
    const tCoursePlace selected = SelectedPlace();
    // Clearing and filling would otherwise report current row changes and load lessons from a
    // half-built tree.
    m_tree->blockSignals(true);
    m_tree->clear();
    // Grouping 1 gives three levels, area, module and lesson; otherwise modules are the top rows
    // and belong to list 0.
    const bool byArea = m_course.GetGrouping() == 1;
    // Adds one module row with its lessons, under parent if there is one, else at the top of the
    // tree. Either parent or tree is null in the calls below.
    const auto addModules = [](QTreeWidgetItem* parent, QTreeWidget* tree, const tCourseNode& module, int list,
                               int index) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, QString::fromStdString(module.Text));
        QFont bold = item->font(0);
        bold.setBold(true);
        item->setFont(0, bold);
        if (module.Children.empty())
            item->setForeground(0, QColor(Qt::gray));
        item->setData(0, kRoleList, list);
        item->setData(0, kRoleModule, index);
        // Marks the row as a module; a lesson row stores its index from 0 here.
        item->setData(0, kRoleLesson, -1);
        for (int l = 0; l < static_cast<int>(module.Children.size()); ++l) {
            auto* lesson = new QTreeWidgetItem(item);
            const tCourseNode& node = module.Children[static_cast<std::size_t>(l)];
            lesson->setText(0, QString::fromStdString(node.Text));
            lesson->setData(0, kRoleIcon, AreaPixmap(node.Area));
            lesson->setData(0, kRoleList, list);
            lesson->setData(0, kRoleModule, index);
            lesson->setData(0, kRoleLesson, l);
        }
        item->setExpanded(true);
    };
    for (const tCourseNode& root : CourseTree::Build(m_course)) {
        if (!byArea) {
            // The module's own number serves as its index in list 0. It has to match the position
            // in the list, which is why deleting and cloning end with Renumber.
            addModules(nullptr, m_tree, root, 0, root.Module ? root.Module->Number : 0);
            continue;
        }
        auto* area = new QTreeWidgetItem(m_tree);
        area->setText(0, QString::fromStdString(root.Text));
        area->setIcon(0, QIcon(AreaPixmap(root.Area)));
        QFont bold = area->font(0);
        bold.setBold(true);
        area->setFont(0, bold);
        if (root.Children.empty())
            area->setForeground(0, QColor(Qt::gray));
        area->setData(0, kRoleList, root.Area);
        area->setData(0, kRoleModule, -1);
        area->setData(0, kRoleLesson, -1);
        for (int g = 0; g < static_cast<int>(root.Children.size()); ++g)
            addModules(area, nullptr, root.Children[static_cast<std::size_t>(g)], root.Area, g);
        area->setExpanded(true);
    }
    // Signals are on again before a row is chosen, so that the choice reaches SelectionChanged and
    // the setup page follows. If the old place is gone, the first row is taken.
    m_tree->blockSignals(false);
    if (QTreeWidgetItem* item = ItemAt(selected))
        m_tree->setCurrentItem(item);
    else if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    UpdateEmptyInfo();
    UpdateActionStates();
}

// Sets the commands by the kind of the selected row: module commands need a module row and not a
// lesson in it, lesson commands a lesson row. FillTree calls it directly too, since an empty tree
// selects nothing and sends no signal.
void tTutorEditor::UpdateActionStates()
{
    const tCoursePlace place = SelectedPlace();
    const bool lesson = m_tree->currentItem() && place.Lesson >= 0;
    const bool module = m_tree->currentItem() && place.Module >= 0 && place.Lesson < 0;
    for (const char* name : {"Action_Lesson_Delete", "Action_Lesson_Properties"})
        Action(name)->setEnabled(lesson);
    for (const char* name : {"Action_LessonGroup_Delete", "Action_LessonGroup_Rename", "Action_LessonGroup_Clone"})
        Action(name)->setEnabled(module);
    Action("Action_Lesson_MoveUp")->setEnabled(m_moves.CanMoveUp(place));
    Action("Action_Lesson_MoveDown")->setEnabled(m_moves.CanMoveDown(place));
    Action("Action_Lesson_New")->setEnabled(m_tree->currentItem() != nullptr);
    Action("Action_Lesson_TryInCantorix")->setEnabled(lesson);
    // Copying to another area is offered only with area grouping and for page kinds 2 and 3.
    // CopyLessonsToArea repeats the test for itself.
    const int kind = CourseDialogs::PageKindOfArea(place.List);
    Action("Menub_CopyRhythms")->setEnabled(m_course.GetGrouping() == 1 && (kind == 2 || kind == 3));
}

// Finds the lesson behind the selected row, names it in the heading and makes it the edited one.
// For an area row the heading is the row's text, for a module row it is empty.
void tTutorEditor::SelectionChanged()
{
    const tCoursePlace place = SelectedPlace();
    const bool areaNode = m_course.GetGrouping() == 1 && place.Module < 0 && m_tree->currentItem();
    m_exerciseLabel->setText(areaNode ? m_tree->currentItem()->text(0) : QString());
    tTutorLesson* lesson = nullptr;
    if (place.Lesson >= 0) {
        tLessonGroup* module = m_course.GetGroupList(place.List).GetGroup(place.Module);
        lesson = module ? module->GetLesson(place.Lesson) : nullptr;
        const auto& names = GlobalTexts::Tables().ExerciseNames;
        const int area = lesson ? lesson->GetExerciseType() : 0;
        // The range check protects the access to the name table; with no lesson found the area is
        // 0 and the heading stays empty.
        m_exerciseLabel->setText(area >= 1 && area <= 14 ? QString::fromStdString(names[static_cast<std::size_t>(area)])
                                                         : QString());
    }
    SelectLesson(lesson);
    UpdateActionStates();
}

// Makes lesson the edited one, or none with null. A lesson that is already edited is not loaded
// again, so a rebuilt tree with the same selection leaves the setup page alone; callers that
// changed the definitions must load the page themselves.
void tTutorEditor::SelectLesson(tTutorLesson* lesson)
{
    if (lesson == m_files.EditedLesson && lesson)
        return;
    // Has to come before EditedLesson changes: the page still shows the old lesson, and storing
    // later would write its values into the new one.
    StoreEditedLesson(true);
    m_files.EditedLesson = lesson;
    m_host.LoadLessonSetup(lesson);
}

// Takes the setup page into the edited lesson and, if something was stored, refreshes that
// lesson's row. With ask false it stores without a question.
void tTutorEditor::StoreEditedLesson(bool ask)
{
    tTutorLesson* lesson = m_files.EditedLesson;
    if (!m_files.StoreEditedLesson(ask))
        return;
    // A lesson without its own name shows its setup's description.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        // The row is found by comparing lesson pointers, since the selection may already have
        // moved on. Only its text is changed; a full rebuild here would upset the selection change
        // that often leads to this call.
        const tCoursePlace place = PlaceOf(*it);
        if (place.Lesson < 0)
            continue;
        const tLessonGroup* module = m_course.GetGroupList(place.List).GetGroup(place.Module);
        if (module && module->GetLesson(place.Lesson) == lesson) {
            (*it)->setText(0, QString::fromStdString(lesson->GetName()));
            break;
        }
    }
}

// FillTree first selects the old place again, which can now hold the neighbour, and Select then
// goes to the moved row.
void tTutorEditor::MoveUp()
{
    tCoursePlace place = SelectedPlace();
    if (m_moves.MoveUp(place)) {
        m_files.Modified = true;
        FillTree();
        Select(place);
    }
}

void tTutorEditor::MoveDown()
{
    tCoursePlace place = SelectedPlace();
    if (m_moves.MoveDown(place)) {
        m_files.Modified = true;
        FillTree();
        Select(place);
    }
}

// Both places are read before FillTree, which deletes the two items.
void tTutorEditor::Drop(QTreeWidgetItem* source, QTreeWidgetItem* target)
{
    tCoursePlace place = PlaceOf(source);
    if (!m_moves.Drop(place, PlaceOf(target)))
        return;
    m_files.Modified = true;
    FillTree();
    Select(place);
}

// Deletes the selected module or lesson. kind is 2 for modules, 3 for lessons and 0 for either; a
// kind that does not fit the selection does nothing.
void tTutorEditor::DeleteSelected(int kind)
{
    const tCoursePlace place = SelectedPlace();
    // Derives the row's kind from its place: 4, -1, -1 is an area (1), 4, 0, -1 a module (2) and
    // 4, 0, 2 a lesson (3). Areas cannot be deleted.
    const int selected = place.Module < 0 ? 1 : place.Lesson < 0 ? 2 : 3;
    if (!m_tree->currentItem() || selected < 2 || (kind != 0 && kind != selected))
        return;
    tTutorGroupList& list = m_course.GetGroupList(place.List);
    tLessonGroup* module = list.GetGroup(place.Module);
    if (!module)
        return;
    using namespace DialogHelpers;
    if (selected == 2) {
        // An empty module goes without a question.
        if (module->Count() > 0) {
            if (ShowAppMessageBox(LangText(kTxtDeleteModule), "", mbYesNo | mbIconQuestion) != idYes)
                return;
            while (module->Count() > 0)
                (void)module->ExtractLesson(module->Count() - 1);
        }
        // The selection made by FillTree stores the edited lesson first. With the pointer cleared
        // it cannot write into a lesson that has left the course.
        m_files.EditedLesson = nullptr;
        m_host.LoadLessonSetup(nullptr);
        (void)list.Extract(place.Module);
        // Closes the gap in the module numbers, which serve as row indices in the tree.
        list.Renumber();
    } else {
        if (ShowAppMessageBox(LangText(kTxtDeleteLesson), "", mbYesNo | mbIconQuestion) != idYes)
            return;
        // The node before it in tree order takes the selection.
        const tCoursePlace before = PlaceOf(m_tree->itemAbove(m_tree->currentItem()));
        // Editor and host both let go of the lesson before it is taken out of its module.
        m_files.EditedLesson = nullptr;
        m_host.LoadLessonSetup(nullptr);
        (void)module->ExtractLesson(place.Lesson);
        m_files.Modified = true;
        FillTree();
        Select(before);
        return;
    }
    m_files.EditedLesson = nullptr;
    m_files.Modified = true;
    FillTree();
}

// Appends a module to the selected area's list, or to list 0 in a lesson plan, and selects it.
void tTutorEditor::NewModule()
{
    const tCoursePlace place = SelectedPlace();
    const int list = m_course.GetGrouping() == 2 ? 0 : place.List;
    // With area grouping a module needs one of the areas 1 to 14, so nothing happens without a
    // fitting selection.
    if (m_course.GetGrouping() == 1 && (list < 1 || list > 14))
        return;
    std::string name;
    if (!AskModuleName(name, false))
        return;
    tTutorGroupList& groups = m_course.GetGroupList(list);
    // The count before adding is the new module's number: with three modules present it gets 3,
    // which is also its index when it is selected below.
    groups.Add(std::make_unique<tLessonGroup>(name, groups.Count(), static_cast<std::uint8_t>(list)));
    m_files.Modified = true;
    FillTree();
    Select({list, groups.Count() - 1, -1});
}

// Works on module rows only; a selected lesson does not rename its module.
void tTutorEditor::RenameModule()
{
    const tCoursePlace place = SelectedPlace();
    tLessonGroup* module = m_course.GetGroupList(place.List).GetGroup(place.Module);
    if (!module || place.Lesson >= 0)
        return;
    // A module without a name of its own starts with an empty field. Confirming it empty counts as
    // unchanged, so the selection name stays in use.
    std::string name = module->UsesSelectionName() ? std::string() : module->GetName();
    if (!AskModuleName(name, true))
        return;
    module->Name = name;
    m_files.Modified = true;
    FillTree();
}

void tTutorEditor::CloneModule()
{
    const tCoursePlace place = SelectedPlace();
    tTutorGroupList& list = m_course.GetGroupList(place.List);
    tLessonGroup* module = list.GetGroup(place.Module);
    if (!module || place.Lesson >= 0)
        return;
    // The copy goes right behind its source: cloning module 1 of four puts the copy at 2 and moves
    // the old 2 and 3 to 3 and 4, hence the Renumber. The source stays selected.
    list.Insert(place.Module + 1, module->CloneForArea(0));
    list.Renumber();
    m_files.Modified = true;
    FillTree();
    Select(place);
}

void tTutorEditor::EditCourseProperties()
{
    // The dialog works on a copy, so a cancelled dialog leaves the course untouched, and of an
    // accepted one only title, description, author and grouping are taken over.
    tTutorHeaderV6 header = m_course.Header;
    if (!m_host.EditCourseProperties(header))
        return;
    m_course.Header.Title = header.Title;
    m_course.Header.Description = header.Description;
    m_course.Header.Author = header.Author;
    // Compared before SetGrouping, which makes both values equal. The tree needs a rebuild only if
    // its levels change.
    const bool regroup = header.Grouping != m_course.GetGrouping();
    m_course.SetGrouping(header.Grouping);
    m_files.Modified = true;
    if (regroup)
        FillTree();
    UpdateCaption();
}

void tTutorEditor::NewCourse()
{
    StoreEditedLesson(true);
    // There may be no user list or no current user; the author is then empty.
    const tUserInfo* user = UserFileList() ? UserFileList()->CurrentUser() : nullptr;
    m_files.EditedLesson = nullptr;
    if (!m_files.NewCourse(user ? user->GetFullName() : std::string()))
        return;
    FillTree();
    UpdateCaption();
}

void tTutorEditor::OpenCourse()
{
    std::string path;
    if (m_host.ChooseCourseToOpen(path))
        (void)OpenCourseFile(path);
    UpdateActionStates();
}

// Also used by the recent file entries. The tree is rebuilt even if opening fails: EditedLesson is
// null by then, so the selection loads a lesson into the setup page again.
bool tTutorEditor::OpenCourseFile(const std::string& fileName)
{
    StoreEditedLesson(true);
    m_files.EditedLesson = nullptr;
    const bool opened = m_files.OpenCourseFile(fileName);
    FillTree();
    UpdateCaption();
    return opened;
}

// Stores without asking, because the lesson stays in the course and remains the edited one after
// the merge.
void tTutorEditor::InsertCourse()
{
    StoreEditedLesson(false);
    std::string path;
    // The file is inserted only if one was chosen; in both failing cases the tree stays as it is.
    if (!m_host.ChooseCourseToOpen(path) || !m_files.InsertCourse(path))
        return;
    FillTree();
    // The setup window shows the merged definitions on the lesson's page.
    m_host.LoadLessonSetup(m_files.EditedLesson);
}

void tTutorEditor::CopyLessonsToArea()
{
    const tCoursePlace place = SelectedPlace();
    const int source = place.List;
    const int kind = CourseDialogs::PageKindOfArea(source);
    if (!m_tree->currentItem() || m_course.GetGrouping() != 1 || (kind != 2 && kind != 3))
        return;
    // Filled by the dialog; it is read only if the dialog was confirmed.
    std::uint8_t destination = 0;
    if (!ChooseCopyDestination(source, destination) || !m_moves.CopyAreaModules(source, destination))
        return;
    m_files.Modified = true;
    FillTree();
    Select(place);
}

void tTutorEditor::CopyTextToClipboard()
{
    // The export reads the course, not the setup page, so the page is stored first.
    StoreEditedLesson(false);
    CourseTextIO::ExportCourseText(m_course.Header, m_course.Groups, m_toneData, tTutorGroupLists::CurrentAreaNames(),
                                   QLocale::system().name().toStdString(), Clipboard());
}

void tTutorEditor::ImportTextFromClipboard()
{
    StoreEditedLesson(false);
    // Lets the import store the page and exchange definitions with the setup window; it lives only
    // as long as this call.
    tSetupDefinitions setup(m_host, [this] { StoreEditedLesson(false); });
    // True if the course's file name contains this text, with upper and lower case as written.
    const bool standard = m_course.GetFileName().find("Stdtut_") != std::string::npos;
    if (!CourseTextIO::ImportCourseText(m_course.Header, m_course.Groups, standard,
                                        tTutorGroupLists::CurrentAreaNames(), Clipboard(), &setup, &m_toneData))
        return;
    m_files.Modified = true;
    UpdateCaption();
    FillTree();
    // Needed although FillTree selects a row: if the same lesson stays edited, SelectLesson skips
    // it and the page would still show the definitions from before the import.
    m_host.LoadLessonSetup(m_files.EditedLesson);
}

// A clipboard set in m_clipboard has precedence. Otherwise the application's own is wrapped at the
// first use and kept.
ICourseClipboard& tTutorEditor::Clipboard()
{
    if (m_clipboard)
        return *m_clipboard;
    if (!m_ownClipboard)
        m_ownClipboard = std::make_unique<tQtCourseClipboard>();
    return *m_ownClipboard;
}

void tTutorEditor::TryLesson()
{
    // The trial is to run with the values now on the page, so they are stored before the lesson is
    // handed over.
    StoreEditedLesson(true);
    if (m_files.EditedLesson)
        m_host.TryLesson(*m_files.EditedLesson);
}

// One dialog serves both new and existing lessons. It is made at the first use and keeps its
// state, so callers set the course and load a lesson, or null, before each showing. Its callbacks
// move the tree's selection and report the resulting place.
tEditTutorLevel& tTutorEditor::LessonDialog()
{
    if (!m_lessonDialog) {
        m_lessonDialog = std::make_unique<tEditTutorLevel>(this);
        m_lessonDialog->SelectAreaNode = [this](int area) { return SelectAreaNode(area); };
        m_lessonDialog->SelectLessonNode = [this](const tTutorLesson* lesson) { return SelectLessonNode(lesson); };
        m_lessonDialog->ChooseSetupFile = [this](std::string& path) { return m_host.ChooseSetupFile(path); };
    }
    return *m_lessonDialog;
}

void tTutorEditor::EditLessonProperties()
{
    const tCoursePlace place = SelectedPlace();
    tLessonGroup* module = m_course.GetGroupList(place.List).GetGroup(place.Module);
    tTutorLesson* lesson = module && place.Lesson >= 0 ? module->GetLesson(place.Lesson) : nullptr;
    if (!lesson)
        return;
    tEditTutorLevel& dialog = LessonDialog();
    dialog.SetCourse(&m_course);
    dialog.LoadLesson(lesson, module);
    if (!dialog.ShowLessonDialog())
        return;
    m_files.Modified = true;
    // Reached only after the dialog was confirmed, so a cancelled one leaves the lesson unchanged.
    dialog.StoreLesson(*lesson);
    FillTree();
}

// Describes the selection for the lesson dialog as area, module and lesson. An area row gives the
// area only, and without a current row the result is a default place.
tEditTutorLevel::tPlace tTutorEditor::SelectedPosition() const
{
    tEditTutorLevel::tPlace at;
    if (!m_tree->currentItem())
        return at;
    const tCoursePlace place = SelectedPlace();
    tLessonGroup* module = m_course.GetGroupList(place.List).GetGroup(place.Module);
    if (place.Module < 0 || !module) {
        at.Area = place.List;   // an area's node
        return at;
    }
    at.Area = module->Area;
    at.Module = place.Module;
    // A module's place is after its last lesson.
    const int index = place.Lesson >= 0 ? place.Lesson : module->Count() - 1;
    // For a module with three lessons the index is 2, its last lesson; for an empty one it is -1
    // and no lesson is set.
    if (tTutorLesson* lesson = index >= 0 ? module->GetLesson(index) : nullptr) {
        // Brings the lesson's stored index up to its present position before the dialog sees it.
        lesson->IndexInGroup = index;
        // The lesson's own area replaces the module's, since a module of a lesson plan belongs to
        // no single area.
        at.Area = lesson->GetExerciseType();
        at.Lesson = lesson;
    }
    return at;
}

// A lesson plan has no area rows, so the selection stays there. It also stays if it is already
// inside the area, which keeps a chosen module or lesson.
tEditTutorLevel::tPlace tTutorEditor::SelectAreaNode(int area)
{
    if (m_course.GetGrouping() != 2 && SelectedPlace().List != area)
        Select({area, -1, -1});
    return SelectedPosition();
}

// Selects the row of the given lesson and returns the new place; if the lesson is not in the tree,
// the selection and its place stay as they were.
tEditTutorLevel::tPlace tTutorEditor::SelectLessonNode(const tTutorLesson* lesson)
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        const tCoursePlace place = PlaceOf(*it);
        const tLessonGroup* module = m_course.GetGroupList(place.List).GetGroup(place.Module);
        if (module && place.Lesson >= 0 && module->GetLesson(place.Lesson) == lesson) {
            m_tree->setCurrentItem(*it);
            break;
        }
    }
    return SelectedPosition();
}

// Asks for area, module, position and setup of a lesson, builds it and puts it into the course.
// The course changes only after the dialog was confirmed with an area from 1 to 14.
void tTutorEditor::NewLesson()
{
    // The new lesson may copy its setup from the edited one, which should therefore be up to date.
    StoreEditedLesson(true);
    const tEditTutorLevel::tPlace at = SelectedPosition();
    if (at.Area >= 1 && at.Area <= 14)
        m_course.SetCurrentArea(at.Area);
    tEditTutorLevel& dialog = LessonDialog();
    dialog.SetCourse(&m_course);
    dialog.LoadLesson(nullptr, nullptr);
    dialog.PrepareLessonLists(at.Area, at.Module, at.Lesson);
    if (!ShowNewLessonDialog(dialog))
        return;
    // Area, module, place and setup are the dialog's choices.
    const int area = dialog.GetSelectedArea();
    if (area < 1 || area > 14)
        return;
    try {
        const int module = dialog.InsertModule();
        // InsertModule may be negative. The lesson then starts with 0, while InsertNewLesson below
        // still gets the original value and decides by it.
        auto lesson = std::make_unique<tTutorLesson>(area, std::max(module, 0));
        m_course.SetCurrentArea(area);
        dialog.StoreLesson(*lesson);
        // Either the file or a lesson serves as the source of the setup; the other is passed as
        // null.
        const tExerciseSetupV6* file = dialog.CopyFromFile() ? dialog.FileSetups() : nullptr;
        CourseTree::ApplyNewLessonSetup(*lesson, dialog.CopyFromFile() ? nullptr : dialog.CopyFromLesson(),
                                        file ? file->GetSetup(area) : nullptr);
        // Receives the place where the lesson ended up, which is needed to select it after the
        // rebuild.
        tCoursePlace landed;
        if (!m_moves.InsertNewLesson(std::move(lesson), module, dialog.RelativeLesson(), dialog.InsertAfter(), landed))
            return;
        m_files.Modified = true;
        FillTree();
        Select(landed);
    } catch (const std::exception& error) {
        DialogHelpers::ShowInfoMessage("Error creating new lesson", error.what());
    }
}

// Shows title and author if both are set, or the title alone; without a title the label stays
// empty, even if there is an author.
void tTutorEditor::UpdateCaption()
{
    const std::string& title = m_course.Header.Title;
    const std::string& author = m_course.Header.Author;
    std::string text;
    if (!title.empty() && !author.empty())
        text = SafeFormat(LangText(kTxtCourseCaption), {title, "\r\n" + author});
    else if (!title.empty())
        text = title;
    m_courseLabel->setText(QString::fromStdString(text).replace("\r\n", "\n"));
}

void tTutorEditor::UpdateEmptyInfo() { m_info->setVisible(m_course.IsEmpty()); }

// Starts a session: takes over the definitions, prepares an empty course or warns of a read-only
// one, and fills the window before it is shown. An error on the way is reported, but the window
// opens all the same.
void tTutorEditor::OpenCourseEditor(int area)
{
    if (area == 0)
        area = 1;
    try {
        // CloseCourseEditor calls End under the same condition, so that Begin and End stay paired.
        if (SavedUserToneData) {
            CourseEditorDefinitions::Begin(m_toneData, *SavedUserToneData, CourseToneDataActive);
            m_files.SavedDefinitions = SavedUserToneData;
            m_host.SetToneData(m_toneData);
        }
        if (m_course.IsEmpty()) {
            const tUserInfo* user = UserFileList() ? UserFileList()->CurrentUser() : nullptr;
            m_course.Header.Clear();
            m_course.Header.Author = user ? user->GetFullName() : std::string();
            m_course.SetGrouping(2);
            // The defaults just set are no user's change and should not lead to a question about
            // saving.
            m_files.Modified = false;
        } else if (!m_course.GetFileName().empty()
                   && CourseEditorFiles::IsCourseFileReadOnly(m_course.GetFileName())) {
            DialogHelpers::ShowInfoMessage(LangText(kTxtReadOnly), "");
        }
        m_course.SetCurrentArea(area);
        FillTree();
        UpdateCaption();
        // Comes before show, so that the window opens at its stored place and size.
        ReadSettings();
    } catch (const std::exception& error) {
        DialogHelpers::ShowInfoMessage("Error showing Course editor", error.what());
    }
    show();
    m_host.EditorShown(true);
}

// Returns false if the course was not let go; the window then stays open with everything as it
// was. Otherwise the tree is refilled, the settings are written and the definitions are handed
// back.
bool tTutorEditor::CloseCourseEditor()
{
    // Unstored values on the page have to be in the lesson before CloseEditedCourse deals with the
    // course.
    StoreEditedLesson(true);
    if (!m_files.CloseEditedCourse())
        return false;
    m_files.EditedLesson = nullptr;
    FillTree();
    UpdateCaption();
    WriteSettings();
    if (SavedUserToneData)
        CourseEditorDefinitions::End(m_toneData, *SavedUserToneData, CourseToneDataActive);
    hide();
    m_host.EditorShown(false);
    return true;
}

void tTutorEditor::ReadSettings()
{
    const tWindowRect rect = ProgramSettingsRec.WindowRect(CourseEditorSettings::kWindowEntry);
    // A stored rectangle of 100 pixels or less in either direction counts as no placement. The
    // default size is then used at the first reading only, so a reopened window keeps the size it
    // has.
    if (rect.Width() > 100 && rect.Height() > 100)
        setGeometry(rect.Left, rect.Top, rect.Width(), rect.Height());
    else if (!m_settingsRead)
        resize(kFirstWidth, kFirstHeight);   // no placement yet: room for the option pages
    m_settingsRead = true;
    if (rect.State == 2)
        setWindowState(Qt::WindowMaximized);
    // Follows the geometry, because the percentage is turned into pixels by the client's width.
    SetSplitterPercent(ProgramSettingsRec.Byte(kPsCourseEditorSize));
}

void tTutorEditor::WriteSettings()
{
    // Starts from the stored rectangle: a maximized window changes only the state, and the last
    // normal placement survives.
    tWindowRect rect = ProgramSettingsRec.WindowRect(CourseEditorSettings::kWindowEntry);
    rect.State = isMaximized() ? 2 : 0;
    if (!isMaximized()) {
        const QRect bounds = geometry();
        // Right and bottom are computed as left plus width and top plus height, since
        // QRect::right() is one less. With left 100 and width 900 the stored right edge is 1000.
        rect = {bounds.left(), bounds.top(), bounds.left() + bounds.width(), bounds.top() + bounds.height(), rect.State};
    }
    ProgramSettingsRec.SetWindowRect(CourseEditorSettings::kWindowEntry, rect);
    // Limited to 0 to 100 before it is narrowed to a byte.
    ProgramSettingsRec.SetByte(kPsCourseEditorSize, static_cast<std::uint8_t>(std::clamp(SplitterPercent(), 0, 100)));
}

// The Exit entry comes here too through close(). Ignoring the event keeps the window open.
void tTutorEditor::closeEvent(QCloseEvent* event)
{
    if (CloseCourseEditor())
        event->accept();
    else
        event->ignore();
}

int tTutorEditor::SplitterPercent() const
{
    return CourseEditorLayout::SplitterPercentFromLeft(m_splitterLeft, centralWidget()->width());
}

// The percentage is turned into pixels once; later resizing keeps the left pane's width in pixels
// and gives the change to the right pane.
void tTutorEditor::SetSplitterPercent(int percent)
{
    // Before the first showing the client still has its initial size; the
    // window's layout gives it the width it opens with.
    if (QLayout* frame = layout())
        frame->activate();
    m_splitterLeft = CourseEditorLayout::SplitterLeftFromPercent(percent, centralWidget()->width());
    LayoutPanes();
}

void tTutorEditor::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    LayoutPanes();
}

// Places all panes from m_splitterLeft and the client's size; it runs after each resize and
// splitter move. Widths that can turn negative in a narrow window are held at 0.
void tTutorEditor::LayoutPanes()
{
    QWidget* client = centralWidget();
    const int width = client->width();
    const int height = client->height();
    const int buttons = m_lessonButtons->height();
    // Top of tree, splitter and right panel. With buttons 24 high it is 2 + 24 + 2 + 44 = 72.
    const int top = 2 + buttons + 2 + kTopHeight;
    m_lessonButtons->move(4, 2);
    m_courseLabel->setGeometry(8, buttons + 4, std::max(0, m_splitterLeft - 8), kTopHeight - 4);
    m_exerciseLabel->setGeometry(m_splitterLeft + kSplitterWidth + 8, buttons + 4,
                                 std::max(0, width - m_splitterLeft - 16), kTopHeight - 4);
    m_tree->setGeometry(0, top, m_splitterLeft, height - top);
    m_splitter->setGeometry(m_splitterLeft, top, kSplitterWidth, height - top);
    // With a client 1180 wide and the splitter at 400, the right panel starts at 405 and is 775
    // wide.
    m_right->setGeometry(m_splitterLeft + kSplitterWidth, top, std::max(0, width - m_splitterLeft - kSplitterWidth),
                         height - top);
    m_info->setGeometry(12, top + 40, std::max(0, m_splitterLeft - 24), 120);
    // The instrument bar starts at the splitter's right edge, or after the
    // speed buttons when those reach further.
    const int splitterRight = m_splitterLeft + kSplitterWidth;
    const int lessonsRight = m_lessonButtons->x() + m_lessonButtons->width();
    // With the splitter's right edge at 405 and the speed buttons ending at 454 the bar starts at
    // 454, so the two do not overlap.
    const int barLeft = splitterRight < lessonsRight ? lessonsRight : splitterRight;
    m_instruments->setGeometry(barLeft, 2, std::max(0, width - barLeft), buttons);
}
