#pragma once

// The SoundFont synthesizer: one FluidSynth settings object, synthesizer and
// audio driver shared by every SoundFont output; fonts are loaded by path and
// addressed by the synthesizer's font id. Also the start-up and shutdown of
// the whole MIDI module. Fonts load and unload on the main thread, except the
// default font at start-up, which loads on a thread of its own while the
// windows come up (see LoadFontInBackground); notes may come from any thread.

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "audio/midiin.h"
#include "audio/midiout.h"

struct _fluid_hashtable_t;   // FluidSynth's settings type
struct _fluid_synth_t;
struct _fluid_audio_driver_t;
struct _fluid_sfont_t;

class TSF2MIDIOut;
class tJackSynth;

class tSoundFonts {
public:
    // Driver name meaning "render only": no audio driver is started.
    static constexpr const char* kNoAudioDriver = "none";

    // The drivers tried in turn when none is named: a PulseAudio server
    // (PipeWire serves one too), else JACK, else ALSA.
    static const std::vector<std::string>& AutomaticAudioDrivers();

    // audioDriver: FluidSynth's "audio.driver"; empty tries the automatic ones.
    tSoundFonts(tMIDIOutList& outputs, std::string libraryPath, std::string audioDriver = {});
    ~tSoundFonts();
    tSoundFonts(const tSoundFonts&) = delete;
    tSoundFonts& operator=(const tSoundFonts&) = delete;

    // The library is linked in; true once the settings exist.
    bool IsLoaded() const { return m_settings != nullptr; }

    int GetPeriods();
    void SetPeriods(int value);
    int GetPeriodSize();
    void SetPeriodSize(int value);
    double GetSampleRate();
    void SetSampleRate(double value);
    double GetGain();
    void SetGain(double value);
    // FluidSynth's "audio.file.name": where the "file" audio driver writes.
    // Read when a driver is created, so set it before CreateSynth; false
    // without settings or when the library refuses the name.
    bool SetAudioFileName(const std::string& path);
    std::string GetAudioFileName();

    // 0, or -1 without library, settings or synthesizer. Starts the driver.
    int CreateSynth();
    // 0, or -1 when no driver came up (fonts still load, nothing is heard).
    int CreateAudioDriver();
    void DeleteAudioDriver();
    void DeleteSynth();

    // Font id, 0 when the file is missing, already loaded or rejected.
    int LoadFont(const std::string& path, TSF2MIDIOut* output);
    // Starts loading the output's font on a thread of its own and returns at
    // once; the output reads as open meanwhile, and whatever needs the font
    // (a note, a program, the preset lists, unloading) waits for the load.
    // One such load per binding; false when one was started already.
    bool LoadFontInBackground(TSF2MIDIOut* output);
    // Returns once no background load runs; any thread.
    void WaitForLoads() const;
    bool UnloadFont(const std::string& path, int fontId);
    void ProgramSelect(int channel, int fontId, int bank, int program);
    int FontCount() const;
    _fluid_sfont_t* FindSfont(int fontId) const;

    // Creates a SoundFont output (closed) and adds it to the output list.
    TSF2MIDIOut* CreateOutput(std::uint8_t kind, const std::string& path, const std::string& name = {});

    _fluid_synth_t* Synth() const { return m_synth; }
    bool HasAudioDriver() const { return m_audioDriver != nullptr || m_jackSynth != nullptr; }
    // Something was sent to the synthesizer: where the program's JACK client
    // renders it, rendering resumes (it pauses while no voice sounds). Any
    // thread.
    void NoteActivity() { m_activity.store(true, std::memory_order_relaxed); }
    // The driver that opened, empty while none is open.
    const std::string& OpenedAudioDriver() const { return m_openedDriver; }
    // The drivers CreateAudioDriver tries, in order; empty for "none".
    // Automatic while the program's JACK client is open: "jack" first, so
    // that the synthesizer sounds through that client, beside the sound
    // output, rather than through a client of FluidSynth's own.
    std::vector<std::string> AudioDriverCandidates() const;
    tMIDIOutList& Outputs() { return m_outputs; }
    const std::string& LibraryPath() const { return m_libraryPath; }
    const std::vector<std::string>& FontPaths() const
    {
        WaitForLoads();
        return m_fontPaths;
    }

private:
    int DoLoadFont(const std::string& path, TSF2MIDIOut* output);
    _fluid_sfont_t* DoFindSfont(int fontId) const;

    tMIDIOutList& m_outputs;
    _fluid_audio_driver_t* m_audioDriver = nullptr;
    // The synthesizer rendered by the program's JACK client ("jack").
    std::unique_ptr<tJackSynth> m_jackSynth;
    std::atomic<bool> m_activity{false};
    _fluid_hashtable_t* m_settings = nullptr;
    _fluid_synth_t* m_synth = nullptr;
    std::string m_libraryPath;
    std::string m_audioDriverName;
    std::string m_openedDriver;
    int m_periods = 0;
    int m_periodSize = 0;
    std::vector<std::string> m_fontPaths;      // loaded fonts, in load order
    std::vector<TSF2MIDIOut*> m_fontOutputs;   // the output of each path
    std::vector<int> m_fontIds;                // and its font id
    double m_sampleRate = 0;
    double m_gain = 0;
    int m_nextId = 1001;
    // The background load; set once on the main thread before the load starts,
    // then only waited on. Every write of the load happens before it is ready.
    std::shared_future<void> m_loading;
};

