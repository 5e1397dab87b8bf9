/*
 * Keeps the state of the system settings dialog and carries out its actions. Show copies the
 * common settings into m_rec and the control fields, the handlers change those fields, and
 * CloseWithOk writes them back to CommonSettingsRec and the file. Installation, cloud, proxy, user
 * and result functions are reached through a replaceable table of services, whose members are
 * tested before use because they may be unset. The data location matters just on a server
 * installation and is confirmed before anything is written.
 */
#include "setup/systemsettings.h"

#include <cctype>
#include <exception>
#include <utility>

#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/languages.h"
#include "core/results.h"
#include "core/settingsaccess.h"
#include "core/sysinfo.h"
#include "core/userstore.h"
#include "exercises/kernel.h"
#include "exercises/programsettings_apply.h"
#include "platform/format.h"
#include "platform/langtexts.h"
#include "users/cloudapi.h"

namespace {

using namespace SystemSettingsText;

// Shared by all tSystemadmin objects and untouched by Show, so the advanced part stays visible
// when the dialog is opened again.
bool g_advancedVisible = false;

tSystemSettingsServices DefaultServices()
{
    tSystemSettingsServices s;
    s.IsServerInstallation = [] { return tServerSettings{}.IsServerInstallation(); };
    s.SelectAlternativeCloud = [](bool alternative) { CloudApi::SelectAlternative(alternative); };
    s.SetUseSystemProxy = [](bool on) { OSCommon::UseSystemProxy = on; };
    // Each call loads the server settings afresh, so this and DataPath report what is stored, not
    // what the dialog shows; CloseWithOk compares the two.
    s.UsesDefaultPath = [] {
        tServerSettings server;
        (void)server.Load();
        return server.UsesDefaultPath();
    };
    s.DataPath = [] {
        tServerSettings server;
        (void)server.Load();
        return server.DataPath();
    };
    s.DefaultSharedDataPath = [] { return tServerSettings{}.GetDefaultDataPath(); };
    s.ConfirmDataLocation = [](std::string& folder) { return DataAxs::FindDataFolder(folder, false); };
    s.SaveDataLocation = [](bool useDefault, const std::string& path) {
        // Loading first means that the two setters change the stored settings instead of a
        // default-constructed object.
        tServerSettings server;
        (void)server.Load();
        server.SetUseDefaultPath(useDefault);
        server.SetDataPath(path);
        return server.Save();
    };
    s.UserIds = [] {
        std::vector<std::int32_t> ids;
        if (const tUserFileList* list = UserFileList())
            for (int i = 0; i < list->Count(); ++i)
                ids.push_back(list->GetUser(i)->userID);
        return ids;
    };
    s.DeleteResultsUpTo = [](std::int32_t userId, double cutDate, int& removed) {
        return tResultFileList::DeleteResultsUpTo(userId, cutDate, removed);
    };
    // Without a kernel the result is false, which the dialog reports as defaults not saved.
    s.SaveDefaultSettings = [] { return TalKernel != nullptr && KernelSettings::SaveChordDefinitions(*TalKernel, true); };
    s.ShowHelpTopic = [](int context) { OSCommon::ShowHelpTopic(context); };
    return s;
}

std::string LowerAscii(std::string text)
{
    // std::tolower is undefined for negative values other than EOF, which a signed char yields for
    // bytes above 127; hence the cast to unsigned char.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// The table is built on the first call and handed out by mutable reference, so a replacement is
// seen by the next caller.
tSystemSettingsServices& SystemSettingsServices()
{
    static tSystemSettingsServices services = DefaultServices();
    return services;
}

// Puts the given table in place and keeps the former one for the destructor. Nested scopes must
// end in reverse order, or an outer table would be restored too early.
ScopedSystemSettingsServices::ScopedSystemSettingsServices(tSystemSettingsServices services)
    : m_previous(std::exchange(SystemSettingsServices(), std::move(services)))
{
}

ScopedSystemSettingsServices::~ScopedSystemSettingsServices() { SystemSettingsServices() = std::move(m_previous); }

// The members are listed by hand, so one added to the table needs its own line here to be checked.
tUnsetNames UnsetMembers(const tSystemSettingsServices& s)
{
    tUnsetNames names;
    NoteUnset(names, "SystemSettingsServices", "IsServerInstallation", s.IsServerInstallation);
    NoteUnset(names, "SystemSettingsServices", "SelectAlternativeCloud", s.SelectAlternativeCloud);
    NoteUnset(names, "SystemSettingsServices", "SetUseSystemProxy", s.SetUseSystemProxy);
    NoteUnset(names, "SystemSettingsServices", "UsesDefaultPath", s.UsesDefaultPath);
    NoteUnset(names, "SystemSettingsServices", "DataPath", s.DataPath);
    NoteUnset(names, "SystemSettingsServices", "DefaultSharedDataPath", s.DefaultSharedDataPath);
    NoteUnset(names, "SystemSettingsServices", "ConfirmDataLocation", s.ConfirmDataLocation);
    NoteUnset(names, "SystemSettingsServices", "SaveDataLocation", s.SaveDataLocation);
    NoteUnset(names, "SystemSettingsServices", "UserIds", s.UserIds);
    NoteUnset(names, "SystemSettingsServices", "DeleteResultsUpTo", s.DeleteResultsUpTo);
    NoteUnset(names, "SystemSettingsServices", "SaveDefaultSettings", s.SaveDefaultSettings);
    NoteUnset(names, "SystemSettingsServices", "ShowHelpTopic", s.ShowHelpTopic);
    return names;
}

bool tSystemadmin::AdvancedVisible() { return g_advancedVisible; }

void tSystemadmin::HideAdvancedForTests() { g_advancedVisible = false; }

void tSystemadmin::Show()
{
    (void)DataAxs::LoadCommonSettings(CommonSettingsRec);   // a missing file gives the defaults
    // The whole record is kept, so that settings without a control here go back on OK as they were
    // loaded.
    m_rec = CommonSettingsRec;
    // The modes are 0 to 2; a stored 3 or more is shown as mode 0, and OK then writes that 0.
    m_authMode = m_rec.AuthenticationKind <= 2 ? m_rec.AuthenticationKind : 0;
    m_allowNewUsers = m_rec.AllowNewUsers != 0;
    m_proxy = DataAxs::HasCommonOption(m_rec, kCommonOptionSystemProxy);
    m_alternative = DataAxs::HasCommonOption(m_rec, kCommonOptionAlternativeCloud);
    m_account = DataAxs::GetDefaultCloudAccount(m_rec);
    m_activeTab = kSystemTabLogin;
    m_pathFocus = false;
    const tSystemSettingsServices& s = SystemSettingsServices();
    m_server = s.IsServerInstallation && s.IsServerInstallation();
    // Off a server the path, the default choice and the cut date keep their previous values, and
    // CloseWithOk skips the location part.
    if (m_server) {
        m_path = s.DataPath ? s.DataPath() : std::string();
        m_useDefault = !s.UsesDefaultPath || s.UsesDefaultPath();
        m_cutDate = DataAxs::Today() - 30;
    }
}

// Mode 2 excludes new users. Going back to another mode does not turn the option on again.
void tSystemadmin::AuthenticationClick(int mode)
{
    m_authMode = mode;
    if (mode == 2)
        m_allowNewUsers = false;
}

void tSystemadmin::SetCloudAccount(const std::string& text) { m_account = LowerAscii(text); }

// Returns true when the key was used. Ctrl+A can show the advanced part but not hide it again.
bool tSystemadmin::KeyDown(bool ctrl, char key)
{
    if (!ctrl || (key != 'A' && key != 'a'))
        return false;
    g_advancedVisible = true;
    return true;
}

void tSystemadmin::UseDefaultClick(bool useDefault) { m_useDefault = useDefault; }

// Typing a path implies a location of one's own, so the default choice is dropped with it.
void tSystemadmin::PathEdited(const std::string& text)
{
    m_path = text;
    m_useDefault = false;
}

std::string tSystemadmin::DefaultDirectoryText() const
{
    const auto& get = SystemSettingsServices().DefaultSharedDataPath;
    return "(" + (get ? get() : std::string()) + ")";
}

void tSystemadmin::BrowseSharedFolder()
{
    std::string folder = m_path;
    const std::string prompt = "Please specify the location of the data files\r\n" + LangText(kTxtDataLocationHint);
    if (!DialogHelpers::SelectFolder(prompt, folder))
        return;
    m_useDefault = false;
    // The chosen folder is kept even if it is not confirmed, since CloseWithOk checks it again. A
    // successful confirmation may have changed the folder, and that version then replaces it.
    m_path = folder;
    if (const auto& confirm = SystemSettingsServices().ConfirmDataLocation; confirm && confirm(folder))
        m_path = folder;
}

// Returns false if the dialog must stay open. This happens just on a server whose folder is not
// confirmed, or when no confirming function is set; at that point neither the location nor the
// common settings have been written.
bool tSystemadmin::CloseWithOk()
{
    const tSystemSettingsServices& s = SystemSettingsServices();
    if (m_server) {
        std::string folder = m_useDefault && s.DefaultSharedDataPath ? s.DefaultSharedDataPath() : m_path;
        if (!s.ConfirmDataLocation || !s.ConfirmDataLocation(folder)) {
            m_activeTab = kSystemTabDatafiles;
            // The path field and its focus are touched just for a folder of one's own; with the
            // default in use the typed path stays as it is.
            if (!m_useDefault) {
                m_path = folder;
                m_pathFocus = true;
            }
            return false;
        }
        if (!m_useDefault)
            m_path = folder;
        // Read before SaveDataLocation, as afterwards stored and chosen values would agree and the
        // message about the changed location would not appear.
        const bool storedDefault = !s.UsesDefaultPath || s.UsesDefaultPath();
        const std::string storedPath = s.DataPath ? s.DataPath() : std::string();
        if (m_useDefault != storedDefault || m_path != storedPath)
            DialogHelpers::ShowInfoMessage(LangText(kTxtLocationChanged), "");
        if (s.SaveDataLocation)
            (void)s.SaveDataLocation(m_useDefault, m_path);   // takes effect at the next start
    }
    tCommonSettingsRec& rec = CommonSettingsRec;
    // Starts from the record of Show and overlays the edited fields. Proxy and cloud choice are
    // also passed to the running program, so they need no restart.
    rec = m_rec;
    rec.AuthenticationKind = static_cast<std::uint8_t>(m_authMode);
    rec.AllowNewUsers = m_allowNewUsers ? 1 : 0;
    DataAxs::SetDefaultCloudAccount(rec, m_account);
    DataAxs::SetCommonOption(rec, kCommonOptionSystemProxy, m_proxy);
    if (s.SetUseSystemProxy)
        s.SetUseSystemProxy(m_proxy);
    DataAxs::SetCommonOption(rec, kCommonOptionAlternativeCloud, m_alternative);
    if (s.SelectAlternativeCloud)
        s.SelectAlternativeCloud(m_alternative);
    (void)DataAxs::SaveCommonSettings(rec, false);   // the file layer reports its own failures
    m_rec = rec;
    return true;
}

// Goes through the users one by one and adds up the removed results. The button state is off for
// the duration, and an empty progress text clears the display at the end. Without users the
// closing message reports 0 and 0.
void tSystemadmin::DeleteResults(const std::function<double()>& readDate,
                                 const std::function<void(const std::string&)>& progress)
{
    const tSystemSettingsServices& s = SystemSettingsServices();
    m_deleteEnabled = false;
    const std::vector<std::int32_t> ids = s.UserIds ? s.UserIds() : std::vector<std::int32_t>{};
    const int users = static_cast<int>(ids.size());
    int total = 0;
    for (int i = 0; i < users; ++i) {
        if (progress)
            progress(SafeFormat(LangText(kTxtDeleteProgress), {i + 1, users}));
        // The try block lies inside the loop, so a failure for one user, be it an exception from
        // readDate or a false result, adds nothing to the total and the next user still gets a
        // turn.
        try {
            const double date = readDate();
            int removed = 0;
            if (!s.DeleteResultsUpTo || !s.DeleteResultsUpTo(ids[static_cast<std::size_t>(i)], date, removed))
                throw std::runtime_error("delete");
            total += removed;
        } catch (const std::exception&) {
            DialogHelpers::ShowInfoMessage("Date format error", "DateTime component under development");
        }
    }
    DialogHelpers::ShowInfoMessage(SafeFormat(LangText(kTxtDeleteDone), {total, users}), "");
    if (progress)
        progress("");
    m_deleteEnabled = true;
}

void tSystemadmin::SaveDefaultSettings()
{
    const auto& save = SystemSettingsServices().SaveDefaultSettings;
    const bool ok = save && save();
    DialogHelpers::ShowInfoMessage(LangText(ok ? kTxtDefaultsSaved : kTxtDefaultsNotSaved), "");
}
