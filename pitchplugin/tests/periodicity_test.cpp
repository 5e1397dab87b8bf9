#include "pitchplugin/periodicity.h"

#include <algorithm>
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

namespace {

double SquarePartials(int k) { return k % 2 == 1 ? 1.0 / k : 0.0; }
double SawtoothPartials(int k) { return 1.0 / k; }
// Octave partials 17 dB above the fundamental (an organ pipe's spectrum).
double OrganPipePartials(int k)
{
    const double fundamental = std::pow(10.0, -17.0 / 20.0);
    if (k == 1)
        return fundamental;
    if (k == 2 || k == 4 || k == 8)
        return 1.0 / std::sqrt(k / 2.0);
    return 0.3 * fundamental / k;
}

std::vector<float> Additive(double f0, double (*amplitude)(int), double snrDb, PitchVoices::Noise colour, int blocks)
{
    PitchVoices::Placement at;
    at.silenceBefore = 0;
    at.toneFrames = blocks * Periodicity::kBlock;
    at.silenceAfter = 0;
    std::vector<double> tone(static_cast<std::size_t>(at.toneFrames), 0.0);
    for (int k = 1; k * f0 < 0.45 * kRate && k <= 60; ++k) {
        const double w = 2.0 * M_PI * k * f0 / kRate;
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] += amplitude(k) * std::sin(w * static_cast<double>(i) + 0.37 * k * k);
    }
    return PitchVoices::Place(std::move(tone), at, 0.5, snrDb, kRate, 7, colour);
}

}  // namespace

// The tracker as the selection runs it (16 blocks over 4096 samples, 30 to
// 2200 Hz) on tones in loud noise. Pink noise moves the dips at the period
// and at twice it apart by chance, so low tones read an octave low in
// single blocks (the 131 Hz square below read 7 blocks of 180 an octave
// low, the 104.3 Hz sawtooth 5); white noise over a fundamental 17 dB
// below its octave partials leaves the dip at half the period nearly as
// deep as the period's, and organ pipes read an octave high in 30 to 60 %
// of the blocks (130.8 Hz: 84 of 180, 261.6 Hz: 109). The blocks' scatter
// tells chance from a real difference.
TEST(Periodicity, LoudNoiseDoesNotMoveTheReadingAnOctave)
{
    using PitchVoices::Noise;
    struct Case { const char* name; double f0; double (*partials)(int); Noise colour; };
    const Case cases[] = {
        {"square 80 Hz, pink noise 10 dB", 80.0, SquarePartials, Noise::Pink},
        {"sawtooth 104.3 Hz, pink noise 10 dB", 104.3, SawtoothPartials, Noise::Pink},
        {"square 131 Hz, pink noise 10 dB", 131.0, SquarePartials, Noise::Pink},
        {"sawtooth 220 Hz, white noise 10 dB", 220.0, SawtoothPartials, Noise::White},
        {"organ pipe 130.8 Hz, white noise 10 dB", 130.8, OrganPipePartials, Noise::White},
        {"organ pipe 261.6 Hz, white noise 10 dB", 261.6, OrganPipePartials, Noise::White},
    };
    constexpr int blocks = 200;
    constexpr int settled = 20;
    constexpr int history = 4096;
    for (const Case& c : cases) {
        const std::vector<float> signal = Additive(c.f0, c.partials, 10.0, c.colour, blocks);
        Periodicity::BasicTracker<16> tracker(kRate / 30.0);
        std::vector<float> recent(history, 0.0f);
        int right = 0, octave = 0;
        for (int b = 0; b < blocks; ++b) {
            std::copy(recent.begin() + Periodicity::kBlock, recent.end(), recent.begin());
            std::copy(signal.begin() + b * Periodicity::kBlock, signal.begin() + (b + 1) * Periodicity::kBlock,
                      recent.end() - Periodicity::kBlock);
            tracker.Add(recent.data(), history);
            const Periodicity::Reading r = tracker.Estimate(kRate / 2200.0, kRate / 30.0);
            if (b < settled || !(r.period > 0.0))
                continue;
            const double cents = PitchTones::Cents(kRate / r.period, c.f0);
            right += std::fabs(cents) < 50.0 ? 1 : 0;
            octave += std::fabs(std::fabs(cents) - 1200.0) < 50.0 ? 1 : 0;
        }
        constexpr int counted = blocks - settled;
        EXPECT_GE(right, counted * 95 / 100) << c.name << ": " << right << " of " << counted;
        EXPECT_LE(octave, counted / 50) << c.name << ": " << octave << " of " << counted << " an octave off";
    }
}
