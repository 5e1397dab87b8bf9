#pragma once

// Where the program keeps its files: the folders of the installation, a
// temporary folder and the shared data folder with its file set; the one
// rule for opening a fixed-record data file that may be missing or busy;
// the path macros that keep stored paths valid when the data folder moves;
// and the autosaved custom exercise setup. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace DataAxs {

// Folder globals, each ending in '/', set once at start-up.
struct tFolders {
    std::string ExeDir;
    std::string ResourcesDir;
    std::string FrameworksDir;
    std::string LanguageDir;
    std::string MediaDir;
    std::string TempDir;
    std::string SharedDataDir;
    std::string CommonDir;
    std::string CloudCacheDir;
};
tFolders& Folders();

// Installs other folder globals for the object's lifetime, the shared data
// folder as the no-follow root of the file layer (tests).
class ScopedFolders {
public:
    explicit ScopedFolders(const tFolders& folders);
    ~ScopedFolders();
    ScopedFolders(const ScopedFolders&) = delete;
    ScopedFolders& operator=(const ScopedFolders&) = delete;

private:
    tFolders m_previous;
    std::string m_previousRoot;
};

// The path macros and their lengths.
inline constexpr std::string_view kCommonMacro = "$$COMMON$$/";
inline constexpr std::string_view kCloudCacheMacro = "$$CLOUDCACHE$$/";
inline constexpr std::string_view kCustomAutosaveName = "CustomAutosave.tal";

// ExeDir, ResourcesDir, FrameworksDir (the executable's folder, where the
// plug-in lies), LanguageDir, MediaDir.
void InitBundleFolders();
// TempDir: the process's private temporary folder.
void InitTempFolder();
// SharedDataDir, CommonDir, CloudCacheDir; lays out a missing data folder.
void InitDataLocation();

// True when the folder holds the data; folder is corrected to the data
// folder itself ("…/6.0/Data/" becomes "…/6.0/", a parent gains "6.0/").
// Not found and not quiet: an information box. Never fails otherwise.
bool FindDataFolder(std::string& folder, bool quiet);
// The seven folders of the data folder; false at the first one missing.
bool CreateDataFolders(const std::string& folder);
// Folders, the song database copy and the six empty data files; failures
// are shown in a box.
bool CreateUserDataFiles(const std::string& folder);

// Opens a data file: a missing file is created empty, a busy one retried 10
// times 200 ms apart per cycle and then offered with Retry and Cancel.
// Returns a handle greater than 0, or 0 or less on failure. Heading titles
// the boxes. A file this call created is open for reading and writing,
// others denied writing, whatever the mode, and *created is then set; a
// file that another copy created meanwhile is opened in mode, as an
// existing file, and never emptied.
std::int32_t OpenFileWithRetry(const std::string& path, const std::string& heading, int mode,
                               bool* created = nullptr);
// Read and write, others denied writing.
std::int32_t OpenFileReadWrite(const std::string& path, const std::string& heading);
// Read only, nothing denied; heading "Cantorix".
std::int32_t OpenFileReadOnly(const std::string& path, bool* created = nullptr);
// True when the file cannot be opened for shared reading and writing.
bool IsFileNotWritable(const std::string& path);

// '\' becomes '/'; a macro and the text before it are replaced by its folder.
std::string ReplacePathMacros(std::string_view path, std::string_view cloudFolder, std::string_view commonFolder);
std::string ExpandPathMacros(std::string_view path);
// The macros as "Cloud/" and "Common/", for display.
std::string ExpandPathMacrosRelative(std::string_view path);
// The inverse of ExpandPathMacros (CloudCacheDir tried first).
std::string CollapsePathMacros(std::string_view path);

// "CustomAutosave.tal" in the first existing of the home folder's
// Library/Cantorix/ and Documents/Cantorix/; empty when neither exists.
std::string GetCustomAutosavePath();
// True for an empty (blank) path or one naming the autosave file.
bool IsCustomAutosaveFile(std::string_view path);
// "Customized" (language text 5264) for the autosave file, else the file name.
std::string GetSetupFileCaption(std::string_view path);

}  // namespace DataAxs

// The data location: the default shared folder unless switched off, or the
// data path. The values live in the settings store ("Datapath",
// "Datapath_UseDefault"). This build is never a server installation; tests
// force one with ForceServerInstallation.
class tServerSettings {
public:
    // Reads the two values; false without a store (the defaults stay).
    bool Load();
    // Writes the two values; false when the store refuses them.
    bool Save() const;
    bool IsServerInstallation() const { return ForcedServerInstallation(); }
    bool UsesDefaultPath() const { return m_useDefault; }
    void SetUseDefaultPath(bool on) { m_useDefault = on; }
    const std::string& DataPath() const { return m_dataPath; }
    void SetDataPath(std::string path) { m_dataPath = std::move(path); }
    std::string GetDefaultDataPath() const;
    bool IsDataOnLocalVolume() const { return true; }

    static void ForceServerInstallation(bool on) { ForcedServerInstallation() = on; }

private:
    static bool& ForcedServerInstallation();
    bool m_useDefault = true;
    std::string m_dataPath;
};
