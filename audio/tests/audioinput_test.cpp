#include "audio/audioinput.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "audio/wavfile.h"
#include "core/streams.h"
#include "core/tests/fake_dialog_host.h"
#include "platform/clock.h"
#include "platform/tempdir.h"
#include "platform/wavinput.h"

namespace {

struct NullWindow final : Messages::IMessageReceiver {
    void HandleMessage(unsigned, std::intptr_t, std::intptr_t) override {}
};

// Writes mono samples as a 16-bit 44.1 kHz WAV file and reads it back the
// way the input backend gets it.
std::vector<std::int16_t> ThroughWavFile(const std::vector<std::int16_t>& samples, const std::string& name)
{
    const std::string path = Paths::PrivateTempDir() + name;
    {
        tSoundObject sound;
        sound.channels.push_back(samples);
        sound.valid = true;
        auto file = tFileStream::Create(path);
        EXPECT_TRUE(file && WavFile::WriteWav(*file, sound));
    }
    std::vector<std::int16_t> read;
    EXPECT_TRUE(AudioInputFiles::LoadWavSamples(path, read));
    return read;
}

// One input on the WAV-file backend; messages land in a queue the test reads.
class MicInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        AudioNotifyWnd = &window;
        input.pluginFolder = Paths::PrivateTempDir() + "no-plugin/";   // pitch frames are not looked at here
    }
    void TearDown() override
    {
        input.Close();
        AudioNotifyWnd = nullptr;
        AudioInputMode = 0;
        AudioInput = nullptr;
    }

    std::vector<Messages::PostedMessage> Taken(unsigned message)
    {
        std::vector<Messages::PostedMessage> out;
        for (const auto& m : pending)
            if (m.message == message)
                out.push_back(m);
        return out;
    }
    void Drain()
    {
        for (auto& m : queue.TakeAll())
            pending.push_back(m);
    }

    NullWindow window;
    Messages::MessageQueue queue;
    Messages::ScopedMessagePoster poster{queue};
    ManualClock clock{10000};
    ScopedClock scopedClock{clock};
    AudioDevice::WavInputBackend backend;
    tAudioInput input{&backend};
    std::vector<Messages::PostedMessage> pending;
};

}  // namespace

TEST(MicLevel, BufferLevels)
{
    struct Case { std::int16_t amplitude; int level; };
    // Alternating +-a has a mean absolute value of a.
    const Case cases[] = {{0, 0}, {32767, 200}, {3277, 100}, {328, 0}, {33, -100}, {1, -252}};
    for (const auto& c : cases) {
        std::vector<std::int16_t> buffer(kMicBufferFrames);
        for (int i = 0; i < kMicBufferFrames; ++i)
            buffer[i] = static_cast<std::int16_t>(i % 2 ? -c.amplitude : c.amplitude);
        EXPECT_EQ(tAudioInputApi::BufferLevel(buffer.data()), c.level) << c.amplitude;
    }
}

TEST(MicOnsets, SensitivityTable)
{
    struct Case { int index; int threshold; };
    const Case cases[] = {{0, 4}, {3, 50}, {4, 100}, {6, 260}, {9, 260}, {-1, 4}};
    tAudioRhythmDetect detector;
    EXPECT_EQ(detector.Threshold(), 100);
    for (const auto& c : cases) {
        detector.SetSensitivity(c.index);
        EXPECT_EQ(detector.Threshold(), c.threshold) << c.index;
    }
}

TEST(MicOnsets, FftMatchesTheDirectTransform)
{
    EXPECT_EQ(BitReverse(1), 128);
    EXPECT_EQ(BitReverse(3), 192);
    EXPECT_EQ(BitReverse(0x0F), 0xF0);
    std::vector<double> signal(256);
    for (int i = 0; i < 256; ++i)
        signal[i] = std::sin(i * 0.37) * 1000.0 + (i % 7) * 50.0 - (i == 17 ? 3000.0 : 0.0);
    std::array<double, 512> data{};
    for (int i = 0; i < 256; ++i)
        data[2 * BitReverse(static_cast<std::uint8_t>(i))] = signal[i];
    Fft256(data);
    for (const int k : {0, 1, 5, 15, 64, 120, 128}) {
        std::complex<double> sum = 0.0;
        for (int i = 0; i < 256; ++i)
            sum += signal[i] * std::polar(1.0, -2.0 * M_PI * k * i / 256.0);
        EXPECT_NEAR(data[2 * k], sum.real(), 1e-6 * 256 * 4000) << k;
        EXPECT_NEAR(data[2 * k + 1], sum.imag(), 1e-6 * 256 * 4000) << k;
    }
}

