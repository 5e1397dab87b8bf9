#pragma once

// The lesson properties dialog (tEditTutorLevel) over tLessonPropertyFields:
// the properties page of a lesson and, for a new lesson, the page that
// chooses its area, module, place and where its setup comes from. The
// dialog changes no course data; the course editor applies its result.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "courses/lessonproperties.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class tFileTutor;
class tTutorGroupList;
class tExerciseSetupV6;
class tGreyPlaceholder;

class tEditTutorLevel : public QDialog {
    Q_OBJECT
public:
    explicit tEditTutorLevel(QWidget* parent = nullptr);

    ~tEditTutorLevel() override;

    // A lesson plan's modules go into the module list at once.
    void SetCourse(tFileTutor* course);
    // An existing lesson (properties page alone) or none (both pages).
    void LoadLesson(const tTutorLesson* lesson, const tLessonGroup* module);
    void StoreLesson(tTutorLesson& lesson);
    bool ShowLessonDialog();
    int GetSelectedArea() const;
    void SelectAreaItem(int area);
    const tLessonPropertyFields& Fields() const { return m_fields; }
    // The new-lesson page's lists for a place in the course: the lessons to
    // copy the setup from, the modules and the lessons of the module.
    void PrepareLessonLists(int area, int module, const tTutorLesson* lesson);
    // The new-lesson page's choices.
    bool InsertAfter() const;
    int InsertModule() const;     // the chosen module's index, -1 none
    int RelativeLesson() const;   // the chosen lesson's index in the module, -1 none
    bool CopyFromFile() const;
    // With copying from a lesson: the chosen item, 0 "no lesson", -1 none.
    int CopyFromItem() const;
    const tTutorLesson* CopyFromLesson() const;
    std::string SetupFileName() const;
    // The setups of the file chosen with Browse (or named by hand), read
    // when chosen; null without one.
    const tExerciseSetupV6* FileSetups() const { return m_loadedFile.empty() ? nullptr : m_fileSetups.get(); }

    // The course editor's side: a place in its tree (the area's node, a
    // chosen lesson's node) selected, and the place it then gives.
    struct tPlace {
        int Area = 0;
        int Module = -1;
        const tTutorLesson* Lesson = nullptr;
    };
    std::function<tPlace(int area)> SelectAreaNode;
    std::function<tPlace(const tTutorLesson* lesson)> SelectLessonNode;
    // The exercise setup file chooser; true when a file was chosen.
    std::function<bool(std::string& path)> ChooseSetupFile;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadControls();
    void ShowFields();
    void ApplyInstructionState();
    void BrowseClick();
    void AreaChange();
    void ModuleChange();
    void RelativeChange();
    void ListModules(const tTutorGroupList& list);

    tLessonPropertyFields m_fields;
    tFileTutor* m_course = nullptr;
    bool m_newLesson = false;
    bool m_updating = false;
    bool m_rebuilding = false;
    const tTutorLesson* m_remembered = nullptr;
    std::vector<const tTutorLesson*> m_copyLessons;       // per item of ComboBox_CopyFromLesson
    std::vector<const tTutorLesson*> m_relativeLessons;   // per item of ComboBox_RelativeToLesson
    std::unique_ptr<tExerciseSetupV6> m_fileSetups;
    std::string m_loadedFile;   // the file the setups were read from

    QTabWidget* m_pages = nullptr;
    QWidget* m_propertiesPage = nullptr;
    QWidget* m_newPage = nullptr;
    QLineEdit* m_title = nullptr;
    tGreyPlaceholder* m_titleGrey = nullptr;
    QPlainTextEdit* m_hints = nullptr;
    QLabel* m_questionsLabel = nullptr;
    QSpinBox* m_questions = nullptr;
    QLabel* m_supplementalLabel = nullptr;
    QSpinBox* m_supplemental = nullptr;
    QGroupBox* m_flow = nullptr;
    QSpinBox* m_upLevel = nullptr;
    QSpinBox* m_downLevel = nullptr;
    QComboBox* m_goto = nullptr;
    QCheckBox* m_examples = nullptr;
    QCheckBox* m_adaptive = nullptr;
    QCheckBox* m_instruction = nullptr;
    QComboBox* m_area = nullptr;
    QRadioButton* m_copyFromLesson = nullptr;
    QComboBox* m_copyLesson = nullptr;
    QRadioButton* m_copyFile = nullptr;
    QLineEdit* m_file = nullptr;
    QComboBox* m_module = nullptr;
    QRadioButton* m_before = nullptr;
    QRadioButton* m_after = nullptr;
    QComboBox* m_relative = nullptr;
    QPushButton* m_ok = nullptr;
};
