/*
 * Checks the path from 16-bit sample buffers through a pitch plug-in to sixteen timed frames with
 * note, cents, frequency and loudness. One group of tests drives a small fixture effect whose
 * detector readings are set by hand, which isolates voicing, voting and decimation; the other
 * feeds synthesised notes to the real plug-in and scores the notes read. The detector keeps
 * history between buffers, so buffers must be fed in order and most expectations hold only after a
 * few of them. By default a result comes with each fourth buffer, while per-block mode delivers
 * frames for each one.
 */
#include "audio/pitchanalysis.h"

#include <cmath>
#include <limits>
#include <vector>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "audio/tests/plugin_fixtures.h"
#include "pitchplugin/tests/tones.h"
#include "pitchplugin/tests/voices.h"

namespace {

using Buffer = std::vector<std::int16_t>;

// Enough input for the fixture effect, because its pitch readings come from parameters and not
// from the samples.
Buffer Silence()
{
    return Buffer(kPitchBufferFrames, 0);
}

// Cuts buffer number index out of a longer tone and scales it to 16 bits, so 0.5 becomes 16384.
// The tone must lie within -1 to 1 and reach to the end of that buffer, as neither is checked
// here.
Buffer ToneBuffer(const std::vector<float>& tone, int index)
{
    Buffer out(kPitchBufferFrames);
    for (int i = 0; i < kPitchBufferFrames; ++i)
        out[i] = static_cast<std::int16_t>(std::lround(tone[index * kPitchBufferFrames + i] * 32767.0f));
    return out;
}

// A detector on the test-built effect whose parameters the test sets: the
// four detectors' frequencies (8..11) and the loudness (3).
class ControlledPlugin : public ::testing::Test {
protected:
    // Compiling the effect is slow, so it is done once for the suite and the path is shared. An
    // empty path means that it could not be built, and SetUp then skips each test.
    static void SetUpTestSuite()
    {
        s_folder = Paths::PrivateTempDir() + "controlled/";
        s_library = PluginFixtures::BuildEffect(s_folder, kPitchPluginFileName);
    }
    void SetUp() override
    {
        if (s_library.empty())
            GTEST_SKIP() << "no C++ compiler to build the fixture effect";
        ASSERT_EQ(LoadPitchPlugin(detector, s_folder), 5);
        // Opening a library that is already loaded yields the same object with one more reference,
        // so the setter found here changes the parameters that the detector's effect reads. That
        // is why the plug-in is loaded first and from the same folder.
        m_own = dlopen(s_library.c_str(), RTLD_NOW | RTLD_LOCAL);
        m_set = PluginFixtures::FixtureFunction<void (*)(int, float)>(m_own, "FixtureSetParameter");
        ASSERT_NE(m_set, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when no handle was opened. Closing drops just
        // this test's reference and not the detector's.
        if (m_own != nullptr)
            dlclose(m_own);
    }

    // The values stay in force for later Analyse calls until the next Report.
    void Report(float d0, float d1, float d2, float d3, float loudness)
    {
        m_set(8, d0);
        m_set(9, d1);
        m_set(10, d2);
        m_set(11, d3);
        m_set(3, loudness);
    }
    void Report(float frequency, float loudness) { Report(frequency, frequency, frequency, frequency, loudness); }

    bool Analyse(std::int32_t t = 1000)
    {
        const Buffer buffer = Silence();
        return detector.AnalysePitchBuffer(buffer.data(), t, frames);
    }

    tAudioPitchDetect detector;
    tPitchFrames frames;

private:
    static inline std::string s_folder, s_library;
    void* m_own = nullptr;
    void (*m_set)(int, float) = nullptr;
};

}  // namespace

TEST(PitchNotes, FrequencyToNoteAndBack)
{
    tAudioPitchDetect detector;
    struct Case { double frequency; int note; int cents; };
    // 445 Hz lies 1200 * log2(445 / 440) = 19.6 cents above A4, hence 20; 300 Hz is note 62.37,
    // hence 62 and 37 cents. Frequencies outside the accepted range, zero, negative values and NaN
    // all give note 0 with 0 cents. Cents run from -50 to 49, so 49.96 is held at 49 and exactly
    // half a semitone belongs to the next note.
    const Case cases[] = {
        {440.0, 69, 0}, {445.0, 69, 20}, {110.0, 45, 0}, {261.6256, 60, 0}, {300.0, 62, 37},
        {9.0, 0, 0}, {12500.0, 0, 0}, {0.0, 0, 0}, {-5.0, 0, 0}, {std::nan(""), 0, 0},
        {440.0 * std::pow(2.0, 0.4996 / 12.0), 69, 49},   // just below the half tone: not +50
        {440.0 * std::pow(2.0, 0.5 / 12.0), 70, -50},
    };
    for (const auto& c : cases) {
        // A start value that no case expects, so a call that left cents unwritten would show.
        int cents = 99;
        EXPECT_EQ(detector.FrequencyToNote(c.frequency, cents), c.note) << c.frequency;
        EXPECT_EQ(cents, c.cents) << c.frequency;
    }
    EXPECT_FLOAT_EQ(detector.NoteToFrequency(69), 440.0f);
    EXPECT_FLOAT_EQ(detector.NoteToFrequency(57), 220.0f);
}

TEST(PitchAnalysis, WithoutAPluginNothingIsVoiced)
{
    tAudioPitchDetect detector;
    tPitchFrames frames;
    const Buffer buffer = Silence();
    EXPECT_FALSE(detector.AnalysePitchBuffer(buffer.data(), 1000, frames));   // no wrapper yet
    detector.SetWrapper(std::make_unique<tVoPitch>());                        // never loaded
    // Per-block mode makes the single call below deliver frames; otherwise it would be just the
    // first of four buffers.
    detector.SetPerBlock(true);
    ASSERT_TRUE(detector.AnalysePitchBuffer(buffer.data(), 1000, frames));
    for (const tPitchFrame& f : frames) {
        EXPECT_EQ(f.note, 0);
        EXPECT_EQ(f.frequency, 0.0f);
    }
}

TEST_F(ControlledPlugin, PerBlockTimesAndRangeLimit)
{
    detector.SetPerBlock(true);
    // Detector 0 reads 600 Hz, above its 500 Hz range: the others win.
    Report(600.0f, 300.0f, 300.0f, 300.0f, 50.0f);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Analyse());
    // The frames run back from the buffer's time in 3 ms steps: with t = 1000 the first is at 953
    // and the last at 998.
    for (int i = 0; i < kPitchFramesPerBuffer; ++i)
        EXPECT_EQ(frames[i].time, 953 + 3 * i);
    EXPECT_FLOAT_EQ(frames[15].frequency, 300.0f);
    EXPECT_EQ(frames[15].note, 62);
    EXPECT_EQ(frames[15].cents, 37);
    EXPECT_FLOAT_EQ(frames[15].samples[0], 0.0f);   // the effect's output for silence
}

