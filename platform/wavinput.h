#pragma once

// An input backend that plays recorded samples (a WAV file's, read by the
// caller) into a capture stream, for microphone tests and machines without
// a sound card. It feeds in blocks of the stream's buffer size, in one of
// three paces:
//   RealTime  a thread of its own, one block per buffer duration;
//   Fast      a thread of its own, no waits; before each block it moves the
//             given test clock on by one buffer duration, so times derived
//             from the clock come out as if the device ran in real time;
//   Manual    no thread; the test calls Pump on its own thread.
// The last block is padded with silence. After the samples the stream stays
// running but delivers nothing.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audiodevice.h"
#include "platform/clock.h"

namespace AudioDevice {

enum class tWavInputPace { RealTime, Fast, Manual };

class WavInputBackend final : public IAudioBackend {
public:
    WavInputBackend();
    ~WavInputBackend() override;

    // ListDevices reports these; one mono input (id 1) at creation.
    std::vector<tDeviceInfo> devices;
    // Every OpenInput call's device id, in order.
    std::vector<int> openedDevices;

    // Mono samples fed by streams started from now on. Main thread.
    void SetSamples(std::vector<std::int16_t> samples);
    // Adds samples behind those the running stream has still to feed (in
    // the Manual pace a stream that had fed everything resumes with them);
    // without a running stream, behind the samples set for the next. Any
    // thread.
    void AppendSamples(const std::vector<std::int16_t>& samples);
    // clock: advanced in Fast pace (may be null); must outlive the streams.
    void SetPace(tWavInputPace pace, ManualClock* clock = nullptr);

    std::string Name() const override { return "wavfile"; }
    std::vector<tDeviceInfo> ListDevices() override { return devices; }
    std::unique_ptr<OutputStream> OpenOutput(int, const tStreamFormat&, RenderCallback) override { return nullptr; }
    // nullptr for a device id not in the list (0 takes the first input).
    std::unique_ptr<InputStream> OpenInput(int deviceId, const tStreamFormat& format, CaptureCallback capture) override;

    // Manual pace: feeds up to `buffers` blocks from the running stream on
    // the calling thread; returns how many were fed.
    int Pump(int buffers);
    // Fast and RealTime paces: waits until the running stream has fed all
    // its samples, or timeoutMs passed; true when it has.
    bool WaitUntilFed(int timeoutMs);

private:
    class tWavStream;
    friend class tWavStream;

    std::vector<std::int16_t> m_samples;
    tWavInputPace m_pace = tWavInputPace::Manual;
    ManualClock* m_clock = nullptr;

    std::mutex m_lock;
    std::condition_variable m_fedChanged;
    tWavStream* m_running = nullptr;   // guarded by m_lock
};

}  // namespace AudioDevice
