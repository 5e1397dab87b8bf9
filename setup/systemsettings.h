#pragma once

// The machine-wide settings every user of the installation shares: how users
// log in, whether the login may create users, the default cloud account, the
// system proxy and the alternative service address ("Common.da6"); and, for
// a server installation, the data location and two administrative tools.
// The window (setup/ui/systemsettingsform.h) paints this state. Main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/commonoptions.h"
#include "core/unsetmembers.h"

// What the dialog reaches outside the common record. The defaults use the
// program's own services; a server installation never occurs in this build.
struct tSystemSettingsServices {
    std::function<bool()> IsServerInstallation;
    // Points every later request at the alternative address, or back.
    std::function<void(bool alternative)> SelectAlternativeCloud;
    std::function<void(bool on)> SetUseSystemProxy;
    // The data location of a server installation.
    std::function<bool()> UsesDefaultPath;
    std::function<std::string()> DataPath;
    std::function<std::string()> DefaultSharedDataPath;
    // Checks a folder (may correct it, may offer to create the data files).
    std::function<bool(std::string& folder)> ConfirmDataLocation;
    std::function<bool(bool useDefault, const std::string& path)> SaveDataLocation;
    // The users whose results the delete tool goes through, in list order.
    std::function<std::vector<std::int32_t>()> UserIds;
    // Removes the user's results dated before the day; false on failure.
    std::function<bool(std::int32_t userId, double cutDate, int& removed)> DeleteResultsUpTo;
    // Stores the current program settings as the default record.
    std::function<bool()> SaveDefaultSettings;
    std::function<void(int helpContext)> ShowHelpTopic;
};
// The members nothing has set, as "SystemSettingsServices.Member".
tUnsetNames UnsetMembers(const tSystemSettingsServices& services);
tSystemSettingsServices& SystemSettingsServices();
class ScopedSystemSettingsServices {
public:
    explicit ScopedSystemSettingsServices(tSystemSettingsServices services);
    ~ScopedSystemSettingsServices();
    ScopedSystemSettingsServices(const ScopedSystemSettingsServices&) = delete;
    ScopedSystemSettingsServices& operator=(const ScopedSystemSettingsServices&) = delete;

private:
    tSystemSettingsServices m_previous;
};

namespace SystemSettingsText {
constexpr int kTxtDataFilesLabel = 6436;
constexpr int kTxtLocationChanged = 6419;
constexpr int kTxtDeleteProgress = 6428;   // "%d", "%d": position, users
constexpr int kTxtDeleteDone = 6425;       // "%d", "%d": removed, users
constexpr int kTxtDefaultsSaved = 6440;
constexpr int kTxtDefaultsNotSaved = 6441;
constexpr int kTxtDataLocationHint = 5465;
}  // namespace SystemSettingsText

constexpr int kSystemSettingsHelpContext = 10038;

// Tabs by index.
constexpr int kSystemTabLogin = 0;
constexpr int kSystemTabDatafiles = 1;
constexpr int kSystemTabTools = 2;

class tSystemadmin {
public:
    tSystemadmin() = default;

    // FormShow: reloads "Common.da6" and fills the controls from it.
    void Show();
    // FormCloseQuery with OK: stores everything; false keeps the dialog
    // open (a refused data location). Cancel stores nothing.
    bool CloseWithOk();

    void AuthenticationClick(int mode);   // 0..2
    void SetAllowNewUsers(bool on) { m_allowNewUsers = on; }
    // What is typed, lower-cased as it arrives.
    void SetCloudAccount(const std::string& text);
    void SetProxy(bool on) { m_proxy = on; }
    void SetAlternativeCloud(bool on) { m_alternative = on; }
    // Ctrl+A anywhere in the dialog; true when it was that key.
    bool KeyDown(bool ctrl, char key);
    // The data location (server installation).
    void UseDefaultClick(bool useDefault);
    void PathEdited(const std::string& text);
    void BrowseSharedFolder();
    // The tools (server installation). The date reader may throw for a text
    // that is no date; progress gets each user's line.
    void DeleteResults(const std::function<double()>& readDate, const std::function<void(const std::string&)>& progress);
    void SaveDefaultSettings();

    int AuthenticationMode() const { return m_authMode; }
    bool AllowNewUsers() const { return m_allowNewUsers; }
    bool AllowNewUsersEnabled() const { return m_authMode != 2; }
    bool AllowNewUsersVisible() const { return m_server; }
    const std::string& CloudAccount() const { return m_account; }
    bool Proxy() const { return m_proxy; }
    bool AlternativeCloud() const { return m_alternative; }
    // The two boxes stay visible for the rest of the program run.
    static bool AdvancedVisible();
    static void HideAdvancedForTests();
    bool ServerTabsShown() const { return m_server; }
    bool UseDefault() const { return m_useDefault; }
    bool PathEnabled() const { return !m_useDefault; }
    const std::string& Path() const { return m_path; }
    std::string DefaultDirectoryText() const;
    int ActiveTab() const { return m_activeTab; }
    bool PathFocus() const { return m_pathFocus; }
    bool DeleteEnabled() const { return m_deleteEnabled; }
    double CutDate() const { return m_cutDate; }
    const tCommonSettingsRec& Record() const { return m_rec; }

private:
    tCommonSettingsRec m_rec;
    int m_authMode = 0;
    bool m_allowNewUsers = false;
    std::string m_account;
    bool m_proxy = false;
    bool m_alternative = false;
    bool m_server = false;
    bool m_useDefault = true;
    std::string m_path;
    int m_activeTab = kSystemTabLogin;
    bool m_pathFocus = false;
    bool m_deleteEnabled = true;
    double m_cutDate = 0;
};
