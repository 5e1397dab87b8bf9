#include "users/deleteresults.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/classes.h"
#include "core/datelocale.h"
#include "core/results.h"
#include "core/tests/user_fixtures.h"
#include "core/userlists.h"
#include "platform/langtexts.h"

namespace {

using namespace DelResult;

class FakeDeleteHost : public IDeleteHost {
public:
    bool teacherForms = true;
    bool overviewVisible = true;
    int rows = 1;
    int top = 1, bottom = 1;
    tUserFilteredList list;
    bool realFiles = false;
    std::vector<std::pair<std::int32_t, double>> deletes;
    std::vector<std::vector<std::string>> sent;
    std::vector<double> sentTimes;
    std::vector<std::int32_t> reloads;

    bool TeacherFormsCreated() const override { return teacherForms; }
    bool OverviewVisible() const override { return overviewVisible; }
    int OverviewListedRows() const override { return rows; }
    int SelectionTop() const override { return top; }
    int SelectionBottom() const override { return bottom; }
    tUserFilteredList* UserFilteredList() override { return &list; }
    std::string DeleteActionCaption() const override { return "Delete results"; }
    std::string AllUsersCaption() const override { return "All users"; }
    bool DeleteResultsBefore(const std::vector<std::string>& names, bool, double localTimeTo) override
    {
        sent.push_back(names);
        sentTimes.push_back(localTimeTo);
        return !names.empty();
    }
    bool DeleteResultsUpTo(std::int32_t id, double cut, int& removed) override
    {
        deletes.emplace_back(id, cut);
        if (realFiles)
            return IDeleteHost::DeleteResultsUpTo(id, cut, removed);
        removed = 2;
        return true;
    }
    void ReloadResults(std::int32_t id) override { reloads.push_back(id); }
};

class DeleteResultsTest : public UserStoreFixture {
protected:
    DeleteResultsTest()
    {
        texts.Texts().Set(kTxtDeleted, "%d deleted");
        texts.Texts().Set(kTxtOneUser, "Only %s");
        teacher = Add("TEACH", 2, "t.cloud");
        anna = Add("ANNA", 1, "anna");
        ben = Add("BEN", 5, "ben");
        store.SetCurrentUser(teacher);
        del.list.Add("Anna", anna);
        del.list.Add("Ben", ben);
        del.list.Add("Teach", teacher);
        del.rows = 3;
        classes.LoadFromFile();
        SetClassList(&classes);
    }
    ~DeleteResultsTest() override { SetClassList(nullptr); }

    tUserInfo* Add(const std::string& name, std::uint8_t level, const std::string& cloud)
    {
        auto user = tUserInfo::CreateWithDetails(true);
        user->username = name;
        user->firstname = name;
        user->lastname = "X";
        user->access = level;
        user->cloudaccess = level;
        user->cloudUsername = cloud;
        tUserInfo* listed = store.AddUser(std::move(user));
        EXPECT_TRUE(listed->Save());
        return listed;
    }
    std::vector<std::int32_t> DeletedIds() const
    {
        std::vector<std::int32_t> ids;
        for (const auto& d : del.deletes)
            ids.push_back(d.first);
        return ids;
    }

