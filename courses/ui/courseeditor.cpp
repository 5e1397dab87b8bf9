#include "courses/ui/courseeditor.h"

#include <QAction>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFont>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>

#include "core/dialoghelpers.h"
#include "core/globaltexts.h"
#include "core/languages.h"
#include "core/setups/exsetups.h"
#include "courses/tutorheader.h"
#include "courses/ui/lessonpropertiesdialog.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

QString Lang(int id) { return QString::fromStdString(LangText(id)); }

constexpr int kRoleList = Qt::UserRole;
constexpr int kRoleModule = Qt::UserRole + 1;
constexpr int kRoleLesson = Qt::UserRole + 2;
constexpr int kTopHeight = 44;
constexpr int kSplitterWidth = 5;
constexpr int kHelpContext = 10033;

constexpr int kTxtDeleteModule = 6148;
constexpr int kTxtDeleteLesson = 6154;
constexpr int kTxtModuleCaption = 6143;
constexpr int kTxtModulePrompt = 6144;
constexpr int kTxtCourseCaption = 6122;
constexpr int kTxtEmpty = 6128;
constexpr int kTxtCourseMenu = 9702;

bool AskName(QWidget* parent, std::string& name, bool mustChange)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, Lang(kTxtModuleCaption), Lang(kTxtModulePrompt), QLineEdit::Normal,
                                               QString::fromStdString(name), &ok);
    if (!ok || (mustChange && text.toStdString() == name))
        return false;
    name = text.toStdString();
    return true;
}

// A splitter bar that reports drags by the pointer's window position.
class tSplitterBar final : public QWidget {
public:
    tSplitterBar(QWidget* parent, std::function<void(int)> moved) : QWidget(parent), m_moved(std::move(moved))
    {
        setObjectName("Panel_Splitter");
        setCursor(Qt::SplitHCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { m_press = event->position().toPoint().x(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_press >= 0 && (event->buttons() & Qt::LeftButton))
            m_moved(CourseEditorLayout::SplitterLeftWhileDragging(mapToParent(event->position().toPoint()).x(), m_press));
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_press = -1; }

private:
    std::function<void(int)> m_moved;
    int m_press = -1;
};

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
    setDefaultDropAction(Qt::IgnoreAction);
}

void tLessonTree::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    if (event->source() == this && target && AcceptsDrop && AcceptsDrop(currentItem(), target))
        event->acceptProposedAction();
    else
        event->ignore();
}

