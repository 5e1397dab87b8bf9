// The microphone wizard and the tuner on the real input path: WAV files fed
// through the WAV-file input backend, the CantorixPitch plug-in, the audio
// input's messages and the kernel's routing to the open window.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/audioinput.h"
#include "audio/wavfile.h"
#include "core/streams.h"
#include "exercises/kernel.h"
#include "exercises/routing.h"
#include "exercises/tests/harness.h"
#include "music/profiles.h"
#include "platform/langtexts.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/tempdir.h"
#include "platform/wavinput.h"
#include "setup/micwizard.h"
#include "setup/tuner.h"

namespace {

// Passes what the kernel routes on to the wizard and the tuner, each of which finds its own open
// window. The other targets stay silent through the base class.
class WizardTargets final : public tSilentRoutingTargets {
public:
    void MicWizardShowPitch(const tPitchFrames& frames) override { MicWizard::RoutePitch(frames); }
    void MicWizardShowClap() override { MicWizard::RouteClap(); }
    IRouteMeter* MicWizardLevelBar() override { return MicWizard::RouteLevelBar(); }
    void TunerShowPitch(const tPitchFrames& frames) override { GuitarTunerUnit::RoutePitch(frames); }
};

// Serves as the window the audio input notifies. It does nothing with a message, because Feed
// takes the messages from the queue and routes them itself.
class NullWindow final : public Messages::IMessageReceiver {
public:
    void HandleMessage(unsigned, std::intptr_t, std::intptr_t) override {}
};

// The kernel gets no outputs and inputs of its own; the input under test is the fixture's, reached
// through the global AudioInput.
tKernelParts QuietParts()
{
    tKernelParts parts = DefaultKernelParts();
    parts.Outputs = nullptr;
    parts.Inputs = nullptr;
    return parts;
}

// Through a 16-bit WAV file, as a recording would come.
std::vector<std::int16_t> ThroughWav(const std::vector<std::int16_t>& samples, const std::string& name)
{
    // The name is added without a separator, so this relies on the directory ending in one.
    const std::string path = Paths::PrivateTempDir() + name;
    tSoundObject sound;
    sound.channels.push_back(samples);
    sound.valid = true;
    {
        // The inner block closes the file before it is read back, so the reader finds all of the
        // data on disk.
        auto file = tFileStream::Create(path);
        EXPECT_TRUE(file && WavFile::WriteWav(*file, sound));
    }
    std::vector<std::int16_t> read;
    EXPECT_TRUE(AudioInputFiles::LoadWavSamples(path, read));
    return read;
}

// The length is a whole number of microphone buffers, so pumping one buffer at a time uses up the
// tone with no partial buffer left. The peak of 12000 stays well inside 16 bits.
std::vector<std::int16_t> Sine(double hertz, int buffers)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(buffers) * kMicBufferFrames);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(12000.0 * std::sin(2.0 * M_PI * hertz * static_cast<double>(i) / 44100.0));
    return samples;
}

// Short 2 kHz bursts every half second over silence.
std::vector<std::int16_t> Clicks(int count)
{
    // Half a second at 44100 samples a second. Three clicks take 4 * 22050 = 88200 samples and
    // start at 11025, 33075 and 55125, so there is silence before the first and after the last.
    // Each burst of 600 samples lasts about 14 milliseconds.
    constexpr std::size_t kGap = 22050;
    std::vector<std::int16_t> samples(kGap * static_cast<std::size_t>(count + 1));
    for (int c = 0; c < count; ++c) {
        const std::size_t start = kGap / 2 + kGap * static_cast<std::size_t>(c);
        for (std::size_t i = 0; i < 600; ++i)
            samples[start + i] = static_cast<std::int16_t>(24000.0 * std::sin(2.0 * M_PI * 2000.0 * static_cast<double>(i) / 44100.0));
    }
    return samples;
}

