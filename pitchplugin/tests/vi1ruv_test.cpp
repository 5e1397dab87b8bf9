/*
 * Checks VI1Ruv's numeric routines against hand-computed values and against one another: window
 * tables, piecewise-linear interpolation, harmonic synthesis and estimation, and spectrum warping.
 * Most tests borrow one shared object from Dsp(), while the warp test builds its own because it
 * fills the work arrays. Where no simple closed answer exists, one routine serves as reference for
 * another: estimation must undo synthesis, the SSE variant must follow the plain one, and the
 * voice synthesis must reduce to the ordinary one at neutral settings.
 */
#include "pitchplugin/vi1ruv.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Built once: the tables take a moment under the sanitizers.
VI1Ruv& Dsp()
{
    // Constructed on the first call and shared from then on, so state that one test leaves in the
    // object is visible to the next. A test that writes to the object's buffers should construct
    // its own.
    static auto dsp = std::make_unique<VI1Ruv>();
    return *dsp;
}

}  // namespace

TEST(VI1Ruv, IsInitializedAfterConstruction)
{
    EXPECT_EQ(Dsp().isInitialized(), 1);
    EXPECT_NEAR(Dsp().LobeTable()[0], 734.72f, 1e-3f);
    EXPECT_NEAR(Dsp().OverlapTable()[0], 528.3094f, 1e-3f);
    // Reading index 70000 also requires the table to hold at least 70001 entries, with an exact
    // zero there.
    EXPECT_EQ(Dsp().OverlapTable()[70000], 0.0f);
}

TEST(VI1Ruv, DetectorWindowIsTheFull512PointBlackmanHarris)
{
    const float* w = nullptr;
    Dsp().blackmannHarris(512, 512, w);
    ASSERT_NE(w, nullptr);
    // The result points into the shared window table rather than to a copy, so the offset is part
    // of what is checked.
    EXPECT_EQ(w, Dsp().WindowTable() + 12288);
    // An even-length symmetric window has its centre between samples 255 and 256, so both are
    // equal and just short of the peak value 1.
    EXPECT_LT(w[255], 1.0f);
    EXPECT_GT(w[255], 0.9999f);
    EXPECT_FLOAT_EQ(w[255], w[256]);
    // At the edge the four Blackman-Harris terms nearly cancel: 0.35875 - 0.48829 + 0.14128 -
    // 0.01168 = 0.00006.
    EXPECT_NEAR(w[0], 0.00006f, 0.00001f);
    for (int k = 0; k < 256; ++k)
        ASSERT_NEAR(w[k], w[511 - k], 1e-5f) << k;
}

TEST(VI1Ruv, ShorterWindowsArePaddedWithZeros)
{
    const float* w = nullptr;
    Dsp().blackmannHarris(1024, 640, w);   // 5/8 of 1024: 192 zeros each side
    ASSERT_NE(w, nullptr);
    // The 1024 padded entries starting at 11264 end exactly where the 512-point window at 12288
    // begins.
    EXPECT_EQ(w, Dsp().WindowTable() + 11264);
    EXPECT_EQ(w[191], 0.0f);
    EXPECT_GT(w[192], 0.0f);
    EXPECT_GT(w[192 + 639], 0.0f);
    EXPECT_EQ(w[192 + 640], 0.0f);
    // No 500-point window is available for this size. Since w still holds the previous result, the
    // call has to overwrite it with null.
    Dsp().blackmannHarris(512, 500, w);
    EXPECT_EQ(w, nullptr);
}

