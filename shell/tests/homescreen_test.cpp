/*
 * Drives the home screen manager against fakes for the Begin button and the program services. A
 * test fills the course mode and the fake's course headers, then calls Refresh, which rebuilds the
 * list of modes from them. After that it selects modes, areas or lessons and checks titles, area
 * masks, info text and what Begin posts. Changes to the mode or the headers are made before
 * Refresh, since that is where the manager picks them up.
 */
#include "shell/homescreen.h"

#include <gtest/gtest.h>

#include <map>

#include "core/globaltexts.h"
#include "platform/langtexts.h"

namespace {

struct FakeBegin final : IBeginButton {
    bool enabled = false;
    void SetEnabled(bool on) override { enabled = on; }
};

// Builds a course that offers areas 1 to 14, each with one group holding one lesson of that same
// area. Tests then clear single areas or groups to see them disappear from the mask.
tHomeCourseHeader AreaCourse(const std::string& title)
{
    tHomeCourseHeader h;
    h.Title = title;
    for (int n = 1; n <= 14; ++n)
        h.Areas[n].push_back({"g", {{static_cast<std::uint8_t>(n), "l"}}});
    return h;
}

// Answers the manager from maps that a test fills in, and records what the manager asks for:
// posted exercises in order, and the last enabled state given for each area.
class FakeServices final : public IHomeScreenServices {
public:
    std::map<int, std::string> standard;
    std::map<std::string, tHomeCourseHeader> headers;
    std::map<std::int32_t, std::pair<std::string, std::string>> classes;
    bool busy = false;
    std::vector<int> posted;
    std::map<int, bool> areaActions;

    // The count test comes first because operator[] on a map would insert an entry for a missing
    // index. An empty path is the answer for a course that was not found.
    std::string FindStandardCourse(int index) override { return standard.count(index) ? standard[index] : ""; }
    std::unique_ptr<tHomeCourseHeader> ReadCourseHeader(const std::string& path) override
    {
        auto it = headers.find(path);
        // The caller gets its own copy, so a later edit of the map shows only once the manager
        // reads the header again.
        return it == headers.end() ? nullptr : std::make_unique<tHomeCourseHeader>(it->second);
    }
    bool FindClass(std::int32_t id, std::string& name, std::string& path) override
    {
        auto it = classes.find(id);
        // On a miss the two output strings are left untouched, so the return value has to be
        // tested before they are used.
        if (it == classes.end())
            return false;
        name = it->second.first;
        path = it->second.second;
        return true;
    }
    // The "T(...)" wrapper shows in an expected text that the title was fetched through this call
    // and with which path.
    std::string CachedCourseTitle(const std::string& path) override { return "T(" + path + ")"; }
    bool OpenCourse(const tHomeCourseHeader&) override { return true; }
    bool CourseEditorOpen() override { return false; }
    bool SelectingExercise() override { return busy; }
    void SetAreaActionEnabled(int area, bool on) override { areaActions[area] = on; }
    void PostSelectExercise(int area) override { posted.push_back(area); }
    std::string ExerciseDescription(int area) override { return "desc" + std::to_string(area); }
};

class HomeScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These texts are set before any Refresh because the expected titles are built from them.
        // The ones with %s take a course title or a file name.
        SetLangText(5260, "Standard course (missing)");
        SetLangText(5261, "Jazz course (missing)");
        SetLangText(4373, "Teacher's course %s");
        SetLangText(5262, "Own course %s");
        SetLangText(5264, "Free practice");
        SetLangText(5265, "Setup file %s");
        SetLangText(7027, "Next");
        services.standard = {{0, "/c/std.tut"}, {1, "/c/jazz.tut"}};
        services.headers.emplace("/c/std.tut", AreaCourse("Standard"));
        services.headers.emplace("/c/jazz.tut", AreaCourse("Jazz"));
        // The manager is given the address of the fixture's mode, so tests can go on changing that
        // mode and call Refresh again.
        manager.SetMode(&mode);
    }

    // The class id matters for kind 4, whose course is looked up through FindClass. The other
    // kinds used here leave it at 0.
    void AddState(std::uint8_t kind, const std::string& file, std::int32_t classId = 0)
    {
        auto state = tCXCourseState::CreateByKind(kind, classId);
        state->SetCourseFile(file);
        mode.AddState(std::move(state));
    }

    std::vector<std::string> Titles() const
    {
        std::vector<std::string> titles;
        for (int i = 0; i < manager.Modes.Count(); ++i)
            titles.push_back(manager.Modes.GetItem(i)->Title);
        return titles;
    }

    LangTexts::ScopedLangTexts texts;
    GlobalTexts::ScopedGlobalTexts globals;
    FakeServices services;
    FakeBegin begin;
    tCXCurrentMode mode;
    // Members are built in declaration order and destroyed in reverse. The manager therefore
    // stands last: its initialiser takes begin and services, and SetUp hands it the address of
    // mode.
    tHomeScreenManager manager{begin, services};
};

