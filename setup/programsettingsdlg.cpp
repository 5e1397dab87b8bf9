/*
 * Moves the program settings between the stored record, the live devices and profiles, and the
 * dialog's fields. LoadSettings clamps what it reads, so later code can index lists with it, and
 * StoreSettings writes the same fields back, partly through the devices and profiles rather than
 * the record alone. Access to folders, the user's options and the main window goes through one
 * replaceable set of callbacks, whose members may be empty and are tested before each call. The
 * remote-control steppers edit packed codes in place, while their check marks are kept apart and
 * merged in on storing. MIDI learn turns an incoming message into a choice in the row that is the
 * current target.
 */
#include "setup/programsettingsdlg.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "audio/midiin.h"
#include "audio/audioinput.h"
#include "audio/buffersize.h"
#include "audio/audiooutput.h"
#include "audio/midiout.h"
#include "audio/soundfont.h"
#include "core/datafolder.h"
#include "core/globaltexts.h"
#include "core/osfiles.h"
#include "core/programsettings.h"
#include "core/settingsaccess.h"
#include "core/userstore.h"
#include "music/profiles.h"
#include "music/tonenaming.h"
#include "platform/langtexts.h"

namespace {

using namespace ProgramSettingsText;

// Byte offsets into the settings record. The width used to read a field must also be used to write
// it: the volumes at 1070 and 1072 are adjacent two-byte words, and 1154 to 1156 are three single
// bytes, so a wider write would run into the next field.
constexpr std::size_t kRecTransposition = 1015;
constexpr std::size_t kRecMidiInTranspose = 1068;
constexpr std::size_t kRecPitchVolume = 1070;
constexpr std::size_t kRecPercussionVolume = 1072;
constexpr std::size_t kRecProgramChange = 1151;
constexpr std::size_t kRecRemoteOn = 1152;
constexpr std::size_t kRecOneByOne = 1154;
constexpr std::size_t kRecMidiThru = 1155;
constexpr std::size_t kRecPercussionSame = 1156;
constexpr std::size_t kRecStringStyle = 2195;
constexpr std::size_t kRecSpacing = 2200;
constexpr std::size_t kRecSoundEffects = 2210;
constexpr std::size_t kRecWaveVolume = kPsWaveVolume;
constexpr std::size_t kRecAutoInsert = 2348;
constexpr std::size_t kRecStringPrimary = 2366;
constexpr std::size_t kRecUserClap = 2376;
// Masks within the shared option longword. The other bits belong to other settings, so a store
// must change these two and leave the rest alone.
constexpr std::uint32_t kOptionJazz = 1u << 1;
constexpr std::uint32_t kOptionNoteOff = 1u << 5;
constexpr std::uint32_t kAllTips = 0xFFFFFF;
// One past the channels 0 to 15. It is a value of its own in the channel field, shown as an
// asterisk, which is why stepping wraps over 17 values and not 16.
constexpr int kChannelAny = 16;

// Names without their extension, as the language list shows them.
std::string UpToFirstDot(const std::string& name) { return name.substr(0, name.find('.')); }

// The first entry equal to name, else 0 when the list has entries, else -1.
int IndexOrFirst(const std::vector<std::string>& list, const std::string& name, int from = 0)
{
    for (std::size_t i = static_cast<std::size_t>(from); i < list.size(); ++i)
        if (list[i] == name)
            return static_cast<int>(i);
    return list.empty() ? -1 : 0;
}

// The remainder in C++ takes the sign of the dividend, so count is added and the remainder taken
// again. Stepping channel 0 down gives (-1 % 17 + 17) % 17 = 16, and stepping type 2 up gives 3 %
// 3 = 0. count must be positive.
int Wrap(int value, int delta, int count) { return ((value + delta) % count + count) % count; }

// Fills in only what can be answered without a window. SetRemoteAction, FullKeyboardAccess,
// Caption and ShowHelpTopic stay empty here, and calling an empty std::function throws, so callers
// test a member first.
tProgramSettingsServices DefaultServices()
{
    tProgramSettingsServices s;
    s.LanguageFiles = [] {
        std::vector<std::string> names;
        OSCommon::ListFiles(DataAxs::Folders().LanguageDir + "*.lan", names, 0);
        return names;
    };
    s.WaveFiles = [] {
        std::vector<std::string> names;
        OSCommon::ListFiles(DataAxs::Folders().MediaDir + "*.wav", names, 0);
        return names;
    };
    s.AudioOutputVolume = [] { return 85; };
    s.AutoCheckForUpdates = [] {
        // The user is looked up at each call and not when the services are built, so a change of
        // user takes effect. Without a user list or a current user the answer is false, and the
        // setter below does nothing.
        const tUserInfo* user = UserFileList() ? UserFileList()->CurrentUser() : nullptr;
        return user && user->HasOption(uoAutoCheckForUpdates);
    };
    s.SetAutoCheckForUpdates = [](bool on) {
        if (tUserInfo* user = UserFileList() ? UserFileList()->CurrentUser() : nullptr)
            user->SetOption(uoAutoCheckForUpdates, on);
    };
    // Notes left sounding by a stopped player get their note-off on every output.
    s.SetSendNoteOff = [](bool on) {
        if (tMIDIOutList* outputs = MIDIOutList())
            outputs->SetSendNoteOff(on);
    };
    return s;
}

}  // namespace