    LangTexts::ScopedLangTexts texts;
    tClassList classes{folder.data};
    FakeDeleteHost del;
    tDeleteDialog dialog{del};
    tUserInfo* teacher = nullptr;
    tUserInfo* anna = nullptr;
    tUserInfo* ben = nullptr;
    const std::string day = DateLocale::DateToLocalText(46000.0);
};

TEST_F(DeleteResultsTest, ModesAndSelectionsChooseUsersAndNames)
{
    struct Case {
        const char* name;
        int top, bottom;
        bool cloud;
        tMode expectMode;
        std::vector<int> ids;              // indexes into users
        std::vector<std::string> names;    // sent to the service
        std::size_t boxes;
    };
    const Case cases[] = {
        {"one row: that user", 1, 1, true, tMode::User, {1}, {"anna"}, 1},
        {"two rows selected", 1, 2, true, tMode::SelectedUsers, {1, 2}, {"anna", "ben"}, 1},
        {"a teacher's row only", 3, 3, true, tMode::User, {0}, {"t.cloud"}, 1},
        {"selection of a teacher only", 3, 4, true, tMode::SelectedUsers, {0}, {}, 0},
        {"local only", 1, 2, false, tMode::SelectedUsers, {1, 2}, {}, 1},
    };
    tUserInfo* users[] = {teacher, anna, ben};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        del.deletes.clear();
        del.sent.clear();
        host.boxes.clear();
        store.CloudFlag = false;
        del.top = c.top;
        del.bottom = c.bottom;
        tUserInfo* shown = c.top == 3 ? teacher : anna;
        teacher->SetOption(uoEnableCloudSync, c.cloud);
        const tDeleteLayout& layout = dialog.Prepare(shown, nullptr, true);
        EXPECT_TRUE(layout.deleteForVisible);
        EXPECT_EQ(layout.checked, c.expectMode);
        EXPECT_FALSE(layout.classEnabled);
        EXPECT_TRUE(layout.allUsersEnabled);
        dialog.DeleteClick(day);
        std::vector<std::int32_t> expected;
        for (int i : c.ids)
            expected.push_back(users[i]->userID);
        EXPECT_EQ(DeletedIds(), expected);
        if (c.cloud) {
            ASSERT_EQ(del.sent.size(), 1u);
            EXPECT_EQ(del.sent[0], c.names);
            EXPECT_DOUBLE_EQ(del.sentTimes[0], 46000.0);
        } else {
            EXPECT_TRUE(del.sent.empty());
        }
        EXPECT_EQ(host.boxes.size(), c.boxes);
        EXPECT_TRUE(dialog.ResultsDeleted());
        for (const auto& d : del.deletes)
            EXPECT_DOUBLE_EQ(d.second, 45999.0);
    }
}

TEST_F(DeleteResultsTest, AllUsersUsesOnlyListedRows)
{
    del.top = 1;
    del.bottom = 1;
    del.rows = 5;   // more rows than the list holds
    dialog.Prepare(anna, nullptr, true);
    dialog.SetMode(tMode::AllUsers);
    EXPECT_EQ(dialog.DeleteClick(day), 6);
    EXPECT_EQ(DeletedIds(), (std::vector<std::int32_t>{anna->userID, ben->userID, teacher->userID}));

    del.deletes.clear();
    del.list.Clear();
    del.rows = 1;   // an empty grid still has one row
    dialog.Prepare(anna, nullptr, true);
    dialog.SetMode(tMode::AllUsers);
    EXPECT_EQ(dialog.DeleteClick(day), 0);
    EXPECT_TRUE(del.deletes.empty());
}

TEST_F(DeleteResultsTest, MainWindowDeletesOwnResultsAfterAnOverviewShowing)
{
    dialog.Prepare(anna, nullptr, true);
    dialog.SetMode(tMode::AllUsers);
    store.SetCurrentUser(anna);
    const tDeleteLayout& layout = dialog.Prepare(anna, nullptr, false);
    EXPECT_FALSE(layout.deleteForVisible);
    EXPECT_EQ(layout.checked, tMode::User);
    dialog.DeleteClick(day);
    EXPECT_EQ(DeletedIds(), std::vector<std::int32_t>{anna->userID});
    EXPECT_EQ(del.reloads, std::vector<std::int32_t>{anna->userID});

    // A student reaching the overview's modes changes nothing.
    del.deletes.clear();
    dialog.Prepare(anna, nullptr, true);
    dialog.SetMode(tMode::AllUsers);
    EXPECT_EQ(dialog.DeleteClick(day), 0);
    EXPECT_TRUE(del.deletes.empty());
}

