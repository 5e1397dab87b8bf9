/*
 * Holds the rules of the user editor apart from its window: which pages and fields a showing has,
 * whether the input may be stored, and how it gets into a user. PrepareLayout and InputFromUser
 * set up a showing, ValidateInput checks what was entered, and StoreUser writes it back guided by
 * the same layout, so hidden or locked parts stay as they were. tCloudEditor keeps a working copy
 * of the user for the online service: requests go out through the connector, and replies change
 * the copy and steer the window until the editor is closed. tEditorConnector ties the real
 * client's callbacks to it.
 */
#include "users/usereditor.h"

#include <algorithm>

#include "core/dialoghelpers.h"
#include "core/results.h"
#include "core/streams.h"
#include "core/usercase.h"
#include "core/userstore.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace UserEditor {

namespace {

constexpr std::uint8_t kModeSystemUser = 1;
constexpr std::uint8_t kModeCloud = 2;
constexpr std::uint8_t kProfileLocal = 1;
constexpr std::uint8_t kProfileCloud = 2;
// Both limits count UTF-8 bytes, not characters: 16 two-byte letters make 32 bytes and are too
// long for a password.
constexpr int kMaxPasswordBytes = 31;
constexpr int kMaxCloudNameBytes = 127;

bool IsTeacherLevel(std::uint8_t level)
{
    return level == 2 || level == 3;
}

bool TooLong(const std::string& text, int bytes)
{
    // A text fits when cutting it to the limit changes nothing.
    return OSCommon::TruncateUTF8(text, bytes) != text;
}

void LocalLoginRows(const tUserInfo& shown, const tEditorContext& ctx, std::uint8_t currentLevel,
                    tEditorLayout& layout)
{
    // A new user is left out here, and only teachers and administrators see the ID.
    layout.userIdLabel = !ctx.adding && IsTeacherLevel(currentLevel);
    layout.adminBox = ctx.atLogin;
    layout.passwordRows = ctx.authMode == 0;
    if (ctx.authMode == kModeSystemUser && UserCase::Lower(ctx.osShortName) == UserCase::Lower(shown.username))
        layout.userNameEnabled = false;   // the profile stays bound to the system account
    else
        layout.userNameEnabled = ctx.authMode == 0 || !ctx.atLogin;
    layout.userNameHint = ctx.authMode == kModeSystemUser && layout.userNameEnabled;
    // A teacher must not take an administrator's account over through its login.
    layout.localLoginReadOnly = !ctx.atLogin && currentLevel == 2 && DisplayLevel(shown.access) == 3;
    if (layout.localLoginReadOnly)
        layout.userNameEnabled = false;
}

void AccessRows(const tUserInfo& shown, const tEditorContext& ctx, std::uint8_t currentLevel, tEditorLayout& layout)
{
    // Nobody can hand out a level above his own: a teacher (2) is offered 1 and 2.
    for (std::uint8_t level = 1; level <= currentLevel; ++level)
        layout.accessLevels.push_back(level);
    const bool cloudLogin = ctx.current && ctx.current->ProfileKind == kProfileCloud;
    const std::uint8_t wanted = DisplayLevel(cloudLogin ? shown.cloudaccess : shown.access);
    // Keeps the selection within the offered list. With a cloud login the shown level is
    // cloudaccess, which can be 3 although a teacher is looking; it is then shown as 2.
    layout.accessSelected = std::min(wanted, currentLevel);
    // Users cannot change their own level. For a new user the ID comparison does not count.
    const bool isCurrent = ctx.current && ctx.current->userID == shown.userID && !ctx.adding;
    layout.accessEnabled = !ctx.atLogin && !isCurrent && !ctx.cloudActive;
    layout.rightsEnabled = !ctx.cloudActive;
}

}  // namespace

