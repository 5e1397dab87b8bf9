/*
 * Turns microphone samples into 16-bit buffers in a small ring and reports on them by message.
 * OnCapture, on the device's thread, fills the current slot; ProcessInputBuffer then gives it a
 * smoothed time, announces it, posts its level and, by mode, clap onsets or a pitch message, and
 * moves to the next slot. Start opens, picks the device, sets the mode and starts the stream, in
 * that order. Stop lowers the flags before it halts the stream.
 */
#include "audio/audioinput.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "audio/wavfile.h"
#include "core/dialoghelpers.h"
#include "core/streams.h"
#include "platform/clock.h"
#include "platform/paths.h"

std::atomic<Messages::IMessageReceiver*> AudioNotifyWnd{nullptr};
std::uint8_t AudioInputMode = 0;
tAudioInputApi* AudioInput = nullptr;

namespace {

void Post(unsigned message, std::intptr_t wParam, std::intptr_t lParam)
{
    Messages::IMessageReceiver* window = AudioNotifyWnd.load();
    if (window != nullptr)
        (void)Messages::PostMessage(window, message, wParam, lParam);   // no window, nobody to tell
}

}  // namespace

// ---- FFT and onset detector

std::uint8_t BitReverse(std::uint8_t value)
{
    // Bit 0 swaps with bit 7, bit 1 with bit 6 and so on: 6 (bits 1 and 2) becomes 64 + 32 = 96.
    std::uint8_t result = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (value & (1u << bit))
            result |= static_cast<std::uint8_t>(0x80u >> bit);
    return result;
}

void Fft256(std::array<double, 512>& data)
{
    constexpr int n = 256;
    // Eight passes, span 1 to 128, each joining pairs of transforms into one of twice the length.
    // Nothing is scaled: a constant 1 gives 256 in bin 0.
    for (int span = 1; span < n; span *= 2) {
        // Twiddle factors by the recurrence w(k+1) = w(k) x e^(-i pi / span).
        const double theta = -M_PI / span;
        const double stepRe = std::cos(theta);
        const double stepIm = std::sin(theta);
        double wRe = 1.0;
        double wIm = 0.0;
        for (int k = 0; k < span; ++k) {
            for (int i = k; i < n; i += 2 * span) {
                const int j = i + span;
                const double tRe = wRe * data[2 * j] - wIm * data[2 * j + 1];
                const double tIm = wRe * data[2 * j + 1] + wIm * data[2 * j];
                data[2 * j] = data[2 * i] - tRe;
                data[2 * j + 1] = data[2 * i + 1] - tIm;
                data[2 * i] += tRe;
                data[2 * i + 1] += tIm;
            }
            const double next = wRe * stepRe - wIm * stepIm;
            wIm = wRe * stepIm + wIm * stepRe;
            wRe = next;
        }
    }
}

int tAudioRhythmDetect::OnsetLatencyFor(double deviceLatencyMs)
{
    // Written as a negation so that NaN, too, falls back to the default.
    if (!(deviceLatencyMs >= 0.0) || deviceLatencyMs > 2000.0)
        return kDefaultOnsetLatencyMs;
    // The buffer's first frame is at least a buffer old once the buffer is full.
    return static_cast<int>(std::lround(std::max(deviceLatencyMs, kMicBufferMs)));
}

void tAudioRhythmDetect::SetSensitivity(int index)
{
    m_threshold = kSensitivities[std::clamp(index, 0, static_cast<int>(kSensitivities.size()) - 1)];
}

void tAudioRhythmDetect::Reset()
{
    m_armed = true;
    m_quietCount = 0;
    m_minimum = 65535;
    m_riseAge = -1;
    m_previousEnergy = 0;
}

int tAudioRhythmDetect::BlockEnergy(const std::int16_t* block)
{
    for (int i = 0; i < kBlockFrames; ++i) {
        const int at = BitReverse(static_cast<std::uint8_t>(i));
        m_work[2 * at] = block[i];
        m_work[2 * at + 1] = 0.0;
    }
    Fft256(m_work);
    for (int bin = 0; bin <= kBlockFrames / 2; ++bin)
        m_magnitudes[bin] = std::hypot(m_work[2 * bin], m_work[2 * bin + 1]);
    double sum = 0.0;
    // Bins are 44100 / 256 = 172.3 Hz apart, so this sums about 861 Hz to 20.7 kHz and leaves out
    // low hum and rumble.
    for (int bin = 5; bin <= 120; ++bin)
        sum += m_magnitudes[bin];
    return static_cast<int>(std::llround(sum) >> 14);
}

