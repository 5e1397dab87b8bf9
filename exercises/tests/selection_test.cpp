/*
 * Checks what the kernel does when the current exercise number changes: which controls show or are
 * enabled, where the panels go, what state the exercises end in and what the refresh methods write
 * to labels. Tests go to the home screen, number 0, before an exercise, because the result of a
 * switch depends on which side it comes from. Fake actions, labels and a recording host stand in
 * for windows, so recorded lists are cleared just before the step under test. The course tests
 * take the same path with a lesson plan that is saved, chosen and made the user's setup type
 * beforehand.
 */
#include <initializer_list>

#include <gtest/gtest.h>

#include "core/programsettings.h"
#include "setups/exsetups.h"
#include "setups/setuprecords.h"
#include "exercises/settingsbytes.h"
#include "exercises/tests/kernel_fixture.h"

namespace {

using kfix::KernelFixture;

// Bit n stands for exercise n, so {0, 4, 5} gives 1 + 16 + 32 = 49. Repeated numbers change
// nothing. Numbers must stay within 0 to 15, because the cast back to 16 bits drops higher bits
// without a message.
std::uint16_t Set(std::initializer_list<int> numbers)
{
    std::uint16_t set = 0;
    for (int n : numbers)
        set = static_cast<std::uint16_t>(set | 1u << n);
    return set;
}

class SelectionTest : public KernelFixture {
protected:
    void SetUp() override { MakeKernel(); }
    // Both flags are false here; the tests that expect an exercise to reach state 2 call
    // SelectExercise with true, true instead.
    void GoTo(int n) { kernel->SelectExercise(n, false, false); }
};

TEST_F(SelectionTest, ControlsFollowTheTableForEveryNumber)
{
    struct Row {
        const char* name;
        bool visible;   // else Enabled
        std::uint16_t on;
    };
    // An action has two rows where both of its properties are checked: Menub_AutoShowRhythm is
    // visible for 0, 4 and 14 but enabled only for 4 and 14. A mask of 0 expects false for every
    // number.
    const Row rows[] = {
        {"Action_ExSetup", true, Set({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})},
        {"Action_ExSetup", false, Set({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})},
        {"Action_Tutor_Open", true, Set({0})},
        {"Action_TutorEdit", true, 0},
        {"TBXSeparatorItem32", true, Set({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})},
        {"Menub_ReplayQuestion", false, Set({1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 14})},
        {"Menub_RecordWithMetronome", true, Set({0, 4, 5})},
        {"Menub_RecordWithMetronome", false, Set({4, 5})},
        {"Menub_PlayWithmetronome", true, Set({0, 4, 5, 6, 9, 11, 13, 14})},
        {"Menub_PlayWithmetronome", false, Set({4, 5, 6, 9, 11, 13, 14})},
        {"Menub_EvaluateNoteLength", true, Set({4, 5, 11})},
        {"Menub_AutoShowRhythm", true, Set({0, 4, 14})},
        {"Menub_AutoShowRhythm", false, Set({4, 14})},
        {"Menub_NoteIdentification", true, Set({1, 2, 7, 8, 9, 10, 13, 14})},
        {"Menub_NoteIDRelative", true, Set({1, 2, 7, 8, 10})},
        {"Menub_Autoanswer", true, Set({1, 2, 7, 8, 9, 10, 12})},
        {"Menub_Autoanswer", false, Set({1, 2, 7, 8, 9, 10, 12})},
        {"Menub_Tonenaming", true, Set({1, 2, 3, 7, 8, 9, 10, 12, 13, 14})},
        {"Menub_NoteArticulation", true, Set({1, 2, 3, 7, 8, 9, 10, 12, 13, 14})},
        {"Menub_PlayToneOnClick", true, Set({1, 2, 3, 7, 8, 9, 10, 12})},
        {"Menub_ShowKeySignature", true, 0},
        {"Menub_Showkeyname", true, 0},
        {"Menub_ShowFirstTone", true, Set({1, 2, 7, 8, 9, 10, 12})},
        {"Menub_ShowClaps", true, Set({4, 5})},
        {"Menub_ShowPitchCurve", true, Set({13, 14})},
        {"Menub_PlayFirstTone", true, Set({13})},
        {"Menu_AddInterval", false, Set({1, 2, 7, 8, 9})},
        {"Action_Clef_G", false, Set({1, 2, 3, 7, 8, 9, 12, 13, 14})},
        {"Action_Clef_C", false, Set({1, 2, 3, 7, 8, 9, 12, 13, 14})},
        {"Action_Clef_Text", false, 0},
        {"Menu_Control", true, Set({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})},
        {"Menu_AnswerInput", true, Set({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})},
        {"Action_ResetResults", false, Set({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})},
        {"ToolWin_Main", true, Set({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})},
        {"TBXSeparatorItem23", true, Set({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})},
    };
    for (int n = 0; n <= 14; ++n) {
        // Into n from the other side (the home screen, or exercise 3 for 0).
        if (n == 0) {
            // Selecting the number that is already current does nothing, so a detour over 3 makes
            // the move to 0 a real switch.
            GoTo(3);
            GoTo(0);
        } else {
            // Without the return to 0 the loop would step from 1 to 2 to 3, and a switch between
            // exercises leaves some home screen controls untouched.
            GoTo(0);
            GoTo(n);
        }
        EXPECT_EQ(kernel->CurrentExerciseNumber(), n);
        for (const Row& row : rows) {
            const FakeAction& action = A(row.name);
            // The mask for {4, 5} is 48: 48 >> 4 is 3, whose lowest bit is set, so 4 expects true,
            // while 48 >> 6 is 0, so 6 expects false.
            const bool expected = (row.on >> n) & 1u;
            EXPECT_EQ(row.visible ? action.visible : action.enabled, expected)
                << row.name << (row.visible ? " Vis" : " En") << " for " << n;
        }
        EXPECT_EQ(exerciseName.caption, harness.view.exerciseActions[static_cast<std::size_t>(n)]->caption);
        EXPECT_TRUE(harness.view.exerciseActions[static_cast<std::size_t>(n)]->checked) << n;
        EXPECT_FALSE(kernel->IsBusy());
        EXPECT_FALSE(kernel->Busy);
    }
}

TEST_F(SelectionTest, BetweenExercisesTheHomeScreenControlsStayAndTheHomeScreenHidesThem)
{
    GoTo(0);
    GoTo(2);
    // Dropping what the first two moves recorded means that anything in the list later comes from
    // the move to 7 or to 0.
    host.toolWindows.clear();
    A("Menu_Control").visible = false;   // marks whether the switch touches it
    GoTo(7);
    EXPECT_FALSE(A("Menu_Control").visible);
    EXPECT_TRUE(host.toolWindows.empty());
    // Set back to true so that the false expected below can only come from the switch to the home
    // screen.
    A("Menu_Control").visible = true;
    GoTo(0);
    EXPECT_FALSE(A("Menu_Control").visible);
    EXPECT_FALSE(A("Menu_AnswerInput").visible);
    EXPECT_FALSE(host.toolWindows.at(4));
    // The two panels trade places: on the home screen the exercise panel is parked on commonForm,
    // and the next exercise brings it back to mainClient.
    EXPECT_EQ(harness.view.homePanel.parent, &mainClient);
    EXPECT_EQ(harness.view.panel.parent, &commonForm);
    // Going to 9 and to 4 hides 9 and keeps its counters.
    GoTo(9);
    EXPECT_EQ(harness.view.panel.parent, &mainClient);
    // A value set by hand that a reset would wipe, so finding 4 again after the switch proves the
    // counters were kept.
    Ex(9).AnsweredCount = 4;
    GoTo(4);
    EXPECT_EQ(Ex(9).State(), 0);
    EXPECT_EQ(Ex(9).AnsweredCount, 4);
}

// Everything a second start would change is put into a known condition after the first one: the
// log is emptied, a control is hidden by hand and the execution count is remembered.
TEST_F(SelectionTest, SelectingTheCurrentExerciseAgainDoesNothing)
{
    GoTo(0);
    kernel->SelectExercise(4, true, true);
    ASSERT_EQ(Ex(4).State(), 2);
    log.clear();
    A("Menu_Control").visible = false;
    const int executed = A("Action_ExSetup").executed;
    kernel->SelectExercise(4, true, true);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Ex(4).State(), 2);
    EXPECT_FALSE(A("Menu_Control").visible);
    EXPECT_EQ(A("Action_ExSetup").executed, executed);
    // The tests below read 1 here after a selection that really switches.
    EXPECT_EQ(kernel->ControlRefreshCount, 0);
}