tProgramSettingsServices& ProgramSettingsServices()
{
    // Built on first use and then shared. Callers get a reference, so assigning to the result
    // replaces the callbacks for the whole program.
    static tProgramSettingsServices services = DefaultServices();
    return services;
}

// Swaps in the whole set and keeps the old one. Nothing is merged: a member left empty in the
// argument is empty while this object lives. Nested objects must end in reverse order, or an outer
// set is restored too early.
ScopedProgramSettingsServices::ScopedProgramSettingsServices(tProgramSettingsServices services)
    : m_previous(std::exchange(ProgramSettingsServices(), std::move(services)))
{
}

ScopedProgramSettingsServices::~ScopedProgramSettingsServices() { ProgramSettingsServices() = std::move(m_previous); }

tUnsetNames UnsetMembers(const tProgramSettingsServices& s)
{
    // Each member is passed with its name spelled out, so a callback added to the struct needs its
    // own line here or it will not be reported as unset.
    tUnsetNames names;
    NoteUnset(names, "ProgramSettingsServices", "LanguageFiles", s.LanguageFiles);
    NoteUnset(names, "ProgramSettingsServices", "WaveFiles", s.WaveFiles);
    NoteUnset(names, "ProgramSettingsServices", "AudioOutputVolume", s.AudioOutputVolume);
    NoteUnset(names, "ProgramSettingsServices", "AutoCheckForUpdates", s.AutoCheckForUpdates);
    NoteUnset(names, "ProgramSettingsServices", "SetAutoCheckForUpdates", s.SetAutoCheckForUpdates);
    NoteUnset(names, "ProgramSettingsServices", "SetRemoteAction", s.SetRemoteAction);
    NoteUnset(names, "ProgramSettingsServices", "SetSendNoteOff", s.SetSendNoteOff);
    NoteUnset(names, "ProgramSettingsServices", "FullKeyboardAccess", s.FullKeyboardAccess);
    NoteUnset(names, "ProgramSettingsServices", "Caption", s.Caption);
    NoteUnset(names, "ProgramSettingsServices", "ShowHelpTopic", s.ShowHelpTopic);
    return names;
}

// Only a reference is kept, so the profiles must outlive this object.
tProgramSettings::tProgramSettings(tCXProfiles& profiles) : m_profiles(profiles) {}