TEST_F(ControlledPlugin, VoicingHysteresis)
{
    detector.SetPerBlock(true);
    // Threshold 20: voiced above 25, stays voiced while above 10.
    struct Step { float loudness; bool voiced; };
    // The same loudness can give either answer, depending on the state before it. 24 fails from
    // silence, 26 switches voicing on, 11 holds it and 10 ends it; the second 24 shows that the
    // upper limit applies again after that.
    const Step steps[] = {{24.0f, false}, {26.0f, true}, {11.0f, true}, {10.0f, false}, {24.0f, false}, {25.5f, true}};
    // A first buffer at the steady pitch but too quiet to be voiced, so the steps below start
    // unvoiced and differ in loudness alone.
    Report(300.0f, 20.0f);
    ASSERT_TRUE(Analyse());
    for (const auto& s : steps) {
        Report(300.0f, s.loudness);
        ASSERT_TRUE(Analyse());
        EXPECT_EQ(frames[15].note != 0, s.voiced) << s.loudness;
        EXPECT_FLOAT_EQ(frames[15].loudness, s.loudness);
    }
}

TEST_F(ControlledPlugin, MajorityOfFourBuffers)
{
    const double f60 = detector.NoteToFrequency(60);
    const double f62 = detector.NoteToFrequency(62);
    // 60 (+10 cents), 60 (+20), 62, 62: the first group formed wins the tie.
    const double sequence[] = {f60 * std::pow(2.0, 10 / 1200.0), f60 * std::pow(2.0, 20 / 1200.0), f62, f62};
    Report(static_cast<float>(f62), 50.0f);
    for (int i = 0; i < 4; ++i)
        (void)Analyse();   // settles ring and history
    // Starts a new group of four, so the first value of the sequence is also the first vote and
    // the result falls due at i == 3.
    detector.Reset();
    // The second round must give the same result, which shows that no votes carry over from the
    // first.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 4; ++i) {
            Report(static_cast<float>(sequence[i]), 50.0f);
            // A marker value: the -1 found after the fourth call must have been written by that
            // call, to end the list after the one voted record.
            frames[1].time = 5;
            EXPECT_EQ(Analyse(2000 + i), i == 3) << "call " << i;
        }
        EXPECT_EQ(frames[0].time, 2003);
        EXPECT_EQ(frames[0].note, 60);
        // The mean of the winning group, (10 + 20) / 2; the two buffers on note 62 do not enter
        // it.
        EXPECT_EQ(frames[0].cents, 15);
        EXPECT_EQ(frames[1].time, -1);
        EXPECT_EQ(frames[2].note, 0);   // records beyond the vote are cleared
    }
}

