#pragma once

// The microphone input: 44.1 kHz mono 16-bit capture in buffers of 2048
// frames, a ring of the last four buffers, the level of every buffer and,
// by mode, clap onsets or the announcement of a buffer for pitch analysis.
// Results reach AudioNotifyWnd as posted messages 1281 to 1283.
//
// Threads: the device thread writes the ring, measures, detects onsets and
// posts; the main thread starts, stops and copies ring entries named by
// message 1281 (CopyRingEntry). A ring entry is only touched under the ring
// lock, and each carries the time it was announced with, so a reader that
// comes after the entry was overwritten gets false, never a mixed buffer.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/pitchanalysis.h"
#include "platform/audiodevice.h"
#include "platform/messages.h"

constexpr unsigned WM_MICPITCH = 1281;   // wParam ring index, lParam buffer time (ms)
constexpr unsigned WM_MICCLAP = 1282;    // wParam 1000, lParam onset time (ms)
constexpr unsigned WM_MICLEVEL = 1283;   // wParam 0, lParam level; -1000 when input stops

constexpr int kMicSampleRate = 44100;
constexpr int kMicBufferFrames = 2048;
constexpr int kMicRingSize = 4;
constexpr int kMicLevelStopped = -1000;
constexpr double kMicBufferMs = 46.4399;   // 2048 frames at 44100 Hz

using tMicBuffer = std::array<std::int16_t, kMicBufferFrames>;

// Clap onsets: spectral energy of 256-frame blocks against the quietest
// block seen since the last reset.
class tAudioRhythmDetect {
public:
    static constexpr int kBlockFrames = 256;
    static constexpr int kBlocks = kMicBufferFrames / kBlockFrames;
    static constexpr std::array<int, 7> kSensitivities = {4, 10, 25, 50, 100, 180, 260};
    using tOnsetTimes = std::array<std::int32_t, kBlocks>;

    tAudioRhythmDetect() { Reset(); }

    // Threshold from the table; an index above 6 counts as 6, below 0 as 0.
    void SetSensitivity(int index);
    int Threshold() const { return m_threshold; }
    // Armed, quiet count 0, minimum 65535.
    void Reset();
    bool Armed() const { return m_armed; }

    // Detects onsets in a buffer taken at time t (ms); writes their times to
    // times and returns how many. Allocation-free. A rise counts as a clap
    // once the energy of two blocks has fallen back to a quarter within
    // kDecayBlocks blocks; a sound that holds (a sung or played tone) is no
    // clap. So an onset near a buffer's end is reported with the next
    // buffer, at its own time.
    int DetectOnsets(const std::int16_t* buffer, std::int32_t t, tOnsetTimes& times);
    // Blocks after the rise within which a clap has died down (about 46 ms).
    static constexpr int kDecayBlocks = 8;
    // The energy of one 256-frame block (bins 5 to 120, shifted right by 14).
    int BlockEnergy(const std::int16_t* block);

    // How much older a clap is than the time of the buffer that shows it:
    // how old the buffer's first frame was when the device handed the buffer
    // on. The input sets it from the device's report as buffers arrive; 71
    // is the usual figure for a device that reports nothing.
    static constexpr int kDefaultOnsetLatencyMs = 71;
    int onsetLatencyMs = kDefaultOnsetLatencyMs;
    // The value for the age a device reports for a buffer's first frame
    // (negative: none reported); never less than a buffer's length.
    static int OnsetLatencyFor(double deviceLatencyMs);

private:
    std::array<double, 2 * kBlockFrames> m_work{};   // interleaved re, im
    std::array<double, kBlockFrames / 2 + 1> m_magnitudes{};
    bool m_armed = true;
    int m_threshold = 100;
    int m_quietCount = 0;
    int m_minimum = 65535;
    // The rise waiting to die down: its time, the highest energy of two
    // blocks since, and the blocks it has waited (-1: none waiting).
    std::int32_t m_riseTime = 0;
    int m_risePeak = 0;
    int m_riseAge = -1;
    int m_previousEnergy = 0;   // of the block before
};

// In-place radix-2 FFT of 256 complex values (interleaved re, im) already in
// bit-reversed order.
void Fft256(std::array<double, 512>& data);
std::uint8_t BitReverse(std::uint8_t value);

struct tInputDevice {
    int id = 0;
    std::string name;
};

// Mode and device choice, ring and flags; ProcessBuffer and SetDevice belong
// to the subclasses.
class tAudioInputApi {
public:
    tAudioInputApi();
    virtual ~tAudioInputApi();
    tAudioInputApi(const tAudioInputApi&) = delete;
    tAudioInputApi& operator=(const tAudioInputApi&) = delete;

    // 0 off, 1 claps, 2 pitch per block, 3 pitch by majority.
    virtual void SetMode(std::uint8_t mode);
    // Runs on the device thread for the entry just filled at RingIndex();
    // false when nothing was done.
    virtual bool ProcessBuffer() = 0;
    virtual void Open();
    // Opens the device for capture; false when it has no input.
    virtual bool SetDevice(int deviceId) = 0;
    // Opens and selects the device when needed, then captures in mode.
    virtual void Start(std::uint8_t mode);
    virtual void Stop();
    virtual void NextRingSlot();
    virtual void ListDevices(std::vector<tInputDevice>& list) { list.clear(); }
    virtual void Close();

