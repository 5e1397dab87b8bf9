// Harmonic amplitude estimation of VI1Ruv: projection of a spectrum onto the
// window lobes of a harmonic series, and the banded least-squares system of
// the lobe overlaps.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pitchplugin/vi1ruv.h"

namespace {

// Storing only a band, matrix element (r, c) sits in row r at column 5 + c - r. Columns 0 to 10
// are reachable, which fits the row stride of 12.
constexpr int kBandCentre = 5;   // column of the diagonal within a gram row

bool UsableSize(int fftSize, int windowLength)
{
    return (fftSize == 512 || fftSize == 1024 || fftSize == 2048) && windowLength > 0 &&
           windowLength <= fftSize;
}

int ClampBand(int bandwidth)
{
    // A bandwidth of b keeps the diagonal and b - 1 neighbours on each side. Above 6 the leftmost
    // neighbour would land at column -1, inside the previous row.
    return bandwidth < 1 ? 1 : (bandwidth > 6 ? 6 : bandwidth);
}

}  // namespace

// Lets one projection loop serve plain and guard layouts. It only borrows the caller's arrays; in
// the subtracting forms mutRe and mutIm alias re and im, so later reads see the reduced spectrum.
struct VI1Ruv::SpectrumView {
    const float* re;
    const float* im;
    float* mutRe;       // set when fitted lobes are subtracted
    float* mutIm;
    bool guard;         // bin k at index k + 8
    bool fold;          // bins below 0 and from fftSize on read back as their images
    int fftSize;

    // Array index of bin k, or -1 when it lies outside the arrays; conj is
    // set when the value is read as the conjugate of a mirrored bin.
    int IndexOf(int k, bool& conj) const
    {
        conj = false;
        if (guard) {
            // Bins -8 to fftSize / 2 + 8 are readable, indices 0 to 272 for 512. Guard values are
            // taken as stored, without conjugation, so the mirrored bins must already hold
            // conjugates.
            const int index = k + kGuard;
            return index >= 0 && index < fftSize / 2 + 2 * kGuard + 1 ? index : -1;
        }
        if (k < 0) {
            k = -k;
            conj = fold;
        } else if (fold && k >= fftSize) {
            // The spectrum repeats every fftSize bins, so with 512 bins, bin 515 reads bin 3
            // directly and needs no conjugation.
            k -= fftSize;
        }
        return k < fftSize ? k : -1;
    }
};

// Solve runs the banded system of lobe overlaps, while Simple treats harmonics as independent and
// divides by the overlap at distance zero. bandwidth, mirrorSine and backSubstitute matter only
// for Solve.
struct VI1Ruv::AmpOptions {
    enum class Close { Solve, Simple };
    Close close = Close::Solve;
    int bandwidth = 3;
    bool resampled = false;
    bool mirrorSine = false;
    bool backSubstitute = true;
    int partials = -1;          // -1: from f0
};

int VI1Ruv::Harmonics(float f0) const
{
    // The negated comparison also rejects NaN.
    if (!(f0 > 0.0f) || !std::isfinite(f0))
        return -1;
    // At 44100 Hz, f0 = 100 gives 220.5 and so 220 harmonics. The cap is tested on the double,
    // before the cast, because a tiny f0 could yield a value no int can hold.
    const double h = static_cast<double>(smSampleRateInt / 2) / f0;
    // Cosine and sine parts of H + 1 harmonics must fit the 1024 unknowns.
    return h >= kMaxUnknowns / 2 - 1 ? kMaxUnknowns / 2 - 1 : static_cast<int>(h);
}

int64_t VI1Ruv::Spacing(int fftSize, float f0) const
{
    // The factor 100 together with the rate in hundreds gives the 10000 steps per bin. For N =
    // 2048, f0 = 441 and 44100 Hz the result is 204800, or 20.48 bins between harmonics.
    return static_cast<int64_t>(static_cast<double>(fftSize) * f0 * 100.0 / smRateHundredth);
}

