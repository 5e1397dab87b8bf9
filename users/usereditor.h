#pragma once

// The rules of the user editor (tAddUserForm): which pages and controls a
// user, a teacher or an administrator sees, the checks before OK, how the
// entries go back into a user, the two student rights of several users, and
// the editor's own online-service exchange. users/ui/usereditor shows them.
// Main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/adminrights.h"
#include "core/users.h"
#include "users/webconnector.h"
#include "users/webprotocol.h"

class tUserMemoryList;

namespace UserEditor {

inline constexpr int kTxtNewUserCaption = 4090;
inline constexpr int kTxtEditUserCaption = 4089;   // "%s" = full name
inline constexpr int kTxtNameEmpty = 4106;
inline constexpr int kTxtNameTaken = 4108;
inline constexpr int kTxtPasswordsDiffer = 4110;
inline constexpr int kTxtPasswordTooLong = 4111;
inline constexpr int kTxtCloudAccountTooLong = 7013;
inline constexpr int kTxtNameMissing = 4104;
inline constexpr int kTxtSaveFailed = 4114;
inline constexpr int kTxtAccountChecked = 7014;
inline constexpr int kTxtCloudProblem = 7006;
inline constexpr int kTxtCloudProblemText = 7008;   // "%s" = result name
inline constexpr int kTxtStaleCaption = 7057;
inline constexpr int kTxtStaleText = 7058;
inline constexpr int kLoginProblemWaitMs = 2000;

enum class tPage { User, LocalLogin, CloudSync, Access, Options };
enum class tField {
    None, Firstname, Lastname, Username, Password, CloudUsername, CloudAccount, CloudPassword
};

// Who edits whom.
struct tEditorContext {
    bool atLogin = false;
    bool adding = false;
    std::uint8_t authMode = 0;            // the common settings' authentication mode
    const tUserInfo* current = nullptr;   // the logged-in user; nullptr at login
    bool cloudActive = false;
    std::string osShortName;
};

// What PrepareForUser shows and enables.
struct tEditorLayout {
    bool hintLabel = false;
    bool localLoginPage = false;
    bool localLoginReadOnly = false;   // a teacher looking at an administrator
    bool userIdLabel = false;
    bool adminBox = false;
    bool passwordRows = false;
    bool userNameEnabled = false;
    bool userNameHint = false;
    bool emailHint = false;   // "Only your teacher sees this address." speaks to a student
    bool cloudPage = false;
    bool cloudEnableVisible = false;
    bool cloudEditsEnabled = false;
    bool accessPage = false;
    std::vector<std::uint8_t> accessLevels;   // offered, 1 up to the editor's level
    std::uint8_t accessSelected = 1;
    bool accessEnabled = false;
    bool rightsEnabled = false;
    bool optionsPage = false;
    tPage activePage = tPage::User;
    int okTextId = 90;
};

// 1..3; 5 and unknown levels count as students.
std::uint8_t DisplayLevel(std::uint8_t level);
tEditorLayout PrepareLayout(const tUserInfo& shown, const tEditorContext& context);

// A password edit that may show the stored value only as a marker: the
// stored hash or scrambled text never comes back into the window.
struct tSecretEdit {
    bool hasStored = false;
    bool touched = false;
    std::string typed;
    bool KeepsStored() const { return hasStored && !touched; }
    // Typed or emptied text; empty while the marker stands.
    std::string Typed() const { return KeepsStored() ? std::string() : typed; }
};

// The editor's entries.
struct tEditorInput {
    std::string firstname, lastname, email;
    std::uint8_t voiceRangeKind = kVoiceRangeCustom;
    std::int8_t customLow = 60, customHigh = 74;
    std::string userName;
    tSecretEdit password, password2;
    bool adminChecked = false;
    bool cloudEnabled = false;
    std::string cloudAccount, cloudUserName;
    tSecretEdit cloudPassword;
    std::uint8_t accessLevel = 1;
    bool allowEditChords = true;
    bool allowDeleteTutorResults = true;
};
// The entries of a user as the editor opens them.
tEditorInput InputFromUser(const tUserInfo& user);

struct tValidation {
    bool ok = true;
    tPage page = tPage::User;
    tField field = tField::None;
    int textId = 0;
    bool clearPasswords = false;
    bool clearCloudPassword = false;
};
// Stops at the first failure. nameFree answers IsUserNameFree.
tValidation ValidateInput(const tEditorInput& input, const tEditorLayout& layout, const tUserInfo& shown,
                          const std::function<bool(const std::string&)>& nameFree);
// False for a name with a refused character, or one another user holds.
bool IsUserNameFree(const std::string& name, const std::string& initialName, tUserMemoryList& store);

// Both rights on and fixed for the teacher and administrator levels.
struct tRightsBoxes {
    bool checked;
    bool enabled;
};
tRightsBoxes RightsForLevel(std::uint8_t level, bool comboEnabled);

// Entries back into u (dialog to user). requestAdmin asks for the
// administrator right; approved is the cloud account's state.
// The text that says why the Administrator box stays unticked when nobody
// could be asked for the right; 0 when the person was asked (granted, refused
// or dismissed) and needs no word.
inline constexpr int kTxtAdminPolkitMissing = 9130;
inline constexpr int kTxtAdminPolkitNotRunning = 9131;
inline constexpr int kTxtAdminNoAgent = 9132;
inline constexpr int kTxtAdminCheckFailed = 9133;
int AdminRightUnavailableText(AdminRights::tAdminAnswer answer);

void StoreUser(tUserInfo& u, const tEditorInput& input, const tEditorLayout& layout, const tUserInfo& edited,
               bool cloudApproved, const std::function<bool()>& requestAdmin);

// Linking a profile to the online service uploads only course-lesson results
// taken while linked; true when the user has results that never go, so the
// editor says so once the link is made.
inline constexpr int kTxtEarlierResultsStayLocal = 9110;
bool LinkLeavesResultsLocal(bool wasLinked, const tUserInfo& user);

// The two student rights of several users: 0 off, 1 on, 2 mixed.
std::uint8_t RightState(const std::vector<const tUserInfo*>& users, tUserOption option);
// 2 leaves the user as it is.
void ApplyRightState(tUserInfo& user, tUserOption option, std::uint8_t state);

// What the editor's cloud exchange needs: its own online-service client.
// Completions come back through tCloudEditor's On* calls, on the main thread.
class IEditorConnector {
public:
    virtual ~IEditorConnector() = default;
    virtual void SetCredentials(const std::string& account, const std::string& userName,
                                const std::string& password) = 0;
    virtual void GetUser(const std::string& userName) = 0;
    virtual void EditUser(const std::string& document) = 0;
    virtual void CheckAccount() = 0;
    virtual void CancelAll() = 0;
    virtual void ShowLoginProblem(bool inactiveAccount) = 0;
    virtual void ShowCloudError(int method, tWebConnectResult result) = 0;
};

// What the cloud exchange asks of the window.
class IEditorWindow {
public:
    virtual ~IEditorWindow() = default;
    virtual void SetBusy(bool busy) = 0;
    // The online profile came: refill every page from the edited user.
    virtual void Refill() = 0;
    virtual void CloseWithOk() = 0;
    virtual void UncheckCloudSync() = 0;
    virtual void EnableCheckButton() = 0;
    // A single-shot wait; the call runs on the main thread afterwards.
    virtual void After(int milliseconds, std::function<void()> call) = 0;
};

// The editor's exchange with the online service for one showing.
class tCloudEditor {
public:
    tCloudEditor(IEditorConnector& connector, IEditorWindow& window) : m_connector(connector), m_window(window) {}

