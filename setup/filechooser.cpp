/*
 * Lets the user choose or name a course or setup file, from a local folder or from the online
 * course list, and hands the result back as a path or a bare name. The routines at the end build a
 * chooser and its form for one use; the chooser prepares its state, runs the form modally and then
 * saves the layout. The chooser holds the state, and the form learns of changes through
 * StateChanged. Online lists and downloads arrive through the connector's events. Users, access
 * rights and the online service are reached through one replaceable set of functions, each tested
 * for being set before use.
 */
#include "setup/filechooser.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <span>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/coursestates.h"
#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/languages.h"
#include "core/osfiles.h"
#include "core/programsettings.h"
#include "core/settingsaccess.h"
#include "core/textconv.h"
#include "core/userstore.h"
#include "platform/atomicfile.h"
#include "platform/langtexts.h"
#include "users/webconnector.h"
#include "users/webprotocol.h"

namespace {

using namespace FileChooserText;

std::string AsciiLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "*.tut" and "*.tal" without regard to case: files from a Mac may end in ".TUT".
bool HasExtension(std::string_view name, std::string_view extension)
{
    // The strict size test refuses a name that is nothing but the extension. Only the name is
    // lowered, so the extension has to be passed in lower case.
    return name.size() > extension.size() && AsciiLower(name.substr(name.size() - extension.size())) == extension;
}

std::string FolderPart(std::string_view path)
{
    // Either separator ends the folder part, and it is kept so that a file name can be appended
    // directly: "a/b.tut" gives "a/", while "b.tut" gives an empty string.
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// An empty part counts as not contained; a plain find would match it in every text, and an unset
// folder would then claim every path.
bool Contains(std::string_view text, std::string_view part) { return !part.empty() && text.find(part) != text.npos; }

bool FileExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Plain files of folder whose names end in extension (lower case).
std::vector<std::string> ListWithExtension(const std::string& folder, std::string_view extension)
{
    std::vector<std::string> names;
    if (folder.empty())
        return names;   // never the working folder
    OSCommon::ListFiles(folder + "*", names, 0);
    std::erase_if(names, [&](const std::string& n) { return !HasExtension(n, extension); });
    return names;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to)
{
    // The search resumes behind the inserted text, so a replacement that itself contains the
    // searched text cannot loop. The searched text must not be empty.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The program's online-service client behind the chooser's connector.
class tWebCourseConnector final : public ICourseConnector {
public:
    // The callbacks capture this, so the connector must stay at one address; it is created on the
    // heap and handed over as a unique_ptr. Each callback tests m_events, which is null until
    // SetEvents and again after the chooser detaches.
    tWebCourseConnector()
    {
        m_web.OnListTutors = [this](const tXMLtutorList& tutors) {
            if (m_events)
                m_events->CourseListReceived(Courses(tutors));
        };
        // Just the first course of an answer is passed on; an empty answer raises no
        // CourseReceived.
        m_web.OnGetTutor = [this](const tXMLtutorList& tutors) {
            if (m_events && !tutors.empty())
                m_events->CourseReceived(Courses(tutors).front());
        };
        // Tag carries the method number by which RequestDone tells a list request from a download.
        m_web.OnDone = [this](tWebConnectResult result, tAsyncHTTPSend& request, const tResponseData&) {
            if (m_events)
                m_events->RequestDone(result, request.Tag);
        };
    }
    void SetEvents(ICourseConnectorEvents* events) override { m_events = events; }
    void SetCredentials(const std::string& account, const std::string& userName, const std::string& password) override
    {
        m_web.SetAccount(account);
        m_web.SetUserName(userName);
        m_web.SetPassword(password);
    }
    void ListTutors() override { m_web.ListTutors(); }
    void GetTutor(const std::string& fileName) override { m_web.GetTutor(fileName); }
    void CancelAll() override { m_web.CancelAll(); }

private:
    static std::vector<tCloudCourse> Courses(const tXMLtutorList& tutors)
    {
        std::vector<tCloudCourse> out;
        // The braces fill tCloudCourse by position, so the order here must follow its fields. Data
        // is copied by range, which keeps zero bytes inside a course.
        for (const tXMLtutorData& t : tutors)
            out.push_back({t.Title, t.FileName, t.Author, static_cast<std::uint64_t>(t.Id),
                           std::string(t.Data.begin(), t.Data.end())});
        return out;
    }
    tWebConnector m_web;
    ICourseConnectorEvents* m_events = nullptr;
};

// Leaves PublishCourse and ShowTipText empty. ShowDescription does nothing without a ShowTipText,
// and ChooseCourseForAssignment treats a missing PublishCourse like a failed publication.
tFileChooserServices DefaultServices()
{
    tFileChooserServices s;
    s.ReadCourseHeader = [](const std::string& path) { return TutorAxs::ReadCourseHeader(path); };
    s.CreateConnector = []() -> std::unique_ptr<ICourseConnector> { return std::make_unique<tWebCourseConnector>(); };
    s.IsCloudSyncActive = [] { return UserFileList() && UserFileList()->IsCloudSyncActive(); };
    // Without a current user the level is 0, which IsAccessAllowed refuses when cloud sync is
    // active or the installation is a server one.
    s.EffectiveAccess = []() -> int {
        const tUserInfo* user = UserFileList() ? UserFileList()->CurrentUser() : nullptr;
        return user ? user->GetEffectiveAccess() : 0;
    };
    s.IsServerInstallation = [] { return tServerSettings{}.IsServerInstallation(); };
    s.Credentials = []() -> tCloudCredentials {
        const tUserInfo* user = UserFileList() ? UserFileList()->CurrentUser() : nullptr;
        if (!user)
            return {};
        return {user->cloudAccount, user->cloudUsername, user->GetCloudPassword()};
    };
    s.ShowCloudError = [](int method, int result) {
        Webconnect::ShowCloudError(method, static_cast<tWebConnectResult>(result), "");
    };
    s.ShowCloudErrorBrief = [](bool download, int method, int result) {
        Webconnect::ShowCloudErrorBrief(download, method, static_cast<tWebConnectResult>(result));
    };
    s.ShowHelpTopic = [](int context) { OSCommon::ShowHelpTopic(context); };
    return s;
}

// Empty until SetFileChooserFormFactory is called; RunChooser then works without a form and
// RunModal reports Cancel.
tFileChooserFormFactory& FormFactory()
{
    static tFileChooserFormFactory factory;
    return factory;
}

}  // namespace

tFileChooserServices& FileChooserServices()
{
    static tFileChooserServices services = DefaultServices();
    return services;
}

// The replaced set is kept in m_previous and put back by the destructor, so nested scopes must end
// in reverse order.
ScopedFileChooserServices::ScopedFileChooserServices(tFileChooserServices services)
    : m_previous(std::exchange(FileChooserServices(), std::move(services)))
{
}

ScopedFileChooserServices::~ScopedFileChooserServices() { FileChooserServices() = std::move(m_previous); }

// Keep this in step with tFileChooserServices: a member without a line here is not reported as
// unset.
tUnsetNames UnsetMembers(const tFileChooserServices& s)
{
    tUnsetNames names;
    NoteUnset(names, "FileChooserServices", "ReadCourseHeader", s.ReadCourseHeader);
    NoteUnset(names, "FileChooserServices", "CreateConnector", s.CreateConnector);
    NoteUnset(names, "FileChooserServices", "IsCloudSyncActive", s.IsCloudSyncActive);
    NoteUnset(names, "FileChooserServices", "EffectiveAccess", s.EffectiveAccess);
    NoteUnset(names, "FileChooserServices", "IsServerInstallation", s.IsServerInstallation);
    NoteUnset(names, "FileChooserServices", "Credentials", s.Credentials);
    NoteUnset(names, "FileChooserServices", "ShowCloudError", s.ShowCloudError);
    NoteUnset(names, "FileChooserServices", "ShowCloudErrorBrief", s.ShowCloudErrorBrief);
    NoteUnset(names, "FileChooserServices", "PublishCourse", s.PublishCourse);
    NoteUnset(names, "FileChooserServices", "ShowTipText", s.ShowTipText);
    NoteUnset(names, "FileChooserServices", "ShowHelpTopic", s.ShowHelpTopic);
    return names;
}

void SetFileChooserFormFactory(tFileChooserFormFactory factory) { FormFactory() = std::move(factory); }

tFileChooserFormFactory FileChooserFormFactory() { return FormFactory(); }

// ---- the chooser -----------------------------------------------------------

tCXfileChooser::tCXfileChooser()
{
    // Credentials are read once, here, so a chooser serves the user who was current when it was
    // built.
    const tFileChooserServices& s = FileChooserServices();
    if (s.CreateConnector)
        m_connector = s.CreateConnector();
    if (m_connector) {
        m_connector->SetEvents(this);
        if (s.Credentials) {
            const tCloudCredentials c = s.Credentials();
            m_connector->SetCredentials(c.Account, c.UserName, c.Password);
        }
    }
    m_caption = LangText(kTxtChooseCourse);
    m_okCaption = LangText(kTxtOk);
}

tCXfileChooser::~tCXfileChooser()
{
    // The connector keeps a plain pointer to this chooser, so pending requests are cancelled and
    // the pointer is cleared before the chooser goes away.
    if (m_connector) {
        m_connector->CancelAll();
        m_connector->SetEvents(nullptr);
    }
}

void tCXfileChooser::SetCaptions(int caption, int okCaption)
{
    m_caption = LangText(caption);
    m_okCaption = LangText(okCaption);
    Changed();
}

void tCXfileChooser::Changed()
{
    if (m_form)
        m_form->StateChanged();
}

void tCXfileChooser::Close(int modalResult)
{
    m_modalResult = modalResult;
    if (m_form)
        m_form->EndModal(modalResult);
}

int tCXfileChooser::RunModal()
{
    m_modalResult = kMrNone;
    Changed();
    // Without a form nobody can answer, so the dialog counts as cancelled and the callers leave
    // their path unchanged.
    if (!m_form)
        return kMrCancel;
    return m_form->ShowModal();
}

// Returns the choice in one of three forms: a bare file name when the cloud is fixed, the cloud
// cache macro plus the name when the cloud entry was chosen, or the full local path with its
// macros collapsed. On false, path keeps its old value. Layout and folder are saved by
// FinishDialog even after Cancel.
bool tCXfileChooser::RunCourseDialog(std::string& path, bool saveMode, bool cloudFixed, bool noCloud)
{
    m_courseMode = true;
    m_pruneCloudCache = !cloudFixed;
    const tFileChooserServices& s = FileChooserServices();
    SetCloudEntry(!noCloud && s.IsCloudSyncActive && s.IsCloudSyncActive());
    // Comes after SetCloudEntry, which turns a 1 back into -1 when the entry is not offered.
    if (cloudFixed)
        m_selectorIndex = 1;
    m_selectorEnabled = !cloudFixed;
    PrepareDialog(path, saveMode);
    const int result = RunModal();
    // Has to run before m_fileName is read: in save mode it builds that name from the typed text.
    FinishDialog();
    if (result != kMrOk || m_fileName.empty())
        return false;
    if (cloudFixed)
        path = m_fileName;
    else if (CloudSelected())
        path = std::string(DataAxs::kCloudCacheMacro) + m_fileName;
    else
        path = DataAxs::CollapsePathMacros(m_folder + m_fileName);
    return true;
}

bool tCXfileChooser::RunSetupFileDialog(std::string& path, bool saveMode)
{
    m_courseMode = false;
    SetCloudEntry(false);
    m_selectorEnabled = true;
    PrepareDialog(path, saveMode);
    m_caption = LangText(saveMode ? kTxtSaveSetup : kTxtOpenSetup);
    const int result = RunModal();
    FinishDialog();
    if (result != kMrOk || m_fileName.empty())
        return false;
    path = DataAxs::CollapsePathMacros(m_folder + m_fileName);
    return true;
}

void tCXfileChooser::SetCloudEntry(bool offered)
{
    m_cloudOffered = offered;
    // Index 1 is the cloud entry and -1 is no entry, so a withdrawn cloud entry cannot stay
    // selected.
    if (!offered && m_selectorIndex == 1)
        m_selectorIndex = -1;
}

// Decides in PrepareDialog whether browsing is offered. Without cloud sync and without a server
// installation it is allowed to everyone; otherwise access level 2 or 3 is required. An unset
// service counts as false or as level 0.
bool tCXfileChooser::IsAccessAllowed() const
{
    const tFileChooserServices& s = FileChooserServices();
    const bool cloud = s.IsCloudSyncActive && s.IsCloudSyncActive();
    const bool server = s.IsServerInstallation && s.IsServerInstallation();
    if (!cloud && !server)
        return true;
    const int access = s.EffectiveAccess ? s.EffectiveAccess() : 0;
    return access == 2 || access == 3;
}

void tCXfileChooser::PrepareDialog(const std::string& path, bool saveMode)
{
    m_saveMode = saveMode;
    m_okEnabled = false;
    m_browseVisible = IsAccessAllowed();

    const tWindowRect rect = ProgramSettingsRec.WindowRect(kFileChooserRectSlot);
    m_width = rect.Width();
    m_height = rect.Height();
    // Each width takes two bytes, so column 1 is read at kPsChooserColumns + 2.
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        m_columns[i] = ProgramSettingsRec.SmallInt(kPsChooserColumns + 2 * i);
    ClearLists();

    std::string folder;
    // With the selector disabled the folder stays empty, so SetFolder clears m_folder and
    // FinishDialog leaves the remembered folder alone.
    if (m_selectorEnabled)
        folder = FolderPart(path);
    // A bare name starts in the remembered folder, never in the working folder.
    if (m_selectorEnabled && folder.empty())
        folder = DataAxs::GetDocumentFolder(ProgramSettingsRec, m_courseMode);
    SetFolder(folder, true);
    FillCourseList();

    m_fileName = CourseStates::FileNamePart(path);
    // In cloud mode CourseListReceived makes this selection, once there is a list to search.
    if (!m_fileName.empty() && !CloudSelected())
        SelectItemByName(m_fileName);
    if (m_saveMode) {
        m_editText = m_fileName;
        m_okEnabled = !m_editText.empty();
    } else {
        m_editText.clear();
    }
    m_descriptionEnabled = false;
    Changed();
}

void tCXfileChooser::SetFolder(const std::string& folder, bool updateSelector)
{
    if (folder.empty()) {
        m_folder.clear();
        m_folderCaption.clear();
        Changed();
        return;
    }
    std::string full = folder;
    // The trailing slash lets the rest of the class append a file name directly.
    OSCommon::IncludeTrailingSlash(full);
    full = DataAxs::ExpandPathMacros(full);
    m_folder = full;
    const DataAxs::tFolders& f = DataAxs::Folders();
    if (Contains(full, f.CloudCacheDir))
        m_folderCaption.clear();
    else
        m_folderCaption = m_form ? m_form->ShortenPath(full) : full;
    if (updateSelector) {
        if (Contains(full, f.CommonDir))
            m_selectorIndex = 0;
        else if (Contains(full, f.CloudCacheDir) && m_cloudOffered)
            m_selectorIndex = 1;
    }
    Changed();
}

void tCXfileChooser::ClearLists()
{
    // Entries hold plain pointers to the headers owned by m_files, so the two are cleared
    // together. Resetting m_lastIndex keeps it from pointing into the next list.
    m_files.clear();
    m_cloudNames.clear();
    m_cloudKeys.clear();
    m_cloudListArrived = false;
    m_entries.clear();
    m_lastIndex = -1;
    ++m_listVersion;
}

void tCXfileChooser::AddEntry(tChooserEntry entry)
{
    // Sorted by caption; equal captions keep their listing order.
    const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), entry,
                                     [](const tChooserEntry& a, const tChooserEntry& b) {
                                         return OSCommon::CompareTextNoCase(a.Caption, b.Caption) < 0;
                                     });
    // Inserting shifts later entries without adjusting m_lastIndex, so a list is filled first and
    // selected from afterwards.
    m_entries.insert(at, std::move(entry));
    ++m_listVersion;
}

