#pragma once

// The audio side of what the music model asks of the MIDI outputs and the
// sound cache (music/midiservices.h): the pitched output of an output list,
// the audio output's cache with the clap sample's name, and the channels of
// the profile list that silencing an output covers. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/audiooutput.h"
#include "audio/midiout.h"
#include "music/midiservices.h"
#include "music/profiles.h"

namespace Audio {

// Output 0 (pitched) of the list at the moment of the call.
class tPitchOutputSelection final : public MidiServices::IOutputSelection {
public:
    // Null: MIDIOutList(), read at each call.
    explicit tPitchOutputSelection(tMIDIOutList* outputs = nullptr);

    // Valid until the next call or until the output leaves the list.
    MidiServices::IProgramOutput* PitchOutput() override;

private:
    class tProgramOutput final : public MidiServices::IProgramOutput {
    public:
        void ProgramChange(int channel, int program) override;
        void ListPrograms(int bank, std::vector<std::string>& names) override;
        tMIDIOut* output = nullptr;
    };

    tMIDIOutList* m_outputs;
    tProgramOutput m_current;
};

// The audio output's sound cache; the clap sample's name goes to RhythmSoundFileName.
class tAudioSoundCache final : public MidiServices::ISoundCache {
public:
    // Null: AudioOutput(), read at each call.
    explicit tAudioSoundCache(tAudioOutputApi* output = nullptr);

    void SetClapSoundFileName(const std::string& path) override;
    // False also without an audio output.
    bool CacheSound(const std::string& path) override;

private:
    tAudioOutputApi* m_output;
};

// Channels (bit per channel) of the default, piano, string-instrument, custom
// string-instrument, metronome, metronome-accent, clap, sustained-clap and
// alternative profiles; the chord profile is left out.
std::uint16_t ProfileChannelSet(const tCXProfiles& profiles);

// Installs both services and the profile channels for its lifetime, then
// restores the services that were installed before (the profile channels
// become unset). Null arguments follow the program-wide objects at each use.
class tMusicServices {
public:
    explicit tMusicServices(tMIDIOutList* outputs = nullptr, tAudioOutputApi* audio = nullptr,
                            tCXProfiles* profiles = nullptr);
    ~tMusicServices();
    tMusicServices(const tMusicServices&) = delete;
    tMusicServices& operator=(const tMusicServices&) = delete;

private:
    tPitchOutputSelection m_selection;
    tAudioSoundCache m_cache;
    MidiServices::ScopedServices m_installed;
};

// The program's services over MIDIOutList(), AudioOutput() and the program's
// profile list, installed at start-up and removed at shutdown.
void InstallMusicServices();
void UninstallMusicServices();

}  // namespace Audio