// Correlates the spectrum with the window lobe centred on each harmonic and adds the sums to
// partialVector, so the caller must clear it first. Cosine parts occupy entries 0 to h and sine
// parts h + 1 to 2h; harmonic 0 has no sine part.
void VI1Ruv::Project(const SpectrumView& spectrum, int h, int64_t spacing, int windowLength, int fftSize,
                     bool resampled)
{
    const float scale = static_cast<float>(windowLength) / (static_cast<float>(fftSize) * maxFftSize);
    // The lobe reaches four bins at full window length and widens as the window shortens: L = 1280
    // of N = 2048 gives 64000, or 6.4 bins.
    const int64_t halfWidth = static_cast<int64_t>(fftSize) * 40000 / windowLength;
    const float* taps0 = lobeTableResampled.data() + ResampledBlock(windowLength, fftSize) * kResampledBlock;
    for (int j = 0; j <= h; ++j) {
        const int64_t p = j * spacing;
        float sumCos = 0.0f;
        float sumSin = 0.0f;
        // The tabulated taps are used only when the lobe does not reach below DC; the lowest
        // harmonics take the exact loop instead. This branch never subtracts the fitted lobe, so a
        // view with mutRe set must come with resampled false.
        if (resampled && spectrum.guard && p - halfWidth >= 0) {
            // Twenty neighbouring bins from bin n - 8, four at a time.
            const int n = static_cast<int>(p / 10000);
            // The fraction of a bin is cut to steps of 0.004. For p = 204800, n is 20 and the
            // remainder 4800 selects row 120, whose tap 8 weights bin 20 at distance 0.48.
            const float* taps = taps0 + (p % 10000) / 40 * 20;
            // The partial sums are members of the object, which is one reason two threads must not
            // estimate through the same instance.
            for (int q = 0; q < 4; ++q)
                accumulatorCos[q] = accumulatorSin[q] = 0.0f;
            for (int g = 0; g < 5; ++g)
                for (int q = 0; q < 4; ++q) {
                    bool conj = false;
                    const int index = spectrum.IndexOf(n - 8 + 4 * g + q, conj);
                    if (index < 0)
                        continue;
                    accumulatorCos[q] += taps[4 * g + q] * spectrum.re[index];
                    accumulatorSin[q] += taps[4 * g + q] * spectrum.im[index];
                }
            for (int q = 0; q < 4; ++q) {
                sumCos += accumulatorCos[q];
                sumSin += accumulatorSin[q];
            }
            sumCos *= scale;
            sumSin *= scale;
        } else {
            // For p = 204800 and a half width of 40000 this covers bins 17 to 24, those inside the
            // open interval from 16.48 to 24.48.
            const int64_t first = (p - halfWidth) / 10000 + 1;
            const int64_t last = (p + halfWidth) / 10000;
            float energy = 0.0f;
            for (int64_t k = first; k <= last; ++k) {
                bool conj = false;
                const int index = spectrum.IndexOf(static_cast<int>(k), conj);
                if (index < 0)
                    continue;
                // The distance is rescaled by L / N to the full-length lobe that the table holds.
                // At the very edge it reaches 40000, where Lobe returns zero.
                const float w = scale * Lobe((k * 10000 - p) * windowLength / fftSize);
                sumCos += w * spectrum.re[index];
                sumSin += w * (conj ? -spectrum.im[index] : spectrum.im[index]);
                // The summed squared weights are the lobe's energy over the bins actually read, so
                // a lobe cut off at the array end is still fitted correctly by the division below.
                energy += w * w;
            }
            if (spectrum.mutRe != nullptr && energy > 0.0f) {
                // Remove this harmonic's least-squares lobe so that later ones see the rest.
                const float ac = sumCos / energy;
                const float as = sumSin / energy;
                for (int64_t k = first; k <= last; ++k) {
                    bool conj = false;
                    const int index = spectrum.IndexOf(static_cast<int>(k), conj);
                    if (index < 0)
                        continue;
                    const float w = scale * Lobe((k * 10000 - p) * windowLength / fftSize);
                    spectrum.mutRe[index] -= ac * w;
                    // A mirrored bin was read with its imaginary part negated, so the fitted part
                    // is negated again before it is taken from the stored bin.
                    spectrum.mutIm[index] -= (conj ? -as : as) * w;
                }
            }
        }
        partialVector[j] += sumCos;
        if (j > 0)
            partialVector[h + j] += sumSin;
    }
}

