#pragma once

// Synthetic test tones, made by the tests themselves: sine, sawtooth, a tone
// with a strong second harmonic, square, optional vibrato and white noise at
// a given signal-to-noise ratio. Sawtooth and square are band-limited (sums
// of harmonics below Nyquist), as a microphone delivers them. Deterministic
// for a given seed.

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace PitchTones {

enum class Wave { Sine, Saw, StrongSecond, Square, Silence };

struct ToneSpec {
    double freq = 220.0;
    Wave wave = Wave::Sine;
    double vibratoCents = 0.0;     // peak deviation
    double vibratoRate = 5.5;      // Hz
    double snrDb = std::numeric_limits<double>::infinity();
    double amplitude = 0.5;
};

inline const char* WaveName(Wave w)
{
    switch (w) {
    case Wave::Sine: return "sine";
    case Wave::Saw: return "saw";
    case Wave::StrongSecond: return "second";
    case Wave::Square: return "square";
    case Wave::Silence: return "silence";
    }
    return "?";
}

// Uniform in [0, 1) from a 32-bit xorshift state.
inline double NextUniform(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state / 4294967296.0;
}

// The instantaneous frequency at time t (vibrato included).
inline double FrequencyAt(const ToneSpec& spec, double t)
{
    return spec.freq * std::pow(2.0, spec.vibratoCents / 1200.0 * std::sin(2.0 * M_PI * spec.vibratoRate * t));
}

inline std::vector<float> Make(const ToneSpec& spec, int frames, double rate = 44100.0, uint32_t seed = 12345)
{
    std::vector<double> x(frames, 0.0);
    double phase = 0.0;   // in cycles
    for (int i = 0; i < frames && spec.wave != Wave::Silence; ++i) {
        const double p = phase - std::floor(phase);
        double v = 0.0;
        switch (spec.wave) {
        case Wave::Sine: v = std::sin(2.0 * M_PI * p); break;
        case Wave::Saw:
            for (int k = 1; k * spec.freq < 0.45 * rate; ++k)
                v -= (2.0 / M_PI) * std::sin(2.0 * M_PI * k * p) / k;
            break;
        case Wave::StrongSecond: v = 0.6 * std::sin(2.0 * M_PI * p) + 0.8 * std::sin(4.0 * M_PI * p); break;
        case Wave::Square:
            for (int k = 1; k * spec.freq < 0.45 * rate; k += 2)
                v += (4.0 / M_PI) * std::sin(2.0 * M_PI * k * p) / k;
            break;
        case Wave::Silence: break;
        }
        x[i] = spec.amplitude * v;
        phase += FrequencyAt(spec, i / rate) / rate;
    }
    if (std::isfinite(spec.snrDb) && spec.wave != Wave::Silence) {
        double power = 0.0;
        for (double v : x)
            power += v * v;
        const double signalRms = std::sqrt(power / frames);
        const double noiseRms = signalRms / std::pow(10.0, spec.snrDb / 20.0);
        uint32_t state = seed != 0 ? seed : 1;
        // Sum of four uniforms: near-Gaussian, variance 1/3 before scaling.
        for (double& v : x) {
            double n = 0.0;
            for (int k = 0; k < 4; ++k)
                n += NextUniform(state) - 0.5;
            v += noiseRms * n * std::sqrt(3.0);
        }
    }
    return std::vector<float>(x.begin(), x.end());
}

// Cents between two frequencies; large when either is not positive.
inline double Cents(double measured, double truth)
{
    if (!(measured > 0.0) || !(truth > 0.0))
        return 1.0e6;
    return 1200.0 * std::log2(measured / truth);
}

}  // namespace PitchTones
