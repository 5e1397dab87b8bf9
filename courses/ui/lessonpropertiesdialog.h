#pragma once

// The lesson properties dialog (tEditTutorLevel) over tLessonPropertyFields:
// the properties page of a lesson and, for a new lesson, the page that
// chooses its area, module, place and where its setup comes from. The
// dialog changes no course data; the course editor applies its result.

#include <string>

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
class tGreyPlaceholder;

class tEditTutorLevel : public QDialog {
    Q_OBJECT
public:
    explicit tEditTutorLevel(QWidget* parent = nullptr);

    void SetCourse(tFileTutor* course) { m_course = course; }
    // An existing lesson (properties page alone) or none (both pages).
    void LoadLesson(const tTutorLesson* lesson, const tLessonGroup* module);
    void StoreLesson(tTutorLesson& lesson);
    bool ShowLessonDialog();
    int GetSelectedArea() const;
    void SelectAreaItem(int area);
    const tLessonPropertyFields& Fields() const { return m_fields; }
    // The new-lesson page's choices.
    bool InsertAfter() const;
    bool CopyFromFile() const;
    std::string SetupFileName() const;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadControls();
    void ShowFields();
    void ApplyInstructionState();

    tLessonPropertyFields m_fields;
    tFileTutor* m_course = nullptr;
    bool m_newLesson = false;
    bool m_updating = false;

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