// The state outlives the call, so a rise in one buffer can be confirmed in the next. A block
// reports at most one onset, so times can't overflow.
int tAudioRhythmDetect::DetectOnsets(const std::int16_t* buffer, std::int32_t t, tOnsetTimes& times)
{
    int count = 0;
    for (int b = 0; b < kBlocks; ++b) {
        const int energy = BlockEnergy(buffer + b * kBlockFrames);
        // A steady tone's block energy swings with its phase in the block;
        // two blocks together hold it nearly level.
        const int pair = energy + m_previousEnergy;
        m_previousEnergy = energy;
        m_minimum = std::min(m_minimum, energy);
        if (m_armed) {
            if (energy > m_minimum + m_threshold) {
                // A block lasts 5.8 ms, rounded to 6 here. With t = 1000, b = 3 and a latency of
                // 71, the onset is at 1000 + 18 - 71 = 947.
                m_riseTime = t + 6 * b - onsetLatencyMs;
                m_risePeak = pair;
                m_riseAge = 0;
                m_quietCount = 0;
                m_armed = false;
            }
            continue;
        }
        if (m_riseAge >= 0) {
            // A clap is over in a few blocks; a tone keeps its strength.
            m_risePeak = std::max(m_risePeak, pair);
            // pair holds two blocks, so the floor is taken off twice. With a minimum of 10 and a
            // peak of 220, a quarter of the 200 above the floor is 50, so the clap counts once
            // pair is 70 or less.
            if (pair - 2 * m_minimum <= (m_risePeak - 2 * m_minimum) / 4) {
                times[count++] = m_riseTime;
                m_riseAge = -1;
            } else if (++m_riseAge >= kDecayBlocks) {
                m_riseAge = -1;
            }
        }
        // Re-arming takes five quiet blocks in a row, about 29 ms, so a sound's tail doesn't
        // trigger again. At threshold 100, quiet means less than 52 above the minimum.
        if (energy < m_minimum + m_threshold / 2 + 2)
            ++m_quietCount;
        else
            m_quietCount = 0;
        if (m_quietCount > 4)
            m_armed = true;
    }
    return count;
}

// ---- tAudioInputApi

tAudioInputApi::tAudioInputApi() = default;
tAudioInputApi::~tAudioInputApi() = default;

void tAudioInputApi::SetMode(std::uint8_t mode)
{
    m_mode = mode;
}

void tAudioInputApi::Open()
{
    m_ringIndex = 0;
    m_stopping = false;
    m_running = false;
    // Entries of an earlier session must not match a time still waiting in the message queue.
    InvalidateRing();
    m_open = true;
}

void tAudioInputApi::Start(std::uint8_t mode)
{
    if (!m_open)
        Open();
    if (!m_deviceOpen)
        (void)SetDevice(m_deviceId);   // DeviceOpen() tells
    // Mode 0 keeps the mode set before. Set ahead of the capture, so the first buffer is already
    // handled in the new mode.
    if (mode != 0)
        SetMode(mode);
    if (m_open && m_deviceOpen)
        StartAudioInput();
}

void tAudioInputApi::Stop()
{
    m_stopping = true;
    m_running = false;
}

void tAudioInputApi::NextRingSlot()
{
    m_ringIndex = (m_ringIndex + 1) % kMicRingSize;
}

void tAudioInputApi::Close()
{
    m_open = false;
}

void tAudioInputApi::SelectDeviceByName(const std::string& name)
{
    // Saved first, because the owner is cleared below and given back only if the input really runs
    // again.
    const std::uint8_t owner = AudioInputMode;
    const std::uint8_t mode = m_mode;
    const bool wasRunning = m_running;
    if (wasRunning)
        Stop();
    AudioInputMode = 0;
    Close();
    m_deviceName = name;
    if (!name.empty()) {
        std::vector<tInputDevice> devices;
        ListDevices(devices);
        if (devices.empty())
            DialogHelpers::ShowInfoMessage(noDevicesText, "");
        for (const tInputDevice& device : devices)
            if (device.name == name) {
                m_deviceId = device.id;
                break;
            }
    }
    if (wasRunning) {
        Start(mode);
        if (m_running)
            AudioInputMode = owner;
    }
}

bool tAudioInputApi::CopyRingEntry(int index, std::int32_t time, std::int16_t* out) const
{
    if (index < 0 || index >= kMicRingSize || out == nullptr)
        return false;
    std::lock_guard guard(m_ringLock);
    const tRingEntry& entry = m_ring[index];
    if (!entry.valid || entry.time != time)
        return false;
    std::copy(entry.samples.begin(), entry.samples.end(), out);
    return true;
}

