/*
 * Runs the course editor window through its host functions, first alone and then beside a kernel
 * that tries a lesson. Both tests put a module and a lesson straight into the editor's course,
 * rebuild the tree, select the lesson and let pending events run before they look at the result.
 * The host keeps one editor for the whole process, so each test closes it at the end, and the
 * first also removes its callback.
 */
#include "shell/ui/courseeditorhost.h"

#include <memory>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QToolBar>

#include <gtest/gtest.h>

#include "courses/tutor.h"
#include "exercises/exbase.h"
#include "exercises/kernel.h"
#include "exercises/tests/harness.h"
#include "courses/tutorlesson.h"
#include "courses/ui/courseeditor.h"
#include "setup/ui/melodypageform.h"
#include "shell/ui/tests/test_app.h"

namespace {

// Without a kernel the editor works on its own tone data; the setup window's
// page of the selected lesson fills the right-hand panel.
TEST(CourseEditorHost, OpensWithTheSetupPageOfTheSelectedLessonAndCloses)
{
    EnsureTestApplication();
    std::vector<bool> shown;
    // The callback holds a reference to the local vector, so it must be cleared before this test
    // returns.
    CourseEditorUi::OnShown() = [&shown](bool on) { shown.push_back(on); };

    QWidget mainWindow;
    CourseEditorUi::Open(9, &mainWindow);
    tTutorEditor* editor = CourseEditorUi::Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(CourseEditorUi::IsOpen());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->isWindow());
    EXPECT_EQ(shown, std::vector<bool>{true});
    EXPECT_FALSE(editor->InstrumentToolbar().actions().isEmpty());

    tTutor& course = editor->Course();
    // The grouping is stored in two places, and both are set before a list is fetched by exercise
    // number.
    course.Header.Grouping = course.Groups.Grouping = 1;
    tLessonGroup& module = course.GetGroupList(9).Add(std::make_unique<tLessonGroup>("Stepwise melodies", 0, 9));
    auto lesson = std::make_unique<tTutorLesson>(9, 0);
    lesson->Name = "Seconds";
    (void)module.AddLesson(std::move(lesson));
    editor->FillTree();
    // The three numbers are the list, the module in it and the lesson in that module, the last two
    // counted from 0.
    editor->Select({9, 0, 0});
    QApplication::processEvents();
    ASSERT_NE(editor->EditedLesson(), nullptr);
    EXPECT_TRUE(editor->RightPanel().isVisible());
    auto* page = editor->RightPanel().findChild<tMelodyOps*>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());

    EXPECT_TRUE(CourseEditorUi::Close());
    EXPECT_FALSE(CourseEditorUi::IsOpen());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
    // Closing a closed editor still reports success.
    EXPECT_TRUE(CourseEditorUi::Close());   // already closed

    // Made once: opening again shows the same window.
    CourseEditorUi::Open(1, nullptr);
    EXPECT_EQ(CourseEditorUi::Editor(), editor);
    EXPECT_TRUE(CourseEditorUi::IsOpen());
    EXPECT_TRUE(CourseEditorUi::Close());
    CourseEditorUi::OnShown() = nullptr;
}

// The editor may change or delete a lesson while the main window tries it:
// the exercise runs a copy that stays until the next try or the course closes.
TEST(CourseEditorHost, ATriedLessonRunsOnACopyOfTheEditorsLesson)
{
    EnsureTestApplication();
    ExerciseHarness harness;
    tTalKernel kernel;
    QWidget mainWindow;
    CourseEditorUi::Open(2, &mainWindow);
    tTutorEditor* editor = CourseEditorUi::Editor();
    ASSERT_NE(editor, nullptr);
    tTutor& course = editor->Course();
    course.Header.Grouping = course.Groups.Grouping = 1;
    tLessonGroup& module = course.GetGroupList(2).Add(std::make_unique<tLessonGroup>("Thirds", 0, 2));
    auto lesson = std::make_unique<tTutorLesson>(2, 0);
    lesson->Name = "Major and minor thirds";
    // The raw pointer is taken before the move gives the lesson to the module. It serves to
    // compare identities later, first with the edited lesson and then with the exercise's copy.
    const tTutorLesson* original = lesson.get();
    (void)module.AddLesson(std::move(lesson));
    editor->FillTree();
    editor->Select({2, 0, 0});
    QApplication::processEvents();
    ASSERT_EQ(editor->EditedLesson(), original);

    editor->TryLesson();
    tExerciseBaseClass* exercise = kernel.ExerciseList().GetExercise(2);
    ASSERT_NE(exercise, nullptr);
    ASSERT_NE(exercise->Lesson(), nullptr);
    EXPECT_NE(exercise->Lesson(), original);
    EXPECT_EQ(exercise->Lesson()->Name, "Major and minor thirds");
    // The rename goes through the course, so it reaches the editor's own lesson; the exercise must
    // still show the old name.
    course.GetGroupList(2).GetGroup(0)->GetLesson(0)->Name = "renamed in the editor";
    EXPECT_EQ(exercise->Lesson()->Name, "Major and minor thirds");
    EXPECT_TRUE(CourseEditorUi::Close());
}

}  // namespace