void tCXfileChooser::FillCourseList()
{
    // The flag stops a nested call from clearing the lists while they are being filled.
    if (m_busy)
        return;
    m_busy = true;
    // Pending requests are dropped first, so that the answer to an earlier one does not replace
    // the new list.
    if (m_connector)
        m_connector->CancelAll();
    ClearLists();
    if (CloudSelected()) {
        // This placeholder has no file column, by which SelectItemByName and SelectEntry know that
        // it is no course.
        AddEntry({LangText(kTxtLoading), "", "", false, nullptr});
        // Opening needs an arrived list, but saving needs only a typed name, so OK is left alone
        // in save mode.
        if (!m_saveMode)
            m_okEnabled = false;
        m_browseEnabled = false;
        if (m_connector)
            m_connector->ListTutors();
    } else {
        m_browseEnabled = true;
        const std::string& common = DataAxs::Folders().CommonDir;
        // Only the common folder itself selects entry 0. SetFolder also accepts folders below it:
        // with "/c/" as the common folder, "/c/sub/" gives 0 there and is set back to -1 here.
        m_selectorIndex = !m_folder.empty() && OSCommon::CompareTextNoCase(m_folder, common) == 0 ? 0 : -1;
        FillLocalList();
    }
    m_busy = false;
    Changed();
}

