#include "users/login.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/commonoptions.h"
#include "core/tests/user_fixtures.h"
#include "platform/langtexts.h"

namespace {

// Stands in for the program's windows and counts what the login asks of them. An empty dialog
// function returns without setting a user, which the login takes as Cancel.
class ScriptedLoginUi : public Login::ILoginUi {
public:
    bool shiftControl = false;
    int dialogs = 0;
    int splashHidden = 0;
    bool dialogOverSplash = false;   // a dialog came while the splash was up
    std::function<void()> dialog;   // what the dialog does; nothing = Cancel

    bool ShiftAndControlDown() override { return shiftControl; }
    void HideSplash() override { ++splashHidden; }
    void ShowLoginDialog() override
    {
        // Sticky: once a dialog has come before the first HideSplash call, the flag stays set even
        // if later dialogs are in order.
        dialogOverSplash = dialogOverSplash || splashHidden == 0;
        ++dialogs;
        if (dialog)
            dialog();
    }
};

// Starts each test with automatic login of the system user (kind 1) and new users allowed; tests
// that need another mode change the settings in their own body.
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

    // Saves the user as well as listing it, so a second list on the same folder can find it too.
    // The list takes over the object; the returned pointer only borrows it and must not be used
    // once the users are cleared.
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
    // The first row bars new users as well, which shows that a stored profile is enough on its
    // own. The last row has a known user and still gets the dialog, so Shift+Ctrl wins over the
    // automatic login.
    const Case cases[] = {
        {"known user", true, false, false, Login::tStartupLoginResult::LoggedIn, 0, 0},
        {"new user allowed", false, true, false, Login::tStartupLoginResult::LoggedIn, 0, 0},
        {"new users barred", false, false, false, Login::tStartupLoginResult::Cancelled, 1, 1},
        {"Shift+Ctrl forces the dialog", true, true, true, Login::tStartupLoginResult::Cancelled, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row gets its own folder and list, so a user stored by one row cannot make the next
        // row's user known.
        ScratchDataFolder data;
        tUserFileListV61 fresh(data.data);
        fresh.Services = &services;
        ScopedUserFileList scopedStore(fresh);
        host.boxes.clear();
        // Sets the counters back to zero and empties the dialog function, so a dialog shown in
        // this row ends as Cancel.
        ui = {};
        ui.shiftControl = c.shiftControl;
        if (c.known) {
            auto user = tUserInfo::CreateWithDetails(true);
            // Stored in capitals while the system name is "tester": the login must match names
            // whatever their case.
            user->username = "TESTER";
            ASSERT_TRUE(fresh.AddUser(std::move(user))->Save());
            // Empties the list in memory, so the login has to find the user through what was
            // saved.
            fresh.ClearUsers();
        }
        CommonSettingsRec.AllowNewUsers = c.allowNew ? 1 : 0;

        EXPECT_EQ(Login::StartupLogin(ui), c.result);
        EXPECT_EQ(ui.dialogs, c.dialogs);
        ASSERT_EQ(host.boxes.size(), c.boxes);
        // Only the barred row raises a box. It hides the splash once for the box and once for the
        // dialog, so splashHidden ends at 1 + 1 = 2; both automatic logins leave it at 0.
        if (c.boxes == 1) {
            EXPECT_EQ(host.boxes[0].message, "No user tester");
            EXPECT_EQ(host.boxes[0].flags, DialogHelpers::mbIconInformation);
            EXPECT_GE(ui.splashHidden, 1);
        }
        // The splash goes before the box and before the dialog.
        EXPECT_EQ(ui.splashHidden, c.dialogs + static_cast<int>(c.boxes));
        EXPECT_FALSE(ui.dialogOverSplash);
        if (c.result == Login::tStartupLoginResult::LoggedIn) {
            ASSERT_NE(fresh.CurrentUser(), nullptr);
            EXPECT_EQ(fresh.CurrentUser()->ProfileKind, 1);
        }
    }
}

// The full name "Test Person" is split into first and last name, and the profile is written to
// disk during the login itself, without a Save by the test.
TEST_F(StartupLoginTest, NewSystemUserIsStoredAsStudentWithSplitName)
{
    ASSERT_EQ(Login::StartupLogin(ui), Login::tStartupLoginResult::LoggedIn);
    const tUserInfo* current = store.CurrentUser();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->ProfileKind, 1);
    EXPECT_FALSE(store.IsCloudSyncActive());

