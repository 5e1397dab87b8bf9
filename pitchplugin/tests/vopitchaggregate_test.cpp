/*
 * Checks the effect that runs four detectors side by side and answers with the pitch of the one it
 * selects. Some tests work the selection by hand, in the order PushHistory, ComputeDeviations,
 * SelectDetector; others send audio through processReplacing and read the parameters after each
 * block. Synthetic tones, sung vowels and organ pipes, with and without noise, pin down the octave
 * of the answer. The rest covers pass-through of the audio, the log file, the editor refresh and
 * allocations, which are counted by replacing the global operator new for the whole test program.
 */
#include "pitchplugin/vopitchaggregate.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "pitchplugin/tests/tones.h"
#include "pitchplugin/tests/voices.h"
#include "pitchplugin/vopitch2edit.h"

// Counts allocations while a test asks for it, to show that steady
// processing allocates nothing.
namespace {
bool g_counting = false;
long g_allocations = 0;
}  // namespace

// Serves the whole program, the test framework included, so the count is meaningful only between
// setting and clearing g_counting. The default array form forwards here too, so new[] is counted
// as well. A request for 0 bytes becomes 1, because malloc(0) may return null and that would be
// taken for exhausted memory.
void* operator new(std::size_t size)
{
    if (g_counting)
        ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both the plain and the sized delete
// have to hand it back to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using PitchTones::ToneSpec;
using PitchTones::Wave;

// The host callback returns the address of this object, so it has to outlive the effects that ask
// for it. With g_giveTime off the answer is 0, a null pointer.
VstTimeInfo g_time{};
bool g_giveTime = false;

intptr_t Host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    if (opcode == VstHostOpcode::Version)
        return 2300;
    if (opcode == VstHostOpcode::GetTime && g_giveTime)
        return reinterpret_cast<intptr_t>(&g_time);
    return 0;
}

void Feed(VoPitchAggregate& effect, const std::vector<float>& signal, int block = 128)
{
    // The output is thrown away here. Being static, the buffer is allocated on the first call
    // only, so it does not show up in a count taken after an earlier Feed. A block may not exceed
    // its 4096 samples.
    static std::vector<float> out(4096);
    for (std::size_t at = 0; at + block <= signal.size(); at += block) {
        float* ins[1] = {const_cast<float*>(signal.data() + at)};
        float* outs[1] = {out.data()};
        effect.processReplacing(ins, outs, block);
    }
}

std::string TempPath(const char* name)
{
    // The process id keeps test programs that run at the same time from writing to one file.
    return testing::TempDir() + "/" + name + std::to_string(::getpid());
}

}  // namespace

TEST(VoPitchAggregate, IdentityAndInitialSetup)
{
    VoPitchAggregate effect(Host);
    const AEffect* e = effect.getAeffect();
    EXPECT_EQ(e->magic, kVstEffectMagic);
    EXPECT_EQ(e->uniqueID, VstFourCC('V', 'P', 'i', 'A'));
    EXPECT_EQ(e->numInputs, 1);
    EXPECT_EQ(e->numOutputs, 1);
    EXPECT_EQ(e->numParams, 0);
    EXPECT_EQ(e->numPrograms, 0);
    EXPECT_NE(e->flags & VstEffectFlags::CanReplacing, 0);
    // The effect has an editor object but does not announce it in its flags, so a caller gets it
    // from getEditor.
    EXPECT_EQ(e->flags & VstEffectFlags::HasEditor, 0);
    EXPECT_NE(effect.getEditor(), nullptr);
    // The four detectors cover each pairing of range and polarity: low and high upright, then low
    // and high inverted. Per-detector parameters come in runs of four, such as 4 + k for the range
    // and 8 + k for the frequency.
    const float ranges[4] = {0, 1, 0, 1};
    const float inverted[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(effect.getParameter(4 + k), ranges[k]) << k;
        EXPECT_EQ(effect.Detector(k)->getParameter(0), inverted[k]) << k;
        EXPECT_EQ(effect.getParameter(36 + k), 0.0f) << k;   // write-only
    }
    char text[kVstTextSize] = {};
    EXPECT_TRUE(effect.getProductString(text));
    EXPECT_STREQ(text, "VoPitchAggregate");
    EXPECT_EQ(effect.getPlugCategory(), 1);
    EXPECT_EQ(effect.getVendorVersion(), 1000);
}

