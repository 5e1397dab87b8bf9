// Additive synthesis, voice re-synthesis and spectral warping of VI1Ruv.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pitchplugin/vi1ruv.h"

#include "pitchplugin/cachepath.h"

namespace {

bool UsableSize(int fftSize, int windowLength)
{
    return (fftSize == 512 || fftSize == 1024 || fftSize == 2048) && windowLength > 0 &&
           windowLength <= fftSize;
}

}  // namespace

// Selects between the variants of SynthesisCore; the defaults give the plain full-spectrum form
// that synthesis() uses. The resampled branch writes guard-offset indices whether or not guard is
// set, so callers set both, and fold has no effect without guard.
struct VI1Ruv::SynthOptions {
    bool guard = false;         // bin k at index k + 8, no Hermitian image
    bool fold = false;          // fold the guard bins back afterwards
    bool resampled = false;     // taps from lobeTableResampled
    // Truncating the spacing first lets the error grow with i: for a spacing of 1234.7, partial 10
    // lands at 12340 instead of 12347.
    bool integerSpacing = true; // positions i * trunc(spacing) instead of round(i * spacing)
    // firstTap and taps choose a slice of the 20 stored taps. For a partial in bin n, the full row
    // covers bins n - 8 to n + 11, while 4 and 12 keep n - 4 to n + 7.
    int firstTap = 0;
    int taps = 20;
};

// A real signal has X[-k] = conj(X[k]), and the same mirror holds about fftSize / 2. What spilled
// past either edge is therefore added to its mirror bin with the imaginary part negated. The spill
// is then cleared, so folding twice adds nothing more. Bins 0 and fftSize / 2 lie on the mirror
// axes and are left as they are.
void VI1Ruv::FoldGuardBins(float* re, float* im, int fftSize) const
{
    const int half = fftSize / 2;
    // With a guard of 8 and i = 1, index 7 (bin -1) goes into index 9 (bin 1), and index half + 9
    // goes into half + 7.
    for (int i = 1; i <= kGuard; ++i) {
        re[kGuard + i] += re[kGuard - i];
        im[kGuard + i] -= im[kGuard - i];
        re[kGuard - i] = im[kGuard - i] = 0.0f;
        re[kGuard + half - i] += re[kGuard + half + i];
        im[kGuard + half - i] -= im[kGuard + half + i];
        re[kGuard + half + i] = im[kGuard + half + i] = 0.0f;
    }
}

