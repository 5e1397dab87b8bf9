// Sound output and capture on the program's JACK client.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audiodevice.h"
#include "platform/jackclient.h"

namespace AudioDevice {

namespace {

// Frames the render call-back is asked for at a time.
constexpr int kJackRenderChunk = 256;

// An id is a position in groups plus one, matching the numbers ListDevices gives; 0 takes the
// first group with ports in the wanted direction. The result points into groups, so the caller's
// vector must outlive it. A group found by id may still lack ports in that direction, which the
// callers check.
const Jack::tPortGroup* JackGroupFor(const std::vector<Jack::tPortGroup>& groups, int deviceId, bool playback)
{
    if (deviceId > 0)
        return deviceId <= static_cast<int>(groups.size()) ? &groups[static_cast<std::size_t>(deviceId - 1)] : nullptr;
    for (const auto& group : groups)
        if (!(playback ? group.playback : group.capture).empty())
            return &group;
    return nullptr;
}

// Pulls 16-bit blocks from the render call-back at the stream's rate and
// adds them to the client's ports at the server's.
class tJackOutput final : public IStream, public Jack::ISource {
public:
    tJackOutput(Jack::tClient& client, std::vector<std::string> playback, const tStreamFormat& format,
                RenderCallback render)
        : m_client(client), m_playback(std::move(playback)), m_rate(format.sampleRate > 0 ? format.sampleRate : 44100),
          m_channels(format.channels > 0 ? format.channels : 2), m_render(std::move(render)),
          m_block(static_cast<std::size_t>(kJackRenderChunk) * m_channels), m_held(2 * (kJackRenderChunk + 1))
    {
    }
    // The client holds a bare pointer to this source while it runs, so it has to be removed before
    // the members go.
    ~tJackOutput() override { Stop(); }

    bool Start() override
    {
        // A repeated Start must not add the source twice. When AddSource refuses, m_running stays
        // false and Stop has nothing to remove.
        if (m_running)
            return true;
        if (!m_client.Alive())
            return false;
        m_client.ConnectOutputs(m_playback);
        m_running = m_client.AddSource(this);
        return m_running;
    }
    void Stop() override
    {
        if (!m_running)
            return;
        m_client.RemoveSource(this);   // returns after the last Mix
        m_running = false;
    }
    bool IsRunning() const override { return m_running; }

    // Adds to both buffers and never clears them, so whatever other sources have mixed in is kept.
    // The server's rate is read anew on each call; when it equals the stream's or is not positive,
    // frames are passed on one to one, otherwise they are resampled through m_held.
    void Mix(float* left, float* right, int frames) override
    {
        if (!m_render)
            return;
        const int serverRate = m_client.SampleRate();
        if (serverRate == m_rate || serverRate <= 0) {
            for (int done = 0; done < frames;) {
                // m_block has room for one chunk only, so a longer request is cut up: 600 frames
                // are rendered as 256, 256 and 88.
                const int n = std::min(kJackRenderChunk, frames - done);
                RenderBlock(n);
                for (int f = 0; f < n; ++f) {
                    left[done + f] += Left(f);
                    right[done + f] += Right(f);
                }
                done += n;
            }
            return;
        }
        // Linear interpolation between the held frames; m_position is the
        // place of the next output frame among them.
        const double step = static_cast<double>(m_rate) / serverRate;
        for (int f = 0; f < frames; ++f) {
            auto i = static_cast<std::size_t>(m_position);
            // Interpolation reads frames i and i + 1, so both must be held. At the start nothing
            // is held and the first pass always refills.
            if (i + 1 >= m_heldFrames) {
                Refill(i);
                // Refill moved the held frames and m_position with them, so the old index no
                // longer fits.
                i = static_cast<std::size_t>(m_position);
            }
            const float t = static_cast<float>(m_position - static_cast<double>(i));
            left[f] += m_held[2 * i] + t * (m_held[2 * i + 2] - m_held[2 * i]);
            right[f] += m_held[2 * i + 1] + t * (m_held[2 * i + 3] - m_held[2 * i + 1]);
            m_position += step;
        }
    }

private:
    void RenderBlock(int frames) { m_render(m_block.data(), frames, m_channels); }
    float Left(int f) const { return m_block[static_cast<std::size_t>(f) * m_channels] / 32768.0f; }
    float Right(int f) const
    {
        // A mono stream plays its one channel on both sides; beyond two channels, only the first
        // two are heard.
        return m_block[static_cast<std::size_t>(f) * m_channels + (m_channels > 1 ? 1 : 0)] / 32768.0f;
    }
    // Keeps the frame at from (the left end of the next interpolation) and
    // appends one rendered chunk after it.
    void Refill(std::size_t from)
    {
        std::size_t kept = 0;
        // When the step has jumped past the last held frame there is nothing to keep, and the next
        // interpolation starts at the first new frame.
        if (from < m_heldFrames) {
            m_held[0] = m_held[2 * from];
            m_held[1] = m_held[2 * from + 1];
            kept = 1;
        }
        // Shifts the position by as much as the frames move. From 44100 to 48000 the step is
        // 0.91875; output frame 278 falls at 255.4125, where frame 256 is not yet held. Frame 255
        // moves to slot 0, the position becomes 0.4125 and the new chunk follows from slot 1.
        m_position -= static_cast<double>(from);
        RenderBlock(kJackRenderChunk);
        for (int f = 0; f < kJackRenderChunk; ++f) {
            m_held[2 * (kept + f)] = Left(f);
            m_held[2 * (kept + f) + 1] = Right(f);
        }
        // 256 after a refill that kept nothing, else 257, which is exactly the room the
        // constructor gives m_held.
        m_heldFrames = kept + kJackRenderChunk;
    }