void tCXfileChooser::FillLocalList()
{
    if (!m_courseMode) {
        for (const std::string& name : ListWithExtension(m_folder, ".tal"))
            AddEntry({name, "", "", false, nullptr});
        return;
    }
    const auto& read = FileChooserServices().ReadCourseHeader;
    for (const std::string& name : ListWithExtension(m_folder, ".tut")) {
        std::unique_ptr<tTutorHeaderV6> header = read ? read(m_folder + name) : nullptr;
        // A course without a readable header is left out of the list, so it cannot be picked by
        // name either.
        if (!header)
            continue;
        std::string title = OSCommon::TrimBlanks(header->Title);
        if (title.empty())
            title = name;
        // The plain pointer is taken before the header moves into m_files. It stays valid, because
        // moving a unique_ptr, even when the vector grows, leaves the header itself in place.
        tChooserEntry entry{title, name, header->Author, true, header.get()};
        m_files.push_back({name, std::move(header)});
        AddEntry(std::move(entry));
    }
}

bool tCXfileChooser::SelectItemByName(const std::string& name)
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const tChooserEntry& e = m_entries[i];
        if (m_courseMode && !e.HasFileColumn)
            break;
        // The comparison is exact, including case. Setup files are found by caption, since their
        // entries carry no separate file name.
        if ((m_courseMode ? e.FileName : e.Caption) == name) {
            SelectEntry(static_cast<int>(i));
            return true;
        }
    }
    SelectEntry(-1);
    return false;
}

