/*
 * Tabulates analysis windows, the window lobe and the lobe overlap in the constructor, then
 * answers lookups and interpolation queries from const methods. Lobe and overlap distances are
 * integers in ten-thousandths of a bin, and a distance past the table end yields zero. The window
 * getters hand out pointers into windowTable, so these are valid only while the object lives.
 * Apart from BPF3, which has its own loop, the interpolators go through two templates: one can
 * step back for unordered queries, the other only moves forward. The sample rate influences none
 * of the tables, so it may change without a rebuild.
 */
#include "pitchplugin/vi1ruv.h"

#include <cmath>
#include <cstdlib>

// Tables, windows, break-point interpolation and warps. Amplitude estimation
// lives in vi1ruvamp.cpp, synthesis and spectral warping in vi1ruvsynth.cpp.

namespace {

// Takes the distance from the window centre in window lengths. All terms are added because the
// peak sits at c = 0, where they sum to 1; at c = -0.5 or 0.5 they leave 0.00006.
float BlackmanHarris(float c)
{
    const double a = 2.0 * M_PI * c;
    return static_cast<float>(0.35875 + 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) +
                              0.01168 * std::cos(3 * a));
}

// Expects the squared distance, which makes the lobe symmetric without a sign test.
// BuildLobeTables keeps e below 4; a polynomial grows without bound, so it must not be evaluated
// far outside the fitted range.
float LobePolynomial(float e)
{
    return 734.72f +
           e * (-1112.8998f +
                e * (772.52136f +
                     e * (-327.9122f +
                          e * (95.782295f +
                               e * (-20.444937f +
                                    e * (3.242758f +
                                         e * (-0.35903725f +
                                              e * (0.01908664f +
                                                   e * (0.00151715f +
                                                        e * (-0.00035817124f + e * 0.00002035875f))))))))));
}

// Also takes a squared distance, with e below 1.75 * 1.75 = 3.0625 in BuildLobeTables. Its value
// at 0 ends up in overlapTable[0], by which the simple amplitude estimates divide.
float OverlapPolynomial(float e)
{
    return 528.3094f +
           e * (-1711.83f +
                e * (2658.0115f +
                     e * (-2636.2048f +
                          e * (1873.1372f +
                               e * (-1001.6425f +
                                    e * (397.28745f +
                                         e * (-99.14338f +
                                              e * (-0.030666396f +
                                                   e * (13.068528f +
                                                        e * (-6.27579f +
                                                             e * (1.58355f +
                                                                  e * (-0.22624111f +
                                                                       e * (0.016118538f +
                                                                            e * -0.000353611f)))))))))))));
}

// Offsets in windowTable of the twelve windows: N = 2048, 1024, 512, each
// with L = N, 7N/8, 3N/4, 5N/8.
int WindowOffset(int fftSize, int windowLength)
{
    // Each size occupies four slots of N floats, so 1024 starts at 4 * 2048 = 8192 and 512 at 8192
    // + 4 * 1024 = 12288. The order must match the loops of BuildWindows.
    int base = 0;
    switch (fftSize) {
    case 2048: base = 0; break;
    case 1024: base = 8192; break;
    case 512: base = 12288; break;
    default: return -1;
    }
    // For N = 1024 and L = 896 the match is i = 1, giving 8192 + 1024 = 9216. Slots are N apart
    // even for shorter windows, since these are zero-padded to N.
    for (int i = 0; i < 4; ++i)
        if (windowLength == fftSize - i * fftSize / 8)
            return base + i * fftSize;
    return -1;
}

// Interpolation of segment s at q with the given slope divisor reciprocal.
inline float Lerp(const float* x, const float* y, int s, float q, float inv)
{
    return y[s] + (q - x[s]) * (y[s + 1] - y[s]) * inv;
}

// PerSegment divides for each interpolated query, Reciprocal divides again only when the segment
// changes, and Uniform takes the spacing of the first two break points for the whole curve, so it
// needs evenly spaced x.
enum class Slope { PerSegment, Reciprocal, Uniform };

