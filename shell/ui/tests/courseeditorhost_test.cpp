#include "shell/ui/courseeditorhost.h"

#include <memory>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QToolBar>

#include <gtest/gtest.h>

#include "courses/tutor.h"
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
    course.Header.Grouping = course.Groups.Grouping = 1;
    tLessonGroup& module = course.GetGroupList(9).Add(std::make_unique<tLessonGroup>("Stepwise melodies", 0, 9));
    auto lesson = std::make_unique<tTutorLesson>(9, 0);
    lesson->Name = "Seconds";
    (void)module.AddLesson(std::move(lesson));
    editor->FillTree();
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
    EXPECT_TRUE(CourseEditorUi::Close());   // already closed

    // Made once: opening again shows the same window.
    CourseEditorUi::Open(1, nullptr);
    EXPECT_EQ(CourseEditorUi::Editor(), editor);
    EXPECT_TRUE(CourseEditorUi::IsOpen());
    EXPECT_TRUE(CourseEditorUi::Close());
    CourseEditorUi::OnShown() = nullptr;
}

}  // namespace