// The wave of the rhythm-sound choice: slot 1 for the sustained rhythm sound.
std::size_t tProgramSettings::RhythmWaveSlot() const { return kPsWaveSounds + (m_profiles.EvaluateNoteLength ? 32 : 0); }

// LoadSettings step 4: the stored devices, each opened and selected at once.
void tProgramSettings::SelectStoredDevices()
{
    // The first of several equal names wins. A stored device that is no longer present falls back
    // to entry 0, and an empty list gives -1.
    const auto find = [](const auto& list, const std::string& name) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].first == name)
                return static_cast<int>(i);
        return list.empty() ? -1 : 0;
    };
    m_inputIndex = find(m_inputList, Midi::InputDeviceName());
    // The input index is chosen even without an output list, but the two output indexes then keep
    // their values and no change handler runs.
    if (!m_devices.Outputs)
        return;
    // The handler takes no index, so the member has to be set before the call. The same holds for
    // percussion below.
    m_pitchIndex = find(m_pitchList, Midi::PitchOutputDeviceName());
    PitchOutputChange(false);
    m_percussionIndex = find(m_percussionList, Midi::PercussionOutputDeviceName());
    PercussionOutputChange(false);
}

void tProgramSettings::LoadSettings(const tProgramSettingsRec& settings)
{
    const tProgramSettingsServices& s = ProgramSettingsServices();
    // Still true when this method returns; the change handlers are meant to act only once the form
    // is shown.
    m_loading = true;
    m_resetTips = false;
    m_fontChanged = false;
    // Drops any earlier learn target, so incoming MIDI messages change nothing until a list is
    // chosen again.
    m_learnTarget = -1;
    m_autoUpdates = s.AutoCheckForUpdates && s.AutoCheckForUpdates();
    const std::uint32_t options = settings.Longword(kPsOptionBits);
    m_notationStyle = (options & kOptionJazz) ? 1 : 0;
    m_stringStyle = settings.Byte(kRecStringStyle) == 1 ? 1 : 0;
    m_sendNoteOff = (options & kOptionNoteOff) != 0;
    m_percussionSame = settings.Byte(kRecPercussionSame) != 0;
    SelectStoredDevices();
    SelectAudioDevices();
    m_programChange = settings.Byte(kRecProgramChange) != 0;
    // The null tests keep two missing profiles from counting as a match. A playback profile that
    // is neither of the two leaves the earlier choice standing.
    if (m_profiles.PlaybackProfile && m_profiles.PlaybackProfile == m_profiles.PianoProfile)
        m_primaryProfile = 0;
    else if (m_profiles.PlaybackProfile && m_profiles.PlaybackProfile == m_profiles.StringInstrument)
        m_primaryProfile = 1;
    LoadRows(settings);
    m_midiInTranspose = std::clamp<int>(settings.SmallInt(kRecMidiInTranspose), 0, 127);
    m_midiThru = settings.Byte(kRecMidiThru) != 0;
    m_oneByOne = settings.Byte(kRecOneByOne) != 0;

    // An empty stored name means that no font was ever chosen. m_fontChanged stays false, so
    // showing the default does not write it into the record.
    const std::string fontName = settings.Text(kPsScreenFontName, kPsScreenFontNameHigh);
    if (fontName.empty())
        m_font = {"DejaVu Sans", 9, 0};   // the dialog's own font
    else
        m_font = {fontName, settings.Integer(kPsScreenFontSize), settings.Byte(kPsScreenFontStyle) & 0x0F};

    // Entry k means 12 - k semitones, so the conversion is the same in both directions: no
    // transposition is entry 12, -12 is entry 24, and the last entry, 38, is -26. The value comes
    // from the profiles and not from the record.
    m_transposingIndex = std::clamp(12 - m_profiles.Transposition, 0, kTransposingEntries - 1);
    // The slider runs opposite to the stored value: a stored 0 is position 3 and a stored 3 is
    // position 0. StoreSettings applies the same subtraction.
    m_spacingPosition = 3 - std::clamp<int>(settings.Byte(kRecSpacing), 0, 3);
    m_threshold = std::clamp<int>(settings.Byte(kPsPassMark), 1, 100);
    m_autoInsert = std::clamp<int>(settings.Word(kRecAutoInsert), 600, 4000);
    m_soundEffects = settings.Byte(kRecSoundEffects) != 0;
    LoadSounds(settings);

    m_remoteOn = settings.Byte(kRecRemoteOn) != 0;
    // All ten codes are loaded, though only the first seven have a check mark, so that the rest
    // can be written back as they were.
    for (std::size_t i = 0; i < m_remoteCodes.size(); ++i)
        m_remoteCodes[i] = settings.Longword(kPsRemoteControl + 4 * i);
    // Bit 5 of a code is its enabled flag. From here on the check mark lives in m_checked, and the
    // bit inside m_remoteCodes may lag behind it until StoreSettings merges the two.
    for (std::size_t k = 0; k < m_checked.size(); ++k)
        m_checked[k] = (m_remoteCodes[k] >> 5) & 1u;

    m_pitchVolume = std::clamp<int>(settings.Word(kRecPitchVolume), 0, 100);
    m_percussionVolume = std::clamp<int>(settings.Word(kRecPercussionVolume), 0, 100);
    // Looks up the position of the stored size: 512 gives index 2. A size that is not in the table
    // becomes index 1, which is 256 frames, so the index is always valid for kBufferSizes.
    const int frames = settings.Word(kPsBufferFrames);
    const auto at = std::find(std::begin(kBufferSizes), std::end(kBufferSizes), frames);
    m_bufferIndex = at == std::end(kBufferSizes) ? 1 : static_cast<int>(at - std::begin(kBufferSizes));
    // After the device changes: what the program plays with, an automatic
    // latency shown as the number it comes to.
    tProgramSettingsRec record = settings;
    for (int i = 0; i < 2; ++i)
        m_latency[static_cast<std::size_t>(i)] = DataAxs::GetSyncroDelay(record.DeviceBlock(), i);
    // Empty slots are skipped and the list closes up: slots holding A, nothing and C become A, C,
    // so a position in the list need not be the slot it came from.
    m_soundFonts.clear();
    for (int slot = 0; slot < kSoundFontSlotCount; ++slot) {
        const std::string name = settings.Text(kPsSoundFontNames + kPsPathSize * slot, kPsPathHigh);
        if (!name.empty())
            m_soundFonts.push_back(name);
    }
    // Passes the value just loaded to the remote-control action, so the main window agrees with
    // the record without a click from the user.
    RemoteControlClick(m_remoteOn);
    LoadLanguages(DataAxs::GetLanguageName(settings));
}