// Builds one row per unknown in the order of partialVector: h + 1 cosine rows, then h sine rows.
// Only the 2h + 1 rows in use are cleared, so rows beyond them keep older contents.
void VI1Ruv::FillGram(int h, int bandwidth, int64_t spacing, int windowLength, int fftSize, bool mirrorSine)
{
    std::fill(gramMatrix.begin(), gramMatrix.begin() + (2 * h + 1) * kGramStride, 0.0f);
    const float scale = static_cast<float>(windowLength) / (2.0f * gramFftSize);
    auto entry = [&](int64_t distance) {
        // For N = L = 512, f0 = 100 and 44100 Hz the spacing is 11609, so the neighbour's overlap
        // is read at 11609 and the second neighbour's at 23218. At a spacing of 80000 or more the
        // off-diagonal entries are zero and the system is purely diagonal.
        return scale * Overlap(windowLength * distance * spacing / fftSize);
    };
    for (int j = 0; j <= h; ++j)
        for (int d = -(bandwidth - 1); d <= bandwidth - 1; ++d) {
            const int other = j + d;
            if (other < 0 || other > h)
                continue;
            gramMatrix[j * kGramStride + kBandCentre + d] = entry(d);
            if (j >= 1 && other >= 1) {
                float value = entry(d);
                // The negative-frequency image of a sine part cancels near DC.
                if (mirrorSine && j + other < bandwidth)
                    value -= entry(j + other);
                gramMatrix[(h + j) * kGramStride + kBandCentre + d] = value;
            }
        }
}

// Gaussian elimination within the band, without row exchanges, which would break the band storage.
// It works in place: the matrix rows are destroyed and partialVector receives the solution from
// index first on.
void VI1Ruv::SolveBand(int first, int count, int bandwidth, bool backSubstitute)
{
    auto a = [&](int r, int c) -> float& {
        return gramMatrix[(first + r) * kGramStride + kBandCentre + (c - r)];
    };
    float* b = partialVector.data() + first;
    const int reach = bandwidth - 1;
    for (int r = 0; r < count; ++r) {
        const float pivot = a(r, r);
        if (pivot == 0.0f)
            continue;
        for (int r2 = r + 1; r2 < count && r2 <= r + reach; ++r2) {
            // The factor has to be taken before the inner loop, which starts at c = r and thereby
            // overwrites a(r2, r).
            const float f = a(r2, r) / pivot;
            for (int c = r; c < count && c <= r + reach; ++c)
                a(r2, c) -= f * a(r, c);
            b[r2] -= f * b[r];
        }
    }
    // Runs from the last unknown upwards because each row needs the already solved values to its
    // right. Without back substitution those couplings are ignored and each sum is only divided by
    // its pivot.
    for (int r = count - 1; r >= 0; --r) {
        float sum = b[r];
        if (backSubstitute)
            for (int c = r + 1; c < count && c <= r + reach; ++c)
                sum -= a(r, c) * b[c];
        const float pivot = a(r, r);
        // A zero pivot was skipped in the elimination too; its unknown becomes 0 instead of an
        // infinity that would spread to the rows above.
        b[r] = pivot != 0.0f ? sum / pivot : 0.0f;
    }
}

// Common path of the spectral estimators: check, project, solve or normalise, copy out. On -1 the
// output arrays are untouched; on success they hold h + 1 values each, so callers need room for up
// to 512.
int VI1Ruv::AmpCalcCore(const SpectrumView& spectrum, float f0, int windowLength, int fftSize, float* outCos,
                        float* outSin, const AmpOptions& options)
{
    if (!UsableSize(fftSize, windowLength) || spectrum.re == nullptr || spectrum.im == nullptr ||
        outCos == nullptr || outSin == nullptr)
        return -1;
    int h = options.partials >= 0 ? options.partials : Harmonics(f0);
    // f0 is tested again because an explicit partial count bypasses the check in Harmonics.
    if (h < 0 || !(f0 > 0.0f) || !std::isfinite(f0))
        return -1;
    if (h > kMaxUnknowns / 2 - 1)
        h = kMaxUnknowns / 2 - 1;
    const int64_t spacing = Spacing(fftSize, f0);
    std::fill(partialVector.begin(), partialVector.begin() + 2 * h + 1, 0.0f);
    Project(spectrum, h, spacing, windowLength, fftSize, options.resampled);
    if (options.close == AmpOptions::Close::Solve) {
        const int band = ClampBand(options.bandwidth);
        FillGram(h, band, spacing, windowLength, fftSize, options.mirrorSine);
        // Cosine and sine parts are independent systems: h + 1 unknowns from row 0 and h unknowns
        // from row h + 1. For h = 0 the second call has nothing to do.
        SolveBand(0, h + 1, band, options.backSubstitute);
        SolveBand(h + 1, h, band, options.backSubstitute);
        outCos[0] = partialVector[0];
        for (int j = 1; j <= h; ++j) {
            outCos[j] = partialVector[j];
            outSin[j] = partialVector[h + j];
        }
    } else {
        const float norm = overlapTable[0];
        outCos[0] = partialVector[0] / norm;
        for (int j = 1; j <= h; ++j) {
            // Harmonics above DC are doubled because half of a real sinusoid's amplitude lies in
            // its negative-frequency image; the DC term has no such partner.
            outCos[j] = 2.0f * partialVector[j] / norm;
            outSin[j] = 2.0f * partialVector[h + j] / norm;
        }
    }
    outSin[0] = 0.0f;
    // After a successful call PartialVector() therefore shows zeros in these entries; the
    // amplitudes exist only in the caller's arrays.
    std::fill(partialVector.begin(), partialVector.begin() + 2 * h + 1, 0.0f);
    return h;
}

