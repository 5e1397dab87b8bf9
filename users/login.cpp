/*
 * Logs a user in, at startup without a dialog where the settings allow it, otherwise through the
 * state behind the login dialog. StartupLogin tries the system user first and falls back to the
 * dialog, whose OkClick checks the local store and then, if there is an account, calls CloudLogin.
 * CloudLogin asks the installed service, applies its reply to the local profile or offers to work
 * offline. All of them share the user store and its current user, which is what finally tells
 * whether someone is logged in. SetCloudLoginService has to run before a cloud login can succeed.
 */
#include "users/login.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/commonoptions.h"
#include "core/dialoghelpers.h"
#include "core/passwords.h"
#include "core/streams.h"
#include "core/usercase.h"
#include "core/userstore.h"
#include "platform/format.h"
#include "platform/langtexts.h"

// An empty short name switches the automatic login off; an empty full name is replaced by the
// short one when the user is created.
std::string OSUserShortName;
std::string OSUserFullName;

namespace Login {

namespace {

// Values of CommonSettingsRec.AuthenticationKind: 1 allows the automatic login, 2 opens the dialog
// in cloud mode. With other values the dialog opens in local mode.
constexpr std::uint8_t kModeSystemUser = 1;
constexpr std::uint8_t kModeCloud = 2;
constexpr std::uint8_t kAccessSystemUser = 5;
constexpr std::uint8_t kAccessCloudProfile = 4;
constexpr std::uint8_t kProfileLocal = 1;
constexpr std::uint8_t kProfileCloud = 2;

// Not owned and null until set. The object must outlive its use here, or be replaced by nullptr
// before it is destroyed.
ICloudLoginService* g_service = nullptr;

// The system user as a new user of the store; saved, but logged in even
// when saving failed.
void CreateSystemUser(tUserFileList& store)
{
    std::unique_ptr<tUserInfo> created = tUserInfo::CreateWithDetails(true);
    // The store takes the object over, so from here on it is reached through the returned pointer;
    // created is empty.
    tUserInfo* user = store.AddUser(std::move(created));
    store.SetCurrentUser(user);
    user->access = kAccessSystemUser;
    user->ProfileKind = kProfileLocal;
    user->username = OSUserShortName;
    user->SetFullName(OSUserFullName.empty() ? OSUserShortName : OSUserFullName);
    (void)user->Save();
}

// Steps 1 to 3: true when a user was logged in without the dialog.
bool AutomaticLogin(ILoginUi& ui, tUserFileList& store)
{
    // Holding both keys skips the automatic login, which gives access to the dialog even when the
    // settings name the system user.
    if (ui.ShiftAndControlDown())
        return false;
    if (CommonSettingsRec.AuthenticationKind != kModeSystemUser || OSUserShortName.empty())
        return false;
    // The empty account marks a local login, as in OkClick. A new user is created only after this
    // has failed, so an existing one is not duplicated.
    if (store.Login("", OSUserShortName, false, ""))
        return true;
    if (CommonSettingsRec.AllowNewUsers != 0) {
        CreateSystemUser(store);
        return true;
    }
    ui.HideSplash();
    (void)DialogHelpers::ShowAppMessageBox(SafeFormat(LangText(kTxtNoNewUsers), {OSUserShortName}), "",
                                           DialogHelpers::mbIconInformation);
    return false;
}

void AfterAutomaticLogin(tUserFileList& store)
{
    tUserInfo* user = store.CurrentUser();
    user->ProfileKind = kProfileLocal;
    if (!store.IsCloudSyncActive() || user->cloudAccount.empty())
        return;
    // Declining to work offline repeats the request. Any other result, a failure included, ends
    // the loop, and the user stays logged in locally.
    while (CloudLogin(user->cloudAccount, user->cloudUsername, user->GetCloudPassword(), false, true, true) ==
           kCloudLoginDeclinedOffline) {
    }
}

tStartupLoginResult RunLogin(ILoginUi& ui)
{
    tUserFileList* store = UserFileList();
    // StartupLogin catches this and returns Failed after showing the text.
    if (store == nullptr)
        throw std::runtime_error("No user store");
    if (AutomaticLogin(ui, *store)) {
        AfterAutomaticLogin(*store);
        return tStartupLoginResult::LoggedIn;
    }
    if (auto* files = dynamic_cast<tUserFileListV61*>(store))
        files->LoadAllUsers();
    // The dialog is never shown behind the splash.
    ui.HideSplash();
    ui.ShowLoginDialog();
    // The dialog returns nothing; the store's current user decides. That is why OkClick has to
    // clear a current user whose login did not go through.
    return store->CurrentUser() ? tStartupLoginResult::LoggedIn : tStartupLoginResult::Cancelled;
}

// The service's reply holds the profile as its user element.
bool ReadDocument(tUserInfo& user, const std::string& document)
{
    tMemoryStream stream(std::vector<std::uint8_t>(document.begin(), document.end()));
    return user.ReadXml(true, stream, false);
}

// Step 5.2: a first cloud login on this machine makes the local profile.
std::uint8_t CreateCloudProfile(tUserFileList& store, const std::string& account, const std::string& userName,
                                const std::string& password, const std::string& document)
{
    // Builds and saves the profile outside the store, then logs in through the store. A failed
    // save does not stop the login attempt, but the code stays NotStored even if that login works.
    std::uint8_t code = kCloudLoginOk;
    {
        std::unique_ptr<tUserInfo> user = tUserInfo::CreateWithDetails(true);
        user->SetCloudAccount(account);
        user->SetCloudUsername(userName);
        user->SetCloudPassword(password);
        user->SetOption(uoEnableCloudSync, true);
        user->SetOption(uoCloudSetupShown, true);
        user->access = kAccessCloudProfile;
        (void)ReadDocument(*user, document);
        store.CloudFlag = true;
        if (!user->Save())
            code = kCloudLoginNotStored;
    }
    // The object built above no longer exists here and was never added to the store, so this login
    // depends on what Save wrote.
    if (!store.Login(account, userName, true, password))
        code = kCloudLoginNotStored;
    if (store.CurrentUser())
        store.CurrentUser()->ProfileKind = kProfileCloud;
    return code;
}

// Three cases: an existing user is updated from the reply, a new cloud user gets a profile, and
// with neither flag nothing is stored and the result is Ok.
std::uint8_t AfterServiceAnswered(tUserFileList& store, const std::string& account, const std::string& userName,
                                  const std::string& password, bool createCloudUser, bool existingLocalUser,
                                  const std::string& document)
{
    std::uint8_t code = kCloudLoginOk;
    if (existingLocalUser) {
        tUserInfo* current = store.CurrentUser();
        if (current == nullptr)
            return kCloudLoginNotStored;
        if (createCloudUser)
            current->ProfileKind = kProfileCloud;
        (void)ReadDocument(*current, document);
        // Set after the document is read, so the password the service has just accepted replaces
        // whatever the reply put there.
        current->SetCloudPassword(password);
        if (!current->Save())
            code = kCloudLoginNotStored;
    } else if (createCloudUser) {
        code = CreateCloudProfile(store, account, userName, password, document);
    }
    // NotStored also clears the approval, so a profile counts as approved only if the reply was
    // stored as well.
    if (tUserInfo* current = store.CurrentUser())
        current->SetOption(uoCloudAccountApproved, code == kCloudLoginOk);
    return code;
}

}  // namespace

tWebConnectResult tConnectorLoginService::GetUserBlocking(const std::string& account, const std::string& userName,
                                                          const std::string& password, bool showProgress,
                                                          std::string& document, std::string& errorText)
{
    if (showProgress && ShowProgress)
        ShowProgress(true);
    tMemoryStream target;
    const tWebConnectResult r = m_connector.GetUserBlocking(account, userName, password, m_request, target);
    // Cleared once the blocking call is over, so AbortRequest does nothing between requests.
    m_request = nullptr;
    if (showProgress && ShowProgress)
        ShowProgress(false);
    // Only one of the two outputs is filled: document on success, errorText otherwise.
    if (r == weNoError)
        document.assign(target.Bytes().begin(), target.Bytes().end());
    else
        errorText = m_connector.Response().ErrorText;
    return r;
}

void tConnectorLoginService::AbortRequest()
{
    if (m_request)
        m_request->Abort();
}

void tConnectorLoginService::SetWorkingOffline(bool offline)
{
    if (m_setWorkingOffline)
        m_setWorkingOffline(offline);
}

ICloudLoginService* CloudLoginService()
{
    return g_service;
}

void SetCloudLoginService(ICloudLoginService* service)
{
    g_service = service;
}

// No exception from the login leaves this function; it ends as a message box and Failed, which
// callers can tell from Cancelled.
tStartupLoginResult StartupLogin(ILoginUi& ui)
{
    std::string message;
    try {
        return RunLogin(ui);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown exception";
    }
    DialogHelpers::ShowInfoMessage("Error during login", message);
    return tStartupLoginResult::Failed;
}

std::uint8_t CloudLogin(const std::string& account, const std::string& userName, const std::string& password,
                        bool createCloudUser, bool existingLocalUser, bool showProgress)
{
    // Without a flag the request cannot be abandoned, so its result is always applied.
    return CloudLogin(account, userName, password, createCloudUser, existingLocalUser, showProgress, nullptr);
}

std::uint8_t CloudLogin(const std::string& account, const std::string& userName, const std::string& password,
                        bool createCloudUser, bool existingLocalUser, bool showProgress, const bool* abandoned)
{
    ICloudLoginService* service = g_service;
    tUserFileList* store = UserFileList();
    if (service == nullptr || store == nullptr)
        return kCloudLoginFailed;
    std::string document;
    std::string errorText;
    const tWebConnectResult r =
        service->GetUserBlocking(account, userName, password, showProgress, document, errorText);
    // The caller's flag may be set while the call above waits. Then even a successful reply is
    // dropped: nothing is stored, no message appears and the offline state stays as it was.
    if (abandoned && *abandoned)
        return kCloudLoginFailed;
    // Working offline needs a local copy of the user and a request that got no answer. Without a
    // local copy, weNoConnection ends as a plain failure.
    const bool offlineAllowed = existingLocalUser && (r == weNoConnection || r == weUserCancel);
    std::uint8_t code = kCloudLoginFailed;
    if (r == weNoError) {
        service->SetWorkingOffline(false);
        code = AfterServiceAnswered(*store, account, userName, password, createCloudUser, existingLocalUser,
                                    document);
    } else if (offlineAllowed) {
        const tUserInfo* current = store->CurrentUser();
        const std::string stored = current ? current->GetCloudPassword() : std::string();
        // The service could not check the password, so it is compared with the stored one. An
        // empty stored password never matches, otherwise an empty input would be enough to get in.
        // On a mismatch the code stays Failed.
        if (!stored.empty() && Passwords::EqualConstantTime(stored, password)) {
            const std::string text = LangText(kTxtOfflineText) + "\r\n\r\n" + LangText(kTxtOfflineQuestion) +
                                     "\r\n\r\n" + errorText;
            // Declining has its own code, so that AfterAutomaticLogin can ask again and OkClick
            // can leave without the refusal message. It also returns before the problem message
            // below.
            if (DialogHelpers::ShowAppMessageBox(LangText(kTxtOfflineCaption), text,
                                                 DialogHelpers::mbYesNoWarning) != DialogHelpers::idYes)
                return kCloudLoginDeclinedOffline;
            service->SetWorkingOffline(true);
            code = kCloudLoginOk;
        }
    } else if (existingLocalUser && !createCloudUser) {
        // Reached when the request failed for another reason, such as a refusal. The local user
        // goes on offline, but the code stays Failed, so the problem is still shown.
        service->SetWorkingOffline(true);
    }
    if (code == kCloudLoginFailed)
        service->ShowLoginProblem(false);
    else if (code == kCloudLoginNotStored)
        DialogHelpers::ShowInfoMessage(SafeFormat(LangText(kTxtProfileNotStored), {userName}), "");
    return code;
}

// ---- tUserLogin ----

void tUserLogin::FormShow()
{
    SetAuthIndex(CommonSettingsRec.AuthenticationKind == kModeCloud ? 0 : 1);
}

void tUserLogin::SetAuthIndex(int index)
{
    // Anything but 0 becomes 1, so an index of -1 or 2 also selects local mode.
    m_c.authIndex = index == 0 ? 0 : 1;
    SetCloudMode(m_c.authIndex == 0);
}

void tUserLogin::SetCloudMode(bool cloud)
{
    if (cloud) {
        m_c.newUserVisible = false;
        m_c.accountVisible = true;
        // A preset account overwrites the field and locks it; without one the field keeps its text
        // and can be edited.
        const std::string fixed = DataAxs::GetDefaultCloudAccount(CommonSettingsRec);
        m_c.accountEnabled = fixed.empty();
        if (!fixed.empty())
            m_c.account = fixed;
        m_c.userName.clear();
        m_c.password.clear();
    } else {
        m_c.accountVisible = false;
        m_c.newUserVisible = CommonSettingsRec.AllowNewUsers != 0;
        m_c.passwordVisible = true;
        // Only the name: a local password is held as a hash and is typed again.
        const tUserFileList* store = UserFileList();
        const tUserInfo* current = store ? store->CurrentUser() : nullptr;
        m_c.userName = current && !current->username.empty() ? current->username : OSUserShortName;
        m_c.password.clear();
    }
    // Has to follow the branches above, because password visibility depends on the mode and user
    // name they set.
    UserNameChanged();
    m_c.focus = m_c.accountVisible && m_c.accountEnabled && m_c.account.empty() ? tLoginControls::tFocus::Account
                                                                                : tLoginControls::tFocus::UserName;
}

void tUserLogin::SetUserName(const std::string& text)
{
    m_c.userName = text;
    UserNameChanged();
}

// In local mode the password field appears only for a known user who has a password, so an unknown
// name gives no prompt.
void tUserLogin::UserNameChanged()
{
    if (CloudMode()) {
        m_c.passwordVisible = true;
        return;
    }
    bool show = false;
    tUserFileList* store = UserFileList();
    if (!m_c.userName.empty() && store) {
        if (tUserInfo* user = store->FindUserByName(m_c.userName, true)) {
            // The details are loaded first, so that HasPassword does not answer from a user who is
            // only partly loaded.
            if (!user->DetailsLoaded)
                (void)user->LoadDetails();
            show = user->HasPassword();
        }
    }
    m_c.passwordVisible = show;
    // A hidden field must not keep text, because OkClick would pass it on to the store.
    if (!show)
        m_c.password.clear();
}

// Closed means logged in, Refused keeps the dialog open for another try, and Left means the user
// declined to work offline or closed the window during the request.
tUserLogin::tOkOutcome tUserLogin::OkClick()
{
    tUserFileList* store = UserFileList();
    if (store == nullptr)
        return tOkOutcome::Refused;
    const bool cloud = CloudMode();
    std::string account;
    std::string userName;
    std::string password = m_c.password;
    bool ok = false;
    bool existing = false;
    if (cloud) {
        account = UserCase::Lower(m_c.account);
        userName = UserCase::Lower(m_c.userName);
        // The local result only says whether a copy exists on this machine; ok stays false because
        // in cloud mode the service decides.
        existing = store->Login(account, userName, false, password);
    } else {
        ok = !m_c.userName.empty() && store->Login("", m_c.userName, true, password);
        existing = ok;
        if (ok) {
            tUserInfo* user = store->CurrentUser();
            user->ProfileKind = kProfileLocal;
            // A local user linked to a cloud account is also logged in there, with the stored
            // cloud password instead of the typed one. Otherwise account stays empty and the
            // request below is skipped.
            if (store->IsCloudSyncActive()) {
                account = user->cloudAccount;
                userName = user->cloudUsername;
                password = user->GetCloudPassword();
            }
        }
    }
    if (!account.empty()) {
        m_c.busy = true;
        m_requestRunning = true;
        // Reset for each request, so an earlier close does not count. Refresh then shows the busy
        // state before the call blocks.
        m_abandoned = false;
        m_hooks.Refresh();
        const std::uint8_t r = CloudLogin(account, userName, password, cloud, existing, false, &m_abandoned);
        m_requestRunning = false;
        m_c.busy = false;
        if (m_abandoned) {
            // Applies to local logins too: the user was already made current above, and RunLogin
            // would otherwise report LoggedIn.
            store->SetCurrentUser(nullptr);
            return tOkOutcome::Left;
        }
        // A cloud-mode copy made current before the request stays only when
        // the service (or the offline choice) accepted the login.
        if ((cloud && r != kCloudLoginOk) || r == kCloudLoginDeclinedOffline)
            store->SetCurrentUser(nullptr);
        if (r == kCloudLoginDeclinedOffline)
            return tOkOutcome::Left;
        // In local mode ok keeps the local result, so a failed cloud request still closes the
        // dialog with the user logged in.
        if (cloud)
            ok = r == kCloudLoginOk;
    }
    if (ok)
        return tOkOutcome::Closed;
    (void)DialogHelpers::ShowAppMessageBox(LangText(kTxtLoginRefused), "", 0);
    m_c.focus = tLoginControls::tFocus::UserName;
    return tOkOutcome::Refused;
}

void tUserLogin::NewUserClick()
{
    if (!m_hooks.NewUser())
        return;
    const tUserFileList* store = UserFileList();
    const tUserInfo* current = store ? store->CurrentUser() : nullptr;
    if (current == nullptr)
        return;
    // Only the name is taken over; UserNameChanged then shows the password field if the new user
    // has one, and OK still has to be pressed.
    m_c.userName = current->username;
    m_c.password.clear();
    UserNameChanged();
}

// True lets the dialog close. During a request the dialog stays open and only the request is
// aborted; m_abandoned is not set, so OkClick handles the result like any other.
bool tUserLogin::CancelClick()
{
    if (m_requestRunning) {
        if (g_service)
            g_service->AbortRequest();
        return false;
    }
    m_terminated = true;
    return true;
}

void tUserLogin::CloseBox()
{
    if (m_requestRunning) {
        // Set before the abort, so the flag is already there when the blocked call returns.
        // CloudLogin then stops silently and OkClick clears the current user and returns Left.
        m_abandoned = true;
        if (g_service)
            g_service->AbortRequest();
        return;
    }
    m_terminated = true;
}

}  // namespace Login
