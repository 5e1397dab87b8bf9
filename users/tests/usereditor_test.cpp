/*
 * Tests the user editor's logic without a real window or network. The first part covers the plain
 * functions: which pages a layout shows, what validation rejects, how typed values and rights are
 * stored. The second drives the cloud exchange through a recording connector and window: the test
 * starts a request, then plays the service by calling the editor's On... methods itself, and reads
 * what was recorded. The last tests cover the text about administrator rights and the notice on
 * results that stay local.
 */
#include "users/usereditor.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/results.h"
#include "core/tests/user_fixtures.h"
#include "platform/langtexts.h"

namespace {

using namespace UserEditor;

// Names are filled in so that validation finds no fault the test did not plant. Tests pass -1 as
// the id for a profile that has not been saved yet.
std::unique_ptr<tUserInfo> MakeUser(std::int32_t id, std::uint8_t level, const std::string& name)
{
    auto user = tUserInfo::CreateWithDetails(true);
    user->userID = id;
    user->access = level;
    user->username = name;
    user->firstname = "First";
    user->lastname = "Last";
    return user;
}

TEST(UserEditorLayout, PagesFollowWhoEditsWhom)
{
    struct Case {
        const char* name;
        bool atLogin;
        std::uint8_t mode;
        std::uint8_t currentLevel;   // 0: nobody logged in
        std::uint8_t editedLevel;
        bool local, readOnly, cloud, access, options, hint, passwords;
        std::size_t levels;
    };
    // Local, cloud and access pages depend on both levels and on the mode. A teacher (2) may set
    // two levels on a student, an administrator (3) three on another administrator. A teacher
    // looking at an administrator gets a read-only login page and no access page, so no levels.
    // Password rows appear here only in mode 0, and mode 2 has no local login page.
    const Case cases[] = {
        {"new user at login, mode 1", true, 1, 0, 1, true, false, false, false, false, true, false, 0},
        {"new user at login, mode 0", true, 0, 0, 1, true, false, false, false, false, true, true, 0},
        {"student edits self", false, 0, 1, 1, true, false, true, false, true, false, true, 0},
        {"teacher edits student", false, 0, 2, 1, true, false, true, true, true, false, true, 2},
        {"teacher edits administrator", false, 0, 2, 3, true, true, true, false, true, false, true, 0},
        {"administrator edits administrator", false, 0, 3, 3, true, false, true, true, true, false, true, 3},
        {"teacher edits auto-made student", false, 1, 2, 5, true, false, true, true, true, false, false, 2},
        {"cloud login, mode 2", false, 2, 2, 1, false, false, true, true, true, false, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto current = MakeUser(1, c.currentLevel, "TEACH");
        current->ProfileKind = c.mode == 2 ? 2 : 1;
        // Level 1 gives both users id 1, which makes that row a student editing himself. In the
        // other rows the ids differ, so administrator edits administrator means two people.
        auto shown = MakeUser(c.currentLevel == 1 ? 1 : 2, c.editedLevel, "PUPIL");
        tEditorContext ctx;
        ctx.atLogin = c.atLogin;
        ctx.adding = c.atLogin;
        ctx.authMode = c.mode;
        ctx.current = c.currentLevel ? current.get() : nullptr;
        ctx.osShortName = "pupil";
        const tEditorLayout layout = PrepareLayout(*shown, ctx);
        EXPECT_EQ(layout.localLoginPage, c.local);
        EXPECT_EQ(layout.localLoginReadOnly, c.readOnly);
        EXPECT_EQ(layout.cloudPage, c.cloud);
        EXPECT_EQ(layout.accessPage, c.access);
        EXPECT_EQ(layout.optionsPage, c.options);
        EXPECT_EQ(layout.hintLabel, c.hint);
        // Password rows count only where the local login page is shown, so the flag is masked with
        // the expected page.
        EXPECT_EQ(layout.passwordRows && c.local, c.passwords);
        EXPECT_EQ(layout.accessLevels.size(), c.levels);
        EXPECT_EQ(layout.activePage, c.atLogin ? tPage::LocalLogin : tPage::User);
    }
}

TEST(UserEditorLayout, SystemUserNameIsFixedAndOwnLevelCannotChange)
{
    auto shown = MakeUser(-1, 1, "PUPIL");
    tEditorContext ctx;
    ctx.atLogin = true;
    ctx.adding = true;
    ctx.authMode = 1;
    ctx.osShortName = "pupil";
    EXPECT_FALSE(PrepareLayout(*shown, ctx).userNameEnabled);
    ctx.authMode = 2;
    EXPECT_FALSE(PrepareLayout(*shown, ctx).userNameEnabled);   // mode 2 at login starts disabled
    ctx.osShortName = "other";
    ctx.authMode = 1;
    EXPECT_FALSE(PrepareLayout(*shown, ctx).userNameEnabled);
    EXPECT_FALSE(PrepareLayout(*shown, ctx).userNameHint);

    auto admin = MakeUser(7, 3, "BOSS");
    admin->ProfileKind = 1;
    tEditorContext own;
    own.current = admin.get();
    // The edited user and the current user are the same object here. The access page still
    // appears, but its level is locked, so administrators cannot change their own.
    const tEditorLayout layout = PrepareLayout(*admin, own);
    EXPECT_TRUE(layout.accessPage);
    EXPECT_FALSE(layout.accessEnabled);
    EXPECT_TRUE(layout.cloudEnableVisible);
    EXPECT_TRUE(layout.userIdLabel);
}

class UserEditorStore : public UserStoreFixture {};

TEST_F(UserEditorStore, ValidationStopsAtTheFirstFault)
{
    auto taken = tUserInfo::CreateWithDetails(true);
    taken->username = "TAKEN";
    ASSERT_TRUE(store.AddUser(std::move(taken))->Save());
    auto shown = MakeUser(-1, 1, "");
    tEditorContext ctx;
    ctx.atLogin = true;
    ctx.adding = true;
    const tEditorLayout layout = PrepareLayout(*shown, ctx);

    auto typed = [](const std::string& text) {
        tSecretEdit edit;
        edit.touched = true;
        edit.typed = text;
        return edit;
    };
    struct Case {
        const char* name;
        std::function<void(tEditorInput&)> change;
        int text;
        tField field;
        bool clears;
    };
    // Each of the 30 characters takes two bytes in UTF-8, so the text is 60 bytes long. It passes
    // a limit of 31 counted in characters and fails one counted in bytes, which is the rule
    // tested.
    std::string wide;
    for (int i = 0; i < 30; ++i)
        wide += "\xC3\xA4";
    // Each case spoils one thing in an otherwise valid input, so the reported text and field
    // belong to that fault alone. An invalid character is answered with the same text as a taken
    // name. Only the two password faults ask for the password edits to be cleared.
    const Case cases[] = {
        {"empty name", [](tEditorInput& in) { in.userName.clear(); }, kTxtNameEmpty, tField::Username, false},
        {"invalid character", [](tEditorInput& in) { in.userName = "a/b"; }, kTxtNameTaken, tField::Username, false},
        {"name held by another", [](tEditorInput& in) { in.userName = "taken"; }, kTxtNameTaken, tField::Username,
         false},
        {"passwords differ", [&](tEditorInput& in) { in.password = typed("a"); in.password2 = typed("b"); },
         kTxtPasswordsDiffer, tField::Password, true},
        {"30 characters over 31 bytes", [&](tEditorInput& in) { in.password = typed(wide); in.password2 = typed(wide); },
         kTxtPasswordTooLong, tField::Password, true},
        {"cloud account too long", [](tEditorInput& in) { in.cloudAccount = std::string(128, 'a'); },
         kTxtCloudAccountTooLong, tField::CloudAccount, false},
        {"no last name", [](tEditorInput& in) { in.lastname.clear(); }, kTxtNameMissing, tField::Lastname, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tEditorInput in;
        in.firstname = "Ann";
        in.lastname = "Lee";
        in.userName = "ann";
        c.change(in);
        // The password and cloud checks need their rows and page in the layout, so both are
        // switched on whatever PrepareLayout chose.
        tEditorLayout used = layout;
        used.passwordRows = true;
        used.cloudPage = true;
        const tValidation v =
            ValidateInput(in, used, *shown, [&](const std::string& n) { return IsUserNameFree(n, "", store); });
        EXPECT_FALSE(v.ok);
        EXPECT_EQ(v.textId, c.text);
        EXPECT_EQ(v.field, c.field);
        EXPECT_EQ(v.clearPasswords, c.clears);
    }
    tEditorInput good;
    good.firstname = "Ann";
    good.lastname = "Lee";
    good.userName = "taken";
    // With TAKEN passed as the user's own name, the same name counts as free. Without that
    // exception nobody could save a profile under an unchanged name.
    EXPECT_TRUE(ValidateInput(good, layout, *shown, [&](const std::string& n) {
                    return IsUserNameFree(n, "TAKEN", store);
                }).ok);
}

TEST(UserEditorStore2, PasswordMarkerKeepsReplacesOrRemoves)
{
    // Lowers the iteration count within this scope, since the test sets and checks several
    // passwords and each costs a full derivation.
    Passwords::ScopedIterations fast(20);
    auto user = MakeUser(3, 1, "ANN");
    user->SetPassword("old");
    user->SetCloudPassword("cloudpw");
    tEditorContext ctx;
    tEditorLayout layout = PrepareLayout(*user, ctx);
    layout.passwordRows = true;
    layout.cloudPage = true;
    tEditorInput in = InputFromUser(*user);
    EXPECT_TRUE(in.password.KeepsStored());
    EXPECT_EQ(in.password.Typed(), "");
    EXPECT_TRUE(ValidateInput(in, layout, *user, [](const std::string&) { return true; }).ok);

    // Nothing was typed, so both edits still stand on their markers and the stored passwords must
    // survive the save.
    StoreUser(*user, in, layout, *user, false, {});
    EXPECT_TRUE(user->CheckPassword("old"));
    EXPECT_EQ(user->GetCloudPassword(), "cloudpw");

    in.password = {true, true, "new"};
    in.password2 = {true, true, "new"};
    // Touched but empty means remove, unlike an untouched edit, whose Typed() is also empty. The
    // touched flag therefore decides, not the text.
    in.cloudPassword = {true, true, ""};
    StoreUser(*user, in, layout, *user, false, {});
    EXPECT_TRUE(user->CheckPassword("new"));
    EXPECT_EQ(user->GetCloudPassword(), "");

    in.password = {true, true, ""};
    in.password2 = {true, true, ""};
    StoreUser(*user, in, layout, *user, false, {});
    EXPECT_FALSE(user->HasPassword());

    // One edit typed, the other left on its marker: they differ.
    in = InputFromUser(*MakeUser(4, 1, "X"));
    in.password = {true, true, "x"};
    in.password2 = {true, false, ""};
    EXPECT_EQ(ValidateInput(in, layout, *user, [](const std::string&) { return true; }).textId, kTxtPasswordsDiffer);
}

TEST(UserEditorRights, MixedStaysUndecidedAndTeacherLevelFixesBoth)
{
    auto a = MakeUser(1, 1, "A");
    auto b = MakeUser(2, 1, "B");
    a->SetOption(uoAllowEditChords, true);
    b->SetOption(uoAllowEditChords, false);
    a->SetOption(uoAllowDeleteTutorResults, false);
    b->SetOption(uoAllowDeleteTutorResults, false);
    const std::vector<const tUserInfo*> both = {a.get(), b.get()};
    // The state is 0 when all the users lack the right and 2 when they differ. Applying 2 leaves
    // each user as he was, so a has the right and b does not; applying 1 grants it.
    EXPECT_EQ(RightState(both, uoAllowEditChords), 2);
    EXPECT_EQ(RightState(both, uoAllowDeleteTutorResults), 0);
    ApplyRightState(*a, uoAllowEditChords, 2);
    ApplyRightState(*b, uoAllowEditChords, 2);
    EXPECT_TRUE(a->HasOption(uoAllowEditChords));
    EXPECT_FALSE(b->HasOption(uoAllowEditChords));
    ApplyRightState(*a, uoAllowDeleteTutorResults, 1);
    EXPECT_TRUE(a->HasOption(uoAllowDeleteTutorResults));

    // Levels 2 and 3 have the rights by their level, so the boxes are ticked and locked. At level
    // 1 the second argument decides whether they can be changed.
    for (std::uint8_t level : {2, 3}) {
        const tRightsBoxes r = RightsForLevel(level, true);
        EXPECT_TRUE(r.checked);
        EXPECT_FALSE(r.enabled);
    }
    EXPECT_TRUE(RightsForLevel(1, true).enabled);
    EXPECT_FALSE(RightsForLevel(1, false).enabled);
}

// ---- the cloud exchange ----

class RecordingConnector : public IEditorConnector {
public:
    // Holds the requests in order. SetCredentials leaves no entry, so back() is still the last
    // request or report after the credentials change. Nothing here answers; a test must call the
    // editor's handlers itself.
    std::vector<std::string> calls;
    std::string lastDocument;
    std::string account, user, password;
    void SetCredentials(const std::string& a, const std::string& u, const std::string& p) override
    {
        account = a;
        user = u;
        password = p;
    }
    void GetUser(const std::string& name) override { calls.push_back("getuser " + name); }
    void EditUser(const std::string& document) override
    {
        calls.push_back("edituser");
        lastDocument = document;
    }
    void CheckAccount() override { calls.push_back("checkaccount"); }
    void CancelAll() override { calls.push_back("cancel"); }
    void ShowLoginProblem(bool inactive) override { calls.push_back(inactive ? "problem inactive" : "problem"); }
    void ShowCloudError(int, tWebConnectResult) override { calls.push_back("error"); }
};

class RecordingWindow : public IEditorWindow {
public:
    bool busy = false;
    int refills = 0;
    int closed = 0;
    int unchecked = 0;
    // Each delay is kept with its call, so a test can check the time and then run the call without
    // waiting.
    std::vector<std::pair<int, std::function<void()>>> waits;
    void SetBusy(bool b) override { busy = b; }
    void Refill() override { ++refills; }
    void CloseWithOk() override { ++closed; }
    void UncheckCloudSync() override { ++unchecked; }
    void EnableCheckButton() override {}
    void After(int ms, std::function<void()> call) override { waits.emplace_back(ms, std::move(call)); }
};

class CloudEditorTest : public UserStoreFixture {
protected:
    CloudEditorTest()
    {
        user = store.AddUser(MakeUser(-1, 1, "ANN"));
        user->SetCloudAccount("school");
        user->SetCloudUsername("ann");
        user->SetCloudPassword("pw");
        user->SetOption(uoEnableCloudSync, true);
        // EXPECT and not ASSERT, because ASSERT contains a return that does not compile in a
        // constructor.
        EXPECT_TRUE(user->Save());
        user->ProfileKind = 1;
        store.SetCurrentUser(user);
        // Begin comes before the tests start any request, and input and layout are taken from the
        // same user, so an upload without changes sends the stored values.
        editor.Begin(*user, user);
        input = InputFromUser(*user);
        layout = PrepareLayout(*user, tEditorContext{false, false, 0, user, false, ""});
    }
    tUserInfo* user = nullptr;
    RecordingConnector connector;
    RecordingWindow window;
    tCloudEditor editor{connector, window};
    tEditorInput input;
    tEditorLayout layout;
    LangTexts::ScopedLangTexts texts;
};

TEST_F(CloudEditorTest, FetchRefillsAndUploadClosesOnlyWhenDone)
{
    editor.StartCloudCheck(true, "school", "Ann", "pw");
    EXPECT_TRUE(window.busy);
    // The name was typed as Ann; the request carries it in lower case.
    EXPECT_EQ(connector.calls.back(), "getuser ann");
    editor.OnCloudUserReceived("<reply status=\"ok\"><user><firstname>Annie</firstname><lastname>Lee</lastname></user></reply>");
    EXPECT_EQ(window.refills, 1);
    EXPECT_FALSE(window.busy);
    EXPECT_EQ(editor.Edited().firstname, "Annie");
    // The end of a fetch must not close the window. Only a finished edituser request does that, as
    // the second half shows.
    editor.OnCloudRequestDone(weNoError, Webconnect::wmGetUser);
    EXPECT_EQ(window.closed, 0);

    editor.UploadUser(false, input, layout);
    EXPECT_TRUE(window.busy);
    EXPECT_EQ(connector.calls.back(), "edituser");
    EXPECT_EQ(connector.password, "pw");   // the stored one behind the marker
    // The first attempt leaves the override out, so the service can still report a profile changed
    // elsewhere.
    EXPECT_EQ(connector.lastDocument.find("allowoverride"), std::string::npos);
    EXPECT_EQ(window.closed, 0);
    editor.OnCloudUserSaved(1234);
    editor.OnCloudRequestDone(weNoError, Webconnect::wmEditUser);
    EXPECT_EQ(window.closed, 1);
}

TEST_F(CloudEditorTest, WrongPasswordWaitsThenReportsAndUnchecks)
{
    editor.StartCloudCheck(true, "school", "ann", "bad");
    editor.OnCloudRequestDone(weInvalidPassword, Webconnect::wmGetUser);
    ASSERT_EQ(window.waits.size(), 1u);
    EXPECT_EQ(window.waits[0].first, 2000);
    EXPECT_EQ(window.unchecked, 0);
    // The editor stays busy through the 2000 ms, so the failed login is not yet visible to the
    // user. The report, the unticked box and the end of busy all come with the delayed call.
    EXPECT_TRUE(window.busy);
    window.waits[0].second();
    EXPECT_EQ(connector.calls.back(), "problem");
    EXPECT_EQ(window.unchecked, 1);
    EXPECT_FALSE(window.busy);
}

TEST_F(CloudEditorTest, StaleProfileYesSendsAllowOverride)
{
    host.answers = {DialogHelpers::idYes};
    editor.UploadUser(false, input, layout);
    editor.OnCloudUserStale();
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].flags, DialogHelpers::mbYesNoWarning);
    // Both attempts are logged as edituser, so this line alone would not prove a repeat. The
    // override in the last document does, since the first attempt goes out without it.
    EXPECT_EQ(connector.calls.back(), "edituser");
    EXPECT_NE(connector.lastDocument.find("allowoverride=\"true\""), std::string::npos);
}

TEST_F(CloudEditorTest, CancelDuringUploadSavesNothingLater)
{
    input.firstname = "Changed";
    editor.UploadUser(false, input, layout);
    editor.Close();
    EXPECT_EQ(connector.calls.back(), "cancel");
    // Replies can still arrive after Close has cancelled. They must neither close the window nor
    // write the profile.
    editor.OnCloudUserSaved(99);
    editor.OnCloudRequestDone(weNoError, Webconnect::wmEditUser);
    EXPECT_EQ(window.closed, 0);
    // A fresh list over the same folder reads what was really saved. It must show the first name
    // from MakeUser, not Changed, and not the 99 that came with the late reply.
    tUserFileListV61 again(folder.data);
    ScopedUserFileList scoped2(again);
    ASSERT_TRUE(again.Login("", "ann", false, ""));
    EXPECT_EQ(again.CurrentUser()->firstname, "First");
    EXPECT_NE(again.CurrentUser()->cloudProfileLastModified, 99);
}

TEST_F(CloudEditorTest, LateLoginProblemOfAClosedShowingIsDropped)
{
    editor.StartCloudCheck(true, "school", "ann", "bad");
    editor.OnCloudRequestDone(weAccountInactive, Webconnect::wmGetUser);
    editor.Close();
    ASSERT_EQ(window.waits.size(), 1u);
    // The delayed call is still in waits after Close, so the editor has to notice, when it runs,
    // that its showing is over. Otherwise it would untick the box in a later showing.
    window.waits[0].second();
    EXPECT_EQ(window.unchecked, 0);
}

TEST_F(CloudEditorTest, OtherFailuresOfUploadShowTheResultName)
{
    // The text needs a %s for the result name to be inserted; the box then shows it at once,
    // without the delay of a login problem.
    texts.Texts().Set(kTxtCloudProblemText, "Problem: %s");
    editor.UploadUser(false, input, layout);
    editor.OnCloudRequestDone(weNoConnection, Webconnect::wmEditUser);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].details, "Problem: weNoConnection");
    EXPECT_FALSE(window.busy);
}