TEST(VoPitchAggregate, SelectionPrefersTheSteadiestLowestIndex)
{
    struct Case {
        const char* name;
        float notes[4][4];     // four frames of notes per detector
        bool silent[4];
        int expected;
    };
    const float nan = std::nanf("");
    // In the first row the deviations are 0.5, 0, 1 and 0.43, so detector 1 wins. In the second,
    // detectors 0, 1 and 3 tie at 0 and the lowest index is taken. In the fourth, detector 0 has
    // no usable deviation and detector 2 is silent, which leaves 2 against 0.5 and picks detector
    // 3.
    const Case cases[] = {
        {"steadiest wins", {{0, 1, 0, 1}, {5, 5, 5, 5}, {0, 2, 0, 2}, {1, 1, 1, 2}}, {false, false, false, false}, 1},
        {"tie goes low", {{3, 3, 3, 3}, {5, 5, 5, 5}, {0, 2, 0, 2}, {1, 1, 1, 1}}, {false, false, false, false}, 0},
        {"silent skipped", {{3, 3, 3, 3}, {5, 5, 5, 5}, {0, 2, 0, 2}, {1, 1, 1, 1}}, {true, true, false, false}, 3},
        {"nan never wins", {{nan, nan, nan, nan}, {0, 4, 0, 4}, {9, 9, 9, 9}, {0, 1, 0, 1}}, {false, false, true, false}, 3},
        {"all silent", {{3, 3, 3, 3}, {5, 5, 5, 5}, {0, 2, 0, 2}, {1, 1, 1, 1}}, {true, true, true, true}, -1},
    };
    for (const auto& c : cases) {
        VoPitchAggregate effect(Host);
        // The length matches the four pushes below, so no unwritten slot adds a zero to the
        // deviations.
        effect.SetHistoryLength(4);
        for (int f = 0; f < 4; ++f)
            effect.PushHistory(c.notes[0][f], false, c.notes[1][f], false, c.notes[2][f], false, c.notes[3][f], false);
        effect.ComputeDeviations();
        EXPECT_EQ(effect.SelectDetector(c.silent[0], c.silent[1], c.silent[2], c.silent[3]), c.expected) << c.name;
    }
}

TEST(VoPitchAggregate, DeviationIsThePopulationDeviationOverTheWholeHistory)
{
    VoPitchAggregate effect(Host);
    effect.SetHistoryLength(4);
    // Detector 0 ends with mean 1 and mean square 10 / 4, hence a variance of 1.5; detector 3
    // holds {7, 7, 0, 0}, which gives 24.5 - 12.25 = 12.25. The 5 pushed for detector 2 is flagged
    // silent and counts as zero, or its deviation would not be 0.
    effect.PushHistory(1, false, 2, false, 0, true, 7, false);
    effect.PushHistory(3, false, 2, false, 5, true, 7, false);
    effect.ComputeDeviations();
    // Slots never written stay zero and count: {1, 3, 0, 0}.
    EXPECT_NEAR(effect.Deviation(0), std::sqrt(1.5f), 1e-5f);
    EXPECT_NEAR(effect.Deviation(1), 1.0f, 1e-5f);
    EXPECT_EQ(effect.Deviation(2), 0.0f);
    EXPECT_NEAR(effect.Deviation(3), std::sqrt(12.25f), 1e-5f);
    // Wrap-around: four more pushes overwrite every slot.
    for (int i = 0; i < 4; ++i)
        effect.PushHistory(2, false, 2, false, 2, false, 2, false);
    effect.ComputeDeviations();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(effect.Deviation(k), 0.0f) << k;
}