void tAudioInputApi::InvalidateSlot(int index)
{
    // The caller already holds the ring lock; taking it here again would deadlock, as std::mutex
    // isn't recursive.
    m_ring[index].valid = false;
}

void tAudioInputApi::InvalidateRing()
{
    std::lock_guard guard(m_ringLock);
    for (tRingEntry& entry : m_ring)
        entry.valid = false;
}

void tAudioInputApi::AnnounceSlot(std::int32_t time)
{
    std::lock_guard guard(m_ringLock);
    m_ring[m_ringIndex].time = time;
    m_ring[m_ringIndex].valid = true;
}

int tAudioInputApi::BufferLevel(const std::int16_t* samples, int count)
{
    if (samples == nullptr || count <= 0)
        return 0;
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += std::abs(static_cast<int>(samples[i]));
    if (sum == 0.0)
        return 0;
    // A mean of 327.67 gives 0, ten times that 100, full scale 200. The faintest full buffer, a
    // single 1 among 2048 samples, gives -583, so no level looks like kMicLevelStopped.
    return static_cast<int>(std::lround(100.0 * std::log10((sum / count) * 100.0 / 32767.0)));
}

// ---- tAudioInputProcess

tAudioInputProcess::tAudioInputProcess() = default;
tAudioInputProcess::~tAudioInputProcess() = default;

void tAudioInputProcess::SetMode(std::uint8_t mode)
{
    tAudioInputApi::SetMode(mode);
    m_pitchDetect.SetPerBlock(mode == 2);
}

void tAudioInputProcess::ResetForStart()
{
    m_bufferTime = 0.0;
    m_rhythmDetect.Reset();
    m_pitchDetect.Reset();
}

bool tAudioInputProcess::ProcessInputBuffer()
{
    if (m_stopping || !m_running)
        return false;
    const double now = Clock().NowMs();
    // Call-backs arrive unevenly, so each time is the last one plus a buffer's length, drawn a
    // fifth of the way to the clock. After 1000, with the clock at 1060, it is 1046.44 x 0.8 +
    // 1060 x 0.2 = 1049.15.
    if (m_bufferTime < 1.0)
        m_bufferTime = now;
    else
        m_bufferTime = (m_bufferTime + kMicBufferMs) * 0.8 + now * 0.2;
    const auto t = static_cast<std::int32_t>(std::lround(m_bufferTime));

    // Only this thread writes the slot, so reading it here needs no lock.
    const tMicBuffer& buffer = CurrentSlot();
    // Announced before the messages go out, so a receiver that acts at once finds the entry valid.
    // The slot moves on only after them, because the pitch message names it by m_ringIndex.
    AnnounceSlot(t);
    Post(WM_MICLEVEL, 0, BufferLevel(buffer.data()));
    const std::uint8_t mode = m_mode;
    if (mode == 2 || mode == 3) {
        Post(WM_MICPITCH, m_ringIndex, t);
    } else if (mode == 1) {
        const int count = m_rhythmDetect.DetectOnsets(buffer.data(), t, m_onsets);
        for (int i = 0; i < count; ++i)
            Post(WM_MICCLAP, 1000, m_onsets[i]);
    }
    NextRingSlot();
    return true;
}

// ---- tAudioInput

tAudioInput::tAudioInput(AudioDevice::IAudioBackend* backend) : m_backend(backend) {}

tAudioInput::~tAudioInput()
{
    Close();
}

AudioDevice::IAudioBackend& tAudioInput::Backend() const
{
    return m_backend != nullptr ? *m_backend : AudioDevice::Backend();
}

void tAudioInput::Open()
{
    (void)LoadPitchPlugin(PitchDetect(), pluginFolder.empty() ? Paths::ExeDir() : pluginFolder);   // reports itself
    tAudioInputApi::Open();
}

bool tAudioInput::SetDevice(int deviceId)
{
    if (m_deviceOpen) {
        // Before m_deviceOpen is cleared, as Stop does nothing without it.
        Stop();
        m_stream.reset();
        m_deviceOpen = false;
    }
    if (deviceId <= 0)
        return false;
    // No stream is opened here: the device is looked up and its id stored, and StartAudioInput
    // opens it.
    const std::vector<AudioDevice::tDeviceInfo> devices = Backend().ListDevices();
    const bool hasInput = std::any_of(devices.begin(), devices.end(), [deviceId](const AudioDevice::tDeviceInfo& d) {
        return d.id == deviceId && d.inputChannels > 0;
    });
    if (!hasInput)
        return false;
    m_deviceId = deviceId;
    m_deviceOpen = true;
    return true;
}

