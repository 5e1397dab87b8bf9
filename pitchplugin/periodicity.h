#pragma once

// The period of the recent signal from its normalised difference function:
// how much the signal differs from itself one lag earlier, divided by the
// mean difference over the shorter lags. A periodic signal dips near zero
// at its period and its multiples, whatever the strength of its
// fundamental; noise lifts the dips evenly. Header-only and free of
// allocation, for the plug-in and for its host.

#include <algorithm>
#include <array>
#include <cmath>

#include <emmintrin.h>

namespace Periodicity {

constexpr int kBlock = 128;   // samples added at a time
constexpr int kBlocks = 8;    // blocks compared per lag: 1024 samples, 23 ms at 44.1 kHz
constexpr int kMaxLag = 1600;   // 27.6 Hz at 44.1 kHz: a church organ's or a tuba's lowest notes
// A dip this low is periodic enough to read. The shortest dip nearly as
// deep as the deepest one is the period, so a signal that also repeats at
// multiples of its period reads its own period, not a multiple; noise lifts
// a half period's dip less than it lifts the others, so "nearly" is relative.
constexpr double kAperiodic = 0.35;
constexpr double kNearlyRatio = 1.15;
constexpr double kNearlyMargin = 0.01;
constexpr int kMaxDips = 256;
// Noise moves the dips apart by chance, the more so where it is strong at
// low frequencies (pink noise): block by block the difference between a dip
// and the dip at a multiple of its lag then scatters about its mean. A
// shorter dip worse than the deeper one by no more than that scatter allows
// (kScatter standard errors) repeats as well, however far apart their
// depths lie (up to kFarRatio); one worse beyond it and by more than
// kWorseFloor does not, however near (a tone whose fundamental lies under
// the noise, with its octave partials above it).
constexpr double kScatter = 3.0;
constexpr double kWorseFloor = 0.01;
constexpr double kFarRatio = 1.5;
constexpr double kFarMargin = 0.02;
constexpr double kMultipleTolerance = 0.03;
// Over fewer blocks the scatter is itself too uncertain to go by.
constexpr int kScatterBlocks = 16;
constexpr double kShortestChecked = 45.0;   // samples: 980 Hz at 44.1 kHz

struct Reading {
    double period = 0.0;   // samples, fractional; 0 = no clear period
    double dip = 1.0;      // the normalised difference at the period, 0..~2
};

// Sum over the kBlock samples a[0..) of (a[n] - a[n - lag])^2.
inline float BlockDifference(const float* a, int lag)
{
    const float* b = a - lag;
    __m128 sum = _mm_setzero_ps();
    for (int n = 0; n < kBlock; n += 4) {
        const __m128 d = _mm_sub_ps(_mm_loadu_ps(a + n), _mm_loadu_ps(b + n));
        sum = _mm_add_ps(sum, _mm_mul_ps(d, d));
    }
    alignas(16) float parts[4];
    _mm_store_ps(parts, sum);
    return (parts[0] + parts[1]) + (parts[2] + parts[3]);
}

// The minimum through three neighbours: its fractional lag and depth. A
// period between two whole lags leaves both neighbours shallow when the
// signal has strong high partials; the vertex is the depth at the period.
inline Reading Refine(const float* d, int lag)
{
    const double left = d[lag - 1], centre = d[lag], right = d[lag + 1];
    const double curvature = left + right - 2.0 * centre;
    if (!(curvature > 0.0))
        return {static_cast<double>(lag), centre};
    const double shift = std::clamp(0.5 * (left - right) / curvature, -1.0, 1.0);
    return {lag + shift, std::max(0.0, centre - 0.25 * (left - right) * shift)};
}

// Follows the difference function block by block over the last Blocks
// blocks: each block adds its own share per lag, so a block costs kBlock
// products per lag whatever the window. One thread at a time.
template <int Blocks>
class BasicTracker {
public:
    // Periods up to maxPeriod samples (below kMaxLag - 1).
    explicit BasicTracker(double maxPeriod)
        : m_lags(std::clamp(static_cast<int>(std::ceil(maxPeriod)) + 2, 3, kMaxLag - 1))
    {
    }

    // The newest block is the last kBlock of the count samples of x (newest
    // last); count must reach kBlock + MaxPeriod() + 2.
    void Add(const float* x, int count)
    {
        if (count < kBlock + m_lags)
            return;
        std::array<float, kMaxLag>& share = m_shares[m_next];
        const float* block = x + count - kBlock;
        for (int lag = 1; lag <= m_lags; ++lag)
            share[lag] = BlockDifference(block, lag);
        m_next = (m_next + 1) % Blocks;
    }

    int MaxPeriod() const { return m_lags - 2; }

