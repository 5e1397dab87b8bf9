/*
 * Drives the kernel through loading and saving exercise setups, entering and leaving course mode,
 * and closing the program. Each test queues button ids as scripted answers, calls a kernel
 * operation, then reads back the recorded boxes, the current setup, the result list, the log and
 * the actions. SetupsTest builds the kernel and the texts that the boxes are matched against, and
 * the course and close fixtures derive from it. Tests that loop over rows must clear the recorded
 * state themselves.
 */
#include <algorithm>
#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

#include "core/dialoghelpers.h"
#include "setups/exsetups.h"
#include "exercises/tests/kernel_fixture.h"
#include "music/tonedata.h"

namespace {

using kfix::KernelFixture;
using namespace DialogHelpers;

// Forwards to the harness's scripted host and runs a call-back first,
// as a modal box that lets timers and posted events through would.
class ReentrantHost final : public IDialogHost {
public:
    // Only a reference is kept, so the wrapped host has to outlive this one.
    explicit ReentrantHost(IDialogHost& next) : m_next(next) {}
    int MessageBox(const std::string& message, const std::string& details, int flags) override
    {
        // The call-back runs before the answer is fetched, so whatever it changes happens while
        // the kernel is still waiting inside its question.
        if (onBox)
            onBox();
        return m_next.MessageBox(message, details, flags);
    }
    int MessageDlg(const std::string& text, int type, int help) override { return m_next.MessageDlg(text, type, help); }
    bool FileDialog(const FileDialogRequest& request, std::vector<std::string>& chosen) override
    {
        return m_next.FileDialog(request, chosen);
    }
    bool SelectFolder(const std::string& caption, std::string& folder) override { return m_next.SelectFolder(caption, folder); }
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& text) override
    {
        return m_next.InputQuery(caption, prompt, text);
    }
    void ShowProgressText(const std::string& text) override { m_next.ShowProgressText(text); }
    void SetProgress(int maximum, int position) override { m_next.SetProgress(maximum, position); }
    void HideProgress() override { m_next.HideProgress(); }
    void ProcessEvents() override { m_next.ProcessEvents(); }
    // Runs from MessageBox only; MessageDlg and the file dialogs forward without it. Left empty,
    // it is skipped.
    std::function<void()> onBox;

private:
    IDialogHost& m_next;
};

class SetupsTest : public KernelFixture {
protected:
    void SetUp() override
    {
        MakeKernel();
        SetLangText(98, "Save results?");
        SetLangText(5019, "Save setup?");
        SetLangText(9400, "Error closing the program");
    }
    // Saves whichever setup is current at the time of the call, so a test must write the file
    // before it switches setups. EXPECT is used because ASSERT cannot return from a function with
    // a result.
    std::string WriteSetupFile(const std::string& name)
    {
        const std::string path = dir + name;
        EXPECT_TRUE(CurrentExSetup->SaveToFile(path));
        return path;
    }
};

TEST_F(SetupsTest, LoadingTheOwnSetupAsksOnlyAboutResultsAndResetsTheExercises)
{
    // The edited flag is set on purpose: the single box expected below shows that reloading the
    // own setup does not ask about saving it.
    kernel->SetupEdited = true;
    Train(3, 2, 100);
    harness.host.answers = {idNo};
    EXPECT_TRUE(kernel->LoadExerciseSetupFile(std::string(DataAxs::kCustomAutosaveName), false));
    ASSERT_EQ(harness.host.boxes.size(), 1u);
    EXPECT_EQ(harness.host.boxes[0].message, "Save results?");
    EXPECT_EQ(harness.host.boxes[0].flags, mbYesNo);
    EXPECT_EQ(Ex(3).AnsweredCount, 0);
    // Compares addresses, not contents: the kernel must end on the very object that belongs to the
    // user.
    EXPECT_EQ(CurrentExSetup, DataAxs::UserExerciseSetup(*user, kernel->SongDatabase()));
    EXPECT_EQ(user->CurrentMode.SetupType, ceCustomized);
}

