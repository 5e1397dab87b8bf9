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
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "audio/midiout.h"
#include "core/programsettings.h"
#include "core/unsetmembers.h"

class tAudioInputApi;
class tAudioOutputApi;
class tCXMidiPlayer;
class tCXProfile;
class tCXProfiles;
class tMIDIIn;
class tMIDIInList;
class tSoundFonts;
struct tPlaylistObject;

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
    // With full keyboard access on, showing the dialog leaves the focus alone.
    std::function<bool()> FullKeyboardAccess;
    // The dialog's caption: that of the main window's program-settings entry.
    std::function<std::string()> Caption;
    std::function<void(int helpContext)> ShowHelpTopic;
};
// The members nothing has set, as "ProgramSettingsServices.Member".
tUnsetNames UnsetMembers(const tProgramSettingsServices& services);

// The devices the dialog switches live; any of them may be missing.
struct tProgramSettingsDevices {
    tMIDIOutList* Outputs = nullptr;
    tMIDIInList* Inputs = nullptr;
    tSoundFonts* Fonts = nullptr;
    tCXMidiPlayer* Player = nullptr;
    tAudioOutputApi* AudioOut = nullptr;
    tAudioInputApi* AudioIn = nullptr;
};
// The program's own (MIDIOutList, MIDIInList, SoundFonts, CXMidiPlayer,
// AudioOutput, AudioInput).
tProgramSettingsDevices ProgramDevices();

// Row tags of the instruments page.
enum tInstrumentRowTag : int {
    kRowPiano = 0,
    kRowGuitar = 1,
    kRowFirstBeat = 9,   // shares channel, bank and instrument with the metronome row
    kRowMetronome = 10,
    kRowRhythm = 11,
    kRowRhythmSust = 12,
};
constexpr int kInstrumentRowTags[] = {kRowPiano, kRowGuitar, kRowRhythmSust, kRowRhythm, kRowMetronome, kRowFirstBeat};

// The list of the instruments page that MIDI learn chooses in.
enum tLearnTarget : int {
    kLearnNone = -1,
    kLearnPiano = 3,            // instrument lists: a program change
    kLearnRhythm = 4,
    kLearnMetronome = 5,
    kLearnRhythmTone = 6,       // tone lists: a note-on
    kLearnMetronomeTone = 7,
    kLearnFirstBeatTone = 8,
    kLearnGuitar = 9,
    kLearnRhythmSust = 10,
};

// What one row's lists hold and show.
struct tInstrumentRow {
    int Channel = 0;                  // entry of the channel list, -1 none
    std::vector<std::string> Banks;   // the output's banks
    std::string BankText;             // the bank list's text
    tProgramList Programs;            // the selected bank's programs
    int ProgramIndex = -1;            // selected instrument entry
    int Velocity = 100;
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
constexpr int kBufferSizeCount = static_cast<int>(std::size(kBufferSizes));
constexpr int kProgramSettingsHelpContext = 10021;
// The control of each page that takes the focus when the dialog shows.
constexpr const char* kProgramSettingsFocus[] = {"Edit14", "Edit19", "Edit_TransposeMidiIn",
                                                 "ComboBox_PianoInstrument", "CheckBox_RemoteControl"};

class tProgramSettings {
public:
    explicit tProgramSettings(tCXProfiles& profiles);

    void LoadSettings(const tProgramSettingsRec& settings);
    void StoreSettings(tProgramSettingsRec& settings);
    // FormShow: the change handlers act from now on.
    void Shown() { FormShow(); }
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
    // The audio devices, switched at once: the output with its volume, and
    // the input (only while the dialog is visible).
    const std::vector<std::string>& AudioOutputs() const { return m_audioOutputNames; }
    const std::vector<std::string>& AudioInputs() const { return m_audioInputNames; }
    int AudioOutputIndex() const { return m_audioOutputIndex; }
    int AudioInputIndex() const { return m_audioInputIndex; }
    void ChooseAudioOutput(int index);
    void ChooseAudioInput(int index);
    // The output's device-changed event: the volume slider follows the output.
    void AudioOutputDeviceChanged();
    int WaveVolume() const { return m_waveVolume; }
    bool WaveVolumeEnabled() const { return m_waveVolumeEnabled; }
    void ChangeWaveVolume(int volume);
    // The play buttons (and the volume preview): the chosen sound, not entry 0.
    void PlayCorrectSound();
    void PlayWrongSound();
    int AutoInsertMs() const { return m_autoInsert; }   // 600..4000, step 200
    void SetAutoInsertMs(int ms) { m_autoInsert = ms; }

