/*
 * Checks how the report dialog's state is kept and how it becomes the data of a report. The
 * binding tests drive a filter and a set of controls from both sides: a change of the filter must
 * show in the controls, and a click must reach the filter and come back. The date and course tests
 * cover stored end dates and the search for a course row. The gather tests fill a store and a
 * class list, then turn the dialog's input into users, dates, exercises and label texts, or into a
 * result that tells why there is no report.
 */
#include "users/reportdialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/classes.h"
#include "core/programsettings.h"
#include "core/resultfilters.h"
#include "core/settingsaccess.h"
#include "core/tests/user_fixtures.h"
#include "platform/langtexts.h"
#include "users/studentoverview.h"

namespace {

using namespace Report;

int BoxOf(int exercise)
{
    // The box index is the exercise's position in the display order; a number that is not in that
    // order would give the size of the list.
    return static_cast<int>(std::find(kExerciseDisplayOrder.begin(), kExerciseDisplayOrder.end(), exercise) -
                            kExerciseDisplayOrder.begin());
}

class ReportBindingTest : public ::testing::Test {
protected:
    ReportBindingTest()
    {
        // The filter's destructor would otherwise write its values into the program settings,
        // which other tests read.
        filter.SaveOnDestroy = false;
        rows.classIds = {7, 9};
        rows.singleUserIds = {12, 5, 30};
        rows.courseLines = {"All", "Outside", "Courses", "Choir course", "Piano course"};
        binding = std::make_unique<tReportBinding>(filter, rows);
        // Plays the part of the widgets, which emit signals while they are being set. The two
        // calls go back into the binding from inside its own update; if they were handled, they
        // would flip box 0, reset the period and start another update from here.
        binding->ShowControls = [this](const tReportControls& c) {
            shown.push_back(c);
            // The widgets' own signals while they are set change nothing.
            binding->ExerciseBoxClick(0, !c.boxes[0]);
            binding->PeriodChange(0);
        };
        // Handlers are ignored until this is set, so it comes after the callback is in place.
        binding->Ready = true;
    }

