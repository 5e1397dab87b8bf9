// The rights check of the shared profiles and the online password kept by
// the system account, as two accounts of one computer meet them.
#include "core/accountstore.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tests/test_account.h"
#include "core/tests/user_fixtures.h"
#include "core/userprofile.h"
#include "platform/shellcmd.h"

namespace {

// The folder of one system account, made the current one for its lifetime.
class tAccount {
public:
    tAccount(const std::string& folder, bool administrator) : m_previous(AccountStore::Folder())
    {
        AccountStore::SetFolder(folder);
        if (administrator)
            EXPECT_TRUE(AccountStore::CreateRightsKey());
    }
    ~tAccount() { AccountStore::SetFolder(m_previous); }

private:
    std::string m_previous;
};

class RightsCheck : public UserStoreFixture {
protected:
    // A user saved by the account in use; its id.
    std::int32_t SaveUser(const char* name, std::uint8_t level)
    {
        tUserInfo* user = store.AddUser(tUserInfo::CreateWithDetails(true));
        user->SetUserName(name);
        user->SetPassword("pw");
        user->access = level;
        EXPECT_TRUE(user->Save());
        return user->userID;
    }
    // The level the user logs in with, the store read afresh.
    int LoginLevel(const char* name)
    {
        store.ClearUsers();
        store.SetCurrentUser(nullptr);
        host.boxes.clear();
        if (!store.Login("", name, true, "pw"))
            return -1;
        return store.CurrentUser()->access;
    }
    std::string ProfileText(std::int32_t id)
    {
        const std::string sealed = ReadText(store.GetUserFileName(id));
        std::string text;
        EXPECT_TRUE(UserProfile::DecodeCompact({sealed.begin(), sealed.end()}, DataAxs::kDefaultUserFileKey, text));
        return text;
    }
    void WriteProfileText(std::int32_t id, const std::string& text)
    {
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(UserProfile::EncodeCompact(text, DataAxs::kDefaultUserFileKey, bytes));
        WriteText(store.GetUserFileName(id), std::string(bytes.begin(), bytes.end()));
    }
    static void Replace(std::string& text, const std::string& from, const std::string& to)
    {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }

    TempFolder accounts{"accounts"};
    tPolkit refused{1};
    ShellCmd::ScopedRunner polkit{refused};
};

}  // namespace

// Levels set by the administrator's account hold there; the same profile
// on an account that was never granted the right logs in as a student,
// says so, and is written back with what it held, so the teacher keeps
// her rights where they are confirmed.
TEST_F(RightsCheck, ConfirmedWhereSetLoweredElsewhereAndKeptInTheFile)
{
    std::int32_t teacher = 0;
    {
        tAccount admin(accounts.Path("admin/"), true);
        teacher = SaveUser("tina", 2);
        EXPECT_EQ(LoginLevel("tina"), 2);
        EXPECT_TRUE(host.boxes.empty());
    }
    {
        tAccount other(accounts.Path("other/"), false);
        EXPECT_EQ(LoginLevel("tina"), 1);
        EXPECT_EQ(refused.asked, 1);
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_NE(host.boxes[0].message.find("could not be confirmed"), std::string::npos);
        EXPECT_TRUE(store.CurrentUser()->Save());   // the student's own saves
    }
    EXPECT_NE(ProfileText(teacher).find("<access>2</access>"), std::string::npos);
    tAccount admin(accounts.Path("admin/"), true);
    EXPECT_EQ(LoginLevel("tina"), 2);
}