// Returns 0 when there is nothing to explain: the right was granted, or somebody was asked and
// refused.
int AdminRightUnavailableText(AdminRights::tAdminAnswer answer)
{
    using A = AdminRights::tAdminAnswer;
    switch (answer) {
    case A::NotInstalled: return kTxtAdminPolkitMissing;
    case A::NotRunning: return kTxtAdminPolkitNotRunning;
    case A::NoAgent: return kTxtAdminNoAgent;
    case A::CheckFailed: return kTxtAdminCheckFailed;
    case A::Granted:
    case A::Refused: break;
    }
    return 0;
}

std::uint8_t DisplayLevel(std::uint8_t level)
{
    // Every level other than teacher and administrator, such as 0 or 4, is treated as 1.
    return level == 2 || level == 3 ? level : 1;
}

tEditorLayout PrepareLayout(const tUserInfo& shown, const tEditorContext& ctx)
{
    tEditorLayout layout;
    // Without a current user the lowest level applies, so neither the user ID nor the access page
    // appears.
    const std::uint8_t currentLevel = ctx.current ? DisplayLevel(ctx.current->GetEffectiveAccess()) : 1;
    const bool currentLocal = ctx.current && ctx.current->ProfileKind == kProfileLocal;
    // In cloud mode the page remains for the login itself and for a current user with a local
    // profile; otherwise its layout fields keep their defaults.
    layout.localLoginPage = ctx.atLogin || ctx.authMode != kModeCloud || currentLocal;
    if (layout.localLoginPage)
        LocalLoginRows(shown, ctx, currentLevel, layout);
    layout.hintLabel = ctx.atLogin;
    layout.emailHint = DisplayLevel(shown.GetEffectiveAccess()) == 1;
    layout.cloudPage = !ctx.atLogin;
    if (layout.cloudPage) {
        const bool own = ctx.current && ctx.current->userID == shown.userID;
        // Only the user himself can switch the cloud link, and only from a local profile that has
        // a login name.
        layout.cloudEnableVisible = currentLocal && !shown.username.empty() && own;
        layout.cloudEditsEnabled = layout.cloudEnableVisible;
    }
    // A teacher gets no access page for a user whose stored level is 3, whatever that user's
    // effective level is.
    layout.accessPage =
        !ctx.atLogin && (currentLevel == 3 || (currentLevel == 2 && DisplayLevel(shown.access) != 3));
    if (layout.accessPage)
        AccessRows(shown, ctx, currentLevel, layout);
    layout.optionsPage = !ctx.atLogin;
    layout.okTextId = ctx.adding ? 91 : 90;
    layout.activePage = ctx.atLogin ? tPage::LocalLogin : tPage::User;
    return layout;
}

tEditorInput InputFromUser(const tUserInfo& user)
{
    tEditorInput in;
    in.firstname = user.firstname;
    in.lastname = user.lastname;
    in.email = user.email;
    in.voiceRangeKind = user.voiceRange;
    in.customLow = user.customRangeLow;
    in.customHigh = user.customRangeHigh;
    in.userName = user.username;
    // Passwords are never copied into the input. The marker only says that one exists, and
    // StoreUser leaves it alone while the field keeps it.
    in.password.hasStored = user.HasPassword();
    in.password2.hasStored = user.HasPassword();
    in.cloudEnabled = user.HasOption(uoEnableCloudSync);
    in.cloudAccount = user.cloudAccount;
    in.cloudUserName = user.cloudUsername;
    in.cloudPassword.hasStored = !user.GetCloudPassword().empty();
    in.accessLevel = DisplayLevel(user.access);
    in.allowEditChords = user.HasOption(uoAllowEditChords);
    in.allowDeleteTutorResults = user.HasOption(uoAllowDeleteTutorResults);
    return in;
}

