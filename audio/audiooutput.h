#pragma once

// The sound output: a cache of loaded sounds, a playlist of playing ones and
// the mixer that the audio device's render call-back runs. The main thread
// changes the playlist and the cache under the output lock; the render thread
// only tries the lock and plays silence when it is busy, so it never waits
// for the main thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/wavfile.h"
#include "core/streams.h"
#include "platform/audiodevice.h"

struct _fluid_synth_t;

// One playing instance of a sound. volume and active may be changed by the
// caller while it plays, without the lock.
struct tPlaylistObject {
    bool freeWhenDone = true;
    std::shared_ptr<tSoundObject> sound;
    std::atomic<bool> active{true};
    std::size_t position = 0;           // next frame; render thread only
    std::atomic<float> volume{1.0f};
};
using tPlaylistItem = std::shared_ptr<tPlaylistObject>;

struct tOutputDevice {
    int id = 0;
    std::string name;
};

class tAudioOutputApi {
public:
    tAudioOutputApi();
    virtual ~tAudioOutputApi();
    tAudioOutputApi(const tAudioOutputApi&) = delete;
    tAudioOutputApi& operator=(const tAudioOutputApi&) = delete;

    static constexpr int kDefaultBufferFrames = 256;
    static constexpr std::uint16_t kMaxVolume = 100;

    // Ignored for a negative device; restarts the output on it and fires
    // OnDeviceChanged when it differs from before. Main thread.
    virtual void SetDevice(int device);
    // Master volume 0..100 (larger values are taken as 100); any thread.
    virtual void SetVolume(std::uint16_t volume);
    virtual std::uint16_t GetVolume() const;
    // Restarts the output with blocks of frames (at least 1).
    virtual void SetBufferSize(int frames);
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // Devices that have output channels.
    virtual void ListDevices(std::vector<tOutputDevice>& list) = 0;
    void SetDoubleBufferSize(int frames) { SetBufferSize(2 * frames); }

    // The sound of the file, loaded on first use (outside the lock) and
    // cached; nullptr for an empty name or a file that cannot be read
    // (LastError tells which), and nothing is cached then.
    std::shared_ptr<tSoundObject> GetCachedSound(const std::string& fileName);
    // Appends a playlist item; nullptr when there is no sound.
    tPlaylistItem PlaySoundFile(const std::string& fileName, bool freeWhenDone);
    // Plays a stream of floats as a temporary sound cached as "[Stream]".
    tPlaylistItem PlaySoundStream(tStream& floats, bool freeWhenDone);
    tPlaylistItem PlaySound(std::shared_ptr<tSoundObject> sound, bool freeWhenDone);
    // Takes the item out of the playlist; its temporary sound leaves the
    // cache. The caller's reference stays valid.
    void RemovePlaylistItem(const tPlaylistObject* item);
    void StopAllSounds();
    void ClearPlaylistAndCache();

    // Chooses the named output device, else the first one, and remembers
    // the name of the device chosen. Nothing happens without devices.
    void SelectOutputDeviceByName(const std::string& name);
    const std::string& SelectedDeviceName() const { return m_selectedName; }
    int Device() const { return m_device; }
    int BufferSize() const { return m_bufferSize; }

    // Synthesizers whose blocks are mixed in (non-interleaved stereo).
    void AddSynth(_fluid_synth_t* synth);
    void RemoveSynth(_fluid_synth_t* synth);

    std::function<void(tAudioOutputApi& sender)> OnDeviceChanged;

    // The render call-back: mixes when the lock is free, else silence.
    void Render(std::int16_t* buffer, int frames, int channels);
    // Mixes the playlist and synthesizers into frames x channels interleaved
    // samples, saturating at the 16-bit limits. Caller holds the lock.
    void MixOutputBuffer(std::int16_t* buffer, int frames, int channels);

    std::size_t PlaylistCount() const;
    std::size_t CacheCount() const;
    const std::string& LastError() const { return m_lastError; }

protected:
    // Derived destructors call this first, while Stop still works.
    void BeginShutdown() { m_shuttingDown = true; }

    mutable std::recursive_mutex m_lock;

private:
    struct tCacheEntry {
        std::string name;
        std::shared_ptr<tSoundObject> sound;
    };
    tPlaylistItem Append(std::shared_ptr<tSoundObject> sound, bool freeWhenDone);
    void MixSynths(std::int16_t* buffer, int frames, int channels, double gain);
    // Caller holds the lock, after a change of the playlist or synthesizers.
    void NoteSilence() { m_silent.store(m_playlist.empty() && m_synths.empty(), std::memory_order_release); }

    std::vector<tCacheEntry> m_cache;
    std::vector<tPlaylistItem> m_playlist;
    std::vector<_fluid_synth_t*> m_synths;
    std::atomic<std::uint16_t> m_volume{kMaxVolume};
    int m_device = 0;   // 0 = the system's default device
    std::string m_selectedName;
    int m_bufferSize = kDefaultBufferFrames;
    std::vector<std::int16_t> m_workLeft;
    std::vector<std::int16_t> m_workRight;
    std::atomic<bool> m_shuttingDown{false};
    // Nothing to mix: the render call-back writes silence without the lock.
    std::atomic<bool> m_silent{true};
    std::string m_lastError;
};

// Output through the platform's audio-device layer.
class tAudioOutputApiDevice : public tAudioOutputApi {
public:
    tAudioOutputApiDevice() = default;
    ~tAudioOutputApiDevice() override;

    // 44100 Hz, stereo, 16-bit, BufferSize() frames per call-back. Without a
    // device nothing starts and the playlist does not advance.
    void Start() override;
    void Stop() override;
    void ListDevices(std::vector<tOutputDevice>& list) override;
    bool IsRunning() const;

private:
    std::unique_ptr<AudioDevice::OutputStream> m_stream;
};

class tCXAudioOutput : public tAudioOutputApiDevice {
public:
    static std::unique_ptr<tCXAudioOutput> Create() { return std::make_unique<tCXAudioOutput>(); }
};

// The program's output, set at start-up; nullptr before.
tCXAudioOutput* AudioOutput();
void SetAudioOutput(tCXAudioOutput* output);   // the caller keeps ownership

namespace Audio {
// The rhythm sample's file name, set by the rhythm services before they load it.
std::string& RhythmSoundFileName();
}  // namespace Audio
