#pragma once

// Spectral-modelling toolbox: Blackman-Harris windows, break-point
// interpolation, harmonic amplitude estimation from a spectrum, additive
// synthesis into a spectrum and spectral-envelope warping. All window
// shapes are tabulated at construction. Single precision throughout;
// one object per caller thread. The detector uses only the 512/512 window.
//
// Spectrum arrays of the "guard" forms keep bin k at index k + 8 and must
// hold fftSize / 2 + 32 floats; plain forms hold fftSize floats.

#include <cstdint>
#include <string>
#include <vector>

#define CX_PITCH_EXPORT __attribute__((visibility("default")))

class CX_PITCH_EXPORT VI1Ruv {
public:
    // Gains of filtered voice synthesis: break points per filter.
    struct Filters {
        const float* x = nullptr;         // frequencies
        const float* y = nullptr;         // gains
        const int* starts = nullptr;      // first break point of each filter
        const int* counts = nullptr;      // break points of each filter
        int filterCount = 0;
    };
    // Per-partial gains of each equaliser.
    struct HarmEQs {
        const float* gains = nullptr;
        const int* starts = nullptr;      // first gain of each equaliser
        int eqCount = 0;
        int gainCount = 0;                // entries in gains
    };

    static constexpr int kLobeTableSize = 40000;
    static constexpr int kOverlapTableSize = 80000;
    static constexpr int kResampledBlock = 20000;   // 1000 positions x 20 taps
    static constexpr int kWindowTableSize = 14336;
    static constexpr int kGramSize = 12288;
    static constexpr int kGramStride = 12;          // band values per unknown
    static constexpr int kMaxUnknowns = 1024;
    static constexpr int kWorkSize = 512;
    static constexpr int kWarpTableSize = 480;
    static constexpr int kGuard = 8;

    VI1Ruv();

    int isInitialized() const { return initialized; }
    void setSMSampleRate(float rate);
    void setFilters(const Filters* f) { filters = f; }
    void setHarmEQs(const HarmEQs* eqs) { harmEQs = eqs; }

    // The table window of (fftSize, windowLength), or null when the pair is not tabulated.
    void blackmannHarris(int fftSize, int windowLength, const float*& window) const;
    // Chooses (fftSize, windowLength) for a signal length and returns that
    // window; lengths up to 256 give (512, 320), above 2048 null and (0, 0).
    void blackmannHarris(int length, int& fftSize, int& windowLength, const float*& window) const;

    void initWarp();

    // Break-point interpolation of m queries over n break points with rising x.
    void BPF(const float* x, const float* y, int n, const float* q, float* out, int m) const;
    void BPFComplex(const float* x, const float* yRe, const float* yIm, int n, const float* q, float* outRe,
                    float* outIm, int m) const;
    void BPF2(const float* x, const float* y, int n, const float* q, float* out, int m) const;
    void BPF2Norm(const float* x, const float* y, int n, const float* q, float* out, int m) const;
    void BPF2Uniform(const float* x, const float* y, int n, const float* q, float* out, int m) const;
    void BPF2UniformComplex(const float* x, const float* yRe, const float* yIm, int n, const float* q,
                            float* outRe, float* outIm, int m) const;
    void BPF3(const float* x, const float* y, int n, const float* q, float* out, int m) const;
    // The BPF4 forms assume rising queries.
    void BPF4(const float* x, const float* y, int n, const float* q, float* out, int m) const;
    void BPF4Norm(const float* x, const float* y, int n, const float* q, float* out, int m) const;
    void BPF4Uniform(const float* x, const float* y, int n, const float* q, float* out, int m) const;
    void BPF4UniformComplex(const float* x, const float* yRe, const float* yIm, int n, const float* q,
                            float* outRe, float* outIm, int m) const;