// Only an answer that asked nobody is explained; a person who was asked
// knows why the box stays unticked.
TEST(AdminRightText, OnlyAnAnswerThatAskedNobodyIsExplained)
{
    using A = AdminRights::tAdminAnswer;
    // A text id of 0 means that nothing is explained. Granted and Refused both get it, because the
    // question was really put or was not needed.
    const std::pair<A, int> cases[] = {
        {A::Granted, 0}, {A::Refused, 0}, {A::NotInstalled, kTxtAdminPolkitMissing},
        {A::NotRunning, kTxtAdminPolkitNotRunning}, {A::NoAgent, kTxtAdminNoAgent},
        {A::CheckFailed, kTxtAdminCheckFailed},
    };
    for (const auto& [answer, text] : cases)
        EXPECT_EQ(AdminRightUnavailableText(answer), text) << static_cast<int>(answer);
}

}  // namespace

// Only course-lesson results taken while linked go to the service: a profile
// linked with any other result on file is told that those stay here.
class LinkNotice : public UserStoreFixture {};

TEST_F(LinkNotice, SaidWhenEarlierResultsStayOnThisComputer)
{
    struct tCase {
        const char* name;
        bool wasLinked, linked;
        std::vector<std::pair<int, int>> results;   // lesson number, flags
        bool told;
    };
    // The notice depends on the step from unlinked to linked, so a profile linked before, or still
    // unlinked, is told nothing. After that one unmarked result is enough: flags 0 counts as
    // staying here, flags 1 and 3 as marked to go. With {1, 1} and {1, 0} the second result stays
    // behind, so the user is told.
    const tCase cases[] = {
        {"no results", false, true, {}, false},
        {"course result before the link", false, true, {{2, 0}}, true},
        {"free practice", false, true, {{0, 0}}, true},
        {"only results already marked to go", false, true, {{1, 1}, {3, 3}}, false},
        {"marked and unmarked", false, true, {{1, 1}, {1, 0}}, true},
        {"linked before", true, true, {{2, 0}}, false},
        {"not linked", false, false, {{2, 0}}, false},
    };
    int n = 0;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new name for each case gives a separate user in the shared store. Results of earlier
        // cases stay on file under their own user ids and must not count for this one.
        tUserInfo* user = store.AddUser(MakeUser(-1, 1, "U" + std::to_string(++n)));
        ASSERT_TRUE(user->Save());
        double start = 45100;
        for (const auto& [lesson, flags] : c.results) {
            tResultInfo result;
            result.Header.ExerciseType = 1;
            // Counts up before use, so two results of one case get 45101 and 45102 and do not
            // share a start time.
            result.Header.StartTime = ++start;
            result.Header.LessonNumber = static_cast<std::uint16_t>(lesson);
            result.Header.Flags = static_cast<std::uint16_t>(flags);
            DataAxs::SetResultUserId(result.Header, user->userID);
            // The check value is computed from the result, so it comes after the other header
            // fields have been set. A field changed later would no longer match it.
            result.Header.Check = result.ComputeCheck();
            ASSERT_TRUE(tResultFileList::AppendToFile(result));
        }
        // The link is set after the results are on file, so they all count as earlier ones.
        user->SetOption(uoEnableCloudSync, c.linked);
        EXPECT_EQ(LinkLeavesResultsLocal(c.wasLinked, *user), c.told);
    }
}
