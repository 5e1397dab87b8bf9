#include "tools/sounds/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "audio/wavfile.h"
#include "core/datafolder.h"
#include "core/programsettings.h"
#include "core/streams.h"

namespace {

double Dbfs(int peak) { return 20.0 * std::log10(std::max(peak, 1) / 32768.0); }

int PeakOf(const tSoundBuffer& pcm, std::size_t from, std::size_t to)
{
    int peak = 0;
    for (std::size_t i = from; i < to && i < pcm.size(); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
    return peak;
}

// The media folder where the program looks, from the test program's place in
// the build tree (bin/../share/cantorix/Media/).
std::string MediaDir()
{
    unsetenv("CANTORIX_RESOURCES");
    DataAxs::InitBundleFolders();
    return DataAxs::Folders().MediaDir;
}

tSoundObject Load(const std::string& path)
{
    tSoundObject sound;
    auto file = tFileStream::OpenRead(path);
    if (file)
        WavFile::ReadWav(*file, sound);
    return sound;
}

}  // namespace

// Every generated sound, read back through the program's own WAV reader:
// plain 16-bit 44.1 kHz PCM, a sensible length, a peak between -6 and -1 dBFS,
// and silent first and last 2 ms so that no sound starts or stops with a click.
TEST(GeneratedSounds, LoadThroughTheWavReaderWithLevelAndQuietEdges)
{
    struct Case { const char* name; double minSeconds; double maxSeconds; };
    const Case cases[] = {
        {"Correct.wav", 0.3, 1.2}, {"Wrong.wav", 0.3, 1.2}, {"TapClap.wav", 0.05, 0.3},
        {"TapPiano.wav", 0.2, 1.0}, {"Intro.wav", 1.5, 6.0},
    };
    const std::string media = MediaDir();
    const std::size_t edge = static_cast<std::size_t>(0.002 * WavFile::kSampleRate);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tSoundObject sound = Load(media + c.name);
        ASSERT_TRUE(sound.valid) << media + c.name;
        ASSERT_EQ(sound.channels.size(), 1u);
        const tSoundBuffer& pcm = sound.channels[0];
        const double seconds = static_cast<double>(pcm.size()) / WavFile::kSampleRate;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        const double peak = Dbfs(PeakOf(pcm, 0, pcm.size()));
        EXPECT_GE(peak, -6.0);
        EXPECT_LE(peak, -1.0);
        EXPECT_LT(Dbfs(PeakOf(pcm, 0, edge)), -60.0);
        EXPECT_LT(Dbfs(PeakOf(pcm, pcm.size() - edge, pcm.size())), -60.0);
    }
}

// The names the default settings record carries must all exist, or a new user
// hears nothing for a right answer or a tap.
TEST(GeneratedSounds, EverySoundSlotOfTheDefaultSettingsHasItsFile)
{
    const std::string media = MediaDir();
    const tProgramSettingsRec& record = BuiltInProgramSettings();
    const std::size_t slots[] = {kPsCorrectSound, kPsWrongSound, kPsWaveSounds, kPsWaveSounds + kPsSoundNameSize};
    for (std::size_t at : slots) {
        const std::string name = record.Text(at, kPsSoundNameHigh);
        ASSERT_FALSE(name.empty()) << at;
        EXPECT_TRUE(Load(media + name).valid) << name;
    }
}

// Two runs of the synthesis give the same samples: builds are reproducible.
TEST(GeneratedSounds, SynthesisIsDeterministic)
{
    const auto a = SoundSynth::AllSounds();
    const auto b = SoundSynth::AllSounds();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(SoundSynth::Finish(a[i].Samples).channels, SoundSynth::Finish(b[i].Samples).channels) << a[i].FileName;
}
