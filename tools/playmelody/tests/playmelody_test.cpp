// Renders melodies with the built cx_playmelody into WAV files and checks
// where the notes start in the samples.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/wavfile.h"
#include "core/streams.h"

// The timing tests render through a child process and judge nothing but the resulting WAV: Render
// spawns the tool with a fixed SoundFont and output path, ReadBack loads the file, and Onsets
// turns the first channel into frame positions. The fixture gives each test its own temporary
// directory in m_dir, from which the writing and the reading path both come. Gaps between onsets
// are compared rather than absolute positions, so a constant delay before the first note does not
// matter.
extern char** environ;

namespace {

const char* kSmallFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// Corresponds to 44100 frames per second; the rate stored in the WAV file is not consulted.
constexpr double kFramesPerMs = 44.1;

class PlayMelodyWavTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here leaves m_dir empty, which is why TearDown tests it before removing
        // anything.
        if (::access(kSmallFont, R_OK) != 0)
            GTEST_SKIP() << "no SoundFont at " << kSmallFont;
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/playmelody_test_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        if (!m_dir.empty()) {
            std::remove((m_dir + "/out.wav").c_str());
            ::rmdir(m_dir.c_str());
        }
    }

    // Runs the tool with args and "--wav <dir>/out.wav"; the exit status.
    int Render(std::vector<std::string> args)
    {
        args.insert(args.begin(), {CX_PLAYMELODY_PATH, "--soundfont", kSmallFont, "--wav", WavPath()});
        // The pointers refer into the strings of args, so args must not change between here and
        // the spawn.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            return -1;
        int status = 0;
        ::waitpid(pid, &status, 0);
        // -1 covers a child ended by a signal as well as a failed spawn, since neither has an exit
        // status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string WavPath() const { return m_dir + "/out.wav"; }

    tSoundObject ReadBack() const
    {
        tSoundObject sound;
        auto file = tFileStream::OpenRead(WavPath());
        if (file)
            WavFile::ReadWav(*file, sound);
        return sound;
    }

    std::string m_dir;
};

// Frame positions where a note starts: a millisecond whose peak is well
// above every peak of the ten before it, refined to its first sample above
// that level; then 200 ms without another onset.
std::vector<std::size_t> Onsets(const tSoundBuffer& samples)
{
    // Each boundary is rounded from the exact product, so windows of 44 or 45 frames do not drift:
    // window 10 starts at frame 441.
    const auto windowStart = [](std::size_t ms) { return static_cast<std::size_t>(ms * kFramesPerMs + 0.5); };
    std::vector<int> peak;
    for (std::size_t ms = 0; windowStart(ms + 1) <= samples.size(); ++ms) {
        int p = 0;
        for (std::size_t i = windowStart(ms); i < windowStart(ms + 1); ++i)
            p = std::max(p, std::abs(static_cast<int>(samples[i])));
        peak.push_back(p);
    }
    std::vector<std::size_t> onsets;
    std::size_t quietUntil = 0;
    for (std::size_t ms = 0; ms < peak.size(); ++ms) {
        if (ms < quietUntil)
            continue;
        // Near the start there are fewer than ten earlier windows; at ms 0 there are none and
        // before stays 0.
        const std::size_t from = ms < 10 ? 0 : ms - 10;
        int before = 0;
        for (std::size_t k = from; k < ms; ++k)
            before = std::max(before, peak[k]);
        // The fixed floor rejects faint noise, the factor rejects ripple in a ringing note: with
        // before at 400, a peak of 1100 is passed over and 1300 counts.
        if (peak[ms] < 1000 || peak[ms] < 3 * before)
            continue;
        std::size_t at = windowStart(ms);
        // Needs no bounds check: the window's peak is at least 1000 and three times before, so
        // some sample in it exceeds twice before.
        while (std::abs(static_cast<int>(samples[at])) <= 2 * before)
            ++at;
        onsets.push_back(at);
        // Notes closer than 200 ms would merge into one onset; the shortest gap in these tests is
        // 500 ms.
        quietUntil = ms + 200;
    }
    return onsets;
}

TEST_F(PlayMelodyWavTest, QuarterNotesAtTempo120StartHalfASecondApart)
{
    ASSERT_EQ(Render({"--tempo", "120", "C4", "C4", "C4", "C4"}), 0);
    const tSoundObject sound = ReadBack();
    ASSERT_TRUE(sound.valid);
    ASSERT_EQ(sound.channels.size(), 2u);
    // Two seconds of melody and the ring-out after it.
    EXPECT_GE(sound.Frames(), static_cast<std::size_t>(2000 * kFramesPerMs));
    const std::vector<std::size_t> onsets = Onsets(sound.channels[0]);
    ASSERT_EQ(onsets.size(), 4u);
    for (std::size_t n = 1; n < onsets.size(); ++n) {
        const double gapMs = static_cast<double>(onsets[n] - onsets[n - 1]) / kFramesPerMs;
        // At tempo 120 a quarter lasts 60000 / 120 = 500 ms.
        EXPECT_NEAR(gapMs, 500.0, 2.0) << "between notes " << n << " and " << n + 1;
    }
}

TEST_F(PlayMelodyWavTest, NoteValuesAndRestsAtTheirSamplePositions)
{
    // Eighth, rest, quarter, half at tempo 90: starts at 0, 667 and 1333 ms.
    ASSERT_EQ(Render({"--tempo", "90", "E4/8", "r/8", "E4/4", "E4/2"}), 0);
    const tSoundObject sound = ReadBack();
    ASSERT_TRUE(sound.valid);
    const std::vector<std::size_t> onsets = Onsets(sound.channels[0]);
    ASSERT_EQ(onsets.size(), 3u);
    // A quarter at tempo 90 lasts 666.7 ms, and so do the eighth and the eighth rest together,
    // which makes both gaps equal.
    EXPECT_NEAR((onsets[1] - onsets[0]) / kFramesPerMs, 2000.0 / 3.0, 2.0);
    EXPECT_NEAR((onsets[2] - onsets[1]) / kFramesPerMs, 2000.0 / 3.0, 2.0);
    EXPECT_GE(sound.Frames(), static_cast<std::size_t>(2667 * kFramesPerMs));
}

TEST_F(PlayMelodyWavTest, UnwritableFileFails)
{
    // The directory is never created, so the output cannot be opened. The check below is an EXPECT
    // so that the 8 characters of "/missing" are cut off again and TearDown finds the real
    // directory.
    m_dir += "/missing";
    EXPECT_NE(Render({"C4"}), 0);
    m_dir.resize(m_dir.size() - 8);
}

}  // namespace