class TSF2MIDIOut final : public tMIDIOut {
public:
    // name empty: the file's name without folder and extension.
    TSF2MIDIOut(tSoundFonts& owner, int deviceIndex, std::uint8_t kind, std::string path, std::string name = {});

    // True while the font loads in the background (the file was found).
    bool IsOpen() const override { return m_loading.load(std::memory_order_acquire) || m_fontId != 0; }
    // Unloads the font, which also removes and frees this output: nothing of
    // it may be used after a Close that found a font.
    bool Close() override;
    bool Open() override;
    void AllNotesOff(bool pause = true) override;
    bool IsDefaultSoundFont() const override;
    void ListBanks(std::vector<std::string>* list) override;
    void ListPrograms(int bank, tProgramList* list) override;
    void SelectProgram(int channel, int bank, int program) override;
    int ShortMsg(std::uint32_t message) override;
    int NoteOff(int channel, int note) override;
    int NoteOn(int channel, int note, int velocity) override;
    int ProgramChange(int channel, int program) override;
    int ControlChange(int channel, int controller, int value) override;
    int PitchBend(int channel, int low, int high) override;
    int KeyPressure(int channel, int value) override { return -1; }
    int ChannelPressure(int channel, int value) override { return -1; }

    void SetEnabled(bool on) { m_enabled = on; }
    bool Enabled() const { return m_enabled; }
    int FontId() const
    {
        WaitForFont();
        return m_fontId;
    }
    const std::string& Path() const { return m_path; }

private:
    friend class tSoundFonts;   // a background load sets the font and clears m_loading

    // Returns once no background load of this output's font runs. Only a
    // loading output touches its owner: a closed one may outlive it.
    void WaitForFont() const
    {
        if (m_loading.load(std::memory_order_acquire))
            m_owner.WaitForLoads();
    }

    tSoundFonts& m_owner;
    std::atomic<bool> m_loading{false};
    int m_fontId = 0;
    std::string m_path;
    _fluid_sfont_t* m_font = nullptr;
    bool m_enabled = true;
};

// The program-wide MIDI objects; nullptr outside StartMidi .. ShutdownMidi
// (SoundFonts also when FluidSynth could not start).
tMIDIOutList* MIDIOutList();
tMIDIInList* MIDIInList();
tSoundFonts* SoundFonts();

namespace Midi {

// The settings-store value that names FluidSynth's audio driver.
inline constexpr const char* kAudioDriverSetting = "SoundFontAudioDriver";
inline constexpr const char* kDefaultAudioDriver = "pulseaudio";
// The box shown when the synthesizer's audio driver did not open.
inline constexpr const char* kNoAudioDriverMessage = "Error starting the SoundFont audio output";

// The box shown when no MIDI output at all could be made.
inline constexpr int kTxtNoMidiOutput = 9041;

struct tDefaultFont {
    bool found = false;
    std::string folder;   // ends in "Soundfonts/", or the system folder that held it
    std::string path;     // the file to load
};
// The system's SoundFont folders, each ending in '/', searched after the
// program's own: /usr/share/sounds/sf2/, /usr/share/soundfonts/, then
// sounds/sf2/ under each of $XDG_DATA_DIRS (else /usr/local/share:/usr/share).
// Read from the environment on first use; tests put their own folders here.
std::vector<std::string>& SystemSoundFontFolders();
// The list for a value of $XDG_DATA_DIRS (null or empty: the default).
std::vector<std::string> SoundFontFoldersFor(const char* xdgDataDirs);
// Debian's General MIDI fonts, in the order tried (every folder for a name
// before the next name).
inline constexpr const char* kSystemSoundFontNames[] = {"FluidR3_GM", "default-GM", "TimGM6mb"};
// Tries "FluidR3 GM Cantorix.sf2" under resources and data folder, then
// "FluidR3 Cantorix.sf2", then the system's GM fonts; sets
// DefaultSoundFontName. A system font takes the GM name, so that it is the
// output the settings and the wizard know as the built-in one.
tDefaultFont FindDefaultSoundFont(const std::string& resourcesDir, const std::string& dataDir);

// Creates the input and output lists, the synthesizer with the default
// SoundFont output (opened, not enabled) and the port outputs. audioDriver
// empty reads the settings store.
void StartMidi(const std::string& exeDir, const std::string& resourcesDir, const std::string& dataDir,
               const std::string& audioDriver = {});
// When StartMidi made no output at all (no SoundFont, no port): the box that
// says what to install or choose, once; later calls do nothing. Called when
// the user's language is loaded.
void TellWhenNoOutput();
void ShutdownMidi();

}  // namespace Midi