void tLessonTree::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (event->source() == this && target && target != currentItem() && OnDrop)
        OnDrop(currentItem(), target);
}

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
    : QMainWindow(parent), m_files(m_course, toneData, host), m_host(host)
{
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
    m_splitter = new tSplitterBar(client, [this](int left) {
        m_splitterLeft = left;
        LayoutPanes();
    });
    m_right = new QWidget(client);
    m_right->setObjectName("Panel_Right");
    m_info = new QLabel(Lang(kTxtEmpty), client);
    m_info->setObjectName("Panel_Info");
    static_cast<QLabel*>(m_info)->setWordWrap(true);
    static_cast<QLabel*>(m_info)->setAlignment(Qt::AlignCenter);
    AskModuleName = [this](std::string& name, bool mustChange) { return AskName(this, name, mustChange); };
    ShowNewLessonDialog = [](tEditTutorLevel& dialog) { return dialog.ShowLessonDialog(); };
    BuildMenus();
    m_tree->OnDrop = [this](QTreeWidgetItem* source, QTreeWidgetItem* target) { Drop(source, target); };
    m_tree->AcceptsDrop = [this](QTreeWidgetItem* source, QTreeWidgetItem* target) {
        return m_moves.AcceptsDrag(PlaceOf(source), PlaceOf(target));
    };
    m_tree->OnDeleteKey = [this] { DeleteSelected(0); };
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

QAction* tTutorEditor::MakeAction(const char* name, int textId, const char* suffix, const QKeySequence& shortcut)
{
    auto* action = new QAction(Lang(textId) + suffix, this);
    action->setObjectName(name);
    action->setToolTip(Lang(textId));
    action->setShortcut(shortcut);
    return action;
}

void tTutorEditor::BuildMenus()
{
    QMenu* courseMenu = menuBar()->addMenu(Lang(kTxtCourseMenu));
    courseMenu->setObjectName("Menu_Tutor");
    QMenu* lessonMenu = menuBar()->addMenu(Lang(6112));
    lessonMenu->setObjectName("Menub_lesson");
    QMenu* moduleMenu = menuBar()->addMenu(Lang(4307));
    moduleMenu->setObjectName("Menub_Module");

    const auto add = [](QMenu* menu, QAction* action) { menu->addAction(action); };
    add(courseMenu, MakeAction("Action_Tutor_New", 6100, "...", {}));
    add(courseMenu, MakeAction("Action_Tutor_Open", 6102, "...", QKeySequence::Open));
    add(courseMenu, MakeAction("Action_Tutor_Save", 6104, "", QKeySequence::Save));
    add(courseMenu, MakeAction("Action_Tutor_SaveAs", 6105, "...", {}));
    add(courseMenu, MakeAction("Action_Tutor_Properties", 6108, "...", {}));
    add(lessonMenu, MakeAction("Action_Lesson_New", 6116, "...", QKeySequence(Qt::CTRL | Qt::Key_N)));
    add(lessonMenu, MakeAction("Action_Lesson_Delete", 6118, "", {}));
    add(lessonMenu, MakeAction("Action_Lesson_Properties", 6120, "...", QKeySequence(Qt::CTRL | Qt::Key_L)));
    add(lessonMenu, MakeAction("Action_Lesson_MoveUp", 6126, "", QKeySequence(Qt::CTRL | Qt::Key_Up)));
    add(lessonMenu, MakeAction("Action_Lesson_MoveDown", 6127, "", QKeySequence(Qt::CTRL | Qt::Key_Down)));
    QAction* confirm = MakeAction("Action_Lesson_confirmChanges", 6129, "", {});
    confirm->setCheckable(true);
    add(lessonMenu, confirm);
    add(moduleMenu, MakeAction("Action_LessonGroup_New", 6141, "", {}));
    add(moduleMenu, MakeAction("Action_LessonGroup_Delete", 6142, "", {}));
    add(moduleMenu, MakeAction("Action_LessonGroup_Rename", 6145, "", {}));
    add(moduleMenu, MakeAction("Action_LessonGroup_Clone", 6149, "", {}));
    add(courseMenu, MakeAction("Action_Help", 80, "", QKeySequence(Qt::CTRL | Qt::Key_F1)));

    connect(Action("Action_Tutor_Save"), &QAction::triggered, this, [this] {
        (void)m_files.SaveCourse();
        UpdateCaption();
    });
    connect(Action("Action_Tutor_SaveAs"), &QAction::triggered, this, [this] {
        (void)m_files.SaveCourseAs();
        UpdateCaption();
    });
    connect(Action("Action_Tutor_Properties"), &QAction::triggered, this, [this] { EditCourseProperties(); });
    connect(Action("Action_Lesson_Delete"), &QAction::triggered, this, [this] { DeleteSelected(3); });
    connect(Action("Action_Lesson_Properties"), &QAction::triggered, this, [this] { EditLessonProperties(); });
    connect(Action("Action_Lesson_New"), &QAction::triggered, this, [this] { NewLesson(); });
    connect(Action("Action_Lesson_MoveUp"), &QAction::triggered, this, [this] { MoveUp(); });
    connect(Action("Action_Lesson_MoveDown"), &QAction::triggered, this, [this] { MoveDown(); });
    connect(Action("Action_LessonGroup_New"), &QAction::triggered, this, [this] { NewModule(); });
    connect(Action("Action_LessonGroup_Delete"), &QAction::triggered, this, [this] { DeleteSelected(2); });
    connect(Action("Action_LessonGroup_Rename"), &QAction::triggered, this, [this] { RenameModule(); });
    connect(Action("Action_LessonGroup_Clone"), &QAction::triggered, this, [this] { CloneModule(); });
    connect(Action("Action_Help"), &QAction::triggered, this, [] { OSCommon::ShowHelpTopic(kHelpContext); });
}

QAction* tTutorEditor::Action(const char* name) const { return findChild<QAction*>(name); }

tCoursePlace tTutorEditor::PlaceOf(const QTreeWidgetItem* item) const
{
    if (!item)
        return {};
    return {item->data(0, kRoleList).toInt(), item->data(0, kRoleModule).toInt(), item->data(0, kRoleLesson).toInt()};
}

QTreeWidgetItem* tTutorEditor::ItemAt(const tCoursePlace& place) const
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if (PlaceOf(*it) == place)
            return *it;
    return nullptr;
}

void tTutorEditor::Select(const tCoursePlace& place)
{
    if (QTreeWidgetItem* item = ItemAt(place))
        m_tree->setCurrentItem(item);
}

tCoursePlace tTutorEditor::SelectedPlace() const { return PlaceOf(m_tree->currentItem()); }

