// Assigning a course to users of the overview's grid, locally and against
// the test service.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/userlists.h"
#include "users/studentoverviewgrid.h"
#include "users/tests/cloudfixture.h"

namespace {

using UserList::AssignCourse;

// Sets up a teacher with access level 2 and two students at level 1, who stand in rows 0 and 1 of
// the list. The tests pass those row numbers as the range.
class AssignCourseTest : public CloudStoreTest {
protected:
    AssignCourseTest()
    {
        // The factory captures this, so the destructor has to take it out again before the fixture
        // is gone.
        CloudProgress::SetFactory([this](CloudProgress::tKind) { return std::make_unique<ProbeProgress>(onWaiting); });
        anna = AddCloud("anna", "Anna");
        ben = AddCloud("ben", "Ben");
        // In cloud mode the service's access level counts.
        teacher->SetCloudAccess(2);
        anna->SetCloudAccess(1);
        ben->SetCloudAccess(1);
        cloud.users["anna"].fields = "<firstname>Anna</firstname>";
        cloud.users["ben"].fields = "<firstname>Ben</firstname>";
        list.Add("Anna", anna);
        list.Add("Ben", ben);
    }
    ~AssignCourseTest() override { CloudProgress::SetFactory(nullptr); }

    // Stands in for the course chooser. It records the path it was offered before deciding, so
    // offered counts cancelled calls too; an empty chosen plays the cancel.
    std::function<bool(std::string&)> Chooser(const std::string& chosen)
    {
        return [this, chosen](std::string& path) {
            offered.push_back(path);
            if (chosen.empty())
                return false;
            path = chosen;
            return true;
        };
    }
    // Switches cloud sync off for all three users, so that AssignCourse takes its local path and
    // the request log can be expected to stay empty.
    void LocalOnly()
    {
        for (tUserInfo* user : {teacher, anna, ben})
            user->SetOption(uoEnableCloudSync, false);
    }

    std::function<void(ProbeProgress&)> onWaiting;
    tUserInfo* anna = nullptr;
    tUserInfo* ben = nullptr;
    tUserFilteredList list;
    std::vector<std::string> offered;
};

}  // namespace

TEST_F(AssignCourseTest, ChosenCourseGoesToTheRangeAndClearingAsksFirst)
{
    LocalOnly();
    const std::string course = folder.root + "scales.tut";
    {
        std::FILE* f = std::fopen(course.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    // Cancelled chooser: nothing changes.
    EXPECT_FALSE(AssignCourse(false, list, 0, 1, Chooser("")));
    EXPECT_TRUE(anna->CurrentMode.TeacherQueuePath.empty());
    // The range 1 to 1 holds only Ben, so Anna's path must stay empty.
    EXPECT_TRUE(AssignCourse(false, list, 1, 1, Chooser(course)));
    EXPECT_TRUE(anna->CurrentMode.TeacherQueuePath.empty());
    EXPECT_EQ(ben->CurrentMode.TeacherQueuePath, course);
    // The chooser starts from the course already queued in the range.
    EXPECT_TRUE(AssignCourse(false, list, 0, 1, Chooser(course)));
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[1], "");
    // Anna in row 0 had no course yet, so this offer came from Ben in row 1: the search goes on
    // past users without one.
    EXPECT_EQ(offered[2], course);
    EXPECT_EQ(anna->CurrentMode.TeacherQueuePath, course);
    // Stored in the profiles.
    ASSERT_TRUE(anna->LoadDetails());
    EXPECT_EQ(anna->CurrentMode.TeacherQueuePath, course);

    // One answer for each clear call: the No must leave Ben's course in place, the Yes must empty
    // both paths.
    host.answers = {DialogHelpers::idNo, DialogHelpers::idYes};
    EXPECT_FALSE(AssignCourse(true, list, 0, 1, Chooser(course)));
    EXPECT_EQ(ben->CurrentMode.TeacherQueuePath, course);
    EXPECT_TRUE(AssignCourse(true, list, 0, 1, Chooser(course)));
    EXPECT_TRUE(anna->CurrentMode.TeacherQueuePath.empty());
    EXPECT_TRUE(ben->CurrentMode.TeacherQueuePath.empty());
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0].flags, 0x24);
    EXPECT_EQ(offered.size(), 3u);   // clearing never shows the chooser
    EXPECT_TRUE(cloud.log.empty());

    // A student who reaches the command changes nothing.
    store.SetCurrentUser(anna);
    // The access check comes before the question and the chooser, so the counts of 2 boxes and 3
    // offers do not move.
    EXPECT_FALSE(AssignCourse(true, list, 0, 1, Chooser(course)));
    EXPECT_FALSE(AssignCourse(false, list, 0, 1, Chooser(course)));
    EXPECT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(offered.size(), 3u);
}

TEST_F(AssignCourseTest, CloudUploadsTheUsersAndDownloadsAfterAFailedUpload)
{
    // Clearing asks a single question, so one Yes is enough. The chooser is not called on this
    // path.
    host.answers = {DialogHelpers::idYes};
    EXPECT_TRUE(AssignCourse(true, list, 0, 1, Chooser("")));
    // One upload for each of the two users, and no download, because nothing was refused.
    EXPECT_EQ(cloud.Logged("edituser").size(), 2u);
    EXPECT_TRUE(cloud.Logged("getuser").empty());

    // Emptied so that the checks below see only the requests of the second call.
    cloud.log.clear();
    cloud.forcedErrors["edituser"] = "150";
    host.answers = {DialogHelpers::idYes};
    // Still true although the uploads fail, since the users were changed locally before anything
    // was sent.
    EXPECT_TRUE(AssignCourse(true, list, 0, 1, Chooser("")));
    // Only asks for at least one upload, leaving open how many are tried once errors come back.
    EXPECT_FALSE(cloud.Logged("edituser").empty());
    std::vector<std::string> fetched;
    for (const FakeCloud::tLoggedRequest& r : cloud.Logged("getuser"))
        fetched.push_back(r.body);
    // Both users are fetched again.
    EXPECT_EQ(fetched.size(), 2u);
}
