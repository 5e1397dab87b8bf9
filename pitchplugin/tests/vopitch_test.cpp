/*
 * Checks a single pitch detector on made-up signals, reading its results back through numbered
 * parameters. Analyse feeds whole 128-sample frames straight to AnalyseBlock, while the
 * stand-alone test goes through processReplacing with other block sizes and looks at the audio
 * that comes out. The tracking tests watch parameter 1, the period in samples at 44100 Hz; the
 * text tests set that period directly and need no signal.
 */
#include "pitchplugin/vopitch.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pitchplugin/tests/tones.h"

using PitchTones::ToneSpec;
using PitchTones::Wave;

namespace {

constexpr float kRate = 44100.0f;

// Feeds a signal block by block; returns the period after every block.
std::vector<float> Analyse(VoPitch& detector, const std::vector<float>& signal)
{
    std::vector<float> periods;
    for (std::size_t at = 0; at + 128 <= signal.size(); at += 128) {
        float block[128];
        std::copy(signal.begin() + at, signal.begin() + at + 128, block);
        float* blocks[1] = {block};
        detector.AnalyseBlock(blocks, nullptr);
        periods.push_back(detector.getParameter(1));
    }
    return periods;
}

std::string Display(VoPitch& detector, int index, const char* start = "")
{
    char text[kVstTextSize] = {};
    // The start text shows whether the call wrote anything: a display that leaves the buffer alone
    // returns it unchanged. It has to fit in kVstTextSize with its terminator.
    std::strcpy(text, start);
    detector.getParameterDisplay(index, text);
    return text;
}

}  // namespace

TEST(VoPitch, SteadyTonesInRangeLockWithinAFractionOfASample)
{
    struct Case {
        double freq;
        Wave wave;
        float range;   // parameter 5
        bool inverted;
    };
    const Case cases[] = {
        {110.0, Wave::Sine, 0.0f, false},         {220.0, Wave::Saw, 0.0f, false},
        {300.0, Wave::Sine, 0.0f, true},          {196.0, Wave::StrongSecond, 0.0f, false},
        {150.0, Wave::StrongSecond, 0.0f, false},  {440.0, Wave::Square, 1.0f, false},
        {880.0, Wave::Sine, 1.0f, true},          {1500.0, Wave::Saw, 1.0f, false},
    };
    for (const auto& c : cases) {
        VoPitch detector(nullptr);
        detector.setParameter(5, c.range);
        detector.setParameter(0, c.inverted ? 1.0f : 0.0f);
        ToneSpec spec;
        spec.freq = c.freq;
        spec.wave = c.wave;
        const std::vector<float> periods = Analyse(detector, PitchTones::Make(spec, 128 * 40));
        // The period and the frequency check guard different ends. At 110 Hz the period is 400.9
        // samples and half a sample is about 0.12 %, tighter than the 1 % below; at 1500 Hz it is
        // 29.4 samples and the 1 % is the tighter one.
        const double truth = kRate / c.freq;
        // Locked by block 16 (about 46 ms) and stays locked.
        for (std::size_t b = 16; b < periods.size(); ++b)
            ASSERT_NEAR(periods[b], truth, 0.5) << c.freq << " Hz " << PitchTones::WaveName(c.wave) << " block " << b;
        EXPECT_EQ(detector.getParameter(11), 0.0f) << c.freq;
        EXPECT_NEAR(detector.getParameter(2), c.freq, c.freq * 0.01) << c.freq;
    }
}

TEST(VoPitch, DigitalSilenceRestartsAtTheUpperLimit)
{
    VoPitch detector(nullptr);
    const std::vector<float> periods = Analyse(detector, std::vector<float>(128 * 30, 0.0f));
    EXPECT_NEAR(detector.getParameter(1), kRate / 508.32f, 0.01f);
    EXPECT_NEAR(detector.getParameter(2), 508.32f, 0.01f);
    // Parameter 11 is zero for a tracked tone, but not a plain 0/1 flag when silent, so test it
    // against zero and not against 1.
    EXPECT_EQ(detector.getParameter(11), 6.0f);
    EXPECT_TRUE(std::isinf(detector.getParameter(10)) && detector.getParameter(10) < 0);
    EXPECT_EQ(Display(detector, 10), "0.000");
}

TEST(VoPitch, ToneBelowTheRangeKeepsRestarting)
{
    VoPitch detector(nullptr);
    ToneSpec spec;
    spec.freq = 40.0;
    const std::vector<float> periods = Analyse(detector, PitchTones::Make(spec, 128 * 60));
    // The low range ends at 63.54 Hz, a period of 694 samples, and 40 Hz needs 1102.5. The reading
    // therefore stays at the shortest period, 44100 / 508.32 = 86.76 samples.
    const float minPeriod = kRate / 508.32f;
    for (std::size_t b = 20; b < periods.size(); ++b)
        ASSERT_NEAR(periods[b], minPeriod, 0.01f) << b;
    EXPECT_GT(detector.getParameter(11), 0.5f);
}

