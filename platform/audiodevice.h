#pragma once

// The program's sound-card layer: device lists and streams that pull or push
// interleaved blocks through a call-back on the device's own thread. The
// PortAudio backend talks to ALSA, PulseAudio or JACK; the null backend has
// no device thread and renders when a test (or a machine without sound)
// asks it to. Output and input streams share the device list and the stream
// format; input backends (microphone, WAV file) implement OpenInput.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace AudioDevice {

// One device as the backend lists it. id 0 never appears in a list: it
// stands for the system's default device when opening.
struct tDeviceInfo {
    int id = 0;
    std::string name;
    int outputChannels = 0;
    int inputChannels = 0;
};

struct tStreamFormat {
    int sampleRate = 44100;
    int channels = 2;
    int framesPerBuffer = 256;
};

// Fills frames x channels interleaved 16-bit samples. Runs on the device's
// thread; it must not block and must write every sample it is given.
using RenderCallback = std::function<void(std::int16_t* buffer, int frames, int channels)>;
// Receives frames x channels interleaved float samples (-1..1) on the
// device's thread.
using CaptureCallback = std::function<void(const float* samples, int frames, int channels)>;

class IStream {
public:
    virtual ~IStream() = default;
    // Start and Stop run on the main thread; Stop returns after the last
    // call-back has finished.
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
    // How old the first sample of a capture call-back's buffer is when the
    // call-back gets it, in milliseconds, as the device reports it (the time
    // the buffer took to fill and the device's own delay); negative when it
    // reports nothing. After Start, on any thread.
    virtual double InputLatencyMs() const { return -1.0; }
};
using OutputStream = IStream;
using InputStream = IStream;

class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;
    virtual std::string Name() const = 0;
    // Every device with output or input channels; empty without sound system.
    virtual std::vector<tDeviceInfo> ListDevices() = 0;
    // Opens a stopped output stream on the device (0 = default); nullptr when
    // the device or the format cannot be opened.
    virtual std::unique_ptr<OutputStream> OpenOutput(int deviceId, const tStreamFormat& format, RenderCallback render) = 0;
    // Input streams; backends without capture answer nullptr.
    virtual std::unique_ptr<InputStream> OpenInput(int deviceId, const tStreamFormat& format, CaptureCallback capture)
    {
        return nullptr;
    }
};

// No device thread: Render pulls one block from the running output stream.
class NullBackend final : public IAudioBackend {
public:
    NullBackend();
    // The devices that ListDevices reports; one stereo output at creation.
    std::vector<tDeviceInfo> devices;
    // Every OpenOutput call's device id, in order.
    std::vector<int> openedDevices;

    std::string Name() const override { return "null"; }
    std::vector<tDeviceInfo> ListDevices() override { return devices; }
    std::unique_ptr<OutputStream> OpenOutput(int deviceId, const tStreamFormat& format, RenderCallback render) override;

    // Renders frames from the running output stream, interleaved; empty when
    // no stream runs. Any thread, one at a time.
    std::vector<std::int16_t> Render(int frames);
    bool HasRunningOutput() const;

private:
    class tNullStream;
    friend class tNullStream;
    mutable std::mutex m_lock;
    tNullStream* m_running = nullptr;   // guarded by m_lock
};

// PortAudio over whatever host APIs the library was built with. Devices are
// numbered PortAudio index + 1.
class PortAudioBackend final : public IAudioBackend {
public:
    PortAudioBackend();
    ~PortAudioBackend() override;
    PortAudioBackend(const PortAudioBackend&) = delete;
    PortAudioBackend& operator=(const PortAudioBackend&) = delete;

    bool Initialised() const { return m_initialised; }
    std::string Name() const override { return "portaudio"; }
    std::vector<tDeviceInfo> ListDevices() override;
    std::unique_ptr<OutputStream> OpenOutput(int deviceId, const tStreamFormat& format, RenderCallback render) override;
    // Capture in 16-bit, handed on as floats; 0 = the default input device.
    std::unique_ptr<InputStream> OpenInput(int deviceId, const tStreamFormat& format, CaptureCallback capture) override;

private:
    bool m_initialised = false;
};

// The program's own JACK client (platform/jackclient.h): one device per
// other client that has audio ports (the sound card, "system", first),
// numbered from 1. Sound output and the SoundFont synthesizer share the
// client's two output ports; a device change moves their connections. Blocks
// are resampled linearly when the server runs at another rate than the
// stream asks for.
class JackBackend final : public IAudioBackend {
public:
    std::string Name() const override { return "jack"; }
    std::vector<tDeviceInfo> ListDevices() override;
    std::unique_ptr<OutputStream> OpenOutput(int deviceId, const tStreamFormat& format, RenderCallback render) override;
    std::unique_ptr<InputStream> OpenInput(int deviceId, const tStreamFormat& format, CaptureCallback capture) override;
};

// The installed backend, created on first use: with $CANTORIX_AUDIO "null"
// the null backend; "portaudio" PortAudio; otherwise the JACK client when a
// JACK server runs (PortAudio is then not started, as it would register a
// JACK client of its own), else PortAudio, else the null backend.
IAudioBackend& Backend();

class ScopedAudioBackend {
public:
    explicit ScopedAudioBackend(IAudioBackend& backend);
    ~ScopedAudioBackend();
    ScopedAudioBackend(const ScopedAudioBackend&) = delete;
    ScopedAudioBackend& operator=(const ScopedAudioBackend&) = delete;

private:
    IAudioBackend* m_previous;
};

}  // namespace AudioDevice