TEST_F(ControlledPlugin, AStepOfHalfASemitoneKeepsTheNoteVoicedAtAnyPitch)
{
    // Steadiness counts in cents: a reading that moves by 49 cents for a
    // while is as steady at 880 Hz as at 110 Hz, and no frame goes blank.
    detector.SetPerBlock(true);
    for (const double base : {110.0, 440.0, 880.0}) {
        // 49 cents is a factor of 1.0287, which means 3.2 Hz at 110 Hz but 25 Hz at 880 Hz. A
        // steadiness limit in Hz would pass the low note and blank the high one. The step also
        // stays within the same note, just under the half-semitone border.
        const double step = base * std::pow(2.0, 49.0 / 1200.0);
        const double sequence[] = {base, base, base, step, base, base, base};
        int blank = 0;
        // The first two buffers fill the history, and for the later pitches they also carry the
        // change from the previous one, so blanks count from b = 2. The step arrives at b = 3 and
        // is left again at b = 4.
        for (int b = 0; b < 7; ++b) {
            Report(static_cast<float>(sequence[b]), 50.0f);
            ASSERT_TRUE(Analyse());
            for (const tPitchFrame& f : frames)
                blank += b >= 2 && f.note == 0 ? 1 : 0;
        }
        EXPECT_EQ(blank, 0) << base << " Hz";
    }
}

TEST_F(ControlledPlugin, DecimationDividesTheReadingByFour)
{
    detector.SetPerBlock(true);
    // With decimation on, the plug-in hears the tone at four times its pitch, so a reading of 440
    // Hz stands for 110 Hz, note 45. The real plug-in's decimated case below checks the same from
    // the signal side.
    detector.SetLevels(true, 20.0);
    Report(440.0f, 50.0f);
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(Analyse());
    EXPECT_FLOAT_EQ(frames[15].frequency, 110.0f);
    EXPECT_EQ(frames[15].note, 45);
}

