/*
 * Finds or creates the program's data folder, keeps the global set of folders, opens data files
 * with retries and messages, and translates between full paths and stored paths with macros.
 * InitBundleFolders has to run before InitDataLocation, because a new data folder gets its song
 * database from ResourcesDir. Folder strings end in a slash, and the rest of the code simply
 * appends names to them. Path macros are resolved against CommonDir and CloudCacheDir, so these
 * must be set before paths are expanded or collapsed.
 */
#include "core/datafolder.h"

#include <cstdlib>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/langtexts.h"
#include "platform/paths.h"
#include "platform/tempdir.h"
#include "core/dialoghelpers.h"
#include "core/osfiles.h"
#include "core/regaccess.h"
#include "core/textconv.h"

namespace DataAxs {
namespace {

tFolders g_folders;

// Together with the wait below, one cycle lasts about 10 * 200 ms = 2 seconds before the user is
// asked.
constexpr int kRetriesPerCycle = 10;
constexpr int kRetryWaitMs = 200;
constexpr int kTxtFileBusy = 5032;
constexpr int kTxtNoDataFound = 5454;
constexpr int kTxtCustomized = 5264;

// The file set of a new data folder, in creation order (after the song database).
constexpr const char* kEmptyDataFiles[] = {
    "Data/Userindx.da6", "Data/Chord.da6",  "Data/Common.da6",
    "Data/Class.da6",    "Data/Setting.da6", "Data/Results/Users.re6",
};

constexpr const char* kDataFolders[] = {
    "Data/", "Data/Results/", "Data/Users/", "Data/SongDatabase/", "Common/", "Soundfonts/", "CloudCache/",
};

std::string WithSlash(std::string path)
{
    OSCommon::IncludeTrailingSlash(path);
    return path;
}

// Falls back to the built-in wording when the language text is empty, so a message never appears
// blank.
std::string TextOr(int number, std::string_view fallback)
{
    const std::string& text = LangText(number);
    return text.empty() ? std::string(fallback) : text;
}

// One cycle of waiting for a busy file; the interface stays responsive.
std::int32_t RetryBusy(const std::string& path, int mode)
{
    std::int32_t handle = -1;
    // Handles of 0 or less mean failure throughout this code. The wait comes before each try
    // because the caller has just failed to open the file.
    for (int i = 0; i < kRetriesPerCycle && handle <= 0; ++i) {
        Sleeper().SleepMs(kRetryWaitMs);
        DialogHelpers::Host().ProcessEvents();
        handle = OSCommon::FileOpenFork(path, mode);
    }
    return handle;
}

// The failure in words, not as a bare number.
void ShowOpenError(const std::string& heading, const std::string& path)
{
    DialogHelpers::ShowInfoMessage(heading, OSCommon::MacOSErrorText(OSCommon::LastMacFileError) + "\n" + path);
}

// Accepts the data root itself, its Data subfolder or a parent with a "6.0" folder, and rewrites
// folder to the root. Even when nothing is found, a non-empty folder comes back with its trailing
// slash.
bool FindDataFolderUnguarded(std::string& folder)
{
    if (folder.empty())
        return false;
    OSCommon::IncludeTrailingSlash(folder);
    if (Files::Exists(folder + "Data/Userindx.da6") || Files::Exists(folder + "Data/Users.da6"))
        return true;
    // The path must end at this match: in "/x/Data/" it is at 2, and 2 + 6 equals the length 8.
    // Cutting to 3 characters leaves "/x/".
    const std::size_t data = folder.find("/Data/");
    if (Files::Exists(folder + "Userindx.da6") && data != std::string::npos && data + 6 == folder.size()) {
        folder.resize(data + 1);
        return true;
    }
    if (Files::Exists(folder + "6.0/Data/Userindx.da6")) {
        folder += "6.0/";
        return true;
    }
    return false;
}

}  // namespace

tFolders& Folders() { return g_folders; }

// The old folders and root are copied in the initialisers, before the body replaces them. Both are
// switched together, and nested objects must end in reverse order to restore properly.
ScopedFolders::ScopedFolders(const tFolders& folders) : m_previous(g_folders), m_previousRoot(Files::SharedRoot())
{
    g_folders = folders;
    Files::SetSharedRoot(folders.SharedDataDir);
}

ScopedFolders::~ScopedFolders()
{
    g_folders = m_previous;
    Files::SetSharedRoot(m_previousRoot);
}

void InitBundleFolders()
{
    // ResourcesDir must be set before the language and media folders, which are built from it.
    g_folders.ExeDir = WithSlash(Paths::ExeDir());
    g_folders.ResourcesDir = WithSlash(Paths::ResourcesDir());
    g_folders.FrameworksDir = g_folders.ExeDir;
    g_folders.LanguageDir = g_folders.ResourcesDir + "Language/";
    g_folders.MediaDir = g_folders.ResourcesDir + "Media/";
}

void InitTempFolder()
{
    // A private folder, so that no other user can plant or read our temporary files.
    std::string dir = Paths::PrivateTempDir();
    if (dir.empty()) {
        // TMPDIR is asked before TEMP, and a variable that is set but empty is passed over.
        for (const char* name : {"TMPDIR", "TEMP"}) {
            const char* value = std::getenv(name);
            if (value && *value) {
                dir = value;
                break;
            }
        }
        if (dir.empty())
            dir = "/var/tmp";
    }
    g_folders.TempDir = WithSlash(dir);
}

void InitDataLocation()
{
    Files::SetSharedRoot(Paths::SharedRoot());
    g_folders.SharedDataDir = tServerSettings().GetDefaultDataPath();
    // Quiet, because finding no data is normal at a first start. The call may rewrite
    // SharedDataDir, so CommonDir and CloudCacheDir are derived from it only afterwards.
    if (FindDataFolder(g_folders.SharedDataDir, true))
        (void)CreateDataFolders(g_folders.SharedDataDir);   // folders added by newer versions
    else
        (void)CreateUserDataFiles(g_folders.SharedDataDir);   // failures were shown
    g_folders.CommonDir = g_folders.SharedDataDir + "Common/";
    g_folders.CloudCacheDir = g_folders.SharedDataDir + "CloudCache/";
}

bool FindDataFolder(std::string& folder, bool quiet)
{
    bool found = false;
    try {
        found = FindDataFolderUnguarded(folder);
        if (!found && !quiet)
            DialogHelpers::ShowInfoMessage(
                SafeFormat(TextOr(kTxtNoDataFound, "No Cantorix data found in %s"), {folder}), "");
    } catch (...) {
        // The search must never stop the start-up; keep what was found.
    }
    return found;
}

bool CreateDataFolders(const std::string& folder)
{
    for (const char* sub : kDataFolders) {
        const std::string path = folder + sub;
        (void)OSCommon::ForceFolders(path);
        // The result rests on whether the folder is there afterwards, not on what ForceFolders
        // returned. The first one missing ends the loop.
        if (!Files::IsFolder(path))
            return false;
    }
    return true;
}

bool CreateUserDataFiles(const std::string& folder)
{
    // The outcome is kept and reported only after the song database copy has been tried.
    const bool ok = CreateDataFolders(folder);
    // An existing database is never replaced; a failed copy is left to the song database.
    (void)OSCommon::CopyFileFork(g_folders.ResourcesDir + "SongDatabase/songdatabase.db",
                                 folder + "Data/SongDatabase/songdatabase.db", true);
    if (!ok) {
        DialogHelpers::ShowInfoMessage("Unable to create data directories", "");
        return false;
    }
    // Stops at the first file that cannot be made; those already created remain.
    for (const char* file : kEmptyDataFiles) {
        if (!OSCommon::CreateEmptyFile(folder + file)) {
            DialogHelpers::ShowInfoMessage("Unable to create Userdata files", "");
            return false;
        }
    }
    return true;
}

// Returns a handle above 0 on success. A missing file is created, a busy one is retried until the
// user cancels, and other errors are shown once. Callers learn through created that the file is
// new and still empty.
std::int32_t OpenFileWithRetry(const std::string& path, const std::string& heading, int mode, bool* created)
{
    // Cleared first, so that every return path leaves a defined value.
    if (created)
        *created = false;
    std::int32_t handle = OSCommon::FileOpenFork(path, mode);
    if (handle > 0 || Files::IsRefusal(OSCommon::LastFileErrno))
        return handle;   // a refused file was named in its own box
    std::string caption = heading;
    if (!caption.empty())
        caption += '\n';
    // Both error codes must say "not found" before a file is created, so another kind of failure
    // never leads to a new file.
    if (OSCommon::LastFileError == OSCommon::kFileNotFound && OSCommon::LastMacFileError == OSCommon::kErrFileNotFound) {
        // Two copies may meet here with the same new file: only one makes
        // it, the other opens what the first made, under the usual rules.
        handle = OSCommon::FileCreateNewFork(path);
        if (handle > 0) {
            if (created)
                *created = true;
            return handle;
        }
        if (OSCommon::LastMacFileError == OSCommon::kErrFileExists) {
            // If this open fails too, the error codes now describe it, and a busy file goes on to
            // the retry loop below.
            handle = OSCommon::FileOpenFork(path, mode);
            if (handle > 0)
                return handle;
        }
    }
    if (OSCommon::LastFileError == OSCommon::kFileBusy) {
        while (handle <= 0) {
            handle = RetryBusy(path, mode);
            if (handle > 0)
                break;
            // Asked only after a full cycle of tries. Cancel leaves the handle at 0 or less, and
            // any other answer starts a new cycle.
            const int answer = DialogHelpers::ShowAppMessageBox(
                caption, TextOr(kTxtFileBusy, "The file is in use by another program.") + "\n" + path,
                DialogHelpers::mbRetryCancel | DialogHelpers::mbIconWarning);
            if (answer == DialogHelpers::idCancel)
                break;
        }
    } else {
        ShowOpenError(caption, path);
    }
    return handle;
}

std::int32_t OpenFileReadWrite(const std::string& path, const std::string& heading)
{
    return OpenFileWithRetry(path, heading, OSCommon::fmOpenReadWrite | OSCommon::fmShareDenyWrite);
}

// Even here a missing file is created, hence the created flag for the caller.
std::int32_t OpenFileReadOnly(const std::string& path, bool* created)
{
    return OpenFileWithRetry(path, "Cantorix", OSCommon::fmOpenRead | OSCommon::fmShareDenyNone, created);
}

// Tests by really opening the file for writing and closing it again. It calls FileOpenFork
// directly, so there is no wait and no message; a file that cannot be opened for any reason, a
// missing one included, counts as not writable.
bool IsFileNotWritable(const std::string& path)
{
    const std::int32_t handle =
        OSCommon::FileOpenFork(ExpandPathMacros(path), OSCommon::fmOpenReadWrite | OSCommon::fmShareDenyNone);
    if (handle <= 0)
        return true;
    OSCommon::FileCloseFork(handle);
    return false;
}

// Backslashes become slashes even in a path without a macro. Only one macro is replaced, the cloud
// cache first, and text before it is dropped. No slash is added at the joint, so the folder must
// bring its own.
std::string ReplacePathMacros(std::string_view path, std::string_view cloudFolder, std::string_view commonFolder)
{
    std::string result(path);
    for (char& c : result)
        if (c == '\\')
            c = '/';
    for (const auto& [macro, folder] : {std::pair{kCloudCacheMacro, cloudFolder}, std::pair{kCommonMacro, commonFolder}}) {
        const std::size_t at = result.find(macro);
        if (at != std::string::npos)
            return std::string(folder) + result.substr(at + macro.size());
    }
    return result;
}

std::string ExpandPathMacros(std::string_view path)
{
    return ReplacePathMacros(path, g_folders.CloudCacheDir, g_folders.CommonDir);
}

std::string ExpandPathMacrosRelative(std::string_view path) { return ReplacePathMacros(path, "Cloud/", "Common/"); }

std::string CollapsePathMacros(std::string_view path)
{
    // A path that already holds a macro is returned unchanged, so collapsing twice does no harm.
    if (path.find(kCommonMacro) != std::string_view::npos || path.find(kCloudCacheMacro) != std::string_view::npos)
        return std::string(path);
    for (const auto& [folder, macro] : {std::pair<const std::string&, std::string_view>{g_folders.CloudCacheDir, kCloudCacheMacro},
                                        std::pair<const std::string&, std::string_view>{g_folders.CommonDir, kCommonMacro}}) {
        // An empty folder would match at position 0 of any path and put a macro before it.
        if (folder.empty())
            continue;
        const std::size_t at = path.find(folder);
        // Keeps at most 255 characters after the folder and drops whatever stood before it.
        if (at != std::string_view::npos)
            return std::string(macro) + std::string(path.substr(at + folder.size(), 255));
    }
    return std::string(path);
}

// The library folder wins over the documents folder. Only the folder has to exist, not the file;
// with neither folder the result is empty.
std::string GetCustomAutosavePath()
{
    for (const std::string& folder : {Paths::LibraryDir() + "Cantorix/", Paths::DocumentsDir() + "Cantorix/"})
        if (Files::IsFolder(folder))
            return folder + std::string(kCustomAutosaveName);
    return {};
}

bool IsCustomAutosaveFile(std::string_view path)
{
    // A blank path counts as the autosave file, so GetSetupFileCaption shows it as customized.
    return OSCommon::TrimBlanks(path).empty() || path.find(kCustomAutosaveName) != std::string_view::npos;
}

std::string GetSetupFileCaption(std::string_view path)
{
    if (IsCustomAutosaveFile(path))
        return TextOr(kTxtCustomized, "xCustomized");
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace DataAxs

// Uses none of the loaded settings, so InitDataLocation can ask a fresh object without calling
// Load.
std::string tServerSettings::GetDefaultDataPath() const { return Paths::SharedDataDir(); }

bool& tServerSettings::ForcedServerInstallation()
{
    // One flag for the whole program, shared by all objects; callers set it through the returned
    // reference.
    static bool forced = false;
    return forced;
}

bool tServerSettings::Load()
{
    tOSregAccess* access = OSregAccess();
    const tIniFile* ini = access ? access->IniFile() : nullptr;
    if (!ini)
        return false;
    // A value missing from the file leaves the member as it was. For the flag below, any text but
    // "0" counts as true.
    if (ini->ValueExists(kMainKeyPath, "Datapath"))
        m_dataPath = ini->ReadString(kMainKeyPath, "Datapath", m_dataPath);
    if (ini->ValueExists(kMainKeyPath, "Datapath_UseDefault"))
        m_useDefault = ini->ReadString(kMainKeyPath, "Datapath_UseDefault", "1") != "0";
    return true;
}

bool tServerSettings::Save() const
{
    tOSregAccess* access = OSregAccess();
    tIniFile* ini = access ? access->IniFile() : nullptr;
    // The first failing write ends the chain, so the path may be stored while the flag is not.
    return ini && ini->WriteString(kMainKeyPath, "Datapath", m_dataPath)
        && ini->WriteString(kMainKeyPath, "Datapath_UseDefault", m_useDefault ? "1" : "0");
}