TEST(MicOnsets, ClapInBlockThreeIsTimedFromTheBuffer)
{
    tAudioRhythmDetect detector;
    std::vector<std::int16_t> buffer(kMicBufferFrames, 0);
    buffer[3 * 256 + 40] = 32000;
    tAudioRhythmDetect::tOnsetTimes times{};
    ASSERT_EQ(detector.DetectOnsets(buffer.data(), 10000, times), 1);
    EXPECT_EQ(times[0], 9947);
    EXPECT_FALSE(detector.Armed());
}

namespace {

// A voice-like tone: 220 Hz with overtones up to 2.6 kHz, so that it has
// energy where claps have theirs; `rise` ms of fade-in.
std::vector<std::int16_t> SungVowel(double ms, double rise)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(ms * 44.1));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / 44100.0;
        double v = 0;
        for (int k = 1; k <= 12; ++k)
            v += (k == 1 ? 8000.0 : 5000.0 / k) * std::sin(2 * M_PI * 220.0 * k * t);
        const double fade = rise > 0 ? std::min(1.0, t * 1000.0 / rise) : 1.0;
        samples[i] = static_cast<std::int16_t>(std::clamp(v * fade, -32000.0, 32000.0));
    }
    return samples;
}

// The onsets of a recording fed buffer by buffer, buffer k taken at 10000 + 46.44 k ms
// (the time of its end); the detector's delay is one buffer.
std::vector<std::int32_t> OnsetsOf(const std::vector<std::int16_t>& recording)
{
    tAudioRhythmDetect detector;
    detector.onsetLatencyMs = 46;
    std::vector<std::int32_t> found;
    for (std::size_t start = 0, k = 1; start + kMicBufferFrames <= recording.size(); start += kMicBufferFrames, ++k) {
        tAudioRhythmDetect::tOnsetTimes times{};
        const int n = detector.DetectOnsets(recording.data() + start, static_cast<std::int32_t>(std::lround(10000 + kMicBufferMs * k)), times);
        found.insert(found.end(), times.begin(), times.begin() + n);
    }
    return found;
}

}  // namespace

TEST(MicOnsets, AToneThatHoldsIsNoClapAClapIs)
{
    struct Case {
        const char* what;
        double toneMs;     // a sung tone from 100 ms on, so long
        double riseMs;
        std::vector<double> claps;   // 20 ms noise bursts at these times (ms)
    };
    const Case cases[] = {
        {"a held tone", 400, 0, {}},
        {"a tone that swells in", 400, 40, {}},
        {"a short sung note", 90, 10, {}},
        {"claps around a tone", 300, 20, {40, 560, 900}},
        {"a clap in a buffer's last block", 0, 0, {7 * 5.805 + 2 * 46.44}},
        {"claps alone", 0, 0, {200, 450, 700}},
    };
    for (const Case& c : cases) {
        std::vector<std::int16_t> recording(30 * kMicBufferFrames, 0);
        const std::vector<std::int16_t> tone = SungVowel(c.toneMs, c.riseMs);
        std::copy(tone.begin(), tone.end(), recording.begin() + static_cast<std::ptrdiff_t>(100 * 44.1));
        std::mt19937 noise(3);
        std::uniform_int_distribution<int> amplitude(-20000, 20000);
        for (double at : c.claps)
            for (int i = 0; i < 20 * 44; ++i)
                recording[static_cast<std::size_t>(at * 44.1) + i] = static_cast<std::int16_t>(amplitude(noise));
        const std::vector<std::int32_t> onsets = OnsetsOf(recording);
        ASSERT_EQ(onsets.size(), c.claps.size()) << c.what;
        for (std::size_t i = 0; i < onsets.size(); ++i)
            EXPECT_NEAR(onsets[i], 10000 + c.claps[i], 7) << c.what << ", clap " << i;
    }
}