TEST_F(SelectionTest, ForcedOptionsAndNoteIdentification)
{
    GoTo(0);
    GoTo(1);
    // Option 0 forced and not choosable: checked and disabled whatever is stored.
    Ex(1).Controls().SetChoosable(0);
    // Both masks use bit n for option n. They and the stored word are set before
    // UpdateExerciseControls, whose result is read from the actions.
    Ex(1).Controls().SetForced(1u << 0);
    ProgramSettingsRec.View().SetWord(kPsAnswerInputFlags + 2, 0);
    kernel->UpdateExerciseControls();
    EXPECT_TRUE(A("Action_AnswerInput_Buttons").checked);
    EXPECT_FALSE(A("Action_AnswerInput_Buttons").enabled);
    // Choosable: the stored choice decides.
    Ex(1).Controls().SetChoosable(1u << 0 | 1u << 1);
    Ex(1).Controls().SetForced(0);
    // 0x02 has only bit 1 set, so option 0, the buttons, ends unchecked and option 1, the piano,
    // checked. Both are choosable now, so the buttons entry is enabled although unchecked.
    ProgramSettingsRec.View().SetWord(kPsAnswerInputFlags + 2, 0x02);
    kernel->UpdateExerciseControls();
    EXPECT_FALSE(A("Action_AnswerInput_Buttons").checked);
    EXPECT_TRUE(A("Action_AnswerInput_Buttons").enabled);
    EXPECT_TRUE(A("Action_AnswerInput_Piano").checked);

    // Stored relative note identification: kept where the relative entry
    // shows (1), any octave where it is hidden (9).
    for (int n : {1, 9}) {
        GoTo(n);
        tWindowOptionBlock& bytes = Ex(n).Controls().Bytes();
        bytes[9] = 3;
        Ex(n).Controls().SetChoosable(1u << 22);
        // Each exercise has its own byte at 988 + n: 989 for exercise 1 and 997 for exercise 9.
        ProgramSettingsRec.View().SetByte(988 + static_cast<std::size_t>(n), 2);
        kernel->UpdateExerciseControls();
        // The stored 2 survives for exercise 1. For 9 the table above hides Menub_NoteIDRelative,
        // so the mode in use falls back to 1.
        EXPECT_EQ(NoteIdentificationMode, n == 1 ? 2 : 1) << n;
    }
}

