#pragma once

// The program settings dialog's state and its exchange with the program
// settings record: the Environment and Audio pages, the record fields of the
// Devices page, and the remote-control page. LoadSettings fills the state
// from a record; StoreSettings writes it back, in the dialog's order, only
// when the user confirms. Live device switching stays with the window and
// the audio layer. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/programsettings.h"

class tCXProfiles;

// What the dialog reads and switches outside the record.
struct tProgramSettingsServices {
    // "*.lan" of the language folder and "*.wav" of the media folder, in
    // the order the folder search gives them.
    std::function<std::vector<std::string>()> LanguageFiles;
    std::function<std::vector<std::string>()> WaveFiles;
    std::function<int()> AudioOutputVolume;   // 0..100
    std::function<bool()> AutoCheckForUpdates;
    std::function<void(bool on)> SetAutoCheckForUpdates;
    // The main window's remote-control action follows the check box at once.
    std::function<void(bool on)> SetRemoteAction;
    std::function<void(bool on)> SetSendNoteOff;
};
tProgramSettingsServices& ProgramSettingsServices();
class ScopedProgramSettingsServices {
public:
    explicit ScopedProgramSettingsServices(tProgramSettingsServices services);
    ~ScopedProgramSettingsServices();
    ScopedProgramSettingsServices(const ScopedProgramSettingsServices&) = delete;
    ScopedProgramSettingsServices& operator=(const ScopedProgramSettingsServices&) = delete;

private:
    tProgramSettingsServices m_previous;
};

// The display font; Style bits: 0 bold, 1 italic, 2 underline, 3 strike-out.
struct tFontChoice {
    std::string Name;
    int Size = 9;
    int Style = 0;
    bool operator==(const tFontChoice&) const = default;
};

namespace ProgramSettingsText {
constexpr int kTxtNoSound = 102;
constexpr int kTxtRemoteChannelTitle = 4705;   // then type and number titles
constexpr int kTxtRemoteTypes = 4709;          // note, controller, program change
constexpr int kTxtSustainPedal = 3864;
}  // namespace ProgramSettingsText

constexpr int kTransposingEntries = 39;     // entry k: 12 - k semitones
constexpr int kRemoteFunctions = 7;         // codes 0..6; 7..9 kept as they are
constexpr int kBufferSizes[] = {128, 256, 512, 1024, 2048};
constexpr int kProgramSettingsHelpContext = 10021;

class tProgramSettings {
public:
    explicit tProgramSettings(tCXProfiles& profiles);

    void LoadSettings(const tProgramSettingsRec& settings);
    void StoreSettings(tProgramSettingsRec& settings);
    // FormShow: the change handlers act from now on.
    void Shown() { m_loading = false; }
    bool Loading() const { return m_loading; }

    // Environment page.
    const std::vector<std::string>& Languages() const { return m_languages; }
    int LanguageIndex() const { return m_languageIndex; }
    void SetLanguageIndex(int index) { m_languageIndex = index; }
    const tFontChoice& Font() const { return m_font; }
    void ChooseFont(const tFontChoice& font);   // confirmed in the font dialog
    std::string FontCaption() const;            // "Name, size"
    int SpacingPosition() const { return m_spacingPosition; }   // 0..3
    void SetSpacingPosition(int position) { m_spacingPosition = position; }
    int Threshold() const { return m_threshold; }               // 1..100
    void SetThreshold(int percent) { m_threshold = percent; }
    int TransposingIndex() const { return m_transposingIndex; }
    void SetTransposingIndex(int index) { m_transposingIndex = index; }
    int PrimaryProfile() const { return m_primaryProfile; }     // 0 piano, 1 string instrument
    // ComboBox_PrimaryProfileChange: the transposition that suits the profile.
    void PrimaryProfileChanged(int entry);
    int NotationStyle() const { return m_notationStyle; }
    void SetNotationStyle(int entry) { m_notationStyle = entry; }
    int StringStyle() const { return m_stringStyle; }
    void SetStringStyle(int entry) { m_stringStyle = entry; }
    bool AutoCheckForUpdates() const { return m_autoUpdates; }
    void SetAutoCheckForUpdates(bool on) { m_autoUpdates = on; }
    void ResetTips() { m_resetTips = true; }

