/*
 * Checks the transforms by known results, round trips and comparison with FFTW, at 512, 1024 and
 * 2048 points, plus 256 for the interleaved form. Most calls overwrite separate real and imaginary
 * arrays in place, while InterleavedTransform takes pairs in one array. Direction 1 is the
 * unscaled forward transform and -1 the inverse, which includes the division by n. Inputs are
 * mostly repeatable noise, and the tolerances against FFTW grow with the largest bin.
 */
#include "pitchplugin/pitchfft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include <fftw3.h>
#include <gtest/gtest.h>

namespace {

struct alignas(16) Buffer {
    std::vector<float> re, im;
    explicit Buffer(int n) : re(n, 0.0f), im(n, 0.0f) {}
};

// Equal seeds give equal sequences, from -0.5 up to but not including 0.5. The state wraps by
// unsigned arithmetic, and only its upper 24 bits are used, which a float can hold exactly.
std::vector<float> Noise(int n, unsigned seed)
{
    std::vector<float> v(n);
    unsigned s = seed;
    for (float& x : v) {
        s = s * 1664525u + 1013904223u;
        x = static_cast<float>((s >> 8) / 16777216.0 - 0.5);
    }
    return v;
}

// FFTW's forward real transform of the same samples.
std::vector<std::complex<float>> FftwReal(const std::vector<float>& x)
{
    const int n = static_cast<int>(x.size());
    std::vector<float> in(x);
    // A real signal of n samples has n / 2 + 1 distinct bins, from 0 to Nyquist; the others are
    // their conjugates. std::complex<float> has the layout of fftwf_complex, so the cast below is
    // valid.
    std::vector<std::complex<float>> out(n / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in.data(), reinterpret_cast<fftwf_complex*>(out.data()),
                                            FFTW_ESTIMATE);
    fftwf_execute(plan);
    fftwf_destroy_plan(plan);
    return out;
}

// FFTW scales neither direction, so a backward result is n times the inverse and the caller has to
// divide.
std::vector<std::complex<float>> FftwComplex(const std::vector<std::complex<float>>& x, int sign)
{
    std::vector<std::complex<float>> in(x), out(x.size());
    fftwf_plan plan = fftwf_plan_dft_1d(static_cast<int>(x.size()), reinterpret_cast<fftwf_complex*>(in.data()),
                                        reinterpret_cast<fftwf_complex*>(out.data()), sign, FFTW_ESTIMATE);
    fftwf_execute(plan);
    fftwf_destroy_plan(plan);
    return out;
}

// Rounding error in a bin follows the size of the whole spectrum, not of that bin, so the
// tolerances build on the largest magnitude.
float Largest(const std::vector<std::complex<float>>& v)
{
    float m = 0.0f;
    for (const auto& c : v)
        m = std::max(m, std::abs(c));
    return m;
}

}  // namespace

TEST(PitchFFT, RealRoundTripReturnsTheSamples)
{
    const PitchFFT fft;
    for (int n : {512, 1024, 2048}) {
        const std::vector<float> x = Noise(n, 7);
        Buffer b(n);
        b.re = x;
        // Leaves the packed spectrum in re and im; the second call turns the same arrays back into
        // samples in re.
        fft.RealTransform(b.re.data(), b.im.data(), 1, n);
        fft.RealTransform(b.re.data(), b.im.data(), -1, n);
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(b.re[i], x[i], 1e-5f) << "n=" << n << " i=" << i;
    }
}

// A unit cosine at a whole bin puts n / 2 = 256 into that bin. Its mirror image, bin 507, lies
// beyond the 256 packed bins.
TEST(PitchFFT, CosineAtBinFiveLandsInBinFive)
{
    const PitchFFT fft;
    Buffer b(512);
    for (int i = 0; i < 512; ++i)
        b.re[i] = static_cast<float>(std::cos(2.0 * M_PI * 5.0 * i / 512.0));
    fft.Transform512(b.re.data(), b.im.data(), 1);
    EXPECT_NEAR(b.re[5], 256.0f, 1e-3f);
    for (int k = 0; k < 256; ++k) {
        if (k != 5) {
            EXPECT_NEAR(b.re[k], 0.0f, 1e-3f) << "re k=" << k;
        }
        EXPECT_NEAR(b.im[k], 0.0f, 1e-3f) << "im k=" << k;   // im[0] is the Nyquist bin
    }
}

// Only the sample at index 0 is nonzero and its twiddle factor is 1 in each bin, so no bin depends
// on n.
TEST(PitchFFT, ImpulseGivesAllOnes)
{
    const PitchFFT fft;
    for (int n : {512, 1024, 2048}) {
        Buffer vector(n), scalar(n);
        vector.re[0] = scalar.re[0] = 1.0f;
        fft.Transform(vector.re.data(), vector.im.data(), 1, n);
        fft.ScalarTransform(scalar.re.data(), scalar.im.data(), 1, n);
        for (int k = 0; k < n; ++k) {
            ASSERT_NEAR(vector.re[k], 1.0f, 1e-6f);
            ASSERT_NEAR(vector.im[k], 0.0f, 1e-6f);
            ASSERT_NEAR(scalar.re[k], 1.0f, 1e-6f);
            ASSERT_NEAR(scalar.im[k], 0.0f, 1e-6f);
        }
    }
}