    // A second list on the same folder sees only what was stored, not the objects held by the
    // first list.
    tUserFileListV61 again(folder.data);
    ScopedUserFileList scoped2(again);
    ASSERT_TRUE(again.Login("", "tester", false, ""));
    tUserInfo* stored = again.CurrentUser();
    // The details are loaded before the access level and names are checked.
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

// ShowLoginDialog returns nothing, so the login learns the outcome from the store: a current user
// after the dialog means LoggedIn, none means Cancelled.
TEST_F(StartupLoginTest, DialogDecidesWhenNotAutomatic)
{
    CommonSettingsRec.AuthenticationKind = 0;
    tUserInfo* known = AddStoredUser("anna");
    ui.dialog = [&] { store.SetCurrentUser(known); };
    EXPECT_EQ(Login::StartupLogin(ui), Login::tStartupLoginResult::LoggedIn);
    EXPECT_EQ(ui.dialogs, 1);

    // The user from the first login must go, otherwise the cancelled dialog would still leave a
    // current user behind.
    store.SetCurrentUser(nullptr);
    ui.dialog = nullptr;   // Cancel
    EXPECT_EQ(Login::StartupLogin(ui), Login::tStartupLoginResult::Cancelled);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(StartupLoginTest, ExceptionEndsLoginWithOneBox)
{
    // Forces the dialog; without it the system user would log in automatically and the throwing
    // function would never run.
    ui.shiftControl = true;
    ui.dialog = [] { throw std::runtime_error("dialog broke"); };
    EXPECT_EQ(Login::StartupLogin(ui), Login::tStartupLoginResult::Failed);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "Error during login");
    EXPECT_EQ(host.boxes[0].details, "dialog broke");
}

// Uses no fixture and relies on no service being installed, which is why the cloud fixture sets
// the pointer back to null when it ends.
TEST(CloudLogin, RefusesSilentlyWithoutOnlineClient)
{
    EXPECT_EQ(Login::CloudLogin("school", "anna", "pw", true, false, false), Login::kCloudLoginFailed);
}

// The service as the login sees it: answers from a queue, each fetch recorded.
class ScriptedCloudService : public Login::ICloudLoginService {
public:
    struct Fetch {
        std::string account, userName, password;
        bool progress;
    };
    std::vector<tWebConnectResult> answers;   // in order; weNoConnection once empty
    std::string document = "<reply status=\"ok\"><user><firstname>Cleo</firstname><lastname>Cloud</lastname></user></reply>";
    std::vector<Fetch> fetches;
    std::function<void()> whileRunning;   // what the user does during the request
    int aborts = 0;
    int loginProblems = 0;
    std::vector<bool> offline;
    bool running = false;

    tWebConnectResult GetUserBlocking(const std::string& account, const std::string& userName,
                                      const std::string& password, bool showProgress, std::string& doc,
                                      std::string& errorText) override
    {
        // Recorded before the hook and the answer, so aborted and failed requests count as fetches
        // too.
        fetches.push_back({account, userName, password, showProgress});
        // True only while the hook runs. That is the window in which the dialog sees a request in
        // progress and CloseBox or CancelClick can abort it.
        running = true;
        if (whileRunning)
            whileRunning();
        running = false;
        tWebConnectResult r = weNoConnection;
        if (!answers.empty()) {
            r = answers.front();
            answers.erase(answers.begin());
        }
        // An abort overrides the queued answer: a test may queue weNoError, abort from
        // whileRunning and still get weUserCancel. The counter is not reset here, so later
        // requests of the same test end as cancelled too.
        if (aborts > 0)
            r = weUserCancel;
        // The reply is filled in only on success and the error text only on failure, so the login
        // cannot take user data from a failed request.
        if (r == weNoError)
            doc = document;
        else
            errorText = "Socket error: 111";
        return r;
    }
    void AbortRequest() override { ++aborts; }
    bool RequestRunning() const override { return running; }
    void ShowLoginProblem(bool) override { ++loginProblems; }
    void SetWorkingOffline(bool value) override { offline.push_back(value); }
};

class NoEditorHooks : public Login::ILoginDialogHooks {
public:
    bool NewUser() override { return false; }
    void Refresh() override {}
};

// Adds the scripted service to the startup fixture. The automatic mode (kind 1) stays in force
// until a test sets kind 2 for the cloud dialog.
class CloudLoginTest : public StartupLoginTest {
protected:
    CloudLoginTest()
    {
        Login::SetCloudLoginService(&service);
        texts.Texts().Set(Login::kTxtLoginRefused, "Refused");
        texts.Texts().Set(Login::kTxtOfflineCaption, "Offline?");
    }
    // Clears the global pointer while the service member still exists; members are destroyed only
    // after this body.
    ~CloudLoginTest() override { Login::SetCloudLoginService(nullptr); }

