/*
 * Checks how a course's lesson groups move between a single plan list, Lists[0] under Grouping 2,
 * and one list per lesson area under Grouping 1. The tests fill the lists by hand, call
 * SetGrouping and compare the resulting names and lesson counts. A further test follows song
 * references through the lessons' setups and sends the group tables through a course header and
 * back.
 */
#include "courses/coursegroups.h"

#include <gtest/gtest.h>

#include "setups/exsetups.h"
#include "courses/song.h"
#include "platform/langtexts.h"

namespace {

// Puts the index into each name, so an expected "Area 8" shows which area a group was named after.
tTutorGroupLists::tAreaNames Names()
{
    tTutorGroupLists::tAreaNames names;
    for (int a = 0; a < kTutorAreaCount; ++a)
        names[static_cast<std::size_t>(a)] = "Area " + std::to_string(a);
    return names;
}

// Count() is read before Add runs, so a group's number equals its position in the list: 0 for the
// first, 1 for the second. Each lesson gets that same number. The list owns the group; the
// returned reference is only for use before a regrouping.
tLessonGroup& AddGroup(tTutorGroupList& list, const std::string& name, std::uint8_t area,
                       std::initializer_list<int> lessonAreas)
{
    tLessonGroup& group = list.Add(std::make_unique<tLessonGroup>(name, list.Count(), area));
    for (int a : lessonAreas) {
        auto lesson = std::make_unique<tTutorLesson>(a, group.Number);
        lesson->Name = "L" + std::to_string(a);
        (void)group.AddLesson(std::move(lesson));
    }
    return group;
}

// Gives "name/lesson count" in list order, so one comparison covers names, sizes and order.
std::vector<std::string> GroupNames(const tTutorGroupList& list)
{
    std::vector<std::string> names;
    for (int g = 0; g < list.Count(); ++g)
        names.push_back(list.GetGroup(g)->GetName() + "/" + std::to_string(list.GetGroup(g)->Count()));
    return names;
}

}  // namespace

TEST(CourseGroups, RegroupingWBothWays)
{
    tTutorGroupLists course;
    // Set directly instead of through SetGrouping, so the course starts in plan form with nothing
    // converted yet.
    course.Grouping = 2;
    // Lessons of areas 2, 8 and 2 in one group: the split must give W with two lessons in list 2
    // and W with one in list 8.
    tLessonGroup& w = AddGroup(course.Lists[0], "W", 0, {2, 8, 2});
    tTutorLesson* first = w.GetLesson(0);
    course.SetGrouping(1, Names());
    EXPECT_EQ(course.CurrentArea, 1);
    EXPECT_EQ(course.Lists[0].Count(), 0);
    EXPECT_EQ(GroupNames(course.Lists[2]), std::vector<std::string>{"W/2"});
    EXPECT_EQ(GroupNames(course.Lists[8]), std::vector<std::string>{"W/1"});
    EXPECT_EQ(course.Lists[2].GetGroup(0)->GetLesson(0), first);   // moved, not copied
    EXPECT_EQ(course.Lists[2].GetGroup(0)->Area, 2);

    // Back: alone in their areas, the groups take the areas' names.
    course.SetGrouping(2, Names());
    EXPECT_EQ(course.CurrentArea, 0);
    EXPECT_EQ(GroupNames(course.Lists[0]), (std::vector<std::string>{"Area 2/2", "Area 8/1"}));
    EXPECT_EQ(course.Lists[2].Count(), 0);

    // Groups named W in areas with two or more groups merge into one plan group.
    tTutorGroupLists areas;
    areas.Grouping = 1;
    areas.CurrentArea = 2;
    AddGroup(areas.Lists[2], "W", 2, {2});
    AddGroup(areas.Lists[2], "X", 2, {2, 2});
    AddGroup(areas.Lists[8], "W", 8, {8, 8});
    AddGroup(areas.Lists[8], "Y", 8, {8});
    areas.SetGrouping(2, Names());
    // W gathers one lesson from area 2 and two from area 8, hence 3; X and Y follow in area order.
    EXPECT_EQ(GroupNames(areas.Lists[0]), (std::vector<std::string>{"W/3", "X/2", "Y/1"}));
    // Y was number 1 within area 8 but is third in the plan, so its lesson must be renumbered to
    // 2.
    EXPECT_EQ(areas.Lists[0].GetGroup(2)->GetLesson(0)->GroupNumber, 2);

    // A plan group named like an area loses the name in that area's list.
    tTutorGroupLists named;
    named.Grouping = 2;
    AddGroup(named.Lists[0], "Area 4", 0, {4});
    named.SetGrouping(1, Names());
    EXPECT_EQ(named.Lists[4].GetGroup(0)->Name, "");
}

