/*
 * Carries settings between the loaded settings record and the running program.
 * ApplyProgramSettings pushes the record out to windows, folders, sounds, language and devices,
 * then keeps a snapshot of what was applied. SaveChangedSettings writes only when the record or
 * the device names differ from that snapshot, while SaveChordDefinitions collects the program's
 * state and writes without comparing. ShowProgramSettings lets the dialog edit the record and
 * applies a part of the changes at once. Window effects go through a replaceable targets object,
 * and the devices can be replaced as a set too.
 */
#include "exercises/programsettings_apply.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <filesystem>

#include "core/commonoptions.h"
#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/globaltexts.h"
#include "core/languages.h"
#include "core/programsettings.h"
#include "core/regaccess.h"
#include "core/runvalues.h"
#include "core/settingsaccess.h"
#include "core/sysinfo.h"
#include "audio/audioinput.h"
#include "audio/buffersize.h"
#include "audio/audiooutput.h"
#include "audio/midiin.h"
#include "audio/midiout.h"
#include "audio/midiplayer.h"
#include "audio/soundfont.h"
#include "core/resultfilters.h"
#include "core/settingsaccess.h"
#include "music/tonedata.h"
#include "exercises/kernel.h"
#include "exercises/routing.h"
#include "music/builtintones.h"
#include "music/keys.h"
#include "music/profiles.h"
#include "music/rhythm.h"
#include "music/midiservices.h"
#include "music/tonenaming.h"
#include "platform/langtexts.h"
#include "users/resultsgrid.h"
#include "users/studentoverviewgrid.h"