TEST_F(SetupsTest, ABrokenFileFailsAndWithForceFallsBackToTheOwnSetup)
{
    const std::string broken = dir + "broken.tal";
    {
        // The file exists and opens, so the load has to fail on its content and not on a missing
        // path.
        std::FILE* file = std::fopen(broken.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("not a setup", file);
        std::fclose(file);
    }
    const std::string good = WriteSetupFile("good.tal");
    ASSERT_TRUE(kernel->LoadExerciseSetupFile(good, true));
    // Kept to show below that a failed load leaves this same object current.
    tExerciseSetupV6* fromFile = CurrentExSetup;
    EXPECT_NE(fromFile, DataAxs::UserExerciseSetup(*user, kernel->SongDatabase()));
    EXPECT_EQ(user->CurrentMode.SetupType, ceFile);
    EXPECT_EQ(user->CurrentMode.SetupPath, good);

    // Without force, a failure changes neither the current setup nor the remembered file name.
    EXPECT_FALSE(kernel->LoadExerciseSetupFile(broken, false));
    EXPECT_EQ(CurrentExSetup, fromFile);
    EXPECT_EQ(kernel->SetupFileName, good);

    // With force the same file gives true, because falling back to the own setup counts as a
    // successful load.
    EXPECT_TRUE(kernel->LoadExerciseSetupFile(broken, true));
    EXPECT_EQ(CurrentExSetup, DataAxs::UserExerciseSetup(*user, kernel->SongDatabase()));
    EXPECT_TRUE(DataAxs::IsCustomAutosaveFile(kernel->SetupFileName));
    EXPECT_EQ(user->CurrentMode.SetupType, ceCustomized);
}

TEST_F(SetupsTest, TheOldSetupLivesUntilTheExercisesDroppedIt)
{
    const std::string file = WriteSetupFile("melody.tal");
    ASSERT_TRUE(kernel->LoadExerciseSetupFile(file, true));
    kernel->SelectExercise(0, false, false);
    kernel->SelectExercise(9, true, true);
    // Makes sure exercise 9 really holds a part of the file's setup before the swap; otherwise the
    // test would prove nothing.
    ASSERT_NE(Ex(9).Setup(), nullptr);
    Train(9, 2, 100);
    ReentrantHost reentrant(harness.host);
    // The results question lets the running exercise ask a new question.
    reentrant.onBox = [this] { Ex(9).NewQuestion(); };
    // Declared after the wrapper, so it is destroyed first and the wrapper is never left installed
    // after its own end.
    ScopedDialogHost scope(reentrant);
    harness.host.answers = {idNo};
    const int before = Ex(9).newQuestions;
    // While the results box is open, exercise 9 still points into the setup that came from the
    // file. Its NewQuestion call may use that setup, so the kernel may free the old object only
    // after the box is answered and the exercises have let go of it.
    EXPECT_TRUE(kernel->LoadExerciseSetupFile(std::string(DataAxs::kCustomAutosaveName), false));
    // Proves that the call-back ran, and ran once.
    EXPECT_EQ(Ex(9).newQuestions, before + 1);
    EXPECT_EQ(Ex(9).Setup(), CurrentExSetup->GetSetup(9));
}

TEST_F(SetupsTest, AModifiedSetupFileIsOfferedForSaving)
{
    const std::string file = WriteSetupFile("mine.tal");
    ASSERT_TRUE(kernel->LoadExerciseSetupFile(file, true));
    kernel->SetupEdited = true;
    struct Case {
        int answer;
        bool result;
        int saves;
        bool stillEdited;
    };
    // Yes runs the save action once and leaves SetupEdited set, so the question itself does not
    // clear the flag. No clears it and saves nothing. Cancel returns false and leaves everything
    // as it was.
    const Case cases[] = {{idYes, true, 1, true}, {idNo, true, 0, false}, {idCancel, false, 0, true}};
    for (const Case& c : cases) {
        // The idNo row clears the flag, so each row has to set it again; the action counter and
        // the boxes would likewise carry over.
        kernel->SetupEdited = true;
        A("Action_SaveExSetup").executed = 0;
        harness.host.boxes.clear();
        harness.host.answers = {c.answer};
        EXPECT_EQ(kernel->ConfirmSaveExerciseSetup(), c.result) << c.answer;
        EXPECT_EQ(A("Action_SaveExSetup").executed, c.saves) << c.answer;
        EXPECT_EQ(kernel->SetupEdited, c.stillEdited) << c.answer;
        ASSERT_EQ(harness.host.boxes.size(), 1u);
        EXPECT_EQ(harness.host.boxes[0].message, "Save setup?");
        EXPECT_EQ(harness.host.boxes[0].flags, mbYesNoCancel | mbIconQuestion);
    }
}

class CourseModeTest : public SetupsTest {
protected:
    // In these tests grouping 1 leaves the areas with lessons selectable, while grouping 2
    // disables all fourteen.
    void PrepareCourse(std::uint8_t grouping, std::initializer_list<int> areas)
    {
        WriteCourse("course.tut", grouping, areas);
        ChooseCourse("course.tut");
    }
};

TEST_F(CourseModeTest, AreasWithLessonsAloneStayEnabledAndTheUserMovesToTheFirst)
{
    PrepareCourse(1, {4, 9});
    kernel->SelectExercise(0, false, false);
    // Exercise 2 has no lessons in this course, so switching the mode on has to move the user to
    // 4, the lower of the two areas.
    kernel->SelectExercise(2, false, false);
    kernel->SetCourseMode(true);
    ASSERT_TRUE(kernel->CourseMode);
    for (int n = 1; n <= 14; ++n)
        EXPECT_EQ(harness.view.exerciseActions[static_cast<std::size_t>(n)]->enabled, n == 4 || n == 9) << n;
    EXPECT_EQ(kernel->CurrentExerciseNumber(), 4);
    EXPECT_TRUE(A("Action_Tutor_LessonInfo").enabled);
    EXPECT_FALSE(A("Action_LoadExSetup").enabled);
}

TEST_F(CourseModeTest, ALessonPlanDisablesEveryAreaAndAMissingCourseLeavesCourseMode)
{
    PrepareCourse(2, {4});
    kernel->SetCourseMode(true);
    ASSERT_TRUE(kernel->CourseMode);
    for (int n = 1; n <= 14; ++n)
        EXPECT_FALSE(harness.view.exerciseActions[static_cast<std::size_t>(n)]->enabled) << n;

    // Course mode is left first, so that the next call enters it afresh and has to look for the
    // missing course.
    kernel->SetCourseMode(false);
    ChooseCourse("missing.tut", false);
    kernel->SetCourseMode(true);
    EXPECT_FALSE(kernel->CourseMode);
    EXPECT_EQ(user->CurrentMode.SetupType, ceCustomized);
    // A failed entry must also undo the disabling of the areas, not merely clear the mode flag.
    for (int n = 1; n <= 14; ++n)
        EXPECT_TRUE(harness.view.exerciseActions[static_cast<std::size_t>(n)]->enabled) << n;
}

TEST_F(CourseModeTest, LeavingSavesLessonExercisesAsCourseResultsAndOthersAsFree)
{
    PrepareCourse(1, {4, 9});
    ResultFileList().UserId = user->userID;
    kernel->SetCourseMode(true);
    kernel->SelectExercise(9, false, false);
    kernel->ApplyTutorLesson();
    ASSERT_NE(Ex(9).Lesson(), nullptr);
    Train(9, 2, 100);
    // Exercise 3 gets answers but no lesson, which gives one result of each kind on leaving.
    Train(3, 3, 200);
    harness.host.boxes.clear();
    kernel->SetCourseMode(false);
    // Leaving course mode saves without asking; no answer is queued for this step.
    EXPECT_TRUE(harness.host.boxes.empty());
    ASSERT_EQ(ResultFileList().Count(), 2);
    // Results come in order of exercise number, not of training: 3 precedes 9 although 9 was
    // trained first. A group of -1 marks a result outside any lesson.
    EXPECT_EQ(ResultFileList().GetResult(0)->Header.LessonGroup, -1);   // exercise 3
    EXPECT_EQ(ResultFileList().GetResult(1)->Header.LessonNumber, 1);   // exercise 9
    EXPECT_EQ(Ex(9).Lesson(), nullptr);
    EXPECT_TRUE(Tutor().IsEmpty());
}

TEST_F(CourseModeTest, FinishingALessonSavesItAndGoesHomeOrOn)
{
    PrepareCourse(1, {4});
    ResultFileList().UserId = user->userID;
    kernel->SetCourseMode(true);
    kernel->SelectExercise(4, false, false);
    kernel->ApplyTutorLesson();
    tTutorLesson* lesson = Ex(4).Lesson();
    ASSERT_NE(lesson, nullptr);
    EXPECT_FALSE(kernel->FinishTutorLesson());   // not complete: no requirement
    // The requirement is set by hand to match the two answers trained next, which makes the lesson
    // complete.
    Ex(4).LessonRequiredCount = 2;
    Train(4, 2, 190);
    int homes = 0;
    // Action 0 is the way home; replacing its handler lets the test count the visits.
    harness.view.exerciseActions[0]->onExecute = [&homes] { ++homes; };
    EXPECT_TRUE(kernel->FinishTutorLesson());
    EXPECT_EQ(ResultFileList().Count(), 1);
    EXPECT_EQ(Ex(4).AnsweredCount, 0);
    EXPECT_EQ(homes, 1);
}

class CloseTest : public SetupsTest {};

TEST_F(CloseTest, DecisionTable)
{
    struct Case {
        const char* name;
        bool courseMode;
        int answer;
        bool closes;
        bool asked;
        bool saved;
        bool synced;
    };
    // The course mode row queues idCancel although no box may appear: if the kernel did ask, the
    // close would be refused and the row would fail.
    const Case cases[] = {
        {"course mode", true, idCancel, true, false, true, true},
        {"yes", false, idYes, true, true, true, true},
        {"no", false, idNo, true, true, false, true},
        {"cancel", false, idCancel, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result list, log and boxes outlive a row, and the checks below count their entries.
        ResultFileList().Clear();
        ResultFileList().UserId = user->userID;
        log.clear();
        harness.host.boxes.clear();
        harness.host.answers = {c.answer};
        // Sets the flag directly instead of calling SetCourseMode, so no course has to be loaded
        // for the row.
        kernel->CourseMode = c.courseMode;
        Train(5, 3, 240);
        EXPECT_EQ(kernel->ConfirmProgramClose(), c.closes);
        EXPECT_EQ(!harness.host.boxes.empty(), c.asked);
        if (c.asked) {
            EXPECT_EQ(harness.host.boxes[0].message, "Save results?");
            EXPECT_EQ(harness.host.boxes[0].flags, mbYesNoCancel | mbIconQuestion);
        }
        EXPECT_EQ(ResultFileList().Count(), c.saved ? 1 : 0);
        // Only saving clears the exercise. After No the program closes with the three answers
        // still counted, just as after Cancel.
        EXPECT_EQ(Ex(5).AnsweredCount, c.saved ? 0 : 3);
        EXPECT_EQ(std::count(log.begin(), log.end(), "sync before exit"), c.synced ? 1 : 0);
        // Rows that saved nothing leave answers behind; this lets the next row start from zero.
        Ex(5).ResetExercise(true);
    }
}

TEST_F(CloseTest, AFailingUserSaveIsShownAndTheCloseGoesOn)
{
    user->DetailsLoaded = true;
    user->userID = -1;   // no id can be taken: the save fails
    EXPECT_TRUE(kernel->ConfirmProgramClose());
    ASSERT_EQ(harness.host.boxes.size(), 1u);
    EXPECT_EQ(harness.host.boxes[0].message, "Error closing the program");
    // The error must not cut the close short: the sync and the stopwatch stop still happen, once
    // each.
    EXPECT_EQ(std::count(log.begin(), log.end(), "sync before exit"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "stopwatch stopped"), 1);
}

TEST_F(CloseTest, AnOpenCourseEditorThatStaysOpenKeepsTheProgram)
{
    kernel->TeacherFormsCreated = true;
    kernel->CourseEditorOpen = true;
    // Stands for an editor that refuses to close; nothing else differs between the two attempts.
    tutorWindows.closeEditor = false;
    EXPECT_FALSE(kernel->ConfirmProgramClose());
    tutorWindows.closeEditor = true;
    EXPECT_TRUE(kernel->ConfirmProgramClose());
}

}  // namespace

namespace {

TEST_F(CourseModeTest, AnUnreadableCourseIsShownAndTheStandardCourseTakesOver)
{
    SetLangText(5014, "Course not loaded:");
    // The chosen course exists but cannot be read; the standard one of the
    // language's base name can, and brings its own chords.
    kernel->LanguageName = "Deutsch_AT";
    // The language is Deutsch_AT but the file carries only Deutsch, so the part from the
    // underscore on must be dropped to find it.
    WriteCourse("Common/Stdtut_Deutsch.tut", 1, {1, 6}, true);
    const std::string chosen = dir + "chosen.tut";
    ChooseCourse("chosen.tut");
    kernel->SetCourseMode(true);
    EXPECT_TRUE(kernel->CourseMode);
    ASSERT_EQ(harness.host.boxes.size(), 1u);
    EXPECT_EQ(harness.host.boxes[0].message, "Course not loaded:");
    // The box names the course that failed, not the one that replaced it.
    EXPECT_EQ(harness.host.boxes[0].details, chosen);
    EXPECT_EQ(user->CurrentMode.IndexOfCurrent(), 0);
    // The name is kept with the folder placeholder instead of the real path of the common folder.
    EXPECT_EQ(Tutor().GetFileName(), "$$COMMON$$/Stdtut_Deutsch.tut");
    EXPECT_TRUE(CourseToneDataActive);
    EXPECT_EQ(ToneData()->GetList(3)->Definition(28).name, "Mine");
    // Leaving gives the user's definitions back.
    kernel->SetCourseMode(false);
    EXPECT_FALSE(CourseToneDataActive);
    EXPECT_NE(ToneData()->GetList(3)->Definition(28).name, "Mine");
}

TEST_F(SetupsTest, SavingTheOwnSetupUnderANameLeavesTheOwnObjectAlone)
{
    tExerciseSetupV6* own = CurrentExSetup;
    kernel->SelectExercise(0, false, false);
    kernel->SelectExercise(4, true, false);
    ASSERT_EQ(Ex(4).Setup(), own->GetSetup(4));
    const std::string file = dir + "saved.tal";
    kernel->SetupEdited = true;
    ASSERT_TRUE(kernel->SaveExerciseSetupAs(file));
    EXPECT_TRUE(std::filesystem::exists(file));
    // Saving under a name makes a second setup object current. Exercise 4 has to be pointed at its
    // part of the new object, while the user's own object stays the same one as before.
    EXPECT_NE(CurrentExSetup, own);
    EXPECT_EQ(Ex(4).Setup(), CurrentExSetup->GetSetup(4));
    EXPECT_FALSE(kernel->SetupEdited);
    EXPECT_FALSE(A("Action_SaveExSetup").enabled);
    EXPECT_EQ(user->CurrentMode.SetupType, ceFile);
    EXPECT_EQ(DataAxs::UserExerciseSetup(*user, kernel->SongDatabase()), own);

    // The target folder does not exist, so the write fails; the call reports it by its result and
    // by a box.
    EXPECT_FALSE(kernel->SaveExerciseSetupAs(dir + "no/such/folder/x.tal"));
    ASSERT_FALSE(harness.host.boxes.empty());
    EXPECT_EQ(harness.host.boxes.back().message, "Error saving Exercise setup");
}

}  // namespace