// Requests that are not supported must leave the arrays untouched, so the comparisons are exact.
TEST(PitchFFT, UnsupportedSizesAndDirectionsLeaveData)
{
    const PitchFFT fft;
    const std::vector<float> x = Noise(256, 3);
    Buffer b(256);
    b.re = x;
    fft.Transform(b.re.data(), b.im.data(), 1, 256);   // 256 only through the real 512
    EXPECT_EQ(b.re, x);
    Buffer r(512);
    r.re = Noise(512, 4);
    const std::vector<float> before = r.re;
    fft.Transform512(r.re.data(), r.im.data(), 0);
    EXPECT_EQ(r.re, before);
    // Direction 0 of a complex transform only reorders: applying it twice restores.
    fft.Transform(r.re.data(), r.im.data(), 0, 512);
    // Without this check, a call that did nothing would also pass the restore test below.
    EXPECT_NE(r.re, before);
    fft.Transform(r.re.data(), r.im.data(), 0, 512);
    EXPECT_EQ(r.re, before);
}

TEST(PitchFFT, RealTransformAgreesWithFftw)
{
    const PitchFFT fft;
    for (int n : {512, 1024, 2048}) {
        const std::vector<float> x = Noise(n, static_cast<unsigned>(n));
        const auto ref = FftwReal(x);
        const float tol = 1e-5f * Largest(ref);
        Buffer b(n);
        b.re = x;
        fft.RealTransform(b.re.data(), b.im.data(), 1, n);
        // Bins 0 and n / 2 of a real signal have no imaginary part, so the packed form keeps the
        // real value of bin n / 2 in im[0]. The loop therefore starts at 1.
        EXPECT_NEAR(b.re[0], ref[0].real(), tol);
        EXPECT_NEAR(b.im[0], ref[n / 2].real(), tol);
        for (int k = 1; k < n / 2; ++k) {
            ASSERT_NEAR(b.re[k], ref[k].real(), tol) << "n=" << n << " k=" << k;
            ASSERT_NEAR(b.im[k], ref[k].imag(), tol) << "n=" << n << " k=" << k;
        }
    }
}

TEST(PitchFFT, ComplexTransformsAgreeWithFftwBothWays)
{
    const PitchFFT fft;
    for (int n : {512, 1024, 2048})
        for (int direction : {1, -1})
            for (bool scalar : {false, true}) {
                const std::vector<float> re = Noise(n, 11), im = Noise(n, 12);
                std::vector<std::complex<float>> x(n);
                for (int i = 0; i < n; ++i)
                    x[i] = {re[i], im[i]};
                // The signs are opposed: direction 1 goes with FFTW_FORWARD, whose value is -1.
                auto ref = FftwComplex(x, direction == 1 ? FFTW_FORWARD : FFTW_BACKWARD);
                if (direction == -1)
                    for (auto& c : ref)
                        c /= static_cast<float>(n);
                const float tol = 1e-5f * Largest(ref);
                Buffer b(n);
                b.re = re;
                b.im = im;
                if (scalar)
                    fft.ScalarTransform(b.re.data(), b.im.data(), direction, n);
                else
                    fft.Transform(b.re.data(), b.im.data(), direction, n);
                for (int k = 0; k < n; ++k) {
                    ASSERT_NEAR(b.re[k], ref[k].real(), tol) << "n=" << n << " dir=" << direction << " k=" << k;
                    ASSERT_NEAR(b.im[k], ref[k].imag(), tol) << "n=" << n << " dir=" << direction << " k=" << k;
                }
            }
}

TEST(PitchFFT, InterleavedTransformAgreesWithFftw)
{
    const int n = 256;
    const std::vector<float> re = Noise(n, 21), im = Noise(n, 22);
    std::vector<std::complex<float>> x(n);
    std::vector<float> data(2 * n);
    for (int i = 0; i < n; ++i) {
        x[i] = {re[i], im[i]};
        data[2 * i] = re[i];
        data[2 * i + 1] = im[i];
    }
    const auto ref = FftwComplex(x, FFTW_FORWARD);   // e^(-j...): sign -1 here
    // The first argument counts floats, not complex values: 512 for 256 points. The last is the
    // sign of the exponent, so -1 means forward here, the reverse of the direction passed to
    // Transform.
    PitchFFT::InterleavedTransform(2 * n, data.data(), -1);
    const float tol = 1e-5f * Largest(ref);
    for (int k = 0; k < n; ++k) {
        ASSERT_NEAR(data[2 * k], ref[k].real(), tol) << k;
        ASSERT_NEAR(data[2 * k + 1], ref[k].imag(), tol) << k;
    }
}

TEST(PitchFFT, FourAtATimeMatchesOneAtATimeClosely)
{
    // The two forms take their twiddles from different tables; both are
    // single precision, so they agree far closer than either does with FFTW.
    const PitchFFT fft;
    for (int n : {512, 1024, 2048})
        for (int direction : {1, -1}) {
            Buffer vector(n), scalar(n);
            vector.re = scalar.re = Noise(n, 31);
            vector.im = scalar.im = Noise(n, 32);
            fft.Transform(vector.re.data(), vector.im.data(), direction, n);
            fft.ScalarTransform(scalar.re.data(), scalar.im.data(), direction, n);
            float largest = 0.0f;
            for (int k = 0; k < n; ++k)
                largest = std::max({largest, std::fabs(scalar.re[k]), std::fabs(scalar.im[k])});
            // Ten times tighter than the factor used against FFTW, and based on the largest single
            // real or imaginary part of the scalar result.
            const float tol = 1e-6f * largest;
            for (int k = 0; k < n; ++k) {
                ASSERT_NEAR(vector.re[k], scalar.re[k], tol) << "n=" << n << " dir=" << direction << " k=" << k;
                ASSERT_NEAR(vector.im[k], scalar.im[k], tol) << "n=" << n << " dir=" << direction << " k=" << k;
            }
        }
}