TEST(CourseGroups, EmptyCourseRegroups)
{
    tTutorGroupLists course;
    course.SetGrouping(2, Names());
    // Even without lessons the plan form holds one group. It must exist before GetGroup(0) is
    // used, and switching back by area drops it again.
    ASSERT_EQ(course.Lists[0].Count(), 1);
    EXPECT_EQ(course.Lists[0].GetGroup(0)->Area, 0);
    course.SetGrouping(1, Names());
    for (const tTutorGroupList& list : course.Lists)
        EXPECT_EQ(list.Count(), 0);
}

TEST(CourseGroups, HeaderTablesAndSongReferences)
{
    tTutorGroupLists course;
    course.Grouping = 1;
    AddGroup(course.Lists[9], "M", 9, {9, 9});
    AddGroup(course.Lists[9], "", 9, {9});
    auto* melody = DataAxs::AsDatabaseExSetup(course.Lists[9].GetGroup(0)->GetLesson(0)->Setup.get());
    auto* generated = DataAxs::AsDatabaseExSetup(course.Lists[9].GetGroup(0)->GetLesson(1)->Setup.get());
    ASSERT_NE(melody, nullptr);
    ASSERT_NE(generated, nullptr);
    melody->QuestionSource = 0;
    melody->SongRefs.Add({11, 1, 0, 0, 1});
    melody->SongRefs.Add({12, 1, 0, 0, 1});
    generated->QuestionSource = 1;   // generated questions: its references do not count
    generated->SongRefs.Add({13, 1, 0, 0, 1});
    std::vector<std::int64_t> ids = {12};
    course.CollectSongIDs(ids);
    // 12 was in the list beforehand and is not added twice; 11 is appended after it, and 13 stays
    // out because its lesson generates its questions.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{12, 11}));
    EXPECT_EQ(course.CountSongReferences(11), 1);
    EXPECT_EQ(course.CountSongReferences(13), 0);
    tCXSongList songs;
    tCXSong& song = songs.Add(std::make_unique<tCXSong>("", "", "", "", 120, 4, false, 1, 1));
    // The first reference now carries the ID of a song in the list, while the second keeps 12,
    // which no song there has. Attaching must therefore set one pointer and leave the other null.
    melody->SongRefs.GetReference(0).SongID = song.GetID();
    course.AttachSongs(songs);
    EXPECT_EQ(melody->SongRefs.GetReference(0).Song, &song);
    EXPECT_EQ(melody->SongRefs.GetReference(1).Song, nullptr);

    tTutorHeaderV6 header;
    header.Grouping = 1;
    course.UpdateHeaderGroups(header);
    ASSERT_EQ(header.Groups[9].size(), 2u);
    EXPECT_EQ(header.Groups[9][0].LessonCount, 2);
    EXPECT_EQ(header.Groups[9][1].GroupNumber, 1);
    tTutorGroupLists rebuilt;
    rebuilt.BuildGroupsFromHeader(header);
    EXPECT_EQ(rebuilt.Grouping, 1);
    ASSERT_EQ(rebuilt.Lists[9].Count(), 2);
    EXPECT_EQ(rebuilt.Lists[9].GetGroup(0)->Name, "M");
    // The header carries names and lesson counts but no lessons, so the rebuilt course has two
    // groups and still counts as empty.
    EXPECT_TRUE(rebuilt.IsEmpty());
}
