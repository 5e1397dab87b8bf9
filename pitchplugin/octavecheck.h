#pragma once

// Settles which of two readings an octave (or two) apart is the pitch, on
// the recent signal itself: a signal whose period is the shorter one also
// repeats after the longer one, but not the other way round. Header-only and
// free of allocation, for the plug-in and for its host.

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace OctaveCheck {

enum class Verdict { Higher, Lower, Unclear };

constexpr double kPi = 3.14159265358979323846;

// How the check reads the correlations (normalised, -1..1).
constexpr double kClearlyPeriodic = 0.80;   // the shorter period repeats this well ...
constexpr double kAsWellAs = 0.05;          // ... and at most this much worse than the longer one
constexpr double kLongPeriodic = 0.70;      // the longer period repeats this well ...
constexpr double kClearlyWorse = 0.15;      // ... and the shorter one at least this much worse
constexpr double kRatioTolerance = 0.03;    // how near 2 or 4 the readings' ratio must be

// Normalised autocorrelation of the last `window` samples of x (count
// samples, newest last) with the same samples `lag` earlier (fractional,
// linear interpolation). 0 when the history is too short or silent.
inline double Correlation(const float* x, int count, double lag, int window)
{
    const int whole = static_cast<int>(lag);
    const double frac = lag - whole;
    if (lag < 1.0 || window < 1 || count < window + whole + 2)
        return 0.0;
    // Four samples at a time in single precision, summed in double every
    // 256 samples.
    double xy = 0.0, xx = 0.0, yy = 0.0;
    const __m128 near = _mm_set1_ps(static_cast<float>(1.0 - frac));
    const __m128 far = _mm_set1_ps(static_cast<float>(frac));
    const int first = count - window;
    const int whole4 = window & ~3;
    for (int chunk = 0; chunk < whole4; chunk += 256) {
        __m128 sxy = _mm_setzero_ps(), sxx = _mm_setzero_ps(), syy = _mm_setzero_ps();
        const int end = std::min(whole4, chunk + 256);
        for (int i = chunk; i < end; i += 4) {
            const int n = first + i;
            const __m128 a = _mm_loadu_ps(x + n);
            const __m128 b = _mm_add_ps(_mm_mul_ps(near, _mm_loadu_ps(x + n - whole)),
                                        _mm_mul_ps(far, _mm_loadu_ps(x + n - whole - 1)));
            sxy = _mm_add_ps(sxy, _mm_mul_ps(a, b));
            sxx = _mm_add_ps(sxx, _mm_mul_ps(a, a));
            syy = _mm_add_ps(syy, _mm_mul_ps(b, b));
        }
        alignas(16) float p[3][4];
        _mm_store_ps(p[0], sxy);
        _mm_store_ps(p[1], sxx);
        _mm_store_ps(p[2], syy);
        xy += (static_cast<double>(p[0][0]) + p[0][1]) + (static_cast<double>(p[0][2]) + p[0][3]);
        xx += (static_cast<double>(p[1][0]) + p[1][1]) + (static_cast<double>(p[1][2]) + p[1][3]);
        yy += (static_cast<double>(p[2][0]) + p[2][1]) + (static_cast<double>(p[2][2]) + p[2][3]);
    }
    for (int n = first + whole4; n < count; ++n) {
        const double a = x[n];
        const double b = (1.0 - frac) * x[n - whole] + frac * x[n - whole - 1];
        xy += a * b;
        xx += a * a;
        yy += b * b;
    }
    if (!(xx > 1e-12) || !(yy > 1e-12))
        return 0.0;
    return xy / std::sqrt(xx * yy);
}

// lowHz and highHz: two readings whose ratio is near 2 or 4; rate: the
// sample rate of x. Higher when the signal repeats after the higher
// reading's period about as well as after the lower one's, Lower when it
// repeats after the lower one's clearly better, Unclear otherwise (also when
// the ratio is not near 2 or 4).
inline Verdict Check(const float* x, int count, double lowHz, double highHz, double rate)
{
    if (!(lowHz > 0.0) || !(highHz > lowHz) || !(rate > 0.0))
        return Verdict::Unclear;
    const double ratio = highHz / lowHz;
    const double octaves = std::round(std::log2(ratio));
    if (octaves < 1.0 || octaves > 2.0 || std::fabs(ratio / std::exp2(octaves) - 1.0) > kRatioTolerance)
        return Verdict::Unclear;
    const double longPeriod = rate / lowHz;
    const double shortPeriod = rate / highHz;
    // Two long periods, within what the history holds.
    const int window = std::clamp(static_cast<int>(2.0 * longPeriod), 256, std::max(1, count - static_cast<int>(longPeriod) - 2));
    const double longR = Correlation(x, count, longPeriod, window);
    const double shortR = Correlation(x, count, shortPeriod, window);
    if (shortR >= kClearlyPeriodic && shortR >= longR - kAsWellAs)
        return Verdict::Higher;
    if (longR >= kLongPeriodic && shortR <= longR - kClearlyWorse)
        return Verdict::Lower;
    return Verdict::Unclear;
}

// How far x repeats after `lag` samples (fractional, by a Hann-windowed sinc
// over 16 samples, which keeps the partials of a bright tone up to 0.4 of
// the rate) over its last `window` samples: the squared difference against
// twice the energy, 0 for a perfect repeat, about 1 for none. 1 when the
// history is too short or silent.
inline double RepeatMisfit(const float* x, int count, double lag, int window)
{
    constexpr int kHalfTaps = 8;
    const int whole = static_cast<int>(std::floor(lag));
    const double frac = lag - whole;
    if (!(lag >= kHalfTaps) || window < 1 || count < window + whole + kHalfTaps + 1)
        return 1.0;
    // x[n - lag] = sum over k of x[n - whole - k] weights[k], the same weights for every n.
    double weights[2 * kHalfTaps];
    for (int k = -kHalfTaps + 1; k <= kHalfTaps; ++k) {
        const double t = k - frac;
        const double sinc = std::fabs(t) < 1e-9 ? 1.0 : std::sin(kPi * t) / (kPi * t);
        weights[k + kHalfTaps - 1] = std::fabs(t) >= kHalfTaps ? 0.0 : sinc * (0.5 + 0.5 * std::cos(kPi * t / kHalfTaps));
    }
    // Four samples at a time in single precision, summed in double every
    // 256 samples so that a long window keeps its precision.
    __m128 taps[2 * kHalfTaps];
    for (int k = 0; k < 2 * kHalfTaps; ++k)
        taps[k] = _mm_set1_ps(static_cast<float>(weights[k]));
    double energy = 0.0, misfit = 0.0;
    const int first = count - window;
    const int whole4 = window & ~3;
    for (int chunk = 0; chunk < whole4; chunk += 256) {
        __m128 e = _mm_setzero_ps(), m = _mm_setzero_ps();
        const int end = std::min(whole4, chunk + 256);
        for (int i = chunk; i < end; i += 4) {
            const int n = first + i;
            const float* at = x + n - whole;
            __m128 delayed = _mm_setzero_ps();
            for (int k = -kHalfTaps + 1; k <= kHalfTaps; ++k)
                delayed = _mm_add_ps(delayed, _mm_mul_ps(_mm_loadu_ps(at - k), taps[k + kHalfTaps - 1]));
            const __m128 a = _mm_loadu_ps(x + n);
            const __m128 d = _mm_sub_ps(a, delayed);
            e = _mm_add_ps(e, _mm_mul_ps(a, a));
            m = _mm_add_ps(m, _mm_mul_ps(d, d));
        }
        alignas(16) float es[4], ms[4];
        _mm_store_ps(es, e);
        _mm_store_ps(ms, m);
        energy += (static_cast<double>(es[0]) + es[1]) + (static_cast<double>(es[2]) + es[3]);
        misfit += (static_cast<double>(ms[0]) + ms[1]) + (static_cast<double>(ms[2]) + ms[3]);
    }
    for (int n = first + whole4; n < count; ++n) {
        double delayed = 0.0;
        const float* at = x + n - whole;
        for (int k = -kHalfTaps + 1; k <= kHalfTaps; ++k)
            delayed += at[-k] * weights[k + kHalfTaps - 1];
        const double a = x[n];
        energy += a * a;
        misfit += (a - delayed) * (a - delayed);
    }
    return energy > 1e-9 ? misfit / (2.0 * energy) : 1.0;
}

// How much better x repeats after twice `period` than after `period`: the
// share of the energy in the partials that change sign after one period
// (the fundamental and odd partials of a tone whose period is really twice
// as long), about 0 when `period` is the tone's own. A tone whose octave
// partials outweigh its fundamental (an organ pipe, a brass note) is read
// an octave high by a detector timing its waveform; this shows it.
inline double TwicePeriodGain(const float* x, int count, double period, int window, double* twiceMisfit = nullptr)
{
    const double once = RepeatMisfit(x, count, period, window);
    const double twice = RepeatMisfit(x, count, 2.0 * period, window);
    if (twiceMisfit != nullptr)
        *twiceMisfit = twice;
    return once - twice;
}

// Whether a gain from TwicePeriodGain shows the longer period: noise moves
// both misfits by a share of the twice-period misfit, so the gain must
// stand clear of that.
constexpr double kTwiceGainFloor = 0.006;
constexpr double kTwiceGainPerMisfit = 0.13;
constexpr double kTwicePeriodic = 0.3;   // the twice period repeats at least this well
inline bool TwicePeriodIsClear(double gain, double twiceMisfit, double margin = 1.0)
{
    return twiceMisfit < kTwicePeriodic && gain > margin * (kTwiceGainFloor + kTwiceGainPerMisfit * twiceMisfit);
}

}  // namespace OctaveCheck
