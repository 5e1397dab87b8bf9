/*
 * Computes discrete Fourier transforms in place: the input goes into bit-reversed order, then
 * butterfly stages of doubling half-size combine it. The scalar path does one butterfly at a time
 * with the step tables; the vector path takes its twiddles from the stage tables and does two
 * stages per pass where it can. A real transform of N samples runs as N/2 complex points, with a
 * split step after the stages going forward and before them going back. Table lookups do not check
 * the size, so callers must do so first. The static interleaved transform uses none of the tables.
 */
#include "pitchplugin/pitchfft.h"

#include <emmintrin.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

constexpr float kTwoPi = 6.2831855f;

// Bit b of value moves to bit (bits - 1 - b), and bits above the width are dropped: 6 in 8 bits is
// 00000110 and gives 01100000, which is 96.
constexpr int ReverseBits(int value, int bits)
{
    int r = 0;
    for (int b = 0; b < bits; ++b)
        r |= ((value >> b) & 1) << (bits - 1 - b);
    return r;
}

// Every pair (a, r) with r the bit-reversal of a and a < r, in rising a;
// the counts (992, 496, 240, 120) are multiples of four, one row of four per group.
template <int Bits>
constexpr auto MakeSwapList()
{
    constexpr int n = 1 << Bits;
    // An index that equals its own reversal is fixed by its first (Bits + 1) / 2 bits, so there
    // are 2 to that power of them; the rest form pairs. For 11 bits that is (2048 - 64) / 2 = 992.
    // A count that is too small would make the constant evaluation write past the array and stop
    // the build.
    constexpr int count = (n - (1 << ((Bits + 1) / 2))) / 2;
    std::array<std::array<uint16_t, 2>, count> list{};
    int at = 0;
    for (int a = 0; a < n; ++a) {
        const int r = ReverseBits(a, Bits);
        // Strictly less: a pair listed from both ends would be swapped twice and end up where it
        // began.
        if (a < r)
            list[at++] = {static_cast<uint16_t>(a), static_cast<uint16_t>(r)};
    }
    return list;
}

constexpr auto kSwap2048 = MakeSwapList<11>();
constexpr auto kSwap1024 = MakeSwapList<10>();
constexpr auto kSwap512 = MakeSwapList<9>();
constexpr auto kSwap256 = MakeSwapList<8>();
static_assert(kSwap2048.size() == 992 && kSwap1024.size() == 496 && kSwap512.size() == 240 &&
              kSwap256.size() == 120);

// Where bit-reversal puts each index, for the complex cores of the real transforms.
template <int Bits>
constexpr auto MakeReversal()
{
    // A full table rather than a swap list, because the real transform scatters from a copy and
    // needs a target for every index, including those that stay put.
    std::array<uint16_t, 1 << Bits> table{};
    for (int a = 0; a < (1 << Bits); ++a)
        table[a] = static_cast<uint16_t>(ReverseBits(a, Bits));
    return table;
}

constexpr auto kReversal1024 = MakeReversal<10>();
constexpr auto kReversal512 = MakeReversal<9>();
constexpr auto kReversal256 = MakeReversal<8>();

// The sizes are half those of the real transforms, 2048, 1024 and 512. Any other size gives null,
// which RealCore does not test for.
const uint16_t* ReversalFor(int n)
{
    switch (n) {
    case 1024: return kReversal1024.data();
    case 512: return kReversal512.data();
    case 256: return kReversal256.data();
    default: return nullptr;
    }
}

template <typename List>
void SwapPairs(const List& list, float* re, float* im)
{
    for (const auto& pair : list) {
        std::swap(re[pair[0]], re[pair[1]]);
        std::swap(im[pair[0]], im[pair[1]]);
    }
}

// Doubles as the size check of the complex cores: false means the size has no tables and the
// arrays are untouched.
bool BitReverse(float* re, float* im, int n)
{
    switch (n) {
    case 2048: SwapPairs(kSwap2048, re, im); return true;
    case 1024: SwapPairs(kSwap1024, re, im); return true;
    case 512: SwapPairs(kSwap512, re, im); return true;
    case 256: SwapPairs(kSwap256, re, im); return true;
    default: return false;
    }
}