TEST(VoPitchAggregate, HistoryLengthIsClamped)
{
    struct Case {
        float value;
        float expected;
    };
    // Fractions are cut off, then the range is 1 to 256. The value 1e30 does not fit an int, and
    // converting it would be undefined, so the limit has to apply before the conversion. NaN has
    // no place in the range and leaves the default of 8, checked below.
    const Case cases[] = {{16.7f, 16}, {1.0f, 1}, {0.0f, 1}, {-5.0f, 1}, {0.9f, 1}, {256.0f, 256}, {1000.0f, 256}, {1e30f, 256}};
    for (const auto& c : cases) {
        VoPitchAggregate effect(Host);
        effect.setParameter(42, c.value);
        EXPECT_EQ(effect.getParameter(42), c.expected) << c.value;
        effect.PushHistory(1, false, 1, false, 1, false, 1, false);
        effect.ComputeDeviations();
        EXPECT_TRUE(std::isfinite(effect.Deviation(0))) << c.value;
    }
    VoPitchAggregate effect(Host);
    effect.setParameter(42, std::nanf(""));
    EXPECT_EQ(effect.getParameter(42), 8.0f);
}

TEST(VoPitchAggregate, OctaveControlReachesEveryDetector)
{
    VoPitchAggregate effect(Host);
    effect.setParameter(40, 0.9f);
    EXPECT_FLOAT_EQ(effect.getParameter(40), 0.9f);
    char text[kVstTextSize] = {};
    effect.getParameterDisplay(40, text);
    EXPECT_STREQ(text, "0.99");
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(effect.Detector(k)->getParameter(12), 0.9f) << k;
}

TEST(VoPitchAggregate, SilenceSelectsNothingAndReadsTheUpperLimits)
{
    VoPitchAggregate effect(Host);
    Feed(effect, std::vector<float>(128 * 30, 0.0f));
    // After 30 silent frames no detector is eligible, so the overall pitch and loudness read 0 and
    // the note text is not written. The detectors' own readings at 8 + k still show their restart
    // frequencies.
    EXPECT_EQ(effect.Selected(), -1);
    EXPECT_EQ(effect.getParameter(3), 0.0f);
    EXPECT_EQ(effect.getParameter(1), 0.0f);
    const float upper[4] = {508.32f, 1694.4f, 508.32f, 1694.4f};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(effect.getParameter(8 + k), upper[k], 0.05f) << k;
    char text[kVstTextSize] = "untouched";
    effect.getParameterDisplay(2, text);
    EXPECT_STREQ(text, "untouched");
    effect.getParameterLabel(8, text);
    EXPECT_STREQ(text, "Hz");
    effect.getParameterLabel(16, text);
    EXPECT_STREQ(text, "dB");
}

TEST(VoPitchAggregate, SteadyToneIsSelectedAndReadBack)
{
    VoPitchAggregate effect(Host);
    effect.setParameter(40, 0.9f);
    ToneSpec spec;
    spec.freq = 300.0;
    Feed(effect, PitchTones::Make(spec, 128 * 40));
    ASSERT_GE(effect.Selected(), 0);
    EXPECT_NEAR(effect.getParameter(1), 300.0f, 3.0f);
    EXPECT_LT(effect.Deviation(effect.Selected()), 0.05f);
    EXPECT_GT(effect.getParameter(3), 30.0f);   // loudness of a 0.5 sine
    char text[kVstTextSize] = {};
    // 300 Hz gives 12 * log2(300 / 440) - 3 = -9.63, which rounds to -10. C 5 is -12, so the name
    // is two semitones higher, D 5.
    effect.getParameterDisplay(2, text);
    EXPECT_STREQ(text, "D 5");
}

