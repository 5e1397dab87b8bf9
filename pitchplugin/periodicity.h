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
        m_d[0] = 1.0f;
        double running = 0.0;
        for (int lag = 1; lag <= maxLag + 1; ++lag) {
            double raw = 0.0;
            for (const auto& share : m_shares)
                raw += share[lag];
            running += raw;
            m_d[lag] = running > 0.0 ? static_cast<float>(raw * lag / running) : 1.0f;
        }
        if (!(running > 1e-9))
            return {};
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
        const double limit = dips[deepest].dip * kNearlyRatio + kNearlyMargin;
        int chosen = 0;
        while (dips[chosen].dip >= limit)
            ++chosen;
        if (dips[chosen].period < minPeriod || dips[chosen].period > maxPeriod)
            return {};
        return dips[chosen];
    }

    int m_lags;   // lags 1..m_lags are followed
    std::array<std::array<float, kMaxLag>, Blocks> m_shares{};
    int m_next = 0;
    std::array<float, kMaxLag + 2> m_d{};
};

using Tracker = BasicTracker<kBlocks>;

}  // namespace Periodicity
