#pragma once

// What the music model needs of the MIDI outputs and of the sound cache. Both
// live in the audio layer above music/, so the audio side implements these
// interfaces and installs them at start-up; tests install recording fakes.
// Main thread only.

#include <string>
#include <vector>

namespace MidiServices {

// The MIDI output chosen for pitched instruments.
class IProgramOutput {
public:
    virtual ~IProgramOutput() = default;
    // channel 0..15, program 0..127.
    virtual void ProgramChange(int channel, int program) = 0;
    // Replaces names with the program names of the bank (0, or 128 for percussion).
    virtual void ListPrograms(int bank, std::vector<std::string>& names) = 0;
};

// Answers which output is selected at the moment of the call.
class IOutputSelection {
public:
    virtual ~IOutputSelection() = default;
    // nullptr when the output list or its pitched output does not exist.
    virtual IProgramOutput* PitchOutput() = 0;
};

// The audio output's clap sound and its sound cache.
class ISoundCache {
public:
    virtual ~ISoundCache() = default;
    virtual void SetClapSoundFileName(const std::string& path) = 0;
    // Loads the file into the cache (kept there for later plays); false when it cannot be read.
    virtual bool CacheSound(const std::string& path) = 0;
};

namespace Detail {
struct tInstalled {
    IOutputSelection* selection = nullptr;
    ISoundCache* cache = nullptr;
};
inline tInstalled& Installed()
{
    static tInstalled installed;
    return installed;
}
}  // namespace Detail

// Installed services; nullptr until the audio side installs them. The caller
// keeps ownership and uninstalls (nullptr) before freeing.
inline IOutputSelection* OutputSelection() { return Detail::Installed().selection; }
inline void SetOutputSelection(IOutputSelection* selection) { Detail::Installed().selection = selection; }
inline ISoundCache* SoundCache() { return Detail::Installed().cache; }
inline void SetSoundCache(ISoundCache* cache) { Detail::Installed().cache = cache; }

// The selected pitched output, or nullptr.
inline IProgramOutput* SelectedPitchOutput()
{
    IOutputSelection* selection = OutputSelection();
    return selection ? selection->PitchOutput() : nullptr;
}

// Installs services for the object's lifetime and restores the previous ones (tests).
class ScopedServices {
public:
    ScopedServices(IOutputSelection* selection, ISoundCache* cache)
        : m_previousSelection(OutputSelection()), m_previousCache(SoundCache())
    {
        SetOutputSelection(selection);
        SetSoundCache(cache);
    }
    ~ScopedServices()
    {
        SetOutputSelection(m_previousSelection);
        SetSoundCache(m_previousCache);
    }
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    IOutputSelection* m_previousSelection;
    ISoundCache* m_previousCache;
};

}  // namespace MidiServices