void tTutorEditor::FillTree()
{
    const tCoursePlace selected = SelectedPlace();
    m_tree->blockSignals(true);
    m_tree->clear();
    const bool byArea = m_course.GetGrouping() == 1;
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
        item->setData(0, kRoleLesson, -1);
        for (int l = 0; l < static_cast<int>(module.Children.size()); ++l) {
            auto* lesson = new QTreeWidgetItem(item);
            lesson->setText(0, QString::asprintf("%d  ", l + 1) +
                                   QString::fromStdString(module.Children[static_cast<std::size_t>(l)].Text));
            lesson->setData(0, kRoleList, list);
            lesson->setData(0, kRoleModule, index);
            lesson->setData(0, kRoleLesson, l);
        }
        item->setExpanded(true);
    };
    for (const tCourseNode& root : CourseTree::Build(m_course)) {
        if (!byArea) {
            addModules(nullptr, m_tree, root, 0, root.Module ? root.Module->Number : 0);
            continue;
        }
        auto* area = new QTreeWidgetItem(m_tree);
        area->setText(0, QString::fromStdString(root.Text));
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
    m_tree->blockSignals(false);
    if (QTreeWidgetItem* item = ItemAt(selected))
        m_tree->setCurrentItem(item);
    else if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    UpdateEmptyInfo();
    UpdateActionStates();
}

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
}

void tTutorEditor::SelectionChanged()
{
    const tCoursePlace place = SelectedPlace();
    const bool areaNode = m_course.GetGrouping() == 1 && place.Module < 0 && m_tree->currentItem();
    m_exerciseLabel->setText(areaNode ? m_tree->currentItem()->text(0) : QString());
    if (place.Lesson >= 0) {
        tLessonGroup* module = m_course.GetGroupList(place.List).GetGroup(place.Module);
        const tTutorLesson* lesson = module ? module->GetLesson(place.Lesson) : nullptr;
        const auto& names = GlobalTexts::Tables().ExerciseNames;
        const int area = lesson ? lesson->GetExerciseType() : 0;
        m_exerciseLabel->setText(area >= 1 && area <= 14 ? QString::fromStdString(names[static_cast<std::size_t>(area)])
                                                         : QString());
    }
    UpdateActionStates();
}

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

void tTutorEditor::Drop(QTreeWidgetItem* source, QTreeWidgetItem* target)
{
    tCoursePlace place = PlaceOf(source);
    if (!m_moves.Drop(place, PlaceOf(target)))
        return;
    m_files.Modified = true;
    FillTree();
    Select(place);
}

void tTutorEditor::DeleteSelected(int kind)
{
    const tCoursePlace place = SelectedPlace();
    const int selected = place.Module < 0 ? 1 : place.Lesson < 0 ? 2 : 3;
    if (!m_tree->currentItem() || selected < 2 || (kind != 0 && kind != selected))
        return;
    tTutorGroupList& list = m_course.GetGroupList(place.List);
    tLessonGroup* module = list.GetGroup(place.Module);
    if (!module)
        return;
    using namespace DialogHelpers;
    if (selected == 2) {
        if (module->Count() > 0) {
            if (ShowAppMessageBox(LangText(kTxtDeleteModule), "", mbYesNo | mbIconQuestion) != idYes)
                return;
            while (module->Count() > 0)
                (void)module->ExtractLesson(module->Count() - 1);
        }
        (void)list.Extract(place.Module);
        list.Renumber();
    } else {
        if (ShowAppMessageBox(LangText(kTxtDeleteLesson), "", mbYesNo | mbIconQuestion) != idYes)
            return;
        (void)module->ExtractLesson(place.Lesson);
    }
    m_files.Modified = true;
    FillTree();
}

void tTutorEditor::NewModule()
{
    const tCoursePlace place = SelectedPlace();
    const int list = m_course.GetGrouping() == 2 ? 0 : place.List;
    if (m_course.GetGrouping() == 1 && (list < 1 || list > 14))
        return;
    std::string name;
    if (!AskModuleName(name, false))
        return;
    tTutorGroupList& groups = m_course.GetGroupList(list);
    groups.Add(std::make_unique<tLessonGroup>(name, groups.Count(), static_cast<std::uint8_t>(list)));
    m_files.Modified = true;
    FillTree();
    Select({list, groups.Count() - 1, -1});
}

void tTutorEditor::RenameModule()
{
    const tCoursePlace place = SelectedPlace();
    tLessonGroup* module = m_course.GetGroupList(place.List).GetGroup(place.Module);
    if (!module || place.Lesson >= 0)
        return;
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
    list.Insert(place.Module + 1, module->CloneForArea(0));
    list.Renumber();
    m_files.Modified = true;
    FillTree();
    Select(place);
}