// The order must match Init, which fills slot t with the tables for 2048 >> t.
int TableIndex(int n)
{
    switch (n) {
    case 2048: return 0;
    case 1024: return 1;
    case 512: return 2;
    case 256: return 3;
    default: return -1;
    }
}

// Replaces points i and i + e by a + w*b and a - w*b. Both products are taken first and the far
// point is written before the near one, since each result needs the old values.
inline void Butterfly(float* re, float* im, int i, int e, float wr, float wi)
{
    const float tr = wr * re[i + e] - wi * im[i + e];
    const float ti = wr * im[i + e] + wi * re[i + e];
    re[i + e] = re[i] - tr;
    im[i + e] = im[i] - ti;
    re[i] += tr;
    im[i] += ti;
}

// Handles four values per step, so n must be a multiple of four. For a power of two the factor 1/n
// is exact.
void Scale(float* re, float* im, int n)
{
    const __m128 f = _mm_set1_ps(1.0f / static_cast<float>(n));
    for (int i = 0; i < n; i += 4) {
        _mm_storeu_ps(re + i, _mm_mul_ps(_mm_loadu_ps(re + i), f));
        _mm_storeu_ps(im + i, _mm_mul_ps(_mm_loadu_ps(im + i), f));
    }
}

// The first two stages on each group of four neighbours, in registers. The
// products and sums are those of one butterfly at a time, so the results are
// the same to the bit.
void FirstTwoStages(float* re, float* im, int n, float w3r, float w3i)
{
    const __m128 alternate = _mm_setr_ps(1.0f, -1.0f, 1.0f, -1.0f);
    const __m128 halves = _mm_setr_ps(1.0f, 1.0f, -1.0f, -1.0f);
    // Stage 1 uses w = 1 - j0; stage 2 uses w = 1 - j0 and entry 3 of the stage table.
    const __m128 w1r = _mm_set1_ps(1.0f);
    const __m128 w1i = _mm_set1_ps(0.0f);
    const __m128 w2r = _mm_setr_ps(1.0f, w3r, 1.0f, w3r);
    const __m128 w2i = _mm_setr_ps(0.0f, w3i, 0.0f, w3i);
    for (int i = 0; i < n; i += 4) {
        __m128 r = _mm_loadu_ps(re + i);
        __m128 m = _mm_loadu_ps(im + i);
        {
            // Stage 1 pairs neighbours: the even lanes are doubled into a, the odd ones into b,
            // and the alternating sign gives sum and difference side by side. Real parts 1, 2, 3,
            // 4 become 3, -1, 7, -1.
            const __m128 ar = _mm_shuffle_ps(r, r, _MM_SHUFFLE(2, 2, 0, 0));
            const __m128 ai = _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 2, 0, 0));
            const __m128 br = _mm_shuffle_ps(r, r, _MM_SHUFFLE(3, 3, 1, 1));
            const __m128 bi = _mm_shuffle_ps(m, m, _MM_SHUFFLE(3, 3, 1, 1));
            const __m128 tr = _mm_sub_ps(_mm_mul_ps(w1r, br), _mm_mul_ps(w1i, bi));
            const __m128 ti = _mm_add_ps(_mm_mul_ps(w1r, bi), _mm_mul_ps(w1i, br));
            r = _mm_add_ps(ar, _mm_mul_ps(alternate, tr));
            m = _mm_add_ps(ai, _mm_mul_ps(alternate, ti));
        }
        {
            // Stage 2 pairs lanes 0 and 1 with lanes 2 and 3. Continuing with 3, -1, 7, -1 going
            // forward, where w is 1 and then about -j, the group becomes about 10, -1 + j, -4, -1
            // - j.
            const __m128 ar = _mm_shuffle_ps(r, r, _MM_SHUFFLE(1, 0, 1, 0));
            const __m128 ai = _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 1, 0));
            const __m128 br = _mm_shuffle_ps(r, r, _MM_SHUFFLE(3, 2, 3, 2));
            const __m128 bi = _mm_shuffle_ps(m, m, _MM_SHUFFLE(3, 2, 3, 2));
            const __m128 tr = _mm_sub_ps(_mm_mul_ps(w2r, br), _mm_mul_ps(w2i, bi));
            const __m128 ti = _mm_add_ps(_mm_mul_ps(w2r, bi), _mm_mul_ps(w2i, br));
            r = _mm_add_ps(ar, _mm_mul_ps(halves, tr));
            m = _mm_add_ps(ai, _mm_mul_ps(halves, ti));
        }
        _mm_storeu_ps(re + i, r);
        _mm_storeu_ps(im + i, m);
    }
}

