// The login through the real online-service client against the loopback
// test service.

#include "users/login.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/commonoptions.h"
#include "users/tests/cloudfixture.h"

namespace {

class NoNewUser : public Login::ILoginDialogHooks {
public:
    bool NewUser() override { return false; }
    void Refresh() override {}
};

class LoginServiceTest : public CloudServiceTest {
protected:
    LoginServiceTest()
    {
        // Services, request handler and settings are all in place before a test body runs. Kind 2
        // selects the cloud login, so OkClick sends the typed password to the service.
        store.Services = &services;
        service.SetHandler(cloud.Handler());
        CommonSettingsRec = {};
        CommonSettingsRec.AuthenticationKind = 2;
        Login::SetCloudLoginService(&login);
        texts.Texts().Set(Login::kTxtLoginRefused, "Refused");
    }
    ~LoginServiceTest() override
    {
        // The destructor body runs before the members are destroyed, so the global pointer is
        // cleared while login still exists.
        Login::SetCloudLoginService(nullptr);
        CommonSettingsRec = {};
    }

    // Runs one whole dialog pass on a new dialog object, so no typed text carries over between two
    // calls. FormShow comes first because it sets up the controls that the setters then fill.
    Login::tUserLogin::tOkOutcome Log(const std::string& user, const std::string& password)
    {
        Login::tUserLogin fresh(hooks);
        fresh.FormShow();
        fresh.SetAccount("School");
        fresh.SetUserName(user);
        fresh.SetPassword(password);
        return fresh.OkClick();
    }

    FakeCloud::tCloudState cloud;
    ScratchDataFolder folder;
    FakeStoreServices services;
    Passwords::ScopedIterations fast{20};
    // Takes its data from folder and is itself used by scoped; members are built in this order and
    // destroyed in reverse.
    tUserFileListV61 store{folder.data};
    ScopedUserFileList scoped{store};
    std::vector<bool> offline;
    // Records each reported offline state in order. The callback captures this, so login must not
    // outlive the fixture.
    Login::tConnectorLoginService login{[this](bool value) { offline.push_back(value); }};
    NoNewUser hooks;
};

TEST_F(LoginServiceTest, FirstLoginMakesTheProfileAndARefusalLeavesNoUser)
{
    cloud.AddUser("cleo", "<firstname>Cleo</firstname><lastname>Cloud</lastname><email>c@x.example</email>");
    EXPECT_EQ(Log("cleo", "pw"), Login::tUserLogin::tOkOutcome::Closed);
    tUserInfo* current = store.CurrentUser();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->access, 4);
    EXPECT_EQ(current->ProfileKind, 2);
    EXPECT_EQ(current->firstname, "Cleo");
    EXPECT_EQ(current->cloudUsername, "cleo");
    EXPECT_EQ(current->GetCloudPassword(), "pw");
    EXPECT_TRUE(current->HasOption(uoCloudSetupShown));
    EXPECT_TRUE(current->HasOption(uoCloudAccountApproved));
    // Exactly one report, with false: the login ended online.
    EXPECT_EQ(offline, std::vector<bool>{false});
    ASSERT_EQ(cloud.Logged("getuser").size(), 1u);

    // Now a wrong password: the copy the login made current goes again.
    store.SetCurrentUser(nullptr);
    // Emptied so that the indexes below count only the boxes of the second login.
    host.boxes.clear();
    EXPECT_EQ(Log("cleo", "wrong"), Login::tUserLogin::tOkOutcome::Refused);
    EXPECT_EQ(store.CurrentUser(), nullptr);
    ASSERT_EQ(host.boxes.size(), 2u);   // the login problem, then the refusal
    EXPECT_EQ(host.boxes[0].message, "T7015");
    EXPECT_EQ(host.boxes[1].message, "Refused");
}

}  // namespace