// Walks the segment from where the previous query ended, forward or back.
template <int Ny>
void WalkInterpolate(const float* x, const float* const* ys, int n, const float* q, float* const* outs, int m,
                     Slope slope)
{
    if (n <= 0 || m <= 0)
        return;
    // With a single break point x[1] does not exist; the reciprocal is then never used, because n
    // == 1 takes the constant branch below.
    const float uniformInv = n >= 2 ? 1.0f / (x[1] - x[0]) : 0.0f;
    int s = 0;
    int invFor = -1;
    float inv = 0.0f;
    for (int i = 0; i < m; ++i) {
        const float v = q[i];
        // Queries outside the break points are clamped to the end values, not extrapolated. These
        // branches leave s alone, so the next inner query resumes from the last segment used.
        if (n == 1 || v < x[0]) {
            for (int c = 0; c < Ny; ++c)
                outs[c][i] = ys[c][0];
            continue;
        }
        if (v >= x[n - 1]) {
            for (int c = 0; c < Ny; ++c)
                outs[c][i] = ys[c][n - 1];
            continue;
        }
        // Stopping at n - 2 keeps s + 1 a valid index. A query equal to a break point belongs to
        // the segment that starts there.
        while (s < n - 2 && v >= x[s + 1])
            ++s;
        // Stepping back is what permits unordered queries; nearby queries cost few steps because
        // the search does not restart at segment 0.
        while (s > 0 && v < x[s])
            --s;
        switch (slope) {
        case Slope::PerSegment: inv = 1.0f / (x[s + 1] - x[s]); break;
        case Slope::Reciprocal:
            // invFor starts at -1, which no segment equals, so the first interpolated query always
            // computes its reciprocal.
            if (invFor != s) {
                inv = 1.0f / (x[s + 1] - x[s]);
                invFor = s;
            }
            break;
        case Slope::Uniform: inv = uniformInv; break;
        }
        for (int c = 0; c < Ny; ++c)
            outs[c][i] = Lerp(x, ys[c], s, v, inv);
    }
}

// Rising queries: leading first values, interpolation below the last x,
// trailing last values.
template <int Ny>
void RisingInterpolate(const float* x, const float* const* ys, int n, const float* q, float* const* outs, int m,
                       Slope slope)
{
    // Empty input returns without writing anything, so the output keeps its former contents.
    if (n <= 0 || m <= 0)
        return;
    int i = 0;
    for (; i < m && (n == 1 || q[i] < x[0]); ++i)
        for (int c = 0; c < Ny; ++c)
            outs[c][i] = ys[c][0];
    const float uniformInv = n >= 2 ? 1.0f / (x[1] - x[0]) : 0.0f;
    int s = 0;
    float inv = n >= 2 ? 1.0f / (x[1] - x[0]) : 0.0f;
    // The three loops share i and never return to an earlier phase. Once a query reaches the last
    // x, the remaining outputs get the last value, even if a later query were smaller, hence the
    // need for rising queries.
    for (; i < m && n >= 2 && q[i] < x[n - 1]; ++i) {
        const float v = q[i];
        bool moved = false;
        while (s < n - 2 && v >= x[s + 1]) {
            ++s;
            moved = true;
        }
        // Reciprocal can skip the division until s moves, because inv was already set for segment
        // 0 before the loop.
        if (slope == Slope::PerSegment || (slope == Slope::Reciprocal && moved))
            inv = 1.0f / (x[s + 1] - x[s]);
        else if (slope == Slope::Uniform)
            inv = uniformInv;
        for (int c = 0; c < Ny; ++c)
            outs[c][i] = Lerp(x, ys[c], s, v, inv);
    }
    for (; i < m; ++i)
        for (int c = 0; c < Ny; ++c)
            outs[c][i] = ys[c][n - 1];
}

}  // namespace