namespace {

// Byte offsets into the settings record. Stored records are read by them, so changing one makes
// existing settings be read from the wrong place. The playback blocks start ten bytes apart, from
// 1078 to 1128.
constexpr std::size_t kPsStringScheme = 1016;
constexpr std::size_t kPsCustomStringCount = 1017;
constexpr std::size_t kPsCustomOpenStrings = 1018;
constexpr std::size_t kPsCustomOctaves = 1026;
constexpr std::size_t kPsProfileFlags = 1027;
constexpr std::size_t kPsPianoPlayback = 1078;
constexpr std::size_t kPsStringPlayback = 1088;
constexpr std::size_t kPsMetronomePlayback = 1098;
constexpr std::size_t kPsMetronomeBeatPlayback = 1108;
constexpr std::size_t kPsClapPlayback = 1118;
constexpr std::size_t kPsSustainedClapPlayback = 1128;
constexpr std::size_t kPsCustomStringProgram = 1138;
constexpr std::size_t kPsOneNoteInput = 1154;
constexpr std::size_t kPsInsertTime = 2348;
constexpr std::size_t kPsGuitarCurrent = 2366;

constexpr std::size_t kPsTransposition = 1015;
constexpr std::size_t kPsRemoteSwitch = 1152;
constexpr std::size_t kPsGuitarStyle = 2195;
constexpr std::size_t kPsPitchDecimate = 2343;
constexpr std::size_t kPsLoudnessThreshold = 2347;
constexpr std::size_t kPsClickSource = 2376;
constexpr std::size_t kPsPitchVolume = 1070;
constexpr std::size_t kPsPercussionVolume = 1072;
constexpr std::uint32_t kOptionNoteOff = 1u << 5;
constexpr std::size_t kPsOverviewColumns = kPsMainToolbar;   // the overview's 11 columns
constexpr std::size_t kPsResultColumns = kPsSecondToolbar;   // the results grid's 12 columns
constexpr std::size_t kPsColumnPairSize = kPsToolButtonSize;
constexpr int kWindowMaximised = 2;

constexpr int kTxtImportingSongs = 1964;
constexpr int kTxtLanguageNextStart = 5016;
constexpr int kTxtErrorApplyingSettings = 9420;
constexpr int kTxtErrorSavingSettings = 9421;

struct tProgramSlot {
    tSoundProfile id;
    std::size_t offset;
};
// Maps each string instrument's sound profile to the place of its program number. Applying and
// storing both walk this table, which keeps the two directions in step.
constexpr tProgramSlot kStringPrograms[] = {
    {spGuitar, 1140}, {spBass, 1142}, {spViolin, 1144}, {spCello, 1146}, {spBanjo, 1148}, {spCustomString, kPsCustomStringProgram},
};

// g_targets is never null: it starts on the silent object and SetTargets returns to that when
// given null. g_devices may be null, which makes Devices() look up the live devices.
tSilentSettingsTargets g_silent;
ISettingsTargets* g_targets = &g_silent;
const tSettingsDevices* g_devices = nullptr;

PlaybackSettingsRecord ReadRecord(const tProgramSettingsRec& rec, std::size_t offset)
{
    // The offset plus the record size must lie inside the record; subspan does not check this.
    return ReadPlaybackSettings(rec.Bytes().subspan(offset, kPlaybackSettingsRecordSize));
}

void WriteRecord(tProgramSettingsRec& rec, std::size_t offset, const tCXProfile* profile)
{
    // A missing profile leaves the stored bytes as they were, so its settings survive a run
    // without it.
    if (profile)
        WritePlaybackSettings(profile->GetSettingsRecord(), rec.Bytes().subspan(offset, kPlaybackSettingsRecordSize));
}

void Apply(tCXProfile* profile, const PlaybackSettingsRecord& record)
{
    if (profile)
        profile->ApplySettings(record);
}

tCXProfile* FirstOfKind(const tCXProfiles& profiles, tSoundProfile id)
{
    for (int i = 0; i < profiles.Count(); ++i)
        if (tCXProfile* p = profiles.GetProfile(i); p && p->SoundProfile == id)
            return p;
    return nullptr;
}

bool IsBareName(std::string_view name)
{
    // The length 3 is given explicitly so that the zero character counts as one of the forbidden
    // ones; a plain literal would end before it. "english_uk" passes, while "../x", "a/b" and
    // ".hidden" are refused.
    return !name.empty() && name.front() != '.' && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

bool FolderExists(const std::string& path)
{
    // The error code overload makes a failed lookup count as "not there" instead of throwing.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF, which a plain char above 127 can be.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

void ApplyLanguage(tTalKernel& kernel, bool languageOnly)
{
    tProgramSettingsRec& rec = ProgramSettingsRec;
    const std::string name = rec.Text(kPsLanguageName, kPsLanguageNameHigh);
    // The language is loaded again when asked for explicitly, once the teacher forms exist, when
    // the dialog left a change pending, or when the name differs from the loaded one. Otherwise
    // nothing is touched, the font included.
    const bool reload = languageOnly || kernel.TeacherFormsCreated || KernelSettings::LanguageReloadPending ||
                        name != kernel.LanguageName;
    if (!reload)
        return;
    KernelSettings::LanguageReloadPending = false;
    ISettingsTargets& t = KernelSettings::Targets();
    t.ApplyMainFont(rec.Text(kPsScreenFontName, kPsScreenFontNameHigh), rec.Integer(kPsScreenFontSize),
                    rec.Byte(kPsScreenFontStyle));
    const std::string& dir = DataAxs::Folders().LanguageDir;
    const std::string language = KernelSettings::LanguageToLoad(name, dir);
    // The fallback is written back to the record, so record and kernel hold the same name.
    // Otherwise the name comparison above would ask for a reload at each later call.
    if (language != name)
        rec.SetText(kPsLanguageName, kPsLanguageNameHigh, language);
    kernel.LanguageName = language;
    // A language without pages of its own takes the first candidate's; cleared
    // first so that a language switch never keeps the old language's pages.
    OSCommon::HelpFolder.clear();
    OSCommon::FindHelpFolder(language, dir, OSCommon::HelpFolder);
    t.LoadLanguageFile(dir + language + ".lan");
}

// Replaces stored folders that no longer exist: the setup folder by the user's documents folder,
// the course folder by the common one. Only the record in memory changes here.
void ApplyFolders()
{
    tProgramSettingsRec& rec = ProgramSettingsRec;
    if (!FolderExists(rec.Text(kPsSetupFolder, kPsPathHigh))) {
        std::string documents;
        OSCommon::GetDocumentsFolder(documents);
        rec.SetText(kPsSetupFolder, kPsPathHigh, documents);
    }
    if (!FolderExists(rec.Text(kPsCourseFolder, kPsPathHigh)))
        rec.SetText(kPsCourseFolder, kPsPathHigh, DataAxs::Folders().CommonDir);
}

void ApplySoundFonts()
{
    tProgramSettingsRec& rec = ProgramSettingsRec;
    // One try block covers all slots, so an exception ends the loop and the later slots stay
    // unloaded. A load that merely reports failure is ignored and the next slot follows.
    try {
        for (int slot = 0; slot < kSoundFontSlotCount; ++slot) {
            const std::string file = rec.Text(kPsSoundFontNames + kPsPathSize * static_cast<std::size_t>(slot), kPsPathHigh);
            if (!FileExists(file))
                continue;   // an empty or vanished slot is skipped without a word
            (void)KernelSettings::Targets().LoadSoundFont(slot, file, rec.Byte(kPsSoundFontEnabled + slot) != 0,
                                                          rec.Byte(kPsSoundFontVolume + slot));
        }
    } catch (const std::exception& e) {
        DialogHelpers::ShowInfoMessage(std::string("Error loading Soundfonts \r\n") + e.what(), "");
    }
}

void ImportBuiltInSongs()
{
    // The flag is kept in the common settings, not in the user's record, so one successful import
    // serves all users.
    if (DataAxs::HasCommonOption(CommonSettingsRec, kCommonOptionSongsImported))
        return;
    const std::string database = DataAxs::Folders().ResourcesDir + "SongDatabase/realbook.db";
    // A missing database leaves the flag unset and shows no message, so a later start looks for it
    // again.
    if (!FileExists(database))
        return;
    std::string error;
    DialogHelpers::Host().ShowProgressText(LangText(kTxtImportingSongs) + ": ");
    bool ok = false;
    try {
        ok = KernelSettings::Targets().ImportBuiltInSongs(database, error);
    } catch (const std::exception& e) {
        // Caught here rather than by the caller, so that the progress display is still hidden
        // below and the remaining settings steps go on.
        error = e.what();
    }
    if (ok) {
        DataAxs::SetCommonOption(CommonSettingsRec, kCommonOptionSongsImported, true);
        (void)DataAxs::SaveCommonSettings(CommonSettingsRec, false);
    } else {
        // Left unset, so that the next start tries again.
        DialogHelpers::ShowInfoMessage("Error importing RealBookV2 database.\r\n" + error, "");
    }
    DialogHelpers::Host().HideProgress();
}

template <typename Table>
void LoadColumnPairs(const tProgramSettingsRec& rec, std::size_t offset, Table& table)
{
    // Each column takes kPsColumnPairSize bytes, with the visible flag in the first byte and the
    // width four bytes in. The table's size sets how many are read, so it must not exceed the
    // columns reserved in the record.
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i].visible = rec.Byte(offset + kPsColumnPairSize * i) != 0;
        table[i].width = rec.Integer(offset + kPsColumnPairSize * i + 4);
    }
}

template <typename Table>
void StoreColumnPairs(tProgramSettingsRec& rec, std::size_t offset, const Table& table)
{
    // Must mirror LoadColumnPairs byte for byte. Visible is stored as exactly 1 or 0, though any
    // nonzero byte is read as visible.
    for (std::size_t i = 0; i < table.size(); ++i) {
        rec.SetByte(offset + kPsColumnPairSize * i, table[i].visible ? 1 : 0);
        rec.SetInteger(offset + kPsColumnPairSize * i + 4, table[i].width);
    }
}

// The options that the settings dialog and the full application share.
void ApplyViewOptions(const tProgramSettingsRec& rec)
{
    const int insertTime = rec.Word(kPsInsertTime);
    const bool oneNote = rec.Byte(kPsOneNoteInput) != 0;
    ISettingsTargets& t = KernelSettings::Targets();
    t.SetInstrumentOptions(insertTime, oneNote);
    KernelRouting::Targets().MidiInputSetOptions(insertTime, oneNote);
    KernelRouting::Targets().AudioInputSetInsertTime(insertTime);
    // Only the value 1 selects the second image set; every other stored value gives set 0.
    t.SetGuitarImageSet(rec.Byte(kPsGuitarStyle) == 1 ? 1 : 0);
}

std::string AudioOutputDeviceName(const tSettingsDevices& devices)
{
    // The live device's name wins. The stored name is the answer only when there is no output
    // object, so saving in such a run keeps the earlier choice.
    return devices.AudioOut ? devices.AudioOut->SelectedDeviceName() : KernelSettings::AudioOutputName;
}

std::string AudioInputDeviceName(const tSettingsDevices& devices)
{
    return devices.AudioIn ? devices.AudioIn->DeviceName() : KernelSettings::AudioInputName;
}

// The device names live in the machine's settings store; a run without one
// (a tool, a test) has none to read or write.
bool HasSettingsStore()
{
    tOSregAccess* store = OSregAccess();
    return store != nullptr && store->IniFile() != nullptr;
}

// The names of the device choices, to see whether the dialog changed one.
std::vector<std::string> DeviceNames(const tSettingsDevices& devices)
{
    return {Midi::InputDeviceName(), Midi::PitchOutputDeviceName(), Midi::PercussionOutputDeviceName(),
            AudioOutputDeviceName(devices), AudioInputDeviceName(devices)};
}

// What was last applied or saved for the user whose record is loaded.
struct tSavedSettings {
    // User 0 means that nothing has been noted yet, and SaveChangedSettings then refuses to save.
    std::uint32_t user = 0;
    tProgramSettingsRec record;
    std::vector<std::string> devices;
};
tSavedSettings g_saved;

void NoteSettingsSaved(std::uint32_t user, const tSettingsDevices& devices)
{
    // Keeps a full copy of the record, so later edits to ProgramSettingsRec can be found by
    // comparison.
    g_saved = {user, ProgramSettingsRec, DeviceNames(devices)};
}

}  // namespace