void tTutorEditor::EditCourseProperties()
{
    tTutorHeaderV6 header = m_course.Header;
    if (!m_host.EditCourseProperties(header))
        return;
    m_course.Header.Title = header.Title;
    m_course.Header.Description = header.Description;
    m_course.Header.Author = header.Author;
    const bool regroup = header.Grouping != m_course.GetGrouping();
    m_course.SetGrouping(header.Grouping);
    m_files.Modified = true;
    if (regroup)
        FillTree();
    UpdateCaption();
}

tEditTutorLevel& tTutorEditor::LessonDialog()
{
    if (!m_lessonDialog)
        m_lessonDialog = std::make_unique<tEditTutorLevel>(this);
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
    dialog.StoreLesson(*lesson);
    FillTree();
}

void tTutorEditor::NewLesson()
{
    m_host.StoreEditedLesson(true);
    const tCoursePlace place = SelectedPlace();
    tLessonGroup* module = m_course.GetGroupList(place.List).GetGroup(place.Module);
    tTutorLesson* selected = module && place.Lesson >= 0 ? module->GetLesson(place.Lesson) : nullptr;
    int area = selected ? selected->GetExerciseType() : module ? module->Area : place.List;
    tEditTutorLevel& dialog = LessonDialog();
    dialog.SetCourse(&m_course);
    dialog.LoadLesson(nullptr, nullptr);
    dialog.SelectAreaItem(area);
    if (!ShowNewLessonDialog(dialog))
        return;
    area = dialog.GetSelectedArea();
    if (area < 1 || area > 14)
        return;
    try {
        auto lesson = std::make_unique<tTutorLesson>(area, std::max(place.Module, 0));
        dialog.StoreLesson(*lesson);
        const bool sameArea = selected && selected->GetExerciseType() == area;
        std::unique_ptr<tExerciseSetupV6> file;
        if (dialog.CopyFromFile()) {
            file = std::make_unique<tExerciseSetupV6>(nullptr);
            if (!file->LoadFromFile(dialog.SetupFileName(), true))
                file.reset();
        }
        CourseTree::ApplyNewLessonSetup(*lesson, sameArea ? selected : nullptr, file ? file->GetSetup(area) : nullptr);
        const bool sameList = m_course.ListOfArea(area) == place.List;
        tCoursePlace landed;
        if (!m_moves.InsertNewLesson(std::move(lesson), sameList ? place.Module : -1,
                                     sameList ? place.Lesson : -1, dialog.InsertAfter(), landed))
            return;
        m_files.Modified = true;
        FillTree();
        Select(landed);
    } catch (const std::exception& error) {
        DialogHelpers::ShowInfoMessage("Error creating new lesson", error.what());
    }
}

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

void tTutorEditor::OpenCourseEditor(int area)
{
    if (area == 0)
        area = 1;
    if (m_course.IsEmpty() && m_course.GetGrouping() == 0) {
        m_course.Header.Clear();
        m_course.SetGrouping(2);
        m_files.Modified = false;
    }
    m_course.SetCurrentArea(area);
    FillTree();
    UpdateCaption();
    LayoutPanes();
    show();
}

bool tTutorEditor::CloseCourseEditor()
{
    m_host.StoreEditedLesson(true);
    if (!m_files.ConfirmSaveCourse())
        return false;
    hide();
    return true;
}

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

void tTutorEditor::SetSplitterPercent(int percent)
{
    m_splitterLeft = CourseEditorLayout::SplitterLeftFromPercent(percent, centralWidget()->width());
    LayoutPanes();
}

void tTutorEditor::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    LayoutPanes();
}

void tTutorEditor::LayoutPanes()
{
    QWidget* client = centralWidget();
    const int width = client->width();
    const int height = client->height();
    m_courseLabel->setGeometry(8, 2, m_splitterLeft - 8, kTopHeight - 4);
    m_exerciseLabel->setGeometry(m_splitterLeft + kSplitterWidth + 8, 2, width - m_splitterLeft - 16, kTopHeight - 4);
    m_tree->setGeometry(0, kTopHeight, m_splitterLeft, height - kTopHeight);
    m_splitter->setGeometry(m_splitterLeft, kTopHeight, kSplitterWidth, height - kTopHeight);
    m_right->setGeometry(m_splitterLeft + kSplitterWidth, kTopHeight, width - m_splitterLeft - kSplitterWidth,
                         height - kTopHeight);
    m_info->setGeometry(12, kTopHeight + 40, std::max(0, m_splitterLeft - 24), 120);
}