TEST_F(SelectionTest, TempoFromTheUpDownIsStoredButNotWrittenBack)
{
    GoTo(0);
    GoTo(4);
    tRhythmExSetupV6* rhythm = CurrentExSetup->GetRhythmSetup(4);
    ASSERT_NE(rhythm, nullptr);
    // The exercise must hold this very setup, because the tempo is read back from its Record
    // below.
    Ex(4).SetExerciseSetup(rhythm);
    host.tempoPositions.clear();
    kernel->ApplyTempo(90, 2);
    // The tempo is stored as two bytes, low byte first: 90 is 90 and 0, while 300 would be 44 and
    // 1.
    EXPECT_EQ(rhythm->Record[kRhTempo] | rhythm->Record[kRhTempo + 1] << 8, 90);
    EXPECT_EQ(harness.player.GetTempo(false), 90);
    EXPECT_TRUE(host.tempoPositions.empty());
    // A tempo of 0 is refused: the record keeps 90, and no position is sent even with 1 as the
    // second argument, which does send one for 120 below.
    kernel->ApplyTempo(0, 1);
    EXPECT_EQ(rhythm->Record[kRhTempo] | rhythm->Record[kRhTempo + 1] << 8, 90);
    EXPECT_TRUE(host.tempoPositions.empty());
    kernel->ApplyTempo(120, 1);
    EXPECT_EQ(host.tempoPositions, std::vector<int>{120});
}

TEST_F(SelectionTest, QuestionCounterShowsPlaysOfTheLimitUntilAnswered)
{
    GoTo(0);
    GoTo(2);
    Ex(2).OptionBits |= 1u << 8;
    Ex(2).SetRepeatLimit(3);
    Ex(2).SetPlayCount(2);
    Ex(2).SetAnswered(false);
    kernel->UpdateQuestionCounter();
    EXPECT_EQ(replayLimit.caption, "2/3");
    Ex(2).SetAnswered(true);
    kernel->UpdateQuestionCounter();
    EXPECT_EQ(replayLimit.caption, "3");
    // A limit of 0 means no limit and shows the infinity sign, where 3 showed "2/3" before the
    // answer and "3" after it.
    Ex(2).SetRepeatLimit(0);
    kernel->UpdateQuestionCounter();
    EXPECT_EQ(replayLimit.caption, "\u221E");
    EXPECT_EQ(timeToAnswer.caption, "0s");
}