    // A new showing of user (copied into Edited); later events of an earlier
    // showing are ignored.
    void Begin(tUserInfo& user, const tUserInfo* current);
    tUserInfo& Edited() { return m_edited; }
    const tUserInfo& Edited() const { return m_edited; }
    bool Approved() const { return m_approved; }
    void SetApproved(bool approved) { m_approved = approved; }
    bool Busy() const { return m_busy; }

    // Cloud credentials of the edits: the user's own when Edited is the
    // current user, else the logged-in teacher's.
    void StartCloudCheck(bool start, const std::string& account, const std::string& userName,
                         const std::string& password);
    void CheckAccount(const std::string& account, const std::string& userName, const std::string& password);
    // Stores the entries into Edited and sends it.
    void UploadUser(bool allowOverride, const tEditorInput& input, const tEditorLayout& layout);
    // Any close: cancels the requests; nothing that arrives later changes anything.
    void Close();

    void OnCloudUserReceived(const std::string& document);
    void OnCloudUserSaved(std::int64_t serverTime);
    void OnCloudUserStale();
    void OnCloudRequestDone(tWebConnectResult result, int method);

private:
    void SetBusy(bool busy);
    void Credentials(const std::string& account, const std::string& userName, const std::string& password);

    IEditorConnector& m_connector;
    IEditorWindow& m_window;
    tUserInfo m_edited;
    const tUserInfo* m_current = nullptr;
    bool m_approved = false;
    bool m_busy = false;
    bool m_open = false;
    std::uint32_t m_showing = 0;
    tEditorInput m_lastInput;
    tEditorLayout m_lastLayout;
};

// The editor's connector over its own online-service client; Bind routes
// the client's events to the exchange.
class tEditorConnector final : public IEditorConnector {
public:
    void Bind(tCloudEditor& editor);
    void SetCredentials(const std::string& account, const std::string& userName,
                        const std::string& password) override;
    void GetUser(const std::string& userName) override { (void)m_connector.GetUser(userName); }
    void EditUser(const std::string& document) override;
    void CheckAccount() override { (void)m_connector.CheckAccount(); }
    void CancelAll() override { m_connector.CancelAll(); }
    void ShowLoginProblem(bool inactiveAccount) override { Webconnect::ShowLoginProblem(inactiveAccount); }
    void ShowCloudError(int method, tWebConnectResult result) override
    {
        Webconnect::ShowCloudError(method, result, m_lastErrorText);
    }

private:
    tWebConnector m_connector;
    std::string m_lastErrorText;   // of the request that ended last: what the box says about it
};

}  // namespace UserEditor
