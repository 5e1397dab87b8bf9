#pragma once

// The end-of-lesson dialog (tEndTutorLesson) over tEndLessonRules: shows the
// score's verdict and the three choices, and applies the selected one to the
// user's course state however it closes.

#include <QDialog>

#include "courses/endlesson.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class tEndTutorLesson : public QDialog {
    Q_OBJECT
public:
    explicit tEndTutorLesson(QWidget* parent = nullptr);

    // Fills every text, hint, visibility and the selection; shows
    // "Error reading users tutor data" when the area has no lesson.
    void Prepare(tFileTutor& course, tUserInfo* user, int score, int area);
    // Prepare, the modal showing, then the selected move; true for Continue.
    bool ShowEndOfLesson(tFileTutor& course, tUserInfo* user, int score, int area);
    // +1 next, -1 previous, 0 otherwise.
    int GetChosenLesson() const;
    const tEndLessonRules& Rules() const { return m_rules; }

private:
    void ApplyChoice(QRadioButton* button, const tLessonChoiceState& state);

    tEndLessonRules m_rules;
    QLabel* m_header = nullptr;
    QLabel* m_text = nullptr;
    QGroupBox* m_choose = nullptr;
    QRadioButton* m_previous = nullptr;
    QRadioButton* m_repeat = nullptr;
    QRadioButton* m_next = nullptr;
    QPushButton* m_continue = nullptr;
    QPushButton* m_close = nullptr;
};