int VI1Ruv::ampCalc(const float* re, const float* im, float f0, int windowLength, int fftSize, int bandwidth,
                    float* outCos, float* outSin)
{
    AmpOptions o;
    o.bandwidth = bandwidth;
    return AmpCalcCore({re, im, nullptr, nullptr, false, false, fftSize}, f0, windowLength, fftSize, outCos,
                       outSin, o);
}

// Differs from ampCalc in folding: bins below DC are read as conjugates and the sine rows near DC
// are corrected for that image, so the two options belong together.
int VI1Ruv::ampCalc2(const float* re, const float* im, float f0, int windowLength, int fftSize, int bandwidth,
                     float* outCos, float* outSin)
{
    AmpOptions o;
    o.bandwidth = bandwidth;
    o.mirrorSine = true;
    return AmpCalcCore({re, im, nullptr, nullptr, false, true, fftSize}, f0, windowLength, fftSize, outCos,
                       outSin, o);
}

int VI1Ruv::ampCalcSimple(const float* re, const float* im, float f0, int windowLength, int fftSize,
                          float* outCos, float* outSin)
{
    AmpOptions o;
    o.close = AmpOptions::Close::Simple;
    return AmpCalcCore({re, im, nullptr, nullptr, false, false, fftSize}, f0, windowLength, fftSize, outCos,
                       outSin, o);
}

// Harmonics are processed from DC upwards and each works on what the previous ones left, so the
// result depends on that order and the caller's spectrum ends up as the residual.
int VI1Ruv::ampCalcSimple2(float* re, float* im, float f0, int windowLength, int fftSize, float* outCos,
                           float* outSin)
{
    AmpOptions o;
    o.close = AmpOptions::Close::Simple;
    return AmpCalcCore({re, im, re, im, false, false, fftSize}, f0, windowLength, fftSize, outCos, outSin, o);
}

int VI1Ruv::ampCalcInTime(const float* signal, float f0, int windowLength, int length, int partials)
{
    int fftSize = 0;
    int chosenLength = 0;
    const float* w = nullptr;
    blackmannHarris(length, fftSize, chosenLength, w);
    // The length test is needed besides the null window: a length of 0 or less still selects the
    // 512 / 320 window but would then divide by zero or loop over nothing.
    if (signal == nullptr || w == nullptr || length <= 0 || !std::isfinite(f0))
        return -1;
    // Here p counts the partials including index 0, so cosine parts fill 0 to p - 1 and sine parts
    // start at p, one entry earlier than h + 1 in the spectral layout for the same count of
    // cosines. The cap of 512 keeps both blocks within 1024 entries.
    const int p = partials < 0 ? 0 : (partials > kMaxUnknowns / 2 ? kMaxUnknowns / 2 : partials);
    const int n = length < fftSize ? length : fftSize;
    const double step = 2.0 * M_PI * (f0 / 44100.0) / length;
    std::fill(partialVector.begin(), partialVector.end(), 0.0f);
    std::fill(gramMatrix.begin(), gramMatrix.end(), 0.0f);
    for (int i = 0; i < p; ++i) {
        double sc = 0.0;
        double ss = 0.0;
        for (int j = 0; j < n; ++j) {
            const double a = step * j * i;
            sc += signal[j] * w[j] * std::cos(a);
            ss -= signal[j] * w[j] * std::sin(a);
        }
        partialVector[i] = static_cast<float>(sc);
        partialVector[p + i] = static_cast<float>(ss);
        // Stores five neighbours on each side, the widest band the row layout allows. Each entry
        // sums over all samples, so the cost grows with partials times length.
        for (int d = -kBandCentre; d <= kBandCentre; ++d) {
            const int other = i + d;
            if (other < 0 || other >= p)
                continue;
            double cc = 0.0;
            double sn = 0.0;
            for (int j = 0; j < n; ++j) {
                const double w2 = static_cast<double>(w[j]) * w[j];
                cc += w2 * std::cos(step * j * i) * std::cos(step * j * other);
                sn += w2 * std::sin(step * j * i) * std::sin(step * j * other);
            }
            gramMatrix[i * kGramStride + kBandCentre + d] = static_cast<float>(cc);
            gramMatrix[(p + i) * kGramStride + kBandCentre + d] = static_cast<float>(sn);
        }
    }
    return p;
}