    Jack::tClient& m_client;
    std::vector<std::string> m_playback;
    int m_rate;
    // Has to stay declared before m_block, whose size is computed from it: members are initialised
    // in declaration order.
    int m_channels;
    RenderCallback m_render;
    std::vector<std::int16_t> m_block;
    std::vector<float> m_held;   // interleaved stereo
    std::size_t m_heldFrames = 0;
    double m_position = 0;
    bool m_running = false;
};

// Hands captured sound on in blocks of the stream's size and rate,
// interleaved.
class tJackInput final : public IStream {
public:
    tJackInput(Jack::tClient& client, std::vector<std::string> capture, const tStreamFormat& format,
               CaptureCallback callback)
        : m_client(client), m_capture(std::move(capture)), m_rate(format.sampleRate > 0 ? format.sampleRate : 44100),
          m_channels(format.channels > 0 ? format.channels : 1),
          m_blockFrames(format.framesPerBuffer > 0 ? format.framesPerBuffer : 2048), m_callback(std::move(callback)),
          m_block(static_cast<std::size_t>(m_blockFrames) * m_channels), m_previous(m_channels, 0.0f)
    {
    }
    // The registered call-back captures this, so it must be removed before the object goes.
    ~tJackInput() override { Stop(); }

    bool Start() override
    {
        if (m_handle > 0)
            return true;
        if (!m_client.Alive())
            return false;
        // Reset ahead of AddCapture, because Receive uses these fields once it is registered. A
        // partly filled block from an earlier run is dropped here.
        m_fill = 0;
        m_position = 0;
        std::fill(m_previous.begin(), m_previous.end(), 0.0f);
        m_handle = m_client.AddCapture(m_capture, [this](const float* const* channels, int count, int frames) {
            Receive(channels, count, frames);
        });
        return m_handle > 0;
    }
    void Stop() override
    {
        if (m_handle <= 0)
            return;
        m_client.RemoveCapture(m_handle);
        m_handle = 0;
    }
    bool IsRunning() const override { return m_handle > 0; }
    double InputLatencyMs() const override
    {
        const int frames = m_client.CaptureLatencyFrames(m_handle);
        const int rate = m_client.SampleRate();
        // Frames at the server's rate, turned into milliseconds: 256 frames at 48000 give about
        // 5.33. A negative count or an unusable rate is reported as unknown.
        return frames >= 0 && rate > 0 ? 1000.0 * frames / rate : -1.0;
    }

private:
    void Receive(const float* const* channels, int count, int frames)
    {
        if (count <= 0 || !m_callback)
            return;
        auto sample = [&](int c, int f) {
            // Frame -1 reads the last frame of the previous call. A stream with more channels than
            // were captured repeats the last captured one, so a mono source fills both sides of a
            // stereo stream.
            return f < 0 ? m_previous[static_cast<std::size_t>(c)] : channels[std::min(c, count - 1)][f];
        };
        const int serverRate = m_client.SampleRate();
        if (serverRate == m_rate || serverRate <= 0) {
            for (int f = 0; f < frames; ++f)
                Put([&](int c) { return sample(c, f); });
            return;
        }
        // Output frames fall at m_position, m_position + step, ... in the
        // input, where -1 is the last frame of the previous call.
        const double step = static_cast<double>(serverRate) / m_rate;
        double t = m_position;
        // Stops before the last frame, because i + 1 must still lie in this buffer; the rest is
        // left for the next call.
        while (t < frames - 1) {
            // Floor and not a plain cast: a cast would turn -0.2 into 0 instead of -1 and miss the
            // saved frame.
            const int i = static_cast<int>(std::floor(t));
            const auto frac = static_cast<float>(t - i);
            Put([&](int c) { return sample(c, i) + frac * (sample(c, i + 1) - sample(c, i)); });
            t += step;
        }
        // Restates the next place relative to the coming buffer; it is never below -1. From 48000
        // to 44100 the step is about 1.0884: a first call of 256 frames ends at t = 255.782, so
        // the next starts at -0.218, between the saved frame and its frame 0.
        m_position = t - frames;
        for (int c = 0; c < m_channels; ++c)
            m_previous[static_cast<std::size_t>(c)] = sample(c, frames - 1);
    }