TEST_F(SelectionTest, FromTheHomeScreenWithTheOwnSetupTheSetupWindowOpensAndTheExerciseRuns)
{
    GoTo(0);
    user->CurrentMode.SetupType = ceCustomized;
    kernel->SelectExercise(5, true, true);
    // Pointers are compared: the exercise works on the setup object held by CurrentExSetup, not on
    // a copy.
    EXPECT_EQ(Ex(5).Setup(), CurrentExSetup->GetSetup(5));
    EXPECT_EQ(kernel->ControlRefreshCount, 1);
    EXPECT_EQ(A("Action_ExSetup").executed, 1);
    EXPECT_EQ(Ex(5).State(), 2);
    // Between exercises the setup window stays closed.
    kernel->SelectExercise(4, true, true);
    EXPECT_EQ(A("Action_ExSetup").executed, 1);
}

TEST_F(SelectionTest, TheHomeScreenInCourseModeLeavesItAndSavesCourseResultsWithoutAsking)
{
    GoTo(0);
    GoTo(3);
    Train(3, 5, 300);
    ResultFileList().UserId = user->userID;
    // Set directly, without a course being chosen, so that only the way out of course mode is
    // tested.
    kernel->CourseMode = true;
    GoTo(0);
    EXPECT_FALSE(kernel->CourseMode);
    // The setup type stays ceCourse although CourseMode is off: the user's choice and the running
    // mode are separate.
    EXPECT_EQ(user->CurrentMode.SetupType, ceCourse);
    EXPECT_TRUE(harness.host.boxes.empty());
    ASSERT_EQ(ResultFileList().Count(), 1);
    EXPECT_EQ(ResultFileList().GetResult(0)->Header.ExerciseType, 3);
    // Going home clears the counter once the result is saved, unlike a switch between exercises,
    // which kept it above.
    EXPECT_EQ(Ex(3).AnsweredCount, 0);
    EXPECT_TRUE(A("Menu_Exercises").visible);
}

// A course whose lesson of area 3 belongs to exercise 5.
class SelectionCourseTest : public SelectionTest {
protected:
    // The base SetUp has to come first, as it makes the kernel used below. The course is then
    // built, saved, chosen and made the setup type before the move to the home screen, where each
    // course test starts.
    void SetUp() override
    {
        SelectionTest::SetUp();
        // A lesson plan: group 1 holds a lesson of exercise 5 and so does group 2.
        tFileTutor course;
        course.Header.Title = "Course";
        course.SetGrouping(2);   // an empty plan starts with one group
        course.GetGroupList(0).GetGroup(0)->Name = "Group 3";
        course.GetGroupList(0).Add(std::make_unique<tLessonGroup>("Group 5", 1, 0));
        for (int g = 0; g < 2; ++g) {
            auto lesson = std::make_unique<tTutorLesson>(5, g);
            // g = 0 gives "Lesson 3" and g = 1 "Lesson 5", yet both lessons belong to exercise 5.
            lesson->Name = "Lesson " + std::to_string(3 + 2 * g);
            lesson->RequiredCount = 10;
            // A failed ASSERT leaves SetUp at once and gtest then skips the test body, so no test
            // runs on a half-built course.
            ASSERT_TRUE(course.AddLesson(lesson));
        }
        tToneDataV6 definitions;
        ASSERT_TRUE(course.SaveToFile(dir + "course.tut", definitions));
        ChooseCourse("course.tut");
        user->CurrentMode.SetupType = ceCourse;
        GoTo(0);
    }
};

