/*
 * Tests how a course finds and moves a student's place among its lessons, and how its lesson
 * groups are rearranged. Fill builds a course under grouping 1 (a list per area) or 2 (a plan, all
 * in list 0), and User supplies a student whose state holds a group/lesson pair per area in
 * Progress. The course methods take that state, pick the pair according to the grouping and change
 * it in place. The later tests regroup, reset, clear and merge courses, and watch which lists and
 * which parts of the course survive.
 */
#include "courses/tutor.h"

#include <gtest/gtest.h>

#include "core/coursestates.h"
#include "setups/exsetups.h"
#include "core/tests/fake_dialog_host.h"
#include "core/users.h"
#include "music/tonedata.h"
#include "platform/langtexts.h"

namespace {

// A course of lesson groups holding the given lessons: each entry is the
// areas of one group's lessons. Grouping 1 puts every group in the list of
// its first lesson's area.
void Fill(tFileTutor& course, std::uint8_t grouping, std::initializer_list<std::initializer_list<int>> groups)
{
    course.Header.Grouping = grouping;
    course.Groups.Grouping = grouping;
    for (const auto& areas : groups) {
        // An empty entry has no first lesson, so it falls back to area 1. Under grouping 2 this
        // value is not used, as everything goes to list 0.
        const int first = areas.size() > 0 ? *areas.begin() : 1;
        tTutorGroupList& list = course.GetGroupList(grouping == 2 ? 0 : first);
        // The count before adding is the new group's place, so numbers and places agree: the first
        // group of a list is 0, the next 1.
        const int number = list.Count();
        tLessonGroup& group = list.Add(std::make_unique<tLessonGroup>("G" + std::to_string(number), number,
                                                                      static_cast<std::uint8_t>(grouping == 2 ? 0 : first)));
        for (int area : areas) {
            auto lesson = std::make_unique<tTutorLesson>(area, number);
            lesson->Name = "L" + std::to_string(group.Count());
            (void)group.AddLesson(std::move(lesson));
        }
    }
}

struct User {
    User()
    {
        info.CurrentMode.SetupType = ceCourse;
        info.CurrentMode.SelectState(0, 0);
    }
    tCXCourseState& State() { return *info.CurrentMode.CurrentOrFirst(); }
    tUserInfo info{5};
};

}  // namespace

// A lesson plan keeps the student's place in area 0's pair, whichever
// exercise the state names: the moves read and write that same pair.
TEST(Tutor, ALessonPlanMovesThePairItReads)
{
    tFileTutor course;
    Fill(course, 2, {{5, 9}, {}, {2}});
    User user;
    user.info.CurrentMode.SetCurrentExercise(ex9MeloDict);
    ASSERT_EQ(user.State().CurrentArea, 9);

    struct Step {
        const char* move;
        bool result;
        int group, lesson;   // area 0's pair afterwards
        const char* lessonName;
    };
    // The rows run in order on one state, each starting where the one before stopped. Advancing
    // from 0/1 skips the empty module 1 and lands on 2/0, but going back from 2/0 stops at 1/0,
    // where no lesson exists, hence the null name. From there the next step back reaches 0/0, the
    // first lesson of that module and not its last.
    const Step steps[] = {
        {"advance", true, 0, 1, "L1"},
        {"advance", true, 2, 0, "L0"},    // over the empty module
        {"advance", false, 2, 0, "L0"},   // the last lesson of the course
        {"back", true, 1, 0, nullptr},   // before lesson 0: the previous module
        {"back", true, 0, 0, "L0"},
        {"back", false, 0, 0, "L0"},
    };
    for (const Step& s : steps) {
        const bool result = std::string(s.move) == "advance" ? course.AdvanceUserLesson(&user.info)
                                                               : course.MoveUserLessonBack(&user.info, -1);
        EXPECT_EQ(result, s.result) << s.move << " to " << s.group << "/" << s.lesson;
        EXPECT_EQ(user.State().Progress[0].first, s.group) << s.move;
        EXPECT_EQ(user.State().Progress[0].second, s.lesson) << s.move;
        EXPECT_EQ(user.State().Progress[9].first, 0) << "the exercise's own pair stays";
        EXPECT_EQ(user.State().CurrentArea, 9);
        if (s.lessonName) {
            tTutorLesson* lesson = course.GetCurrentLesson(&user.info, 9);
            ASSERT_NE(lesson, nullptr) << s.move;
            EXPECT_EQ(lesson->Name, s.lessonName) << s.move;
        }
    }
}

TEST(Tutor, ByAreaEachAreaKeepsItsOwnPairAndAnAreaWithoutLessonsHasNone)
{
    tFileTutor course;
    // Area 4 gets two groups, of two lessons and one, and area 9 a single group. The two
    // successful advances go from 0/0 to 0/1 and 1/0; the third finds nothing further in area 4
    // and does not spill into area 9.
    Fill(course, 1, {{4, 4}, {4}, {9}});
    User user;
    user.info.CurrentMode.SetCurrentExercise(ex4RhythmImit);
    EXPECT_TRUE(course.AdvanceUserLesson(&user.info));
    EXPECT_TRUE(course.AdvanceUserLesson(&user.info));
    EXPECT_FALSE(course.AdvanceUserLesson(&user.info));
    EXPECT_EQ(user.State().Progress[4].first, 1);
    EXPECT_EQ(user.State().Progress[9].first, 0);
    EXPECT_EQ(course.GetCurrentLesson(&user.info, 4), course.GetGroupList(4).GetGroup(1)->GetLesson(0));
    EXPECT_EQ(course.GetCurrentLesson(&user.info, 9), course.GetGroupList(9).GetGroup(0)->GetLesson(0));
    EXPECT_EQ(course.GetCurrentLesson(&user.info, 2), nullptr);
    // Starting both at 7 shows that the call writes them: group -1 means no position, and lesson
    // becomes 0 beside it.
    int group = 7;
    int lesson = 7;
    course.ResolveLessonPosition(user.State(), 2, group, lesson);
    EXPECT_EQ(group, -1);
    EXPECT_EQ(lesson, 0);
    // No user, or a state area beyond the lists: no position and no move.
    EXPECT_EQ(course.GetCurrentLesson(nullptr, 4), nullptr);
    EXPECT_FALSE(course.AdvanceUserLesson(nullptr));
    user.State().CurrentArea = 200;
    EXPECT_FALSE(course.AdvanceUserLesson(&user.info));
    EXPECT_FALSE(course.MoveUserLessonBack(&user.info, -1));
}