// One later stage (half-size e >= 4), four butterflies per step.
void VectorStage(float* re, float* im, int n, int e, const float* cosRow, const float* sinRow, __m128 sign)
{
    // Each block holds e near points followed by their e partners. The rows must already point at
    // the entries for this stage, so the same c indexes both data and twiddles.
    for (int block = 0; block < n; block += 2 * e)
        for (int c = 0; c < e; c += 4) {
            float* r0 = re + block + c;
            float* i0 = im + block + c;
            float* r1 = r0 + e;
            float* i1 = i0 + e;
            const __m128 wr = _mm_loadu_ps(cosRow + c);
            const __m128 wi = _mm_mul_ps(sign, _mm_loadu_ps(sinRow + c));
            const __m128 xr = _mm_loadu_ps(r1);
            const __m128 xi = _mm_loadu_ps(i1);
            const __m128 tr = _mm_sub_ps(_mm_mul_ps(wr, xr), _mm_mul_ps(wi, xi));
            const __m128 ti = _mm_add_ps(_mm_mul_ps(wr, xi), _mm_mul_ps(wi, xr));
            const __m128 ar = _mm_loadu_ps(r0);
            const __m128 ai = _mm_loadu_ps(i0);
            _mm_storeu_ps(r1, _mm_sub_ps(ar, tr));
            _mm_storeu_ps(i1, _mm_sub_ps(ai, ti));
            _mm_storeu_ps(r0, _mm_add_ps(ar, tr));
            _mm_storeu_ps(i0, _mm_add_ps(ai, ti));
        }
}

// Two later stages (half-sizes e and 2e, e >= 4) in one pass over the data:
// each group of four points a distance e apart stays in registers between
// them. The products and sums are those of VectorStage for e, then for 2e,
// so the results are the same to the bit, with half the loads and stores.
void VectorStagePair(float* re, float* im, int n, int e, const float* stageCos, const float* stageSin, __m128 sign)
{
    // A stage of half-size e has its twiddles at entries e to 2e - 1, so the second stage reads up
    // to entry 4e - 1. With tables of n entries this needs 4e <= n, which the loop in VectorStages
    // ensures.
    const float* cosE = stageCos + e;
    const float* sinE = stageSin + e;
    const float* cos2E = stageCos + 2 * e;
    const float* sin2E = stageSin + 2 * e;
    for (int block = 0; block < n; block += 4 * e)
        for (int c = 0; c < e; c += 4) {
            float* r0 = re + block + c;
            float* i0 = im + block + c;
            __m128 x0r = _mm_loadu_ps(r0);
            __m128 x0i = _mm_loadu_ps(i0);
            __m128 x1r = _mm_loadu_ps(r0 + e);
            __m128 x1i = _mm_loadu_ps(i0 + e);
            __m128 x2r = _mm_loadu_ps(r0 + 2 * e);
            __m128 x2i = _mm_loadu_ps(i0 + 2 * e);
            __m128 x3r = _mm_loadu_ps(r0 + 3 * e);
            __m128 x3i = _mm_loadu_ps(i0 + 3 * e);
            {
                // Stage e: pairs (0, 1) and (2, 3), one twiddle.
                const __m128 wr = _mm_loadu_ps(cosE + c);
                const __m128 wi = _mm_mul_ps(sign, _mm_loadu_ps(sinE + c));
                const __m128 tr1 = _mm_sub_ps(_mm_mul_ps(wr, x1r), _mm_mul_ps(wi, x1i));
                const __m128 ti1 = _mm_add_ps(_mm_mul_ps(wr, x1i), _mm_mul_ps(wi, x1r));
                // The difference goes first because the next two lines overwrite x0, which it
                // still needs.
                x1r = _mm_sub_ps(x0r, tr1);
                x1i = _mm_sub_ps(x0i, ti1);
                x0r = _mm_add_ps(x0r, tr1);
                x0i = _mm_add_ps(x0i, ti1);
                const __m128 tr3 = _mm_sub_ps(_mm_mul_ps(wr, x3r), _mm_mul_ps(wi, x3i));
                const __m128 ti3 = _mm_add_ps(_mm_mul_ps(wr, x3i), _mm_mul_ps(wi, x3r));
                x3r = _mm_sub_ps(x2r, tr3);
                x3i = _mm_sub_ps(x2i, ti3);
                x2r = _mm_add_ps(x2r, tr3);
                x2i = _mm_add_ps(x2i, ti3);
            }
            {
                // Stage 2e: pair (0, 2) with twiddle c, pair (1, 3) with twiddle c + e.
                const __m128 wr = _mm_loadu_ps(cos2E + c);
                const __m128 wi = _mm_mul_ps(sign, _mm_loadu_ps(sin2E + c));
                const __m128 tr = _mm_sub_ps(_mm_mul_ps(wr, x2r), _mm_mul_ps(wi, x2i));
                const __m128 ti = _mm_add_ps(_mm_mul_ps(wr, x2i), _mm_mul_ps(wi, x2r));
                _mm_storeu_ps(r0 + 2 * e, _mm_sub_ps(x0r, tr));
                _mm_storeu_ps(i0 + 2 * e, _mm_sub_ps(x0i, ti));
                _mm_storeu_ps(r0, _mm_add_ps(x0r, tr));
                _mm_storeu_ps(i0, _mm_add_ps(x0i, ti));
            }
            {
                // Points 1 and 3 lie e further into the 2e-wide half, hence the twiddles at c + e.
                // For e = 4 the first step uses entries 8 to 11 for pair (0, 2) and 12 to 15 for
                // this one.
                const __m128 wr = _mm_loadu_ps(cos2E + c + e);
                const __m128 wi = _mm_mul_ps(sign, _mm_loadu_ps(sin2E + c + e));
                const __m128 tr = _mm_sub_ps(_mm_mul_ps(wr, x3r), _mm_mul_ps(wi, x3i));
                const __m128 ti = _mm_add_ps(_mm_mul_ps(wr, x3i), _mm_mul_ps(wi, x3r));
                _mm_storeu_ps(r0 + 3 * e, _mm_sub_ps(x1r, tr));
                _mm_storeu_ps(i0 + 3 * e, _mm_sub_ps(x1i, ti));
                _mm_storeu_ps(r0 + e, _mm_add_ps(x1r, tr));
                _mm_storeu_ps(i0 + e, _mm_add_ps(x1i, ti));
            }
        }
}

