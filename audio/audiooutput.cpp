/*
 * Mixes FluidSynth synthesizers and a playlist of sounds into the 16-bit buffers an output stream
 * asks for. Callers change the playlist, the sound cache and the synth list under m_lock; Render,
 * run by the stream, only tries that lock and gives silence if it is taken. Locked methods call
 * others that lock again, so m_lock has to let its holder back in. A stream's device and buffer
 * size are fixed when it opens, so changing either goes through Stop and Start.
 */
#include "audio/audiooutput.h"

#include <algorithm>
#include <cmath>

#include <fluidsynth.h>

namespace {

std::int16_t Saturate(double value)
{
    return static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
}

tCXAudioOutput* g_output = nullptr;

}  // namespace

tAudioOutputApi::tAudioOutputApi()
    : m_workLeft(kDefaultBufferFrames), m_workRight(kDefaultBufferFrames)
{
}

tAudioOutputApi::~tAudioOutputApi()
{
    // Set ahead of the lock, so a Render that gets the lock in between already gives silence.
    m_shuttingDown = true;
    std::lock_guard guard(m_lock);
    StopAllSounds();
    m_cache.clear();
    m_synths.clear();
}

void tAudioOutputApi::SetDevice(int device)
{
    if (device < 0)
        return;
    // Stop and Start run without the lock, which guards just the stored number. Choosing the same
    // device again reopens the stream but doesn't call OnDeviceChanged.
    Stop();
    int previous;
    {
        std::lock_guard guard(m_lock);
        previous = m_device;
        m_device = device;
    }
    Start();
    if (device != previous && OnDeviceChanged)
        OnDeviceChanged(*this);
}

void tAudioOutputApi::SetVolume(std::uint16_t volume)
{
    m_volume = std::min(volume, kMaxVolume);
}

std::uint16_t tAudioOutputApi::GetVolume() const
{
    return m_volume;
}

void tAudioOutputApi::SetBufferSize(int frames)
{
    Stop();
    {
        std::lock_guard guard(m_lock);
        m_bufferSize = std::max(1, frames);
        // Sized here, with the stream stopped, so MixSynths need not allocate while sound is
        // playing unless the device asks for more frames.
        m_workLeft.assign(m_bufferSize, 0);
        m_workRight.assign(m_bufferSize, 0);
    }
    Start();
}

std::shared_ptr<tSoundObject> tAudioOutputApi::GetCachedSound(const std::string& fileName)
{
    if (fileName.empty())
        return nullptr;
    {
        std::lock_guard guard(m_lock);
        for (const auto& entry : m_cache)
            if (entry.name == fileName)
                return entry.sound;
    }
    // Decoding happens outside the lock so the render thread keeps mixing.
    tMemoryStream file;
    if (!file.LoadFromFile(fileName)) {
        m_lastError = "Cannot open file " + fileName;
        return nullptr;
    }
    auto sound = std::make_shared<tSoundObject>();
    WavFile::ReadWav(file, *sound);
    std::lock_guard guard(m_lock);
    // Another caller may have loaded the same file while the lock was free; its copy wins and this
    // one is dropped.
    for (const auto& entry : m_cache)
        if (entry.name == fileName)
            return entry.sound;
    m_cache.push_back({fileName, sound});
    return sound;
}

tPlaylistItem tAudioOutputApi::PlaySoundFile(const std::string& fileName, bool freeWhenDone)
{
    auto sound = GetCachedSound(fileName);
    if (!sound)
        return nullptr;
    return Append(std::move(sound), freeWhenDone);
}

tPlaylistItem tAudioOutputApi::PlaySoundStream(tStream& floats, bool freeWhenDone)
{
    auto sound = std::make_shared<tSoundObject>();
    WavFile::ReadFloatStream(floats, *sound);
    // Makes RemovePlaylistItem drop the sound from the cache too, where a sound from a file would
    // stay for the next use.
    sound->temporary = true;
    std::lock_guard guard(m_lock);
    m_cache.push_back({"[Stream]", sound});
    return Append(std::move(sound), freeWhenDone);
}

tPlaylistItem tAudioOutputApi::PlaySound(std::shared_ptr<tSoundObject> sound, bool freeWhenDone)
{
    if (!sound)
        return nullptr;
    return Append(std::move(sound), freeWhenDone);
}

