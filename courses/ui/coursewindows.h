#pragma once

// The course windows the kernel opens, made once and installed with
// TutorDialogs::SetWindows: the lesson introduction and the end-of-lesson
// dialog on the program's course (Tutor()) and the current user, with the
// kernel reached through tKernelLessonHost.

#include <functional>
#include <memory>

#include "courses/tutorwindows.h"
#include "courses/ui/lessonintrowindow.h"

class QWidget;
class tEndTutorLesson;
class tCXVoiceListBase;
class tCXVoiceListEdit;
class tTalKernel;

// The kernel's side of the introduction and its examples.
class tKernelLessonHost final : public ILessonIntroKernel, public ILessonExamples {
public:
    explicit tKernelLessonHost(tTalKernel& kernel);
    ~tKernelLessonHost() override;

    int CurrentExerciseNumber() override;
    void InitExercise(int area) override;
    void SavePendingResults() override;
    void ResetCurrentExercise() override;
    void ApplyTutorLesson() override;
    std::pair<std::string, std::string> RhythmCorrectionPlayCaptions() override;

    std::vector<std::string> Prepare(tTutorLesson& lesson, int area) override;
    void Play(int area, int item, int which) override;
    void Stop() override;
    tCXVoiceListBase* NewExample(int area, int item) override;

private:
    tTalKernel& m_kernel;
    // The example of a listed item; a free example lives in the exercise's
    // own question list.
    std::unique_ptr<tCXVoiceListEdit> m_example;
};

class tCourseWindows final : public ITutorWindows {
public:
    // closeEditor answers the kernel's close question until the course
    // editor exists (null: it closes).
    tCourseWindows(tTalKernel& kernel, QWidget* parent, std::function<bool()> closeEditor = nullptr);
    ~tCourseWindows() override;

    bool ShowIntro() override;
    bool ShowEndOfLesson(int averageScore, int area) override;
    bool CloseCourseEditor() override;
    // Forwards player events of the introduction's play tag.
    void PlayerNotify(int value);

    tTutorLessonIntro& Intro() { return *m_intro; }
    tEndTutorLesson& EndOfLesson() { return *m_end; }

private:
    tKernelLessonHost m_host;
    std::unique_ptr<tTutorLessonIntro> m_intro;
    std::unique_ptr<tEndTutorLesson> m_end;
    std::function<bool()> m_closeEditor;
};

class tTutorEditor;

// The program's course windows, made on first use over the kernel (TalKernel)
// with the active window as parent. Main thread.
namespace CourseWindowsUi {

// Installs them as the kernel's course windows (TutorDialogs::SetWindows).
void Install();
// The course editor the kernel's close question goes to (null: it closes).
void SetCourseEditor(tTutorEditor* editor);
// Player events of the introduction's play tag.
void LessonIntroPlayerNotify(int value);

}  // namespace CourseWindowsUi
