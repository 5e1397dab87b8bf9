#pragma once

// The start-up login: logs the system user in automatically, or shows the
// login dialog, and brings a cloud user's profile up to date. Main thread.

#include <cstdint>
#include <string>

// The system login user's short and full name, read during start-up.
extern std::string OSUserShortName;
extern std::string OSUserFullName;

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

// Cloud-login result codes.
inline constexpr std::uint8_t kCloudLoginOk = 0;
inline constexpr std::uint8_t kCloudLoginFailed = 1;
inline constexpr std::uint8_t kCloudLoginDeclinedOffline = 4;
inline constexpr std::uint8_t kCloudLoginNotStored = 5;

inline constexpr int kTxtNoNewUsers = 4101;   // "%s" = the system user's name

// Runs the whole login inside its own guard: an exception is shown as
// "Error during login" with its message and ends the login.
tStartupLoginResult StartupLogin(ILoginUi& ui);

// Authenticates against the online service. The online client is not part
// of this build: it refuses (1) without a message.
std::uint8_t CloudLogin(const std::string& account, const std::string& userName, const std::string& password,
                        bool createCloudUser, bool existingLocalUser, bool showProgress);

}  // namespace Login
