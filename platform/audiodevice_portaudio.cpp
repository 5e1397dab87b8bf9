/*
 * Lists PortAudio's devices and opens 16-bit playback streams on them. OpenOutput checks the
 * device and its channel count, then hands back a stream that is open but not started; after
 * Start, PortAudio calls Callback whenever it needs samples.
 */
#include "platform/audiodevice.h"

#include <algorithm>

#include "platform/audiodevice_pa.h"

namespace AudioDevice {

namespace {

class tPortAudioOutput final : public tPortAudioStream {
public:
    explicit tPortAudioOutput(RenderCallback render) : m_render(std::move(render)) {}

    // Needs a device whose info is non-null, since the latency lookup dereferences it; OpenOutput
    // checks that first.
    bool Open(PaDeviceIndex device, const tStreamFormat& format)
    {
        m_channels = format.channels;
        const PaStreamParameters out =
            Params16(device, format.channels, Pa_GetDeviceInfo(device)->defaultLowOutputLatency);
        return OpenStream(nullptr, &out, format, &tPortAudioOutput::Callback);
    }

private:
    static int Callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* self)
    {
        auto* stream = static_cast<tPortAudioOutput*>(self);
        // Interleaved samples: 256 frames of 2 channels are 512 values. With no render function,
        // all of them must be zeroed, or the device would play whatever the buffer held.
        auto* samples = static_cast<std::int16_t*>(output);
        if (stream->m_render)
            stream->m_render(samples, static_cast<int>(frames), stream->m_channels);
        else
            std::fill_n(samples, frames * stream->m_channels, std::int16_t{0});
        return paContinue;
    }

    RenderCallback m_render;
    int m_channels = 2;
};

}  // namespace

PortAudioBackend::PortAudioBackend()
{
    m_initialised = Pa_Initialize() == paNoError;
}

PortAudioBackend::~PortAudioBackend()
{
    // Pa_Terminate may only balance a Pa_Initialize that succeeded.
    if (m_initialised)
        Pa_Terminate();
}

std::vector<tDeviceInfo> PortAudioBackend::ListDevices()
{
    std::vector<tDeviceInfo> list;
    if (!m_initialised)
        return list;
    // A negative count is an error code; the loop then runs zero times and the list stays empty.
    const PaDeviceIndex count = Pa_GetDeviceCount();
    for (PaDeviceIndex i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (!info || (info->maxOutputChannels <= 0 && info->maxInputChannels <= 0))
            continue;
        // Ids are the PortAudio index plus one, which keeps 0 free for the default device. Skipped
        // devices leave gaps, so an id is not a list position.
        list.push_back({i + 1, info->name ? info->name : "", info->maxOutputChannels, info->maxInputChannels});
    }
    return list;
}

std::unique_ptr<OutputStream> PortAudioBackend::OpenOutput(int deviceId, const tStreamFormat& format,
                                                           RenderCallback render)
{
    if (!m_initialised)
        return nullptr;
    // Id 4 opens index 3; zero or less takes the default, which is negative when there is none and
    // is refused below.
    const PaDeviceIndex device = deviceId > 0 ? deviceId - 1 : Pa_GetDefaultOutputDevice();
    if (device < 0 || device >= Pa_GetDeviceCount())
        return nullptr;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    if (!info || info->maxOutputChannels < format.channels)
        return nullptr;
    auto stream = std::make_unique<tPortAudioOutput>(std::move(render));
    if (!stream->Open(device, format))
        return nullptr;
    return stream;
}

}  // namespace AudioDevice
