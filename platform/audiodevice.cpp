/*
 * Provides a sound backend that has no device thread, and picks the backend the whole program
 * uses. Starting a null stream registers it with its owner as the running one, and Render then
 * pulls a block from it on the caller's own thread. One mutex covers both registration and
 * rendering. Backend() prefers an override installed by a ScopedAudioBackend and otherwise falls
 * back to a default built once, on first use.
 */
#include "platform/audiodevice.h"

#include <cstdlib>
#include <cstring>

#include "platform/jackclient.h"

namespace AudioDevice {

class NullBackend::tNullStream final : public IStream {
public:
    tNullStream(NullBackend& owner, const tStreamFormat& format, RenderCallback render)
        : m_owner(owner), m_format(format), m_render(std::move(render))
    {
    }
    // Takes the owner's lock, so the backend must outlive its streams. The lock is not recursive:
    // a render call-back must not call Start, Stop or IsRunning here.
    ~tNullStream() override { Stop(); }

    bool Start() override
    {
        std::lock_guard guard(m_owner.m_lock);
        m_owner.m_running = this;
        return true;
    }
    void Stop() override
    {
        std::lock_guard guard(m_owner.m_lock);
        // A stream started later may have taken the place; stopping this one must not silence it.
        if (m_owner.m_running == this)
            m_owner.m_running = nullptr;
    }
    bool IsRunning() const override
    {
        std::lock_guard guard(m_owner.m_lock);
        return m_owner.m_running == this;
    }

    // Called with the owner's lock held, so Stop waits for it like a device
    // thread's last call-back.
    std::vector<std::int16_t> Pull(int frames)
    {
        const int channels = m_format.channels > 0 ? m_format.channels : 2;
        // Zero-filled, so a stream without a call-back yields silence.
        std::vector<std::int16_t> block(static_cast<std::size_t>(frames) * channels);
        if (m_render)
            m_render(block.data(), frames, channels);
        return block;
    }

private:
    NullBackend& m_owner;
    tStreamFormat m_format;
    RenderCallback m_render;
};

NullBackend::NullBackend()
{
    devices.push_back({1, "Null Output", 2, 0});
}

std::unique_ptr<OutputStream> NullBackend::OpenOutput(int deviceId, const tStreamFormat& format, RenderCallback render)
{
    openedDevices.push_back(deviceId);
    return std::make_unique<tNullStream>(*this, format, std::move(render));
}

std::vector<std::int16_t> NullBackend::Render(int frames)
{
    std::lock_guard guard(m_lock);
    if (!m_running || frames <= 0)
        return {};
    return m_running->Pull(frames);
}

bool NullBackend::HasRunningOutput() const
{
    std::lock_guard guard(m_lock);
    return m_running != nullptr;
}

namespace {

IAudioBackend* g_installed = nullptr;

IAudioBackend& DefaultBackend()
{
    // Runs once; later changes to the variable have no effect.
    static std::unique_ptr<IAudioBackend> backend = [] () -> std::unique_ptr<IAudioBackend> {
        const char* choice = std::getenv("CANTORIX_AUDIO");
        if (choice && std::strcmp(choice, "null") == 0)
            return std::make_unique<NullBackend>();
        const bool portAudioOnly = choice && std::strcmp(choice, "portaudio") == 0;
        if (!portAudioOnly && Jack::Client() != nullptr)
            return std::make_unique<JackBackend>();
        auto portAudio = std::make_unique<PortAudioBackend>();
        if (!portAudio->Initialised())
            return std::make_unique<NullBackend>();
        return portAudio;
    }();
    return *backend;
}

}  // namespace

IAudioBackend& Backend()
{
    return g_installed ? *g_installed : DefaultBackend();
}

ScopedAudioBackend::ScopedAudioBackend(IAudioBackend& backend) : m_previous(g_installed)
{
    // Scopes nest: each restores what it found, so they must end in reverse order.
    g_installed = &backend;
}

ScopedAudioBackend::~ScopedAudioBackend()
{
    g_installed = m_previous;
}

}  // namespace AudioDevice
