/*
 * Checks how course progress is written to and read from text, how a position packs two numbers
 * into one value, and how the list of course states and the mode built on it pick the current
 * course. The text cases begin with a state whose values are known and differ per area, so that a
 * kept, replaced or restored value can be told apart. The list and mode cases add entries through
 * SetCourseFileOf or SelectCourseFile and then look at the current, own and teacher entries. Class
 * entries also depend on the cloud mode service in force at the time of the call.
 */
#include "core/coursestates.h"

#include <gtest/gtest.h>

#include "core/tests/user_fixtures.h"

namespace {

// Compared as a whole string, so the order of the pieces, the final cu piece and the lack of a
// closing semicolon are all part of the expected format.
const char* const kFresh =
    "ex0=0/0;ex1=0/0;ex2=0/0;ex3=0/0;ex4=0/0;ex5=0/0;ex6=0/0;ex7=0/0;ex8=0/0;ex9=0/0;ex10=0/0;ex11=0/0;"
    "ex12=0/0;ex13=0/0;ex14=0/0;cu=0";

// A state whose areas hold (area, 10 + area), current area 9.
tCXStandardCourseState Seeded()
{
    tCXStandardCourseState s(0);
    // The second number is at least 10 in every area, so a cleared or skipped pair cannot be
    // mistaken for a seeded one.
    for (int i = 0; i < kCourseAreaCount; ++i)
        s.Progress[i] = {static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(10 + i)};
    s.CurrentArea = 9;
    return s;
}

TEST(CourseStateText, NewStateWritesAndReadsBack)
{
    tCXStandardCourseState s(0);
    EXPECT_EQ(s.GetAsText(), kFresh);
    // Reading into a seeded state proves that the text replaces all 15 pairs and moves the current
    // area from 9 back to 0.
    tCXStandardCourseState t = Seeded();
    t.SetAsText(kFresh);
    EXPECT_EQ(t.GetAsText(), kFresh);
}

TEST(CourseStateText, ParseTable)
{
    struct Case {
        const char* text;
        int area;              // area checked, -1 none
        tCoursePair pair;      // expected pair of that area
        int currentArea;
        bool pairsKept;        // every other pair as seeded
    };
    // Numbers behind the less plain rows: 270 - 256 = 14, so ex270 lands in area 14, while 200
    // fits in 8 bits and is out of range. 65537 - 65536 leaves 1. Each half of a pair is compared
    // on its own: area 3 starts as (3, 13), "2/5" makes it (2, 5), then "3/9" skips the 3 as
    // unchanged but stores the 9, giving (2, 9). In the last row "a=b=c" fails first, so the ex0
    // piece after it has no effect.
    const Case cases[] = {
        {"ex3=2/5;cu=3", 3, {2, 5}, 3, true},
        {"cu=4;garbage", 3, {3, 13}, 4, true},              // failure restores pairs, cu stays
        {"ex3=7/7;cu=2;junk", 3, {3, 13}, 2, true},         // earlier pair undone
        {"ex3=;cu=1", 3, {3, 13}, 1, true},                 // empty value skipped
        {"ex270=4/4", 14, {4, 4}, 9, true},                 // low 8 bits of the area number
        {"ex200=1/1;ex2=8/9", 2, {8, 9}, 9, true},          // area above 14 ignored
        {"ex15=1/1", 14, {14, 24}, 9, true},
        {"ex1=1/2/3", 1, {1, 11}, 9, true},                 // three parts fail
        {"ex1=a/2", 1, {1, 11}, 9, true},
        {"exA=1/2", 1, {1, 11}, 9, true},
        {"cux=5;ex4=65537/2", 4, {1, 2}, 5, true},          // keys by two letters; values cut to 16 bits
        {"zz=1;;ex0=3/4", 0, {3, 4}, 9, true},
        // A value is stored only when it differs from the value before the text.
        {"ex3=2/5;ex3=3/13", 3, {2, 5}, 9, true},
        {"ex3=2/5;ex3=3/9", 3, {2, 9}, 9, true},
        {"ex3=8/5;ex3=3/13;ex3=4/13", 3, {4, 5}, 9, true},
        {"a=b=c;ex0=3/4", 0, {0, 10}, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tCXStandardCourseState s = Seeded();
        s.SetAsText(c.text);
        EXPECT_EQ(s.CurrentArea, c.currentArea);
        // All areas are compared, not just the named one, so a write to a wrong area or a missed
        // restore also fails the row.
        for (int i = 0; i < kCourseAreaCount; ++i) {
            const tCoursePair want = i == c.area ? c.pair
                                                 : tCoursePair{static_cast<std::uint16_t>(i),
                                                               static_cast<std::uint16_t>(10 + i)};
            EXPECT_EQ(s.Progress[i].first, want.first) << "area " << i;
            EXPECT_EQ(s.Progress[i].second, want.second) << "area " << i;
        }
    }
}

TEST(CourseStateText, ALaterPieceEqualToTheOldValueChangesNothing)
{
    tCXStandardCourseState s(0);
    // Area 3 held 0/0 before the call, so the second piece counts as no change and 2/5 from the
    // first piece stays.
    s.SetAsText("ex3=2/5;ex3=0/0");
    EXPECT_EQ(s.Progress[3].first, 2);
    EXPECT_EQ(s.Progress[3].second, 5);
}

TEST(CourseStateText, EmptyTextClearsProgressOnly)
{
    tCXStandardCourseState s = Seeded();
    // No piece is present to set a pair, and the seeded (5, 15) still becomes zero. The current
    // area keeps its 9 because only a cu piece changes it.
    s.SetAsText("");
    EXPECT_EQ(s.Progress[5].second, 0);
    EXPECT_EQ(s.CurrentArea, 9);
}

TEST(CourseState, PositionOutsideAreasIsHarmless)
{
    tCXStandardCourseState s(0);
    s.SetAsText("cu=200");
    EXPECT_EQ(s.GetCurrentPosition(), 0u);
    // The low 16 bits carry the first number and the high 16 bits the second: 0x00050002 is 2 +
    // 65536 * 5 = 327682, the value read back at the end of this test.
    s.SetCurrentPosition(0x00050002);   // must not write past the 15 pairs
    s.SetPosition(2, 5, true);
    EXPECT_EQ(s.CurrentArea, 0);
    EXPECT_EQ(s.GetCurrentPosition(), 2u + 65536u * 5u);
}

TEST(CourseState, ExternalPathChangeClearsProgressUnlessOnlyCaseDiffers)
{
    tCXExternalCourseState s(3);
    s.SetCourseFile("/c/Piano.tut");
    s.SetPosition(4, 4, false);
    // A path that differs only in letter case counts as the same course: the old spelling and the
    // position both stay.
    s.SetCourseFile("/C/PIANO.TUT");
    EXPECT_EQ(s.CourseFile, "/c/Piano.tut");
    EXPECT_EQ(s.GetCurrentPosition(), 4u + 65536u * 4u);
    s.SetCourseFile("/c/Other.tut");
    EXPECT_EQ(s.GetCurrentPosition(), 0u);
}

TEST(CourseState, ClassAssignKeepsCloudFlag)
{
    tCXClassCourseState source(7, false), target(1, true);
    source.CourseFile = "a.tut";
    source.CurrentArea = 2;
    // Cloud belongs to the target and is not copied, whereas the class number, course file and
    // current area are.
    target.Assign(source);
    EXPECT_EQ(target.ClassID, 7);
    EXPECT_TRUE(target.Cloud);
    EXPECT_EQ(target.CourseFile, "a.tut");
    EXPECT_EQ(target.CurrentArea, 2);
    // A kind that cannot be built gives a null pointer, so callers have to test the result.
    EXPECT_EQ(tCXCourseState::CreateByKind(5, -1), nullptr);
}

TEST(CourseStateList, DeletingCurrentFallsBackToFirst)
{
    tCXCourseStateList list;
    list.SetCourseFileOf("/c/own.tut", 3, -1);
    ASSERT_NE(list.OwnChoice, nullptr);
    list.SelectState(3, -1);
    list.RemoveState(3, -1);
    EXPECT_EQ(list.OwnChoice, nullptr);
    EXPECT_EQ(list.Current, list.GetState(0));
    // The kind 2 entry does not exist, so selecting it returns null. CurrentOrFirst still has the
    // first entry to offer.
    EXPECT_EQ(list.SelectState(2, -1), nullptr);
    EXPECT_EQ(list.CurrentOrFirst(), list.GetState(0));
}

TEST(CourseStateList, ClassStatesFollowCloudMode)
{
    // Declared before the scope that takes its address, so it outlives it.
    FakeCloudMode mode;
    ScopedCourseServices services(&mode, nullptr);
    tCXCourseStateList list;
    list.SetCourseFileOf("local.tut", 4, 5);
    mode.active = true;
    EXPECT_EQ(list.IndexOfState(4, 5), -1);   // local state invisible in cloud mode
    list.SetCourseFileOf("cloud.tut", 4, 5);
    // The list starts with two entries. The local and the cloud state of class 5 are separate
    // entries, which makes four.
    EXPECT_EQ(list.Count(), 4);
    // With an empty keep list every cloud class state goes, but the local one of the same class
    // must survive.
    list.RemoveClassStatesNotIn(true, {});
    EXPECT_EQ(list.Count(), 3);
    mode.active = false;
    EXPECT_EQ(list.GetCourseFileOf(4, 5), "local.tut");
    // An empty course file removes the class entry instead of storing an empty path.
    list.SetCourseFileOf("", 4, 5);
    EXPECT_EQ(list.Count(), 2);
}

TEST(CurrentMode, SelectCourseFile)
{
    ScratchDataFolder folder;
    tCXCurrentMode mode;
    mode.SelectCourseFile("/x/own.tut", false);
    ASSERT_NE(mode.OwnChoice, nullptr);
    EXPECT_EQ(mode.Current, mode.OwnChoice);
    EXPECT_EQ(mode.SetupType, ceCourse);
    // The standard course file is recognised by its name and leads to the first entry, not to the
    // own choice.
    mode.SelectCourseFile("/res/Stdtut_de.tut", false);
    EXPECT_EQ(mode.Current, mode.GetState(0));

    // The teacher's course waits in the queue until the user agrees.
    mode.SetCourseFileOf("/x/t1.tut", 2, -1);
    // The teacher entry already holds this path, so there is nothing to agree to and the queue
    // stays empty.
    mode.SelectCourseFile("/x/t1.tut", true);
    EXPECT_EQ(mode.TeacherQueuePath, "");
    // A different path only waits in the queue; TeacherChosen keeps t1.tut.
    mode.SelectCourseFile("/x/t2.tut", true);
    EXPECT_EQ(mode.TeacherQueuePath, "/x/t2.tut");
    EXPECT_EQ(mode.TeacherChosen->GetCourseFile(), "/x/t1.tut");

    // An absolute path inside the cloud folder is stored with the macro in place of the folder.
    mode.SelectCourseFile(folder.root + "Cloud/c.tut", false);
    EXPECT_EQ(mode.OwnChoice->GetCourseFile(), "$$CLOUDCACHE$$/c.tut");
    mode.SelectCourseFile("", true);
    EXPECT_EQ(mode.SetupType, ceCustomized);
    EXPECT_EQ(mode.TeacherQueuePath, "");
}

TEST(CurrentMode, CurrentExerciseAndCoursesInUse)
{
    tCXCurrentMode mode;
    EXPECT_EQ(mode.GetCurrentExercise(), 3);
    mode.SetupType = ceCourse;
    // In course mode the exercise number goes to the area of the current state, and FreeExercise
    // keeps its starting 3.
    mode.SetCurrentExercise(7);
    EXPECT_EQ(mode.GetState(0)->CurrentArea, 7);
    EXPECT_EQ(mode.FreeExercise, 3);

    mode.SetCourseFileOf("$$COMMON$$/t.tut", 2, -1);
    mode.TeacherQueuePath = "$$CLOUDCACHE$$/q.tut";
    mode.SetCourseFileOf("/x/own.tut", 3, -1);
    mode.AddState(std::make_unique<tCXClassCourseState>(9, true));
    static_cast<tCXClassCourseState*>(mode.GetState(mode.Count() - 1))->CourseFile = "$$CLOUDCACHE$$/k.tut";
    std::vector<std::string> used;
    mode.ListCourseFilesInUse(used);
    // The empty third name comes from the own course, whose path starts with neither macro.
    EXPECT_EQ(used, (std::vector<std::string>{"t.tut", "q.tut", "", "k.tut"}));
}

TEST(CourseStates, CloudFileNameCheck)
{
    struct Case {
        std::string name;
        bool ok;
    };
    // The length 3 is given for "a\0b" because a plain literal would end at the zero byte and test
    // only "a".
    const Case cases[] = {{"a.tut", true},  {"", false},        {"../a.tut", false}, {"x/a.tut", false},
                          {"x\\a", false},  {".hidden", false}, {std::string("a\0b", 3), false}, {"a..b", false}};
    for (const Case& c : cases)
        EXPECT_EQ(CourseStates::IsSafeCloudFileName(c.name), c.ok) << c.name;
}

}  // namespace
