/*
 * Connects the music model's requests for program changes, cached sounds and profile channels to
 * the audio side. tMusicServices owns the two adapters and registers them, together with a
 * callback that turns the profile list into a channel mask. Where a constructor argument is null,
 * the program-wide object is looked up at each call, so one that appears or changes later is
 * picked up.
 */
#include "audio/musicbridge.h"

#include "audio/soundfont.h"

namespace Audio {

namespace {

std::unique_ptr<tMusicServices> g_services;

}  // namespace

// --- tPitchOutputSelection ---

tPitchOutputSelection::tPitchOutputSelection(tMIDIOutList* outputs) : m_outputs(outputs) {}

MidiServices::IProgramOutput* tPitchOutputSelection::PitchOutput()
{
    tMIDIOutList* outputs = m_outputs ? m_outputs : MIDIOutList();
    m_current.output = outputs ? outputs->GetOutput(0) : nullptr;
    // The same m_current is handed out each time, so a later call retargets a pointer the caller
    // has kept.
    return m_current.output ? &m_current : nullptr;
}

void tPitchOutputSelection::tProgramOutput::ProgramChange(int channel, int program)
{
    // A closed output drops the change silently, while ListPrograms asks the output whether it is
    // open or not.
    if (output->IsOpen())
        (void)output->ProgramChange(channel, program);
}

void tPitchOutputSelection::tProgramOutput::ListPrograms(int bank, std::vector<std::string>& names)
{
    tProgramList programs;
    output->ListPrograms(bank, &programs);
    names.clear();
    for (const auto& program : programs)
        names.push_back(program.text);
}

// --- tAudioSoundCache ---

tAudioSoundCache::tAudioSoundCache(tAudioOutputApi* output) : m_output(output) {}

void tAudioSoundCache::SetClapSoundFileName(const std::string& path)
{
    RhythmSoundFileName() = path;
}

bool tAudioSoundCache::CacheSound(const std::string& path)
{
    tAudioOutputApi* output = m_output ? m_output : AudioOutput();
    return output && output->GetCachedSound(path) != nullptr;
}

// --- profile channels ---

std::uint16_t ProfileChannelSet(const tCXProfiles& profiles)
{
    const tCXProfile* const covered[] = {
        profiles.PlaybackProfile,  profiles.PianoProfile,         profiles.StringInstrument,
        profiles.CustomStringInstrument, profiles.MetronomeBeatProfile, profiles.MetronomeProfile,
        profiles.ClapProfile,      profiles.SustainedClapProfile, profiles.GetAlternativeProfile(),
    };
    // Channels 0 and 9 give 0x0201; profiles that share a channel set the same bit.
    std::uint16_t channels = 0;
    for (const tCXProfile* profile : covered)
        // A damaged stored channel must not shift past the sixteen bits.
        if (profile && profile->Channel >= 0 && profile->Channel < 16)
            channels = static_cast<std::uint16_t>(channels | (1u << profile->Channel));
    return channels;
}

// --- tMusicServices ---

tMusicServices::tMusicServices(tMIDIOutList* outputs, tAudioOutputApi* audio, tCXProfiles* profiles)
    : m_selection(outputs), m_cache(audio), m_installed(&m_selection, &m_cache)
{
    Midi::SetProfileChannels([profiles]() -> std::uint16_t {
        const tCXProfiles* list = profiles ? profiles : ProfilesUnit::Profiles();
        return list ? ProfileChannelSet(*list) : 0;
    });
}

tMusicServices::~tMusicServices()
{
    // m_installed is declared last and so is destroyed first after this body, while the adapters
    // it was given still exist.
    Midi::SetProfileChannels(nullptr);
}

void InstallMusicServices()
{
    // Without this, make_unique would build the new object before the assignment destroyed the old
    // one, whose destructor would then clear the profile channels just set.
    g_services.reset();   // a second install replaces the first, never stacks on it
    g_services = std::make_unique<tMusicServices>();
}

void UninstallMusicServices()
{
    g_services.reset();
}

}  // namespace Audio