TEST(VoPitchAggregate, SungNotesAreChosenInTheirOctave)
{
    // Where a low-range detector follows a sub-octave steadily, the frames
    // themselves show which period is the note's.
    using PitchVoices::Voice;
    using PitchVoices::Vowel;
    struct Case { double f0; Voice voice; Vowel vowel; };
    const Case cases[] = {
        {523.3, Voice::Female, Vowel::A}, {784.0, Voice::Female, Vowel::I}, {587.3, Voice::Female, Vowel::A},
        {261.6, Voice::Female, Vowel::A}, {110.0, Voice::Male, Vowel::I},
    };
    const PitchVoices::Placement at;
    for (const Case& c : cases) {
        PitchVoices::SungSpec spec;
        spec.f0 = c.f0;
        spec.voice = c.voice;
        spec.vowel = c.vowel;
        const std::vector<float> signal = PitchVoices::Sung(spec, at);
        VoPitchAggregate effect(Host);
        effect.setParameter(40, 0.9f);
        std::vector<float> out(128);
        int counted = 0, right = 0;
        // The blocks are fed here instead of through Feed because the pitch is read after each
        // one.
        for (int end = 128; end <= at.silenceBefore + at.toneFrames; end += 128) {
            float* ins[1] = {const_cast<float*>(signal.data() + end - 128)};
            float* outs[1] = {out.data()};
            effect.processReplacing(ins, outs, 128);
            // Blocks that end within 4410 samples of the onset, 100 ms at 44100 Hz, are fed but
            // not judged, which gives the detectors and the history time to settle. The 50 cents
            // allowed further down are half a semitone either way.
            if (end < at.silenceBefore + 4410)
                continue;
            ++counted;
            right += std::fabs(PitchTones::Cents(effect.getParameter(1), c.f0)) <= 50.0 ? 1 : 0;
        }
        EXPECT_GE(right, counted * 97 / 100) << c.f0 << " Hz: " << right << " of " << counted;
    }
}

TEST(VoPitchAggregate, OutputIsTheInputUndelayedForAnyBlockSize)
{
    // A single detector delays its output for blocks such as 64 or 100, but the aggregate must
    // not. The sizes include ones that straddle the 128-sample frame and one that holds eight
    // frames. With 37, 55 blocks fit and 2035 samples are compared.
    for (int block : {128, 64, 100, 37, 1024}) {
        VoPitchAggregate effect(Host);
        ToneSpec spec;
        spec.freq = 250.0;
        const std::vector<float> in = PitchTones::Make(spec, 2048);
        std::vector<float> out(in.size(), -9.0f);
        for (std::size_t at = 0; at + block <= in.size(); at += block) {
            float* ins[1] = {const_cast<float*>(in.data() + at)};
            float* outs[1] = {out.data() + at};
            effect.processReplacing(ins, outs, block);
        }
        const std::size_t done = in.size() / block * block;
        for (std::size_t i = 0; i < done; ++i)
            ASSERT_EQ(out[i], in[i]) << "block " << block << " i " << i;
    }
}

TEST(VoPitchAggregate, InPlaceProcessingKeepsTheInput)
{
    VoPitchAggregate effect(Host);
    ToneSpec spec;
    spec.freq = 250.0;
    const std::vector<float> original = PitchTones::Make(spec, 1000);
    std::vector<float> buffer = original;
    // Input and output are the same memory, so a sample written before it was read would be lost
    // to the analysis or the output. Blocks of 100 also leave part of a frame over from call to
    // call.
    for (int at = 0; at + 100 <= 1000; at += 100) {
        float* io[1] = {buffer.data() + at};
        effect.processReplacing(io, io, 100);
    }
    EXPECT_EQ(buffer, original);
}

