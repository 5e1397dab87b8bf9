#include "users/login.h"

#include <exception>
#include <memory>
#include <stdexcept>

#include "core/commonoptions.h"
#include "core/dialoghelpers.h"
#include "core/userstore.h"
#include "platform/format.h"
#include "platform/langtexts.h"

std::string OSUserShortName;
std::string OSUserFullName;

namespace Login {

namespace {

constexpr std::uint8_t kModeSystemUser = 1;
constexpr std::uint8_t kAccessSystemUser = 5;
constexpr std::uint8_t kProfileLocal = 1;

// The system user as a new user of the store; saved, but logged in even
// when saving failed.
void CreateSystemUser(tUserFileList& store)
{
    std::unique_ptr<tUserInfo> created = tUserInfo::CreateWithDetails(true);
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
    if (ui.ShiftAndControlDown())
        return false;
    if (CommonSettingsRec.AuthenticationKind != kModeSystemUser || OSUserShortName.empty())
        return false;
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
    while (CloudLogin(user->cloudAccount, user->cloudUsername, user->GetCloudPassword(), false, true, true) ==
           kCloudLoginDeclinedOffline) {
    }
}

tStartupLoginResult RunLogin(ILoginUi& ui)
{
    tUserFileList* store = UserFileList();
    if (store == nullptr)
        throw std::runtime_error("No user store");
    if (AutomaticLogin(ui, *store)) {
        AfterAutomaticLogin(*store);
        return tStartupLoginResult::LoggedIn;
    }
    if (auto* files = dynamic_cast<tUserFileListV61*>(store))
        files->LoadAllUsers();
    ui.ShowLoginDialog();
    return store->CurrentUser() ? tStartupLoginResult::LoggedIn : tStartupLoginResult::Cancelled;
}

}  // namespace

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

std::uint8_t CloudLogin(const std::string&, const std::string&, const std::string&, bool, bool, bool)
{
    return kCloudLoginFailed;
}

}  // namespace Login