void tCXfileChooser::SelectEntry(int index)
{
    // An index outside the list means no selection; m_fileName and the OK state then stay as they
    // are.
    m_lastIndex = index >= 0 && index < static_cast<int>(m_entries.size()) ? index : -1;
    if (m_lastIndex < 0) {
        Changed();
        return;
    }
    const tChooserEntry& e = m_entries[static_cast<std::size_t>(m_lastIndex)];
    if (!m_saveMode)
        m_okEnabled = true;
    if (m_courseMode) {
        m_descriptionEnabled = false;
        // The placeholder leaves m_fileName alone, so the wanted name survives until
        // CourseListReceived looks it up.
        if (e.HasFileColumn) {
            m_descriptionEnabled = e.Header && !e.Header->Description.empty();
            m_fileName = e.FileName;
        }
    } else {
        m_fileName = e.Caption;
    }
    // While the user types, EditChanged itself leads here through SelectItemByName; replacing the
    // text then would overwrite what is being typed.
    if (m_saveMode && !(m_form && m_form->EditHasFocus())) {
        m_busy = true;
        m_editText = m_fileName;
        m_busy = false;
    }
    Changed();
}

void tCXfileChooser::EditChanged(const std::string& text)
{
    m_editText = text;
    const bool filled = !OSCommon::TrimBlanks(text).empty();
    m_okEnabled = filled;
    // Typing "Scales" in course mode selects the entry for "Scales.tut", or clears the selection
    // when no entry has exactly that name.
    if (filled && !m_busy)
        SelectItemByName(AddDefaultExtension(text));
    Changed();
}