// Guard bins are used as the caller left them; only ampCalcSSE5 and ampCalcSSE6 fill them. Stale
// values at indices 0 to 7 would distort the low harmonics.
int VI1Ruv::ampCalcSSE(const float* re, const float* im, float f0, int windowLength, int fftSize,
                       int bandwidth, float* outCos, float* outSin)
{
    AmpOptions o;
    o.bandwidth = bandwidth;
    o.resampled = true;
    return AmpCalcCore({re, im, nullptr, nullptr, true, false, fftSize}, f0, windowLength, fftSize, outCos,
                       outSin, o);
}

int VI1Ruv::ampCalcSSE2(const float* re, const float* im, float f0, int windowLength, int fftSize,
                        int bandwidth, float* outCos, float* outSin)
{
    AmpOptions o;
    o.bandwidth = bandwidth;
    o.resampled = true;
    o.mirrorSine = true;
    return AmpCalcCore({re, im, nullptr, nullptr, true, false, fftSize}, f0, windowLength, fftSize, outCos,
                       outSin, o);
}

int VI1Ruv::ampCalcSSE3(const float* re, const float* im, float f0, int windowLength, int fftSize,
                        float* outCos, float* outSin)
{
    AmpOptions o;
    o.close = AmpOptions::Close::Simple;
    o.resampled = true;
    return AmpCalcCore({re, im, nullptr, nullptr, true, false, fftSize}, f0, windowLength, fftSize, outCos,
                       outSin, o);
}

int VI1Ruv::ampCalcSSE4(float* re, float* im, float f0, int windowLength, int fftSize, float* outCos,
                        float* outSin)
{
    // resampled stays false here because only the exact loop of Project subtracts the fitted lobe.
    AmpOptions o;
    o.close = AmpOptions::Close::Simple;
    return AmpCalcCore({re, im, re, im, true, false, fftSize}, f0, windowLength, fftSize, outCos, outSin, o);
}

void VI1Ruv::FillGuardBins(float* re, float* im, int fftSize) const
{
    const int half = fftSize / 2;
    // Starting at 1 leaves DC and Nyquist themselves alone. For 512 bins, bin 257 at index 265
    // receives the conjugate of bin 255 at index 263, and the highest index written is 272.
    for (int i = 1; i <= kGuard; ++i) {
        re[kGuard - i] = re[kGuard + i];
        im[kGuard - i] = -im[kGuard + i];
        re[kGuard + half + i] = re[kGuard + half - i];
        im[kGuard + half + i] = -im[kGuard + half - i];
    }
}

int VI1Ruv::ampCalcSSE5(float* re, float* im, float f0, int windowLength, int fftSize, float* outCos,
                        float* outSin, int partials)
{
    // These checks cannot wait for AmpCalcCore, since filling the guard bins already writes to the
    // arrays. A negative count is refused because the core would take it as a request to derive H
    // from f0.
    if (!UsableSize(fftSize, windowLength) || re == nullptr || im == nullptr || partials < 0)
        return -1;
    FillGuardBins(re, im, fftSize);
    AmpOptions o;
    o.bandwidth = 3;
    o.resampled = true;
    o.partials = partials;
    return AmpCalcCore({re, im, nullptr, nullptr, true, false, fftSize}, f0, windowLength, fftSize, outCos,
                       outSin, o);
}

int VI1Ruv::ampCalcSSE6(float* re, float* im, float f0, int windowLength, int fftSize, float* outCos,
                        float* outSin, bool backSubstitute)
{
    if (!UsableSize(fftSize, windowLength) || re == nullptr || im == nullptr)
        return -1;
    FillGuardBins(re, im, fftSize);
    AmpOptions o;
    o.bandwidth = 3;
    o.resampled = true;
    // When false, the elimination still runs, but the coupling to higher harmonics is left in the
    // result.
    o.backSubstitute = backSubstitute;
    return AmpCalcCore({re, im, nullptr, nullptr, true, false, fftSize}, f0, windowLength, fftSize, outCos,
                       outSin, o);
}