    // Collects one frame, limited to -1..1, and calls back only when a block is full. Block
    // borders are independent of the server's buffer size: one Receive may deliver several blocks
    // or none, and the remainder waits in m_block.
    template <typename Sample>
    void Put(Sample value)
    {
        for (int c = 0; c < m_channels; ++c)
            m_block[static_cast<std::size_t>(m_fill) * m_channels + c] = std::clamp(value(c), -1.0f, 1.0f);
        if (++m_fill == m_blockFrames) {
            m_callback(m_block.data(), m_blockFrames, m_channels);
            m_fill = 0;
        }
    }

    Jack::tClient& m_client;
    std::vector<std::string> m_capture;
    int m_rate;
    int m_channels;
    // Like m_channels, needed by the initialiser of m_block and therefore declared before it.
    int m_blockFrames;
    CaptureCallback m_callback;
    std::vector<float> m_block;
    std::vector<float> m_previous;
    int m_fill = 0;
    double m_position = 0;
    // Above 0 while capture is registered; this doubles as the running flag.
    int m_handle = 0;
};

}  // namespace

std::vector<tDeviceInfo> JackBackend::ListDevices()
{
    std::vector<tDeviceInfo> list;
    Jack::tClient* client = Jack::Client();
    if (!client)
        return list;
    // Ids follow the order of this list, and opening a device looks its id up in a newly read one.
    const auto groups = client->AudioPortGroups();
    for (std::size_t i = 0; i < groups.size(); ++i)
        list.push_back({static_cast<int>(i) + 1, groups[i].client, static_cast<int>(groups[i].playback.size()),
                        static_cast<int>(groups[i].capture.size())});
    // A server without ports of others: the output still runs, unwired.
    if (list.empty())
        list.push_back({1, "JACK", 2, 0});
    return list;
}

std::unique_ptr<OutputStream> JackBackend::OpenOutput(int deviceId, const tStreamFormat& format, RenderCallback render)
{
    Jack::tClient* client = Jack::Client();
    if (!client)
        return nullptr;
    const auto groups = client->AudioPortGroups();
    const Jack::tPortGroup* group = JackGroupFor(groups, deviceId, true);
    // An unknown id or a device without playback ports is refused, but only while other clients
    // have ports. With no groups at all, id 1 is the "JACK" entry that ListDevices makes up, and
    // it opens unwired.
    if (deviceId > 0 && !groups.empty() && (!group || group->playback.empty()))
        return nullptr;
    // Without any playback port the output still runs: a user may wire it.
    return std::make_unique<tJackOutput>(*client, group ? group->playback : std::vector<std::string>{}, format,
                                         std::move(render));
}

std::unique_ptr<InputStream> JackBackend::OpenInput(int deviceId, const tStreamFormat& format, CaptureCallback capture)
{
    Jack::tClient* client = Jack::Client();
    if (!client)
        return nullptr;
    const auto groups = client->AudioPortGroups();
    const Jack::tPortGroup* group = JackGroupFor(groups, deviceId, false);
    // Unlike output, capture without a port to read from is refused, for the default device too.
    if (!group || group->capture.empty())
        return nullptr;
    // The port names are copied into the stream, since groups ends with this call.
    return std::make_unique<tJackInput>(*client, group->capture, format, std::move(capture));
}

}  // namespace AudioDevice