tPlaylistItem tAudioOutputApi::Append(std::shared_ptr<tSoundObject> sound, bool freeWhenDone)
{
    auto item = std::make_shared<tPlaylistObject>();
    item->freeWhenDone = freeWhenDone;
    item->sound = std::move(sound);
    std::lock_guard guard(m_lock);
    m_playlist.push_back(item);
    NoteSilence();
    return item;
}

void tAudioOutputApi::RemovePlaylistItem(const tPlaylistObject* item)
{
    std::lock_guard guard(m_lock);
    const auto it = std::find_if(m_playlist.begin(), m_playlist.end(),
                                 [item](const tPlaylistItem& p) { return p.get() == item; });
    if (it == m_playlist.end())
        return;
    tPlaylistItem held = *it;
    if (held->sound && held->sound->temporary) {
        // By identity: several streams share the name "[Stream]".
        std::erase_if(m_cache, [&held](const tCacheEntry& e) { return e.sound == held->sound; });
        held->sound.reset();
    }
    // A detached item lives on in the caller's reference; the list's own
    // reference is all that freeing means here.
    m_playlist.erase(it);
    NoteSilence();
}

void tAudioOutputApi::StopAllSounds()
{
    std::lock_guard guard(m_lock);
    // One at a time, so temporary sounds leave the cache as well; sounds from files stay in it.
    while (!m_playlist.empty())
        RemovePlaylistItem(m_playlist.back().get());
}

void tAudioOutputApi::ClearPlaylistAndCache()
{
    std::lock_guard guard(m_lock);
    m_playlist.clear();
    m_cache.clear();
    NoteSilence();
}

void tAudioOutputApi::SelectOutputDeviceByName(const std::string& name)
{
    if (!name.empty() && name == m_selectedName)
        return;
    std::vector<tOutputDevice> devices;
    ListDevices(devices);
    if (devices.empty())
        return;
    auto chosen = std::find_if(devices.begin(), devices.end(), [&name](const tOutputDevice& d) { return d.name == name; });
    if (chosen == devices.end())
        chosen = devices.begin();
    // The name actually chosen is kept: if a missing name fell back to the first device, asking
    // for it again searches anew.
    m_selectedName = chosen->name;
    SetDevice(chosen->id);
}

void tAudioOutputApi::AddSynth(_fluid_synth_t* synth)
{
    std::lock_guard guard(m_lock);
    // A synth listed twice would be rendered twice per buffer and so run at double speed.
    if (synth && std::find(m_synths.begin(), m_synths.end(), synth) == m_synths.end())
        m_synths.push_back(synth);
    NoteSilence();
}

void tAudioOutputApi::RemoveSynth(_fluid_synth_t* synth)
{
    std::lock_guard guard(m_lock);
    // Mixing holds the same lock, so once this returns the mixer no longer uses the synth.
    std::erase(m_synths, synth);
    NoteSilence();
}

void tAudioOutputApi::Render(std::int16_t* buffer, int frames, int channels)
{
    if (!buffer || frames <= 0 || channels <= 0)
        return;
    if (m_silent.load(std::memory_order_acquire)) {
        std::fill_n(buffer, static_cast<std::size_t>(frames) * channels, std::int16_t{0});
        return;
    }
    // The audio thread must not wait, so a list change at the wrong moment costs a buffer of
    // silence; playlist positions stand still meanwhile.
    std::unique_lock guard(m_lock, std::try_to_lock);
    if (m_shuttingDown || !guard.owns_lock()) {
        std::fill_n(buffer, static_cast<std::size_t>(frames) * channels, std::int16_t{0});
        return;
    }
    MixOutputBuffer(buffer, frames, channels);
}