TEST_F(HomeScreenTest, ModesInOrderWithSafeTitles)
{
    services.headers.emplace("/c/teacher.tut", AreaCourse("Chords"));
    services.headers.emplace("/c/class.tut", AreaCourse("100% ear"));
    // The class name and the course title contain percent signs on purpose. They must come out
    // unchanged, which would fail if a finished title were used as a format string again.
    services.classes[7] = {"Class %s %d", "/c/class.tut"};
    AddState(2, "/c/teacher.tut");
    AddState(3, "/c/unreadable.tut");   // own choice without header: left out
    AddState(4, "/c/class.tut", 7);
    AddState(4, "/c/class.tut", 8);     // its class is gone: skipped
    mode.SetupPath = "/home/u/my setup.cxs";
    manager.Refresh();
    // Four states were added but only two appear: the unreadable course and the class with id 8
    // drop out. Together with two standard courses, free practice and the setup file that makes
    // six modes, with free practice at index 4.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Standard", "Jazz", "Teacher's course \"Chords\"",
                                                  "Class %s %d: \"100% ear\"", "Free practice",
                                                  "Setup file \"my setup.cxs\""}));
    EXPECT_EQ(manager.Modes.GetItem(5)->ExtraButton, 1);
    // A new user practises freely.
    EXPECT_EQ(manager.Modes.CurrentIndex, 4);
    EXPECT_TRUE(begin.enabled);
}

TEST_F(HomeScreenTest, MissingBuiltInCourseHasFallbackTitleAndIsDisabled)
{
    // FindStandardCourse(1) now returns an empty path. The mode keeps its place in the list, so
    // free practice stays at index 2, but it is disabled and offers no areas.
    services.standard.erase(1);
    manager.Refresh();
    ASSERT_EQ(manager.Modes.Count(), 3);
    EXPECT_EQ(manager.Modes.GetItem(1)->Title, "Jazz course (missing)");
    EXPECT_FALSE(manager.Modes.GetItem(1)->Enabled);
    EXPECT_EQ(manager.Modes.GetItem(1)->GetAreaMask(), 0);
    EXPECT_EQ(manager.Modes.GetItem(2)->GetAreaMask(), kAllAreasMask);
}

TEST_F(HomeScreenTest, NextAssignmentButtonByExactQueuePath)
{
    services.headers.emplace("/c/teacher.tut", AreaCourse("Chords"));
    AddState(2, "/c/teacher.tut");
    const struct {
        std::string queue;
        // The comparison is case-sensitive, so "/c/Teacher.tut" counts as a different, waiting
        // assignment and gives button 3. The same path, a bare folder and an empty queue give no
        // button.
        std::uint8_t extra;
    } cases[] = {{"/c/teacher.tut", 0}, {"/c/Teacher.tut", 3}, {"/c/", 0}, {"", 0}};
    for (const auto& c : cases) {
        mode.TeacherQueuePath = c.queue;
        manager.Refresh();
        EXPECT_EQ(manager.Modes.GetItem(2)->ExtraButton, c.extra) << c.queue;
    }
    EXPECT_EQ(manager.Modes.GetItem(2)->ExtraButton, 0);
    mode.TeacherQueuePath = "/c/new.tut";
    manager.Refresh();
    EXPECT_EQ(manager.Modes.GetItem(2)->NextAssignmentText, "Next: T(/c/new.tut)");
}