void tProgramSettings::LoadSounds(const tProgramSettingsRec& settings)
{
    const auto& list = ProgramSettingsServices().WaveFiles;
    const std::vector<std::string> waves = list ? list() : std::vector<std::string>{};
    // The correct list has its "no sound" entry even without wave files, while the wrong list is
    // then empty. In that case the indexes come out as 0 and -1.
    m_correctSounds.assign(1, LangText(kTxtNoSound));
    m_correctSounds.insert(m_correctSounds.end(), waves.begin(), waves.end());
    if (!waves.empty())
        m_wrongSounds = m_correctSounds;
    else
        m_wrongSounds.clear();
    // Entry 0 is "no sound": a name equal to its text must not select it.
    const auto pick = [](const std::vector<std::string>& entries, const std::string& name) {
        for (std::size_t i = 1; i < entries.size(); ++i)
            if (entries[i] == name)
                return static_cast<int>(i);
        return entries.empty() ? -1 : 0;
    };
    m_correctIndex = pick(m_correctSounds, DataAxs::GetCorrectSoundName(settings));
    m_wrongIndex = pick(m_wrongSounds, DataAxs::GetWrongSoundName(settings));
    if (!waves.empty())
        m_rhythmWaves = m_correctSounds;
    // The slot is 32 bytes long, hence the last byte at +31. Which of the two slots is read
    // depends on the profiles' EvaluateNoteLength at this moment.
    m_rhythmWaveIndex = pick(m_rhythmWaves, settings.Text(RhythmWaveSlot(), RhythmWaveSlot() + 31));
}