// Joins the input, the message queue and the kernel without a real device. The globals point at
// members of this fixture, so they are set when a test begins and cleared when it ends. A test
// picks the samples and the device, replaces RunWindow with its own steps and opens the window,
// and Feed then drives the sound through.
class RealInput : public ::testing::Test {
protected:
    RealInput()
    {
        ProfilesUnit::SetProfiles(&profiles);
        KernelRouting::SetTargets(&targets);
        input.pluginFolder = Paths::ExeDir();
        AudioNotifyWnd = &window;
        AudioInput = &input;
        AudioInputMode = 0;
        // The frequency text has words before the number, so a test has to look for the first
        // digit.
        texts.Texts().Set(5626, "Frequency: %s Hz");
    }
    ~RealInput() override
    {
        // Stopped and closed first, while the members are still alive; the globals are cleared
        // afterwards so that none is left pointing at a destroyed fixture.
        WaveIn::StopMicrophone();
        input.Close();
        AudioNotifyWnd = nullptr;
        AudioInput = nullptr;
        AudioInputMode = 0;
        KernelRouting::SetTargets(nullptr);
        ProfilesUnit::SetProfiles(nullptr);
    }
    static bool PlugInBuilt() { return std::filesystem::exists(Paths::ExeDir() + "CantorixPitch.so"); }

    // Each announced buffer is handled before the next one overwrites its ring entry.
    void Feed()
    {
        // Pump gives 1 as long as a buffer was delivered, so the loop ends when the samples run
        // out. The messages are routed in the order they were posted, and other kinds are dropped.
        while (backend.Pump(1) == 1)
            for (const auto& m : queue.TakeAll()) {
                if (m.message == WM_MICPITCH)
                    KernelRouting::HandleMicPitches(kernel, m.wParam, m.lParam);
                else if (m.message == WM_MICCLAP)
                    KernelRouting::HandleMicClap(kernel, m.lParam);
                else if (m.message == WM_MICLEVEL)
                    KernelRouting::HandleMicLevel(kernel, m.lParam);
            }
    }

    ExerciseHarness harness;
    LangTexts::ScopedLangTexts texts;   // after the harness's, so it is the one in use
    Messages::MessageQueue queue;
    Messages::ScopedMessagePoster poster{queue};
    NullWindow window;
    tCXProfiles profiles;   // the piano profile plays back: notes unchanged
    WizardTargets targets;
    // Declared before the input, which holds its address and is therefore destroyed first.
    AudioDevice::WavInputBackend backend;
    tAudioInput input{&backend};
    tTalKernel kernel{QuietParts()};
};

TEST_F(RealInput, TheWizardHearsA4AndCountsClaps)
{
    if (!PlugInBuilt())
        GTEST_SKIP() << "CantorixPitch.so is not built beside the test program (build target CantorixPitch)";
    // With manual pace no buffer arrives on its own; Feed decides when each one does, so the
    // result does not depend on timing.
    backend.SetPace(AudioDevice::tWavInputPace::Manual);
    backend.SetSamples(ThroughWav(Sine(440.0, 24), "wizard_a440.wav"));
    input.SelectDeviceByName("WAV file input");
    MicWizard::tMicServices s = MicWizard::MicServices();
    // Takes the place of the window's own loop: it runs while the wizard is open, and its result
    // tells whether the wizard was finished (true) or just closed.
    s.RunWindow = [&] {
        tMicrophoneWizard* w = MicWizard::ActiveWizard();
        // An EXPECT with an early return, because an ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_NE(w, nullptr);
        if (!w)
            return false;
        EXPECT_EQ(AudioInputMode, MicWizard::kPitchConsumer);
        w->Next();
        w->Next();
        Feed();
        EXPECT_EQ(w->NoteText(), "A4");
        const std::string hz = w->FrequencyText();
        const std::size_t digits = hz.find_first_of("0123456789");
        EXPECT_NE(digits, std::string::npos) << hz;
        // The number is read from the first digit on and may be 2 Hz off, as the detector only
        // measures the frequency.
        if (digits != std::string::npos)
            EXPECT_NEAR(std::atof(hz.c_str() + digits), 440.0, 2.0) << hz;
        EXPECT_GT(w->Meter(), 0) << "the level reaches the wizard's meter";

        // Away and back: the resumed input reads the clicks.
        w->Next();
        // Losing the focus releases the input, so the samples can be exchanged while nobody reads
        // them. Next then does two things: it resumes the input and moves on to the clap page,
        // which listens for claps instead of pitches.
        w->Deactivate();
        EXPECT_EQ(AudioInputMode, 0);
        backend.SetSamples(ThroughWav(Clicks(3), "wizard_clicks.wav"));
        w->Next();
        EXPECT_EQ(AudioInputMode, MicWizard::kClapConsumer);
        Feed();
        EXPECT_EQ(w->ClapMarker(), 3) << "three clicks, three steps";
        return true;
    };
    MicWizard::ScopedMicServices scoped(s);
    MicWizard::ShowMicrophoneWizard(profiles);
    EXPECT_EQ(AudioInputMode, 0);
}