TEST(RealPitchPlugin, SineAndSawtoothNotes)
{
    if (PluginFixtures::RealPluginPath().empty())
        GTEST_SKIP() << "CantorixPitch.so is not built beside the test program (build target CantorixPitch)";
    struct Case { double frequency; PitchTones::Wave wave; bool decimate; int note; int cents; };
    const Case cases[] = {
        {110.0, PitchTones::Wave::Sine, false, 45, 0},  {440.0, PitchTones::Wave::Sine, false, 69, 0},
        {445.0, PitchTones::Wave::Sine, false, 69, 20}, {110.0, PitchTones::Wave::Saw, false, 45, 0},
        {440.0, PitchTones::Wave::Saw, false, 69, 0},   {445.0, PitchTones::Wave::Saw, false, 69, 20},
        {110.0, PitchTones::Wave::Sine, true, 45, 0},
    };
    for (const auto& c : cases) {
        // A new detector for each case, so no history from the previous tone reaches this one.
        tAudioPitchDetect detector;
        ASSERT_EQ(LoadPitchPlugin(detector, Paths::ExeDir()), 5);
        detector.SetLevels(c.decimate, 20.0);
        PitchTones::ToneSpec tone;
        tone.freq = c.frequency;
        tone.wave = c.wave;
        constexpr int buffers = 12;
        const std::vector<float> signal = PitchTones::Make(tone, buffers * kPitchBufferFrames);
        tPitchFrames frames;
        int results = 0;
        for (int b = 0; b < buffers; ++b) {
            const Buffer buffer = ToneBuffer(signal, b);
            results += detector.AnalysePitchBuffer(buffer.data(), 1000 + 46 * b, frames) ? 1 : 0;
        }
        const char* name = PitchTones::WaveName(c.wave);
        // Twelve buffers with one vote per four give three results. The last falls on the twelfth
        // buffer, so frames still holds it when the notes are compared.
        ASSERT_EQ(results, buffers / 4) << name << " " << c.frequency;
        EXPECT_EQ(frames[0].note, c.note) << name << " " << c.frequency << (c.decimate ? " decimated" : "");
        EXPECT_NEAR(frames[0].cents, c.cents, 2) << name << " " << c.frequency << (c.decimate ? " decimated" : "");
    }
}

namespace {

// Tallies over the scored frames of one note: frames looked at, frames with the expected note, and
// frames 12 or 24 semitones away from it.
struct NoteScore {
    int counted = 0;
    int right = 0;
    int octave = 0;
};

// The program's per-block readings of a placed note, from 100 ms after its
// start to its end.
NoteScore ScoreNote(const std::vector<float>& note, int expected)
{
    // The scoring window comes from the default placement, so a signal passed in must have been
    // made with the same one; a note placed elsewhere would be scored against silence.
    const PitchVoices::Placement at;
    NoteScore score;
    tAudioPitchDetect detector;
    // A failed load returns zero counts, which callers catch by asking for more than 300 scored
    // frames.
    if (LoadPitchPlugin(detector, Paths::ExeDir()) != 5)
        return score;
    detector.SetPerBlock(true);
    std::vector<float> signal = note;
    // Pads with silence to whole buffers, because ToneBuffer reads full ones. A length of 2.5
    // buffers becomes 3, and an exact 2 also becomes 3.
    signal.resize((signal.size() / kPitchBufferFrames + 1) * kPitchBufferFrames, 0.0f);
    tPitchFrames frames;
    for (std::size_t b = 0; b < signal.size() / kPitchBufferFrames; ++b) {
        const Buffer buffer = ToneBuffer(signal, static_cast<int>(b));
        if (!detector.AnalysePitchBuffer(buffer.data(), 1000, frames))
            return {};
        for (int i = 0; i < kPitchFramesPerBuffer; ++i) {
            // The sample position where this block ends: frame 3 of buffer 2 closes block 2 * 16 +
            // 3 + 1 = 36. Each block is judged by its end, the latest sample it can have heard.
            const std::size_t end = (b * kPitchFramesPerBuffer + i + 1) * kPitchBlockFrames;
            if (end < static_cast<std::size_t>(at.silenceBefore) + 4410 ||
                end > static_cast<std::size_t>(at.silenceBefore + at.toneFrames))
                continue;
            ++score.counted;
            score.right += frames[i].note == expected ? 1 : 0;
            const int off = std::abs(frames[i].note - expected);
            score.octave += off == 12 || off == 24 ? 1 : 0;
        }
    }
    return score;
}

// An infinite signal-to-noise ratio, the default, stands for a note without noise.
std::vector<float> SungNote(double f0, PitchVoices::Voice voice, PitchVoices::Vowel vowel, double vibrato,
                            double snrDb = std::numeric_limits<double>::infinity())
{
    PitchVoices::SungSpec spec;
    spec.f0 = f0;
    spec.voice = voice;
    spec.vowel = vowel;
    spec.vibratoCents = vibrato;
    spec.snrDb = snrDb;
    return PitchVoices::Sung(spec);
}

struct NoteCase {
    const char* name;
    std::vector<float> signal;
    int note;
};

void ExpectNotesRead(const std::vector<NoteCase>& cases)
{
    for (const NoteCase& c : cases) {
        const NoteScore s = ScoreNote(c.signal, c.note);
        // Guards the percentages below, which would hold trivially with nothing scored. Failing
        // here ends the whole list of cases, while the two checks after it let the remaining notes
        // run.
        ASSERT_GT(s.counted, 300) << c.name;
        EXPECT_EQ(s.octave, 0) << c.name;
        // Integer arithmetic rounds the limit down: 333 scored frames need 316 right.
        EXPECT_GE(s.right, s.counted * 95 / 100) << c.name << ": " << s.right << " of " << s.counted;
    }
}

}  // namespace