void tProgramSettings::LoadLanguages(const std::string& stored)
{
    m_languages.clear();
    const auto& list = ProgramSettingsServices().LanguageFiles;
    // An unset callback counts as an empty folder.
    for (const std::string& file : list ? list() : std::vector<std::string>{}) {
        const std::string name = UpToFirstDot(file);
        // Byte order: capitals before small letters, whatever the folder order.
        const auto at = std::find_if(m_languages.begin(), m_languages.end(),
                                     [&](const std::string& e) { return !(e < name); });
        // Inserting before the first entry that is not smaller keeps the list sorted after each
        // step, which the next search relies on.
        m_languages.insert(at, name);
    }
    const auto find = [this](const std::string& name) {
        const auto at = std::find(m_languages.begin(), m_languages.end(), name);
        return at == m_languages.end() ? -1 : static_cast<int>(at - m_languages.begin());
    };
    // The stored language is tried first, then English_US. If neither file exists the index stays
    // -1, and StoreSettings then writes an empty name.
    m_languageIndex = find(stored);
    if (m_languageIndex < 0)
        m_languageIndex = find("English_US");
}

void tProgramSettings::StoreSettings(tProgramSettingsRec& settings)
{
    const tProgramSettingsServices& s = ProgramSettingsServices();
    // Writes through the reference into the stored device name. With an index outside the list the
    // old name is kept and not blanked.
    const auto name = [](const auto& list, int index, std::string& stored) {
        if (index >= 0 && index < static_cast<int>(list.size()))
            stored = list[static_cast<std::size_t>(index)].first;
    };
    // Without attached devices the lists say nothing about the user's choice, so the remembered
    // names are left alone.
    if (m_devices.Inputs)
        name(m_inputList, m_inputIndex, Midi::InputDeviceName());
    if (m_devices.Outputs) {
        name(m_pitchList, m_pitchIndex, Midi::PitchOutputDeviceName());
        name(m_percussionList, m_percussionIndex, Midi::PercussionOutputDeviceName());
    }
    const auto selected = [](const std::vector<std::string>& list, int index) {
        return index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(index)] : nullptr;
    };
    if (m_devices.AudioOut)
        if (const std::string* device = selected(m_audioOutputNames, m_audioOutputIndex))
            m_devices.AudioOut->SelectOutputDeviceByName(*device);
    if (m_devices.AudioIn)
        if (const std::string* device = selected(m_audioInputNames, m_audioInputIndex))
            m_devices.AudioIn->SelectDeviceByName(*device);
    // The string instrument is used only if there is one; otherwise playback falls back to the
    // piano profile. The cast gives both branches a common pointer type.
    m_profiles.PlaybackProfile = m_primaryProfile == 1 && m_profiles.StringInstrument
                                     ? static_cast<tCXProfile*>(m_profiles.StringInstrument)
                                     : m_profiles.PianoProfile;
    StoreRows();
    if (s.SetAutoCheckForUpdates)
        s.SetAutoCheckForUpdates(m_autoUpdates);

    settings.SetByte(kRecStringStyle, static_cast<std::uint8_t>(m_stringStyle));
    // Read, change two bits, write back. With both options on, switching the jazz style off turns
    // 0x22 into 0x20 and leaves the other bits untouched.
    std::uint32_t options = settings.Longword(kPsOptionBits);
    options = m_sendNoteOff ? options | kOptionNoteOff : options & ~kOptionNoteOff;
    if (s.SetSendNoteOff)
        s.SetSendNoteOff(m_sendNoteOff);
    options = m_notationStyle == 1 ? options | kOptionJazz : options & ~kOptionJazz;
    settings.SetLongword(kPsOptionBits, options);
    settings.SetByte(kRecProgramChange, m_programChange ? 1 : 0);

    // Written only after a choice in the font dialog, so a record without a font name goes on
    // using the default.
    if (m_fontChanged) {
        settings.SetText(kPsScreenFontName, kPsScreenFontNameHigh, m_font.Name);
        settings.SetInteger(kPsScreenFontSize, m_font.Size);
        settings.SetByte(kPsScreenFontStyle, static_cast<std::uint8_t>(m_font.Style & 0x0F));
    }
    settings.SetByte(kRecSpacing, static_cast<std::uint8_t>(3 - m_spacingPosition));
    // The profiles must be set first, because the next line stores the value they hold afterwards.
    // Entry 24 asks for -12, which as a signed byte is stored as 0xF4.
    m_profiles.SetTranspose(12 - m_transposingIndex);
    settings.SetByte(kRecTransposition, static_cast<std::uint8_t>(static_cast<std::int8_t>(m_profiles.Transposition)));

    settings.SetByte(kPsPassMark, static_cast<std::uint8_t>(m_threshold));
    // Derived from the pass mark by integer division: 90 gives 45, and 75 gives 37.
    settings.SetByte(kPsDowngradeLevel, static_cast<std::uint8_t>(m_threshold / 2));
    // The open output device is asked first, then the callback, and 85 is the last resort.
    const int waveVolume = m_devices.AudioOut ? static_cast<int>(m_devices.AudioOut->GetVolume())
                           : s.AudioOutputVolume ? s.AudioOutputVolume() : 85;
    settings.SetWord(kRecWaveVolume, static_cast<std::uint16_t>(waveVolume));
    settings.SetWord(kRecAutoInsert, static_cast<std::uint16_t>(m_autoInsert));
    settings.SetByte(kRecSoundEffects, m_soundEffects ? 1 : 0);
    // Entry 0 is a translated text and not a file, so it is stored as an empty name, as is an
    // index of -1.
    const auto soundName = [](const std::vector<std::string>& list, int index) {
        return index > 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)] : std::string();
    };
    DataAxs::SetCorrectSoundName(settings, soundName(m_correctSounds, m_correctIndex));
    DataAxs::SetWrongSoundName(settings, soundName(m_wrongSounds, m_wrongIndex));
    settings.SetText(RhythmWaveSlot(), RhythmWaveSlot() + 31, soundName(m_rhythmWaves, m_rhythmWaveIndex));

    settings.SetByte(kRecPercussionSame, m_percussionSame ? 1 : 0);
    settings.SetByte(kRecRemoteOn, m_remoteOn ? 1 : 0);
    for (std::size_t i = 0; i < m_remoteCodes.size(); ++i) {
        // Codes 0 to 6 get bit 5 from their check mark, whatever the code itself held; codes 7 to
        // 9 go back unchanged.
        std::uint32_t code = m_remoteCodes[i];
        if (i < m_checked.size())
            code = m_checked[i] ? code | (1u << 5) : code & ~(1u << 5);
        settings.SetLongword(kPsRemoteControl + 4 * i, code);
    }
    settings.SetByte(kRecMidiThru, m_midiThru ? 1 : 0);
    settings.SetByte(kRecOneByOne, m_oneByOne ? 1 : 0);
    settings.SetSmallInt(kRecMidiInTranspose, static_cast<std::int16_t>(m_midiInTranspose));

    if (m_devices.Outputs)
        StoreSoundFonts(settings);
    else
        for (int slot = 0; slot < kSoundFontSlotCount; ++slot)
            DataAxs::SetSettingsFileName(settings.DeviceBlock(), slot,
                                         slot < static_cast<int>(m_soundFonts.size()) ? m_soundFonts[slot] : "");
    // A latency is written only when it differs from what the record gives:
    // an automatic one stays automatic and follows a later buffer change.
    if (m_latency[0] != DataAxs::GetSyncroDelay(settings.DeviceBlock(), 0))
        DataAxs::SetSyncroDelay(settings.DeviceBlock(), 0, m_latency[0]);
    // Copies the raw two-byte field and not the number shown, so percussion takes over the pitch
    // latency exactly as stored, automatic or not. This has to follow the pitch write above. The
    // percussion latency in the dialog is ignored in this case.
    if (m_percussionSame)
        settings.SetSmallInt(kPsSyncroDelays + 2, settings.SmallInt(kPsSyncroDelays));
    else if (m_latency[1] != DataAxs::GetSyncroDelay(settings.DeviceBlock(), 1))
        DataAxs::SetSyncroDelay(settings.DeviceBlock(), 1, m_latency[1]);
    settings.SetWord(kRecPitchVolume, static_cast<std::uint16_t>(m_pitchVolume));
    settings.SetWord(kRecPercussionVolume, static_cast<std::uint16_t>(m_percussionVolume));
    // Written only after the latencies have been compared, so that the comparison still sees the
    // buffer size the record had before.
    settings.SetWord(kPsBufferFrames, static_cast<std::uint16_t>(kBufferSizes[m_bufferIndex]));
    Audio::ApplyBufferSize(m_devices.AudioOut, m_devices.Fonts, kBufferSizes[m_bufferIndex]);
    settings.SetByte(kRecUserClap, static_cast<std::uint8_t>(m_userClap));
    settings.SetByte(kRecStringPrimary, m_primaryProfile == 1 ? 1 : 0);
    // Touches the mask only after a reset was asked for; otherwise the tips keep their stored
    // state.
    if (m_resetTips)
        settings.SetLongword(kPsTipsMask, kAllTips);
    DataAxs::SetLanguageName(settings, m_languageIndex >= 0 ? m_languages[static_cast<std::size_t>(m_languageIndex)]
                                                            : std::string());
}

