/*
 * Tests login, searches and the removal of profiles against two saved users: anna, a local one,
 * and bert, who also belongs to the cloud account "school". The fixture saves both and then
 * empties the list, so a test either lets the store find them on disk or calls LoadAllUsers first.
 * Ids come from the counter of the fake services, which makes anna 1 and bert 2, and further users
 * follow from 3. Expected ids, file names and list positions all rest on that order.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "core/streams.h"

#include "core/tests/fake_dialog_host.h"
#include "core/tests/user_fixtures.h"
#include "core/userstore.h"

namespace {

class LoginTest : public UserStoreFixture {
protected:
    // The base constructor has already connected the fake services, which saving needs to number
    // the users.
    LoginTest()
    {
        Add("anna", "Geheim1", "", "");
        Add("bert", "pw", "school", "bert.c");
        store.ClearUsers();
    }

    void Add(const std::string& name, const std::string& pw, const std::string& account, const std::string& cloudName)
    {
        auto u = tUserInfo::CreateWithDetails(true);
        u->SetUserName(name);
        u->SetPassword(pw);
        u->SetCloudAccount(account);
        u->SetCloudUsername(cloudName);
        // Differs from the local password, so a test can tell which of the two a login compared.
        u->SetCloudPassword("cloud-" + pw);
        u->SetOption(uoEnableCloudSync, !account.empty());
        EXPECT_TRUE(store.SaveUser(*store.AddUser(std::move(u))));
    }
};

TEST_F(LoginTest, LocalPasswords)
{
    struct Case {
        const char* name;
        const char* password;
        bool ok;
    };
    // The name is compared without regard to case, the password with it.
    const Case cases[] = {{"anna", "Geheim1", true}, {"ANNA", "Geheim1", true}, {"Anna", "geheim1", false},
                          {"anna", "", false},       {"nobody", "x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string("/") + c.password);
        EXPECT_EQ(store.Login("", c.name, true, c.password), c.ok);
        // The third case follows two good logins, so a failed login must also clear the current
        // user.
        EXPECT_EQ(store.CurrentUser() != nullptr, c.ok);
    }
    EXPECT_EQ(store.Count(), 1);   // logging in twice keeps one object
    ASSERT_TRUE(store.Login("", "anna", true, "Geheim1"));
    EXPECT_EQ(store.Count(), 1);
    EXPECT_TRUE(store.CurrentUser()->DetailsLoaded);
    // The profile holds a salted hash, never the password.
    tMemoryStream profile;
    ASSERT_TRUE(profile.LoadFromFile(store.GetUserFileName(1)));
    // A fresh object shows what is in the file, not what the store holds in memory.
    tUserInfo read;
    ASSERT_TRUE(read.ReadXml(false, profile, true));
    EXPECT_TRUE(Passwords::IsHash(read.password));
    EXPECT_EQ(read.password.find("Geheim1"), std::string::npos);
}

TEST_F(LoginTest, CloudLoginComparesCloudPassword)
{
    // "pw" is bert's local password and must not open the cloud login.
    EXPECT_FALSE(store.Login("school", "bert.c", true, "pw"));
    EXPECT_TRUE(store.Login("SCHOOL", "Bert.C", true, "cloud-pw"));
    EXPECT_EQ(store.CurrentUser()->userID, 2);
    EXPECT_TRUE(store.IsCloudSyncActive());
}

TEST_F(LoginTest, InMemorySearches)
{
    store.LoadAllUsers();
    // Never saved, so just the searches in memory can meet it. Its name equals anna's except for
    // case.
    tUserInfo* twin = store.AddUser(std::make_unique<tUserInfo>(9));
    twin->username = "ANNA";
    twin->cloudAccount = "school";
    EXPECT_EQ(store.FindUserByAccountAndName("", "anna", true), twin);   // the later one
    // Local mode: the account is ignored and the local name decides.
    EXPECT_EQ(store.FindUserByAccountAndName("school", "Anna", false), twin);
    ASSERT_TRUE(store.GetUser(1)->LoadDetails());   // bert, a cloud user: options are in the profile
    // Bert has cloud sync enabled, so names now mean cloud names: "bert.c" is found, while "anna"
    // is not, although two users have it as their local name.
    store.SetCurrentUser(store.GetUser(1));
    EXPECT_EQ(store.FindUserByName("bert.c", false), store.GetUser(1));
    EXPECT_EQ(store.FindUserByName("anna", false), nullptr);
}

TEST_F(LoginTest, OneLocalProfilePerCloudUser)
{
    EXPECT_TRUE(store.CheckCloudUserFree(2, "school", "bert.c"));   // its own profile
    // Profile 7 asks for a cloud user held by profile 2. Bert also has a local name, so his
    // profile is not given up.
    EXPECT_FALSE(store.CheckCloudUserFree(7, "school", "bert.c"));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "This cloud user already exists in another local profile");

    Add("", "x", "school", "cara");   // cloud-only profile, id 3
    // Unsent results protect even a profile without a local name.
    services.withUnsentResults = {3};
    EXPECT_FALSE(store.CheckCloudUserFree(7, "school", "cara"));
    EXPECT_EQ(host.boxes.back().message, "There are un-submitted results for this cloud user in another profile");
    services.withUnsentResults.clear();
    // A true result has a side effect here: profile 3 is deleted to free the cloud user, so the
    // search below finds nobody.
    EXPECT_TRUE(store.CheckCloudUserFree(7, "school", "cara"));
    std::unique_ptr<tUserInfo> found;
    EXPECT_EQ(store.FindUser("school", "cara", nullptr, &found), nullptr);
}

TEST_F(LoginTest, RemoveClassSavesOnlyChangedUsers)
{
    store.LoadAllUsers();
    store.GetUser(0)->LocalClasses.Add(4);
    ASSERT_TRUE(store.GetUser(0)->LoadDetails());
    ASSERT_TRUE(store.SaveUser(*store.GetUser(0)));
    // Bert is not in class 4, so an unchanged file time shows that his profile was not written
    // again.
    const auto before = std::filesystem::last_write_time(store.GetUserFileName(2));
    EXPECT_TRUE(store.RemoveClassFromUsers(4, 0));
    EXPECT_FALSE(store.GetUser(0)->LocalClasses.Contains(4));
    EXPECT_EQ(std::filesystem::last_write_time(store.GetUserFileName(2)), before);
    // Reloading shows that the removal reached the disk without a save by the test.
    store.ClearUsers();
    store.LoadAllUsers();
    EXPECT_FALSE(store.GetUser(0)->LocalClasses.Contains(4));
}

TEST_F(LoginTest, OtherUnsyncedProfilesOfTheAccountAreDeleted)
{
    Add("", "a", "school", "c1");       // id 3: same account, not synced -> deleted
    Add("", "b", "school", "c2");       // id 4: synced by the list merge -> kept
    Add("", "c", "elsewhere", "c3");    // id 5: another account -> kept
    store.ClearUsers();
    store.LoadAllUsers();
    ASSERT_EQ(store.Count(), 5);
    // Position 3 is the user with id 4. The mark is set after loading, on the object the store
    // will look at.
    store.GetUser(3)->ListSynced = true;
    ASSERT_TRUE(store.GetUser(1)->LoadDetails());
    // The current user sets the account to clean up and is kept itself, though it is not marked as
    // synced.
    store.SetCurrentUser(store.GetUser(1));   // bert of "school"
    store.DeleteOtherProfilesOfCloudUser();
    std::vector<std::int32_t> ids;
    for (int i = 0; i < store.Count(); ++i)
        ids.push_back(store.GetUser(i)->userID);
    // Only 3 goes: 1 has no cloud account, 2 is current, 4 is marked and 5 belongs to another
    // account.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 4, 5}));
    EXPECT_EQ(store.CurrentUser()->userID, 2);
}

}  // namespace