void tAudioInput::StartAudioInput()
{
    if (!m_deviceOpen || m_running)
        return;
    ResetForStart();
    m_stopping = false;
    m_fill = 0;
    m_frameCount = 0;
    const AudioDevice::tStreamFormat format{kMicSampleRate, 1, kMicBufferFrames};
    m_stream = Backend().OpenInput(m_deviceId, format, [this](const float* samples, int frames, int channels) {
        OnCapture(samples, frames, channels);
    });
    // Raised before the stream starts, as the first call-back may come at once and OnCapture drops
    // samples while m_accepting is false.
    m_accepting = true;
    m_running = true;
    if (m_stream && m_stream->Start())
        return;
    // The caller hears that the input stopped, as after a Stop.
    StopStream();
    Post(WM_MICLEVEL, 0, kMicLevelStopped);
}

void tAudioInput::Stop()
{
    if (!m_deviceOpen || !m_running)
        return;
    StopStream();
    // After the stream's last call-back, so no level follows this one.
    Post(WM_MICLEVEL, 0, kMicLevelStopped);
}

void tAudioInput::StopStream()
{
    // The base version by name, as the virtual Stop would lead straight back here. It and
    // m_accepting come first so that a call-back still under way gives up early.
    tAudioInputApi::Stop();
    m_accepting = false;
    if (m_stream)
        m_stream->Stop();
}

void tAudioInput::ListDevices(std::vector<tInputDevice>& list)
{
    list.clear();
    for (const AudioDevice::tDeviceInfo& device : Backend().ListDevices())
        if (device.inputChannels > 0)
            list.push_back({device.id, device.name});
}

void tAudioInput::Close()
{
    if (m_deviceOpen) {
        m_stopping = true;
        Stop();
        m_stream.reset();
        // Queued 1281 messages may still name entries: they stay in memory
        // and read as overwritten.
        InvalidateRing();
        m_deviceOpen = false;
    }
    tAudioInputApi::Close();
}

void tAudioInput::OnCapture(const float* samples, int frames, int channels)
{
    if (!m_accepting || samples == nullptr || channels <= 0)
        return;
    int done = 0;
    while (done < frames) {
        // The device may deliver any number of frames. With 1536 already in the slot, 1024 new
        // ones split into 512 that complete it and 512 that begin the next.
        const int n = std::min(frames - done, kMicBufferFrames - m_fill);
        {
            // Held for the copy only: ProcessBuffer takes the same lock when it announces the
            // slot.
            std::lock_guard guard(RingLock());
            if (m_fill == 0)
                InvalidateSlot(m_ringIndex);
            std::int16_t* slot = WriteSlot();
            for (int i = 0; i < n; ++i) {
                const float v = samples[static_cast<std::size_t>(done + i) * channels] * 32768.0f;
                // Full scale 1.0 becomes 32768, one more than fits, and is held at 32767.
                slot[m_fill + i] = static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
            }
        }
        m_fill += n;
        done += n;
        if (m_fill == kMicBufferFrames) {
            m_fill = 0;
            m_frameCount += kMicBufferFrames;
            // Set here, on the device's thread, as a device may learn its
            // delay from its first buffers.
            if (m_stream)
                RhythmDetect().onsetLatencyMs = tAudioRhythmDetect::OnsetLatencyFor(m_stream->InputLatencyMs());
            if (!ProcessBuffer())
                return;
        }
    }
}

// ---- WaveIn

namespace WaveIn {

// If a tAudioInput is already running, Start only changes the mode, and the new owner takes over
// the same stream.
bool StartMicrophone(std::uint8_t owner, std::uint8_t mode)
{
    if (AudioInput == nullptr)
        return false;
    AudioInput->Start(mode);
    if (!AudioInput->IsRunning())
        return false;
    AudioInputMode = owner;
    return true;
}

void StopMicrophone()
{
    if (AudioInput == nullptr || AudioInputMode == 0)
        return;
    AudioInput->Stop();
    AudioInputMode = 0;
}

}  // namespace WaveIn

namespace AudioInputFiles {

bool LoadWavSamples(const std::string& path, std::vector<std::int16_t>& samples)
{
    samples.clear();
    auto stream = tFileStream::OpenRead(path);
    if (!stream)
        return false;
    tSoundObject sound;
    WavFile::ReadWav(*stream, sound);
    if (!sound.valid || sound.channels.empty())
        return false;
    samples = sound.channels.front();
    return true;
}

}  // namespace AudioInputFiles