    // Harmonic amplitudes of f0 from a spectrum of fftSize bins; outCos and
    // outSin receive H + 1 values, H = rate / 2 / f0 (at most 511).
    // Returns H, or -1 when the arguments cannot be used.
    int ampCalc(const float* re, const float* im, float f0, int windowLength, int fftSize, int bandwidth,
                float* outCos, float* outSin);
    int ampCalc2(const float* re, const float* im, float f0, int windowLength, int fftSize, int bandwidth,
                 float* outCos, float* outSin);
    int ampCalcSimple(const float* re, const float* im, float f0, int windowLength, int fftSize,
                      float* outCos, float* outSin);
    // Subtracts each fitted lobe from re and im before the next harmonic.
    int ampCalcSimple2(float* re, float* im, float f0, int windowLength, int fftSize, float* outCos,
                       float* outSin);
    // Projections of a time signal onto `partials` harmonics; fills
    // partialVector and the cosine and sine blocks of gramMatrix, solves nothing.
    int ampCalcInTime(const float* signal, float f0, int windowLength, int length, int partials);
    // Four-at-a-time forms on guard spectra (bin k at index k + 8): as
    // ampCalc, ampCalc2, ampCalcSimple and ampCalcSimple2 respectively.
    int ampCalcSSE(const float* re, const float* im, float f0, int windowLength, int fftSize, int bandwidth,
                   float* outCos, float* outSin);
    int ampCalcSSE2(const float* re, const float* im, float f0, int windowLength, int fftSize,
                    int bandwidth, float* outCos, float* outSin);
    int ampCalcSSE3(const float* re, const float* im, float f0, int windowLength, int fftSize,
                    float* outCos, float* outSin);
    int ampCalcSSE4(float* re, float* im, float f0, int windowLength, int fftSize, float* outCos,
                    float* outSin);
    // Fills the guard bins around DC and Nyquist first; band of 3 harmonics.
    int ampCalcSSE5(float* re, float* im, float f0, int windowLength, int fftSize, float* outCos,
                    float* outSin, int partials);
    // As ampCalcSSE5 with H from f0; backSubstitute false closes with the
    // diagonal only.
    int ampCalcSSE6(float* re, float* im, float f0, int windowLength, int fftSize, float* outCos,
                    float* outSin, bool backSubstitute);

    // Adds the lobes of `partials` harmonics of f0 to a spectrum of fftSize
    // bins and its Hermitian image.
    void synthesis(int partials, const float* cosAmps, const float* sinAmps, float f0, int windowLength,
                   int fftSize, float* outRe, float* outIm, float gain) const;
    // Guard-spectrum forms; the fold puts the bins below DC and beyond Nyquist back.
    void synthesis2(int partials, const float* cosAmps, const float* sinAmps, float f0, int windowLength,
                    int fftSize, float* outRe, float* outIm, float gain) const;
    void synthesisSSE(int partials, const float* cosAmps, const float* sinAmps, float f0, int windowLength,
                      int fftSize, float* outRe, float* outIm, bool fold, float gain) const;
    void synthesisSSE2(int partials, const float* cosAmps, const float* sinAmps, float f0,
                       int windowLength, int fftSize, float* outRe, float* outIm, bool fold,
                       float gain) const;
    void synthesisSSE3(int partials, const float* cosAmps, const float* sinAmps, float f0,
                       int windowLength, int fftSize, float* outRe, float* outIm, bool fold,
                       float gain) const;
    void synthesisSSE4(int partials, const float* cosAmps, const float* sinAmps, float f0,
                       int windowLength, int fftSize, float* outRe, float* outIm, bool fold,
                       float gain) const;
    void synthesisInTime(int partials, const float* cosAmps, const float* sinAmps, float f0,
                         int windowLength, int length, float* out, float gain) const;

    // Moves a harmonic series at inSpacing onto outSpacing and synthesises it.
    void synthVoice(float brightness, int partials, const float* cosAmps, const float* sinAmps,
                    float phaseStep, float inSpacing, float outSpacing, float phase, int windowLength,
                    int fftSize, float* outRe, float* outIm, float gain);
    void synthVoiceSSE(float brightness, int partials, const float* cosAmps, const float* sinAmps,
                       float phaseStep, float inSpacing, float outSpacing, float phase, int windowLength,
                       int fftSize, float* outRe, float* outIm, float gain);
    void synthVoiceSSE2(float brightness, int partials, const float* cosAmps, const float* sinAmps,
                        float phaseStep, float inSpacing, float outSpacing, float phase, int windowLength,
                        int fftSize, float* outRe, float* outIm, float gain);
    void synthVoiceSSEFX(bool enable, float brightness, int partials, const float* cosAmps,
                         const float* sinAmps, float phaseStep, float inSpacing, float outSpacing,
                         float phase, int windowLength, int fftSize, float* outRe, float* outIm, float gain,
                         int filter, int eq);