TEST_F(HomeScreenTest, EmptyFirstGroupHidesAreaAndDefaultAreaFollows)
{
    tHomeCourseHeader h = AreaCourse("Std");
    // Area 5 keeps its group but the group has no lessons, while area 2 loses its groups
    // altogether. Both must clear their bit in the mask.
    h.Areas[5].front().Lessons.clear();
    h.Areas[2].clear();
    services.headers["/c/std.tut"] = h;
    mode.SetupType = ceCourse;
    mode.SetCurrentExercise(2);
    manager.Refresh();
    ASSERT_EQ(manager.Modes.CurrentIndex, 0);
    const std::uint16_t mask = manager.Modes.GetCurrent()->GetAreaMask();
    EXPECT_FALSE(mask & (1u << 5));
    EXPECT_FALSE(mask & (1u << 2));
    EXPECT_TRUE(mask & (1u << 3));
    // The stored exercise is 2, which this course no longer offers, so the default falls back to
    // area 1, the first one available.
    EXPECT_EQ(manager.GetDefaultArea(), 1);
    EXPECT_FALSE(services.areaActions[5]);
    EXPECT_TRUE(services.areaActions[6]);
    manager.SelectMode(2);   // free practice has its own stored area
    EXPECT_EQ(manager.GetDefaultArea(), mode.FreeExercise);
}

TEST_F(HomeScreenTest, SetSelectionReportsChangesOnly)
{
    manager.Refresh();
    // Small numbers select an area and numbers from 100 select a mode by index, so 102 is mode 2,
    // free practice. 0 clears the selection. A repeated value returns false.
    EXPECT_TRUE(manager.SetSelection(3));
    EXPECT_FALSE(manager.SetSelection(3));
    EXPECT_EQ(manager.SelectionKind, 3);
    EXPECT_EQ(manager.GetInfoText(), "desc3");
    EXPECT_TRUE(manager.SetSelection(102));
    EXPECT_EQ(manager.SelectionKind, 2);
    EXPECT_EQ(manager.GetInfoTitle(), "Free practice");
    EXPECT_TRUE(manager.SetSelection(100));
    EXPECT_EQ(manager.SelectionKind, 1);
    EXPECT_TRUE(manager.SetSelection(0));
    EXPECT_EQ(manager.GetInfoTitle(), "");
}

TEST_F(HomeScreenTest, BeginPostsAreaUnlessBusy)
{
    manager.Refresh();
    manager.SelectArea(2);
    manager.BeginClick();
    EXPECT_EQ(services.posted, std::vector<int>{2});
    // SelectingExercise now returns true, so the second click must add nothing to the posted list.
    services.busy = true;
    manager.BeginClick();
    EXPECT_EQ(services.posted.size(), 1u);
}

// A course chosen for the first time stores no area: Begin takes the one the
// list shows, the course's first.
TEST_F(HomeScreenTest, BeginWithoutAStoredAreaPostsTheShownOne)
{
    AddState(1, "/c/std.tut");
    mode.SetupType = ceCourse;
    services.headers["/c/std.tut"].Areas[1].clear();
    services.headers["/c/std.tut"].Areas[2].clear();
    manager.Refresh();
    manager.SelectMode(0);
    manager.BeginClick();
    // Areas 1 and 2 were emptied, which leaves 3 as the first area that can be shown and posted.
    EXPECT_EQ(services.posted, std::vector<int>{3});
}

TEST_F(HomeScreenTest, BeginInLessonPlanPostsStoredLessonsArea)
{
    tHomeCourseHeader plan;
    plan.Title = "Plan";
    plan.Grouping = 2;
    // In this plan the lessons sit in groups under index 0 and carry their own areas, 8 and 9.
    // That is why the area mask is 0 although Begin can still be enabled.
    plan.Areas[0] = {{"empty", {}}, {"one", {{8, "Scales"}, {9, "Dictation"}}}};
    services.headers.emplace("/c/plan.tut", plan);
    AddState(3, "/c/plan.tut");
    mode.SetupType = ceCourse;
    mode.SelectStateByIndex(2);
    std::string info;
    manager.OnLessonInfo = [&info](const std::string& text) { info = text; };
    GlobalTexts::Tables().ExerciseNames[8] = "Scale identification";
    manager.Refresh();
    ASSERT_EQ(manager.Modes.CurrentIndex, 2);
    EXPECT_EQ(manager.Modes.GetCurrent()->GetAreaMask(), 0);
    EXPECT_EQ(info, "Scale identification: Scales");   // out-of-range position: first non-empty group
    EXPECT_TRUE(begin.enabled);
    manager.SetSelection(3);
    // Both indexes count from 0, so this is "Dictation" in group "one". Begin posts its area 9,
    // not the area 3 selected just before.
    manager.SelectLesson(1, 1);
    manager.BeginClick();
    EXPECT_EQ(services.posted, std::vector<int>{9});
    // Group 0 has no lessons, so there is nothing to begin: the button goes off and the info text
    // is cleared through the callback.
    manager.SelectLesson(0, 0);
    EXPECT_FALSE(begin.enabled);
    EXPECT_EQ(info, "");
}

}  // namespace