TEST(VI1Ruv, WindowChoiceForALength)
{
    struct Case {
        int length, fftSize, windowLength;
        bool found;
    };
    // Each length gets a window at least as long as itself, either the full FFT size or 5/8 of it:
    // 300 fits the 320 of 512, while 513 moves on to the 640 of 1024. Length 0 takes the 320
    // window, and 2049 exceeds the largest, giving zeros and a null pointer.
    const Case cases[] = {{300, 512, 320, true},    {1100, 2048, 1280, true}, {100, 512, 320, true},
                          {512, 512, 512, true},    {513, 1024, 640, true},   {2048, 2048, 2048, true},
                          {2049, 0, 0, false},      {0, 512, 320, true}};
    for (const auto& c : cases) {
        // Starting from -1 shows that the zeros expected for length 2049 are really written by the
        // call.
        int fftSize = -1, windowLength = -1;
        const float* w = nullptr;
        Dsp().blackmannHarris(c.length, fftSize, windowLength, w);
        EXPECT_EQ(fftSize, c.fftSize) << c.length;
        EXPECT_EQ(windowLength, c.windowLength) << c.length;
        EXPECT_EQ(w != nullptr, c.found) << c.length;
    }
}

TEST(VI1Ruv, BreakPointFamilyAgrees)
{
    const float x[] = {0, 100, 150, 400};
    const float y[] = {1, 3, -1, 0};
    const float yIm[] = {0, 10, 20, 30};
    // Queries outside the break points take the nearest end value: -5 gives 1 and 1000 gives 0.
    // Inside, 125 lies halfway from 3 to -1 and gives 1, and 399 gives -1 + 249/250 = -0.004.
    const std::vector<float> rising = {-5, 0, 50, 100, 125, 150, 399, 400, 1000};
    const std::vector<float> expected = {1, 1, 2, 3, 1, -1, -0.004f, 0, 0};
    const std::vector<float> expectedIm = {0, 0, 5, 10, 15, 20, 29.96f, 30, 30};
    const VI1Ruv& d = Dsp();
    using Member = void (VI1Ruv::*)(const float*, const float*, int, const float*, float*, int) const;
    struct Named {
        const char* name;
        Member member;
        // False for members that are exercised with rising queries only; they skip the
        // back-and-forth walk below.
        bool anyOrder;
    };
    const Named members[] = {{"BPF", &VI1Ruv::BPF, true},          {"BPF2", &VI1Ruv::BPF2, true},
                             {"BPF2Norm", &VI1Ruv::BPF2Norm, true}, {"BPF3", &VI1Ruv::BPF3, true},
                             {"BPF4", &VI1Ruv::BPF4, false},        {"BPF4Norm", &VI1Ruv::BPF4Norm, false}};
    for (const auto& m : members) {
        // The fill value 99 lies outside the range of y, so an output left unwritten fails the
        // comparison.
        std::vector<float> out(rising.size(), 99.0f);
        (d.*m.member)(x, y, 4, rising.data(), out.data(), static_cast<int>(out.size()));
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], expected[i], 1e-4f) << m.name << " q=" << rising[i];
        if (!m.anyOrder)
            continue;
        // Walking back and forth gives the same values as a rising walk.
        const std::vector<float> mixed = {1000, 125, -5, 399, 50, 150};
        const std::vector<float> mixedExpected = {0, 1, 1, -0.004f, 2, -1};
        std::vector<float> out2(mixed.size());
        (d.*m.member)(x, y, 4, mixed.data(), out2.data(), static_cast<int>(mixed.size()));
        for (std::size_t i = 0; i < mixed.size(); ++i)
            EXPECT_NEAR(out2[i], mixedExpected[i], 1e-4f) << m.name << " q=" << mixed[i];
    }
    std::vector<float> re(rising.size()), im(rising.size());
    d.BPFComplex(x, y, yIm, 4, rising.data(), re.data(), im.data(), static_cast<int>(rising.size()));
    for (std::size_t i = 0; i < re.size(); ++i) {
        EXPECT_NEAR(re[i], expected[i], 1e-4f) << rising[i];
        EXPECT_NEAR(im[i], expectedIm[i], 1e-3f) << rising[i];
    }
}