__m128 Reversed(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }

// The split between the N/2-point complex transform and the N-point real
// one, for bins k = 1..N/4 and their partners m = N/2 - k, four pairs per
// step (the partners read and written reversed). At k = N/4 the bin is its
// own partner; the k side is stored last and both sides agree there.
void SplitHalves(float* re, float* im, int n, const float* stepCos, const float* stepSin, int direction)
{
    const int half = n / 2;
    const __m128 halfs = _mm_set1_ps(0.5f);
    for (int k = 1; k <= n / 4; k += 4) {
        // For n = 512 the first step pairs bins 1..4 with 255..252, and the last 125..128 with
        // 131..128, so only bin 128 is loaded on both sides. Bin 0 is never touched here; RealCore
        // handles it.
        const int m0 = half - k - 3;   // the partners' lowest index
        const __m128 rk = _mm_loadu_ps(re + k);
        const __m128 ik = _mm_loadu_ps(im + k);
        const __m128 rm = Reversed(_mm_loadu_ps(re + m0));
        const __m128 imm = Reversed(_mm_loadu_ps(im + m0));
        const __m128 ck = _mm_loadu_ps(stepCos + k);
        const __m128 sk = _mm_loadu_ps(stepSin + k);
        const __m128 cm = Reversed(_mm_loadu_ps(stepCos + m0));
        const __m128 sm = Reversed(_mm_loadu_ps(stepSin + m0));
        // With Z the half-size spectrum, (er, ei) is half of Z[k] + conj(Z[m]), the spectrum of
        // the even samples. Half of (di, -dr) is that of the odd samples, which were carried as
        // the imaginary part.
        const __m128 er = _mm_mul_ps(halfs, _mm_add_ps(rk, rm));
        const __m128 ei = _mm_mul_ps(halfs, _mm_sub_ps(ik, imm));
        const __m128 dr = _mm_sub_ps(rk, rm);
        const __m128 di = _mm_add_ps(ik, imm);
        __m128 newRk, newIk, newRm, newIm;
        if (direction == 1) {
            // X[k] = E + w*O, with w = ck + j*sk. The partner uses the conjugates of E and O and
            // its own twiddle, so its E part enters with -ei.
            newRk = _mm_add_ps(er, _mm_mul_ps(halfs, _mm_add_ps(_mm_mul_ps(ck, di), _mm_mul_ps(sk, dr))));
            newIk = _mm_sub_ps(ei, _mm_mul_ps(halfs, _mm_sub_ps(_mm_mul_ps(ck, dr), _mm_mul_ps(sk, di))));
            newRm = _mm_add_ps(er, _mm_mul_ps(halfs, _mm_sub_ps(_mm_mul_ps(cm, di), _mm_mul_ps(sm, dr))));
            newIm = _mm_sub_ps(_mm_mul_ps(halfs, _mm_add_ps(_mm_mul_ps(cm, dr), _mm_mul_ps(sm, di))), ei);
        } else {
            // The inverse rebuilds Z[k] = E + j*O. Half of (dr, di) is now w*O, so it is
            // multiplied by the conjugate twiddle and by j, which swaps the roles of ck and sk.
            newRk = _mm_sub_ps(er, _mm_mul_ps(halfs, _mm_sub_ps(_mm_mul_ps(ck, di), _mm_mul_ps(sk, dr))));
            newIk = _mm_add_ps(ei, _mm_mul_ps(halfs, _mm_add_ps(_mm_mul_ps(ck, dr), _mm_mul_ps(sk, di))));
            newRm = _mm_sub_ps(er, _mm_mul_ps(halfs, _mm_add_ps(_mm_mul_ps(cm, di), _mm_mul_ps(sm, dr))));
            newIm = _mm_sub_ps(_mm_mul_ps(halfs, _mm_sub_ps(_mm_mul_ps(sm, di), _mm_mul_ps(cm, dr))), ei);
        }
        _mm_storeu_ps(re + m0, Reversed(newRm));
        _mm_storeu_ps(im + m0, Reversed(newIm));
        _mm_storeu_ps(re + k, newRk);
        _mm_storeu_ps(im + k, newIk);
    }
}

}  // namespace

