#include "users/studentoverview.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/classes.h"
#include "core/programsettings.h"
#include "core/results.h"
#include "core/tests/user_fixtures.h"
#include "platform/langtexts.h"

namespace {

using namespace UserListCommon;

// Most overrides append to a vector or raise a counter, so a test can check how often something
// was asked for as well as the last value. The picker getters work the other way and feed dates
// into the logic.
class RecordingView : public IOverviewView {
public:
    std::vector<int> periodLines;
    std::vector<std::pair<double, double>> pickers;
    int repaints = 0;
    int resultRefreshes = 0;
    std::vector<int> rows;
    std::vector<std::vector<std::string>> downloads;
    std::vector<bool> userListRequests;
    // Tests rely on these numbers: a custom period must end up starting at 45990, which is found
    // nowhere else in the filter changes they make.
    double from = 45990, to = 46000;

    void SelectPeriodLine(int line) override { periodLines.push_back(line); }
    void ShowPickers(double f, double t) override { pickers.emplace_back(f, t); }
    void ShowExerciseName(const std::string&) override {}
    void RepaintUsers() override { ++repaints; }
    void RefreshResultsGrid() override { ++resultRefreshes; }
    void ShowCourseFilter(const tCourseFilter&) override {}
    void SelectUserRow(int row) override { rows.push_back(row); }
    void ShowUserCount(bool, const std::string&) override {}
    double PickerFrom() const override { return from; }
    double PickerTo() const override { return to; }
    void RequestUserList(bool full) override { userListRequests.push_back(full); }
    void SyncResultsOfUsers(const std::vector<std::string>& names) override { downloads.push_back(names); }
    std::string NarrowingMenus() const override { return "View"; }
};

// The members are built in the order they are declared, which matters here: the overview takes a
// reference to the view, so the view has to stand above it.
class OverviewTest : public UserStoreFixture {
protected:
    OverviewTest()
    {
        // The copy has to be taken before a test touches the global filter, or the destructor
        // would put back a changed one.
        kept = ResultFilter();
        teacher = Add("T", "Teach", 2);
        store.SetCurrentUser(teacher);
        SetClassList(&classes);
    }
    ~OverviewTest() override
    {
        // This body runs before the members are destroyed, so the global pointer is cleared while
        // the class list it refers to still exists.
        SetClassList(nullptr);
        ResultFilter() = kept;
    }
    // The store takes ownership of the user; the raw pointer returned is the listed one, and tests
    // use it for identity checks. A failed save is reported here but does not stop the test.
    tUserInfo* Add(const std::string& name, const std::string& last, std::uint8_t level)
    {
        auto user = tUserInfo::CreateWithDetails(true);
        user->username = name;
        user->firstname = name;
        user->lastname = last;
        user->access = level;
        user->cloudaccess = level;
        tUserInfo* listed = store.AddUser(std::move(user));
        EXPECT_TRUE(listed->Save());
        return listed;
    }

