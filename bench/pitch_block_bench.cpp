// Cost of one 128-frame block through the pitch plug-in's aggregate (four
// detectors), and of one 512-point real FFT: ours against FFTW's, on the
// same machine in the same run.

#include <vector>

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include "pitchplugin/pitchfft.h"
#include "pitchplugin/tests/tones.h"
#include "pitchplugin/vopitchaggregate.h"

namespace {

// Times the plug-in's audio path and two 512-point real transforms under Google Benchmark, with
// all construction, planning and tone synthesis done before the timed loops. The callback here
// serves the aggregate alone, answering a version query with 2300 and any other opcode with 0.
intptr_t Host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == VstHostOpcode::Version ? 2300 : 0;
}

void BM_AggregateBlock128(benchmark::State& state)
{
    VoPitchAggregate effect(Host);
    effect.setParameter(40, 0.9f);
    PitchTones::ToneSpec spec;
    spec.freq = 220.0;
    spec.wave = PitchTones::Wave::Saw;
    const std::vector<float> tone = PitchTones::Make(spec, 128 * 64);
    std::vector<float> out(128);
    std::size_t at = 0;
    for (auto _ : state) {
        float* ins[1] = {const_cast<float*>(tone.data() + at)};
        float* outs[1] = {out.data()};
        effect.processReplacing(ins, outs, 128);
        // Steps through the tone one block at a time and wraps: with 8192 samples the last offset
        // is 8064, and 8064 + 128 gives 0 again. The length must stay a multiple of 128, or a
        // block would read past the end.
        at = (at + 128) % tone.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 128);
}
BENCHMARK(BM_AggregateBlock128);

void BM_PitchFFT_Real512(benchmark::State& state)
{
    const PitchFFT fft;
    alignas(16) float re[512];
    alignas(16) float im[512];
    const std::vector<float> x = PitchTones::Make({}, 512);
    for (auto _ : state) {
        // This copy is timed, as is the matching one in the FFTW loop, so both figures carry it.
        std::copy(x.begin(), x.end(), re);
        fft.Transform512(re, im, 1);
        benchmark::DoNotOptimize(re);
        benchmark::DoNotOptimize(im);
    }
}
BENCHMARK(BM_PitchFFT_Real512);

void BM_FFTW_Real512(benchmark::State& state)
{
    float* in = fftwf_alloc_real(512);
    fftwf_complex* out = fftwf_alloc_complex(257);
    // FFTW_MEASURE overwrites both arrays while planning, so the input is filled only afterwards.
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(512, in, out, FFTW_MEASURE);
    const std::vector<float> x = PitchTones::Make({}, 512);
    for (auto _ : state) {
        std::copy(x.begin(), x.end(), in);
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
    }
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(in);
}
BENCHMARK(BM_FFTW_Real512);

}  // namespace

BENCHMARK_MAIN();
