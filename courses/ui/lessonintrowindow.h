#pragma once

// The lesson introduction window (tTutorLessonIntro) over tLessonIntro: the
// student's place, the lesson text in a rich-text label inside a scroll box,
// the module and lesson choice, and the examples panel that widens the
// window for lessons that allow examples.

#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "core/linklabel.h"
#include "courses/lessonintro.h"
#include "instruments/manager.h"

class QComboBox;
class tCXVoiceListBase;
class tStaffWidget;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSlider;
class QWidget;

// The example questions of a lesson, played by its exercise.
class ILessonExamples {
public:
    virtual ~ILessonExamples() = default;
    // Attaches the lesson to the area's exercise for examples; the names of
    // its question items (empty: a free example).
    virtual std::vector<std::string> Prepare(tTutorLesson& lesson, int area) = 0;
    // Plays item (-1 a free example), which voice (-1 all) with play tag 253.
    virtual void Play(int area, int item, int which) = 0;
    virtual void Stop() = 0;
    // Builds the example of item (-1 a free example) and gives the voice
    // list the staff shows; null when there is none.
    virtual tCXVoiceListBase* NewExample(int area, int item) = 0;
};

class tTutorLessonIntro : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 440;
    static constexpr int kExamplesWidth = 540;
    static constexpr int kPlayTag = 253;

    tTutorLessonIntro(tFileTutor& course, ILessonIntroKernel& kernel, ILessonExamples* examples,
                      QWidget* parent = nullptr);

    // Opens on the user's place; false when the window closed with the
    // change-course button (or as an instruction lesson's Cancel).
    bool ShowIntro(tUserInfo* user);
    // Sets the window up as ShowIntro shows it, without showing it.
    void Prepare(tUserInfo* user);
    // Player events of play tag 253; -2 (playback ended) re-enables play.
    void PlayerNotify(int value);
    void ResetPlayButtons(bool stopPlayer);
    tLessonIntro& Rules() { return m_rules; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QRect ScreenArea() const;
    void BuildClient();
    void BuildExamples();
    void ShowRules();
    void ShowExamplesPanel(bool on);
    void PrepareExamples();
    void NewExample();
    void LinkClicked(const QString& caption);

    tLessonIntro m_rules;
    ILessonExamples* m_examples;
    tLinkLabelHandler m_links;
    std::vector<std::string> m_items;
    bool m_updating = false;

    QWidget* m_client = nullptr;
    QLabel* m_header = nullptr;
    QLabel* m_title = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_description = nullptr;
    QGroupBox* m_lessons = nullptr;
    QLabel* m_areaLabel = nullptr;
    QComboBox* m_modules = nullptr;
    QLabel* m_lessonNumber = nullptr;
    QSlider* m_track = nullptr;
    QPushButton* m_expand = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_help = nullptr;

    QWidget* m_panel = nullptr;
    QLabel* m_exampleTitle = nullptr;
    QLabel* m_exampleDescription = nullptr;
    QLabel* m_examplesLabel = nullptr;
    tStaffWidget* m_staff = nullptr;
    tCXStandaloneManager m_manager;   // feeds the staff the example
    QListWidget* m_list = nullptr;
    QPushButton* m_newExample = nullptr;
    QPushButton* m_play1 = nullptr;
    QPushButton* m_play2 = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_showStaff = nullptr;
};