std::string tCXfileChooser::AddDefaultExtension(const std::string& name) const
{
    const std::string extension = m_courseMode ? ".tut" : ".tal";
    // Case is ignored, so "Scales.TUT" stays as it is. In course mode "Scales" becomes
    // "Scales.tut" and "Scales.tal" becomes "Scales.tal.tut".
    if (AsciiLower(name).find(extension) != std::string::npos)
        return name;
    return name + extension;
}

void tCXfileChooser::ConfirmChoice()
{
    // Saving to the cloud closes at once; if no name was typed, FinishDialog leaves m_fileName
    // empty and RunCourseDialog returns false. Opening waits for the list to arrive, so the
    // loading line cannot be confirmed.
    if (CloudSelected()) {
        if (m_saveMode)
            Close(kMrOk);
        else if (m_cloudListArrived && m_lastIndex >= 0)
            CheckCloudCourseCache();
        return;
    }
    if (m_lastIndex >= 0 || (m_saveMode && !OSCommon::TrimBlanks(m_editText).empty()))
        Close(kMrOk);
}

// Closes at once when the cached file belongs to the listed course; otherwise it requests a
// download, and CourseReceived closes the dialog when the file has been written.
void tCXfileChooser::CheckCloudCourseCache()
{
    if (m_lastIndex < 0)
        return;
    const std::string name = m_entries[static_cast<std::size_t>(m_lastIndex)].FileName;
    const std::string& cache = DataAxs::Folders().CloudCacheDir;
    // A name that is no bare file name is never looked up in the cache; its
    // download is refused when it arrives.
    if (!cache.empty() && CourseStates::IsSafeCloudFileName(name) && FileExists(cache + name)) {
        const auto& read = FileChooserServices().ReadCourseHeader;
        const std::unique_ptr<tTutorHeaderV6> header = read ? read(cache + name) : nullptr;
        // The key is found by name, because m_entries is sorted by caption while m_cloudNames and
        // m_cloudKeys keep the order of arrival. These two share their indices, so the position of
        // the name gives the key.
        const auto at = std::find(m_cloudNames.begin(), m_cloudNames.end(), name);
        if (header && at != m_cloudNames.end() &&
            header->MatchesCourseKey(m_cloudKeys[static_cast<std::size_t>(at - m_cloudNames.begin())])) {
            m_fileName = name;
            Close(kMrOk);
            return;
        }
    }
    // OK is disabled during the download, so the same course is not requested twice by confirming
    // again.
    m_okEnabled = false;
    m_folderCaption = LangText(kTxtDownloading);
    Changed();
    if (m_connector)
        m_connector->GetTutor(name);
}