    // Devices page, the record's side.
    int MidiInTranspose() const { return m_midiInTranspose; }   // 0..127, step 5
    void SetMidiInTranspose(int semitones) { m_midiInTranspose = semitones; }
    int PitchVolume() const { return m_pitchVolume; }
    int PercussionVolume() const { return m_percussionVolume; }
    void SetPitchVolume(int v) { m_pitchVolume = v; }
    void SetPercussionVolume(int v) { m_percussionVolume = v; }
    // The latencies in ms (0 pitch, 1 percussion); an automatic one shows
    // the number it comes to and is stored only when changed.
    static constexpr int kMaxLatency = 127;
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
    // The audio buffer size, an index into kBufferSizes (out of range: 256).
    int BufferSizeIndex() const { return m_bufferIndex; }
    void SetBufferSizeIndex(int index) { m_bufferIndex = index >= 0 && index < kBufferSizeCount ? index : 1; }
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
    // MIDI learn: while a list of the instruments page is the target, a
    // program change chooses that program in an instrument list and a note-on
    // that tone in a tone list, and the row's demo plays. Other messages, and
    // any message while there is no target (LoadSettings clears it), change nothing.
    void HandleMidiLearn(std::uint32_t message);
    int LearnTarget() const { return m_learnTarget; }
    // A tLearnTarget, or kLearnNone.
    void SetLearnTarget(int target) { m_learnTarget = target; }

    // --- devices and instrument sounds (live) ---
    // FormCreate: fills the device lists and chains the output list's
    // device events; the destructor gives the earlier handlers back.
    void AttachDevices(const tProgramSettingsDevices& devices);
    const tProgramSettingsDevices& Devices() const { return m_devices; }
    using tDeviceList = std::vector<std::pair<std::string, tMIDIOut*>>;
    const tDeviceList& PitchOutputs() const { return m_pitchList; }
    const tDeviceList& PercussionOutputs() const { return m_percussionList; }
    const tDeviceList& SoundFontList() const { return m_soundFontList; }
    const std::vector<std::pair<std::string, tMIDIIn*>>& MidiInputs() const { return m_inputList; }
    int PitchIndex() const { return m_pitchIndex; }
    int PercussionIndex() const { return m_percussionIndex; }
    int SoundFontIndex() const { return m_soundFontIndex; }
    int MidiInIndex() const { return m_inputIndex; }
    // A choice in a list: the change handler with a sender.
    void ChoosePitchOutput(int index);
    void ChoosePercussionOutput(int index);
    void ChooseMidiInput(int index);
    void ChooseSoundFont(int index);
    // CheckBox_PercussionClick.
    void PercussionSameClicked(bool on);
    // The handlers themselves; sender false: called by the dialog.
    void PitchOutputChange(bool sender);
    void PercussionOutputChange(bool sender);
    // The shown state of the devices page.
    bool PitchBanksShown() const { return m_pitchBanksShown; }
    bool PercussionBanksShown() const { return m_percussionBanksShown; }
    bool PitchProgramChangeShown() const { return m_pitchPcShown; }
    bool PercussionProgramChangeShown() const { return m_percussionPcShown; }
    bool PitchPlayEnabled() const { return m_pitchPlayEnabled; }
    bool PercussionPlayEnabled() const { return m_percussionPlayEnabled; }
    std::string PitchGroupCaption() const;
    std::string PercussionGroupCaption() const;
    // Live volume of the selected output of the list, with the record's value.
    void ChangePitchVolume(int volume);
    void ChangePercussionVolume(int volume);

    // SoundFonts: a file becomes an output of kind 3 (opened); removal takes
    // it out of the output list.
    bool AddSoundFont(const std::string& path);
    void RemoveSoundFont();
    void ToggleSoundFont();
    bool SoundFontRemoveEnabled() const;
    bool SoundFontSettingsEnabled() const { return m_soundFontIndex >= 0; }
    void MidiOutputAdded(tMIDIOut& output);
    void MidiOutputRemoved(tMIDIOut& output);

    // Row operations (tags from tInstrumentRowTag).
    tInstrumentRow& Row(int tag);
    const tInstrumentRow& Row(int tag) const { return const_cast<tProgramSettings*>(this)->Row(tag); }
    tMIDIOut* RowOutput(int tag) const;
    int RowChannel(int tag) const;
    int RowBank(int tag) const;
    int RowProgram(int tag) const;
    int RowVelocity(int tag) const;
    int RowTone(int tag) const;
    bool RowSendsProgramChange(int tag) const;
    void SetRowBank(int tag, int bank);
    // The user's choices in a row; each plays the row's demo.
    void ChooseChannel(int tag, int entry);
    void ChooseBankText(int tag, const std::string& text);
    void ChooseProgram(int tag, int entry);
    void ChooseTone(int tag, int note);
    void SetRowVelocity(int tag, int velocity);
    // ComboBox_BankNumChange: relists the programs of the row's bank.
    void BankNumChange(int tag);
    // Hold-to-play: the row's note sounds until the button is released.
    void PlayDown(int tag);
    void PlayUp(int tag);
    // SpeedButton_PitchPlay and SpeedButton_PercussionPlay.
    void PlayPitchDemo();
    void PlayPercussionDemo();
    bool GuitarLight() const { return m_guitarLight; }
    std::string GuitarCaption() const { return m_guitarCaption; }
    int UserClapInstrument() const { return m_userClap; }   // 0 profile, 1 wave file, 2 none
    void SetUserClapInstrument(int entry) { m_userClap = entry; }
    // ComboBox_RhythmWavefile: the wave slot of the current rhythm-sound choice.
    const std::vector<std::string>& RhythmWaves() const { return m_rhythmWaves; }
    int RhythmWaveIndex() const { return m_rhythmWaveIndex; }
    void SetRhythmWaveIndex(int index) { m_rhythmWaveIndex = index; }
    // ComboBox_RhythmWavefileChange: stops every sound, then (shown, not
    // loading, an entry other than 0) plays the chosen wave once; false when
    // that wave could not be loaded.
    bool RhythmWaveChanged(int index);
    // SpeedButton_RhythmWavePlay: the wave sounds while the button is held.
    // held false plays it once (the preview); false when it could not be loaded.
    bool PlayWaveDown(bool held);
    void PlayWaveUp();
    // 128 lines "n - drum name".
    static std::vector<std::string> DrumNames();

