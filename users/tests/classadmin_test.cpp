/*
 * Exercises the class maintenance form without a window, against the loopback service or a local
 * data folder. A test fills the service and the class list, calls FormShow, then acts through the
 * form's methods and reads State or Selected. In cloud mode a change is sent as a request, so a
 * test waits until the state is idle again before it checks the outcome. Two tests first call
 * GoLocal, where changes go to the class list and the user files instead.
 */
#include "users/classadmin.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/classes.h"
#include "core/commonoptions.h"
#include "users/tests/cloudfixture.h"

namespace {

using namespace ClassAdmin;

class ClassAdminTest : public CloudStoreTest {
protected:
    ClassAdminTest() { SetClassList(&classes); }
    // Runs before the members are destroyed, so the global pointer is cleared while classes still
    // exists.
    ~ClassAdminTest() override { SetClassList(nullptr); }

    void AddClass(const std::string& name, std::int32_t local, std::int32_t cloudId, const std::string& path = {})
    {
        tClassInfo record;
        record.SetName(name);
        record.SetIds(local, cloudId);
        (void)record.SetCoursePath(path);
        ASSERT_TRUE(classes.SaveClassRecord(record));
    }
    void GoLocal()
    {
        // AddCloud set just the cloud user name, so the local one is filled in here.
        teacher->SetOption(uoEnableCloudSync, false);
        teacher->username = "TEACH";
    }