TEST(RealPitchPlugin, SungAndPlayedNotesInTheirOctave)
{
    if (PluginFixtures::RealPluginPath().empty())
        GTEST_SKIP() << "CantorixPitch.so is not built beside the test program (build target CantorixPitch)";
    using PitchVoices::Voice;
    using PitchVoices::Vowel;
    // Clean notes from 98 to 784 Hz. The vibrato of 35 cents stays under half a semitone, so even
    // its extremes belong to note 45.
    ExpectNotesRead({
        {"C5, female a", SungNote(523.3, Voice::Female, Vowel::A, 0.0), 72},
        {"C4, female a", SungNote(261.6, Voice::Female, Vowel::A, 0.0), 60},
        {"G5, female i", SungNote(784.0, Voice::Female, Vowel::I, 0.0), 79},
        {"A2, male i with vibrato", SungNote(110.0, Voice::Male, Vowel::I, 35.0), 45},
        {"G2, cello", PitchVoices::Played(PitchVoices::Instrument::Cello, 98.0), 43},
    });
}

TEST(RealPitchPlugin, WeakFundamentalsAndNotesInNoiseAreRead)
{
    if (PluginFixtures::RealPluginPath().empty())
        GTEST_SKIP() << "CantorixPitch.so is not built beside the test program (build target CantorixPitch)";
    using PitchVoices::Instrument;
    using PitchVoices::Voice;
    using PitchVoices::Vowel;
    // Where the detectors read no steady pitch, or a steady wrong one, at all.
    ExpectNotesRead({
        {"E2, trumpet (partials 3 to 5 strongest)", PitchVoices::Played(Instrument::Trumpet, 82.4), 40},
        {"B5, trumpet", PitchVoices::Played(Instrument::Trumpet, 987.8), 83},
        {"E2, male u with vibrato", SungNote(82.4, Voice::Male, Vowel::U, 35.0), 40},
        {"G4, female a in 20 dB noise", SungNote(392.0, Voice::Female, Vowel::A, 0.0, 20.0), 67},
        {"F4, male a in 10 dB noise", SungNote(349.2, Voice::Male, Vowel::A, 0.0, 10.0), 65},
        {"A4, female a in 10 dB noise", SungNote(440.0, Voice::Female, Vowel::A, 0.0, 10.0), 69},
        {"B5, female i in 10 dB noise", SungNote(987.8, Voice::Female, Vowel::I, 0.0, 10.0), 83},
    });
}

namespace {

// Partials 1.. of f0 with the given amplitudes, placed as the other notes.
std::vector<float> AdditiveNote(double f0, double (*amplitude)(int k),
                                double snrDb = std::numeric_limits<double>::infinity(),
                                PitchVoices::Noise colour = PitchVoices::Noise::White)
{
    const PitchVoices::Placement at;
    std::vector<double> tone(static_cast<std::size_t>(at.toneFrames), 0.0);
    // Partials stop below 19845 Hz, short of half the sample rate, because higher ones would fold
    // back as false tones. At 1318.5 Hz this leaves 15 partials; low notes reach the limit of 60
    // first.
    for (int k = 1; k * f0 < 0.45 * 44100.0 && k <= 60; ++k) {
        // Phase advance per sample. The added offset grows with the square of k, which keeps the
        // partials from all peaking at the same instant and forming a sharp pulse.
        const double w = 2.0 * M_PI * k * f0 / 44100.0;
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] += amplitude(k) * std::sin(w * static_cast<double>(i) + 0.37 * k * k);
    }
    return PitchVoices::Place(std::move(tone), at, 0.5, snrDb, 44100.0, 4242, colour);
}