TEST(VoPitch, RangeControlSetsLimits)
{
    VoPitch detector(nullptr);
    EXPECT_EQ(Display(detector, 6), "63.54");
    EXPECT_EQ(Display(detector, 8), "508.3");
    EXPECT_EQ(Display(detector, 5), "Low");
    // Both ranges span a factor of eight, three octaves: 63.54 to 508.3 Hz and 211.8 to 1694 Hz.
    // They overlap between 211.8 and 508.3 Hz.
    detector.setParameter(5, 1.0f);
    EXPECT_FLOAT_EQ(detector.getParameter(5), 1.0f);
    EXPECT_EQ(Display(detector, 6), "211.8");
    EXPECT_EQ(Display(detector, 8), "1694");
    EXPECT_EQ(Display(detector, 5), "High");
    detector.setParameter(5, 0.5f);
    EXPECT_EQ(Display(detector, 5), "Med");
}

TEST(VoPitch, NoteNamesOfPeriods)
{
    struct Case {
        double freq;
        const char* text;
    };
    // Octaves are numbered so that 440 Hz is A 5. Parameter 3 counts semitones from C 6 as 12 *
    // log2(f / 440) - 3, so 440 Hz gives -3 and 1661.2 Hz gives 20, which is G# 7.
    const Case cases[] = {{440.0, "A 5"}, {261.63, "C 5"}, {523.25, "C 6"}, {82.41, "E 3"}, {1661.2, "G# 7"}};
    VoPitch detector(nullptr);
    for (const auto& c : cases) {
        detector.setParameter(1, static_cast<float>(kRate / c.freq));
        EXPECT_EQ(Display(detector, 3), c.text) << c.freq;
    }
    detector.setParameter(1, kRate / 440.0f);
    EXPECT_NEAR(detector.getParameter(3), -3.0f, 1e-4f);
    // A period of 0 has no name: the text stays (and nothing loops forever).
    detector.setParameter(1, 0.0f);
    EXPECT_EQ(Display(detector, 3, "before"), "before");
    detector.setParameter(1, std::nanf(""));
    EXPECT_EQ(Display(detector, 3, "before"), "before");
}

TEST(VoPitch, ParameterTexts)
{
    VoPitch detector(nullptr);
    struct Case {
        int index;
        const char* name;
        const char* label;
    };
    const Case cases[] = {{0, "Invert", ""},         {2, "PitchHertz", "Hz"}, {6, "Range Lower Hertz", "Hz"},
                          {10, "Loudness", "dB"},    {11, "isSilent", ""},    {12, "DoublingController", ""},
                          {13, "untouched", "untouched"}};
    for (const auto& c : cases) {
        // The filled buffers tell an empty label, which is written, from index 13, which is past
        // the last of the 13 parameters and leaves both texts alone.
        char name[kVstTextSize] = "untouched";
        char label[kVstTextSize] = "untouched";
        detector.getParameterName(c.index, name);
        detector.getParameterLabel(c.index, label);
        EXPECT_STREQ(name, c.name) << c.index;
        EXPECT_STREQ(label, c.label) << c.index;
    }
    EXPECT_EQ(Display(detector, 0), "Not Inverted");
    detector.setParameter(0, 0.7f);
    EXPECT_EQ(Display(detector, 0), "Inverted");
    EXPECT_EQ(detector.getParameter(0), 1.0f);
    detector.setParameter(12, 0.9f);
    EXPECT_EQ(Display(detector, 12), "0.99");
    EXPECT_EQ(detector.getParameter(13), 0.0f);
    char effect[kVstTextSize] = {};
    EXPECT_TRUE(detector.getEffectName(effect));
    EXPECT_STREQ(effect, "Vo Pitch");
    EXPECT_EQ(detector.getAeffect()->uniqueID, VstFourCC('V', 'o', 'P', '2'));
    EXPECT_EQ(detector.getAeffect()->numParams, 13);
}

TEST(VoPitch, StandAloneProcessingDelaysByWhatTheFrameHolds)
{
    struct Case {
        int block;
        int delay;
    };
    // Multiples of the 128-sample frame come out undelayed. A block that divides the frame waits
    // for the rest of it, 128 - 32 = 96 samples, and other sizes wait a whole frame.
    const Case cases[] = {{128, 0}, {256, 0}, {64, 64}, {32, 96}, {100, 128}, {200, 128}};
    for (const auto& c : cases) {
        VoPitch detector(nullptr);
        const int total = 128 * 12;
        std::vector<float> in(total), out(total, -7.0f);
        // The ramp makes each sample distinct and non-zero, so a wrong shift cannot pass for the
        // right one and the leading zeros are clearly the delay. The -7 marks output that was not
        // written.
        for (int i = 0; i < total; ++i)
            in[i] = static_cast<float>(i + 1);
        for (int at = 0; at + c.block <= total; at += c.block) {
            float* ins[1] = {in.data() + at};
            float* outs[1] = {out.data() + at};
            detector.processReplacing(ins, outs, c.block);
        }
        const int done = total / c.block * c.block;
        for (int i = 0; i < done; ++i)
            ASSERT_EQ(out[i], i < c.delay ? 0.0f : in[i - c.delay]) << "block " << c.block << " i " << i;
    }
}