VI1Ruv::VI1Ruv()
    : lobeTable(kLobeTableSize, 0.0f),
      lobeTableResampled(4 * kResampledBlock, 0.0f),
      overlapTable(kOverlapTableSize, 0.0f),
      gramMatrix(kGramSize, 0.0f),
      partialVector(kMaxUnknowns, 0.0f),
      windowTable(kWindowTableSize, 0.0f),
      filterGains(kWorkSize, 0.0f),
      warpTable(kWarpTableSize, 0.0f)
{
    // The work buffers and tables get their full size before the builders run, as these write by
    // index and rely on the zeros left in untouched entries.
    for (auto& w : work)
        w.assign(kWorkSize, 0.0f);
    BuildWindows();
    BuildLobeTables();
    initWarp();
    initialized = 1;
}

void VI1Ruv::BuildWindows()
{
    int offset = 0;
    for (int fftSize = 2048; fftSize >= 512; fftSize /= 2)
        for (int i = 0; i < 4; ++i, offset += fftSize) {
            // For N = 2048 and i = 1 the length is 1792 and the lead 128, so the window is centred
            // with 128 zeros on each side, left from the constructor.
            const int length = fftSize - i * fftSize / 8;
            const int lead = (fftSize - length) / 2;
            // At full length the samples start half a step inside the edge, which places the
            // centre between the two middle samples.
            float c = -0.5f + 1.0f / (2.0f * static_cast<float>(fftSize));
            const float step = 1.0f / static_cast<float>(length);
            for (int k = 0; k < length; ++k, c += step)
                windowTable[offset + lead + k] = BlackmanHarris(c);
        }
}

void VI1Ruv::BuildLobeTables()
{
    // The table covers distances 0 to 3.9999 bins of a full-length window: entry 10000 is one bin
    // away and maps to x = 0.5.
    for (int k = 0; k < kLobeTableSize; ++k) {
        const float x = static_cast<float>(k) * 0.00005f;
        lobeTable[k] = LobePolynomial(x * x);
    }
    // Only 70000 of the 80000 entries are computed, up to x just below 1.75; the rest stay zero,
    // so farther harmonics count as not overlapping.
    for (int k = 0; k < 70000; ++k) {
        const float x = static_cast<float>(k) * 0.000025f;
        overlapTable[k] = OverlapPolynomial(x * x);
    }
    // One block per window length, in the order ResampledBlock numbers them. This step reads
    // lobeTable, so it has to follow the loop that fills it.
    const int lengths[4] = {2048, 1792, 1536, 1280};
    for (int b = 0; b < 4; ++b) {
        const float ratio = static_cast<float>(lengths[b]) / 2048.0f;
        for (int j = 0; j < 1000; ++j)
            for (int l = 0; l < 20; ++l) {
                // Tap l stands for the bin l - 8 places from the harmonic's whole bin, and row j
                // shifts the harmonic by j / 250 bin. Row 125, tap 8 of block 0 gives pos = -0.5,
                // hence entry 5000 of lobeTable.
                const float pos = static_cast<float>(l) - 8.0f - static_cast<float>(j) / 250.0f;
                // A shorter window has a wider lobe, so distances shrink by the ratio before the
                // lookup. Tap 0 of row 0 gives 80000 in block 0, beyond the lobe, and becomes
                // zero.
                const int m = std::abs(static_cast<int>(ratio * pos * 10000.0f));
                lobeTableResampled[b * kResampledBlock + j * 20 + l] = m > 39999 ? 0.0f : lobeTable[m];
            }
    }
}

void VI1Ruv::setSMSampleRate(float rate)
{
    // Written as a negated range test so that NaN is refused too. A refused rate leaves the
    // previous one in force, and the lower limit keeps smRateHundredth at 1 or more.
    if (!(rate >= 100.0f && rate <= 1.0e6f))
        return;   // keeps the divisions of the estimation meaningful
    smSampleRateInt = static_cast<int>(rate);
    smSampleRate = rate;
    smRateHundredth = smSampleRateInt / 100;
}