// Places a copy of the window's lobe at each partial's position, multiplied by the complex
// amplitude cosAmps + j * sinAmps. Positions and spacing are in 1/10000 of an FFT bin. Results are
// added to outRe and outIm, so the caller clears them to start a new spectrum. They need fftSize
// floats without guard, and fftSize / 2 + 2 * kGuard + 1 with it.
void VI1Ruv::SynthesisCore(int partials, const float* cosAmps, const float* sinAmps, double spacing,
                           int windowLength, int fftSize, float* outRe, float* outIm, float gain,
                           const SynthOptions& o) const
{
    // Bad input leaves the output untouched. A partial count of 0 is a normal case: it is what the
    // synthVoice methods pass on when VoiceCore finds nothing to render.
    if (!UsableSize(fftSize, windowLength) || cosAmps == nullptr || sinAmps == nullptr || outRe == nullptr ||
        outIm == nullptr || partials <= 0 || !std::isfinite(spacing) || spacing < 0.0)
        return;
    const float scale = static_cast<float>(windowLength) * gain / (static_cast<float>(fftSize) * 4096.0f);
    // Four bins of the window's own length, converted to FFT bins: a 512 window in a 1024 FFT
    // gives 80000, or eight bins on either side.
    const int64_t halfWidth = static_cast<int64_t>(fftSize) * 40000 / windowLength;
    const int guardEnd = fftSize / 2 + 2 * kGuard + 1;
    const float* taps0 = lobeTableResampled.data() + ResampledBlock(windowLength, fftSize) * kResampledBlock;
    const int64_t step = static_cast<int64_t>(spacing);
    for (int i = 0; i < partials; ++i) {
        const int64_t p = o.integerSpacing ? i * step : std::llround(i * spacing);
        // Positions do not fall as i grows, because spacing is not negative, so the first partial
        // beyond the spectrum ends the loop.
        if (p / 10000 > fftSize)
            break;
        const float c = cosAmps[i];
        const float s = sinAmps[i];
        if (o.resampled) {
            const int n = static_cast<int>(p / 10000);
            // The fraction of a bin is quantised to 1/250, with 20 taps stored per step. For p =
            // 123456, n is 12, the fraction 3456 selects step 86, and the row starts at float 1720
            // of the block.
            const float* taps = taps0 + (p % 10000) / 40 * 20;
            for (int l = o.firstTap; l < o.firstTap + o.taps; ++l) {
                const int index = n + l;   // bin n - 8 + l
                if (index < 0 || index >= guardEnd)
                    continue;
                const float v = taps[l] * scale;
                outRe[index] += v * c;
                outIm[index] += v * s;
            }
            continue;
        }
        // Visits the bins inside the lobe: p = 123456 with a halfWidth of 40000 gives k = 9 to 16.
        for (int64_t k = (p - halfWidth) / 10000 + 1; k <= (p + halfWidth) / 10000; ++k) {
            // The distance to the partial is rescaled from FFT bins to window-length bins, so Lobe
            // needs to know neither size.
            const float v = Lobe((k * 10000 - p) * windowLength / fftSize) * scale;
            if (o.guard) {
                const int64_t index = k + kGuard;
                if (index < 0 || index >= guardEnd)
                    continue;
                outRe[index] += v * c;
                outIm[index] += v * s;
                continue;
            }
            // Bins that spill over an edge wrap around once, so k = -2 in a 512 FFT becomes 510.
            // The check below drops what a single wrap cannot bring into range.
            int64_t bin = k < 0 ? fftSize + k : (k >= fftSize ? k - fftSize : k);
            if (bin < 0 || bin >= fftSize)
                continue;
            outRe[bin] += v * c;
            outIm[bin] += v * s;
            // The image keeps the spectrum that of a real signal.
            const int64_t image = (fftSize - bin) % fftSize;
            // Bin 0 is its own image: its real part is added twice and its imaginary part cancels.
            outRe[image] += v * c;
            outIm[image] -= v * s;
        }
    }
    if (o.guard && o.fold)
        FoldGuardBins(outRe, outIm, fftSize);
}

// Evaluates the lobe directly and writes both halves of the spectrum, so the output holds fftSize
// bins with bin k at index k.
void VI1Ruv::synthesis(int partials, const float* cosAmps, const float* sinAmps, float f0, int windowLength,
                       int fftSize, float* outRe, float* outIm, float gain) const
{
    SynthesisCore(partials, cosAmps, sinAmps, static_cast<double>(Spacing(fftSize, f0)), windowLength, fftSize,
                  outRe, outIm, gain, SynthOptions{});
}

// Same lobe evaluation as synthesis(), but writes one half with guard bins and folds the spill at
// the end instead of writing an image for each bin. Bin k is found at index k + kGuard.
void VI1Ruv::synthesis2(int partials, const float* cosAmps, const float* sinAmps, float f0, int windowLength,
                        int fftSize, float* outRe, float* outIm, float gain) const
{
    SynthOptions o;
    o.guard = o.fold = true;
    SynthesisCore(partials, cosAmps, sinAmps, static_cast<double>(Spacing(fftSize, f0)), windowLength, fftSize,
                  outRe, outIm, gain, o);
}

// Reads the tabulated lobe with the full 20 taps. With fold false the guard bins keep their spill,
// so several calls can add into the same arrays and the last one can fold for them together.
void VI1Ruv::synthesisSSE(int partials, const float* cosAmps, const float* sinAmps, float f0, int windowLength,
                          int fftSize, float* outRe, float* outIm, bool fold, float gain) const
{
    SynthOptions o;
    o.guard = o.resampled = true;
    o.fold = fold;
    SynthesisCore(partials, cosAmps, sinAmps, static_cast<double>(Spacing(fftSize, f0)), windowLength, fftSize,
                  outRe, outIm, gain, o);
}

// The factor 100 / 441 is 10000 / 44100, so this variant fixes the sample rate at 44100 Hz. An
// fftSize of 512 and f0 of 100 give 11609.98, truncated to 11609, which puts partial 100 at
// 1160900.
void VI1Ruv::synthesisSSE2(int partials, const float* cosAmps, const float* sinAmps, float f0,
                           int windowLength, int fftSize, float* outRe, float* outIm, bool fold, float gain) const
{
    SynthOptions o;
    o.guard = o.resampled = true;
    o.fold = fold;
    const double spacing = std::trunc(static_cast<double>(fftSize) * f0 * 100.0 / 441.0);
    SynthesisCore(partials, cosAmps, sinAmps, spacing, windowLength, fftSize, outRe, outIm, gain, o);
}