TEST_F(DeleteResultsTest, TheChosenDayStaysAndEachPressCountsItself)
{
    del.realFiles = true;
    for (double start : {45998.9, 45999.2, 45999.99, 46000.0, 46000.7, 46003.1}) {
        tResultInfo r;
        DataAxs::SetResultUserId(r.Header, anna->userID);
        r.Header.ExerciseType = 2;
        r.Header.StartTime = start;
        ASSERT_TRUE(tResultFileList::AppendToFile(r));
    }
    dialog.Prepare(anna, nullptr, false);
    EXPECT_EQ(dialog.DeleteClick(day), 3);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "3 deleted");
    EXPECT_EQ(dialog.DeleteClick(day), 0);
    EXPECT_EQ(host.boxes.back().message, "0 deleted");
    EXPECT_EQ(dialog.DeleteClick(DateLocale::DateToLocalText(46001.0)), 2);

    tResultFileList left;
    ASSERT_TRUE(left.LoadUser(anna->userID));
    ASSERT_EQ(left.Count(), 1);
    EXPECT_DOUBLE_EQ(left.GetResult(0)->Header.StartTime, 46003.1);
}

// A student deletes her own results: course results stay unless her
// teacher allows her to delete them, and the box says why they stayed.
TEST_F(DeleteResultsTest, AStudentWithoutTheRightKeepsHerCourseResultsAndIsTold)
{
    del.realFiles = true;
    texts.Texts().Set(kTxtCourseResultsKept, "course results kept");
    store.SetCurrentUser(anna);
    const auto write = [&] {
        for (const int lesson : {0, 2, 0, 3}) {
            tResultInfo r;
            DataAxs::SetResultUserId(r.Header, anna->userID);
            r.Header.ExerciseType = 1;
            r.Header.StartTime = 45990.5;
            r.Header.LessonNumber = static_cast<std::uint16_t>(lesson);
            ASSERT_TRUE(tResultFileList::AppendToFile(r));
        }
    };
    struct Case {
        bool right;
        int deleted;
        std::size_t left;
        std::string details;
    };
    for (const Case& c : {Case{false, 2, 2, "course results kept"}, Case{true, 4, 0, ""}}) {
        anna->SetOption(uoAllowDeleteTutorResults, c.right);
        write();
        host.boxes.clear();
        dialog.Prepare(anna, nullptr, false);
        EXPECT_EQ(dialog.DeleteClick(day), c.deleted) << c.right;
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].message, std::to_string(c.deleted) + " deleted");
        EXPECT_EQ(host.boxes[0].details, c.details);
        tResultFileList left;
        ASSERT_TRUE(left.LoadUser(anna->userID));
        EXPECT_EQ(static_cast<std::size_t>(left.Count()), c.left);
        for (int i = 0; i < left.Count(); ++i)
            EXPECT_TRUE(left.GetResult(i)->HasLesson());
        // Start the next case from an empty file.
        int removed = 0;
        ASSERT_TRUE(tResultFileList::DeleteResultsUpTo(anna->userID, 46100.0, removed));
    }
}

TEST_F(DeleteResultsTest, BadDateIsReportedAndDeletesNothing)
{
    dialog.Prepare(anna, nullptr, false);
    EXPECT_EQ(dialog.DeleteClick("not a date"), 0);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "Date format error");
    EXPECT_TRUE(del.deletes.empty());
    EXPECT_FALSE(dialog.ResultsDeleted());
}

TEST(DeleteDialogGeometry, DateGroupMovesUpWithoutTheUsersGroup)
{
    const tDeleteGeometry full = LayoutDialog(true, 8, 120, 90, 25);
    const tDeleteGeometry brief = LayoutDialog(false, 8, 120, 90, 25);
    EXPECT_EQ(full.dateTop, 144);
    EXPECT_EQ(brief.dateTop, 8);
    EXPECT_EQ(brief.clientHeight, 8 + 90 + 8 + 25 + 8);
    EXPECT_EQ(full.clientHeight - brief.clientHeight, 136);
    EXPECT_EQ(brief.closeTop, brief.clientHeight - 33);
}

}  // namespace
