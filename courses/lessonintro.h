#pragma once

// The rules of the lesson introduction: where the student stands, which
// module and lesson the window shows, what it shows for that lesson, how it
// closes, and what OK changes. The exercise kernel is reached through
// ILessonIntroKernel. Main thread.

#include <string>
#include <utility>
#include <vector>

#include "courses/tutorlesson.h"

class tFileTutor;
class tTutorGroupList;
class tUserInfo;

// What the introduction asks of the exercise kernel.
class ILessonIntroKernel {
public:
    virtual ~ILessonIntroKernel() = default;
    virtual int CurrentExerciseNumber() = 0;
    // InitExercise(false) on the area's exercise.
    virtual void InitExercise(int area) = 0;
    // Saves the answered questions of exercises 1..14, when there are any.
    virtual void SavePendingResults() = 0;
    virtual void ResetCurrentExercise() = 0;
    virtual void ApplyTutorLesson() = 0;
    // The rhythm-correction exercise's two play captions.
    virtual std::pair<std::string, std::string> RhythmCorrectionPlayCaptions() = 0;
};

// Modal results of the window.
constexpr int kIntroOk = 1;
constexpr int kIntroCancel = 2;
constexpr int kIntroChangeCourse = 3;

class tLessonIntro {
public:
    tLessonIntro(tFileTutor& course, ILessonIntroKernel& kernel) : m_course(course), m_kernel(kernel) {}

    // The window opens: the area of the kernel's exercise and the user's
    // resolved position. False when the area has no lesson (Error is set).
    bool Open(tUserInfo* user);
    // Fills the shown state for the current position; false (Error set)
    // when it names no lesson.
    bool ShowLesson();
    // A module picked in the list (its index in the list): the course state
    // is written at once, then the position resolved.
    void SelectModuleItem(int item);
    // The track bar moved.
    void SelectLesson(int lesson);
    // Whether a close with result may go ahead; an instruction lesson turns
    // Cancel into kIntroChangeCourse and steps on with OK.
    bool CloseQuery(int& result);
    // After the window closed: false for kIntroChangeCourse; otherwise the
    // exercise is set up, and a moved position saves results, resets, stores
    // and applies, in that order.
    bool Finish(int result);

    bool InstructionLesson() const { return m_lesson && m_lesson->HasFlag(kLessonFlagInstruction); }
    tTutorLesson* CurrentLesson() const { return m_lesson; }
    int Area() const { return m_area; }
    int Module() const { return m_module; }
    int Lesson() const { return m_lessonIndex; }

    // ---- shown state ----
    std::vector<std::pair<std::string, int>> Modules;   // (text, module index) of the non-empty modules
    int ModuleItem = -1;
    std::string Caption;
    std::string HeaderText;
    std::string TitleText;
    std::string LessonNumberText;
    std::string DescriptionHtml;   // links reduced to captions, line breaks as <br>
    std::string OkCaption;
    std::string ExampleDescription;
    std::string Play1Caption, Play2Caption;
    int TrackMax = 0;
    bool TrackEnabled = false;
    bool ExamplesShown = false;   // the examples panel: exactly for lessons that allow examples
    bool StaffVisible = true;
    bool ShowStaffButton = false;
    bool Play2Visible = false;
    bool NewExampleVisible = false;
    std::string Error;            // why the lesson could not be shown

    // ---- links of the shown text ----
    std::vector<std::pair<std::string, std::string>> Links;   // (caption, target)

private:
    const tTutorGroupList& List() const;
    void StorePosition(int module, int lesson);
    void ReadPosition();

    tFileTutor& m_course;
    ILessonIntroKernel& m_kernel;
    tUserInfo* m_user = nullptr;
    int m_area = 0;
    int m_openingModule = 0;
    int m_openingLesson = 0;
    int m_module = 0;
    int m_lessonIndex = 0;
    tTutorLesson* m_lesson = nullptr;
};

namespace LessonIntroLayout {

// The window's left edge when it shows: centred on the screen's width, and
// never left of the screen (a window wider than the screen keeps its left
// edge and its first buttons on it).
int CentredLeft(int screenLeft, int screenWidth, int windowWidth);
// A left edge moved by the examples panel, kept on the screen: the right
// edge inside while the window fits, the left edge always.
int KeptLeft(int left, int windowWidth, int screenLeft, int screenWidth);

}  // namespace LessonIntroLayout