TEST(Tutor, AreasListsAndLessonsOfAnExercise)
{
    const LangTexts::ScopedLangTexts texts;
    tFileTutor course;
    Fill(course, 1, {{4, 4}, {9}});
    // The returned value follows the grouping in force: 1 here, and 2 after SetGrouping below,
    // where the current area stays 0 although 9 is asked for.
    EXPECT_EQ(course.SetCurrentArea(9), 1);
    EXPECT_EQ(course.GetCurrentArea(), 9);
    EXPECT_EQ(&course.GetCurrentGroupList(), &course.GetGroupList(9));
    EXPECT_TRUE(course.AreaHasLessons(4));
    EXPECT_FALSE(course.AreaHasLessons(5));
    EXPECT_FALSE(course.AreaHasLessons(0));
    EXPECT_FALSE(course.AreaHasLessons(15));

    const auto listed = course.ListLessonsOfExercise(4);
    ASSERT_EQ(listed.size(), 2u);
    // The text joins the group name, the lesson's place counted from 1 in two digits, and the
    // lesson name, so the lesson at index 1 reads "G0 02: L1".
    EXPECT_EQ(listed[0].first, "G0 01: L0");
    EXPECT_EQ(listed[1].first, "G0 02: L1");
    EXPECT_EQ(listed[1].second, course.GetGroupList(4).GetGroup(0)->GetLesson(1));

    // A lesson naming no group stays with the caller; one that does is added.
    auto stray = std::make_unique<tTutorLesson>(9, 3);
    EXPECT_FALSE(course.AddLesson(stray));
    ASSERT_NE(stray, nullptr);
    stray->GroupNumber = 0;
    EXPECT_TRUE(course.AddLesson(stray));
    EXPECT_EQ(course.GetGroupList(9).GetGroup(0)->Count(), 2);

    course.SetGrouping(2);
    EXPECT_EQ(course.GetCurrentArea(), 0);
    EXPECT_EQ(course.SetCurrentArea(9), 2);
    EXPECT_EQ(course.GetCurrentArea(), 0);
    EXPECT_TRUE(course.GetGroupList(4).IsEmpty());
    EXPECT_FALSE(course.GetGroupList(0).IsEmpty());

    course.ResetAreaGroups(true);
    EXPECT_EQ(course.GetGrouping(), 1);
    EXPECT_TRUE(course.IsEmpty());
    // A group waits in each of areas 1 to 14, yet IsEmpty was true above: it goes by lessons, not
    // by groups.
    for (int area = 1; area <= 14; ++area)
        EXPECT_EQ(course.GetGroupList(area).Count(), 1) << area;
}

TEST(Tutor, ClearKeepsOwnDefinitionsAndAFailedLoadLeavesAnEmptyCourse)
{
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost scope(host);
    tFileTutor course;
    Fill(course, 1, {{4}});
    course.OwnDefinitions = std::make_unique<tToneDataV6>();
    course.Header.Title = "T";
    course.Clear();
    EXPECT_TRUE(course.IsEmpty());
    EXPECT_EQ(course.Header.Title, "");
    EXPECT_EQ(course.GetGrouping(), 0);
    EXPECT_TRUE(course.HasOwnDefinitions());

    // The course is filled again so that its being empty afterwards can only come from the failed
    // load.
    Fill(course, 1, {{4}});
    EXPECT_FALSE(course.LoadFromFile("/nonexistent/folder/none.tut"));
    EXPECT_TRUE(course.IsEmpty());
}

TEST(Tutor, MergingGivesTheReceiverDefinitionsAndTheOthersGroups)
{
    const LangTexts::ScopedLangTexts texts;
    tFileTutor course;
    Fill(course, 2, {{4}});
    tFileTutor other;
    Fill(other, 1, {{9, 9}, {2}});
    course.MergeFrom(other);
    EXPECT_TRUE(course.HasOwnDefinitions());
    EXPECT_TRUE(other.IsEmpty());
    EXPECT_EQ(other.GetGrouping(), 2);
    // The other course's areas become plan groups in area order: 2, then 9.
    ASSERT_EQ(course.GetGroupList(0).Count(), 3);
    // Group 0 is the receiver's own. Area 2 was filled after area 9 but comes first in area order,
    // so it is group 1 and area 9's two lessons form group 2, with group and lesson numbers
    // rewritten to match.
    EXPECT_EQ(course.GetGroupList(0).GetGroup(1)->GetLesson(0)->GetExerciseType(), 2);
    EXPECT_EQ(course.GetGroupList(0).GetGroup(2)->Count(), 2);
    EXPECT_EQ(course.GetGroupList(0).GetGroup(2)->Number, 2);
    EXPECT_EQ(course.GetGroupList(0).GetGroup(2)->GetLesson(0)->GroupNumber, 2);
}
