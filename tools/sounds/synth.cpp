#include "tools/sounds/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace SoundSynth {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

int Frames(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// One partial of a struck tone: amplitude, frequency ratio, decay per second.
struct tPartial { double amp; double ratio; double decay; };

// Adds a struck tone (attack of attackS, exponential decay per partial) at start.
void AddStruck(std::vector<double>& out, double start, double hz, double length, double attack,
               std::initializer_list<tPartial> partials, double gain)
{
    const int first = Frames(start);
    const int count = Frames(length);
    if (out.size() < static_cast<std::size_t>(first + count))
        out.resize(static_cast<std::size_t>(first + count), 0.0);
    for (int i = 0; i < count; ++i) {
        const double t = i / kRate;
        const double rise = t < attack ? std::sin(0.5 * std::numbers::pi * t / attack) : 1.0;
        double v = 0.0;
        for (const tPartial& p : partials)
            v += p.amp * std::exp(-p.decay * t) * std::sin(kTwoPi * hz * p.ratio * t);
        out[static_cast<std::size_t>(first + i)] += gain * rise * v;
    }
}

// A small linear-congruential source: the same noise in every build.
class tNoise {
public:
    double Next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<double>(m_state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }

private:
    std::uint32_t m_state = 0x2545F491u;
};

std::vector<double> Correct()
{
    // A rising major sixth of two soft bells: clearly "yes" without being loud.
    std::vector<double> out;
    const std::initializer_list<tPartial> bell = {{1.0, 1.0, 5.0}, {0.35, 2.0, 9.0}, {0.12, 3.01, 14.0}};
    AddStruck(out, 0.0, NoteHz(79), 0.45, 0.004, bell, 0.8);
    AddStruck(out, 0.11, NoteHz(88), 0.55, 0.004, bell, 0.9);
    return out;
}

std::vector<double> Wrong()
{
    // Two low, muted tones falling a tritone apart: distinct from the bells
    // in register, timbre and direction.
    std::vector<double> out;
    const std::initializer_list<tPartial> muted = {{1.0, 1.0, 7.0}, {0.45, 2.0, 12.0}, {0.2, 3.0, 18.0}, {0.08, 4.0, 24.0}};
    AddStruck(out, 0.0, NoteHz(55), 0.28, 0.01, muted, 1.0);
    AddStruck(out, 0.16, NoteHz(49), 0.42, 0.01, muted, 1.0);
    return out;
}

std::vector<double> TapClap()
{
    // A hand clap: a burst of noise through a resonant band-pass around 1.4 kHz
    // with three quick reflections, as two palms give.
    std::vector<double> out(static_cast<std::size_t>(Frames(0.12)), 0.0);
    tNoise noise;
    const double f = 1400.0;
    const double q = 1.6;
    const double w = kTwoPi * f / kRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double b0 = alpha, b2 = -alpha, a0 = 1.0 + alpha, a1 = -2.0 * std::cos(w), a2 = 1.0 - alpha;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    const double bursts[] = {0.0, 0.009, 0.017};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double env = 0.0;
        for (std::size_t b = 0; b < std::size(bursts); ++b) {
            const double d = t - bursts[b];
            if (d >= 0.0)
                env += (b + 1 == std::size(bursts) ? 1.0 : 0.55) * std::exp(-d * (b + 1 == std::size(bursts) ? 38.0 : 260.0));
        }
        const double x = noise.Next() * env;
        const double y = (b0 * x + b2 * x2 - a1 * y1 - a2 * y2) / a0;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[i] = y;
    }
    return out;
}

std::vector<double> TapPiano()
{
    // A short piano-like tone (A4): strong first partial, slightly stretched
    // upper partials, quick decay, so that note lengths are heard.
    std::vector<double> out;
    AddStruck(out, 0.0, NoteHz(69), 0.6, 0.003,
              {{1.0, 1.0, 4.5}, {0.5, 2.002, 7.0}, {0.25, 3.006, 10.0}, {0.12, 4.012, 14.0}, {0.06, 5.02, 18.0}}, 1.0);
    return out;
}

std::vector<double> Intro()
{
    // A calm rising arpeggio in C major over a soft held fifth.
    std::vector<double> out;
    const std::initializer_list<tPartial> soft = {{1.0, 1.0, 1.6}, {0.3, 2.0, 3.0}, {0.1, 3.0, 5.0}};
    const int melody[] = {60, 64, 67, 72, 76, 79};
    for (int i = 0; i < 6; ++i)
        AddStruck(out, 0.18 * i, NoteHz(melody[i]), 2.4 - 0.18 * i, 0.006, soft, 0.45);
    const std::initializer_list<tPartial> pad = {{1.0, 1.0, 0.9}, {0.2, 2.0, 1.8}};
    AddStruck(out, 0.0, NoteHz(48), 2.6, 0.25, pad, 0.35);
    AddStruck(out, 0.0, NoteHz(55), 2.6, 0.25, pad, 0.25);
    AddStruck(out, 1.1, NoteHz(84), 1.5, 0.006, soft, 0.3);
    return out;
}

}  // namespace

tSoundObject Finish(std::vector<double> samples)
{
    // Raised-cosine fades: 2 ms in, 30 ms out (the tails are already quiet);
    // the level is set afterwards, so the fades do not lower the peak.
    const std::size_t fadeIn = std::min(samples.size(), static_cast<std::size_t>(Frames(0.002)));
    const std::size_t fadeOut = std::min(samples.size(), static_cast<std::size_t>(Frames(0.03)));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double f = 1.0;
        if (i < fadeIn)
            f = 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(fadeIn));
        const std::size_t fromEnd = samples.size() - 1 - i;
        if (fromEnd < fadeOut)
            f *= 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(fromEnd) / static_cast<double>(fadeOut));
        samples[i] *= f;
    }
    double peak = 0.0;
    for (double v : samples)
        peak = std::max(peak, std::abs(v));
    const double gain = peak > 0.0 ? kPeak / peak : 0.0;
    for (double& v : samples)
        v *= gain;
    const std::size_t edge = static_cast<std::size_t>(Frames(kEdgeSeconds));
    tSoundObject sound;
    sound.valid = true;
    tSoundBuffer& pcm = sound.channels.emplace_back();
    pcm.assign(edge, 0);
    for (double v : samples)
        pcm.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)));
    pcm.insert(pcm.end(), edge, 0);
    return sound;
}

std::vector<tNamedSound> AllSounds()
{
    return {
        {"Correct.wav", Correct()},
        {"Wrong.wav", Wrong()},
        {"TapClap.wav", TapClap()},
        {"TapPiano.wav", TapPiano()},
        {"Intro.wav", Intro()},
    };
}

}  // namespace SoundSynth