TEST(VoPitchAggregate, SteadyBlocksAllocateNothing)
{
    for (int block : {128, 100, 64}) {
        VoPitchAggregate effect(Host);
        ToneSpec spec;
        spec.freq = 220.0;
        spec.snrDb = 20.0;
        const std::vector<float> in = PitchTones::Make(spec, 128 * 30);
        // Four blocks are enough to complete a frame at each size: 4 * 64 = 256 samples hold two
        // frames, 4 * 100 hold three and 16 samples more. Buffers made on first use therefore
        // exist before the count starts. The temporary vector is also built while counting is off.
        Feed(effect, std::vector<float>(in.begin(), in.begin() + 4 * block), block);   // sets the buffers up
        g_allocations = 0;
        g_counting = true;
        Feed(effect, in, block);
        // Counting stops before the check, because the framework may allocate for its own
        // messages.
        g_counting = false;
        EXPECT_EQ(g_allocations, 0) << "block " << block;
    }
}

TEST(VoPitchAggregate, LogLinesHaveSixteenColumns)
{
    const std::string path = TempPath("vopitch_log");
    // A file left by an earlier run with the same process id could add lines and spoil the count
    // of three.
    std::remove(path.c_str());
    {
        // The inner scope destroys the effect before the file is opened for reading, so nothing is
        // left to its destructor by then.
        VoPitchAggregate effect(Host);
        effect.SetLogPath(path);
        effect.setParameter(41, 1.0f);
        g_giveTime = false;
        // Two frames are too short for the detectors to be marked silent, so one is still selected
        // here, unlike the -1 after 30 silent frames in the test above.
        Feed(effect, std::vector<float>(128 * 2, 0.0f));
        // No detector tracks, so the answers come from detector 0 after a frame.
        EXPECT_EQ(effect.Selected(), 0);
        EXPECT_NEAR(effect.getParameter(1), effect.getParameter(8), 1e-3f);
        g_giveTime = true;
        g_time.samplePos = 1000.0;
        Feed(effect, std::vector<float>(128, 0.0f));
        g_giveTime = false;
        effect.setParameter(41, 0.0f);
        Feed(effect, std::vector<float>(128, 0.0f));   // not logged
    }
    std::ifstream file(path);
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(file, line);) {
        std::vector<std::string> columns;
        std::stringstream ss(line);
        // Splitting this way yields no item after a trailing tab, so 16 columns also means that
        // the last one holds text.
        for (std::string c; std::getline(ss, c, '\t');)
            columns.push_back(c);
        lines.push_back(columns);
    }
    // Three lines are the two frames without time and the one at position 1000; the frame after
    // switching off adds none. This has to stop the test on failure, since the checks below index
    // up to lines[2].
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& columns : lines)
        ASSERT_EQ(columns.size(), 16u);
    EXPECT_EQ(lines[0][0], "0");   // no time information
    EXPECT_EQ(lines[2][0], "1000");  // block position + 127 - 127
    EXPECT_EQ(lines[0][6], "-90");
    EXPECT_EQ(lines[0][15], "0");
    std::remove(path.c_str());
}

TEST(VoPitchAggregate, LoudFramesRefreshAnOpenEditorEveryTwentyOneFrames)
{
    VoPitchAggregate effect(Host);
    auto* editor = static_cast<VoPitch2Edit*>(effect.getEditor());
    ToneSpec spec;
    spec.freq = 300.0;
    const std::vector<float> tone = PitchTones::Make(spec, 128 * 30);
    Feed(effect, tone);   // closed: nothing to refresh, nothing fails
    ASSERT_TRUE(editor->open(reinterpret_cast<void*>(1)));
    EXPECT_EQ(editor->FrequencyLabel(0)->getText(), "");
    // 22 frames are one more than the refresh interval, so at least one refresh falls among them.
    // The label was still empty after opening, which shows that the text comes from these frames.
    Feed(effect, std::vector<float>(tone.begin(), tone.begin() + 128 * 22));
    EXPECT_NE(editor->FrequencyLabel(0)->getText(), "");
    EXPECT_NE(editor->LoudnessLabel(0)->getText().find("dB"), std::string::npos);
    EXPECT_FALSE(editor->SelectedFrequencyLabel()->getText().empty());
    // Quiet input leaves the texts alone.
    editor->FrequencyLabel(0)->setText("quiet");
    // 30 frames are longer than the refresh interval, so if the marker text survives, the low
    // level held the refresh back and not a lack of frames.
    Feed(effect, std::vector<float>(128 * 30, 0.001f));
    EXPECT_EQ(editor->FrequencyLabel(0)->getText(), "quiet");
    editor->close();
}