// What another account does to the shared profiles: raises a student's
// level, copies a teacher's check value onto it, or puts its own password
// hash into the teacher's profile. Each logs in as a student.
TEST_F(RightsCheck, EditedProfilesLogInWithAStudentsRights)
{
    tAccount admin(accounts.Path("admin/"), true);
    const std::int32_t teacher = SaveUser("tina", 2);
    const std::int32_t student = SaveUser("sam", 1);
    const std::string teacherText = ProfileText(teacher);
    const std::size_t from = teacherText.find("<rightsCheck>");
    const std::size_t to = teacherText.find("</rightsCheck>");
    ASSERT_NE(from, std::string::npos);
    const std::string teacherCheck = teacherText.substr(from, to + 14 - from);

    std::string raised = ProfileText(student);
    Replace(raised, "<access>1</access>", "<access>3</access>");
    WriteProfileText(student, raised);
    EXPECT_EQ(LoginLevel("sam"), 1);
    EXPECT_EQ(host.boxes.size(), 1u);

    Replace(raised, "<cloudaccess>0</cloudaccess>", "<cloudaccess>0</cloudaccess>" + teacherCheck);
    Replace(raised, "<access>3</access>", "<access>2</access>");
    WriteProfileText(student, raised);
    EXPECT_EQ(LoginLevel("sam"), 1);

    std::string takenOver = teacherText;
    tUserInfo probe;
    probe.SetPassword("pw");
    Replace(takenOver, teacherText.substr(teacherText.find("<password>"),
                                          teacherText.find("</password>") - teacherText.find("<password>")),
            "<password>" + probe.password);
    WriteProfileText(teacher, takenOver);
    EXPECT_EQ(LoginLevel("tina"), 1);
    EXPECT_EQ(refused.asked, 3);
}

// Profiles of older versions hold no check value: the first login asks
// for the administrator right, and once granted the account confirms them.
TEST_F(RightsCheck, OlderProfilesAreConfirmedByTheAdministratorRight)
{
    std::int32_t admin = 0;
    {
        const tAccount none("", false);   // written as older versions did
        admin = SaveUser("ada", 3);
    }
    EXPECT_EQ(ProfileText(admin).find("<rightsCheck>"), std::string::npos);
    tAccount account(accounts.Path("ada/"), false);
    tPolkit granted{0};
    {
        const ShellCmd::ScopedRunner asked{granted};
        EXPECT_EQ(LoginLevel("ada"), 3);
    }
    EXPECT_EQ(granted.asked, 1);
    EXPECT_TRUE(AccountStore::HasRightsKey());
    EXPECT_EQ(FileMode(accounts.Path("ada/rights.key")), 0600);
    EXPECT_EQ(FileMode(accounts.Path("ada")), 0700);
    EXPECT_EQ(LoginLevel("ada"), 3);   // confirmed now, nothing asked
    EXPECT_EQ(refused.asked, 0);
}

// The online password is the account's, 0600; the profile never holds it.
// A profile of an older version loses it at its user's first login.
TEST_F(RightsCheck, TheOnlinePasswordStaysWithTheAccount)
{
    tAccount account(accounts.Path("anna/"), false);
    tUserInfo* user = store.AddUser(tUserInfo::CreateWithDetails(true));
    user->SetUserName("anna");
    user->SetCloudPassword("cloud-secret");
    ASSERT_TRUE(user->Save());
    EXPECT_EQ(ProfileText(user->userID).find("cloud-secret"), std::string::npos);
    EXPECT_EQ(FileMode(accounts.Path("anna/online-passwords")), 0600);
    const std::int32_t id = user->userID;
    store.ClearUsers();
    ASSERT_TRUE(store.Login("", "anna", false, ""));
    EXPECT_EQ(store.CurrentUser()->GetCloudPassword(), "cloud-secret");

    std::string older = ProfileText(id);
    Replace(older, "</cloudUsername>", "</cloudUsername><cloudPassword>older-secret</cloudPassword>");
    WriteProfileText(id, older);
    {
        // Another account reading the profile (a teacher's list) leaves it there.
        tAccount teacher(accounts.Path("teacher/"), false);
        tUserInfo reader(id);
        ASSERT_TRUE(store.ReloadUser(reader));
        EXPECT_EQ(reader.GetCloudPassword(), "older-secret");
        ASSERT_TRUE(reader.WriteUserFile(""));
        EXPECT_NE(ProfileText(id).find("older-secret"), std::string::npos);
    }
    store.ClearUsers();
    ASSERT_TRUE(store.Login("", "anna", false, ""));
    EXPECT_EQ(store.CurrentUser()->GetCloudPassword(), "older-secret");
    EXPECT_EQ(ProfileText(id).find("older-secret"), std::string::npos);
    bool found = false;
    EXPECT_EQ(AccountStore::CloudPassword(AccountStore::ProfileName(id), found), "older-secret");
}