TEST(VI1Ruv, UniformBreakPointsUseTheFirstSpacing)
{
    const float x[] = {0, 10, 20, 30};
    const float y[] = {0, 1, 4, 9};
    const float yIm[] = {0, -1, -2, -3};
    const float q[] = {-1, 5, 15, 25, 30, 40};
    // With a spacing of 10, query 15 falls halfway between 1 and 4 and gives 2.5; -1 and 40 are
    // held at the end values 0 and 9.
    const float expected[] = {0, 0.5f, 2.5f, 6.5f, 9, 9};
    float a[6], b[6], c[6], ci[6], u[6], ui[6];
    Dsp().BPF2Uniform(x, y, 4, q, a, 6);
    Dsp().BPF4Uniform(x, y, 4, q, b, 6);
    Dsp().BPF2UniformComplex(x, y, yIm, 4, q, c, ci, 6);
    Dsp().BPF4UniformComplex(x, y, yIm, 4, q, u, ui, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(a[i], expected[i]) << q[i];
        EXPECT_FLOAT_EQ(b[i], expected[i]) << q[i];
        EXPECT_FLOAT_EQ(c[i], expected[i]) << q[i];
        EXPECT_FLOAT_EQ(u[i], expected[i]) << q[i];
        // The imaginary parts are compared between the two complex variants, not with fixed
        // numbers.
        EXPECT_FLOAT_EQ(ci[i], ui[i]) << q[i];
    }
}

TEST(VI1Ruv, EstimationRecoversSynthesisedHarmonicRatios)
{
    // Well separated harmonics (11.6 bins apart at 1000 Hz): what synthesis
    // puts in, estimation must find again up to one common scale.
    VI1Ruv& d = Dsp();
    const int fftSize = 512;
    // The index is the harmonic number, so slot 0 stays zero and slot 1 is the fundamental.
    const float cosAmps[4] = {0.0f, 1.0f, 0.5f, 0.25f};
    const float sinAmps[4] = {0.0f, 0.2f, -0.4f, 0.0f};
    std::vector<float> re(fftSize, 0.0f), im(fftSize, 0.0f);
    d.synthesis(4, cosAmps, sinAmps, 1000.0f, 512, fftSize, re.data(), im.data(), 1.0f);
    std::vector<float> outCos(512, 0.0f), outSin(512, 0.0f);
    const int h = d.ampCalc(re.data(), im.data(), 1000.0f, 512, fftSize, 3, outCos.data(), outSin.data());
    // 22 harmonics of 1000 Hz fit below 22050 Hz.
    ASSERT_EQ(h, 22);
    ASSERT_GT(std::fabs(outCos[1]), 0.0f);
    // The first cosine amplitude went in as 1, so dividing by its estimate removes the common
    // scale. Using the same divisor for the sine parts checks the phases too.
    const float scale = outCos[1];
    for (int j = 1; j < 4; ++j) {
        EXPECT_NEAR(outCos[j] / scale, cosAmps[j], 0.02f) << j;
        EXPECT_NEAR(outSin[j] / scale, sinAmps[j], 0.02f) << j;
    }
    // Harmonic 5 was never synthesised, so leakage from its neighbours must not show up as an
    // amplitude.
    EXPECT_NEAR(outCos[5] / scale, 0.0f, 0.02f);
}

TEST(VI1Ruv, EstimationRefusesUnusableArguments)
{
    VI1Ruv& d = Dsp();
    std::vector<float> re(2048, 0.0f), im(2048, 0.0f), outCos(1024), outSin(1024);
    EXPECT_EQ(d.ampCalc(re.data(), im.data(), 0.0f, 512, 512, 3, outCos.data(), outSin.data()), -1);
    EXPECT_EQ(d.ampCalc(re.data(), im.data(), 100.0f, 512, 300, 3, outCos.data(), outSin.data()), -1);
    // A very low f0 is limited to what the unknowns hold instead of overrunning them.
    EXPECT_EQ(d.ampCalc(re.data(), im.data(), 5.0f, 2048, 2048, 3, outCos.data(), outSin.data()), 511);
}