void tCXfileChooser::CourseListReceived(const std::vector<tCloudCourse>& courses)
{
    // Removes the loading line. It also resets m_cloudListArrived, so that flag can be set only
    // after the new entries are in.
    ClearLists();
    for (const tCloudCourse& c : courses) {
        AddEntry({c.Title, c.FileName, c.Author, true, nullptr});
        m_cloudNames.push_back(c.FileName);
        m_cloudKeys.push_back(c.CourseKey);
    }
    m_cloudListArrived = true;
    const std::string name = CourseStates::FileNamePart(m_fileName);
    if (!name.empty())
        SelectItemByName(name);
    // Must follow the loop that fills m_cloudNames; with that list still empty, every cached
    // course would count as unlisted and be deleted.
    if (m_pruneCloudCache)
        PruneCache();
    Changed();
}

void tCXfileChooser::PruneCache()
{
    const std::string& cache = DataAxs::Folders().CloudCacheDir;
    for (const std::string& name : ListWithExtension(cache, ".tut")) {
        // Case is ignored here, so a cached file that differs from its listed name only in case is
        // kept.
        const bool listed = std::any_of(m_cloudNames.begin(), m_cloudNames.end(), [&](const std::string& n) {
            return OSCommon::CompareTextNoCase(n, name) == 0;
        });
        if (!listed && CourseStates::IsSafeCloudFileName(name))
            ::unlink((cache + name).c_str());
    }
}

void tCXfileChooser::CourseReceived(const tCloudCourse& course)
{
    const std::string& cache = DataAxs::Folders().CloudCacheDir;
    // A view of the received data, not a copy; it is used only within this call.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(course.Data.data()),
                                              course.Data.size());
    // Written whole beside the old copy and renamed over it, so a failed
    // write keeps the old copy; names that would leave the cache are refused.
    if (cache.empty() || !CourseStates::IsSafeCloudFileName(course.FileName) ||
        Files::ReplaceContentsLocked(cache + course.FileName, bytes) != 0) {
        // The dialog stays open without a result, so a file that was not written is not handed to
        // the caller.
        m_fileName.clear();
        Changed();
        return;
    }
    m_fileName = course.FileName;
    Close(kMrOk);
}

