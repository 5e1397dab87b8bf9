#pragma once

// Test audio that sounds like singing and playing, made in code: sung vowels
// from a small formant synthesizer (glottal pulses at an exact fundamental
// through three resonators, with male or female formants and optional
// vibrato) and instrument-like tones whose fundamental is weak beside their
// partials. Deterministic; noise comes from PitchTones.

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "pitchplugin/tests/tones.h"

namespace PitchVoices {

enum class Vowel { A, I, U };
enum class Voice { Male, Female };
enum class Instrument { Trumpet, Cello, Clarinet };

struct Formant {
    double frequency;
    double bandwidth;
};

// Three formants of each vowel (averages of adult speakers).
inline void FormantsOf(Vowel vowel, Voice voice, Formant out[3])
{
    static const Formant kMale[3][3] = {
        {{730, 90}, {1090, 110}, {2440, 170}},   // a
        {{270, 60}, {2290, 100}, {3010, 170}},   // i
        {{300, 60}, {870, 90}, {2240, 170}},     // u
    };
    static const Formant kFemale[3][3] = {
        {{850, 100}, {1220, 120}, {2810, 180}},
        {{310, 70}, {2790, 110}, {3310, 180}},
        {{370, 70}, {950, 100}, {2670, 180}},
    };
    const int v = static_cast<int>(vowel);
    for (int k = 0; k < 3; ++k)
        out[k] = voice == Voice::Male ? kMale[v][k] : kFemale[v][k];
}

inline const char* VowelName(Vowel v)
{
    switch (v) {
    case Vowel::A: return "a";
    case Vowel::I: return "i";
    case Vowel::U: return "u";
    }
    return "?";
}

inline const char* InstrumentName(Instrument i)
{
    switch (i) {
    case Instrument::Trumpet: return "trumpet";
    case Instrument::Cello: return "cello";
    case Instrument::Clarinet: return "clarinet";
    }
    return "?";
}

// Rosenberg glottal flow over one period (phase 0..1): opening, closing, closed.
inline double GlottalFlow(double phase)
{
    constexpr double open = 0.40;
    constexpr double closing = 0.16;
    if (phase < open)
        return 0.5 * (1.0 - std::cos(M_PI * phase / open));
    if (phase < open + closing)
        return std::cos(0.5 * M_PI * (phase - open) / closing);
    return 0.0;
}

// Two-pole resonator with unit gain at 0 Hz.
class Resonator {
public:
    Resonator(Formant f, double rate)
    {
        const double r = std::exp(-M_PI * f.bandwidth / rate);
        m_b = 2.0 * r * std::cos(2.0 * M_PI * f.frequency / rate);
        m_c = -r * r;
        m_a = 1.0 - m_b - m_c;
    }
    double Step(double x)
    {
        const double y = m_a * x + m_b * m_y1 + m_c * m_y2;
        m_y2 = m_y1;
        m_y1 = y;
        return y;
    }

private:
    double m_a = 1.0, m_b = 0.0, m_c = 0.0;
    double m_y1 = 0.0, m_y2 = 0.0;
};

// Where a note sits in the generated signal, in samples.
struct Placement {
    int silenceBefore = 13230;   // 0.3 s
    int toneFrames = 52920;      // 1.2 s
    int silenceAfter = 13230;
    int Total() const { return silenceBefore + toneFrames + silenceAfter; }
};

enum class Noise { White, Pink };

// Scales the tone to the given peak, fades it in and out over 10 ms, places
// it between the silences and adds noise at snrDb (measured over the tone):
// white, or pink (3 dB less per octave, most of it low, where a tone's
// fundamental lies).
inline std::vector<float> Place(std::vector<double> tone, const Placement& at, double peak, double snrDb,
                                double rate, uint32_t seed, Noise colour = Noise::White)
{
    double largest = 0.0;
    for (double v : tone)
        largest = std::fmax(largest, std::fabs(v));
    const int fade = static_cast<int>(0.010 * rate);
    const int n = static_cast<int>(tone.size());
    for (int i = 0; i < n; ++i) {
        double gain = largest > 0.0 ? peak / largest : 0.0;
        if (i < fade)
            gain *= static_cast<double>(i) / fade;
        if (n - 1 - i < fade)
            gain *= static_cast<double>(n - 1 - i) / fade;
        tone[i] *= gain;
    }
    std::vector<double> x(at.Total(), 0.0);
    for (int i = 0; i < n; ++i)
        x[at.silenceBefore + i] = tone[i];
    if (std::isfinite(snrDb)) {
        double power = 0.0;
        for (double v : tone)
            power += v * v;
        const double noiseRms = std::sqrt(power / n) / std::pow(10.0, snrDb / 20.0);
        uint32_t state = seed != 0 ? seed : 1;
        std::vector<double> noise(x.size());
        // Paul Kellet's economy pink filter on the white samples.
        double b0 = 0.0, b1 = 0.0, b2 = 0.0;
        double noisePower = 0.0;
        for (double& v : noise) {
            double u = 0.0;
            for (int k = 0; k < 4; ++k)
                u += PitchTones::NextUniform(state) - 0.5;
            v = u * std::sqrt(3.0);
            if (colour == Noise::Pink) {
                b0 = 0.99765 * b0 + v * 0.0990460;
                b1 = 0.96300 * b1 + v * 0.2965164;
                b2 = 0.57000 * b2 + v * 1.0526913;
                v = b0 + b1 + b2 + v * 0.1848;
            }
            noisePower += v * v;
        }
        const double scale = noisePower > 0.0 ? noiseRms / std::sqrt(noisePower / noise.size()) : 0.0;
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] += scale * noise[i];
    }
    return std::vector<float>(x.begin(), x.end());
}