namespace KernelSettings {

// Set by ShowProgramSettings after a language change and cleared by the next ApplyLanguage that
// reloads.
bool LanguageReloadPending = false;
std::string AudioOutputName;
std::string AudioInputName;

tSettingsDevices Devices()
{
    if (g_devices)
        return *g_devices;
    // Looked up anew at each call, so a caller sees devices created since the last one. A set
    // given through SetDevices takes precedence as a whole, even where its pointers are null.
    return {MIDIOutList(), AudioOutput(), AudioInput, ProfilesUnit::Profiles(), MIDIInList()};
}

// Only the pointer is kept, so the caller's object must outlive its use here; null goes back to
// the live devices.
void SetDevices(const tSettingsDevices* devices) { g_devices = devices; }

// Applies the record to whichever devices exist and skips the missing ones. Profiles get their
// programs and channels first, and their program changes are sent near the end, when the outputs
// have been selected and the transposition is set.
void ApplyDeviceSettings(const tProgramSettingsRec& rec, const tSettingsDevices& devices)
{
    if (devices.Profiles)
        ApplyProfileSettings(rec, *devices.Profiles);
    if (tMIDIOutList* outputs = devices.Outputs) {
        // A stored device that is gone gives the first one.
        outputs->SelectPitchOutput(outputs->FindByName(Midi::PitchOutputDeviceName()));
        outputs->SelectPercussionOutput(outputs->FindByName(Midi::PercussionOutputDeviceName()));
        outputs->SetSendNoteOff((rec.Longword(kPsOptionBits) & kOptionNoteOff) != 0);
        // Output 0 is the pitched one and output 1 the percussion. Both may be the same device;
        // the percussion volume is then skipped, as it would overwrite the pitched volume. Stored
        // volumes above 100 are cut to 100.
        tMIDIOut* pitch = outputs->GetOutput(0);
        tMIDIOut* percussion = outputs->GetOutput(1);
        if (pitch)
            pitch->SetVolume(std::min<int>(rec.Word(kPsPitchVolume), 100));
        if (percussion && percussion != pitch)
            percussion->SetVolume(std::min<int>(rec.Word(kPsPercussionVolume), 100));
    }
    // The outputs may have opened on the record of before the login.
    tProgramSettingsRec delays = rec;
    MIDIPlayer::SetSyncOffset(DataAxs::GetSyncroDelay(delays.DeviceBlock(), 0));
    // Sized before the device starts: every stream it opens has these blocks.
    Audio::ApplyBufferSize(devices.AudioOut, SoundFonts(), rec.Word(kPsBufferFrames));
    // The keyboard chosen in the settings is connected from the start, not
    // only once the settings window was confirmed; one that is gone is left.
    if (tMIDIInList* inputs = devices.Inputs)
        if (tMIDIIn* input = inputs->FindByName(Midi::InputDeviceName()))
            inputs->SetActiveInput(input);
    // Without a stored name (a first run) the output starts on the system's
    // default device; nothing else would start it, and every sound is silent.
    if (tAudioOutputApi* out = devices.AudioOut) {
        if (!AudioOutputName.empty())
            out->SelectOutputDeviceByName(AudioOutputName);
        else
            out->SetDevice(out->Device());
        out->SetVolume(rec.Word(kPsWaveVolume));
    }
    if (tAudioInputApi* in = devices.AudioIn) {
        if (!AudioInputName.empty())
            in->SelectDeviceByName(AudioInputName);
        // Only this kind of input has the rhythm and pitch detectors; another implementation just
        // gets its device selected. The threshold byte is read as signed, so a stored 226 means
        // -30.
        if (auto* process = dynamic_cast<tAudioInputProcess*>(in)) {
            process->RhythmDetect().SetSensitivity(rec.Byte(kPsClapSensitivity));
            process->PitchDetect().SetLevels(rec.Byte(kPsPitchDecimate) != 0,
                                             static_cast<double>(static_cast<std::int8_t>(rec.Byte(kPsLoudnessThreshold))));
        }
    }
    if (tCXProfiles* profiles = devices.Profiles) {
        // Also a signed byte: a stored 244 is -12, one octave down.
        profiles->SetTranspose(static_cast<std::int8_t>(rec.Byte(kPsTransposition)));
        for (const tCXProfile* p : {static_cast<const tCXProfile*>(profiles->PianoProfile),
                                    static_cast<const tCXProfile*>(profiles->StringInstrument),
                                    static_cast<const tCXProfile*>(profiles->ChordsProfile)})
            if (p)
                p->SendProgramChange();
    }
    Targets().SetMidiRemoteChecked(rec.Byte(kPsRemoteSwitch) != 0);
}

void FitWindowRects(tProgramSettingsRec& rec, int screenWidth, int screenHeight)
{
    // Keeps room at the bottom of the screen, more on tall ones: a height of 1080 gives a limit of
    // 968, a height of 768 gives 681.
    const int limit = screenHeight - (screenHeight >= 900 ? 112 : 87);
    // The title bar stays reachable below a top panel.
    const DataAxs::tScreenArea area{0, 22, screenWidth, limit};
    for (int k = 0; k < kPsWindowRectCount; ++k) {
        tWindowRect rect = rec.WindowRect(k);
        DataAxs::FitWindowRect(rect, area);
        rec.SetWindowRect(k, rect);
    }
}

void LoadResultColumns(const tProgramSettingsRec& rec) { LoadColumnPairs(rec, kPsResultColumns, UserRslt::ResultColumns()); }
void StoreResultColumns(tProgramSettingsRec& rec) { StoreColumnPairs(rec, kPsResultColumns, UserRslt::ResultColumns()); }
void LoadOverviewColumns(const tProgramSettingsRec& rec) { LoadColumnPairs(rec, kPsOverviewColumns, UserList::UserColumns()); }
void StoreOverviewColumns(tProgramSettingsRec& rec) { StoreColumnPairs(rec, kPsOverviewColumns, UserList::UserColumns()); }

ISettingsTargets& Targets() { return *g_targets; }

void SetTargets(ISettingsTargets* targets) { g_targets = targets ? targets : &g_silent; }

bool IsKnownLanguage(std::string_view name)
{
    static constexpr std::string_view kKnown[] = {"dansk",    "deutsch",  "english_uk", "english_us",       "espanol",
                                                  "francais", "italiano", "nederlands", "portugues_brazil", "svenska"};
    // The table is in lower case, so the name is lowered before the search; "English_US" is found
    // as "english_us".
    const std::string lower = Lower(name);
    return std::find(std::begin(kKnown), std::end(kKnown), lower) != std::end(kKnown);
}

std::string LanguageToLoad(std::string_view name, const std::string& languageDir)
{
    // A stored name only becomes a file name when it cannot leave the folder.
    if (IsBareName(name) && FileExists(languageDir + std::string(name) + ".lan"))
        return std::string(name);
    // Returned without a check that its file exists. A result equal to the name asked for tells
    // ShowProgramSettings that the chosen language can be loaded.
    return "English_US";
}

// Brings the profiles to the state in the record; StoreProfileSettings is the way back. The string
// block is stored from the selected string instrument, so that instrument is selected before the
// block is applied.
void ApplyProfileSettings(const tProgramSettingsRec& rec, tCXProfiles& profiles)
{
    profiles.SelectStringInstrument(static_cast<tStringScheme>(rec.Byte(kPsStringScheme)));
    const PlaybackSettingsRecord piano = ReadRecord(rec, kPsPianoPlayback);
    Apply(profiles.PianoProfile, piano);
    profiles.SetStringSettings(ReadRecord(rec, kPsStringPlayback));
    Apply(profiles.MetronomeProfile, ReadRecord(rec, kPsMetronomePlayback));
    Apply(profiles.MetronomeBeatProfile, ReadRecord(rec, kPsMetronomeBeatPlayback));
    Apply(profiles.ClapProfile, ReadRecord(rec, kPsClapPlayback));
    Apply(profiles.SustainedClapProfile, ReadRecord(rec, kPsSustainedClapPlayback));
    if (tCXProfile* chords = profiles.ChordsProfile) {
        // The chords profile shares the piano's playback settings but has its own program and
        // channel. The channel is looked for after the other playback blocks are applied, so that
        // the search meets their final channels.
        chords->ApplySettings(piano);
        chords->Program = 0;
        chords->Channel = -1;   // its own channel must not count as used
        chords->Channel = static_cast<std::int16_t>(profiles.FirstFreeChannel());
    }
    for (int i = 0; i < profiles.Count(); ++i) {
        tCXProfile* p = profiles.GetProfile(i);
        // Every profile of a kind gets the kind's program, whereas storing reads it from the first
        // one only.
        for (const tProgramSlot& slot : kStringPrograms)
            if (p && p->SoundProfile == slot.id)
                p->Program = rec.SmallInt(slot.offset);
    }
    // Bit 0 is left-handed play and bit 1 the guitar's dot inlays; the other bits are not used
    // here.
    const std::uint8_t flags = rec.Byte(kPsProfileFlags);
    profiles.SetLeftHanded((flags & 1) != 0);
    for (int i = 0; i < profiles.Count(); ++i)
        if (auto* guitar = dynamic_cast<tCXStringProfile*>(profiles.GetProfile(i)); guitar && guitar->SoundProfile == spGuitar)
            guitar->SetShowDotInlays((flags & 2) != 0);
    if (tCXCustomStringProfile* custom = profiles.CustomStringInstrument) {
        // The count is set first and then read back as the loop's limit, so the profile's own idea
        // of its size decides how many open strings are read.
        custom->SetStringCount(rec.Byte(kPsCustomStringCount));
        for (int i = 0; i < custom->StringCount(); ++i)
            custom->SetOpenString(i, rec.Byte(kPsCustomOpenStrings + static_cast<std::size_t>(i)));
        // The byte counts octaves downwards: 2 gives -24 semitones.
        custom->SetTransposition(-12 * rec.Byte(kPsCustomOctaves));
    }
    // A zero byte, or no guitar among the profiles, leaves the playback profile as it is.
    if (rec.Byte(kPsGuitarCurrent) != 0)
        if (tCXProfile* guitar = FirstOfKind(profiles, spGuitar))
            profiles.PlaybackProfile = guitar;
}

void StoreProfileSettings(tProgramSettingsRec& rec, const tCXProfiles& profiles)
{
    WriteRecord(rec, kPsPianoPlayback, profiles.PianoProfile);
    WriteRecord(rec, kPsStringPlayback, profiles.StringInstrument);
    WriteRecord(rec, kPsMetronomePlayback, profiles.MetronomeProfile);
    WriteRecord(rec, kPsMetronomeBeatPlayback, profiles.MetronomeBeatProfile);
    WriteRecord(rec, kPsClapPlayback, profiles.ClapProfile);
    WriteRecord(rec, kPsSustainedClapPlayback, profiles.SustainedClapProfile);
    for (const tProgramSlot& slot : kStringPrograms)
        if (const tCXProfile* p = FirstOfKind(profiles, slot.id))
            rec.SetSmallInt(slot.offset, p->Program);
    // Clears just the two bits rebuilt below; the other six keep their stored values.
    std::uint8_t flags = rec.Byte(kPsProfileFlags) & ~3u;
    if (profiles.LeftHanded)
        flags |= 1;
    if (const auto* guitar = dynamic_cast<const tCXStringProfile*>(FirstOfKind(profiles, spGuitar)); guitar && guitar->ShowDotInlays)
        flags |= 2;
    rec.SetByte(kPsProfileFlags, flags);
    if (const tCXCustomStringProfile* custom = profiles.CustomStringInstrument) {
        rec.SetByte(kPsCustomStringCount, static_cast<std::uint8_t>(custom->StringCount()));
        // Runs over all possible strings and writes 0 past the count, so no pitches of an earlier,
        // larger instrument remain in the record.
        for (int i = 0; i < kMaxStrings; ++i)
            rec.SetByte(kPsCustomOpenStrings + static_cast<std::size_t>(i),
                        static_cast<std::uint8_t>(i < custom->StringCount() ? custom->OpenString(i) : 0));
        // The minus applies before the division: -24 gives 24 / 12 = 2, the value that
        // ApplyProfileSettings turns back into -24.
        rec.SetByte(kPsCustomOctaves, static_cast<std::uint8_t>(-custom->CustomTransposition / 12));
    }
}

std::vector<std::string> TranspositionList()
{
    // The dialog's list has 39 entries, entry k for 12 - k semitones down to
    // -26, each named by the instruments of text 5648 + k (kept in reverse).
    // The letters as C major spells them: white keys plain, black keys flat
    // (a key without its own table reads every pitch class as flat).
    std::vector<std::string> list;
    const tCXToneNaming naming;
    const auto& instruments = GlobalTexts::Tables().TxtTable5648;
    for (int k = 0; k < static_cast<int>(instruments.size()); ++k) {
        const int n = 12 - k;
        // Adding 36, a multiple of 12, keeps the pitch class and makes every pitch positive, so
        // the remainder is never negative: n = -26 gives 10. For k = 2, n is 10, the pitch 46 and
        // the class 10, a black key named as a flat.
        const int pitch = 36 + n;
        const int pitchClass = pitch % 12;
        const bool black = pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
        list.push_back(GlobalTexts::SignedNumberText(n) + " (" + naming.GetLetterToneName(pitch, black ? atFlat : atNatural) + ") " +
                       instruments[instruments.size() - 1 - static_cast<std::size_t>(k)]);
    }
    return list;
}

void StorePracticeDay(tProgramSettingsRec& rec, double now, double totalPracticeDays)
{
    // One number holds both the day and the time practised: the whole part is the date, the
    // fraction the practice time in days. 45000.75 with 0.02 days practised gives 45000.02. A
    // total of one day or more would move the date.
    rec.SetDouble(kPsTodayTrainingTime, std::floor(now) + totalPracticeDays);
}

// A full run applies everything. With languageOnly or keepData only the teacher's overview columns
// and the language are handled; languageOnly forces the language to load again, while keepData
// leaves that to the usual conditions.
void ApplyProgramSettings(tTalKernel& kernel, bool languageOnly, bool keepData)
{
    tProgramSettingsRec& rec = ProgramSettingsRec;
    ISettingsTargets& t = Targets();
    // An exception in one of these steps skips the rest of the block and shows a message, but
    // columns, language and devices are still applied afterwards.
    if (!languageOnly && !keepData) {
        try {
            // The user's own chord, scale and interval definitions.
            if (tToneDataV6* tones = ToneData())
                tones->LoadToneDataFile(DataAxs::Folders().SharedDataDir + "Data/Chord.da6");
            kernel.RecentFiles().LoadFromSettings();
            // When the screen size is not known, the stored window places are left as they are.
            if (int width = 0, height = 0; t.ScreenSize(width, height))
                FitWindowRects(rec, width, height);
            t.ApplyToolbarLock(rec.Byte(kPsToolbarsLocked) != 0);
            t.SetPrintVisible(IsKnownLanguage(rec.Text(kPsLanguageName, kPsLanguageNameHigh)));
            LoadResultColumns(rec);
            ApplyViewOptions(rec);
            t.ApplyWindowSettings();
            ApplyFolders();
            Rytme::LoadRhythmSound();   // from the media folder just set
            t.ApplyTipButtonSetting();
            ResultFilter().LoadDefaults();
            ApplySoundFonts();
            // These names must be loaded before ApplyDeviceSettings below, which selects the MIDI
            // and audio devices by them.
            if (HasSettingsStore())
                DataAxs::LoadDeviceSettings(Midi::PitchOutputDeviceName(), Midi::PercussionOutputDeviceName(),
                                            Midi::InputDeviceName(), Midi::MidiThruDeviceName(), AudioOutputName,
                                            AudioInputName);
            ImportBuiltInSongs();
        } catch (const std::exception& e) {
            DialogHelpers::ShowInfoMessage(LangText(kTxtErrorApplyingSettings), e.what());
        }
    }
    // The overview's columns are handled only once the teacher forms exist; SaveChordDefinitions
    // stores them under the same condition.
    if (kernel.TeacherFormsCreated)
        LoadOverviewColumns(rec);
    if ((!languageOnly && !keepData) || kernel.TeacherFormsCreated)
        t.ApplyColumnSettings();
    ApplyLanguage(kernel, languageOnly);
    if (languageOnly || keepData)
        return;
    // Kept apart from the first block, so that a failing device gets its own message and the
    // snapshot below is still taken.
    try {
        ApplyDeviceSettings(rec, Devices());
        t.ApplyInstrumentProfiles();
    } catch (const std::exception& e) {
        DialogHelpers::ShowInfoMessage("Error setting devices", e.what());
    }
    const tSettingsDevices devices = Devices();
    // The profiles may hold other values than the record asked for, such as a newly zeroed unused
    // string. Writing them back before the snapshot keeps such differences from looking like a
    // change by the user.
    if (devices.Profiles)
        StoreProfileSettings(rec, *devices.Profiles);
    NoteSettingsSaved(t.CurrentUserId(), devices);
}

// Returns true only when something was written. False covers an unchanged record, a failed save
// and a user whose settings were not the last ones noted.
bool SaveChangedSettings()
{
    ISettingsTargets& t = Targets();
    const std::uint32_t user = t.CurrentUserId();
    // The snapshot belongs to one user; compared with another user's record it would report
    // changes that nobody made.
    if (g_saved.user == 0 || user != g_saved.user)
        return false;
    tProgramSettingsRec& rec = ProgramSettingsRec;
    const tSettingsDevices devices = Devices();
    if (devices.Profiles)
        StoreProfileSettings(rec, *devices.Profiles);
    std::vector<std::string> names = DeviceNames(devices);
    // The practice day and window places change as the program runs; the close stores them.
    tProgramSettingsRec compared = g_saved.record;
    // The current practice day is put into the copy, so this field compares equal and cannot
    // trigger a save by itself.
    compared.SetDouble(kPsTodayTrainingTime, rec.Double(kPsTodayTrainingTime));
    if (std::ranges::equal(compared.Bytes(), rec.Bytes()) && names == g_saved.devices)
        return false;
    try {
        // On failure the snapshot stays as it was, so the next call finds the same difference and
        // tries again.
        if (!DataAxs::SaveProgramSettings(user))
            return false;
        if (HasSettingsStore())
            DataAxs::SaveDeviceSettings(Midi::PitchOutputDeviceName(), Midi::PercussionOutputDeviceName(),
                                        Midi::InputDeviceName(), Midi::MidiThruDeviceName(),
                                        AudioOutputDeviceName(devices), AudioInputDeviceName(devices));
    } catch (const std::exception&) {
        return false;
    }
    NoteSettingsSaved(user, devices);
    return true;
}

// Collects the state that lives outside the record, such as recent files, practice time, window
// place, columns, profiles and volume, and then writes the record. The result tells whether that
// write succeeded; an exception is shown to the user and gives false.
bool SaveChordDefinitions(tTalKernel& kernel, bool defaultRecord)
{
    tProgramSettingsRec& rec = ProgramSettingsRec;
    ISettingsTargets& t = Targets();
    try {
        kernel.RecentFiles().SaveToSettings();
        // The definitions are written only after an edit and only if this user may edit chords.
        // The file is shared, and a failure to write it does not stop the settings from being
        // saved.
        if ((kernel.SetupEdited || kernel.ToneDataChanged) && kernel.MayEditChords)
            if (tToneDataV6* tones = ToneData())
                (void)tones->SaveToneDataFile(DataAxs::Folders().SharedDataDir + "Data/Chord.da6");
        StorePracticeDay(rec, DataAxs::NowDateTime(), t.TotalExerciseTimeDays());
        if (tWindowRect placement; t.MainWindowPlacement(placement)) {
            tWindowRect slot = rec.WindowRect(0);
            // The state is always taken over, but the corners only when the window is not
            // maximised. The record thus keeps the size to return to instead of the full screen.
            slot.State = placement.State;
            if (placement.State != kWindowMaximised) {
                slot.Left = placement.Left;
                slot.Top = placement.Top;
                slot.Right = placement.Right;
                slot.Bottom = placement.Bottom;
            }
            rec.SetWindowRect(0, slot);
        }
        if (kernel.TeacherFormsCreated)
            StoreOverviewColumns(rec);
        StoreResultColumns(rec);
        const tSettingsDevices devices = Devices();
        if (devices.Profiles)
            StoreProfileSettings(rec, *devices.Profiles);
        if (devices.AudioOut)
            rec.SetWord(kPsWaveVolume, devices.AudioOut->GetVolume());
        // The default record is saved as user 1. It returns before the device names and the
        // snapshot, which belong to the current user and this machine.
        if (defaultRecord)
            return DataAxs::SaveProgramSettings(1);
        const bool saved = DataAxs::SaveProgramSettings(t.CurrentUserId());
        if (HasSettingsStore())
            DataAxs::SaveDeviceSettings(Midi::PitchOutputDeviceName(), Midi::PercussionOutputDeviceName(),
                                        Midi::InputDeviceName(), Midi::MidiThruDeviceName(),
                                        AudioOutputDeviceName(devices), AudioInputDeviceName(devices));
        // Renews the snapshot, so that SaveChangedSettings does not write the same state again.
        // For a different user the old snapshot stays.
        if (saved && t.CurrentUserId() == g_saved.user)
            NoteSettingsSaved(g_saved.user, devices);
        return saved;
    } catch (const std::exception& e) {
        DialogHelpers::ShowInfoMessage(LangText(kTxtErrorSavingSettings), e.what());
        return false;
    }
}

// Opens the settings dialog and waits for its answer. Cancel puts back the MIDI devices of before;
// OK stores the dialog's values and applies those that can change at once. The exercise is paused
// on entry and released on each return path.
void ShowProgramSettings(tTalKernel& kernel, int page, tMIDIInList* inputs, tMIDIOutList* outputs)
{
    ISettingsTargets& t = Targets();
    // The dialog borrows the MIDI input for learning; its user gets it back.
    const std::uint8_t client = Midi::MIDIInputClient();
    kernel.PauseExercise(true);
    // A dialog that already exists is marked for reopening; the first page and the transposition
    // list are set only for a newly created one.
    if (t.SettingsDialogExists()) {
        t.SetSettingsReopen();
    } else {
        if (!t.CreateSettingsDialog()) {
            DialogHelpers::ShowInfoMessage("Could not open Program settings", "");
            kernel.PauseExercise(false);
            return;
        }
        kernel.SettingsDialogOpen = true;
        t.SelectSettingsPage(0);
        t.SetTranspositionList(TranspositionList());
    }
    if (page >= 0)
        t.SelectSettingsPage(page);
    if (!inputs)
        inputs = MIDIInList();
    if (!outputs)
        outputs = MIDIOutList();
    // The present devices are remembered by name before the dialog can select others. An empty
    // name means that there was none.
    const std::string input = inputs && inputs->ActiveInput() ? inputs->ActiveInput()->Name() : std::string();
    const std::string pitched = outputs && outputs->GetOutput(0) ? outputs->GetOutput(0)->Name() : std::string();
    const std::string percussion = outputs && outputs->GetOutput(1) ? outputs->GetOutput(1)->Name() : std::string();
    t.LoadSettingsIntoDialog();
    // The dialog may select devices while it is open; the record changes only with OK.
    const tProgramSettingsRec old = ProgramSettingsRec;
    const tSettingsDevices devices = Devices();
    const std::vector<std::string> oldDevices = DeviceNames(devices);
    if (inputs)
        inputs->EnableInput(15);   // MIDI learn
    // An output that can no longer be found by name is not replaced, so the dialog's last
    // selection stays for it.
    if (!t.ShowSettingsDialog()) {
        // Cancelled: the input of before, or none as before.
        if (inputs && !input.empty())
            (void)inputs->SelectInputByName(input);
        else if (inputs)
            inputs->SetActiveInput(nullptr);
        if (outputs) {
            if (tMIDIOut* device = outputs->FindByName(pitched))
                outputs->SelectPitchOutput(device);
            if (tMIDIOut* device = outputs->FindByName(percussion))
                outputs->SelectPercussionOutput(device);
        }
    } else {
        // Stored first: from here on rec holds the new values and old those of before, and the
        // comparisons below decide what is applied again.
        t.StoreSettingsFromDialog();
        tProgramSettingsRec& rec = ProgramSettingsRec;
        const std::string language = rec.Text(kPsLanguageName, kPsLanguageNameHigh);
        // The new language is not loaded here. It is marked as pending only if LanguageToLoad
        // returns it unchanged, which means its file was found; otherwise no restart message
        // appears.
        if (language != old.Text(kPsLanguageName, kPsLanguageNameHigh) &&
            LanguageToLoad(language, DataAxs::Folders().LanguageDir) == language) {
            LanguageReloadPending = true;
            DialogHelpers::ShowInfoMessage(LangText(kTxtLanguageNextStart), "");
        }
        const std::string font = rec.Text(kPsScreenFontName, kPsScreenFontNameHigh);
        // The font is applied again if its name, size or style changed, and left alone after other
        // edits.
        if (font != old.Text(kPsScreenFontName, kPsScreenFontNameHigh) ||
            rec.Integer(kPsScreenFontSize) != old.Integer(kPsScreenFontSize) ||
            rec.Byte(kPsScreenFontStyle) != old.Byte(kPsScreenFontStyle))
            t.ApplyMainFont(font, rec.Integer(kPsScreenFontSize), rec.Byte(kPsScreenFontStyle));
        if (rec.Longword(kPsTipsMask) != old.Longword(kPsTipsMask))
            t.ApplyTipButtonSetting();
        // The clap click's sample is read now, not at the first clap.
        Rytme::LoadRhythmSound();
        MIDIPlayer::SetSyncOffset(DataAxs::GetSyncroDelay(rec.DeviceBlock(), 0));
        ApplyViewOptions(rec);
        // Compares the names of all five device choices with those from before the dialog; a
        // single difference is enough to offer the tip.
        if (DeviceNames(devices) != oldDevices)
            t.OfferTip(0);
    }
    if (inputs) {
        // Client 15 is the dialog's own MIDI learn and 0 means no client, so neither gets the
        // input back and it is switched off instead. This runs after both OK and cancel.
        if (client != 0 && client != 15)
            inputs->EnableInput(client);
        else
            inputs->DisableInputs();
    }
    kernel.PauseExercise(false);
}

}  // namespace KernelSettings