namespace {

// Partials 1.. of f0 with the given amplitudes, placed as the sung notes.
std::vector<float> AdditiveNote(double f0, double (*amplitude)(int k),
                                double snrDb = std::numeric_limits<double>::infinity(),
                                PitchVoices::Noise colour = PitchVoices::Noise::White)
{
    const PitchVoices::Placement at;
    std::vector<double> tone(static_cast<std::size_t>(at.toneFrames), 0.0);
    // Partials stay below 19845 Hz, short of half the sample rate, so none folds back as a false
    // tone. At 1200 Hz this allows 16 partials; at 130.8 Hz the limit of 60 comes first.
    for (int k = 1; k * f0 < 0.45 * 44100.0 && k <= 60; ++k) {
        const double w = 2.0 * M_PI * k * f0 / 44100.0;
        // The phase grows with the square of k, which spreads the partials so that they do not all
        // start together and pile up into one sharp peak per period.
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] += amplitude(k) * std::sin(w * static_cast<double>(i) + 0.37 * k * k);
    }
    return PitchVoices::Place(std::move(tone), at, 0.5, snrDb, 44100.0, 4242, colour);
}

// Odd partials only, falling as 1/k.
double SquarePartial(int k) { return k % 2 == 1 ? 1.0 / k : 0.0; }

// An organ pipe: partials 2, 4 and 8 stand 17 dB above the fundamental.
double OrganPipePartial(int k)
{
    const double fundamental = std::pow(10.0, -17.0 / 20.0);
    if (k == 1)
        return fundamental;
    // Partials 2, 4 and 8 get 1, 0.707 and 0.5 against 0.141 for the fundamental. All three are
    // even, so together they repeat after half the true period, and only the weak fundamental and
    // the odd partials tell the two apart.
    if (k == 2 || k == 4 || k == 8)
        return 1.0 / std::sqrt(k / 2.0);
    // For k = 3 this is 0.0141, a tenth of the fundamental or 20 dB below it.
    return 0.3 * fundamental / k;
}

double SawtoothPartial(int k) { return 1.0 / k; }

}  // namespace