tValidation ValidateInput(const tEditorInput& in, const tEditorLayout& layout, const tUserInfo& shown,
                          const std::function<bool(const std::string&)>& nameFree)
{
    // Such a user has no local login, so an empty local name and the local password fields are not
    // held against him.
    const bool cloudOnly = !shown.cloudUsername.empty() && shown.username.empty();
    auto fail = [](tPage page, tField field, int text) {
        tValidation v;
        v.ok = false;
        v.page = page;
        v.field = field;
        v.textId = text;
        return v;
    };
    if (layout.localLoginPage && !layout.localLoginReadOnly) {
        if (!cloudOnly && in.userName.empty())
            return fail(tPage::LocalLogin, tField::Username, kTxtNameEmpty);
        if (!cloudOnly && !nameFree(in.userName))
            return fail(tPage::LocalLogin, tField::Username, kTxtNameTaken);
        if (!cloudOnly && layout.passwordRows) {
            // The stored markers must agree as well as the typed texts: retyping the password in
            // just one of the two fields counts as different.
            const bool same = in.password.KeepsStored() == in.password2.KeepsStored() &&
                              in.password.Typed() == in.password2.Typed();
            tValidation v;
            if (!same)
                v = fail(tPage::LocalLogin, tField::Password, kTxtPasswordsDiffer);
            else if (TooLong(in.password.Typed(), kMaxPasswordBytes))
                v = fail(tPage::LocalLogin, tField::Password, kTxtPasswordTooLong);
            if (!v.ok) {
                v.clearPasswords = true;
                return v;
            }
        }
        if (layout.cloudPage && TooLong(in.cloudUserName, kMaxCloudNameBytes))
            return fail(tPage::CloudSync, tField::CloudUsername, kTxtNameTaken);
        if (layout.cloudPage && TooLong(in.cloudAccount, kMaxCloudNameBytes))
            return fail(tPage::CloudSync, tField::CloudAccount, kTxtCloudAccountTooLong);
        if (layout.cloudPage && TooLong(in.cloudPassword.Typed(), kMaxPasswordBytes)) {
            tValidation v = fail(tPage::CloudSync, tField::CloudPassword, kTxtPasswordTooLong);
            v.clearCloudPassword = true;
            return v;
        }
    }
    // Checked last and for every layout, so a login problem is reported before a missing name.
    // With both names empty the first name gets the focus.
    if (in.firstname.empty() || in.lastname.empty())
        return fail(tPage::User, in.firstname.empty() ? tField::Firstname : tField::Lastname, kTxtNameMissing);
    return {};
}

bool IsUserNameFree(const std::string& name, const std::string& initialName, tUserMemoryList& store)
{
    // A refused character would make a name the store cannot keep apart.
    if (!tUserInfo::IsValidNameText(name))
        return false;
    // Keeping one's own name is no conflict, even with other capitals: "Anna" may become "anna"
    // without a lookup that would find the user himself.
    if (!initialName.empty() && UserCase::Lower(name) == UserCase::Lower(initialName))
        return true;
    std::unique_ptr<tUserInfo> looked;
    return store.LookupUser(name, true, &looked) == nullptr;
}

tRightsBoxes RightsForLevel(std::uint8_t level, bool comboEnabled)
{
    // The first value is true in both cases; the second follows the combo box only below teacher
    // level.
    if (IsTeacherLevel(level))
        return {true, false};
    // The built-in default user has both rights on.
    return {true, comboEnabled};
}