void tProgramSettings::ChooseFont(const tFontChoice& font)
{
    m_font = font;
    m_fontChanged = true;
}

std::string tProgramSettings::FontCaption() const { return m_font.Name + ", " + std::to_string(m_font.Size); }

// Acts only for a string instrument that sounds an octave lower. Choosing it sets entry 24, which
// is -12 semitones, over any earlier choice. Going back to the piano resets only that entry 24 to
// 12, so a transposition the user picked, such as entry 14, survives.
void tProgramSettings::PrimaryProfileChanged(int entry)
{
    m_primaryProfile = entry;
    const tCXStringProfile* strings = m_profiles.StringInstrument;
    if (!strings || strings->OctaveTransposition() != -12)
        return;
    if (entry == 1)
        m_transposingIndex = 24;
    else if (entry == 0 && m_transposingIndex == 24)
        m_transposingIndex = 12;
}

void tProgramSettings::SetLatency(int i, int ms)
{
    SetOutputLatency(i, std::clamp(ms, 0, kMaxLatency));
}

void tProgramSettings::RemoteControlClick(bool on)
{
    m_remoteOn = on;
    if (const auto& action = ProgramSettingsServices().SetRemoteAction)
        action(on);
}

void tProgramSettings::StepChannel(int code, int delta)
{
    // The three steppers work alike: unpack, change one part, pack all parts again, so that the
    // neighbouring fields and the assigned flag are carried over. code indexes the array unchecked
    // and must be 0 to 9.
    Midi::tRemoteCode r = Midi::UnpackRemoteCode(RemoteCode(code));
    r.channel = Wrap(r.channel, delta, kChannelAny + 1);
    m_remoteCodes[static_cast<std::size_t>(code)] = Midi::PackRemoteCode(r.channel, r.type, r.assigned, r.data1);
}