TEST(VoPitchAggregate, OrganPipesAreSelectedInTheirOwnOctave)
{
    // The detectors time the strong octave partial; the frames repeat only
    // after twice that period, so the selection reads an octave below. A
    // sawtooth, which repeats after its own period, stays where it is.
    struct Case { double f0; double (*partials)(int); double snrDb; bool octaveBelow; };
    const Case cases[] = {
        {130.8, OrganPipePartial, std::numeric_limits<double>::infinity(), true},
        {261.6, OrganPipePartial, std::numeric_limits<double>::infinity(), true},
        {196.0, OrganPipePartial, 20.0, true},
        {220.0, SawtoothPartial, std::numeric_limits<double>::infinity(), false},
        {880.0, SawtoothPartial, 20.0, false},
    };
    const PitchVoices::Placement at;
    for (const Case& c : cases) {
        const std::vector<float> signal = AdditiveNote(c.f0, c.partials, c.snrDb);
        VoPitchAggregate effect(Host);
        effect.setParameter(40, 0.9f);
        std::vector<float> out(128);
        int counted = 0, right = 0, below = 0;
        // Zero stands for "not taken yet", so the first block past the middle fills it once. That
        // works because the organ notes checked below lie near -24, -12 and -17, well away from 0.
        float note = 0.0f;   // parameter 2 in the middle of the note
        for (int end = 128; end <= at.silenceBefore + at.toneFrames; end += 128) {
            float* ins[1] = {const_cast<float*>(signal.data() + end - 128)};
            float* outs[1] = {out.data()};
            effect.processReplacing(ins, outs, 128);
            if (end < at.silenceBefore + 4410)
                continue;
            ++counted;
            right += std::fabs(PitchTones::Cents(effect.getParameter(1), c.f0)) <= 50.0 ? 1 : 0;
            below += effect.OctaveBelow() ? 1 : 0;
            if (note == 0.0f && end >= at.silenceBefore + at.toneFrames / 2)
                note = effect.getParameter(2);
        }
        EXPECT_GE(right, counted * 95 / 100) << c.f0 << " Hz: " << right << " of " << counted;
        // A steady reading at f0 is not enough for the pipes: more than half of the judged blocks
        // must get there by halving the detector's frequency. The sawtooth must not be halved even
        // once.
        if (c.octaveBelow) {
            EXPECT_GT(below, counted / 2) << c.f0 << " Hz";
            // The note number follows the reading.
            EXPECT_NEAR(note, 12.0f * std::log2(c.f0 / 440.0) - 3.0f, 0.5f) << c.f0 << " Hz";
        } else {
            EXPECT_EQ(below, 0) << c.f0 << " Hz";
        }
    }
}

TEST(VoPitchAggregate, ANoteNameReadAnOctaveBelowItsDetector)
{
    VoPitchAggregate effect(Host);
    effect.setParameter(40, 0.9f);
    const std::vector<float> signal = AdditiveNote(261.6, OrganPipePartial);
    std::vector<float> out(128);
    for (int end = 128; end <= 13230 + 22050; end += 128) {
        float* ins[1] = {const_cast<float*>(signal.data() + end - 128)};
        float* outs[1] = {out.data()};
        effect.processReplacing(ins, outs, 128);
    }
    ASSERT_TRUE(effect.OctaveBelow());
    char text[kVstTextSize] = {};
    // The note is parameter 2 of the effect but parameter 3 of a detector. At 261.6 Hz the number
    // is -12, C 5; the detector follows partial 2 at 523.2 Hz and gives 0, C 6.
    effect.getParameterDisplay(2, text);
    EXPECT_STREQ(text, "C 5");   // 261.6 Hz; the detector's own reading shows "C 6"
    char detector[kVstTextSize] = {};
    effect.Detector(effect.Selected())->getParameterDisplay(3, detector);
    EXPECT_STREQ(detector, "C 6");
}

