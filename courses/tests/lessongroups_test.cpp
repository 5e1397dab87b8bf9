/*
 * Checks lesson groups, the navigation through them and single lessons on small lists built in
 * memory. MakeList turns a row of sizes into a list, so a 0 gives an empty group, the case that
 * most navigation rules turn on. The navigation tests put a position into a course state, call one
 * function, and compare both its result and the position it leaves behind. A refused move must
 * leave that position as it was.
 */
#include "courses/lessongroups.h"

#include <gtest/gtest.h>

#include "core/coursestates.h"
#include "setups/exsetups.h"
#include "platform/langtexts.h"

namespace {

// A list of groups holding the given numbers of lessons (area 4).
tTutorGroupList MakeList(std::initializer_list<int> sizes)
{
    tTutorGroupList list;
    // The number given to a group and its lessons is the group's index in the list, and an empty
    // group uses one up too: {2, 0, 1} gives groups 0, 1 and 2.
    int number = 0;
    for (int size : sizes) {
        tLessonGroup& group = list.Add(std::make_unique<tLessonGroup>("", number, 4));
        for (int i = 0; i < size; ++i)
            (void)group.AddLesson(std::make_unique<tTutorLesson>(4, number));
        ++number;
    }
    return list;
}

struct Pos {
    int group;
    int lesson;
    bool operator==(const Pos&) const = default;
};

Pos Current(const tCXCourseState& state)
{
    // The low 16 bits hold the group, the high 16 the lesson: group 1, lesson 3 is packed as
    // 0x00030001.
    const std::uint32_t packed = state.GetCurrentPosition();
    return {static_cast<int>(packed & 0xFFFF), static_cast<int>(packed >> 16)};
}

void SetCurrent(tCXCourseState& state, Pos pos)
{
    // The group is not masked, so a negative one or one above 0xFFFF would spill into the lesson's
    // bits. The cases below stay within the range.
    state.SetCurrentPosition(static_cast<std::uint32_t>(pos.group) | static_cast<std::uint32_t>(pos.lesson) << 16);
}

}  // namespace

TEST(LessonGroups, NamesAndNonEmptyCounts)
{
    const LangTexts::ScopedLangTexts texts;
    SetLangText(6140, "Module %d");
    tTutorGroupList list = MakeList({2, 0, 1});
    // Leaving out the empty group does not renumber the rest: the second name keeps the 3 of its
    // place in the list.
    const auto names = list.ListGroupNames(true);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].first, "1: Module 1");
    EXPECT_EQ(names[1].first, "3: Module 3");
    EXPECT_EQ(names[1].second, list.GetGroup(2));
    EXPECT_EQ(list.ListGroupNames(false).size(), 3u);
    // The results are the non-empty groups up to and including the index, less one: groups 0 and 2
    // give 1, group 0 alone gives 0 for the empty group 1, and a list without lessons gives -1.
    EXPECT_EQ(list.CountNonEmptyBefore(2), 1);
    EXPECT_EQ(list.CountNonEmptyBefore(1), 0);
    EXPECT_EQ(MakeList({0}).CountNonEmptyBefore(0), -1);
    list.GetGroup(0)->Name = "Own";
    EXPECT_EQ(list.GetGroup(0)->GetName(), "Own");
    EXPECT_EQ(list.GetGroup(0)->ListLessonNames(true).size(), 2u);
}

TEST(LessonGroups, AddTakeAndClone)
{
    tTutorGroupList list = MakeList({1});
    auto stray = std::make_unique<tTutorLesson>(4, 5);   // no group 5
    EXPECT_FALSE(list.AddLesson(stray));
    EXPECT_NE(stray, nullptr);   // still the caller's
    auto fits = std::make_unique<tTutorLesson>(4, 0);
    // Kept before the call, because the list takes the object over when it accepts the lesson. The
    // group already held one lesson, so the new one gets index 1.
    tTutorLesson* raw = fits.get();
    EXPECT_TRUE(list.AddLesson(fits));
    EXPECT_EQ(raw->IndexInGroup, 1);

    // The one group already in the list stays first, so the two taken over become groups 1 and 2.
    // The moved lesson's GroupNumber must follow, from 1 to 2.
    tTutorGroupList other = MakeList({3, 1});
    tTutorLesson* moved = other.GetGroup(1)->GetLesson(0);
    list.TakeGroupsFrom(other);
    EXPECT_EQ(other.Count(), 0);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetGroup(2)->GetLesson(0), moved);   // the object moved, not a copy
    EXPECT_EQ(moved->GroupNumber, 2);

    list.GetGroup(0)->GetLesson(0)->Name = "First";
    // An argument of 0 keeps the source's area. The lessons are copied into objects of their own,
    // with their names and indexes.
    const std::unique_ptr<tLessonGroup> clone = list.GetGroup(0)->CloneForArea(0);
    EXPECT_EQ(clone->Area, 4);
    ASSERT_EQ(clone->Count(), 2);
    EXPECT_EQ(clone->GetLesson(0)->Name, "First");
    EXPECT_NE(clone->GetLesson(0), list.GetGroup(0)->GetLesson(0));
    EXPECT_EQ(clone->GetLesson(1)->IndexInGroup, 1);
}

