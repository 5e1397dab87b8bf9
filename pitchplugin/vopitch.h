#pragma once

// One pitch and loudness detector. Each 128-sample block enters a ring; the
// latest 512 samples are filtered with a derivative-of-Gaussian kernel
// through the FFT, and the spacing of successive maxima of the filtered
// signal gives the period, with an octave control against weak in-between
// maxima. Results are read through the parameters (period in samples,
// frequency, note number, loudness, silence counter). One thread at a time.

#include <cstdint>

#include "pitchplugin/audioeffect.h"
#include "pitchplugin/pitchfft.h"
#include "pitchplugin/reblock.h"
#include "pitchplugin/vi1ruv.h"

class VoPitch : public AudioEffectX {
public:
    static constexpr int kNumParams = 13;

    explicit VoPitch(VstHostCallback audioMaster);
    ~VoPitch() override;

    // Stand-alone processing: re-blocks into 128-sample frames and passes
    // the audio through, delayed by what the frame holds.
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void setProgramName(const char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(int32_t index, char* label) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override { return 1000; }
    int32_t getPlugCategory() override { return 1; }

    // Analyses one 128-sample block from blocks[0]; outBlocks is not used.
    virtual void AnalyseBlock(float** blocks, float** outBlocks);
    virtual void ResizeBuffers();

    // 12 * log2(rate / period / 440) - 3: 440 Hz is -3, 523.25 Hz is 0.
    static float PitchNoteOfPeriod(float sampleRate, float period);
    // Note name of a period ("A 5" for 440 Hz at 44100); false, text
    // untouched, when no pitch class matches.
    bool FormatParameter(float period, char* text) const;

private:
    void SetupRangeKernel();
    void TrackPeriod();
    void ScanPeaks(int b);

    Reblocker reblock;                  // stand-alone processing only
    float doublingController = 0.5f;    // octave-control factor (parameter 12)
    int invert = 0;
    int ringSize = 2176;                // 17 blocks of 128
    int frameSize = 512;
    int hopSize = 128;
    int scanBase = 192;
    float rangeWidth = 60.0f;           // Gaussian width in samples
    int scanPos = 320;
    alignas(16) float ring[2176] = {};
    int writePos = 0;
    alignas(16) float frameRe[512] = {};
    alignas(16) float frameIm[512] = {};
    alignas(16) float kernelRe[512] = {};
    alignas(16) float kernelIm[512] = {};
    alignas(16) float overlap[20] = {};
    float lastPeakPos = 1920.0f;
    float peakPos = 1792.0f;            // ring position of the last accepted peak, fractional
    float peakAmp = 0.0001f;
    float rangeLowerHz = 0.0f;
    float rangeUpperHz = 0.0f;
    float maxPeriod = 0.0f;
    float minPeriod = 0.0f;
    char programName[32] = {};
    float period = 88.2f;
    PitchFFT fft;
    float marker = 0.0f;
    const float* window = nullptr;      // 512 values owned by dsp
    float loudness = 0.0f;
    float silence = 1.0f;               // 0 tracking, up to 6 after a restart
    VI1Ruv dsp;
};