TEST_F(MicInput, ClicksFromAFileGiveOnsetTimes)
{
    // Clicks at known sample positions; one comes five blocks after the
    // first, before five quiet blocks have re-armed the detector.
    const std::size_t first = 10 * 2048 + 2 * 256 + 30;
    const std::size_t tooSoon = first + 5 * 256;
    const std::size_t rearmed = tooSoon + 6 * 256;
    const std::size_t later = 40 * 2048 + 7 * 256 + 100;
    std::vector<std::int16_t> samples(48 * 2048, 0);
    for (const std::size_t at : {first, tooSoon, rearmed, later})
        samples[at] = 32000;
    backend.SetSamples(ThroughWavFile(samples, "clicks.wav"));
    backend.SetPace(AudioDevice::tWavInputPace::Fast, &clock);
    AudioInput = &input;
    input.SelectDeviceByName("WAV file input");
    ASSERT_TRUE(WaveIn::StartMicrophone(4, 1));
    EXPECT_EQ(AudioInputMode, 4);
    ASSERT_TRUE(backend.WaitUntilFed(20000));
    WaveIn::StopMicrophone();
    EXPECT_EQ(AudioInputMode, 0);
    Drain();

    const auto claps = Taken(WM_MICCLAP);
    ASSERT_EQ(claps.size(), 3u);
    const std::size_t heard[] = {first, rearmed, later};
    for (std::size_t i = 0; i < claps.size(); ++i) {
        EXPECT_EQ(claps[i].wParam, 1000);
        // The buffer's time is its arrival, one buffer after its start; the
        // file's device reports no delay of its own, so the clap comes out
        // at the time it was made, to the detector's blocks of 256 frames (5.8 ms).
        const double clickMs = 10000.0 + heard[i] * 1000.0 / 44100.0;
        EXPECT_NEAR(static_cast<double>(claps[i].lParam), clickMs, 7.0) << "click " << i;
    }
    EXPECT_EQ(Taken(WM_MICLEVEL).size(), 48u + 1);
    EXPECT_TRUE(Taken(WM_MICPITCH).empty());
    EXPECT_EQ(input.FrameCount(), 48u * 2048);
}

TEST(MicOnsetLatency, TheAgeOfTheBuffersFirstFrameIsTheCorrection)
{
    // What the device reports is how old a buffer's first frame is when the
    // buffer is handed on (ALSA's PortAudio streams count their 2048-frame
    // period in it); a full buffer's first frame is never younger than the buffer.
    EXPECT_EQ(tAudioRhythmDetect::OnsetLatencyFor(0.0), 46);     // a file, or JACK: the buffer's length
    EXPECT_EQ(tAudioRhythmDetect::OnsetLatencyFor(10.0), 46);
    EXPECT_EQ(tAudioRhythmDetect::OnsetLatencyFor(46.4399), 46);  // ALSA with a 2048-frame period
    EXPECT_EQ(tAudioRhythmDetect::OnsetLatencyFor(76.4), 76);     // and a device delay of 30 ms
    EXPECT_EQ(tAudioRhythmDetect::OnsetLatencyFor(-1.0), 71);    // nothing reported: the usual figure
    EXPECT_EQ(tAudioRhythmDetect::OnsetLatencyFor(1e9), 71);     // nonsense is not believed
}

TEST_F(MicInput, SilentFileGivesLevelZeroThenStopOnce)
{
    backend.SetSamples(std::vector<std::int16_t>(6 * 2048, 0));
    input.SelectDeviceByName("WAV file input");
    input.Start(1);
    ASSERT_TRUE(input.IsRunning());
    EXPECT_EQ(backend.Pump(100), 6);
    input.Stop();
    input.Stop();   // already stopped: no second message
    Drain();
    const auto levels = Taken(WM_MICLEVEL);
    ASSERT_EQ(levels.size(), 7u);
    for (std::size_t i = 0; i + 1 < levels.size(); ++i)
        EXPECT_EQ(levels[i].lParam, 0) << i;
    EXPECT_EQ(levels.back().lParam, kMicLevelStopped);
    EXPECT_TRUE(Taken(WM_MICCLAP).empty());
}