    // Audio page.
    bool SoundEffects() const { return m_soundEffects; }
    void SetSoundEffects(bool on) { m_soundEffects = on; }
    // Entry 0 is "no sound"; the wrong list is empty when no wave file exists.
    const std::vector<std::string>& CorrectSounds() const { return m_correctSounds; }
    const std::vector<std::string>& WrongSounds() const { return m_wrongSounds; }
    int CorrectIndex() const { return m_correctIndex; }
    int WrongIndex() const { return m_wrongIndex; }
    void SetCorrectIndex(int index) { m_correctIndex = index; }
    void SetWrongIndex(int index) { m_wrongIndex = index; }
    int AutoInsertMs() const { return m_autoInsert; }   // 600..4000, step 200
    void SetAutoInsertMs(int ms) { m_autoInsert = ms; }

    // Devices page, the record's side.
    int MidiInTranspose() const { return m_midiInTranspose; }   // 0..127, step 5
    void SetMidiInTranspose(int semitones) { m_midiInTranspose = semitones; }
    int PitchVolume() const { return m_pitchVolume; }
    int PercussionVolume() const { return m_percussionVolume; }
    void SetPitchVolume(int v) { m_pitchVolume = v; }
    void SetPercussionVolume(int v) { m_percussionVolume = v; }
    // An automatic latency (negative) stays automatic until the user edits it.
    int Latency(int i) const { return m_latency[static_cast<std::size_t>(i)]; }
    void SetLatency(int i, int ms);
    bool ProgramChange() const { return m_programChange; }
    void SetProgramChange(bool on) { m_programChange = on; }
    bool OneByOne() const { return m_oneByOne; }
    void SetOneByOne(bool on) { m_oneByOne = on; }
    bool PercussionSameAsPitch() const { return m_percussionSame; }
    void SetPercussionSameAsPitch(bool on) { m_percussionSame = on; }
    bool SendNoteOff() const { return m_sendNoteOff; }
    void SetSendNoteOff(bool on) { m_sendNoteOff = on; }
    int BufferSizeIndex() const { return m_bufferIndex; }
    // The user-loaded SoundFonts in list order; the first four are stored.
    void SetSoundFonts(const std::vector<std::string>& files) { m_soundFonts = files; }

    // Remote-control page.
    bool RemoteControl() const { return m_remoteOn; }
    void RemoteControlClick(bool on);
    std::uint32_t RemoteCode(int code) const { return m_remoteCodes[static_cast<std::size_t>(code)]; }
    // Entry k (1..7) checked: the function of code k - 1 is enabled.
    bool EntryChecked(int entry) const { return m_checked[static_cast<std::size_t>(entry - 1)]; }
    void SetEntryChecked(int entry, bool on) { m_checked[static_cast<std::size_t>(entry - 1)] = on; }
    // The up-downs: channel 0..16 and type 0..2 wrap, the number 0..127 does not.
    void StepChannel(int code, int delta);
    void StepType(int code, int delta);
    void StepNumber(int code, int delta);
    std::string ChannelText(int code) const;
    std::string TypeText(int code) const;
    std::string NumberText(int code) const;
    // MIDI learn: no row is ever the learning target, so messages change nothing.
    void HandleMidiLearn(std::uint32_t message);
    int LearnTarget() const { return m_learnTarget; }

private:
    void LoadLanguages(const std::string& stored);
    void LoadSounds(const tProgramSettingsRec& settings);

    tCXProfiles& m_profiles;
    bool m_loading = true;
    bool m_fontChanged = false;
    bool m_resetTips = false;
    int m_learnTarget = -1;

    std::vector<std::string> m_languages;
    int m_languageIndex = -1;
    tFontChoice m_font;
    int m_spacingPosition = 3;
    int m_threshold = 90;
    int m_transposingIndex = 12;
    int m_primaryProfile = 0;
    int m_notationStyle = 0;
    int m_stringStyle = 0;
    bool m_autoUpdates = false;

    bool m_soundEffects = true;
    std::vector<std::string> m_correctSounds;
    std::vector<std::string> m_wrongSounds;
    int m_correctIndex = -1;
    int m_wrongIndex = -1;
    int m_autoInsert = 800;

    int m_midiInTranspose = 0;
    int m_pitchVolume = 94;
    int m_percussionVolume = 94;
    std::array<int, 2> m_latency{-1, -1};
    std::array<bool, 2> m_latencyEdited{};
    bool m_programChange = true;
    bool m_oneByOne = false;
    bool m_midiThru = true;
    bool m_percussionSame = true;
    bool m_sendNoteOff = false;
    int m_bufferIndex = 1;
    std::vector<std::string> m_soundFonts;

    bool m_remoteOn = false;
    std::array<std::uint32_t, 10> m_remoteCodes{};
    std::array<bool, kRemoteFunctions> m_checked{};
};
