/*
 * Keeps values that outlast a run: the last build started, the MIDI and audio devices with their
 * delays, and the recent files. Build and devices go through Store() to the settings file, where
 * names travel in the caller's strings and delays by way of ProgramSettingsRec. Recent files live
 * in fixed slots of ProgramSettingsRec, and every path passes through RecentEntry before it enters
 * the list, so that entries can be compared as text.
 */
#include "core/runvalues.h"

#include <algorithm>
#include <filesystem>

#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/programsettings.h"
#include "core/regaccess.h"
#include "core/sysinfo.h"
#include "core/textconv.h"

namespace {

std::size_t CharCount(std::string_view text)
{
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter counts
    // as one character.
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// One spelling per file, held with its macros: a relative path is taken from
// the working folder, and "." steps, ".." steps and doubled slashes go, so the
// same course saved and opened again by another road is one entry.
std::string RecentEntry(std::string_view path)
{
    // Macros are expanded first; otherwise absolute() would take a leading macro for a folder
    // below the working one.
    const std::string expanded = DataAxs::ExpandPathMacros(path);
    if (expanded.empty())
        return {};
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(expanded, error);
    if (error)
        full = expanded;
    // lexically_normal works on the text alone: "/a/b/../c//x" becomes "/a/c/x", links are not
    // followed and the file need not exist.
    return DataAxs::CollapsePathMacros(full.lexically_normal().string());
}

}  // namespace

namespace DataAxs {
namespace {

constexpr const char* kRegistryError = "Error reading from registry";

// Null when there is no settings store, after telling the user; callers just return.
tIniFile* Store()
{
    tOSregAccess* access = OSregAccess();
    tIniFile* ini = access ? access->IniFile() : nullptr;
    if (!ini)
        DialogHelpers::ShowInfoMessage(kRegistryError, "The settings store is not available.");
    return ini;
}

// A missing or empty entry leaves value as it was, so the caller's content serves as the default.
void ReadName(const tIniFile& ini, std::string_view name, std::string& value)
{
    if (!ini.ValueExists(kMidiKeyPath, name))
        return;
    std::string stored = ini.ReadString(kMidiKeyPath, name, "");
    if (!stored.empty())
        value = std::move(stored);
}

void ReadDelay(const tIniFile& ini, std::string_view name, int& value)
{
    if (ini.ValueExists(kMidiKeyPath, name) && !ini.ReadString(kMidiKeyPath, name, "").empty())
        value = ini.ReadInteger(kMidiKeyPath, name, value);
}

}  // namespace

// Asking also records the current build, so after a successful write a second call returns false.
// Any difference counts, an older build included, but only the build number is compared. Without a
// store each call returns true.
bool IsFirstRunOfBuild()
{
    std::int32_t major, minor, build;
    OSCommon::GetProgramVersion(major, minor, build);
    const std::string current = std::to_string(build);
    tIniFile* ini = Store();
    if (!ini)
        return true;
    const bool first = !ini->ValueExists(kMainKeyPath, "LastRunbuild")
                    || ini->ReadString(kMainKeyPath, "LastRunbuild", "") != current;
    if (first && !ini->WriteString(kMainKeyPath, "LastRunbuild", current))
        DialogHelpers::ShowInfoMessage(kRegistryError, ini->LastError());
    return first;
}

void ReadDeviceSettings(std::string& pitchOutputName, std::string& percussionOutputName, std::string& midiInputName,
                        std::string& midiThruName, std::string& audioOutputName, std::string& audioInputName,
                        int& pitchDelay, int& percussionDelay)
{
    const tIniFile* ini = Store();
    if (!ini)
        return;
    ReadName(*ini, "InputDevice", midiInputName);
    ReadName(*ini, "MidiThruDevice", midiThruName);
    ReadName(*ini, "PitchOutputDevice", pitchOutputName);
    ReadName(*ini, "PercussionOutputDevice", percussionOutputName);
    ReadName(*ini, "AudioOutputDevice", audioOutputName);
    ReadName(*ini, "AudioInputDevice", audioInputName);
    ReadDelay(*ini, "SyncrodelayPitch", pitchDelay);
    ReadDelay(*ini, "SyncrodelayPercussion", percussionDelay);
}

void LoadDeviceSettings(std::string& pitchOutputName, std::string& percussionOutputName, std::string& midiInputName,
                        std::string& midiThruName, std::string& audioOutputName, std::string& audioInputName)
{
    midiInputName.clear();
    pitchOutputName.clear();
    percussionOutputName.clear();
    // Stays -1 when the store has no delay or cannot be reached, and is then written to
    // ProgramSettingsRec like a stored value.
    int pitchDelay = -1;
    int percussionDelay = -1;
    ReadDeviceSettings(pitchOutputName, percussionOutputName, midiInputName, midiThruName, audioOutputName,
                       audioInputName, pitchDelay, percussionDelay);
    ProgramSettingsRec.SetSmallInt(kPsSyncroDelays, static_cast<std::int16_t>(pitchDelay));
    ProgramSettingsRec.SetSmallInt(kPsSyncroDelays + 2, static_cast<std::int16_t>(percussionDelay));
}

void SaveDeviceSettings(const std::string& pitchOutputName, const std::string& percussionOutputName,
                        const std::string& midiInputName, const std::string& midiThruName,
                        const std::string& audioOutputName, const std::string& audioInputName)
{
    tIniFile* ini = Store();
    if (!ini)
        return;
    // The keys must match those in ReadDeviceSettings. The values are owned strings because the
    // delays are converted on the spot.
    const std::pair<std::string_view, std::string> values[] = {
        {"InputDevice", midiInputName},
        {"MidiThruDevice", midiThruName},
        {"PitchOutputDevice", pitchOutputName},
        {"PercussionOutputDevice", percussionOutputName},
        {"AudioOutputDevice", audioOutputName},
        {"AudioInputDevice", audioInputName},
        {"SyncrodelayPitch", std::to_string(ProgramSettingsRec.SmallInt(kPsSyncroDelays))},
        {"SyncrodelayPercussion", std::to_string(ProgramSettingsRec.SmallInt(kPsSyncroDelays + 2))},
    };
    for (const auto& [name, value] : values)
        if (!ini->WriteString(kMidiKeyPath, name, value)) {
            // Stops at the first failure, so one message is shown; entries before it are already
            // set, later ones keep their old values.
            DialogHelpers::ShowInfoMessage(kRegistryError, ini->LastError());
            return;
        }
}

}  // namespace DataAxs

void tRecentFiles::Add(std::string_view path)
{
    std::string collapsed = RecentEntry(path);
    if (collapsed.empty())
        return;
    // A known file moves to the top in its new spelling: adding "/B" to "/a", "/b", "/c" gives
    // "/B", "/a", "/c". One match is enough as the list holds no duplicates, and the loop must end
    // there because erase invalidates the iterator.
    for (auto it = m_files.begin(); it != m_files.end(); ++it)
        if (OSCommon::CompareTextNoCase(*it, collapsed) == 0) {
            m_files.erase(it);
            break;
        }
    m_files.insert(m_files.begin(), std::move(collapsed));
}

std::string tRecentFiles::GetFile(int i) const
{
    return i >= 0 && i < Count() ? m_files[static_cast<std::size_t>(i)] : std::string();
}

void tRecentFiles::SaveToSettings() const
{
    // Every slot is written, with GetFile giving an empty text past the end; this clears old
    // entries and marks where LoadFromSettings stops.
    for (int i = 0; i < kPsRecentFileCount; ++i)
        ProgramSettingsRec.SetText(kPsRecentFiles + kPsPathSize * static_cast<std::size_t>(i), kPsPathHigh, GetFile(i));
}

void tRecentFiles::LoadFromSettings()
{
    m_files.clear();
    for (int i = 0; i < kPsRecentFileCount; ++i) {
        const std::string path = ProgramSettingsRec.Text(kPsRecentFiles + kPsPathSize * static_cast<std::size_t>(i), kPsPathHigh);
        if (path.empty())
            break;
        // Slot order is the list's order; adding each to the top would
        // reverse the list at every load.
        std::string collapsed = RecentEntry(path);
        // Slots spelled differently can become equal once normalized; the earlier one keeps its
        // place.
        const bool known = std::any_of(m_files.begin(), m_files.end(), [&collapsed](const std::string& f) {
            return OSCommon::CompareTextNoCase(f, collapsed) == 0;
        });
        if (!known)
            m_files.push_back(std::move(collapsed));
    }
}

// The limits count characters of the expanded path. A name over 24 stands alone; otherwise a path
// over 32 keeps its first 8 characters, so "/home/user/music/courses/rhythm1.crs" (36) shows as
// "/home/us.../rhythm1.crs". The shortened form is thus at most 8 + 4 + 24 = 36 characters long.
std::string tRecentFiles::GetDisplayName(int i) const
{
    if (i < 0 || i >= Count())
        return {};
    const std::string path = DataAxs::ExpandPathMacros(m_files[static_cast<std::size_t>(i)]);
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (CharCount(name) > 24)
        return name;
    if (CharCount(path) > 32)
        return OSCommon::CopyUTF8Chars(path, 1, 8) + ".../" + name;
    return path;
}
