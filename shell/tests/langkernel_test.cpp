/*
 * Sends main texts by id through the assigner and the kernel's language host, then reads them back
 * from the window state of the kernel's exercises.
 */
#include "shell/langkernel.h"

#include <gtest/gtest.h>

#include "exercises/kernel.h"
#include "platform/langtexts.h"
#include "shell/tests/fake_langforms.h"

namespace {

using namespace Language;

TEST(LangKernel, ExerciseTextsReachTheKernelsExercises)
{
    LangTexts::ScopedLangTexts texts;
    ScopedShellTexts shellTexts;
    tKernelParts parts = DefaultKernelParts();
    // The kernel runs here without outputs or inputs; the test needs just its exercises.
    parts.Outputs = nullptr;
    parts.Inputs = nullptr;
    tTalKernel kernel(parts);
    tKernelLanguageHost host(kernel);
    FakeLangForms forms;
    tLanguageAssigner assigner(forms, host);

    assigner.AssignMainText(205, "New Question");
    assigner.AssignMainText(605, "Play A");
    assigner.AssignMainText(1220, "Mark the changed notes");
    assigner.AssignMainText(1240, "Changes");
    assigner.AssignMainText(5221, "About chords");
    // One id reaches many exercises: 205 must caption the first button of exercises 1 to 14. The
    // null check asserts because the next line dereferences the pointer.
    for (int e = 1; e <= 14; ++e) {
        tExerciseBaseClass* exercise = kernel.ExerciseList().GetExercise(e);
        ASSERT_NE(exercise, nullptr) << e;
        EXPECT_EQ(exercise->WinState().Buttons[0].Caption, "New Question") << e;
    }
    EXPECT_EQ(kernel.ExerciseList().GetExercise(3)->WinState().Buttons[2].Caption, "Play A");
    // Exercise 4 has to keep an empty third button, which shows that 605 did not spread to it.
    EXPECT_EQ(kernel.ExerciseList().GetExercise(4)->WinState().Buttons[2].Caption, "");
    EXPECT_EQ(kernel.ExerciseList().GetExercise(6)->WinState().Texts[0], "Changes");
    // The second info line of rhythm error detection shows it from the window state.
    EXPECT_EQ(kernel.ExerciseList().GetExercise(6)->WinState().InfoText2, "Mark the changed notes");
    EXPECT_EQ(host.PendingText(1, tExerciseTextKind::Field, 5221), "About chords");

    EXPECT_FALSE(host.TeacherFormsCreated());
    // Set after the host was built, so the host must ask the kernel at each call.
    kernel.TeacherFormsCreated = true;
    EXPECT_TRUE(host.TeacherFormsCreated());
}

}  // namespace