PitchFFT::PitchFFT()
{
    Init();
}

void PitchFFT::Init()
{
    for (int t = 0; t < 4; ++t) {
        const int n = 2048 >> t;
        const float inv = 1.0f / static_cast<float>(n);
        Tables& tab = m_tables[t];
        tab.stepCos.assign(n / 2, 0.0f);
        tab.stepSin.assign(n / 2, 0.0f);
        for (int k = 0; k < n / 2; ++k) {
            const float angle = static_cast<float>(k) * kTwoPi * inv;
            tab.stepCos[k] = std::cos(angle);
            // The minus sign makes the stored twiddles those of the forward transform,
            // e^(-j*angle); the inverse flips the sign when it reads them.
            tab.stepSin[k] = -std::sin(angle);
        }
        tab.stageCos.assign(n, 0.0f);
        tab.stageSin.assign(n, 0.0f);
        // The stages lie end to end: half-size 1 at entry 1, 2 at 2..3, 4 at 4..7, up to n/2 at
        // n/2..n - 1. Entry 0 belongs to no stage and stays zero. This lets the vector code load
        // four neighbouring twiddles without a stride.
        for (int e = 1; e <= n / 2; e *= 2)
            for (int c = 0; c < e; ++c) {
                const float angle = static_cast<float>(c) * static_cast<float>(n / (2 * e)) * kTwoPi * inv;
                tab.stageCos[e + c] = std::cos(angle);
                tab.stageSin[e + c] = -std::sin(angle);
            }
    }
}

// Only for 2048, 1024, 512 and 256; any other n would index the array with -1.
const PitchFFT::Tables& PitchFFT::TablesFor(int n) const
{
    return m_tables[TableIndex(n)];
}