struct SungSpec {
    double f0 = 220.0;
    Vowel vowel = Vowel::A;
    Voice voice = Voice::Male;
    double vibratoCents = 0.0;   // peak deviation, at 5.5 Hz
    double snrDb = std::numeric_limits<double>::infinity();
    double peak = 0.5;
};

// A sung vowel: the derivative of the glottal flow (lip radiation) through
// the three formant resonators in cascade.
inline std::vector<float> Sung(const SungSpec& spec, const Placement& at = {}, double rate = 44100.0,
                               uint32_t seed = 777)
{
    Formant formants[3];
    FormantsOf(spec.vowel, spec.voice, formants);
    Resonator r0(formants[0], rate), r1(formants[1], rate), r2(formants[2], rate);
    std::vector<double> tone(at.toneFrames);
    double phase = 0.0;
    double previous = 0.0;
    for (int i = 0; i < at.toneFrames; ++i) {
        const double t = i / rate;
        const double f = spec.f0 * std::pow(2.0, spec.vibratoCents / 1200.0 * std::sin(2.0 * M_PI * 5.5 * t));
        const double flow = GlottalFlow(phase - std::floor(phase));
        const double source = flow - previous;
        previous = flow;
        tone[i] = r2.Step(r1.Step(r0.Step(source)));
        phase += f / rate;
    }
    return Place(std::move(tone), at, spec.peak, spec.snrDb, rate, seed);
}

// Relative partial amplitudes: a trumpet's strongest near the 3rd-5th, a
// cello's fundamental far below its 2nd and 3rd, a clarinet's odd partials.
inline double PartialAmplitude(Instrument instrument, int k)
{
    switch (instrument) {
    case Instrument::Trumpet: {
        static const double a[] = {0.15, 0.5, 0.9, 1.0, 0.85, 0.6, 0.45, 0.3, 0.2, 0.12};
        return k <= 10 ? a[k - 1] : 0.1 / (k - 9);
    }
    case Instrument::Cello: {
        static const double a[] = {0.12, 1.0, 0.8, 0.55, 0.6, 0.35, 0.3, 0.2};
        return k <= 8 ? a[k - 1] : 0.15 / (k - 7);
    }
    case Instrument::Clarinet:
        return k % 2 == 1 ? 1.0 / k : 0.04 / k;
    }
    return 0.0;
}

inline std::vector<float> Played(Instrument instrument, double f0, const Placement& at = {},
                                 double snrDb = std::numeric_limits<double>::infinity(), double rate = 44100.0,
                                 uint32_t seed = 991)
{
    std::vector<double> tone(at.toneFrames, 0.0);
    for (int k = 1; k * f0 < 0.45 * rate && k <= 40; ++k) {
        const double amplitude = PartialAmplitude(instrument, k);
        const double phase0 = 0.37 * k * k;   // fixed, unequal start phases
        const double w = 2.0 * M_PI * k * f0 / rate;
        for (int i = 0; i < at.toneFrames; ++i)
            tone[i] += amplitude * std::sin(w * i + phase0);
    }
    return Place(std::move(tone), at, 0.5, snrDb, rate, seed);
}

}  // namespace PitchVoices
