#pragma once

// The start-up login: logs the system user in automatically, or shows the
// login dialog, and brings a cloud user's profile up to date. The rules of
// the login dialog (tUserLogin) are here too; users/ui/logindialog shows
// them. Main thread.

#include <cstdint>
#include <functional>
#include <string>

#include "users/webconnector.h"
#include "users/webprotocol.h"

// The system login user's short and full name, read during start-up.
extern std::string OSUserShortName;
extern std::string OSUserFullName;

class tUserFileList;

namespace Login {

// How the start-up login ended, for the start-up to decide whether it goes on.
enum class tStartupLoginResult {
    LoggedIn,    // a user is current
    Cancelled,   // the dialog closed without a user
    Failed,      // an error ended the login ("Error during login" was shown)
};

// What the login needs of the windows.
class ILoginUi {
public:
    virtual ~ILoginUi() = default;
    // True when Shift and Control are both held down.
    virtual bool ShiftAndControlDown() = 0;
    virtual void HideSplash() = 0;
    // The login dialog, modal; a user may be current when it returns.
    virtual void ShowLoginDialog() = 0;
};

// What the login needs of the online service: the blocking user fetch of the
// service client, the login-problem box and the synchroniser's offline flag.
class ICloudLoginService {
public:
    virtual ~ICloudLoginService() = default;
    // Fetches the user's profile document; keeps the event loop turning until
    // the request ends. With showProgress, the progress window (text 7026,
    // its Cancel aborts) is shown and the splash hidden first. errorText
    // receives the service's or the transport's error text on a failure.
    virtual tWebConnectResult GetUserBlocking(const std::string& account, const std::string& userName,
                                              const std::string& password, bool showProgress,
                                              std::string& document, std::string& errorText) = 0;
    // Aborts a running fetch, which then ends with weUserCancel.
    virtual void AbortRequest() = 0;
    virtual bool RequestRunning() const = 0;
    virtual void ShowLoginProblem(bool inactiveAccount) = 0;
    virtual void SetWorkingOffline(bool offline) = 0;
};

// The service through the program's online-service client.
class tConnectorLoginService final : public ICloudLoginService {
public:
    // setWorkingOffline: the synchroniser's offline flag.
    explicit tConnectorLoginService(std::function<void(bool)> setWorkingOffline)
        : m_setWorkingOffline(std::move(setWorkingOffline))
    {
    }
    // The progress window (text 7026, the splash hidden) around a fetch
    // with showProgress; its Cancel calls AbortRequest. Optional.
    std::function<void(bool show)> ShowProgress;

    tWebConnectResult GetUserBlocking(const std::string& account, const std::string& userName,
                                      const std::string& password, bool showProgress, std::string& document,
                                      std::string& errorText) override;
    void AbortRequest() override;
    bool RequestRunning() const override { return m_request != nullptr; }
    void ShowLoginProblem(bool inactiveAccount) override { Webconnect::ShowLoginProblem(inactiveAccount); }
    void SetWorkingOffline(bool offline) override;

private:
    tWebConnector m_connector;
    tAsyncHTTPSend* m_request = nullptr;
    std::function<void(bool)> m_setWorkingOffline;
};

// The installed service; nullptr (the default) when the build has no client.
ICloudLoginService* CloudLoginService();
void SetCloudLoginService(ICloudLoginService* service);   // caller owns

// Cloud-login result codes.
inline constexpr std::uint8_t kCloudLoginOk = 0;
inline constexpr std::uint8_t kCloudLoginFailed = 1;
inline constexpr std::uint8_t kCloudLoginDeclinedOffline = 4;
inline constexpr std::uint8_t kCloudLoginNotStored = 5;

inline constexpr int kTxtNoNewUsers = 4101;      // "%s" = the system user's name
inline constexpr int kTxtLoginRefused = 4103;
inline constexpr int kTxtProfileNotStored = 5033;   // "%s" = the cloud user name
inline constexpr int kTxtOfflineCaption = 7022;
inline constexpr int kTxtOfflineText = 7023;
inline constexpr int kTxtOfflineQuestion = 7024;

// Runs the whole login inside its own guard: an exception is shown as
// "Error during login" with its message and ends the login.
tStartupLoginResult StartupLogin(ILoginUi& ui);

// Authenticates against the online service and creates or refreshes the
// local profile from its answer; returns one of the codes above. Without an
// installed service it refuses (1) without a message.
std::uint8_t CloudLogin(const std::string& account, const std::string& userName, const std::string& password,
                        bool createCloudUser, bool existingLocalUser, bool showProgress);
// As above; when *abandoned has become true by the time the request ends
// (the dialog was closed), it returns 1 at once and asks or shows nothing.
std::uint8_t CloudLogin(const std::string& account, const std::string& userName, const std::string& password,
                        bool createCloudUser, bool existingLocalUser, bool showProgress, const bool* abandoned);

// ---- the login dialog's rules ----

// What the dialog shows; the window copies it into its controls.
struct tLoginControls {
    int authIndex = 1;            // ComboBox_Authentication: 0 cloud login, 1 local login
    bool accountVisible = false;  // Label_Account, Edit_Account
    bool accountEnabled = true;
    bool newUserVisible = false;  // Button_NewUser
    bool passwordVisible = true;  // Label1, Edit_Password
    bool busy = false;            // OK, edits and combo disabled, ProgressBar_Login shown
    std::string account;
    std::string userName;
    std::string password;
    enum class tFocus { Account, UserName } focus = tFocus::UserName;
};

// What the dialog needs beyond the store and the service.
class ILoginDialogHooks {
public:
    virtual ~ILoginDialogHooks() = default;
    // The user editor's NewUser(1, makeCurrent true); true when a user was made.
    virtual bool NewUser() = 0;
    // The window shows its controls again (during a request too).
    virtual void Refresh() = 0;
};

class tUserLogin {
public:
    explicit tUserLogin(ILoginDialogHooks& hooks) : m_hooks(hooks) {}

    const tLoginControls& Controls() const { return m_c; }
    // Edits typed by the user.
    void SetAccount(const std::string& text) { m_c.account = text; }
    void SetUserName(const std::string& text);   // runs Edit_UsernameChange
    void SetPassword(const std::string& text) { m_c.password = text; }

    // FormShow: the mode from the common settings.
    void FormShow();
    // ComboBox_AuthenticationClick with item 0 (cloud) or 1 (local).
    void SetAuthIndex(int index);
    void UserNameChanged();

    enum class tOkOutcome { Closed, Refused, Left };
    // Button_OK: Closed means the dialog closes with a user logged in;
    // Refused showed 4103 and keeps it open; Left keeps it open silently.
    tOkOutcome OkClick();
    void NewUserClick();
    // Button_Cancel and Escape: true when the dialog closes (no request ran:
    // the program terminates); with a request running it only aborts it.
    bool CancelClick();
    // The close box: aborts a running request; the dialog closes, no user stays.
    void CloseBox();

    bool Terminated() const { return m_terminated; }

private:
    void SetCloudMode(bool cloud);
    bool CloudMode() const { return m_c.authIndex == 0; }

    ILoginDialogHooks& m_hooks;
    tLoginControls m_c;
    bool m_requestRunning = false;
    bool m_abandoned = false;
    bool m_terminated = false;
};

}  // namespace Login