// What any host reads as the pitch (parameter 1) on bright tones in noise:
// each detector alone strays in noise, to a low-range detector's sub-octave
// or to nothing steady, and the selection followed it (the 1200 Hz
// sawtooth below read right in 77 % of its frames in pink noise at 20 dB,
// in 44 % in white noise at 10 dB). The signal's own period, checked as
// the host's analysis checks it, keeps the tone's octave.
TEST(VoPitchAggregate, BrightTonesInNoiseAreReadInTheirOwnOctave)
{
    using PitchVoices::Noise;
    struct Case { const char* name; double f0; double (*partials)(int); double snrDb; Noise colour; };
    const Case cases[] = {
        {"sawtooth 1200 Hz, pink noise 20 dB", 1200.0, SawtoothPartial, 20.0, Noise::Pink},
        {"sawtooth 1046.5 Hz, pink noise 20 dB", 1046.5, SawtoothPartial, 20.0, Noise::Pink},
        {"sawtooth 1200 Hz, white noise 10 dB", 1200.0, SawtoothPartial, 10.0, Noise::White},
        {"square 233.1 Hz, pink noise 10 dB", 233.1, SquarePartial, 10.0, Noise::Pink},
    };
    const PitchVoices::Placement at;
    for (const Case& c : cases) {
        const std::vector<float> signal = AdditiveNote(c.f0, c.partials, c.snrDb, c.colour);
        VoPitchAggregate effect(Host);
        effect.setParameter(40, 0.9f);
        std::vector<float> out(128);
        int counted = 0, right = 0, octave = 0;
        for (int end = 128; end <= at.silenceBefore + at.toneFrames; end += 128) {
            float* ins[1] = {const_cast<float*>(signal.data() + end - 128)};
            float* outs[1] = {out.data()};
            effect.processReplacing(ins, outs, 128);
            if (end < at.silenceBefore + 4410)
                continue;
            ++counted;
            const float hz = effect.getParameter(1);
            right += std::fabs(PitchTones::Cents(hz, c.f0)) <= 50.0 ? 1 : 0;
            // Readings an octave up or down are counted apart from the correct ones. A block may
            // fall in neither count, so the two limits below are separate demands: 95 % right, and
            // no more than 2 % an octave off.
            octave += std::fabs(PitchTones::Cents(hz, 2.0 * c.f0)) <= 50.0 ||
                              std::fabs(PitchTones::Cents(hz, 0.5 * c.f0)) <= 50.0
                          ? 1
                          : 0;
        }
        EXPECT_GE(right, counted * 95 / 100) << c.name << ": " << right << " of " << counted;
        EXPECT_LE(octave, counted / 50) << c.name << ": " << octave << " of " << counted << " an octave off";
    }
}

// Organ pipes in white noise at 10 dB: the fundamental lies 17 dB under the
// octave partials and 7 dB under the noise, and the signal's period read an
// octave high in about half the frames (130.8 Hz: 51 % right, 49 % an
// octave high; 261.6 Hz: 53 % right): the signal seems to repeat after
// half its period about as well as after the whole. The blocks' scatter
// shows the half period repeats worse beyond chance.
TEST(VoPitchAggregate, OrganPipesInLoudNoiseKeepTheirFundamental)
{
    struct Case { const char* name; double f0; };
    const Case cases[] = {
        {"organ pipe 130.8 Hz, white noise 10 dB", 130.8},
        {"organ pipe 261.6 Hz, white noise 10 dB", 261.6},
    };
    const PitchVoices::Placement at;
    for (const Case& c : cases) {
        // With no colour given the noise is white. At 10 dB the odd partials that mark the true
        // period are buried, so this is the hardest setting for the pipes.
        const std::vector<float> signal = AdditiveNote(c.f0, OrganPipePartial, 10.0);
        VoPitchAggregate effect(Host);
        effect.setParameter(40, 0.9f);
        std::vector<float> out(128);
        int counted = 0, right = 0, octave = 0;
        for (int end = 128; end <= at.silenceBefore + at.toneFrames; end += 128) {
            float* ins[1] = {const_cast<float*>(signal.data() + end - 128)};
            float* outs[1] = {out.data()};
            effect.processReplacing(ins, outs, 128);
            if (end < at.silenceBefore + 4410)
                continue;
            ++counted;
            const float hz = effect.getParameter(1);
            right += std::fabs(PitchTones::Cents(hz, c.f0)) <= 50.0 ? 1 : 0;
            octave += std::fabs(PitchTones::Cents(hz, 2.0 * c.f0)) <= 50.0 ? 1 : 0;
        }
        // The limits are looser than for the pipes at 20 dB or without noise: 90 % right instead
        // of 95 %, and up to 5 % an octave high. Only the upper octave is counted, as that is
        // where a half period would lead.
        EXPECT_GE(right, counted * 90 / 100) << c.name << ": " << right << " of " << counted;
        EXPECT_LE(octave, counted / 20) << c.name << ": " << octave << " of " << counted << " an octave high";
    }
}