void VI1Ruv::blackmannHarris(int fftSize, int windowLength, const float*& window) const
{
    const int offset = WindowOffset(fftSize, windowLength);
    window = offset < 0 ? nullptr : windowTable.data() + offset;
}

void VI1Ruv::blackmannHarris(int length, int& fftSize, int& windowLength, const float*& window) const
{
    if (length <= 256) {
        fftSize = 512;
        windowLength = 320;
    } else if (length > 2048) {
        fftSize = 0;
        windowLength = 0;
        window = nullptr;
        return;
    } else {
        fftSize = 512;
        while (fftSize < length)
            fftSize *= 2;
        // Rounds up to a multiple of an eighth: 1100 selects N = 2048, a step of 256 and L = 1280.
        // As the length exceeds N / 2, at least five eighths result, so the pair is always
        // tabulated.
        const int step = fftSize / 8;
        windowLength = (length + step - 1) / step * step;
    }
    blackmannHarris(fftSize, windowLength, window);
}

void VI1Ruv::initWarp()
{
    static const float rows[14][8] = {
        {0, 300, 530, 840, 1090, 1720, 2290, 22050}, {0, 430, 690, 1060, 1370, 2320, 3200, 22960},
        {0, 300, 530, 840, 1090, 1720, 2290, 22050}, {0, 370, 610, 920, 1220, 2050, 2790, 22550},
        {0, 370, 610, 920, 1220, 2050, 2790, 28443}, {0, 430, 690, 1060, 1370, 2320, 3200, 22460},
        {0, 22050},                                  {0, 22050},
        {0, 430, 690, 1060, 1370, 2320, 3200, 22050}, {0, 370, 610, 920, 1220, 2050, 2790, 21640},
        {0, 370, 610, 920, 1220, 2050, 2790, 22050}, {0, 300, 530, 840, 1090, 1720, 2290, 21550},
        {0, 430, 690, 1060, 1370, 2320, 3200, 22050}, {0, 300, 530, 840, 1090, 1720, 2290, 21140},
    };
    static const int counts[7] = {8, 8, 8, 2, 8, 8, 8};
    // Rows are stored 12 floats apart though only 8 are filled, and two-point rows are padded with
    // zeros. Point counts are therefore needed to tell where a row ends.
    for (int r = 0; r < 14; ++r)
        for (int v = 0; v < 8; ++v)
            warpTable[r * 12 + v] = rows[r][v];
    warpCount = 7;
    for (int r = 0; r < 7; ++r) {
        warpPositions[r] = static_cast<float>(r) / 6.0f;
        warpRows[r] = r;
        warpPointCounts[r] = counts[r];
    }
}

void VI1Ruv::BPF(const float* x, const float* y, int n, const float* q, float* out, int m) const
{
    const float* ys[1] = {y};
    float* outs[1] = {out};
    WalkInterpolate<1>(x, ys, n, q, outs, m, Slope::PerSegment);
}

void VI1Ruv::BPFComplex(const float* x, const float* yRe, const float* yIm, int n, const float* q,
                        float* outRe, float* outIm, int m) const
{
    const float* ys[2] = {yRe, yIm};
    float* outs[2] = {outRe, outIm};
    WalkInterpolate<2>(x, ys, n, q, outs, m, Slope::PerSegment);
}

void VI1Ruv::BPF2(const float* x, const float* y, int n, const float* q, float* out, int m) const
{
    BPF(x, y, n, q, out, m);
}

void VI1Ruv::BPF2Norm(const float* x, const float* y, int n, const float* q, float* out, int m) const
{
    const float* ys[1] = {y};
    float* outs[1] = {out};
    WalkInterpolate<1>(x, ys, n, q, outs, m, Slope::Reciprocal);
}