void tProgramSettings::StepType(int code, int delta)
{
    Midi::tRemoteCode r = Midi::UnpackRemoteCode(RemoteCode(code));
    // The number is kept when the type changes and is only read differently: 64 can be a note, the
    // sustain pedal or a program.
    r.type = Wrap(r.type, delta, 3);
    m_remoteCodes[static_cast<std::size_t>(code)] = Midi::PackRemoteCode(r.channel, r.type, r.assigned, r.data1);
}

void tProgramSettings::StepNumber(int code, int delta)
{
    Midi::tRemoteCode r = Midi::UnpackRemoteCode(RemoteCode(code));
    // Stops at the ends instead of wrapping, so 127 plus 1 stays 127.
    r.data1 = std::clamp(r.data1 + delta, 0, 127);
    m_remoteCodes[static_cast<std::size_t>(code)] = Midi::PackRemoteCode(r.channel, r.type, r.assigned, r.data1);
}

std::string tProgramSettings::ChannelText(int code) const
{
    const Midi::tRemoteCode r = Midi::UnpackRemoteCode(RemoteCode(code));
    // Channels are stored from 0 and shown from 1: a stored 9 reads "10".
    return r.channel == kChannelAny ? "*" : std::to_string(r.channel + 1);
}

std::string tProgramSettings::TypeText(int code) const
{
    // The type names have consecutive text numbers, so type 1 takes text 4710.
    return LangText(kTxtRemoteTypes + Midi::UnpackRemoteCode(RemoteCode(code)).type);
}