    // Declared ahead of the filter, so the fixed day is in force while the filter is built and
    // until it is destroyed.
    DataAxs::ScopedResultFilterToday today{46000.0};
    tResultFilters filter;
    tReportRows rows;
    std::unique_ptr<tReportBinding> binding;
    std::vector<tReportControls> shown;
};

TEST_F(ReportBindingTest, FilterAndControlsFollowEachOther)
{
    // Exercise 0 checks every box, exercise 7 only its own with the All box grayed.
    filter.SetSingleExercise(7);
    ASSERT_FALSE(shown.empty());
    // 0 is unchecked, 1 checked and 2 grayed, which stands for some boxes but not all.
    EXPECT_EQ(binding->Controls().allState, 2);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(binding->Controls().boxes[static_cast<std::size_t>(i)], i == BoxOf(7)) << i;
    filter.SetSingleExercise(0);
    EXPECT_EQ(binding->Controls().allState, 1);
    EXPECT_EQ(std::count(binding->Controls().boxes.begin(), binding->Controls().boxes.end(), true), 14);

    // Checking the boxes one by one ends with All checked; unchecking all with All unchecked.
    binding->AllExercisesClick(0);
    EXPECT_EQ(filter.ExerciseMode, 0);
    for (int i = 0; i < 14; ++i) {
        binding->ExerciseBoxClick(i, true);
        // The state stays grayed through the first 13 boxes and becomes checked with the last,
        // index 13.
        EXPECT_EQ(binding->Controls().allState, i == 13 ? 1 : 2) << i;
        EXPECT_TRUE(filter.IsExerciseSelected(kExerciseDisplayOrder[static_cast<std::size_t>(i)]));
    }
    for (int i = 0; i < 14; ++i)
        binding->ExerciseBoxClick(i, false);
    EXPECT_EQ(binding->Controls().allState, 0);
    EXPECT_EQ(filter.ExerciseMode, 0);
    // Grayed without a selection of single exercises is not offered: the
    // click on the empty box ticks them all instead of doing nothing.
    binding->AllExercisesClick(2);
    EXPECT_EQ(filter.ExerciseMode, 1);
    binding->AllExercisesClick(0);
    EXPECT_EQ(filter.ExerciseMode, 0);

    // Users row 1 stores selector 10001 and shows row 1 again.
    binding->SelectUsersChange(1);
    EXPECT_EQ(filter.UserSelection, 10001);
    EXPECT_EQ(filter.FilterGroup, kGroupUserList);
    EXPECT_EQ(binding->Controls().usersRow, 1);
    binding->ClassChange(1);
    // UserSelection holds either a selector, 10000 plus the row, or a class id: class row 1 is the
    // second entry of classIds, 9. The users row is cleared to -1 because the two choices exclude
    // each other.
    EXPECT_EQ(filter.UserSelection, 9);
    EXPECT_EQ(binding->Controls().group, kGroupClass);
    EXPECT_EQ(binding->Controls().classRow, 1);
    EXPECT_EQ(binding->Controls().usersRow, -1);

    // A single-user row stands for its user whatever the store's order.
    binding->SingleUserChange(2);
    // Row 2 is looked up in singleUserIds {12, 5, 30}, which is in no numeric order, so the id
    // cannot be derived from the row.
    EXPECT_EQ(filter.SingleUserId, 30);
    EXPECT_EQ(filter.FilterGroup, kGroupSingleUser);
    EXPECT_EQ(binding->Controls().singleUserRow, 2);
    EXPECT_EQ(binding->Controls().group, kGroupSingleUser);

    // A course row stores its name and is found again by it.
    binding->CourseTypeChange(4);
    EXPECT_EQ(filter.CourseName, "Piano course");
    // Row 1 is one of the fixed lines and not a course, so the name stored by the call before must
    // be cleared.
    binding->CourseTypeChange(1);
    EXPECT_EQ(filter.CourseName, "");
    EXPECT_EQ(binding->Controls().courseRow, 1);

    // Custom dates switch the period to the range; the attempts box is the inverted byte.
    binding->DateChange(1, 45900);
    EXPECT_EQ(filter.GetPeriod(), 6);
    EXPECT_EQ(binding->Controls().from, 45900);
    EXPECT_EQ(binding->Controls().periodRow, 6);
    binding->ShowAllAttemptsClick(true);
    EXPECT_FALSE(filter.BestAttemptOnly);
    EXPECT_TRUE(binding->Controls().showAllAttempts);
}

TEST_F(ReportBindingTest, HandlersDoNothingWhileNotReady)
{
    // With Ready off, the three handlers must leave the filter alone; the values passed here are
    // the ones looked for below.
    binding->Ready = false;
    binding->SelectUsersChange(2);
    binding->PeriodChange(3);
    binding->FilterGroupClick(kGroupSingleUser);
    EXPECT_NE(filter.UserSelection, 10002);
    EXPECT_NE(filter.GetPeriod(), 3);
    EXPECT_NE(filter.FilterGroup, kGroupSingleUser);
}

// The report's period ends today when the stored end is "today" (-1), and a
// window closed today stores "today" again, not the date of this day.
TEST(ReportFilterDates, TheStoredTodayFollowsTheCalendar)
{
    const double today = DataAxs::Today();
    // The settings are global, so the whole record is copied here and put back on the last line.
    // The checks between are EXPECTs, which let the test run on to that line.
    const tProgramSettingsRec saved = ProgramSettingsRec;
    ProgramSettingsRec.SetDouble(kPsStatFilterEndDate, -1.0);
    {
        // The inner scope matters: the end date is written to the settings when the filter is
        // destroyed.
        tResultFilters filter;
        EXPECT_EQ(filter.DateTo, today);
        filter.DateTo = today + 0.5;   // a date picked today, with its time of day
    }
    EXPECT_EQ(ProgramSettingsRec.Double(kPsStatFilterEndDate), -1.0);
    {
        tResultFilters filter;
        filter.DateTo = today - 3;
    }
    // A day other than today is stored as its own date.
    EXPECT_EQ(ProgramSettingsRec.Double(kPsStatFilterEndDate), today - 3);
    tResultFilter window;
    window.CustomTo = today;
    window.SaveAsDefaults();
    EXPECT_EQ(ProgramSettingsRec.Double(kPsStatFilterEndDate), -1.0);
    ProgramSettingsRec = saved;
}

TEST(ReportControls, CourseRowFoundByNameOrFirstRow)
{
    DataAxs::ScopedResultFilterToday today{46000.0};
    tResultFilters f;
    f.SaveOnDestroy = false;
    tReportRows rows;
    rows.courseLines = {"All", "Outside", "Courses", "Piano course"};
    f.CourseType = 3;
    f.CourseName = "Piano course";
    EXPECT_EQ(ControlsFromFilter(f, rows).courseRow, 3);
    f.CourseName = "A course no longer met";
    // An unknown name falls back to row 0, "All", and not to row 2, the plain line for courses.
    EXPECT_EQ(ControlsFromFilter(f, rows).courseRow, 0);
}

class GatherTest : public UserStoreFixture {
protected:
    GatherTest()
    {
        teacher = Add("T", "Teach", 2);
        inClass = Add("A", "Alpha", 1);
        alone = Add("B", "Beta", 1);
        store.SetCurrentUser(teacher);
        // The global list points at a member of this fixture, so the destructor clears it before
        // the member goes away.
        SetClassList(&classes);
        tClassInfo record;
        record.SetName("Choir");
        record.SetIds(7, 0);
        EXPECT_TRUE(classes.SaveClassRecord(record));
        EXPECT_TRUE(classes.LoadFromFile());
        // The teacher and one student share class 7; the other student is in no class. The
        // expected user lists below all follow from this and from the access levels 2, 1 and 1.
        inClass->LocalClasses.Add(7);
        teacher->LocalClasses.Add(7);
        in.multiUser = true;
        // Tags from 10000 up are selectors, a smaller one is a class id: row 4 means class 7.
        in.usersRowTags = {10000, 10001, 10002, 10003, 7};
        in.today = 46000;
        in.controls.from = 45000;
        in.controls.to = 45100;
        for (std::size_t i = 0; i < 14; ++i)
            in.boxCaptions[i] = "Ex" + std::to_string(kExerciseDisplayOrder[i]);
    }
    ~GatherTest() override { SetClassList(nullptr); }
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
    std::vector<tUserInfo*> Users(const tReportData& data)
    {
        std::vector<tUserInfo*> users;
        for (const tReportUser& u : data.users)
            users.push_back(u.user);
        return users;
    }