    LangTexts::ScopedLangTexts texts;
    DataAxs::ScopedResultFilterToday today{46000.0};
    tResultFilter kept;
    tClassList classes{folder.data};
    RecordingView view;
    tUserListCommonObject overview{view};
    tUserInfo* teacher = nullptr;
};

// Runs one overview object through a series of user filter tags and compares the resulting kind,
// flags, stored setting and list. Pointers are compared in order: the teacher was added first but
// is expected last, so sorting is checked along with membership.
TEST_F(OverviewTest, UserFilterTagsChooseTheListedUsers)
{
    tUserInfo* inClass = Add("A", "Alpha", 1);
    tUserInfo* alone = Add("B", "Beta", 5);
    tClassInfo record;
    record.SetName("Choir");
    record.SetIds(7, 0);
    ASSERT_TRUE(classes.SaveClassRecord(record));
    // The saved record is read back so that class 7 is in the loaded list when its tag is chosen.
    ASSERT_TRUE(classes.LoadFromFile());
    // Membership is kept on the user by class id. Student A and the teacher join class 7 while B
    // stays outside, which tells the class filter apart from the one for users without a class.
    inClass->LocalClasses.Add(7);
    teacher->LocalClasses.Add(7);

    struct Case {
        int tag;
        std::uint8_t kind;
        bool withoutClass;
        bool hasClass;
        std::vector<tUserInfo*> listed;
    };
    const Case cases[] = {
        {kTagAllUsers, 4, false, false, {inClass, alone, teacher}},
        {kTagAllStudents, 1, false, false, {inClass, alone}},
        {kTagAllTeachers, 4 - 2, false, false, {teacher}},
        {kTagNotInClass, 1, true, false, {alone}},
        {7, 4, false, true, {inClass, teacher}},
        {12345, 4, false, false, {inClass, alone, teacher}},   // unknown: all users
        {-3, 4, false, false, {inClass, alone, teacher}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        overview.SelectUserFilter(c.tag, false);
        EXPECT_EQ(overview.UserKind, c.kind);
        EXPECT_EQ(overview.OnlyWithoutClass, c.withoutClass);
        EXPECT_EQ(overview.FilterClass != nullptr, c.hasClass);
        // A tag that matches nothing must not be stored as it came: for -3 and 12345 the setting
        // has to hold the all-users tag.
        EXPECT_EQ(ProgramSettingsRec.SmallInt(kPsStatFilterUserSelector), c.tag >= 0 && c.tag != 12345 ? c.tag : kTagAllUsers);
        std::vector<tUserInfo*> listed;
        for (int i = 0; i < overview.Users.Count(); ++i)
            listed.push_back(overview.Users.GetUser(i));
        EXPECT_EQ(listed, c.listed);
    }
    EXPECT_EQ(ClassFilterEntries(classes, false).size(), 1u);
    EXPECT_TRUE(ClassFilterEntries(classes, true).empty());
}

// The cases share one overview, so reloads are counted as the difference around a call, and the
// checks after the loop see the combined effect of all five changes.
TEST_F(OverviewTest, OnlyPeriodAndCourseChangesRecompute)
{
    struct Case {
        int kind, value;
        int reloads;
    };
    const Case cases[] = {{2, 0, 0}, {4, 1, 0}, {0, 2, 1}, {1, 0, 1}, {3, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const int before = overview.ReloadCount();
        overview.FilterChanged(c.kind, c.value);
        EXPECT_EQ(overview.ReloadCount() - before, c.reloads);
    }
    // None of the values passed in is 6. The period becomes 6 through the picker change, which
    // also copies the view's 45990 into the custom start date.
    EXPECT_EQ(ResultFilter().PeriodKind, 6);
    EXPECT_DOUBLE_EQ(ResultFilter().CustomFrom, 45990);
    EXPECT_EQ(view.periodLines.back(), 6);
    EXPECT_EQ(ResultFilter().CourseType, 2);
}

TEST(CourseFilterItems, CategoriesAndComboLines)
{
    tResultFilter filter;
    filter.CourseType = 3;
    filter.CourseName = "Jazz";
    const tCourseFilter with = BuildCourseFilter(filter, {"Jazz", "Basics"}, true);
    EXPECT_EQ(with.comboLines, (std::vector<std::string>{"all", "customized", "courses", "Basics", "Jazz"}));
    EXPECT_EQ(with.comboIndex, 4);
    EXPECT_EQ(CourseItemForComboLine(with, 0), 2);
    EXPECT_EQ(CourseItemForComboLine(with, 3), 5);

    const tCourseFilter without = BuildCourseFilter(filter, {"Jazz", "Basics"}, false);
    EXPECT_EQ(without.comboLines, (std::vector<std::string>{"all", "Basics", "Jazz"}));
    EXPECT_EQ(without.comboIndex, 2);
    EXPECT_EQ(CourseItemForComboLine(without, 1), 5);   // line 1 is the first course
    EXPECT_EQ(CourseItemForComboLine(without, 3), -1);
}

// Checks both sides of the limit: 150 names are queued without a question, while 151 bring up one
// box, and answering No leaves nothing queued or sent.
TEST_F(OverviewTest, ManyCloudDownloadsAsk)
{
    teacher->SetOption(uoEnableCloudSync, true);
    teacher->cloudAccount = "school";
    for (int n : {150, 151}) {
        SCOPED_TRACE(n);
        overview.Users.Clear();
        // Names left from the pass with 150 users would spoil the zero counts expected for 151.
        overview.QueuedCloudNames.clear();
        view.downloads.clear();
        host.boxes.clear();
        // The overview's list is given raw pointers, so this vector must keep the users alive
        // until the queueing call has returned.
        std::vector<std::unique_ptr<tUserInfo>> users;
        for (int i = 0; i < n; ++i) {
            users.push_back(std::make_unique<tUserInfo>(1000 + i));
            users.back()->cloudUsername = "u" + std::to_string(n) + "_" + std::to_string(i);
            // Set by hand because these users are neither saved nor added to the store.
            users.back()->DetailsLoaded = true;
            overview.Users.Add("x", users.back().get());
        }
        host.answers = {DialogHelpers::idNo};
        const bool started = overview.QueueCloudResultDownloads();
        EXPECT_EQ(host.boxes.size(), n > 150 ? 1u : 0u);
        EXPECT_EQ(started, n <= 150);
        // One recorded call carries the whole batch; the view is not called once for each user.
        EXPECT_EQ(view.downloads.size(), n <= 150 ? 1u : 0u);
        EXPECT_EQ(overview.QueuedCloudNames.size(), n <= 150 ? 150u : 0u);
    }
}

// First follows the selection as the filter drops the selected user and then as the list runs
// empty; after that checks the dates shown for the all-time period.
TEST_F(OverviewTest, SelectedUserFollowsTheListAndAllTimeShowsTheEarliestDay)
{
    tUserInfo* student = Add("S", "Sigma", 1);
    overview.Mode = 3;
    overview.Selected = teacher;
    overview.SelectUserFilter(kTagAllStudents, false);
    // The teacher is not in the student list, so the selection moves to the first listed user.
    // Users start at grid row 1; row 0 stands for no selection, as the empty list shows below.
    EXPECT_EQ(overview.Selected, student);
    EXPECT_EQ(view.rows.back(), 1);

    overview.SelectUserFilter(kTagNotInClass, false);
    store.RemoveUser(student);
    overview.SelectUserFilter(kTagAllStudents, false);
    EXPECT_EQ(overview.Selected, nullptr);
    EXPECT_EQ(view.rows.back(), 0);

    tUserInfo* again = Add("R", "Rho", 1);
    // The later day is written first, so taking the first stored result as the earliest would
    // fail.
    for (double day : {45900.5, 45700.25}) {
        tResultInfo r;
        DataAxs::SetResultUserId(r.Header, again->userID);
        r.Header.ExerciseType = 3;
        r.Header.StartTime = day;
        r.Header.Asked = 2;
        ASSERT_TRUE(tResultFileList::AppendToFile(r));
    }
    overview.Mode = 1;
    overview.SelectUserFilter(kTagAllStudents, false);
    ResultFilter().SetPeriod(5);
    overview.RefreshResults();
    ASSERT_FALSE(view.pickers.empty());
    // Only the day is compared: 45700.25 truncates to 45700. The upper date is the pinned today.
    EXPECT_DOUBLE_EQ(std::trunc(view.pickers.back().first), 45700.0);
    EXPECT_DOUBLE_EQ(view.pickers.back().second, 46000.0);
}

// Slot 0 sums up all exercises, while the other slots hold the exercise of their number. A slot
// stays in count mode as long as its results are counts; one percentage result turns the whole
// slot into an average of percentages.
TEST_F(OverviewTest, MixedCountAndScoreStatistics)
{
    tUserInfo* anna = Add("A", "Alpha", 1);
    struct Row {
        int exercise;
        double start;
        int score, asked;
    };
    // Visited newest first: 2/3, then the score leaves fraction form, then
    // 3/4 adds 75 and 0/0 adds 0.
    const Row rows[] = {{2, 45990.5, 0, 0}, {2, 45991.5, 3, 4}, {4, 45992.5, 80, 10}, {1, 45993.5, 2, 3}};
    for (const Row& r : rows) {
        tResultInfo result;
        DataAxs::SetResultUserId(result.Header, anna->userID);
        result.Header.ExerciseType = static_cast<std::uint8_t>(r.exercise);
        result.Header.StartTime = r.start;
        result.Header.Score = static_cast<std::uint16_t>(r.score);
        result.Header.Asked = static_cast<std::uint16_t>(r.asked);
        ASSERT_TRUE(tResultFileList::AppendToFile(result));
    }
    ResultFilter().SetPeriod(5);
    store.LoadUserResults(anna, true);
    const tResultSummary& s = anna->ResultSummary;
    ASSERT_TRUE(s.Loaded);
    EXPECT_FALSE(s.Slots[0].CountMode);
    // 2/3 counts as 66 because the percentage is cut off, not rounded: 221 / 4 gives 55. The 0/0
    // result adds nothing but is still one of the four.
    EXPECT_EQ(s.Slots[0].Score, (66 + 80 + 75 + 0) / 4);
    EXPECT_EQ(s.Slots[0].Results, 4);
    EXPECT_TRUE(s.Slots[2].CountMode);
    // Exercise 2 has only count results, so its slot adds them up: 3/4 and 0/0 make 3 of 4.
    EXPECT_EQ(s.Slots[2].Score, 3);
    EXPECT_EQ(s.Slots[2].Asked, 4);
    EXPECT_FALSE(s.Slots[4].CountMode);
    EXPECT_EQ(s.Slots[4].Score, 80);
    EXPECT_TRUE(s.Slots[0].LatestIsCount);   // the newest result is of count type
}

// Checks how mode, user tag, period and course line end up in the print filter. The group depends
// on mode and tag together: all users gives 3 in modes 0 and 2 but 0 in mode 1.
TEST_F(OverviewTest, PrintFilterFollowsTheWindow)
{
    struct Case {
        std::uint8_t mode;
        int tag;
        int group;
    };
    const Case cases[] = {{0, kTagAllUsers, 3}, {2, kTagAllUsers, 3}, {1, kTagAllStudents, 1}, {1, kTagAllUsers, 0},
                          {3, kTagAllTeachers, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        overview.Mode = c.mode;
        // Assigned directly rather than through the filter selection, so the result depends on
        // these two fields and not on a rebuilt list.
        overview.UserFilterTag = c.tag;
        tResultFilters f;
        f.SaveOnDestroy = false;
        overview.FillPrintFilter(f, false, 2, 1, "x");
        EXPECT_EQ(f.FilterGroup, c.group);
        EXPECT_EQ(f.UserSelection, c.tag);
    }
    overview.Mode = 1;
    overview.CourseCategoriesShown = true;
    overview.ExerciseFilter = 7;
    tResultFilters f;
    f.SaveOnDestroy = false;
    overview.FillPrintFilter(f, true, 6, 3, "Basics");
    EXPECT_FALSE(f.BestAttemptOnly);   // checked: all attempts, byte 0
    EXPECT_EQ(f.SingleExercise, 7);
    EXPECT_EQ(f.Period, 6);
    EXPECT_EQ(f.CourseName, "Basics");
    EXPECT_DOUBLE_EQ(f.DateFrom, 45990);
    tResultFilters g;
    g.SaveOnDestroy = false;
    overview.FillPrintFilter(g, false, 0, 2, "courses");
    EXPECT_TRUE(g.BestAttemptOnly);
    EXPECT_EQ(g.CourseName, "");   // a category line carries no course name
    overview.CourseCategoriesShown = false;
    tResultFilters h;
    h.SaveOnDestroy = false;
    overview.FillPrintFilter(h, false, 0, 1, "Jazz");
    EXPECT_EQ(h.CourseName, "Jazz");
}

// In mode 3 the two rows differ only in whether the filter is shown, and only the user selection
// follows it.
TEST(OverviewModes, ControlsByModeAndTheSplitterStaysBetweenToolsAndStatus)
{
    struct Case {
        int mode;
        bool filterShown;
        bool userCount, exerciseBar, userSelect, userEdit, lowerPane, resultColumns;
        int caption;
    };
    const Case cases[] = {
        {0, false, false, true, false, false, false, true, 21},
        {1, true, true, true, true, false, false, false, 47},
        {2, true, false, true, true, false, true, false, 47},
        {3, true, true, false, true, true, false, false, 24},
        {3, false, true, false, false, true, false, false, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const tModeControls m = ApplyModeTable(c.mode, c.filterShown, true);
        EXPECT_EQ(m.userCount, c.userCount);
        EXPECT_EQ(m.exerciseBar, c.exerciseBar);
        EXPECT_EQ(m.userSelect, c.userSelect);
        EXPECT_EQ(m.userEdit, c.userEdit);
        EXPECT_EQ(m.lowerPane, c.lowerPane);
        EXPECT_EQ(m.resultColumns, c.resultColumns);
        EXPECT_EQ(m.captionId, c.caption);
    }
    EXPECT_FALSE(ApplyModeTable(1, true, false).infoPanel);

    // client 600, tools 30, status 24, splitter 6
    EXPECT_EQ(SplitterTopFromPercent(50, 600, 30, 24, 6), 300);
    EXPECT_EQ(SplitterTopFromPercent(1, 600, 30, 24, 6), 40);     // at least 40 pixels
    // The upper limit is 600 - 24 - 6 = 570, leaving room for the splitter itself above the status
    // bar.
    EXPECT_EQ(SplitterTopFromPercent(100, 600, 30, 24, 6), 570);   // never under the status bar
    // Clamping a position stops at the tool height of 30, whereas a position worked out from a
    // percentage keeps at least 40.
    EXPECT_EQ(ClampSplitterTop(5, 600, 30, 24, 6), 30);           // never over the tool area
    EXPECT_EQ(ClampSplitterTop(700, 600, 30, 24, 6), 570);
}

}  // namespace