std::string tProgramSettings::NumberText(int code) const
{
    const Midi::tRemoteCode r = Midi::UnpackRemoteCode(RemoteCode(code));
    // StepType yields only 0 to 2, so the default can be reached only by a code that was loaded
    // with another type.
    switch (r.type) {
    case 0: return ToneNaming().GetNoteNameWithOctave(r.data1, true);
    case 1: return r.data1 == 64 ? "64 - " + LangText(kTxtSustainPedal) : std::to_string(r.data1);
    case 2: return GlobalTexts::InstrumentName(r.data1);
    default: return "Invalid type";
    }
}

void tProgramSettings::HandleMidiLearn(std::uint32_t message)
{
    // The status is in the low byte and the data bytes follow above it: 0x643C90 is a note-on for
    // note 60 with velocity 100. Masking with 0xF0 drops the channel, so a message on any channel
    // is accepted.
    const std::uint32_t status = message & 0xF0;
    const int number = static_cast<int>((message >> 8) & 0x7F);
    if (status == 0xC0) {
        int tag = -1;
        switch (m_learnTarget) {
        case kLearnPiano: tag = kRowPiano; break;
        case kLearnGuitar: tag = kRowGuitar; break;
        case kLearnRhythmSust: tag = kRowRhythmSust; break;
        case kLearnRhythm: tag = kRowRhythm; break;
        case kLearnMetronome: tag = kRowMetronome; break;
        default: return;
        }
        // Compares program numbers and not list positions, since an entry carries its own value. A
        // program that the row's current bank does not list changes nothing.
        const tProgramList& programs = Row(tag).Programs;
        for (std::size_t entry = 0; entry < programs.size(); ++entry)
            if (programs[entry].value == number) {
                ChooseProgram(tag, static_cast<int>(entry));
                return;
            }
    } else if (status == 0x90 && ((message >> 16) & 0x7F) != 0) {
        // A note-on with velocity 0 is a note-off in MIDI and never gets here, so releasing the
        // key does not choose the tone a second time.
        switch (m_learnTarget) {
        case kLearnRhythmTone: ChooseTone(kRowRhythm, number); break;
        case kLearnMetronomeTone: ChooseTone(kRowMetronome, number); break;
        case kLearnFirstBeatTone: ChooseTone(kRowFirstBeat, number); break;
        default: break;
        }
    }
}