    // --- the rhythm synchronisation test ---
    bool SyncRunning() const { return m_syncRunning; }
    int SyncPhase() const { return m_syncPhase; }
    int SyncDelay() const { return m_syncDelay; }
    void SetSyncDelay(int ms) { m_syncDelay = ms; }   // 0..600, step 5
    void SyncBeginClick();
    void SyncTestBeat(int value);
    // PaintBox_Sync: while the test runs, the 32-pixel cell of the phase
    // inset by 2 pixels, red for phase 0 and green for the others.
    struct tSyncSquare {
        bool Shown = false;
        int Left = 0;
        int Top = 0;
        int Right = 0;
        int Bottom = 0;
        bool Red = false;
        bool operator==(const tSyncSquare&) const = default;
    };
    tSyncSquare SyncSquare(int height) const;

    // FormShow and FormHide.
    void FormShow();
    void FormHide();
    bool Visible() const { return m_visible; }

    ~tProgramSettings();
    tProgramSettings(const tProgramSettings&) = delete;
    tProgramSettings& operator=(const tProgramSettings&) = delete;

private:
    void FillDeviceLists();
    void SelectStoredDevices();
    void SelectAudioDevices();
    void PlaySound(const std::vector<std::string>& list, int index);
    std::size_t RhythmWaveSlot() const;
    void LoadRows(const tProgramSettingsRec& settings);
    void StoreRows();
    void StoreSoundFonts(tProgramSettingsRec& settings);
    void ListBanks(tMIDIOut* output, std::initializer_list<int> tags);
    void TakeDefaultBlock(bool preset1, bool pitch);
    void PlayDemo(int tag);
    void AddSyncClick();
    tCXProfile* RowProfile(int tag) const;
    int IndexOf(const tDeviceList& list, const tMIDIOut* output) const;
    int AutomaticLatency() const;
    void SetOutputLatency(int i, int ms);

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
    std::array<int, 2> m_latency{0, 0};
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

    tProgramSettingsDevices m_devices;
    std::function<void(tAudioOutputApi&)> m_previousAudioChanged;
    std::shared_ptr<tPlaylistObject> m_heldWave;   // the rhythm wave while its button is held
    std::vector<int> m_audioOutputIds;
    std::vector<std::string> m_audioOutputNames;
    std::vector<std::string> m_audioInputNames;
    int m_audioOutputIndex = -1;
    int m_audioInputIndex = -1;
    int m_waveVolume = 85;
    bool m_waveVolumeEnabled = false;
    tMIDIOutList::DeviceEvent m_previousAdded;
    tMIDIOutList::DeviceEvent m_previousRemoved;
    tDeviceList m_pitchList;
    tDeviceList m_percussionList;
    tDeviceList m_soundFontList;
    std::vector<std::pair<std::string, tMIDIIn*>> m_inputList;
    int m_pitchIndex = -1;
    int m_percussionIndex = -1;
    int m_soundFontIndex = -1;
    int m_inputIndex = -1;
    tMIDIOut* m_previousPitch = nullptr;
    tMIDIOut* m_previousPercussion = nullptr;
    bool m_pitchBanksShown = false;
    bool m_percussionBanksShown = false;
    bool m_pitchPcShown = true;
    bool m_percussionPcShown = true;
    bool m_pitchPlayEnabled = false;
    bool m_percussionPlayEnabled = false;
    std::array<tInstrumentRow, 5> m_rows{};   // piano, guitar, sustained rhythm, rhythm, metronome
    int m_firstBeatVelocity = 100;
    int m_rhythmTone = 60;
    int m_metronomeTone = 60;
    int m_firstBeatTone = 60;
    bool m_guitarLight = false;
    std::string m_guitarCaption;
    int m_userClap = 0;
    std::vector<std::string> m_rhythmWaves;
    int m_rhythmWaveIndex = -1;
    std::unique_ptr<tCXProfile> m_demoProfile;

    bool m_syncRunning = false;
    int m_syncPhase = 0;
    int m_syncDelay = 0;
    int m_savedPlayTag = 0;
    bool m_visible = false;
};
