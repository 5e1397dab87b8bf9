#include "users/login.h"

#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/commonoptions.h"
#include "core/tests/user_fixtures.h"
#include "platform/langtexts.h"

namespace {

class ScriptedLoginUi : public Login::ILoginUi {
public:
    bool shiftControl = false;
    int dialogs = 0;
    int splashHidden = 0;
    std::function<void()> dialog;   // what the dialog does; nothing = Cancel

    bool ShiftAndControlDown() override { return shiftControl; }
    void HideSplash() override { ++splashHidden; }
    void ShowLoginDialog() override
    {
        ++dialogs;
        if (dialog)
            dialog();
    }
};

class StartupLoginTest : public UserStoreFixture {
protected:
    StartupLoginTest()
    {
        CommonSettingsRec = {};
        CommonSettingsRec.AuthenticationKind = 1;
        CommonSettingsRec.AllowNewUsers = 1;
        OSUserShortName = "tester";
        OSUserFullName = "Test Person";
        texts.Texts().Set(Login::kTxtNoNewUsers, "No user %s");
    }
    ~StartupLoginTest() override
    {
        OSUserShortName.clear();
        OSUserFullName.clear();
    }

    tUserInfo* AddStoredUser(const std::string& name)
    {
        auto user = tUserInfo::CreateWithDetails(true);
        user->username = name;
        tUserInfo* listed = store.AddUser(std::move(user));
        EXPECT_TRUE(listed->Save());
        return listed;
    }

    LangTexts::ScopedLangTexts texts;
    ScriptedLoginUi ui;
};

TEST_F(StartupLoginTest, SystemUserLogsInWithoutDialog)
{
    struct Case {
        const char* name;
        bool known;
        bool allowNew;
        bool shiftControl;
        Login::tStartupLoginResult result;
        int dialogs;
        std::size_t boxes;
    };
    const Case cases[] = {
        {"known user", true, false, false, Login::tStartupLoginResult::LoggedIn, 0, 0},
        {"new user allowed", false, true, false, Login::tStartupLoginResult::LoggedIn, 0, 0},
        {"new users barred", false, false, false, Login::tStartupLoginResult::Cancelled, 1, 1},
        {"Shift+Ctrl forces the dialog", true, true, true, Login::tStartupLoginResult::Cancelled, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDataFolder data;
        tUserFileListV61 fresh(data.data);
        fresh.Services = &services;
        ScopedUserFileList scopedStore(fresh);
        host.boxes.clear();
        ui = {};
        ui.shiftControl = c.shiftControl;
        if (c.known) {
            auto user = tUserInfo::CreateWithDetails(true);
            user->username = "TESTER";
            ASSERT_TRUE(fresh.AddUser(std::move(user))->Save());
            fresh.ClearUsers();
        }
        CommonSettingsRec.AllowNewUsers = c.allowNew ? 1 : 0;

        EXPECT_EQ(Login::StartupLogin(ui), c.result);
        EXPECT_EQ(ui.dialogs, c.dialogs);
        ASSERT_EQ(host.boxes.size(), c.boxes);
        if (c.boxes == 1) {
            EXPECT_EQ(host.boxes[0].message, "No user tester");
            EXPECT_EQ(host.boxes[0].flags, DialogHelpers::mbIconInformation);
            EXPECT_EQ(ui.splashHidden, 1);
        }
        if (c.result == Login::tStartupLoginResult::LoggedIn) {
            ASSERT_NE(fresh.CurrentUser(), nullptr);
            EXPECT_EQ(fresh.CurrentUser()->ProfileKind, 1);
        }
    }
}

TEST_F(StartupLoginTest, NewSystemUserIsStoredAsStudentWithSplitName)
{
    ASSERT_EQ(Login::StartupLogin(ui), Login::tStartupLoginResult::LoggedIn);
    const tUserInfo* current = store.CurrentUser();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->ProfileKind, 1);
    EXPECT_FALSE(store.IsCloudSyncActive());

    tUserFileListV61 again(folder.data);
    ScopedUserFileList scoped2(again);
    ASSERT_TRUE(again.Login("", "tester", false, ""));
    tUserInfo* stored = again.CurrentUser();
    ASSERT_TRUE(stored->LoadDetails());
    EXPECT_EQ(stored->access, 5);
    EXPECT_EQ(stored->firstname, "Test");
    EXPECT_EQ(stored->lastname, "Person");
}

TEST_F(StartupLoginTest, EmptyFullNameTakesTheShortName)
{
    OSUserFullName.clear();
    ASSERT_EQ(Login::StartupLogin(ui), Login::tStartupLoginResult::LoggedIn);
    EXPECT_EQ(store.CurrentUser()->firstname, "tester");
    EXPECT_EQ(store.CurrentUser()->lastname, "");
}

TEST_F(StartupLoginTest, DialogDecidesWhenNotAutomatic)
{
    CommonSettingsRec.AuthenticationKind = 0;
    tUserInfo* known = AddStoredUser("anna");
    ui.dialog = [&] { store.SetCurrentUser(known); };
    EXPECT_EQ(Login::StartupLogin(ui), Login::tStartupLoginResult::LoggedIn);
    EXPECT_EQ(ui.dialogs, 1);

    store.SetCurrentUser(nullptr);
    ui.dialog = nullptr;   // Cancel
    EXPECT_EQ(Login::StartupLogin(ui), Login::tStartupLoginResult::Cancelled);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(StartupLoginTest, ExceptionEndsLoginWithOneBox)
{
    ui.shiftControl = true;
    ui.dialog = [] { throw std::runtime_error("dialog broke"); };
    EXPECT_EQ(Login::StartupLogin(ui), Login::tStartupLoginResult::Failed);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "Error during login");
    EXPECT_EQ(host.boxes[0].details, "dialog broke");
}

TEST(CloudLogin, RefusesSilentlyWithoutOnlineClient)
{
    EXPECT_EQ(Login::CloudLogin("school", "anna", "pw", true, false, false), Login::kCloudLoginFailed);
}

}  // namespace