// Rounds the spacing and uses smSampleRate. With 512, 100 Hz and a 44100 Hz rate it gets 11610, so
// partial 100 lands at 1161000. Leaving out the four outer taps on each side reduces the work per
// partial.
void VI1Ruv::synthesisSSE3(int partials, const float* cosAmps, const float* sinAmps, float f0,
                           int windowLength, int fftSize, float* outRe, float* outIm, bool fold, float gain) const
{
    SynthOptions o;
    o.guard = o.resampled = true;
    o.fold = fold;
    o.firstTap = 4;
    o.taps = 12;
    const double spacing = std::round(static_cast<double>(fftSize) * f0 * 10000.0 / smSampleRate);
    SynthesisCore(partials, cosAmps, sinAmps, spacing, windowLength, fftSize, outRe, outIm, gain, o);
}

// Keeps the fractional spacing and rounds each position by itself, so the error does not build up:
// in the same example partial 100 lands at 1160998.
void VI1Ruv::synthesisSSE4(int partials, const float* cosAmps, const float* sinAmps, float f0,
                           int windowLength, int fftSize, float* outRe, float* outIm, bool fold, float gain) const
{
    SynthOptions o;
    o.guard = o.resampled = true;
    o.fold = fold;
    o.integerSpacing = false;
    o.firstTap = 4;
    o.taps = 12;
    const double spacing = static_cast<double>(fftSize) * f0 * 10000.0 / smSampleRate;
    SynthesisCore(partials, cosAmps, sinAmps, spacing, windowLength, fftSize, outRe, outIm, gain, o);
}

// Sums the partials sample by sample and then applies the window. Earlier content of out is kept
// in the sum, so it is windowed and scaled by gain as well. Partial 0 has frequency 0 and adds the
// constant cosAmps[0].
void VI1Ruv::synthesisInTime(int partials, const float* cosAmps, const float* sinAmps, float f0,
                             int windowLength, int length, float* out, float gain) const
{
    if (cosAmps == nullptr || sinAmps == nullptr || out == nullptr || length <= 0 || partials < 0)
        return;
    const double rate = f0 / 44100.0;
    for (int j = 0; j < length - 1; ++j) {
        // Time 0 is at the middle sample, where each partial contributes exactly cosAmps[i]; the
        // amplitudes are thus phases relative to the window's centre.
        const double t = 2.0 * M_PI * rate * (j - length / 2);
        double sum = 0.0;
        for (int i = 0; i < partials; ++i)
            sum += cosAmps[i] * std::cos(t * i) - sinAmps[i] * std::sin(t * i);
        out[j] += static_cast<float>(sum);
    }
    int fftSize = 0;
    int chosenLength = 0;
    const float* w = nullptr;
    blackmannHarris(length, fftSize, chosenLength, w);
    // The window pointer may stay null, in which case gain alone is applied; otherwise the loop
    // stops at fftSize, so it does not read past that many window values.
    const int n = w != nullptr ? std::min(length, fftSize) : length;
    for (int j = 0; j < n; ++j)
        out[j] *= gain * (w != nullptr ? w[j] : 1.0f);
}