    // Main thread: stops and closes, stores the name and its device, and
    // restarts with the same owner and mode when the input was running.
    void SelectDeviceByName(const std::string& name);

    // Main thread: copies the ring entry announced with time; false when it
    // was overwritten since (or the input closed).
    bool CopyRingEntry(int index, std::int32_t time, std::int16_t* out) const;

    // 100 x log10(mean |sample| x 100 / 32767), rounded; 0 for silence.
    static int BufferLevel(const std::int16_t* samples, int count = kMicBufferFrames);

    std::uint8_t Mode() const { return m_mode; }
    bool IsOpen() const { return m_open; }
    bool IsRunning() const { return m_running; }
    bool DeviceOpen() const { return m_deviceOpen; }
    int DeviceId() const { return m_deviceId; }
    const std::string& DeviceName() const { return m_deviceName; }
    int RingIndex() const { return m_ringIndex; }

    // Shown when a name is selected but no input device exists; the
    // language loader replaces it.
    std::string noDevicesText = "xNo audio input device was found.";

protected:
    // The subclass's own capture start and stop.
    virtual void StartAudioInput() = 0;

    // Device thread: the slot being filled; call under RingLock().
    std::int16_t* WriteSlot() { return m_ring[m_ringIndex].samples.data(); }
    void InvalidateSlot(int index);
    void InvalidateRing();
    void AnnounceSlot(std::int32_t time);
    const tMicBuffer& CurrentSlot() const { return m_ring[m_ringIndex].samples; }
    std::mutex& RingLock() const { return m_ringLock; }

    std::atomic<std::uint8_t> m_mode{0};
    int m_deviceId = -1;
    std::string m_deviceName;
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_running{false};
    std::atomic<int> m_ringIndex{0};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_deviceOpen{false};
    double m_bufferTime = 0.0;   // device thread while running

private:
    struct tRingEntry {
        tMicBuffer samples{};
        std::int32_t time = 0;
        bool valid = false;
    };
    mutable std::mutex m_ringLock;
    std::array<tRingEntry, kMicRingSize> m_ring{};
};

// Adds the detectors and the per-buffer processing.
class tAudioInputProcess : public tAudioInputApi {
public:
    tAudioInputProcess();
    ~tAudioInputProcess() override;

    void SetMode(std::uint8_t mode) override;
    bool ProcessBuffer() override { return ProcessInputBuffer(); }
    bool ProcessInputBuffer();

    tAudioPitchDetect& PitchDetect() { return m_pitchDetect; }
    tAudioRhythmDetect& RhythmDetect() { return m_rhythmDetect; }

protected:
    // Start of capture: buffer time 0, both detectors reset.
    void ResetForStart();

private:
    tAudioPitchDetect m_pitchDetect;
    tAudioRhythmDetect m_rhythmDetect;
    tAudioRhythmDetect::tOnsetTimes m_onsets{};
};

// Capture through the audio-device layer (PortAudio, or the WAV-file
// backend in tests).
class tAudioInput final : public tAudioInputProcess {
public:
    // backend: observer, null for AudioDevice::Backend() at each use.
    explicit tAudioInput(AudioDevice::IAudioBackend* backend = nullptr);
    ~tAudioInput() override;

    void Open() override;
    bool SetDevice(int deviceId) override;
    void Stop() override;
    void ListDevices(std::vector<tInputDevice>& list) override;
    void Close() override;

    std::uint64_t FrameCount() const { return m_frameCount; }
    // Where the pitch plug-in is loaded from; empty for the executable's folder.
    std::string pluginFolder;

protected:
    void StartAudioInput() override;

private:
    AudioDevice::IAudioBackend& Backend() const;
    // Device thread.
    void OnCapture(const float* samples, int frames, int channels);
    void StopStream();

    AudioDevice::IAudioBackend* m_backend;
    std::unique_ptr<AudioDevice::InputStream> m_stream;
    std::atomic<bool> m_accepting{false};
    std::atomic<std::uint64_t> m_frameCount{0};
    int m_fill = 0;   // frames in the slot being filled; device thread
};

// The receiver of messages 1281 to 1283 (the main window); any thread reads it.
extern std::atomic<Messages::IMessageReceiver*> AudioNotifyWnd;
// Owner of the running input: 0 none, 1..14 an exercise, 20 and 21 the
// microphone wizard, 22 the guitar tuner. Main thread.
extern std::uint8_t AudioInputMode;
// The program's input, created and owned by the start-up code.
extern tAudioInputApi* AudioInput;

namespace WaveIn {

// Starts AudioInput in mode; when it is open afterwards stores owner in
// AudioInputMode. Returns whether the input is open.
bool StartMicrophone(std::uint8_t owner, std::uint8_t mode);
// Stops the input when it has an owner, and clears the owner.
void StopMicrophone();

}  // namespace WaveIn

namespace AudioInputFiles {

// The first channel of a 16-bit 44.1 kHz WAV file, for the WAV-file input
// backend; false when the file cannot be read or is not such a file.
bool LoadWavSamples(const std::string& path, std::vector<std::int16_t>& samples);

}  // namespace AudioInputFiles