TEST_F(MicInput, PitchModeAnnouncesRingEntriesUntilOverwritten)
{
    std::vector<std::int16_t> samples(8 * 2048);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(i / 2048 * 100 + (i % 2048 == 0 ? 32000 : 0));
    backend.SetSamples(samples);
    input.SelectDeviceByName("WAV file input");
    input.Start(3);
    ASSERT_EQ(backend.Pump(1), 1);
    Drain();
    auto announced = Taken(WM_MICPITCH);
    ASSERT_EQ(announced.size(), 1u);
    const auto firstIndex = static_cast<int>(announced[0].wParam);
    const auto firstTime = static_cast<std::int32_t>(announced[0].lParam);
    EXPECT_EQ(firstIndex, 0);
    EXPECT_EQ(firstTime, 10000);
    tMicBuffer copy{};
    ASSERT_TRUE(input.CopyRingEntry(firstIndex, firstTime, copy.data()));
    EXPECT_EQ(copy[0], 32000);   // a clap, yet no onset detection in pitch mode
    EXPECT_EQ(copy[1], 0);

    for (int i = 1; i < 4; ++i) {
        clock.Advance(46);
        ASSERT_EQ(backend.Pump(1), 1);
    }
    EXPECT_TRUE(input.CopyRingEntry(firstIndex, firstTime, copy.data()));   // three buffers later: still there
    clock.Advance(46);
    ASSERT_EQ(backend.Pump(1), 1);
    EXPECT_FALSE(input.CopyRingEntry(firstIndex, firstTime, copy.data()));   // overwritten by the fifth

    Drain();
    announced = Taken(WM_MICPITCH);
    ASSERT_EQ(announced.size(), 5u);
    EXPECT_EQ(Taken(WM_MICLEVEL).size(), 5u);
    EXPECT_TRUE(Taken(WM_MICCLAP).empty());
    for (std::size_t i = 0; i < announced.size(); ++i)
        EXPECT_EQ(announced[i].wParam, static_cast<std::intptr_t>(i % 4));
    const auto last = announced.back();
    ASSERT_TRUE(input.CopyRingEntry(static_cast<int>(last.wParam), static_cast<std::int32_t>(last.lParam), copy.data()));
    EXPECT_EQ(copy[1], 400);
    input.Close();   // queued messages must not reach freed or reused memory
    EXPECT_FALSE(input.CopyRingEntry(static_cast<int>(last.wParam), static_cast<std::int32_t>(last.lParam), copy.data()));
}

TEST_F(MicInput, NoDeviceMeansNoStart)
{
    AudioInput = &input;
    EXPECT_FALSE(WaveIn::StartMicrophone(4, 1));   // no name selected yet
    EXPECT_EQ(AudioInputMode, 0);
    input.SelectDeviceByName("Some other device");
    EXPECT_FALSE(WaveIn::StartMicrophone(4, 1));
    Drain();
    EXPECT_TRUE(pending.empty());
}

TEST_F(MicInput, SelectingADeviceRestartsWithOwnerAndMode)
{
    backend.devices.push_back({2, "Second input", 0, 2});
    AudioInput = &input;
    input.SelectDeviceByName("WAV file input");
    ASSERT_TRUE(WaveIn::StartMicrophone(5, 2));
    input.SelectDeviceByName("Second input");
    EXPECT_TRUE(input.IsRunning());
    EXPECT_EQ(input.DeviceId(), 2);
    EXPECT_EQ(input.Mode(), 2);
    EXPECT_EQ(AudioInputMode, 5);
    EXPECT_EQ(backend.openedDevices, (std::vector<int>{1, 2}));
}

TEST_F(MicInput, NoInputDevicesShowsTheText)
{
    backend.devices.clear();
    FakeDialogHost host;
    DialogHelpers::ScopedDialogHost scoped(host);
    input.noDevicesText = "No microphone";
    input.SelectDeviceByName("WAV file input");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "No microphone");
    EXPECT_EQ(input.DeviceId(), -1);
}