void tAudioOutputApi::MixSynths(std::int16_t* buffer, int frames, int channels, double gain)
{
    if (m_workLeft.size() < static_cast<std::size_t>(frames)) {
        m_workLeft.resize(frames);
        m_workRight.resize(frames);
    }
    // The buffer arrives with unknown contents, so the first synth overwrites it and the later
    // ones add to it.
    bool first = true;
    for (auto* synth : m_synths) {
        fluid_synth_write_s16(synth, frames, m_workLeft.data(), 0, 1, m_workRight.data(), 0, 1);
        for (int f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c) {
                // Channels past the second repeat the right one.
                const auto& work = c == 0 ? m_workLeft : m_workRight;
                const double value = std::nearbyint(gain * work[f]);
                auto& out = buffer[static_cast<std::size_t>(f) * channels + c];
                out = first ? Saturate(value) : Saturate(out + value);
            }
        first = false;
    }
}

void tAudioOutputApi::MixOutputBuffer(std::int16_t* buffer, int frames, int channels)
{
    const double level = m_volume / 100.0;
    // The volume counts squared: 50 gives 0.5 x 0.5 = 0.25, and 100 gives 1.
    const double gain = level * level;
    const bool synths = !m_synths.empty();
    if (synths)
        MixSynths(buffer, frames, channels, gain);
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            auto& out = buffer[static_cast<std::size_t>(f) * channels + c];
            // Without a synth nothing has written the buffer yet, so its contents must not be
            // added.
            double sum = synths ? out : 0.0;
            // Backwards, because RemovePlaylistItem erases from the list and only moves entries
            // already visited.
            for (std::size_t i = m_playlist.size(); i-- > 0;) {
                tPlaylistObject& item = *m_playlist[i];
                if (!item.active)
                    continue;
                const tSoundObject* sound = item.sound.get();
                if (!sound || item.position >= sound->Frames()) {
                    RemovePlaylistItem(&item);
                    continue;
                }
                // A mono sound feeds every output channel; a stereo one repeats its right channel
                // past the second.
                const std::size_t channel = std::min<std::size_t>(c, sound->channels.size() - 1);
                const double w = item.volume;
                // The item's own volume counts squared as well: at volume 50 and w = 0.5, a sample
                // of 8000 adds 8000 x 0.25 x 0.25 = 500.
                sum += std::nearbyint(sound->channels[channel][item.position] * gain * w * w);
            }
            out = Saturate(sum);
        }
        // Moved on after all channels of the frame, so they read the same position; inactive items
        // keep their place.
        for (const auto& item : m_playlist)
            if (item->active)
                ++item->position;
    }
}

std::size_t tAudioOutputApi::PlaylistCount() const
{
    std::lock_guard guard(m_lock);
    return m_playlist.size();
}

std::size_t tAudioOutputApi::CacheCount() const
{
    std::lock_guard guard(m_lock);
    return m_cache.size();
}

tAudioOutputApiDevice::~tAudioOutputApiDevice()
{
    BeginShutdown();
    // Stopped here because the base destructor can no longer reach this Stop, and the call-back
    // must not outlive the mixer.
    Stop();
}

void tAudioOutputApiDevice::Start()
{
    if (m_stream)
        return;
    AudioDevice::tStreamFormat format;
    format.sampleRate = 44100;
    format.channels = 2;
    format.framesPerBuffer = BufferSize();
    auto stream = AudioDevice::Backend().OpenOutput(
        Device(), format, [this](std::int16_t* buffer, int frames, int channels) { Render(buffer, frames, channels); });
    // m_stream is set only after a successful start, so a later Start can try again.
    if (!stream || !stream->Start())
        return;
    m_stream = std::move(stream);
}

void tAudioOutputApiDevice::Stop()
{
    if (!m_stream)
        return;
    m_stream->Stop();
    m_stream.reset();
}

void tAudioOutputApiDevice::ListDevices(std::vector<tOutputDevice>& list)
{
    list.clear();
    for (const auto& device : AudioDevice::Backend().ListDevices())
        if (device.outputChannels > 0)
            list.push_back({device.id, device.name});
}

bool tAudioOutputApiDevice::IsRunning() const
{
    return m_stream && m_stream->IsRunning();
}

tCXAudioOutput* AudioOutput()
{
    return g_output;
}

void SetAudioOutput(tCXAudioOutput* output)
{
    g_output = output;
}

namespace Audio {

std::string& RhythmSoundFileName()
{
    // Created at the first call, so its use doesn't depend on the order of static initialization.
    // Callers change the name through the reference.
    static std::string name;
    return name;
}

}  // namespace Audio
