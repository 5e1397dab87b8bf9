// The pitch plug-in's own transforms against FFTW's (single precision,
// FFTW_MEASURE plans) for 256 to 2048 points, complex and real, forward.
// Each figure is the median of 15 batches of nanoseconds per transform,
// input copied in before every transform on both sides; the ratio is
// own / FFTW.
//
//   pitch_fft_bench [transforms per batch]      default 20000

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <fftw3.h>

#include "pitchplugin/pitchfft.h"

namespace {

// Compares the two libraries by running each transform on the same seeded noise and printing one
// row per kind and size. Complex and Real each prepare buffers and an FFTW plan outside the
// timing, then hand a copy-and-transform lambda per library to MedianNs. Their results return to
// main as a Pair.
std::vector<float> Noise(int n, unsigned seed)
{
    std::vector<float> v(n);
    for (float& x : v) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the seed, divided by 2^24, give [0, 1), shifted to [-0.5, 0.5).
        x = static_cast<float>((seed >> 8) / 16777216.0 - 0.5);
    }
    return v;
}

// Times whole batches, so clock overhead is spread over perBatch calls: 10 ms for 20000 calls
// gives 500 ns. perBatch must be above zero.
double MedianNs(int perBatch, const std::function<void()>& transform)
{
    std::vector<double> batches;
    for (int b = 0; b < 15; ++b) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < perBatch; ++i)
            transform();
        const auto end = std::chrono::steady_clock::now();
        batches.push_back(std::chrono::duration<double, std::nano>(end - start).count() / perBatch);
    }
    std::sort(batches.begin(), batches.end());
    // With 15 sorted batches this is index 7, the true middle, so a few batches slowed by other
    // processes don't shift it.
    return batches[batches.size() / 2];
}

struct Pair {
    double own = 0.0;
    double fftw = 0.0;
};

Pair Complex(const PitchFFT& fft, int n, int perBatch)
{
    const std::vector<float> xr = Noise(n, 1), xi = Noise(n, 2);
    // Sized for the largest n that main passes; a larger one would overrun both arrays in the
    // copies below.
    alignas(16) static float re[2048];
    alignas(16) static float im[2048];
    Pair p;
    p.own = MedianNs(perBatch, [&] {
        std::memcpy(re, xr.data(), n * sizeof(float));
        std::memcpy(im, xi.data(), n * sizeof(float));
        // The 256-point size has its own entry point; larger sizes go through the general one.
        if (n == 256)
            fft.ComplexTransform256(re, im, 1);
        else
            fft.Transform(re, im, 1, n);
    });
    fftwf_complex* data = fftwf_alloc_complex(n);
    // The plan works in place, so each run destroys its input, and planning does too; the lambda
    // refills data every time.
    fftwf_plan plan = fftwf_plan_dft_1d(n, data, data, FFTW_FORWARD, FFTW_MEASURE);
    p.fftw = MedianNs(perBatch, [&] {
        // FFTW wants real and imaginary parts interleaved, so the split arrays are merged here,
        // within the timed part.
        for (int i = 0; i < n; ++i) {
            data[i][0] = xr[i];
            data[i][1] = xi[i];
        }
        fftwf_execute(plan);
    });
    fftwf_destroy_plan(plan);
    fftwf_free(data);
    return p;
}

Pair Real(const PitchFFT& fft, int n, int perBatch)
{
    const std::vector<float> x = Noise(n, 3);
    alignas(16) static float re[2048];
    alignas(16) static float im[2048];
    Pair p;
    p.own = MedianNs(perBatch, [&] {
        std::memcpy(re, x.data(), n * sizeof(float));
        fft.RealTransform(re, im, 1, n);
    });
    float* in = fftwf_alloc_real(n);
    // A real input of n points yields n / 2 + 1 distinct bins, 1025 for 2048.
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    p.fftw = MedianNs(perBatch, [&] {
        std::memcpy(in, x.data(), n * sizeof(float));
        fftwf_execute(plan);
    });
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(in);
    return p;
}

}  // namespace

int main(int argc, char** argv)
{
    // Counts below 100, and text that atoi reads as 0, become 100.
    const int perBatch = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    const PitchFFT fft;
    std::printf("%-8s %6s %10s %10s %8s\n", "kind", "N", "own ns", "FFTW ns", "ratio");
    for (int n : {256, 512, 1024, 2048}) {
        const Pair c = Complex(fft, n, perBatch);
        // A ratio below 1 means the plug-in's transform was faster: 400 ns against 500 prints
        // 0.80.
        std::printf("%-8s %6d %10.0f %10.0f %8.2f\n", "complex", n, c.own, c.fftw, c.own / c.fftw);
    }
    // The real transforms start at 512 points (built on the 256-point complex one).
    for (int n : {512, 1024, 2048}) {
        const Pair r = Real(fft, n, perBatch);
        std::printf("%-8s %6d %10.0f %10.0f %8.2f\n", "real", n, r.own, r.fftw, r.own / r.fftw);
    }
    return 0;
}