void tCXfileChooser::RequestDone(int result, int method)
{
    if (result != weNoError) {
        const tFileChooserServices& s = FileChooserServices();
        if (method == kMethodGetTutor) {
            if (s.ShowCloudErrorBrief)
                s.ShowCloudErrorBrief(true, method, result);
        } else if (s.ShowCloudError) {
            s.ShowCloudError(method, result);
        }
        // Removes the loading line, which would otherwise stay although no list is coming.
        if (method == kMethodListTutors)
            ClearLists();
    }
    // Clears the downloading text after success and failure alike.
    m_folderCaption.clear();
    Changed();
}

void tCXfileChooser::Browse()
{
    if (m_saveMode)
        BrowseSave();
    else
        BrowseOpen();
}

void tCXfileChooser::BrowseSave()
{
    std::string name = OSCommon::TrimBlanks(m_editText);
    if (!DialogHelpers::ExecuteSaveCourseOrSetupDialog(m_folder, name, m_courseMode))
        return;
    m_fileName = OSCommon::TrimBlanks(CourseStates::FileNamePart(name));
    SetFolder(FolderPart(name), true);
    // FinishDialog takes the final name from the edit text, so the browsed name has to go there as
    // well.
    m_editText = m_fileName;
    ConfirmChoice();
    Changed();
}

void tCXfileChooser::BrowseOpen()
{
    std::string name;
    const std::string filter = std::string("Cantorix 6.1/6.0/5.0") + (m_courseMode ? "|*.tut" : "|*.tal");
    if (!DialogHelpers::ExecuteFileDialog(false, name, m_folder, filter, LangText(kTxtOpenTitle)))
        return;
    m_fileName = CourseStates::FileNamePart(name);
    SetFolder(FolderPart(name), true);
    // The list of the new folder must be there before the name is selected, since ConfirmChoice
    // closes an open dialog only with a selected entry. A course missing from the list leaves the
    // dialog open.
    FillCourseList();
    SelectItemByName(m_fileName);
    ConfirmChoice();
}

void tCXfileChooser::SelectorChanged(int index)
{
    m_selectorIndex = index;
    // The index is already set, so SetFolder is told not to derive it again. The cloud entry
    // clears the folder; any other index keeps the current one.
    if (index == 0)
        SetFolder(DataAxs::Folders().CommonDir, false);
    else if (index == 1)
        SetFolder("", false);
    FillCourseList();
}

std::string tCXfileChooser::DescriptionText() const
{
    if (m_lastIndex < 0)
        return {};
    const tChooserEntry& e = m_entries[static_cast<std::size_t>(m_lastIndex)];
    // Only local courses carry a header, so cloud courses, setup files and the loading line have
    // no description.
    if (!e.Header)
        return {};
    return ReplaceAll(e.Header->Description, "\r\n", "<br>") + "<p><b>" + LangText(kTxtColumnAuthor) + ":</b> " +
           e.Author;
}

void tCXfileChooser::ShowDescription()
{
    const std::string text = DescriptionText();
    const auto& show = FileChooserServices().ShowTipText;
    if (!text.empty() && show)
        show(text);
}

void tCXfileChooser::SetWindowSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

void tCXfileChooser::SetColumnWidth(int column, int width)
{
    // Columns outside the stored range are ignored; accepted widths reach the settings in
    // FinishDialog.
    if (column >= 0 && column < static_cast<int>(m_columns.size()))
        m_columns[static_cast<std::size_t>(column)] = width;
}

void tCXfileChooser::FinishDialog()
{
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        ProgramSettingsRec.SetSmallInt(kPsChooserColumns + 2 * i, static_cast<std::int16_t>(m_columns[i]));
    // The stored rectangle is read again to keep its position: with Left 100 and a width of 640,
    // Right becomes 740.
    tWindowRect rect = ProgramSettingsRec.WindowRect(kFileChooserRectSlot);
    rect.Right = rect.Left + m_width;
    rect.Bottom = rect.Top + m_height;
    ProgramSettingsRec.SetWindowRect(kFileChooserRectSlot, rect);
    // The folder is empty while the cloud entry is in use; the remembered local folder then stays
    // as it was.
    if (!m_folder.empty()) {
        if (m_courseMode)
            DataAxs::SetCourseFolder(ProgramSettingsRec, m_folder);
        else
            DataAxs::SetSetupFolder(ProgramSettingsRec, m_folder);
    }
    // An empty name stays empty rather than becoming a bare ".tut".
    if (m_saveMode) {
        const std::string typed = OSCommon::TrimBlanks(m_editText);
        m_fileName = typed.empty() ? std::string() : AddDefaultExtension(typed);
    }
}