    // A local profile of a cloud user with a stored cloud password.
    tUserInfo* AddCloudProfile(const std::string& local, const std::string& cloudPassword)
    {
        tUserInfo* user = AddStoredUser(local);
        user->SetCloudAccount("school");
        user->SetCloudUsername("cleo");
        user->SetCloudPassword(cloudPassword);
        user->SetOption(uoEnableCloudSync, true);
        EXPECT_TRUE(user->Save());
        return user;
    }

    // Counts by text because one login can raise several boxes, and these tests care about a
    // certain message rather than its position.
    std::size_t BoxesWith(const std::string& message) const
    {
        std::size_t n = 0;
        for (const auto& box : host.boxes)
            n += box.message == message ? 1 : 0;
        return n;
    }

    ScriptedCloudService service;
    NoEditorHooks hooks;
    Login::tUserLogin dialog{hooks};
};

TEST_F(CloudLoginTest, FirstCloudLoginMakesACloudProfile)
{
    CommonSettingsRec.AuthenticationKind = 2;
    service.answers = {weNoError};
    dialog.FormShow();
    // Index 0 is the cloud login and index 1 the local one.
    ASSERT_EQ(dialog.Controls().authIndex, 0);
    dialog.SetAccount("School");
    dialog.SetUserName("Cleo");
    dialog.SetPassword("secret");
    EXPECT_EQ(dialog.OkClick(), Login::tUserLogin::tOkOutcome::Closed);

    ASSERT_EQ(service.fetches.size(), 1u);
    // "School" and "Cleo" were typed; account and user name reach the service in lower case.
    EXPECT_EQ(service.fetches[0].account, "school");
    EXPECT_EQ(service.fetches[0].userName, "cleo");
    EXPECT_FALSE(service.fetches[0].progress);
    const tUserInfo* current = store.CurrentUser();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->access, 4);
    EXPECT_EQ(current->ProfileKind, 2);
    EXPECT_TRUE(current->HasOption(uoEnableCloudSync));
    EXPECT_TRUE(current->HasOption(uoCloudSetupShown));
    EXPECT_TRUE(current->HasOption(uoCloudAccountApproved));
    EXPECT_EQ(current->firstname, "Cleo");
    EXPECT_TRUE(store.IsCloudSyncActive());
    EXPECT_EQ(service.offline, std::vector<bool>{false});
}

// No answers are queued, so each request ends with weNoConnection. The login then compares the
// typed password with the stored cloud password: "secret" brings the offline question, while
// "guess" is refused without it, although Yes stands ready as the answer.
TEST_F(CloudLoginTest, UnreachableServiceOffersOfflineOnlyForTheStoredPassword)
{
    struct Case {
        const char* name;
        const char* typed;
        int answer;
        Login::tUserLogin::tOkOutcome outcome;
        bool loggedIn;
        int problems;
        std::size_t refusedBoxes;
    };
    // No to the offline question gives Left, not Refused: the user turned the offer down, so
    // neither a login problem nor a refusal box is shown.
    const Case cases[] = {
        {"stored password, Yes", "secret", DialogHelpers::idYes, Login::tUserLogin::tOkOutcome::Closed, true, 0, 0},
        {"stored password, No", "secret", DialogHelpers::idNo, Login::tUserLogin::tOkOutcome::Left, false, 0, 0},
        {"other password", "guess", DialogHelpers::idYes, Login::tUserLogin::tOkOutcome::Refused, false, 1, 1},
    };
    AddCloudProfile("cleo-local", "secret");
    CommonSettingsRec.AuthenticationKind = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.boxes.clear();
        host.answers = {c.answer};
        service.loginProblems = 0;
        service.offline.clear();
        // The first row ends logged in; without this the later rows would start with its user
        // still current.
        store.SetCurrentUser(nullptr);
        Login::tUserLogin fresh(hooks);
        fresh.FormShow();
        fresh.SetAccount("school");
        fresh.SetUserName("cleo");
        fresh.SetPassword(c.typed);
        EXPECT_EQ(fresh.OkClick(), c.outcome);
        EXPECT_EQ(store.CurrentUser() != nullptr, c.loggedIn);
        EXPECT_EQ(service.loginProblems, c.problems);
        EXPECT_EQ(BoxesWith("Refused"), c.refusedBoxes);
        EXPECT_EQ(BoxesWith("Offline?"), c.problems == 0 ? 1u : 0u);
        if (c.loggedIn)
            EXPECT_EQ(service.offline, std::vector<bool>{true});
    }
}