double SawtoothPartial(int k) { return 1.0 / k; }
double SquarePartial(int k) { return k % 2 == 1 ? 1.0 / k : 0.0; }

// An organ pipe: partials 2, 4 and 8 stand 17 dB above the fundamental.
double OrganPipePartial(int k)
{
    // About 0.14, against 1.0, 0.71 and 0.5 for partials 2, 4 and 8. Those three alone repeat
    // twice per true period and so suggest the octave above; just the weak fundamental and the
    // other faint partials, such as 0.014 for the third, reveal the real one.
    const double fundamental = std::pow(10.0, -17.0 / 20.0);
    if (k == 1)
        return fundamental;
    if (k == 2 || k == 4 || k == 8)
        return 1.0 / std::sqrt(k / 2.0);
    return 0.3 * fundamental / k;
}

}  // namespace

// The period between whole samples, and octave partials stronger than the
// fundamental: each read in its own octave.
TEST(RealPitchPlugin, BrightTonesBetweenWholeLagsAndOrganPipesReadTheirOwnOctave)
{
    if (PluginFixtures::RealPluginPath().empty())
        GTEST_SKIP() << "CantorixPitch.so is not built beside the test program (build target CantorixPitch)";
    // The two kinds of tone tempt the reading in opposite directions. At 1318.5 Hz one period is
    // 33.45 samples, badly matched by a lag of 33 or 34, while two periods are 66.9, close to 67,
    // which would read an octave low. The organ pipes nearly repeat after half a period, which
    // would read an octave high.
    ExpectNotesRead({
        {"E6, sawtooth (a 33.45-sample period)", AdditiveNote(1318.5, SawtoothPartial), 88},
        {"C3, organ pipe", AdditiveNote(130.8, OrganPipePartial), 48},
        {"C5, organ pipe", AdditiveNote(523.3, OrganPipePartial), 72},
        {"G5, organ pipe in 20 dB noise", AdditiveNote(784.0, OrganPipePartial, 20.0), 79},
    });
}

namespace {

// A double bass's or a tuba's low notes: the fundamental below its 2nd and
// 3rd partials.
double LowBrassPartial(int k)
{
    // Amplitudes of partials 1 to 8, hence the index k - 1. From the ninth on the formula takes
    // over and drops to about 0.006.
    static const double a[] = {0.4, 1.0, 0.8, 0.5, 0.35, 0.25, 0.15, 0.1};
    return k <= 8 ? a[k - 1] : 0.05 / k;
}

}  // namespace

// Below the detectors' range (63.5 Hz) and above it (1694 Hz) the signal's
// own period reads the note, and a bright tone in noise keeps its octave.
TEST(RealPitchPlugin, NotesBeyondTheDetectorsRangeAndBrightTonesInNoise)
{
    if (PluginFixtures::RealPluginPath().empty())
        GTEST_SKIP() << "CantorixPitch.so is not built beside the test program (build target CantorixPitch)";
    // At 32.7 Hz one period takes about 1349 samples, so the reading needs a long stretch of
    // signal. At 2093 Hz it takes 21.07, and the neighbouring whole lags of 21 and 22 lie about 80
    // cents apart, so the period has to be placed between samples.
    ExpectNotesRead({
        {"C1, organ-like low tone", AdditiveNote(32.7, LowBrassPartial), 24},
        {"E1, tuba-like", AdditiveNote(41.2, LowBrassPartial), 28},
        {"A#1, tuba-like in 20 dB noise", AdditiveNote(58.3, LowBrassPartial, 20.0), 34},
        {"C7, sawtooth", AdditiveNote(2093.0, SawtoothPartial), 96},
        {"E6, sawtooth in 20 dB noise", AdditiveNote(1318.5, SawtoothPartial, 20.0), 88},
    });
}

