// PortAudio capture streams. The device delivers 16-bit samples, which are
// handed on as floats (sample / 32768), so a consumer that scales back by
// 32768 gets the device's integers unchanged.

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/audiodevice_pa.h"

namespace AudioDevice {

namespace {

class tPortAudioInput final : public tPortAudioStream {
public:
    explicit tPortAudioInput(CaptureCallback capture) : m_capture(std::move(capture)) {}

    bool Open(PaDeviceIndex device, const tStreamFormat& format)
    {
        m_channels = format.channels > 0 ? format.channels : 1;
        // Allocated here so that the device thread never allocates.
        m_floats.assign(static_cast<std::size_t>(format.framesPerBuffer > 0 ? format.framesPerBuffer : 2048) *
                            m_channels,
                        0.0f);
        const PaStreamParameters in = Params16(device, m_channels, Pa_GetDeviceInfo(device)->defaultLowInputLatency);
        return OpenStream(&in, nullptr, format, &tPortAudioInput::Callback);
    }

    // The host APIs count the stream's latency differently (ALSA with the
    // buffer, JACK without it), so the call-backs' own capture times are taken
    // once they come; until then the stream's figure, which is at least the
    // device's part.
    double InputLatencyMs() const override
    {
        const double measured = m_firstSampleAgeMs.load();
        if (measured >= 0)
            return measured;
        const PaStreamInfo* info = m_stream ? Pa_GetStreamInfo(m_stream) : nullptr;
        return info && info->inputLatency >= 0 ? info->inputLatency * 1000.0 : -1.0;
    }

private:
    // The age of the buffer's first sample by the host's clock, smoothed as
    // the input smooths its buffer times; times a host does not fill are left out.
    void NoteCaptureTime(const PaStreamCallbackTimeInfo* time)
    {
        if (time == nullptr || time->currentTime <= 0 || time->inputBufferAdcTime <= 0)
            return;
        const double age = (time->currentTime - time->inputBufferAdcTime) * 1000.0;
        if (age < 0 || age > 2000)
            return;
        const double before = m_firstSampleAgeMs.load();
        m_firstSampleAgeMs.store(before < 0 ? age : before * 0.8 + age * 0.2);
    }

    static int Callback(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                        PaStreamCallbackFlags, void* self)
    {
        auto* stream = static_cast<tPortAudioInput*>(self);
        stream->NoteCaptureTime(time);
        if (input == nullptr || !stream->m_capture)
            return paContinue;
        const auto* samples = static_cast<const std::int16_t*>(input);
        const std::size_t room = stream->m_floats.size() / stream->m_channels;
        // PortAudio may split or join blocks; pass them on in pieces that fit.
        unsigned long done = 0;
        while (done < frames) {
            const std::size_t n = std::min<std::size_t>(room, frames - done);
            for (std::size_t i = 0; i < n * stream->m_channels; ++i)
                stream->m_floats[i] = samples[done * stream->m_channels + i] / 32768.0f;
            stream->m_capture(stream->m_floats.data(), static_cast<int>(n), stream->m_channels);
            done += n;
        }
        return paContinue;
    }

    CaptureCallback m_capture;
    int m_channels = 1;
    std::vector<float> m_floats;
    std::atomic<double> m_firstSampleAgeMs{-1.0};
};

}  // namespace

std::unique_ptr<InputStream> PortAudioBackend::OpenInput(int deviceId, const tStreamFormat& format,
                                                         CaptureCallback capture)
{
    if (!m_initialised)
        return nullptr;
    const PaDeviceIndex device = deviceId > 0 ? deviceId - 1 : Pa_GetDefaultInputDevice();
    if (device < 0 || device >= Pa_GetDeviceCount())
        return nullptr;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    if (!info || info->maxInputChannels < (format.channels > 0 ? format.channels : 1))
        return nullptr;
    auto stream = std::make_unique<tPortAudioInput>(std::move(capture));
    if (!stream->Open(device, format))
        return nullptr;
    return stream;
}

}  // namespace AudioDevice