// Follows the automatic login through two rounds: the first request fails and No is answered, so a
// second request goes out; it fails as well and Yes then logs the user in offline. The dialog
// never opens.
TEST_F(CloudLoginTest, AutomaticOfflineLoginAnsweredNoAsksAgain)
{
    tUserInfo* user = AddCloudProfile("tester", "secret");
    (void)user;
    // The login must find the profile again from its stored form; the pointer in user is not used
    // after this.
    store.ClearUsers();
    host.answers = {DialogHelpers::idNo, DialogHelpers::idYes};
    EXPECT_EQ(Login::StartupLogin(ui), Login::tStartupLoginResult::LoggedIn);
    ASSERT_EQ(service.fetches.size(), 2u);
    EXPECT_TRUE(service.fetches[0].progress);
    // Nobody typed a password, so the one sent is the cloud password stored in the profile.
    EXPECT_EQ(service.fetches[1].password, "secret");
    // Only the accepted offer reports an offline state; the round answered No reports nothing.
    EXPECT_EQ(service.offline, std::vector<bool>{true});
    ASSERT_NE(store.CurrentUser(), nullptr);
    EXPECT_EQ(store.CurrentUser()->ProfileKind, 1);
    EXPECT_EQ(ui.dialogs, 0);
}

TEST_F(CloudLoginTest, RefusalEndsACloudModeLoginButNotALocalOne)
{
    // Cloud mode: the local copy made current before the request goes.
    AddCloudProfile("cleo-local", "secret");
    CommonSettingsRec.AuthenticationKind = 2;
    // One refusal for each of the two OkClick calls below.
    service.answers = {weInvalidPassword, weInvalidPassword};
    dialog.FormShow();
    dialog.SetAccount("school");
    dialog.SetUserName("cleo");
    dialog.SetPassword("secret");
    EXPECT_EQ(dialog.OkClick(), Login::tUserLogin::tOkOutcome::Refused);
    EXPECT_EQ(store.CurrentUser(), nullptr);
    EXPECT_EQ(service.loginProblems, 1);

    // Local mode: the local password was right, so the user stays.
    store.CurrentUser();
    tUserInfo* local = store.FindUserByName("cleo-local", true);
    ASSERT_NE(local, nullptr);
    // The local password is separate from the cloud password "secret" set by AddCloudProfile. From
    // here the profile has both, and the local login checks this one.
    local->SetPassword("pw");
    ASSERT_TRUE(local->Save());
    store.SetCurrentUser(nullptr);
    dialog.SetAuthIndex(1);
    dialog.SetUserName("cleo-local");
    EXPECT_TRUE(dialog.Controls().passwordVisible);
    dialog.SetPassword("pw");
    EXPECT_EQ(dialog.OkClick(), Login::tUserLogin::tOkOutcome::Closed);
    ASSERT_NE(store.CurrentUser(), nullptr);
    EXPECT_EQ(store.CurrentUser()->ProfileKind, 1);
    // The service refused the cloud password, so the session goes on, but offline.
    EXPECT_EQ(service.offline.back(), true);
}

