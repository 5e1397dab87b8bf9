/*
 * Feeds 16-bit mono samples to a capture call-back in fixed-size blocks, from a stream's own
 * thread or from Pump on the caller's. A stream copies samples, pace and clock from the backend
 * when it is opened. Start enters the stream as the backend's running one, which is how
 * AppendSamples, Pump and WaitUntilFed find it, and Stop joins the thread before clearing that
 * entry. The backend's m_lock guards the entry and the stream's samples, and is free while the
 * call-back runs.
 */
#include "platform/wavinput.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace AudioDevice {

class WavInputBackend::tWavStream final : public IStream {
public:
    // Zero or negative format values fall back to 44100 Hz, one channel and 2048 frames, so the
    // block is never empty and the rate can be divided by.
    tWavStream(WavInputBackend& owner, const tStreamFormat& format, CaptureCallback capture)
        : m_owner(owner),
          m_samples(owner.m_samples),
          m_pace(owner.m_pace),
          m_clock(owner.m_clock),
          m_rate(format.sampleRate > 0 ? format.sampleRate : 44100),
          m_channels(format.channels > 0 ? format.channels : 1),
          m_frames(format.framesPerBuffer > 0 ? format.framesPerBuffer : 2048),
          m_capture(std::move(capture)),
          m_block(static_cast<std::size_t>(m_frames) * m_channels)
    {
    }
    // Stop uses the owner's lock, so the backend must outlive its streams.
    ~tWavStream() override { Stop(); }

    bool Start() override
    {
        // Assigning a new thread over one still joinable would end the process.
        if (m_running)
            return true;
        // Allows a start after Stop; m_next is kept, so feeding goes on where it ended.
        m_stopRequest = false;
        m_running = true;
        {
            std::lock_guard guard(m_owner.m_lock);
            m_owner.m_running = this;
        }
        if (m_pace != tWavInputPace::Manual)
            m_thread = std::thread([this] { Run(); });
        return true;
    }

    void Stop() override
    {
        // The flag comes first so that Run leaves its loop. The join must happen without m_lock,
        // which Run still needs, and never on the feeding thread itself, so a threaded stream's
        // call-back must not call Stop.
        m_stopRequest = true;
        if (m_thread.joinable())
            m_thread.join();
        std::lock_guard guard(m_owner.m_lock);
        // Another stream may have started since; its entry must stay.
        if (m_owner.m_running == this)
            m_owner.m_running = nullptr;
        m_running = false;
        m_owner.m_fedChanged.notify_all();
    }

    bool IsRunning() const override { return m_running; }
    // Samples of a file reach the call-back as they are fed.
    double InputLatencyMs() const override { return 0.0; }

    // Feeds the next block; false when all samples were fed.
    bool FeedOne()
    {
        // Done takes and releases the lock itself, because std::mutex cannot be locked twice by
        // one thread.
        if (Done())
            return false;
        if (m_pace == tWavInputPace::Fast && m_clock != nullptr)
            AdvanceClock();
        {
            std::lock_guard guard(m_owner.m_lock);
            for (int f = 0; f < m_frames; ++f) {
                const std::size_t at = m_next + f;
                // Maps -32768 to -1.0 and 32767 to just under 1.0. With 5000 samples and 2048
                // frames the third block starts at 4096 and holds 904 samples and 1144 zeros.
                const float v = at < m_samples.size() ? m_samples[at] / 32768.0f : 0.0f;
                for (int c = 0; c < m_channels; ++c)
                    m_block[static_cast<std::size_t>(f) * m_channels + c] = v;
            }
            m_next += m_frames;
        }
        ++m_fedBlocks;
        // Called without the lock, so the call-back may itself call AppendSamples.
        if (m_capture)
            m_capture(m_block.data(), m_frames, m_channels);
        return true;
    }

    bool Done() const
    {
        std::lock_guard guard(m_owner.m_lock);
        return m_next >= m_samples.size();
    }

