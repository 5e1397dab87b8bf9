#include "pitchplugin/pitchfft.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr float kTwoPi = 6.2831855f;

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
    constexpr int count = (n - (1 << ((Bits + 1) / 2))) / 2;
    std::array<std::array<uint16_t, 2>, count> list{};
    int at = 0;
    for (int a = 0; a < n; ++a) {
        const int r = ReverseBits(a, Bits);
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

template <typename List>
void SwapPairs(const List& list, float* re, float* im)
{
    for (const auto& pair : list) {
        std::swap(re[pair[0]], re[pair[1]]);
        std::swap(im[pair[0]], im[pair[1]]);
    }
}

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

inline void Butterfly(float* re, float* im, int i, int e, float wr, float wi)
{
    const float tr = wr * re[i + e] - wi * im[i + e];
    const float ti = wr * im[i + e] + wi * re[i + e];
    re[i + e] = re[i] - tr;
    im[i + e] = im[i] - ti;
    re[i] += tr;
    im[i] += ti;
}

void Scale(float* re, float* im, int n)
{
    const float f = 1.0f / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        re[i] *= f;
        im[i] *= f;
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
            tab.stepSin[k] = -std::sin(angle);
        }
        tab.stageCos.assign(n, 0.0f);
        tab.stageSin.assign(n, 0.0f);
        for (int e = 1; e <= n / 2; e *= 2)
            for (int c = 0; c < e; ++c) {
                const float angle = static_cast<float>(c) * static_cast<float>(n / (2 * e)) * kTwoPi * inv;
                tab.stageCos[e + c] = std::cos(angle);
                tab.stageSin[e + c] = -std::sin(angle);
            }
    }
}

const PitchFFT::Tables& PitchFFT::TablesFor(int n) const
{
    return m_tables[TableIndex(n)];
}

void PitchFFT::ScalarCore(float* re, float* im, int direction, int n) const
{
    if (!BitReverse(re, im, n) || (direction != 1 && direction != -1))
        return;
    const Tables& tab = TablesFor(n);
    const float sign = direction == 1 ? 1.0f : -1.0f;
    for (int e = 1; e < n; e *= 2) {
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
    const Tables& tab = TablesFor(n);
    const float sign = direction == 1 ? 1.0f : -1.0f;
    // Stages 1 and 2 have fewer than four twiddles.
    for (int e = 1; e <= 2; e *= 2)
        for (int c = 0; c < e; ++c) {
            const float wr = tab.stageCos[e + c];
            const float wi = sign * tab.stageSin[e + c];
            for (int i = c; i < n; i += 2 * e)
                Butterfly(re, im, i, e, wr, wi);
        }
    for (int e = 4; e < n; e *= 2) {
        const float* cosRow = tab.stageCos.data() + e;
        const float* sinRow = tab.stageSin.data() + e;
        for (int block = 0; block < n; block += 2 * e)
            for (int c = 0; c < e; c += 4) {
                float* r0 = re + block + c;
                float* i0 = im + block + c;
                float* r1 = r0 + e;
                float* i1 = i0 + e;
                for (int q = 0; q < 4; ++q) {
                    const float wr = cosRow[c + q];
                    const float wi = sign * sinRow[c + q];
                    const float tr = wr * r1[q] - wi * i1[q];
                    const float ti = wr * i1[q] + wi * r1[q];
                    r1[q] = r0[q] - tr;
                    i1[q] = i0[q] - ti;
                    r0[q] += tr;
                    i0[q] += ti;
                }
            }
    }
    if (direction == -1)
        Scale(re, im, n);
}

void PitchFFT::RealCore(float* re, float* im, int direction, int n) const
{
    if (direction != 1 && direction != -1)
        return;
    const int half = n / 2;
    const Tables& tab = TablesFor(n);
    if (direction == 1) {
        for (int k = 0; k < half; ++k) {
            im[k] = re[2 * k + 1];
            re[k] = re[2 * k];
        }
        VectorCore(re, im, 1, half);
        const float zr = re[0];
        const float zi = im[0];
        re[0] = zr + zi;
        im[0] = zr - zi;
        for (int k = 1; k <= n / 4; ++k) {
            const int m = half - k;
            const float er = 0.5f * (re[k] + re[m]);
            const float ei = 0.5f * (im[k] - im[m]);
            const float dr = re[k] - re[m];
            const float di = im[k] + im[m];
            const float ck = tab.stepCos[k], sk = tab.stepSin[k];
            const float cm = tab.stepCos[m], sm = tab.stepSin[m];
            re[k] = er + 0.5f * (ck * di + sk * dr);
            im[k] = ei - 0.5f * (ck * dr - sk * di);
            if (m != k) {
                re[m] = er + 0.5f * (cm * di - sm * dr);
                im[m] = -ei + 0.5f * (cm * dr + sm * di);
            }
        }
        return;
    }
    const float x0 = re[0];
    const float xh = im[0];
    re[0] = 0.5f * (x0 + xh);
    im[0] = 0.5f * (x0 - xh);
    for (int k = 1; k <= n / 4; ++k) {
        const int m = half - k;
        const float er = 0.5f * (re[k] + re[m]);
        const float ei = 0.5f * (im[k] - im[m]);
        const float dr = re[k] - re[m];
        const float di = im[k] + im[m];
        const float ck = tab.stepCos[k], sk = tab.stepSin[k];
        const float cm = tab.stepCos[m], sm = tab.stepSin[m];
        re[k] = er - 0.5f * (ck * di - sk * dr);
        im[k] = ei + 0.5f * (ck * dr + sk * di);
        if (m != k) {
            re[m] = er - 0.5f * (cm * di + sm * dr);
            im[m] = -ei + 0.5f * (sm * di - cm * dr);
        }
    }
    VectorCore(re, im, -1, half);
    for (int k = half - 1; k >= 0; --k) {
        const float zr = re[k];
        const float zi = im[k];
        re[2 * k] = zr;
        re[2 * k + 1] = zi;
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
    if (n == 512 || n == 1024 || n == 2048)
        RealCore(re, im, direction, n);
}

void PitchFFT::InterleavedTransform(int n, float* data, int sign)
{
    if (data == nullptr || n < 4 || (n & (n - 1)) != 0)
        return;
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
        const double theta = sign * (2.0 * M_PI / span);
        const double half = std::sin(0.5 * theta);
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
            const double w = wr;
            wr = w * wpr - wi * wpi + wr;
            wi = wi * wpr + w * wpi + wi;
        }
    }
}