TEST(VI1Ruv, FourAtATimeSynthesisMatchesThePlainLobes)
{
    VI1Ruv& d = Dsp();
    const int fftSize = 512;
    const float cosAmps[3] = {0.0f, 1.0f, 0.3f};
    const float sinAmps[3] = {0.0f, 0.5f, 0.0f};
    std::vector<float> plainRe(fftSize + 32, 0.0f), plainIm(fftSize + 32, 0.0f);
    std::vector<float> sseRe(fftSize + 32, 0.0f), sseIm(fftSize + 32, 0.0f);
    d.synthesis2(3, cosAmps, sinAmps, 1000.0f, 512, fftSize, plainRe.data(), plainIm.data(), 1.0f);
    d.synthesisSSE(3, cosAmps, sinAmps, 1000.0f, 512, fftSize, sseRe.data(), sseIm.data(), true, 1.0f);
    float peak = 0.0f;
    for (float v : plainRe)
        peak = std::max(peak, std::fabs(v));
    // The tolerance below is a fraction of this peak, and without the check two all-zero spectra
    // would pass as equal.
    ASSERT_GT(peak, 0.0f);
    for (int i = 0; i < fftSize / 2 + 17; ++i) {
        ASSERT_NEAR(sseRe[i], plainRe[i], 0.01f * peak) << i;
        ASSERT_NEAR(sseIm[i], plainIm[i], 0.01f * peak) << i;
    }
}

TEST(VI1Ruv, VoiceAtTheSameSpacingAndMidBrightnessIsThePlainSynthesis)
{
    VI1Ruv& d = Dsp();
    const int fftSize = 512;
    // The last partial is deliberately large: synthVoice gets six entries and the reference only
    // five, so a top partial that was not dropped would show clearly.
    const float cosAmps[6] = {0.0f, 1.0f, 0.5f, 0.4f, 0.2f, 0.9f};
    const float sinAmps[6] = {0.0f, 0.1f, 0.0f, -0.3f, 0.0f, 0.9f};
    std::vector<float> voiceRe(fftSize, 0.0f), voiceIm(fftSize, 0.0f), re(fftSize, 0.0f), im(fftSize, 0.0f);
    d.synthVoice(0.5f, 6, cosAmps, sinAmps, 0.0f, 1000.0f, 1000.0f, 0.0f, 512, fftSize, voiceRe.data(),
                 voiceIm.data(), 1.0f);
    d.synthesis(5, cosAmps, sinAmps, 1000.0f, 512, fftSize, re.data(), im.data(), 1.0f);   // top partial cleared
    for (int k = 0; k < fftSize; ++k) {
        ASSERT_NEAR(voiceRe[k], re[k], 1e-5f) << k;
        ASSERT_NEAR(voiceIm[k], im[k], 1e-5f) << k;
    }
}

TEST(VI1Ruv, StraightWarpResamplesTheSpectrumUnchanged)
{
    VI1Ruv d;
    for (int j = 0; j < VI1Ruv::kWorkSize; ++j) {
        d.Work(4)[j] = static_cast<float>(j);
        // A different slope and sign from the other ramp exposes any mix-up of the two arrays.
        d.Work(5)[j] = -0.5f * static_cast<float>(j);
    }
    // The warp at position 1/2 maps 0..22050 Hz onto itself.
    const int points = d.spectrumWarp(0.5f, 100.0f, 100.0f);
    // Points 100 Hz apart from 0 to 22000 Hz make 221.
    ASSERT_EQ(points, 221);
    for (int j = 0; j < points; ++j) {
        ASSERT_NEAR(d.Work(6)[j], static_cast<float>(j), 1e-3f) << j;
        ASSERT_NEAR(d.Work(7)[j], -0.5f * static_cast<float>(j), 1e-3f) << j;
    }
    // Half the output spacing reads the input halfway between its points.
    ASSERT_GT(d.spectrumWarp(0.5f, 100.0f, 50.0f), 400);
    // Output point 3 lies at 150 Hz, which is input position 1.5 on the ramp. This second call
    // relies on the first having left the input arrays unchanged.
    EXPECT_NEAR(d.Work(6)[3], 1.5f, 1e-3f);
}