// Fills the user in memory and marks it as modified; saving is left to the caller. u and edited
// may be the same object, as in UploadUser.
void StoreUser(tUserInfo& u, const tEditorInput& in, const tEditorLayout& layout, const tUserInfo& edited,
               bool cloudApproved, const std::function<bool()>& requestAdmin)
{
    u.SetFirstName(in.firstname);
    u.SetLastName(in.lastname);
    u.email = in.email;
    // Other range kinds leave the user's last custom limits untouched.
    if (in.voiceRangeKind == kVoiceRangeCustom) {
        u.customRangeLow = in.customLow;
        u.customRangeHigh = in.customHigh;
    }
    u.SetVoiceRangeKind(in.voiceRangeKind);
    // The right is requested only when the box is ticked. A refusal or an empty function gives
    // level 1.
    if (!layout.accessPage && layout.adminBox)
        u.SetAccess(in.adminChecked && requestAdmin && requestAdmin() ? 3 : 1);
    if (layout.localLoginPage && !layout.localLoginReadOnly) {
        u.SetUserName(in.userName);
        if (!in.password.KeepsStored())
            u.SetPassword(in.password.Typed());   // empty removes it
    }
    if (layout.cloudPage) {
        u.SetOption(uoEnableCloudSync, in.cloudEnabled);
        u.SetCloudAccount(in.cloudAccount);
        u.SetCloudUsername(in.cloudUserName);
        if (!in.cloudPassword.KeepsStored())
            u.SetCloudPassword(in.cloudPassword.Typed());
        // The working copy holds the newer cloud times, because replies of the service arrive
        // there and not in u.
        u.cloudLastSyncLocaltime = edited.cloudLastSyncLocaltime;
        u.cloudProfileLastModified = edited.cloudProfileLastModified;
        u.SetOption(uoCloudAccountApproved, cloudApproved);
        // With the account confirmed, the level is the one the service gave:
        // in cloud mode it is the user's effective level, and without it a
        // teacher would start the next time as nobody.
        if (in.cloudEnabled && cloudApproved)
            u.SetCloudAccess(edited.cloudaccess);
    }
    if (layout.accessPage) {
        // The level is checked against the list once more before it is stored: with 1 and 2
        // offered, an input of 3 is stored as 1 and a message is shown.
        const bool offered = std::find(layout.accessLevels.begin(), layout.accessLevels.end(), in.accessLevel) !=
                             layout.accessLevels.end();
        // A locked combo box leaves the stored level as it is, while the two rights below are
        // written in either case.
        if (layout.accessEnabled)
            u.SetAccess(offered ? in.accessLevel : 1);
        if (!offered)
            DialogHelpers::ShowInfoMessage("Error reading user access setting", "");
        u.SetOption(uoAllowEditChords, in.allowEditChords);
        u.SetOption(uoAllowDeleteTutorResults, in.allowDeleteTutorResults);
    }
    u.Modified = true;
}

bool LinkLeavesResultsLocal(bool wasLinked, const tUserInfo& user)
{
    // Only a link made just now matters; a user who was linked before, or who has no ID yet, gives
    // false.
    if (wasLinked || !user.HasOption(uoEnableCloudSync) || user.userID < 0)
        return false;
    tResultFileList file;
    // A result file that cannot be loaded counts as having nothing left behind.
    if (!file.LoadUser(user.userID))
        return false;
    for (int i = 0; i < file.Count(); ++i) {
        const tFileResultV6& header = file.GetResult(i)->Header;
        // One result that lacks a positive lesson number or the lowest flag bit is enough for
        // true.
        if (!(header.LessonNumber > 0 && (header.Flags & 1)))
            return true;
    }
    return false;
}

std::uint8_t RightState(const std::vector<const tUserInfo*>& users, tUserOption option)
{
    if (users.empty())
        return 0;
    const bool first = users.front()->HasOption(option);
    // The first user sets the value to compare with: on, on, off ends at the third user with 2,
    // while equal users give 1 or 0. No users give 0.
    for (const tUserInfo* user : users)
        if (user->HasOption(option) != first)
            return 2;
    return first ? 1 : 0;
}

void ApplyRightState(tUserInfo& user, tUserOption option, std::uint8_t state)
{
    // Mixed (2) means the box was not decided, so each user keeps his own setting.
    if (state > 1)
        return;
    user.SetOption(option, state == 1);
}

// ---- tCloudEditor ----

void tCloudEditor::Begin(tUserInfo& user, const tUserInfo* current)
{
    // Requests of an earlier showing are stopped before the working copy is replaced, so their
    // replies cannot land in the new user.
    m_connector.CancelAll();
    m_edited.AssignFromUser(user);
    // The ID is set explicitly, since Credentials compares it with the current user's and
    // OnCloudUserSaved saves the copy under it.
    m_edited.userID = user.userID;
    m_edited.DetailsLoaded = true;
    m_current = current;
    m_approved = user.HasOption(uoCloudAccountApproved);
    m_busy = false;
    m_open = true;
    // Gives this showing its own number, by which a delayed call can tell that it belongs to an
    // earlier one.
    ++m_showing;
}

