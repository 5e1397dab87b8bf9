#pragma once

// The part of a PortAudio stream that capture and playback share: the handle,
// its life cycle and the 16-bit stream parameters. Only the PortAudio backend
// files include this.

#include <portaudio.h>

#include "platform/audiodevice.h"

namespace AudioDevice {

class tPortAudioStream : public IStream {
public:
    ~tPortAudioStream() override
    {
        if (m_stream) {
            Stop();
            Pa_CloseStream(m_stream);
        }
    }

    bool Start() override { return m_stream && Pa_StartStream(m_stream) == paNoError; }
    void Stop() override
    {
        if (m_stream && Pa_IsStreamActive(m_stream) == 1)
            Pa_StopStream(m_stream);
    }
    bool IsRunning() const override { return m_stream && Pa_IsStreamActive(m_stream) == 1; }

protected:
    // 16-bit interleaved parameters for one direction of a device.
    static PaStreamParameters Params16(PaDeviceIndex device, int channels, PaTime latency)
    {
        PaStreamParameters p{};
        p.device = device;
        p.channelCount = channels;
        p.sampleFormat = paInt16;
        p.suggestedLatency = latency;
        p.hostApiSpecificStreamInfo = nullptr;
        return p;
    }

    bool OpenStream(const PaStreamParameters* in, const PaStreamParameters* out, const tStreamFormat& format,
                    PaStreamCallback* callback)
    {
        return Pa_OpenStream(&m_stream, in, out, format.sampleRate, format.framesPerBuffer, paClipOff, callback,
                             this) == paNoError;
    }

    PaStream* m_stream = nullptr;
};

}  // namespace AudioDevice