    // Under the owner's lock.
    void Append(const std::vector<std::int16_t>& samples)
    {
        m_samples.insert(m_samples.end(), samples.begin(), samples.end());
        m_finished = false;
    }

private:
    // The clock reads what it would after the block's real duration; the
    // whole number of milliseconds is taken from the frame total, so the
    // rounding never adds up.
    void AdvanceClock()
    {
        if (m_fedBlocks == 0)
            m_clockStart = m_clock->NowMs();
        // At 44100 Hz and 2048 frames the clock stands 46, 93 and 139 ms after its start for the
        // first three blocks; adding a rounded 46 each time would give 138.
        const double elapsed = (m_fedBlocks + 1) * 1000.0 * m_frames / m_rate;
        m_clock->Set(m_clockStart + static_cast<std::uint32_t>(std::llround(elapsed)));
    }

    void Run()
    {
        const auto start = std::chrono::steady_clock::now();
        const auto period = std::chrono::duration<double>(static_cast<double>(m_frames) / m_rate);
        while (!m_stopRequest && FeedOne()) {
            if (m_pace == tWavInputPace::RealTime) {
                // Due times count from the fixed start, so late wake-ups do not add up. The first
                // block goes out at once, the second one period later.
                const auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             period * static_cast<double>(m_fedBlocks));
                // Short sleeps let a stop request end the wait early.
                while (!m_stopRequest && std::chrono::steady_clock::now() < due)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        std::lock_guard guard(m_owner.m_lock);
        // Set under the lock so that WaitUntilFed cannot miss the change between its test and its
        // wait.
        m_finished = true;
        m_owner.m_fedChanged.notify_all();
    }

public:
    // Only Run sets it to true, so a Manual stream never does.
    bool m_finished = false;   // guarded by the owner's lock

private:
    WavInputBackend& m_owner;
    std::vector<std::int16_t> m_samples;   // guarded by the owner's lock
    const tWavInputPace m_pace;
    ManualClock* const m_clock;
    const int m_rate;
    const int m_channels;
    const int m_frames;
    CaptureCallback m_capture;
    // Sized from m_frames and m_channels, so it must stay declared after them.
    std::vector<float> m_block;
    std::size_t m_next = 0;
    std::uint64_t m_fedBlocks = 0;
    std::uint32_t m_clockStart = 0;
    std::atomic<bool> m_stopRequest{false};
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

WavInputBackend::WavInputBackend()
{
    devices.push_back({1, "WAV file input", 0, 1});
}

WavInputBackend::~WavInputBackend() = default;

void WavInputBackend::SetSamples(std::vector<std::int16_t> samples)
{
    m_samples = std::move(samples);
}

void WavInputBackend::AppendSamples(const std::vector<std::int16_t>& samples)
{
    std::lock_guard guard(m_lock);
    // These samples go to the running stream's copy alone; streams opened later do not get them.
    if (m_running != nullptr) {
        m_running->Append(samples);
        return;
    }
    m_samples.insert(m_samples.end(), samples.begin(), samples.end());
}

void WavInputBackend::SetPace(tWavInputPace pace, ManualClock* clock)
{
    m_pace = pace;
    m_clock = clock;
}

std::unique_ptr<InputStream> WavInputBackend::OpenInput(int deviceId, const tStreamFormat& format,
                                                        CaptureCallback capture)
{
    // Noted before the lookup, so refused ids are listed too.
    openedDevices.push_back(deviceId);
    const auto known = std::find_if(devices.begin(), devices.end(), [deviceId](const tDeviceInfo& d) {
        return d.inputChannels > 0 && (deviceId == 0 || d.id == deviceId);
    });
    if (known == devices.end())
        return nullptr;
    return std::make_unique<tWavStream>(*this, format, std::move(capture));
}

int WavInputBackend::Pump(int buffers)
{
    tWavStream* stream = nullptr;
    {
        std::lock_guard guard(m_lock);
        stream = m_running;
    }
    // Manual streams have no thread; Stop runs on this same thread, so the
    // stream cannot go away while it feeds.
    if (stream == nullptr || m_pace != tWavInputPace::Manual)
        return 0;
    int fed = 0;
    // The count is tested first, so no block beyond the requested number is fed.
    while (fed < buffers && stream->FeedOne())
        ++fed;
    return fed;
}

bool WavInputBackend::WaitUntilFed(int timeoutMs)
{
    std::unique_lock guard(m_lock);
    // No running stream counts as fed, so the wait then ends at once with true.
    return m_fedChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                 [this] { return m_running == nullptr || m_running->m_finished; });
}

}  // namespace AudioDevice