void tCloudEditor::SetBusy(bool busy)
{
    m_busy = busy;
    m_window.SetBusy(busy);
}

void tCloudEditor::Credentials(const std::string& account, const std::string& userName, const std::string& password)
{
    // One's own profile, or one edited with nobody logged in, is reached with the values from the
    // fields.
    const bool own = m_current && m_current->userID == m_edited.userID;
    if (own || m_current == nullptr)
        m_connector.SetCredentials(account, userName, password);
    else   // a teacher reaches a student's profile with his own login
        m_connector.SetCredentials(m_current->cloudAccount, m_current->cloudUsername, m_current->GetCloudPassword());
}

void tCloudEditor::StartCloudCheck(bool start, const std::string& account, const std::string& userName,
                                   const std::string& password)
{
    if (!start) {
        m_connector.CancelAll();
        SetBusy(false);
        return;
    }
    // The credentials must be set before the request that uses them. A received profile or a
    // failure later ends the busy state.
    Credentials(account, userName, password);
    m_connector.GetUser(UserCase::Lower(userName));
    SetBusy(true);
}

void tCloudEditor::CheckAccount(const std::string& account, const std::string& userName, const std::string& password)
{
    m_connector.CancelAll();
    // Uses the entered values even when a teacher edits a student, unlike Credentials, because it
    // is these values that are being checked.
    m_connector.SetCredentials(account, userName, password);
    m_connector.CheckAccount();
}

void tCloudEditor::UploadUser(bool allowOverride, const tEditorInput& input, const tEditorLayout& layout)
{
    // Kept so that OnCloudUserStale can send the same input again with the override.
    m_lastInput = input;
    m_lastLayout = layout;
    SetBusy(true);
    // Chosen before StoreUser changes the copy: an untouched field means the stored password,
    // anything else the typed one.
    const std::string password =
        input.cloudPassword.KeepsStored() ? m_edited.GetCloudPassword() : input.cloudPassword.Typed();
    Credentials(input.cloudAccount, input.cloudUserName, password);
    // The copy serves as both target and source, so its cloud times stay the same. The empty
    // function means that no administrator right is asked for here.
    StoreUser(m_edited, input, layout, m_edited, m_approved, {});
    tMemoryStream document;
    (void)m_edited.WriteXml(kSectionTimestamp | kSectionUserData, allowOverride, false, document, true);
    m_connector.EditUser(std::string(document.Bytes().begin(), document.Bytes().end()));
}

void tCloudEditor::Close()
{
    m_connector.CancelAll();
    // From here on the reply handlers return at once, should one still be called.
    m_open = false;
    m_busy = false;
}

void tCloudEditor::OnCloudUserReceived(const std::string& document)
{
    if (!m_open)
        return;
    tMemoryStream stream(std::vector<std::uint8_t>(document.begin(), document.end()));
    (void)m_edited.ReadXml(true, stream, false);
    // Set after the reading, so the link is on whatever the document contained.
    m_edited.SetOption(uoEnableCloudSync, true);
    m_window.Refill();
    SetBusy(false);
}

void tCloudEditor::OnCloudUserSaved(std::int64_t serverTime)
{
    if (!m_open)
        return;
    // Stored in the copy before it is saved; StoreUser later carries this time over to the user.
    m_edited.cloudProfileLastModified = serverTime;
    (void)m_edited.Save();
}

void tCloudEditor::OnCloudUserStale()
{
    if (!m_open)
        return;
    // Input is possible again while the question is open. On yes, UploadUser sets the busy state
    // anew; on no, the entries stay for further editing.
    SetBusy(false);
    if (DialogHelpers::ShowAppMessageBox(LangText(kTxtStaleCaption), LangText(kTxtStaleText),
                                         DialogHelpers::mbYesNoWarning) == DialogHelpers::idYes)
        UploadUser(true, m_lastInput, m_lastLayout);
}