TEST(CourseNavigation, EdgeCases)
{
    tCXStandardCourseState state(0);
    // The position calls below are given no area, so the state has to name the one in use.
    state.CurrentArea = 4;

    // Next: the last lesson of the last group stays; into an empty group it goes.
    const tTutorGroupList list = MakeList({2, 0, 3});
    struct NextCase { Pos from; bool ok; Pos to; };
    // From {0, 1} the step lands on {1, 0} although group 1 holds no lesson, so a true result does
    // not promise that a lesson is there. Group 7 lies beyond the list and is refused.
    const NextCase next[] = {{{0, 0}, true, {0, 1}}, {{0, 1}, true, {1, 0}}, {{2, 2}, false, {2, 2}},
                             {{7, 0}, false, {7, 0}}};
    for (const NextCase& c : next) {
        Pos p = c.from;
        EXPECT_EQ(CourseNavigation::NextLessonPosition(list, p.group, p.lesson), c.ok) << c.from.group;
        EXPECT_EQ(p, c.to) << c.from.group << "," << c.from.lesson;
    }

    // Advance steps over the empty module; nothing later: false.
    struct AdvanceCase { Pos from; bool ok; Pos to; };
    const AdvanceCase advance[] = {{{0, 0}, true, {0, 1}}, {{0, 1}, true, {2, 0}}, {{2, 2}, false, {2, 2}},
                                   {{9, 1}, false, {9, 1}}};
    for (const AdvanceCase& c : advance) {
        SetCurrent(state, c.from);
        EXPECT_EQ(CourseNavigation::AdvanceUserLesson(list, state), c.ok) << c.from.group;
        EXPECT_EQ(Current(state), c.to) << c.from.group << "," << c.from.lesson;
    }

    // Back: -1 on lesson 0 of group 2 → group 1; in group 0 false; 7 in a group of 5 keeps.
    const tTutorGroupList five = MakeList({5, 5, 5});
    struct BackCase { Pos from; int target; bool ok; Pos to; };
    // A negative target counts back from the current lesson (3 with -2 gives 1), while 0 or more
    // names a lesson directly. Stepping back out of a group lands on lesson 0 of the one before,
    // not on its last lesson. A target beyond the group still returns true, though nothing moves.
    const BackCase back[] = {{{2, 0}, -1, true, {1, 0}}, {{0, 0}, -1, false, {0, 0}}, {{1, 3}, 7, true, {1, 3}},
                             {{1, 3}, -2, true, {1, 1}}, {{1, 3}, 0, true, {1, 0}}, {{8, 0}, -1, false, {8, 0}}};
    for (const BackCase& c : back) {
        SetCurrent(state, c.from);
        EXPECT_EQ(CourseNavigation::MoveUserLessonBack(five, state, c.target), c.ok) << c.target;
        EXPECT_EQ(Current(state), c.to) << c.from.group << "," << c.from.lesson << " " << c.target;
    }
}

TEST(CourseNavigation, ResolveCorrectsTheStoredGroup)
{
    tCXStandardCourseState state(0);
    const tTutorGroupList list = MakeList({0, 2});
    state.Progress[4] = {9, 5};   // beyond the list, lesson beyond the group
    int group = 0;
    int lesson = 0;
    // Group 9 does not exist and group 0 is empty, so group 1 is taken. Lesson 5 is beyond its two
    // lessons and becomes 0. As the 5 stays stored, each later lookup has to correct it again.
    CourseNavigation::ResolveLessonPosition(list, state, 4, group, lesson);
    EXPECT_EQ(group, 1);
    EXPECT_EQ(lesson, 0);
    EXPECT_EQ(state.Progress[4].first, 1);    // the group is stored back
    EXPECT_EQ(state.Progress[4].second, 5);   // the lesson is not
    EXPECT_EQ(CourseNavigation::GetCurrentLesson(list, state, 4), list.GetGroup(1)->GetLesson(0));

    const tTutorGroupList empty = MakeList({0, 0});
    // Both variables still hold the 1 and 0 of the first call, so the -1 shows that the group is
    // written even when no lesson exists. A caller must check for it before using the group as an
    // index.
    CourseNavigation::ResolveLessonPosition(empty, state, 4, group, lesson);
    EXPECT_EQ(group, -1);
    EXPECT_EQ(lesson, 0);
    EXPECT_EQ(CourseNavigation::GetCurrentLesson(empty, state, 4), nullptr);
    EXPECT_EQ(CourseNavigation::GetCurrentLesson(list, state, 20), nullptr);
}

TEST(TutorLesson, NamesTextsAndFlags)
{
    tTutorLesson lesson(5, 0);
    ASSERT_NE(lesson.Setup, nullptr);
    EXPECT_EQ(lesson.GetExerciseType(), 5);
    EXPECT_EQ(lesson.GotoLesson, -1);
    EXPECT_TRUE(lesson.IsNameEmpty());
    EXPECT_EQ(lesson.GetName(), lesson.Setup->GetDescription());
    lesson.IntroText = "Clap along.";
    EXPECT_EQ(lesson.GetIntroText(), "Clap along.");
    // SetFlag takes a bit number, not a mask: bit 2 is the value 4, and setting then clearing bit
    // 0 leaves just that.
    lesson.SetFlag(2, true);
    lesson.SetFlag(0, true);
    lesson.SetFlag(0, false);
    EXPECT_EQ(lesson.Flags, 4);
    // The type 5 lesson above shows its own text alone, while for type 1 the setup's description
    // follows after two line breaks.
    tTutorLesson chord(1, 0);
    chord.IntroText = "Hear.";
    EXPECT_EQ(chord.GetIntroText(), "Hear.<br><br>" + chord.Setup->GetHtmlDescription());
    tTutorLesson copy(5, 3);
    copy.IndexInGroup = 9;
    // The group number is copied, 3 becoming 0, but IndexInGroup is not: the copy keeps its own
    // place.
    copy.Assign(lesson);
    EXPECT_EQ(copy.IntroText, "Clap along.");
    EXPECT_EQ(copy.GroupNumber, 0);
    EXPECT_EQ(copy.IndexInGroup, 9);
}
