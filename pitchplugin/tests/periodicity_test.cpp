#include "pitchplugin/periodicity.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pitchplugin/tests/tones.h"
#include "pitchplugin/tests/voices.h"

namespace {

constexpr double kRate = 44100.0;
constexpr double kMinPeriod = kRate / 1650.0;
constexpr double kMaxPeriod = kRate / 63.54;
constexpr int kBlocks = 80;   // about 0.23 s

// Feeds the signal block by block, as the host does; the estimate after
// each block.
std::vector<Periodicity::Reading> EstimateEach(const std::vector<float>& signal, int blocks)
{
    Periodicity::Tracker tracker(kMaxPeriod);
    constexpr int history = 2048;
    std::vector<float> recent(history, 0.0f);
    std::vector<Periodicity::Reading> readings;
    for (int b = 0; b < blocks; ++b) {
        recent.erase(recent.begin(), recent.begin() + Periodicity::kBlock);
        recent.insert(recent.end(), signal.begin() + b * Periodicity::kBlock,
                      signal.begin() + (b + 1) * Periodicity::kBlock);
        tracker.Add(recent.data(), history);
        readings.push_back(tracker.Estimate(kMinPeriod, kMaxPeriod));
    }
    return readings;
}

Periodicity::Reading EstimateAtEnd(const std::vector<float>& signal, int blocks)
{
    return EstimateEach(signal, blocks).back();
}

std::vector<float> Tone(double f, PitchTones::Wave wave, double snrDb = INFINITY)
{
    PitchTones::ToneSpec spec;
    spec.freq = f;
    spec.wave = wave;
    spec.snrDb = snrDb;
    return PitchTones::Make(spec, kBlocks * Periodicity::kBlock);
}

std::vector<float> Instrument(PitchVoices::Instrument instrument, double f)
{
    PitchVoices::Placement at;
    at.silenceBefore = 0;
    at.toneFrames = kBlocks * Periodicity::kBlock;
    at.silenceAfter = 0;
    return PitchVoices::Played(instrument, f, at);
}

std::vector<float> Sung(double f, PitchVoices::Voice voice, PitchVoices::Vowel vowel, double snrDb)
{
    PitchVoices::SungSpec spec;
    spec.f0 = f;
    spec.voice = voice;
    spec.vowel = vowel;
    spec.snrDb = snrDb;
    PitchVoices::Placement at;
    at.silenceBefore = 0;
    at.toneFrames = kBlocks * Periodicity::kBlock;
    at.silenceAfter = 0;
    return PitchVoices::Sung(spec, at);
}

}  // namespace

TEST(Periodicity, ReadsThePeriodNotAMultipleOrAPart)
{
    using PitchTones::Wave;
    using Kind = PitchVoices::Instrument;
    using PitchVoices::Voice;
    using PitchVoices::Vowel;
    struct Case { std::string name; std::vector<float> signal; double f0; };
    const Case cases[] = {
        {"sine 440", Tone(440.0, Wave::Sine), 440.0},
        {"saw 110", Tone(110.0, Wave::Saw), 110.0},
        {"strong second 220", Tone(220.0, Wave::StrongSecond), 220.0},
        {"sine 70", Tone(70.0, Wave::Sine), 70.0},
        {"sine 1500", Tone(1500.0, Wave::Sine), 1500.0},
        // Weak fundamentals: the strongest partials are the 3rd to 5th.
        {"trumpet 82.4", Instrument(Kind::Trumpet, 82.4), 82.4},
        // A period between whole lags with strong high partials.
        {"trumpet 987.8", Instrument(Kind::Trumpet, 987.8), 987.8},
        {"cello 98", Instrument(Kind::Cello, 98.0), 98.0},
        // Noise lifts the dip at half the period less than the others.
        {"female a 440, 10 dB", Sung(440.0, Voice::Female, Vowel::A, 10.0), 440.0},
        {"male a 349.2, 10 dB", Sung(349.2, Voice::Male, Vowel::A, 10.0), 349.2},
        {"saw 220, 10 dB", Tone(220.0, Wave::Saw, 10.0), 220.0},
    };
    // Every block once the history holds the tone (14 blocks).
    for (const Case& c : cases) {
        const std::vector<Periodicity::Reading> readings = EstimateEach(c.signal, kBlocks);
        int wrong = 0;
        for (std::size_t b = 14; b < readings.size(); ++b) {
            const bool right = readings[b].period > 0.0 &&
                               std::fabs(PitchTones::Cents(kRate / readings[b].period, c.f0)) < 10.0 &&
                               readings[b].dip < Periodicity::kAperiodic;
            wrong += right ? 0 : 1;
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST(Periodicity, SilenceNoiseAndOutOfRangeReadNothing)
{
    std::vector<float> noise(kBlocks * Periodicity::kBlock);
    uint32_t state = 99;
    for (float& v : noise)
        v = static_cast<float>(0.3 * (PitchTones::NextUniform(state) - 0.5));
    struct Case { const char* name; std::vector<float> signal; };
    const Case cases[] = {
        {"digital silence", std::vector<float>(kBlocks * Periodicity::kBlock, 0.0f)},
        {"white noise", noise},
        {"sine 40 Hz, below the range", Tone(40.0, PitchTones::Wave::Sine)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EstimateAtEnd(c.signal, kBlocks).period, 0.0) << c.name;
}

TEST(Periodicity, FollowsTheLastEightBlocksOnly)
{
    // 300 Hz for a while, then 500 Hz: once eight blocks of the new tone are
    // in, the old one no longer counts.
    std::vector<float> signal = Tone(300.0, PitchTones::Wave::Saw);
    const std::vector<float> next = Tone(500.0, PitchTones::Wave::Saw);
    signal.insert(signal.end(), next.begin(), next.begin() + 20 * Periodicity::kBlock);
    const Periodicity::Reading before = EstimateAtEnd(signal, kBlocks);
    const Periodicity::Reading after = EstimateAtEnd(signal, kBlocks + Periodicity::kBlocks + 6);
    ASSERT_GT(before.period, 0.0);
    ASSERT_GT(after.period, 0.0);
    EXPECT_NEAR(PitchTones::Cents(kRate / before.period, 300.0), 0.0, 10.0);
    EXPECT_NEAR(PitchTones::Cents(kRate / after.period, 500.0), 0.0, 10.0);
}