void PitchFFT::ScalarCore(float* re, float* im, int direction, int n) const
{
    // The reversal runs before the direction is tested, so a bad direction still leaves the arrays
    // reordered, while a bad size leaves them as they were.
    if (!BitReverse(re, im, n) || (direction != 1 && direction != -1))
        return;
    const Tables& tab = TablesFor(n);
    const float sign = direction == 1 ? 1.0f : -1.0f;
    for (int e = 1; e < n; e *= 2) {
        // A stage of half-size e needs every step-th entry of the table. For n = 512 and e = 4 the
        // step is 64, and c = 1 reads entry 64, the angle pi/4; the stage table holds the same
        // angle at entry 5.
        const int step = (n / 2) / e;
        for (int c = 0; c < e; ++c) {
            const float wr = tab.stepCos[c * step];
            const float wi = sign * tab.stepSin[c * step];
            for (int i = c; i < n; i += 2 * e)
                Butterfly(re, im, i, e, wr, wi);
        }
    }
    if (direction == -1)
        Scale(re, im, n);
}

void PitchFFT::VectorCore(float* re, float* im, int direction, int n) const
{
    if (!BitReverse(re, im, n) || (direction != 1 && direction != -1))
        return;
    VectorStages(re, im, direction, n);
}

void PitchFFT::VectorStages(float* re, float* im, int direction, int n) const
{
    const Tables& tab = TablesFor(n);
    const float sign = direction == 1 ? 1.0f : -1.0f;
    // Stages 1 and 2 have fewer than four twiddles: done together per group of four.
    FirstTwoStages(re, im, n, tab.stageCos[3], sign * tab.stageSin[3]);
    const __m128 signs = _mm_set1_ps(sign);
    // Each pass covers two stages, so e grows by four. 1024 points take pairs at 4, 16, 64 and 256
    // and end with e = 1024; 2048 points stop there with the stage of half-size 1024 left, which
    // runs alone below. 512 also needs the single stage, 256 does not.
    int e = 4;
    for (; 2 * e < n; e *= 4)
        VectorStagePair(re, im, n, e, tab.stageCos.data(), tab.stageSin.data(), signs);
    if (e < n)
        VectorStage(re, im, n, e, tab.stageCos.data() + e, tab.stageSin.data() + e, signs);
    if (direction == -1)
        Scale(re, im, n);
}

void PitchFFT::RealCore(float* re, float* im, int direction, int n) const
{
    // Tested before anything is written, so unlike in the complex cores a bad direction leaves the
    // data unchanged.
    if (direction != 1 && direction != -1)
        return;
    const int half = n / 2;
    const Tables& tab = TablesFor(n);
    if (direction == 1) {
        // Even samples to re, odd to im, each straight to its bit-reversed
        // place: the order the complex core's own reversal would give.
        alignas(16) float samples[2048];
        // The copy is needed because re is both source and target, and the scatter below would
        // overwrite samples not yet read. Its fixed length bounds n at 2048.
        std::memcpy(samples, re, static_cast<std::size_t>(n) * sizeof(float));
        const uint16_t* reversal = ReversalFor(half);
        for (int k = 0; k < half; ++k) {
            re[reversal[k]] = samples[2 * k];
            im[reversal[k]] = samples[2 * k + 1];
        }
        VectorStages(re, im, 1, half);
        // Bin 0 holds the sum of the even samples in re and of the odd ones in im. Sums of 3 and 1
        // give X[0] = 4 and X[N/2] = 2; both are real, so they share this slot.
        const float zr = re[0];
        const float zi = im[0];
        re[0] = zr + zi;
        im[0] = zr - zi;
        SplitHalves(re, im, n, tab.stepCos.data(), tab.stepSin.data(), 1);
        return;
    }
    // Undoes the packing of bin 0: 4 and 2 give back 3 and 1.
    const float x0 = re[0];
    const float xh = im[0];
    re[0] = 0.5f * (x0 + xh);
    im[0] = 0.5f * (x0 - xh);
    SplitHalves(re, im, n, tab.stepCos.data(), tab.stepSin.data(), -1);
    // This scales by 1/half; the factors of one half in the split supply the rest of 1/N.
    VectorCore(re, im, -1, half);
    // Interleave from the back so that no value is overwritten before it is read.
    for (int k = half - 4; k >= 0; k -= 4) {
        // Four even samples from re and four odd ones from im become eight in order. For N = 512
        // the first step reads entries 252..255 and writes 504..511; the last writes over its own
        // source, which is already in registers.
        const __m128 zr = _mm_loadu_ps(re + k);
        const __m128 zi = _mm_loadu_ps(im + k);
        _mm_storeu_ps(re + 2 * k + 4, _mm_unpackhi_ps(zr, zi));
        _mm_storeu_ps(re + 2 * k, _mm_unpacklo_ps(zr, zi));
    }
}

