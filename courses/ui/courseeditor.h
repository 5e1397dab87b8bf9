#pragma once

// The course editor window (TTutorEditor): its menus and actions, the tree
// of the edited course (TreeView_LessonList) and the right-hand panel where
// the exercise setup window's option page of the selected lesson sits. The
// tree mirrors the course through CourseTree::Build; every move (menu, keys,
// drops) goes through tCourseMoves, so tree and course never disagree.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QToolBar>
#include <QTreeWidget>

#include "courses/courseeditorfiles.h"
#include "courses/coursetree.h"
#include "courses/tutor.h"
#include "courses/ui/lessonpropertiesdialog.h"

class QAction;
class QMenu;
class tEditTutorLevel;
class tTutorEdit_CopyRhythms;
class QLabel;
class QWidget;
class ICourseClipboard;

// The lesson tree; drops come to the editor instead of Qt's own move.
class tLessonTree final : public QTreeWidget {
    Q_OBJECT
public:
    explicit tLessonTree(QWidget* parent = nullptr);
    std::function<void(QTreeWidgetItem* source, QTreeWidgetItem* target)> OnDrop;
    std::function<bool(QTreeWidgetItem* source, QTreeWidgetItem* target)> AcceptsDrop;

protected:
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

public:
    std::function<void()> OnDeleteKey;
};

class tTutorEditor : public QMainWindow {
    Q_OBJECT
public:
    tTutorEditor(tToneDataV6& toneData, ICourseEditorHost& host, QWidget* parent = nullptr);
    ~tTutorEditor() override;

    tTutor& Course() { return m_course; }
    tCourseEditorFiles& Files() { return m_files; }
    tLessonTree& Tree() { return *m_tree; }
    QWidget& RightPanel() { return *m_right; }
    // Lesson mode of the setup window (the shell's ILessonPageHost forwards
    // here): its page container fills the right-hand panel, which shows
    // while an exercise's page is open.
    void TakeSetupPage(QWidget& page);
    void ShowSetupPanel(bool visible) { m_right->setVisible(visible); }
    // Toolbar_Instrument: the setup window's answer-input actions, shown
    // while a page that uses them is open.
    QToolBar& InstrumentToolbar() { return *m_instruments; }
    void ShowInstrumentToolbar(bool visible) { m_instruments->setVisible(visible); }

    // Shows the editor on an area (0 counts as 1).
    void OpenCourseEditor(int area);
    // Asks to save; true when the editor was closed (hidden).
    bool CloseCourseEditor();
    void FillTree();
    // The place of a tree item; List 0 and Module -1 for none.
    tCoursePlace PlaceOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* ItemAt(const tCoursePlace& place) const;
    void Select(const tCoursePlace& place);
    tCoursePlace SelectedPlace() const;
    // The actions by their names, for the shell's menus and the tests.
    QAction* Action(const char* name) const;
    void UpdateActionStates();
    // The module name question (name in and out; mustChange: an unchanged
    // text counts as cancelled). Tests replace it.
    std::function<bool(std::string& name, bool mustChange)> AskModuleName;

    void MoveUp();
    void MoveDown();
    void DeleteSelected(int kind);
    void NewModule();
    void RenameModule();
    void CloneModule();
    void EditCourseProperties();
    // The course commands of the Course menu.
    void NewCourse();
    void OpenCourse();
    bool OpenCourseFile(const std::string& fileName);
    void InsertCourse();
    // Copies the current area's modules to a sister area of its option page;
    // choose is the destination question, which tests replace.
    void CopyLessonsToArea();
    std::function<bool(int source, std::uint8_t& destination)> ChooseCopyDestination;
    void CopyTextToClipboard();
    void ImportTextFromClipboard();
    void TryLesson();
    // The clipboard the course texts go through (the application's by default).
    void SetClipboard(ICourseClipboard* clipboard) { m_clipboard = clipboard; }
    // The lesson whose setup the setup window edits; null for none.
    tTutorLesson* EditedLesson() const { return m_files.EditedLesson; }
    // The lesson properties dialog on the selected lesson; on OK the lesson takes its values.
    void EditLessonProperties();
    // A new lesson at the selected place (the lesson dialog on both pages);
    // choose is the modal showing, which tests replace.
    void NewLesson();
    std::function<bool(tEditTutorLevel&)> ShowNewLessonDialog;
    tEditTutorLevel& LessonDialog();
    // GetSelectedPosition: the selected node's place for a new lesson (a
    // module's is after its last lesson); the area or lesson node selected first.
    tEditTutorLevel::tPlace SelectedPosition() const;
    tEditTutorLevel::tPlace SelectAreaNode(int area);
    tEditTutorLevel::tPlace SelectLessonNode(const tTutorLesson* lesson);
    void Drop(QTreeWidgetItem* source, QTreeWidgetItem* target);

    // Splitter position in percent of the client width, as stored on closing.
    int SplitterPercent() const;
    void SetSplitterPercent(int percent);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QAction* MakeAction(const char* name, int textId, const char* suffix, const QKeySequence& shortcut);
    void BuildMenus();
    void LayoutPanes();
    void UpdateCaption();
    void UpdateEmptyInfo();
    void SelectionChanged();
    void SelectLesson(tTutorLesson* lesson);
    ICourseClipboard& Clipboard();
    void StoreEditedLesson(bool ask);
    void FillRecentFiles();
    void ReadSettings();
    void WriteSettings();

    tTutor m_course;
    tToneDataV6& m_toneData;
    tCourseEditorFiles m_files;
    tCourseMoves m_moves{m_course};
    ICourseEditorHost& m_host;
    tLessonTree* m_tree = nullptr;
    QWidget* m_splitter = nullptr;
    QWidget* m_right = nullptr;
    QWidget* m_info = nullptr;
    QLabel* m_courseLabel = nullptr;
    QLabel* m_exerciseLabel = nullptr;
    int m_splitterLeft = 300;
    int m_dragPress = -1;
    std::unique_ptr<tEditTutorLevel> m_lessonDialog;
    std::unique_ptr<tTutorEdit_CopyRhythms> m_copyDialog;
    std::unique_ptr<ICourseClipboard> m_ownClipboard;
    ICourseClipboard* m_clipboard = nullptr;
    QMenu* m_courseMenu = nullptr;
    QMenu* m_popup = nullptr;
    QWidget* m_lessonButtons = nullptr;
    QToolBar* m_instruments = nullptr;
    std::vector<QAction*> m_recent;
    bool m_settingsRead = false;
};