// Resamples the spectral envelope given at multiples of inSpacing onto multiples of outSpacing,
// both in Hz, which changes the pitch while the envelope stays in place. The result is left in
// work[6] and work[7] and the return value is its length, so callers must render it before
// anything else uses those buffers. A spacing that is zero, negative, infinite or NaN returns 0.
int VI1Ruv::VoiceCore(const VoiceOptions& o, float brightness, int partials, const float* cosAmps,
                      const float* sinAmps, float phaseStep, float inSpacing, float outSpacing, float phase)
{
    if (cosAmps == nullptr || sinAmps == nullptr || !(inSpacing > 0.0f) || !(outSpacing > 0.0f) ||
        !std::isfinite(inSpacing) || !std::isfinite(outSpacing))
        return 0;
    const int count = std::clamp(partials, 0, kWorkSize);
    float* freq = work[0].data();
    float* rotCos = work[1].data();
    float* rotSin = work[2].data();
    // A delay of phaseStep samples turns partial i by i * theta. At 44100 Hz, an inSpacing of 100
    // and a phaseStep of 110.25 give a quarter turn for partial 1 and a half turn for partial 2.
    const double theta = 2.0 * M_PI * phaseStep * inSpacing / smSampleRate;
    for (int i = 0; i < count; ++i) {
        const double a = theta * i;
        freq[i] = static_cast<float>(i) * inSpacing;
        rotCos[i] = static_cast<float>(cosAmps[i] * std::cos(a) - sinAmps[i] * std::sin(a));
        rotSin[i] = static_cast<float>(cosAmps[i] * std::sin(a) + sinAmps[i] * std::cos(a));
    }
    // Brings the envelope's upper end to zero before interpolation: with count = 30 and lastZeroed
    // = 2, partials 28 and 29 are cleared.
    for (int i = std::max(0, count - o.lastZeroed); i < count; ++i)
        rotCos[i] = rotSin[i] = 0.0f;

    const float nyquist = smSampleRate / 2.0f;
    // Keeps the targets below Nyquist: at 44100 Hz an outSpacing of 100 gives 219.5, so 219
    // targets, the highest at 21800 Hz. Taking the minimum before the cast keeps a tiny outSpacing
    // from overflowing int, and the clamp turns a negative result into 0.
    const int targets = std::clamp(static_cast<int>(std::min<double>(o.maxTargets, nyquist / outSpacing - 1.0)),
                                   0, kWorkSize);
    float* query = work[3].data();
    for (int j = 0; j < targets; ++j)
        query[j] = static_cast<float>(j) * outSpacing;
    if (o.warp) {
        // Brightness moves the point at 7/8 of Nyquist up or down.
        const float upper = 0.875f * nyquist;
        warpPoints[0] = 0.0f;
        // The first three values are output frequencies and the last three the input frequencies
        // read for them. At 44100 Hz, brightness 1 reads 9646.875 Hz for output at 19293.75 Hz,
        // stretching the envelope upwards; 0.5 makes both equal and changes nothing.
        warpPoints[1] = brightness > 0.5f ? upper : (brightness + 0.5f) * upper;
        warpPoints[2] = nyquist;
        warpPoints[3] = 0.0f;
        warpPoints[4] = brightness > 0.5f ? (1.5f - brightness) * upper : upper;
        warpPoints[5] = nyquist;
        BPF(warpPoints, warpPoints + 3, 3, query, query, targets);
    }
    float* outCos = work[6].data();
    float* outSin = work[7].data();
    if (o.risingSearch) {
        BPF4UniformComplex(freq, rotCos, rotSin, count, query, outCos, outSin, targets);
    } else {
        BPFComplex(freq, rotCos, rotSin, count, query, outCos, outSin, targets);
    }
    // phase is in radians per target, so this is another linear phase turn, this time counted in
    // output partials; target 0 is not turned.
    for (int j = 0; j < targets; ++j) {
        const double a = phase * j;
        const float c = outCos[j];
        const float s = outSin[j];
        outCos[j] = static_cast<float>(c * std::cos(a) - s * std::sin(a));
        outSin[j] = static_cast<float>(c * std::sin(a) + s * std::cos(a));
    }
    if (filters != nullptr && o.filter >= 0 && o.filter < filters->filterCount && filters->x != nullptr &&
        filters->y != nullptr && filters->starts != nullptr && filters->counts != nullptr) {
        // gains first holds the target frequencies and is then overwritten in place by the
        // filter's gain at each of them.
        float* gains = filterGains.data();
        for (int j = 0; j < targets; ++j)
            gains[j] = static_cast<float>(j) * outSpacing;
        const int start = filters->starts[o.filter];
        BPF(filters->x + start, filters->y + start, filters->counts[o.filter], gains, gains, targets);
        for (int j = 0; j < targets; ++j) {
            outCos[j] *= gains[j];
            outSin[j] *= gains[j];
        }
    }
    if (harmEQs != nullptr && o.eq >= 0 && o.eq < harmEQs->eqCount && harmEQs->gains != nullptr &&
        harmEQs->starts != nullptr) {
        // Unlike the filter, the EQ is indexed by partial number, so its gains move with the
        // pitch. Targets past the end of the gain table keep their level.
        const int start = harmEQs->starts[o.eq];
        for (int j = 0; j < targets && start + j < harmEQs->gainCount; ++j) {
            outCos[j] *= harmEQs->gains[start + j];
            outSin[j] *= harmEQs->gains[start + j];
        }
    }
    return targets;
}