// ---- the routines ----------------------------------------------------------

namespace FileChList {
namespace {

// A fresh chooser and window for one use; any error ends it with false.
template <class Body>
bool RunChooser(int caption, int okCaption, Body body)
{
    // The form is declared after the chooser it refers to, so it is destroyed first, also when an
    // exception leaves the block.
    try {
        tCXfileChooser chooser;
        const tFileChooserFormFactory factory = FileChooserFormFactory();
        std::unique_ptr<IFileChooserForm> form = factory ? factory(chooser) : nullptr;
        chooser.SetForm(form.get());
        chooser.SetCaptions(caption, okCaption);
        const bool ok = body(chooser);
        chooser.SetForm(nullptr);
        return ok;
    } catch (...) {
        return false;
    }
}

}  // namespace

bool ChooseExSetupFile(std::string& path, bool saveMode)
{
    return RunChooser(saveMode ? kTxtSaveSetup : kTxtOpenSetup, kTxtOk,
                      [&](tCXfileChooser& c) { return c.RunSetupFileDialog(path, saveMode); });
}

bool ChooseCourseToOpen(std::string& path, bool noCloud)
{
    return RunChooser(kTxtChooseCourse, kTxtOk,
                      [&](tCXfileChooser& c) { return c.RunCourseDialog(path, false, false, noCloud); });
}

bool ChooseCourseToSave(std::string& path, bool* cloudChosen)
{
    return RunChooser(kTxtSaveCourse, kTxtOk, [&](tCXfileChooser& c) {
        // The flag is written after Cancel too, so the return value has to be tested before it is
        // used; a null pointer is accepted.
        const bool ok = c.RunCourseDialog(path, true, false, false);
        if (cloudChosen)
            *cloudChosen = c.CloudSelected();
        return ok;
    });
}

// The cloud is fixed, so name returns as a bare file name, completed with ".tut" where needed, and
// the remembered local folder is not touched.
bool ChooseCloudCourseName(std::string& name)
{
    return RunChooser(kTxtPublishCourseName, kTxtPublish,
                      [&](tCXfileChooser& c) { return c.RunCourseDialog(name, true, true, false); });
}

bool ChooseCourseToAssign(std::string& path)
{
    return RunChooser(kTxtAssignCourse, kTxtOk,
                      [&](tCXfileChooser& c) { return c.RunCourseDialog(path, false, false, false); });
}

// On success the course lies in the cloud cache, either found there with a matching key or just
// downloaded; name holds the bare file name.
bool ChooseCloudCourse(std::string& name)
{
    return RunChooser(kTxtOpenCloudCourse, kTxtOk,
                      [&](tCXfileChooser& c) { return c.RunCourseDialog(name, false, true, false); });
}

bool ChooseCourseForAssignment(std::string& path, const void*)
{
    if (!ChooseCourseToAssign(path))
        return false;
    const tFileChooserServices& s = FileChooserServices();
    // Without cloud sync, or when the course was chosen from the cloud, the path can be assigned
    // as it is.
    if (!(s.IsCloudSyncActive && s.IsCloudSyncActive()) || path.find(DataAxs::kCloudCacheMacro) != std::string::npos)
        return true;
    const int answer = DialogHelpers::ShowAppMessageBox(LangText(kTxtPublishCaption), LangText(kTxtPublishQuestion),
                                                        DialogHelpers::mbYesNo | DialogHelpers::mbIconQuestion);
    // A refusal or a failed publication gives false, although path already holds the file chosen
    // above.
    if (answer != DialogHelpers::idYes || !s.PublishCourse || !s.PublishCourse(path))
        return false;
    // The assignment then refers to the published course: a local path ending in "Scales.tut"
    // becomes the cache macro followed by "Scales.tut".
    path = std::string(DataAxs::kCloudCacheMacro) + CourseStates::FileNamePart(path);
    return true;
}

}  // namespace FileChList