// Closing the window during a request gives up the whole attempt: the request is aborted, the user
// made current for it is removed and no offline question follows, even though the typed password
// matches the stored one.
TEST_F(CloudLoginTest, CloseBoxDuringTheRequestLeavesNoUser)
{
    AddCloudProfile("cleo-local", "secret");
    CommonSettingsRec.AuthenticationKind = 2;
    service.answers = {weNoError};
    service.whileRunning = [&] {
        EXPECT_TRUE(dialog.Controls().busy);
        dialog.CloseBox();
    };
    dialog.FormShow();
    dialog.SetAccount("school");
    dialog.SetUserName("cleo");
    dialog.SetPassword("secret");
    EXPECT_EQ(dialog.OkClick(), Login::tUserLogin::tOkOutcome::Left);
    EXPECT_EQ(service.aborts, 1);
    EXPECT_EQ(store.CurrentUser(), nullptr);
    EXPECT_TRUE(host.boxes.empty());
    // Closing during a request ends only this login, not the program.
    EXPECT_FALSE(dialog.Terminated());
}

// Cancel during a request stops only the request, unlike the close box. CancelClick returns false,
// the aborted request counts as an unreachable service, and the matching stored password brings
// the offline question.
TEST_F(CloudLoginTest, CancelDuringTheRequestStillOffersOffline)
{
    AddCloudProfile("cleo-local", "secret");
    CommonSettingsRec.AuthenticationKind = 2;
    service.answers = {weNoError};
    service.whileRunning = [&] { EXPECT_FALSE(dialog.CancelClick()); };
    host.answers = {DialogHelpers::idYes};
    dialog.FormShow();
    dialog.SetAccount("school");
    dialog.SetUserName("cleo");
    dialog.SetPassword("secret");
    EXPECT_EQ(dialog.OkClick(), Login::tUserLogin::tOkOutcome::Closed);
    EXPECT_EQ(BoxesWith("Offline?"), 1u);
    EXPECT_NE(store.CurrentUser(), nullptr);
    EXPECT_FALSE(dialog.Terminated());

    EXPECT_TRUE(dialog.CancelClick());   // no request: the program ends
    EXPECT_TRUE(dialog.Terminated());
}

// Walks one dialog object through local and cloud mode to show what FormShow fills in. A user name
// may be proposed, a password never is.
TEST_F(CloudLoginTest, DialogModesFillOnlyNames)
{
    tUserInfo* withPassword = AddStoredUser("anna");
    withPassword->SetPassword("pw");
    ASSERT_TRUE(withPassword->Save());
    AddStoredUser("ben");
    CommonSettingsRec.AuthenticationKind = 0;
    store.SetCurrentUser(withPassword);
    dialog.FormShow();
    EXPECT_EQ(dialog.Controls().authIndex, 1);
    EXPECT_EQ(dialog.Controls().userName, "anna");
    EXPECT_EQ(dialog.Controls().password, "");
    EXPECT_TRUE(dialog.Controls().passwordVisible);
    EXPECT_TRUE(dialog.Controls().newUserVisible);
    dialog.SetPassword("typed");
    // Changing to a user without a password hides the password field and drops what was typed for
    // the previous user.
    dialog.SetUserName("ben");
    EXPECT_FALSE(dialog.Controls().passwordVisible);
    EXPECT_EQ(dialog.Controls().password, "");
    store.SetCurrentUser(nullptr);
    // A local user without a password or cloud account gets in directly, with no request to the
    // service.
    EXPECT_EQ(dialog.OkClick(), Login::tUserLogin::tOkOutcome::Closed);
    EXPECT_TRUE(service.fetches.empty());

    CommonSettingsRec.AuthenticationKind = 2;
    // A preset account fills and locks the account field, so the focus starts on the user name.
    // The local name "ben" is not carried over into cloud mode.
    DataAxs::SetDefaultCloudAccount(CommonSettingsRec, "school");
    dialog.FormShow();
    EXPECT_EQ(dialog.Controls().account, "school");
    EXPECT_FALSE(dialog.Controls().accountEnabled);
    EXPECT_FALSE(dialog.Controls().newUserVisible);
    EXPECT_EQ(dialog.Controls().focus, Login::tLoginControls::tFocus::UserName);
    EXPECT_EQ(dialog.Controls().userName, "");
}

}  // namespace