    // The period between minPeriod and maxPeriod samples over the last
    // Blocks blocks; none when they are silent or not periodic enough.
    Reading Estimate(double minPeriod, double maxPeriod)
    {
        const int minLag = std::max(2, static_cast<int>(std::floor(minPeriod)));
        const int maxLag = std::min(m_lags - 1, static_cast<int>(std::ceil(maxPeriod)) + 1);
        if (!(minPeriod > 0.0) || minLag >= maxLag)
            return {};
        // m_d[lag] becomes the difference over the mean difference of lags 1..lag.
        // Block by block over the lags, which the compiler runs four at a time.
        std::copy(m_shares[0].begin() + 1, m_shares[0].begin() + maxLag + 2, m_raw.begin() + 1);
        for (int b = 1; b < Blocks; ++b) {
            const auto& share = m_shares[b];
            for (int lag = 1; lag <= maxLag + 1; ++lag)
                m_raw[lag] += share[lag];
        }
        m_d[0] = 1.0f;
        double running = 0.0;
        for (int lag = 1; lag <= maxLag + 1; ++lag) {
            running += m_raw[lag];
            const double scale = running > 0.0 ? lag / running : 0.0;
            m_scale[lag] = static_cast<float>(scale);
            m_d[lag] = running > 0.0 ? static_cast<float>(m_raw[lag] * scale) : 1.0f;
        }
        if (!(running > 1e-9))
            return {};
        m_estimatedLags = maxLag;
        return Choose(minLag, maxLag, minPeriod, maxPeriod);
    }

private:
    Reading Choose(int minLag, int maxLag, double minPeriod, double maxPeriod) const
    {
        // The local minima in range, refined, in order of lag.
        Reading dips[kMaxDips];
        int found = 0;
        int deepest = -1;
        for (int lag = minLag; lag <= maxLag && found < kMaxDips; ++lag)
            if (m_d[lag] <= m_d[lag - 1] && m_d[lag] < m_d[lag + 1]) {
                dips[found] = Refine(m_d.data(), lag);
                if (deepest < 0 || dips[found].dip < dips[deepest].dip)
                    deepest = found;
                ++found;
            }
        if (deepest < 0 || !(dips[deepest].dip < kAperiodic))
            return {};
        int chosen = 0;
        while (chosen < deepest && !RepeatsAsWell(dips[chosen], dips[deepest]))
            ++chosen;
        if (dips[chosen].period < minPeriod || dips[chosen].period > maxPeriod)
            return {};
        return dips[chosen];
    }

    // Whether the signal repeats after the shorter dip's lag as well as
    // after the deeper one's. Where the deeper lies at a multiple of the
    // shorter (2, 3, 4 ... times it, within 3 %) the blocks' scatter
    // decides: within it the two repeat alike (the shorter is the period),
    // beyond it the shorter does not, however near their depths. A period
    // below kShortestChecked lies between whole lags by much of a lag and
    // dips less than it should by the same amount in every block: there a
    // near depth stands.
    bool RepeatsAsWell(const Reading& shorter, const Reading& deeper) const
    {
        const bool near = shorter.dip < deeper.dip * kNearlyRatio + kNearlyMargin;
        const double ratio = deeper.period / shorter.period;
        const double multiple = std::round(ratio);
        if (Blocks < kScatterBlocks || multiple < 2.0 || std::fabs(ratio / multiple - 1.0) > kMultipleTolerance)
            return near;
        double mean = 0.0, square = 0.0;
        for (int b = 0; b < Blocks; ++b) {
            const double d = BlockDepth(b, shorter) - BlockDepth(b, deeper);
            mean += d;
            square += d * d;
        }
        mean /= Blocks;
        // The blocks' differences add up to the dips' difference; its
        // standard error is that of their sum.
        const double variance = std::max(0.0, (square - Blocks * mean * mean) / (Blocks - 1));
        const double scatter = kScatter * std::sqrt(variance * Blocks);
        const double worse = shorter.dip - deeper.dip;
        if (near)
            return shorter.period < kShortestChecked || !(worse > kWorseFloor && worse > scatter);
        return shorter.dip < deeper.dip * kFarRatio + kFarMargin && worse <= scatter;
    }

    // One block's share of a refined dip, in the units of the whole
    // function: the shares over the blocks add up to the dip's depth.
    double BlockDepth(int block, const Reading& r) const
    {
        const int lag = std::clamp(static_cast<int>(std::lround(r.period)), 2, m_estimatedLags);
        const double shift = r.period - lag;
        const auto& s = m_shares[block];
        const double left = s[lag - 1], centre = s[lag], right = s[lag + 1];
        return m_scale[lag] * (centre - 0.25 * (left - right) * shift);
    }

    int m_lags;   // lags 1..m_lags are followed
    std::array<std::array<float, kMaxLag>, Blocks> m_shares{};
    int m_next = 0;
    std::array<float, kMaxLag + 2> m_d{};
    // The last estimate's difference per lag over all blocks, and each lag's
    // scale from a raw difference to the normalised one.
    std::array<float, kMaxLag + 2> m_raw{};
    std::array<float, kMaxLag + 2> m_scale{};
    int m_estimatedLags = 2;
};

using Tracker = BasicTracker<kBlocks>;

}  // namespace Periodicity