    // Declared ahead of admin, which is constructed from it.
    tClassList classes{folder.data};
    std::vector<std::string> chosen = {"$$COMMON$$/Stdtut_en.tut"};
    // The chooser stands in for a file dialog: it reads chosen at call time, so a test can change
    // it later, and an empty list means cancelled.
    tClassMaintenance admin{classes, [this](std::string& path) {
                                if (chosen.empty())
                                    return false;
                                path = chosen.front();
                                return true;
                            }};
};

TEST_F(ClassAdminTest, CloudClassesChangeOnlyTheirAssignment)
{
    cloud.classes.push_back({12, "Choir", ""});
    AddClass("Choir", 0, 12);
    admin.FormShow();
    const tClassAdminState& s = admin.State();
    EXPECT_TRUE(s.cloud);
    EXPECT_FALSE(s.newVisible || s.deleteVisible || s.addRemoveVisible || s.renameVisible);
    ASSERT_EQ(s.classNames, std::vector<std::string>{"Choir"});
    EXPECT_FALSE(admin.NewClass("New class"));
    admin.Rename("Other");
    EXPECT_EQ(admin.Selected()->GetName(), "Choir");

    chosen = {"/somewhere/Jazz.tut"};
    admin.ChangeAssignment();
    // The request is out and its reply not yet delivered, so the form is busy.
    EXPECT_FALSE(admin.State().idle);
    EXPECT_EQ(admin.State().closeTextId, 93);
    ASSERT_TRUE(WaitUntil([&] { return admin.State().idle; }));
    // The folder of the chosen file is dropped: /somewhere/Jazz.tut becomes Jazz.tut in the cache
    // folder, and the service gets the bare name.
    EXPECT_EQ(admin.Selected()->GetCoursePath(), "$$CLOUDCACHE$$/Jazz.tut");
    ASSERT_EQ(cloud.Logged("editclass").size(), 1u);
    EXPECT_NE(cloud.Logged("editclass")[0].body.find("<courseTeacherQueue>Jazz.tut</courseTeacherQueue>"),
              std::string::npos);

    host.answers = {DialogHelpers::idYes};
    admin.ClearAssignment();
    ASSERT_TRUE(WaitUntil([&] { return admin.State().idle; }));
    const std::string body = cloud.Logged("editclass").back().body;
    // An empty element may be written in either of two forms, and both clear the assignment.
    EXPECT_TRUE(body.find("<courseTeacherQueue></courseTeacherQueue>") != std::string::npos ||
                body.find("<courseTeacherQueue/>") != std::string::npos)
        << body;
    EXPECT_EQ(admin.Selected()->GetCoursePath(), "");
}

TEST_F(ClassAdminTest, FailedEditRestoresNameAndPathAndUnsafeNamesGiveNoPath)
{
    cloud.classes.push_back({12, "Choir", ""});
    AddClass("Choir", 0, 12, "$$CLOUDCACHE$$/Old.tut");
    admin.FormShow();
    cloud.forcedErrors["editclass"] = "500";
    chosen = {"/x/New.tut"};
    admin.ChangeAssignment();
    ASSERT_TRUE(WaitUntil([&] { return admin.State().idle; }));
    // The service refused the change, so the form goes back from New.tut to the path it had
    // before.
    EXPECT_EQ(admin.Selected()->GetCoursePath(), "$$CLOUDCACHE$$/Old.tut");
    EXPECT_EQ(admin.Selected()->GetName(), "Choir");
    EXPECT_FALSE(host.boxes.empty());

    // Fed straight into the handler: a name with a slash or a leading dot leaves the class with an
    // empty path.
    for (const char* queue : {"../../etc/passwd", "a/b.tut", ".hidden"}) {
        SCOPED_TRACE(queue);
        admin.OnCloudClassEdited({{"Choir", 12, queue}});
        EXPECT_EQ(admin.Selected()->GetCoursePath(), "");
    }
    admin.OnCloudClassEdited({{"Choir", 12, "Fine.tut"}});
    EXPECT_EQ(admin.Selected()->GetCoursePath(), "$$CLOUDCACHE$$/Fine.tut");
}

TEST_F(ClassAdminTest, LocalNewRenameAndDeleteOfTheLastClass)
{
    GoLocal();
    ASSERT_FALSE(store.IsCloudSyncActive());
    admin.FormShow();
    EXPECT_FALSE(admin.State().classControlsEnabled);
    ASSERT_TRUE(admin.NewClass("New class"));
    EXPECT_EQ(admin.State().className, "New class");
    EXPECT_TRUE(admin.State().classControlsEnabled);
    // An empty name is ignored and the old one stays.
    admin.Rename("");
    EXPECT_EQ(admin.State().className, "New class");
    admin.Rename("Strings");
    admin.Close();
    // The list is checked after Close, which ends the editing; the class must carry its last name,
    // Strings.
    ASSERT_EQ(classes.Count(), 1);
    EXPECT_EQ(classes.Name(0), "Strings");

    admin.FormShow();
    host.answers = {DialogHelpers::idYes};
    admin.DeleteSelected();
    EXPECT_FALSE(admin.State().classControlsEnabled);
    EXPECT_TRUE(admin.State().classNames.empty());
    admin.Close();
    EXPECT_EQ(classes.Count(), 0);
}

TEST_F(ClassAdminTest, EnrolmentSavesUsersAndNamesTheUnsaved)
{
    GoLocal();
    texts.Texts().Set(kTxtNotSaved, "Not saved: %s");
    AddClass("Choir", 5, 0);
    ASSERT_TRUE(classes.LoadFromFile());
    const tClassInfo& choir = *classes.GetClass(0);
    auto student = [&](const std::string& name) {
        auto made = tUserInfo::CreateWithDetails(true);
        made->username = name;
        made->firstname = name;
        made->lastname = "L";
        tUserInfo* user = store.AddUser(std::move(made));
        EXPECT_TRUE(user->Save());
        return user;
    };
    tUserInfo* a = student("A");
    tUserInfo* b = student("B");
    // Drops the display texts and keeps the order, so the lists can be compared by user.
    auto names = [](const std::vector<std::pair<std::string, tUserInfo*>>& lines) {
        std::vector<tUserInfo*> users;
        for (const auto& line : lines)
            users.push_back(line.second);
        return users;
    };
    EXPECT_EQ(names(StudentsNotInClass(store, choir)), (std::vector<tUserInfo*>{a, b}));   // no teacher
    ChangeEnrolment({a, b}, choir, true);
    EXPECT_TRUE(StudentsNotInClass(store, choir).empty());
    EXPECT_EQ(names(UsersInClass(store, choir)), (std::vector<tUserInfo*>{a, b}));

    teacher->LocalClasses.Add(5);
    EXPECT_EQ(UsersInClass(store, choir).size(), 3u);   // a teacher in the class is listed on the right

    // A user whose file cannot be written keeps the change in memory.
    services.nextId = 0;   // no new user ID: the store cannot write it
    tUserInfo lost(-1);
    lost.firstname = "Lost";
    lost.lastname = "User";
    lost.DetailsLoaded = true;
    ChangeEnrolment({&lost}, choir, true);
    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(host.boxes.back().message, "Not saved: Lost User");
    EXPECT_TRUE(lost.LocalClasses.Contains(5));
}

}  // namespace