    LangTexts::ScopedLangTexts texts;
    tClassList classes{folder.data};
    tUserInfo* teacher = nullptr;
    tUserInfo* inClass = nullptr;
    tUserInfo* alone = nullptr;
    tGatherInput in;
};

TEST_F(GatherTest, UserRowsReportWhatTheOverviewLists)
{
    struct Case {
        int row;
        std::vector<tUserInfo*> users;
    };
    // In order: everybody, the level 1 users, the level 2 user, the user without a class, the
    // members of class 7, and no row at all, which counts as everybody.
    const std::vector<Case> cases = {
        {0, {inClass, alone, teacher}}, {1, {inClass, alone}},    {2, {teacher}},
        {3, {alone}},                   {4, {inClass, teacher}}, {-1, {inClass, alone, teacher}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        in.controls.usersRow = c.row;
        in.usersText = "Row";
        tReportData data;
        ASSERT_EQ(GatherReportData(in, data), tGatherResult::Ready);
        std::vector<tUserInfo*> got = Users(data);
        std::vector<tUserInfo*> want = c.users;
        // The lists are compared as sets, because the order of the users is not under test here.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        EXPECT_EQ(data.labels["QRlabel_Users"], "Row (" + std::to_string(c.users.size()) + ")");
    }
}

TEST_F(GatherTest, SingleUserAndClassNeedAChoice)
{
    // A teacher's single-user report without a chosen user asks for one (4108).
    in.controls.group = kGroupSingleUser;
    tReportData data;
    EXPECT_EQ(GatherReportData(in, data), tGatherResult::ChooseUser);
    in.singleUser = alone;
    in.singleUserText = "Beta, B";
    ASSERT_EQ(GatherReportData(in, data), tGatherResult::Ready);
    EXPECT_EQ(Users(data), std::vector<tUserInfo*>{alone});
    EXPECT_EQ(data.labels["QRlabel_Users"], "Beta, B");

    // Class grouping without a class: nothing, silently; with one its users.
    in.controls.group = kGroupClass;
    EXPECT_EQ(GatherReportData(in, data), tGatherResult::NoClass);
    in.cls = classes.FindByID(7);
    in.classText = "Choir";
    ASSERT_EQ(GatherReportData(in, data), tGatherResult::Ready);
    EXPECT_EQ(data.users.size(), 2u);
    EXPECT_EQ(data.labels["QRlabel_Users"], "Choir (2)");

    // A student's report: the logged-in user, no users line.
    store.SetCurrentUser(alone);
    in.multiUser = false;
    ASSERT_EQ(GatherReportData(in, data), tGatherResult::Ready);
    EXPECT_EQ(Users(data), std::vector<tUserInfo*>{alone});
    EXPECT_EQ(data.labels["QRlabel_Users"], "");
}

TEST_F(GatherTest, PeriodAndExercises)
{
    // The boxes are in display order, so exercise 7 has to be translated to its box first.
    in.controls.boxes[static_cast<std::size_t>(BoxOf(7))] = true;
    tReportData data;
    ASSERT_EQ(GatherReportData(in, data), tGatherResult::Ready);
    EXPECT_EQ(data.dateFrom, 45000);
    EXPECT_EQ(data.dateTo, 45100);
    EXPECT_EQ(data.exercises, std::vector<int>{7});
    // With exactly one exercise its name goes into the page header; the second box below turns
    // that off.
    EXPECT_EQ(data.labels["QRlabel_ExTitleHeaderEnabled"], "TRUE");
    EXPECT_EQ(data.labels["QRlabel_ExTitleHeader"], "Ex7");

    // The whole period is 1.0 .. today whatever the pickers show.
    in.wholePeriod = true;
    in.controls.boxes[static_cast<std::size_t>(BoxOf(2))] = true;
    ASSERT_EQ(GatherReportData(in, data), tGatherResult::Ready);
    EXPECT_EQ(data.dateFrom, 1.0);
    EXPECT_EQ(data.dateTo, 46000);
    EXPECT_EQ(data.exercises, (std::vector<int>{2, 7}));
    EXPECT_EQ(data.labels["QRlabel_ExTitleHeaderEnabled"], "FALSE");
    EXPECT_NE(data.labels["QRLabel_ResultSelection"].find(LangText(6015)), std::string::npos);
}

}  // namespace