TEST_F(RealInput, TheStoredConcertPitchTunesTheDetector)
{
    // The setting is kept in tenths of a hertz: 4420 is 442.0 Hz.
    ProgramSettingsRec.SetWord(MicWizard::kRecConcertPitch, 4420);
    MicWizard::tMicServices s = MicWizard::MicServices();
    double during = 0;
    s.RunWindow = [&] {
        // Read while the wizard is open, to show that the pitch is applied on opening and not only
        // on closing.
        during = input.PitchDetect().Reference();
        return false;
    };
    MicWizard::ScopedMicServices scoped(s);
    MicWizard::ShowMicrophoneWizard(profiles);
    EXPECT_DOUBLE_EQ(during, 442.0);
    // Both directions must use the new reference: note 69 gives 442 Hz, and 442 Hz gives note 69
    // with 0 cents off.
    EXPECT_FLOAT_EQ(input.PitchDetect().NoteToFrequency(69), 442.0f);
    int cents = 0;
    EXPECT_EQ(input.PitchDetect().FrequencyToNote(442.0, cents), 69);
    EXPECT_EQ(cents, 0);
    EXPECT_EQ(ProgramSettingsRec.Byte(MicWizard::kRecFinished), 0) << "closing is not finishing";
}

TEST_F(RealInput, AnExercisesInputRunsAgainAfterTheWizardAndTheTuner)
{
    backend.SetPace(AudioDevice::tWavInputPace::Manual);
    backend.SetSamples(Sine(440.0, 4));
    input.SelectDeviceByName("WAV file input");
    // An exercise, consumer 9, is listening in mode 1 before any window opens. Both windows take
    // the input over and must give back the consumer as well as the mode.
    ASSERT_TRUE(WaveIn::StartMicrophone(9, 1));
    MicWizard::tMicServices wizard = MicWizard::MicServices();
    wizard.RunWindow = [] {
        EXPECT_EQ(AudioInputMode, MicWizard::kPitchConsumer);
        return false;
    };
    {
        // The inner block puts the former services back before the tuner has its turn.
        MicWizard::ScopedMicServices scoped(wizard);
        MicWizard::ShowMicrophoneWizard(profiles);
    }
    EXPECT_EQ(AudioInputMode, 9);
    EXPECT_TRUE(input.IsRunning());
    EXPECT_EQ(input.Mode(), 1) << "in the exercise's clap mode again";

    GuitarTunerUnit::tTunerServices tuner = GuitarTunerUnit::TunerServices();
    tuner.RunWindow = [](tGuitarTuner&) { EXPECT_EQ(AudioInputMode, GuitarTunerUnit::kTunerConsumer); };
    {
        GuitarTunerUnit::ScopedTunerServices scoped(tuner);
        GuitarTunerUnit::ShowGuitarTuner();
    }
    EXPECT_EQ(AudioInputMode, 9);
    EXPECT_TRUE(input.IsRunning());
    EXPECT_EQ(input.Mode(), 1);
    EXPECT_DOUBLE_EQ(input.PitchDetect().LoudnessThreshold(), 20.0) << "the stored level again";
}

TEST_F(RealInput, TheTunerReadsA2From110Hertz)
{
    if (!PlugInBuilt())
        GTEST_SKIP() << "CantorixPitch.so is not built beside the test program (build target CantorixPitch)";
    backend.SetPace(AudioDevice::tWavInputPace::Manual);
    backend.SetSamples(ThroughWav(Sine(110.0, 32), "tuner_a110.wav"));
    input.SelectDeviceByName("WAV file input");
    GuitarTunerUnit::tTunerServices s = GuitarTunerUnit::TunerServices();
    // Copied out inside the callback, because the tuner is only handed in while its window runs.
    // 110 Hz is a quarter of 440 Hz, two octaves below A4, hence A2.
    std::string heard;
    s.RunWindow = [&](tGuitarTuner& tuner) {
        EXPECT_EQ(AudioInputMode, GuitarTunerUnit::kTunerConsumer);
        Feed();
        heard = tuner.NoteText();
    };
    GuitarTunerUnit::ScopedTunerServices scoped(s);
    GuitarTunerUnit::ShowGuitarTuner();
    EXPECT_EQ(heard, "A2");
}

}  // namespace