    // Warped resampling of the complex spectrum in work4/work5 (grid
    // j * inSpacing) onto j * outSpacing; the result lands in work6/work7.
    // Returns the number of output points.
    int spectrumWarp(float position, float inSpacing, float outSpacing);
    int spectrumWarpManual(const float* values, float inSpacing, float outSpacing);

    // Appends the first rows of the last system to the debug file
    // (default "AmpCalcDebug.txt" in the user's cache folder).
    void dumpAmpCalc(int partials) const;
    void setDebugPath(const std::string& path) { debugPath = path; }

    // Read access for callers and tests.
    const float* LobeTable() const { return lobeTable.data(); }
    const float* OverlapTable() const { return overlapTable.data(); }
    const float* LobeTableResampled() const { return lobeTableResampled.data(); }
    const float* WindowTable() const { return windowTable.data(); }
    const float* WarpPoints() const { return warpPoints; }
    const float* WarpTable() const { return warpTable.data(); }
    float* Work(int i) { return work[i].data(); }
    const float* PartialVector() const { return partialVector.data(); }
    const float* GramMatrix() const { return gramMatrix.data(); }

private:
    struct SpectrumView;
    struct AmpOptions;
    struct SynthOptions;
    struct VoiceOptions {
        bool warp = true;
        int lastZeroed = 1;       // partials cleared at the top of the series
        int maxTargets = 500;
        bool risingSearch = false;
        int filter = -1;
        int eq = -1;
    };

    int Harmonics(float f0) const;
    int64_t Spacing(int fftSize, float f0) const;   // harmonic spacing in 1/10000 bin
    float Lobe(int64_t index) const;                // 0 beyond the table
    float Overlap(int64_t index) const;             // 0 beyond the table
    int ResampledBlock(int windowLength, int fftSize) const;
    void BuildWindows();
    void BuildLobeTables();
    void Project(const SpectrumView& spectrum, int h, int64_t spacing, int windowLength, int fftSize,
                 bool resampled);
    void FillGram(int h, int bandwidth, int64_t spacing, int windowLength, int fftSize, bool mirrorSine);
    void SolveBand(int first, int count, int bandwidth, bool backSubstitute);
    int AmpCalcCore(const SpectrumView& spectrum, float f0, int windowLength, int fftSize, float* outCos,
                    float* outSin, const AmpOptions& options);
    void FillGuardBins(float* re, float* im, int fftSize) const;
    void FoldGuardBins(float* re, float* im, int fftSize) const;
    void SynthesisCore(int partials, const float* cosAmps, const float* sinAmps, double spacing,
                       int windowLength, int fftSize, float* outRe, float* outIm, float gain,
                       const SynthOptions& options) const;
    int VoiceCore(const VoiceOptions& options, float brightness, int partials, const float* cosAmps,
                  const float* sinAmps, float phaseStep, float inSpacing, float outSpacing, float phase);
    int Grids(float inSpacing, float outSpacing, int& inCount);

    int lobeTableSize = kLobeTableSize;
    int maxFftSize = 2048;
    int gramFftSize = 2048;
    int overlapTableSize = kOverlapTableSize;
    std::vector<float> lobeTable;
    std::vector<float> lobeTableResampled;
    std::vector<float> overlapTable;
    float warpPoints[6] = {};
    std::vector<float> gramMatrix;
    std::vector<float> partialVector;
    std::vector<float> work[8];
    std::vector<float> windowTable;
    float accumulatorCos[4] = {};
    float accumulatorSin[4] = {};
    std::vector<float> filterGains;
    std::vector<float> warpTable;
    float smSampleRate = 44100.0f;
    int smSampleRateInt = 44100;
    int smRateHundredth = 441;
    float warpPositions[7] = {};
    int warpCount = 7;
    int warpRows[7] = {};
    int warpPointCounts[7] = {};
    const Filters* filters = nullptr;
    const HarmEQs* harmEQs = nullptr;
    int initialized = 0;
    std::string debugPath;
};