void tCloudEditor::OnCloudRequestDone(tWebConnectResult result, int method)
{
    if (!m_open)
        return;
    m_window.EnableCheckButton();
    switch (result) {
    case weNoError:
        // Any successful request proves the account. The next StoreUser writes this approval and,
        // with the link on, the level from the service.
        m_approved = true;
        if (method == Webconnect::wmCheckAccount)
            DialogHelpers::ShowInfoMessage(LangText(kTxtAccountChecked), "");
        else if (method == Webconnect::wmEditUser) {
            SetBusy(false);
            // Closed before the window accepts, so a reply arriving during the closing is ignored.
            m_open = false;
            m_window.CloseWithOk();
        }
        return;
    // OnCloudUserStale handles this case with its question, so no error is shown.
    case weUserStale:
        return;
    case weUnknownAccount:
    case weUnknownUser:
    case weInvalidPassword:
    case weAccountInactive: {
        // The wait can outlast the dialog. If showing 5 is closed and 6 begun meanwhile, the
        // numbers differ and the old call does nothing.
        const std::uint32_t showing = m_showing;
        const bool inactive = result == weAccountInactive;
        m_window.After(kLoginProblemWaitMs, [this, showing, inactive] {
            if (!m_open || showing != m_showing)
                return;
            m_connector.ShowLoginProblem(inactive);
            m_window.UncheckCloudSync();
            SetBusy(false);
        });
        return;
    }
    default:
        break;
    }
    // A failed profile request is reported by the connector; failures of the other methods get the
    // general message with the result's name.
    if (method == Webconnect::wmGetUser) {
        SetBusy(false);
        m_connector.ShowCloudError(method, result);
        return;
    }
    (void)DialogHelpers::ShowAppMessageBox(
        LangText(kTxtCloudProblem),
        SafeFormat(LangText(kTxtCloudProblemText), {std::string(Webconnect::WebConnectResultName(result))}),
        DialogHelpers::mbIconWarning);
    SetBusy(false);
}

// ---- tEditorConnector ----

void tEditorConnector::Bind(tCloudEditor& editor)
{
    // The callbacks keep a reference to the editor, so it must live as long as they can be called.
    m_connector.OnGetUser = [&editor](const std::string&, tStream& document) {
        // The stream may stand anywhere, and ReadRemaining starts at the current position.
        document.Seek(0, tSeekOrigin::soBeginning);
        const std::vector<std::uint8_t> bytes = document.ReadRemaining();
        editor.OnCloudUserReceived(std::string(bytes.begin(), bytes.end()));
    };
    m_connector.OnEditUser = [&editor](tAsyncHTTPSend&, std::int64_t serverTime) { editor.OnCloudUserSaved(serverTime); };
    m_connector.OnUserStale = [&editor](tAsyncHTTPSend&) { editor.OnCloudUserStale(); };
    m_connector.OnDone = [this, &editor](tWebConnectResult result, tAsyncHTTPSend& request, const tResponseData& data) {
        // Saved before the editor is told, so the text is current if the editor calls
        // ShowCloudError from within this call.
        m_lastErrorText = data.ErrorText;
        // The request's tag carries the method number that OnCloudRequestDone compares with the wm
        // constants.
        editor.OnCloudRequestDone(result, request.Tag);
    };
}

void tEditorConnector::SetCredentials(const std::string& account, const std::string& userName,
                                      const std::string& password)
{
    m_connector.SetAccount(account);
    m_connector.SetUserName(userName);
    m_connector.SetPassword(password);
}

void tEditorConnector::EditUser(const std::string& document)
{
    tMemoryStream stream(std::vector<std::uint8_t>(document.begin(), document.end()));
    (void)m_connector.EditUser(stream);
}

}  // namespace UserEditor