void PitchFFT::ScalarTransform512(float* re, float* im, int direction) const { ScalarCore(re, im, direction, 512); }
void PitchFFT::ScalarTransform1024(float* re, float* im, int direction) const { ScalarCore(re, im, direction, 1024); }
void PitchFFT::ScalarTransform2048(float* re, float* im, int direction) const { ScalarCore(re, im, direction, 2048); }

void PitchFFT::ComplexTransform256(float* re, float* im, int direction) const { VectorCore(re, im, direction, 256); }
void PitchFFT::ComplexTransform512(float* re, float* im, int direction) const { VectorCore(re, im, direction, 512); }
void PitchFFT::ComplexTransform1024(float* re, float* im, int direction) const { VectorCore(re, im, direction, 1024); }
void PitchFFT::ComplexTransform2048(float* re, float* im, int direction) const { VectorCore(re, im, direction, 2048); }

void PitchFFT::ScalarTransform(float* re, float* im, int direction, int n) const
{
    if (n == 512 || n == 1024 || n == 2048)
        ScalarCore(re, im, direction, n);
}

void PitchFFT::Transform(float* re, float* im, int direction, int n) const
{
    if (n == 512 || n == 1024 || n == 2048)
        VectorCore(re, im, direction, n);
}

void PitchFFT::Transform512(float* re, float* im, int direction) const { RealCore(re, im, direction, 512); }
void PitchFFT::Transform1024(float* re, float* im, int direction) const { RealCore(re, im, direction, 1024); }
void PitchFFT::Transform2048(float* re, float* im, int direction) const { RealCore(re, im, direction, 2048); }

void PitchFFT::RealTransform(float* re, float* im, int direction, int n) const
{
    // 256 is refused because the complex core would then need 128 points, for which there are no
    // tables.
    if (n == 512 || n == 1024 || n == 2048)
        RealCore(re, im, direction, n);
}

void PitchFFT::InterleavedTransform(int n, float* data, int sign)
{
    // Rejected input is left untouched. n counts floats, so n = 2 would be a single point, whose
    // transform is itself.
    if (data == nullptr || n < 4 || (n & (n - 1)) != 0)
        return;
    // j runs through the bit-reversed positions by adding one at the top bit and carrying
    // downwards. For n = 8 it goes 0, 4, 2, 6 while i goes 0, 2, 4, 6, so only the pairs at 2 and
    // 4 are swapped. The test j > i keeps each swap from being undone.
    for (int i = 0, j = 0; i < n; i += 2) {
        if (j > i) {
            std::swap(data[j], data[i]);
            std::swap(data[j + 1], data[i + 1]);
        }
        int m = n / 2;
        while (m >= 2 && j >= m) {
            j -= m;
            m /= 2;
        }
        j += m;
    }
    for (int span = 2; span < n; span *= 2) {
        // A positive sign turns the twiddles by +theta, the opposite of direction +1 in the
        // table-driven transforms.
        const double theta = sign * (2.0 * M_PI / span);
        const double half = std::sin(0.5 * theta);
        // This equals cos(theta) - 1 without subtracting two nearly equal numbers at small angles,
        // which keeps the recurrence accurate. For span = 4 and sign = 1 it is -1 with wpi = 1,
        // taking w from 1 to j.
        const double wpr = -2.0 * half * half;
        const double wpi = std::sin(theta);
        double wr = 1.0;
        double wi = 0.0;
        for (int m = 0; m < span; m += 2) {
            for (int i = m; i < n; i += 2 * span) {
                const int j = i + span;
                const float tr = static_cast<float>(wr * data[j] - wi * data[j + 1]);
                const float ti = static_cast<float>(wr * data[j + 1] + wi * data[j]);
                data[j] = data[i] - tr;
                data[j + 1] = data[i + 1] - ti;
                data[i] += tr;
                data[i + 1] += ti;
            }
            // The old real part is kept because the imaginary update needs it after wr has
            // changed.
            const double w = wr;
            wr = w * wpr - wi * wpi + wr;
            wi = wi * wpr + w * wpi + wi;
        }
    }
}