// outSpacing serves as f0 for the rendering, since VoiceCore's targets are multiples of it.
void VI1Ruv::synthVoice(float brightness, int partials, const float* cosAmps, const float* sinAmps,
                        float phaseStep, float inSpacing, float outSpacing, float phase, int windowLength,
                        int fftSize, float* outRe, float* outIm, float gain)
{
    VoiceOptions o;
    const int targets =
        VoiceCore(o, brightness, partials, cosAmps, sinAmps, phaseStep, inSpacing, outSpacing, phase);
    synthesis(targets, work[6].data(), work[7].data(), outSpacing, windowLength, fftSize, outRe, outIm, gain);
}

// Renders through synthesisSSE3 with folding on, so the output has the guard layout, not the full
// spectrum of synthVoice.
void VI1Ruv::synthVoiceSSE(float brightness, int partials, const float* cosAmps, const float* sinAmps,
                           float phaseStep, float inSpacing, float outSpacing, float phase, int windowLength,
                           int fftSize, float* outRe, float* outIm, float gain)
{
    VoiceOptions o;
    o.lastZeroed = 2;
    const int targets =
        VoiceCore(o, brightness, partials, cosAmps, sinAmps, phaseStep, inSpacing, outSpacing, phase);
    synthesisSSE3(targets, work[6].data(), work[7].data(), outSpacing, windowLength, fftSize, outRe, outIm, true,
                  gain);
}

// Differs from synthVoiceSSE in the interpolation routine VoiceCore calls, chosen by risingSearch.
void VI1Ruv::synthVoiceSSE2(float brightness, int partials, const float* cosAmps, const float* sinAmps,
                            float phaseStep, float inSpacing, float outSpacing, float phase, int windowLength,
                            int fftSize, float* outRe, float* outIm, float gain)
{
    VoiceOptions o;
    o.lastZeroed = 2;
    o.risingSearch = true;
    const int targets =
        VoiceCore(o, brightness, partials, cosAmps, sinAmps, phaseStep, inSpacing, outSpacing, phase);
    synthesisSSE3(targets, work[6].data(), work[7].data(), outSpacing, windowLength, fftSize, outRe, outIm, true,
                  gain);
}

// Adds a filter and an EQ chosen by index; an index out of range skips that stage. With enable
// false the warp is off and brightness has no effect.
void VI1Ruv::synthVoiceSSEFX(bool enable, float brightness, int partials, const float* cosAmps,
                             const float* sinAmps, float phaseStep, float inSpacing, float outSpacing, float phase,
                             int windowLength, int fftSize, float* outRe, float* outIm, float gain, int filter,
                             int eq)
{
    VoiceOptions o;
    o.lastZeroed = 2;
    o.warp = enable;
    o.maxTargets = 511;
    o.filter = filter;
    o.eq = eq;
    const int targets =
        VoiceCore(o, brightness, partials, cosAmps, sinAmps, phaseStep, inSpacing, outSpacing, phase);
    synthesisSSE3(targets, work[6].data(), work[7].data(), outSpacing, windowLength, fftSize, outRe, outIm, true,
                  gain);
}

// Fills work[0] with the input and work[1] with the output frequencies, from 0 up to Nyquist. At
// 44100 Hz a spacing of 100 gives 221 points. On a bad spacing it returns 0 and leaves inCount
// unset, so callers initialise it.
int VI1Ruv::Grids(float inSpacing, float outSpacing, int& inCount)
{
    if (!(inSpacing > 0.0f) || !(outSpacing > 0.0f) || !std::isfinite(inSpacing) || !std::isfinite(outSpacing))
        return 0;
    const float nyquist = smSampleRate / 2.0f;
    inCount = std::clamp(static_cast<int>(nyquist / inSpacing) + 1, 1, kWorkSize);
    const int outCount = std::clamp(static_cast<int>(nyquist / outSpacing) + 1, 1, 500);
    for (int j = 0; j < inCount; ++j)
        work[0][j] = static_cast<float>(j) * inSpacing;
    for (int j = 0; j < outCount; ++j)
        work[1][j] = static_cast<float>(j) * outSpacing;
    return outCount;
}