TEST_F(SelectionCourseTest, ALessonOfAnotherExerciseMovesTheSelectionOnce)
{
    bool busyDuringIntro = false;
    int currentDuringIntro = -1;
    // The callback runs inside SelectExercise, so capturing the locals by reference is sound. The
    // start values false and -1 would survive if it were never called. Returning true goes on with
    // the lesson; false cancels it.
    tutorWindows.intro = [&] {
        busyDuringIntro = kernel->IsBusy();
        currentDuringIntro = kernel->CurrentExerciseNumber();
        return true;
    };
    kernel->SelectExercise(3, true, true);
    EXPECT_TRUE(kernel->CourseMode);
    EXPECT_EQ(kernel->CurrentExerciseNumber(), 5);
    EXPECT_TRUE(busyDuringIntro);
    EXPECT_EQ(currentDuringIntro, 5);
    EXPECT_EQ(Ex(5).State(), 2);
    EXPECT_EQ(Ex(3).State(), 0);
    EXPECT_NE(Ex(5).Lesson(), nullptr);
    // The request for 3 ends on 5, but the controls are refreshed once, not once for each number.
    EXPECT_EQ(kernel->ControlRefreshCount, 1);
    EXPECT_FALSE(kernel->IsBusy());
    EXPECT_FALSE(A("Menu_Exercises").visible);
    EXPECT_EQ(lessonInfo2.caption, "");   // 247 has no text in the harness
}

TEST_F(SelectionCourseTest, ACancelledIntroductionEndsOnTheHomeScreen)
{
    tutorWindows.intro = [] { return false; };
    kernel->SelectExercise(3, true, true);
    EXPECT_EQ(kernel->CurrentExerciseNumber(), 0);
    EXPECT_FALSE(kernel->CourseMode);
    // Neither the exercise asked for nor the one its lesson belongs to may be left running.
    for (int n : {3, 5})
        EXPECT_EQ(Ex(n).State(), 0) << n;
    EXPECT_FALSE(A("TBXSeparatorItem23").visible);
    EXPECT_TRUE(A("Menu_Exercises").visible);
    EXPECT_FALSE(kernel->IsBusy());
    EXPECT_EQ(A("Action_ExSetup").executed, 0);
}

}  // namespace

namespace {

TEST_F(SelectionCourseTest, LessonInformationNamesTheLessonItsCountsAndItsPlace)
{
    SetLangText(247, "Answer %d.");
    SetLangText(248, "Answer %d, plus %d.");
    SetLangText(4304, "Lesson %d of %d");
    SetLangText(4308, "Group %d: %s");
    kernel->SelectExercise(5, true, true);
    ASSERT_EQ(kernel->CurrentExerciseNumber(), 5);
    // Group and lesson are counted from 0 here and from 1 in the caption: {1, 0} reads "Group 2"
    // and "Lesson 1". The "of 1" counts the lessons of that group, not the two of the course.
    user->CurrentMode.CurrentOrFirst()->Progress[0] = {1, 0};
    Ex(5).LessonRequiredCount = 10;
    Ex(5).LessonExtraCount = 0;
    kernel->UpdateLessonInfo();
    EXPECT_EQ(lessonInfo1.hint, "Lesson 5");
    EXPECT_EQ(lessonInfo1.caption, "\"Lesson 5\"");
    EXPECT_EQ(lessonInfo2.caption, "Answer 10.");
    EXPECT_EQ(host.caption, "Cantorix - Course - Group 2: Group 5 (Lesson 1 of 1)");
    Ex(5).LessonExtraCount = 4;
    // The quoted name has ten characters, so it must be cut to fit, and the closing quote has to
    // survive the cut.
    lessonInfo1.width = 30;   // six characters of the fake font
    kernel->UpdateLessonInfo();
    EXPECT_EQ(lessonInfo2.caption, "Answer 10, plus 4.");
    EXPECT_EQ(lessonInfo1.caption.back(), '"');
    EXPECT_LT(lessonInfo1.caption.size(), std::string("\"Lesson 5\"").size());
    // One required answer reads in the singular, with and without extras.
    SetLangText(9300, "Answer %d question.");
    SetLangText(9301, "Answer %d question, plus %d.");
    // With a count of 1 the texts 9300 and 9301 take the place of 247 and 248.
    Ex(5).LessonRequiredCount = 1;
    kernel->UpdateLessonInfo();
    EXPECT_EQ(lessonInfo2.caption, "Answer 1 question, plus 4.");
    Ex(5).LessonExtraCount = 0;
    kernel->UpdateLessonInfo();
    EXPECT_EQ(lessonInfo2.caption, "Answer 1 question.");
    // Outside course mode both labels are empty.
    kernel->CourseMode = false;
    // The lesson counts are still set, so the empty labels come from the mode alone.
    kernel->UpdateLessonInfo();
    EXPECT_EQ(lessonInfo1.caption, "");
    EXPECT_EQ(lessonInfo2.caption, "");
}

}  // namespace