TEST(RealPitchPlugin, NoiseAloneReadsNoNote)
{
    if (PluginFixtures::RealPluginPath().empty())
        GTEST_SKIP() << "CantorixPitch.so is not built beside the test program (build target CantorixPitch)";
    // Loud white noise: voiced by its loudness, but with no period to read.
    tAudioPitchDetect detector;
    ASSERT_EQ(LoadPitchPlugin(detector, Paths::ExeDir()), 5);
    detector.SetPerBlock(true);
    // A fixed start value repeats the same noise in each run, and the state carries on from buffer
    // to buffer.
    uint32_t state = 4711;
    int notes = 0;
    tPitchFrames frames;
    for (int b = 0; b < 20; ++b) {
        Buffer buffer(kPitchBufferFrames);
        for (std::int16_t& v : buffer)
            v = static_cast<std::int16_t>(std::lround(0.3 * (PitchTones::NextUniform(state) - 0.5) * 32767.0));
        ASSERT_TRUE(detector.AnalysePitchBuffer(buffer.data(), 1000, frames));
        for (const tPitchFrame& f : frames)
            notes += f.note != 0 ? 1 : 0;
    }
    // Chance readings are tolerated in up to one frame of sixteen.
    EXPECT_LE(notes, 20) << "of 320 frames";
}

TEST(RealPitchPlugin, ALegatoChangeOfNoteReadsNoPitchBetween)
{
    if (PluginFixtures::RealPluginPath().empty())
        GTEST_SKIP() << "CantorixPitch.so is not built beside the test program (build target CantorixPitch)";
    using PitchVoices::Voice;
    using PitchVoices::Vowel;
    struct Case { double from, to; Voice voice; Vowel vowel; int fromNote, toNote; };
    // A stretch of signal across the change contains both notes and can seem to have a period of
    // its own: 220 and 330 Hz together repeat at 110 Hz, which would read as note 45. The other
    // two pairs lie an octave apart, where old and new share many partials.
    const Case cases[] = {
        {220.0, 330.0, Voice::Male, Vowel::A, 57, 64},
        {392.0, 196.0, Voice::Female, Vowel::I, 67, 55},
        {261.6, 523.3, Voice::Female, Vowel::A, 60, 72},
    };
    constexpr int half = 22050;   // each note 0.5 s, the second straight after the first
    for (const Case& c : cases) {
        PitchVoices::Placement at;
        // No silence on either side, so the two notes join directly when appended. The lead-in of
        // 13230 zeros, 300 ms, is added once in front instead.
        at.silenceBefore = 0;
        at.silenceAfter = 0;
        at.toneFrames = half;
        PitchVoices::SungSpec spec;
        spec.voice = c.voice;
        spec.vowel = c.vowel;
        spec.f0 = c.from;
        std::vector<float> signal(13230, 0.0f);
        for (const double f : {c.from, c.to}) {
            spec.f0 = f;
            const std::vector<float> note = PitchVoices::Sung(spec, at);
            signal.insert(signal.end(), note.begin(), note.end());
        }
        // Leaves between one and two buffers of silence after the second note, so its end is
        // analysed in whole buffers.
        signal.resize((signal.size() / kPitchBufferFrames + 2) * kPitchBufferFrames, 0.0f);
        tAudioPitchDetect detector;
        ASSERT_EQ(LoadPitchPlugin(detector, Paths::ExeDir()), 5);
        detector.SetPerBlock(true);
        tPitchFrames frames;
        int between = 0;
        // Stays negative if the new note is never read, which the check for at least 0 then
        // reports.
        double firstNew = -1.0;   // ms after the change
        for (std::size_t b = 0; b < signal.size() / kPitchBufferFrames; ++b) {
            const Buffer buffer = ToneBuffer(signal, static_cast<int>(b));
            ASSERT_TRUE(detector.AnalysePitchBuffer(buffer.data(), 1000, frames));
            for (int i = 0; i < kPitchFramesPerBuffer; ++i) {
                // The floating-point constants make the subtraction signed, so blocks before the
                // change give negative times instead of a wrapped unsigned value.
                const double ms = ((b * kPitchFramesPerBuffer + i + 1) * kPitchBlockFrames - 13230.0 - half) / 44.1;
                const int note = frames[i].note;
                // Blank frames are allowed during the change, but a note that is neither the old
                // nor the new one is not.
                between += note != 0 && note != c.fromNote && note != c.toNote ? 1 : 0;
                if (ms > 0.0 && note == c.toNote && firstNew < 0.0)
                    firstNew = ms;
            }
        }
        EXPECT_EQ(between, 0) << c.from << " to " << c.to;
        EXPECT_GE(firstNew, 0.0) << c.from << " to " << c.to;
        EXPECT_LT(firstNew, 60.0) << c.from << " to " << c.to;
    }
}