void VI1Ruv::BPF2Uniform(const float* x, const float* y, int n, const float* q, float* out, int m) const
{
    const float* ys[1] = {y};
    float* outs[1] = {out};
    WalkInterpolate<1>(x, ys, n, q, outs, m, Slope::Uniform);
}

void VI1Ruv::BPF2UniformComplex(const float* x, const float* yRe, const float* yIm, int n, const float* q,
                                float* outRe, float* outIm, int m) const
{
    const float* ys[2] = {yRe, yIm};
    float* outs[2] = {outRe, outIm};
    WalkInterpolate<2>(x, ys, n, q, outs, m, Slope::Uniform);
}

void VI1Ruv::BPF3(const float* x, const float* y, int n, const float* q, float* out, int m) const
{
    // Pointer walk over the break points; same results as BPF.
    if (n <= 0 || m <= 0)
        return;
    const float* seg = x;
    const float* last = x + n - 1;
    for (int i = 0; i < m; ++i) {
        const float v = q[i];
        if (n == 1 || v < x[0]) {
            out[i] = y[0];
            continue;
        }
        if (v >= *last) {
            out[i] = y[n - 1];
            continue;
        }
        while (seg < last - 1 && v >= seg[1])
            ++seg;
        // As in WalkInterpolate, the pointer may move back, so the queries need no order.
        while (seg > x && v < seg[0])
            --seg;
        const int s = static_cast<int>(seg - x);
        out[i] = Lerp(x, y, s, v, 1.0f / (x[s + 1] - x[s]));
    }
}

void VI1Ruv::BPF4(const float* x, const float* y, int n, const float* q, float* out, int m) const
{
    const float* ys[1] = {y};
    float* outs[1] = {out};
    RisingInterpolate<1>(x, ys, n, q, outs, m, Slope::PerSegment);
}

void VI1Ruv::BPF4Norm(const float* x, const float* y, int n, const float* q, float* out, int m) const
{
    const float* ys[1] = {y};
    float* outs[1] = {out};
    RisingInterpolate<1>(x, ys, n, q, outs, m, Slope::Reciprocal);
}

void VI1Ruv::BPF4Uniform(const float* x, const float* y, int n, const float* q, float* out, int m) const
{
    const float* ys[1] = {y};
    float* outs[1] = {out};
    RisingInterpolate<1>(x, ys, n, q, outs, m, Slope::Uniform);
}

void VI1Ruv::BPF4UniformComplex(const float* x, const float* yRe, const float* yIm, int n, const float* q,
                                float* outRe, float* outIm, int m) const
{
    const float* ys[2] = {yRe, yIm};
    float* outs[2] = {outRe, outIm};
    RisingInterpolate<2>(x, ys, n, q, outs, m, Slope::Uniform);
}

float VI1Ruv::Lobe(int64_t index) const
{
    // Only non-negative distances are stored, because the lobe is symmetric.
    if (index < 0)
        index = -index;
    return index < lobeTableSize ? lobeTable[static_cast<std::size_t>(index)] : 0.0f;
}

float VI1Ruv::Overlap(int64_t index) const
{
    if (index < 0)
        index = -index;
    return index < overlapTableSize ? overlapTable[static_cast<std::size_t>(index)] : 0.0f;
}

int VI1Ruv::ResampledBlock(int windowLength, int fftSize) const
{
    const int eighth = fftSize / 8;
    if (eighth <= 0)
        return 0;
    // For N = 2048, L = 2048 gives 7 - 2047 / 256 = 0 and L = 1280 gives 7 - 1279 / 256 = 3.
    // Lengths between two tabulated ones use the longer one's block, and anything shorter than
    // 5N/8 is clamped to block 3.
    const int block = 7 - (windowLength - 1) / eighth;
    return block < 0 ? 0 : (block > 3 ? 3 : block);
}

// FillGram and SolveBand address rows as index * kGramStride, so the matrix must have one full row
// for each possible unknown.
static_assert(VI1Ruv::kGramSize == VI1Ruv::kGramStride * VI1Ruv::kMaxUnknowns);