// Reads the spectrum the caller has put in work[4] and work[5] at inSpacing, and leaves the warped
// one in work[6] and work[7]. The warp maps output frequencies to the input frequencies to read,
// blended from the two stored warps around position.
int VI1Ruv::spectrumWarp(float position, float inSpacing, float outSpacing)
{
    int inCount = 0;
    const int outCount = Grids(inSpacing, outSpacing, inCount);
    if (outCount == 0 || warpCount < 1)
        return 0;
    // Bubble sort by position, keeping each warp's row and point count with it.
    for (int pass = 0; pass < warpCount - 1; ++pass)
        for (int r = 0; r + 1 < warpCount - pass; ++r)
            if (warpPositions[r] > warpPositions[r + 1]) {
                std::swap(warpPositions[r], warpPositions[r + 1]);
                // Swapping the row number spares moving the points in warpTable. The sorted order
                // stays in the members for later calls.
                std::swap(warpRows[r], warpRows[r + 1]);
                std::swap(warpPointCounts[r], warpPointCounts[r + 1]);
            }
    int lo = 0;
    // Finds the lower neighbour but stops one before the last warp, so that hi exists. For
    // positions 0, 0.5 and 1, position 0.7 gives lo = 1, hi = 2 and a blend of 0.4.
    while (lo + 1 < warpCount - 1 && warpPositions[lo + 1] <= position)
        ++lo;
    const int hi = std::min(lo + 1, warpCount - 1);
    auto map = [&](int warp, float* out) {
        // A row is 24 floats, 12 x values followed by 12 y values, so a warp can have at most 12
        // points.
        const float* xs = warpTable.data() + 2 * warpRows[warp] * 12;
        BPF4Norm(xs, xs + 12, warpPointCounts[warp], work[1].data(), out, outCount);
    };
    map(lo, work[2].data());
    const float span = warpPositions[hi] - warpPositions[lo];
    // Warps at practically the same position, or a single warp, would divide by about zero; the
    // lower one is then used alone.
    if (span > 0.0001f) {
        map(hi, work[3].data());
        const float t = std::clamp((position - warpPositions[lo]) / span, 0.0f, 1.0f);
        for (int j = 0; j < outCount; ++j)
            work[2][j] = (1.0f - t) * work[2][j] + t * work[3][j];
    }
    BPF4UniformComplex(work[0].data(), work[4].data(), work[5].data(), inCount, work[2].data(), work[6].data(),
                       work[7].data(), outCount);
    return outCount;
}

// Same path and buffers as spectrumWarp, with one warp built from nine values in which 0.5 means
// no shift. The points go into the first 18 floats of warpTable, overwriting row 0, so that row
// must be loaded again before spectrumWarp uses it.
int VI1Ruv::spectrumWarpManual(const float* values, float inSpacing, float outSpacing)
{
    if (values == nullptr)
        return 0;
    int inCount = 0;
    const int outCount = Grids(inSpacing, outSpacing, inCount);
    if (outCount == 0)
        return 0;
    static const float xs[9] = {100, 200, 400, 800, 1600, 3200, 6400, 12800, 22050};
    static const float lows[9] = {400, 200, 400, 800, 1600, 3200, 3200, 6400, 6400};
    static const float highs[9] = {200, 400, 800, 1600, 3200, 6400, 6400, 12800, 12800};
    for (int i = 0; i < 9; ++i) {
        const float v = values[i];
        warpTable[i] = xs[i];
        // Shifts down and up have their own ranges: at 800 Hz, 0 gives 400 Hz and 1 gives 1600 Hz,
        // an octave either way.
        warpTable[9 + i] = xs[i] + (v - 0.5f) * (v < 0.5f ? lows[i] : highs[i]);
    }
    BPF4Norm(warpTable.data(), warpTable.data() + 9, 9, work[1].data(), work[2].data(), outCount);
    BPF4UniformComplex(work[0].data(), work[4].data(), work[5].data(), inCount, work[2].data(), work[6].data(),
                       work[7].data(), outCount);
    return outCount;
}

// Appends the 8 by 12 matrix with its right-hand values as text, so repeated calls collect in one
// file. Without a usable path or file it returns silently; partials is just printed and does not
// limit the rows.
void VI1Ruv::dumpAmpCalc(int partials) const
{
    const std::string path = debugPath.empty() ? PitchFiles::CacheFile("AmpCalcDebug.txt") : debugPath;
    if (path.empty())
        return;
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (f == nullptr)
        return;
    std::fprintf(f, "\n NumberOfPartials %d\n", partials);
    for (int i = 0; i < 8; ++i) {
        std::fputs("[", f);
        for (int v = 0; v < 12; ++v)
            std::fprintf(f, " %f", static_cast<double>(gramMatrix[12 * i + v]));
        std::fprintf(f, "] = %f \n", static_cast<double>(partialVector[i]));
    }
    std::fputs("\n", f);
    std::fclose(f);
}