// Clean bright tones in noise that reaches below their fundamental: single
// blocks read an octave low or nothing (the signal repeats after twice its
// period nearly as well, and noise made the half-period check fail), and
// the smoothed reading followed the newest of them (the 131 Hz square below
// read right in 86 % of its frames, 4.5 % an octave low; the two A5
// sawtooth rows passed before too). The reading holds the note the recent
// blocks agree on.
TEST(RealPitchPlugin, BrightTonesInNoiseKeepTheirOctave)
{
    if (PluginFixtures::RealPluginPath().empty())
        GTEST_SKIP() << "CantorixPitch.so is not built beside the test program (build target CantorixPitch)";
    using PitchVoices::Noise;
    struct Case { const char* name; double f0; double (*partials)(int); double snrDb; Noise colour; int note; };
    const Case cases[] = {
        {"C3 square, pink noise 10 dB", 130.8, SquarePartial, 10.0, Noise::Pink, 48},
        {"A#3 sawtooth, pink noise 10 dB", 233.1, SawtoothPartial, 10.0, Noise::Pink, 58},
        {"F3 square, pink noise 10 dB", 174.6, SquarePartial, 10.0, Noise::Pink, 53},
        {"A5 sawtooth, pink noise 20 dB", 880.0, SawtoothPartial, 20.0, Noise::Pink, 81},
        {"A5 sawtooth, white noise 20 dB", 880.0, SawtoothPartial, 20.0, Noise::White, 81},
    };
    // Scored here and not through ExpectNotesRead, which accepts no octave errors at all. Of 400
    // scored frames, 380 must be right and at most 8 may lie an octave or two off.
    for (const Case& c : cases) {
        const NoteScore s = ScoreNote(AdditiveNote(c.f0, c.partials, c.snrDb, c.colour), c.note);
        ASSERT_GT(s.counted, 300) << c.name;
        EXPECT_GE(s.right, s.counted * 95 / 100) << c.name << ": " << s.right << " of " << s.counted;
        EXPECT_LE(s.octave, s.counted / 50) << c.name << ": " << s.octave << " of " << s.counted << " an octave off";
    }
}

// Organ pipes in white noise at 10 dB, through the real plug-in as the
// exercises read them: the fundamental lies 17 dB under the octave partials
// and 7 dB under the noise, and about half the frames read the octave above
// (C3 51 % right, C4 53 %).
TEST(RealPitchPlugin, OrganPipesInLoudNoiseKeepTheirFundamental)
{
    if (PluginFixtures::RealPluginPath().empty())
        GTEST_SKIP() << "CantorixPitch.so is not built beside the test program (build target CantorixPitch)";
    struct Case { const char* name; double f0; int note; };
    const Case cases[] = {
        {"C3 organ pipe, white noise 10 dB", 130.8, 48},
        {"C4 organ pipe, white noise 10 dB", 261.6, 60},
    };
    // The limits are wider than for the bright tones: of 400 scored frames, 360 must be right and
    // up to 20 may be octave errors. The 10 dB describe the whole tone, and its fundamental is far
    // weaker than that.
    for (const Case& c : cases) {
        const NoteScore s = ScoreNote(AdditiveNote(c.f0, OrganPipePartial, 10.0), c.note);
        ASSERT_GT(s.counted, 300) << c.name;
        EXPECT_GE(s.right, s.counted * 90 / 100) << c.name << ": " << s.right << " of " << s.counted;
        EXPECT_LE(s.octave, s.counted / 20) << c.name << ": " << s.octave << " of " << s.counted << " an octave off";
    }
}
