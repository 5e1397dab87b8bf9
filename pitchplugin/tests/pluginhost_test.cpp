// A small host that loads the built plug-in library the way the program
// does: dlopen, the exported entry, then only block processing and
// parameter reads (and the close opcode before unloading).

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "pitchplugin/tests/tones.h"
#include "platform/vstplugin.h"

using PitchTones::ToneSpec;
using PitchTones::Wave;

namespace {

intptr_t g_version = 2300;

intptr_t Host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    switch (opcode) {
    case VstHostOpcode::Version: return g_version;
    case VstHostOpcode::GetSampleRate: return 44100;
    case VstHostOpcode::GetBlockSize: return 2048;
    default: return 0;   // no time information
    }
}

struct Library {
    void* handle = nullptr;
    VstPluginEntry entry = nullptr;
    Library()
    {
        handle = dlopen(CX_PITCH_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr)
            entry = reinterpret_cast<VstPluginEntry>(dlsym(handle, kVstPluginEntryName));
    }
    ~Library()
    {
        if (handle != nullptr)
            dlclose(handle);
    }
};

// One loaded effect, closed through the dispatcher before the library goes.
class Plugin {
public:
    explicit Plugin(Library& lib) : m_effect(lib.entry != nullptr ? lib.entry(Host) : nullptr) {}
    ~Plugin()
    {
        if (m_effect != nullptr)
            m_effect->dispatcher(m_effect, VstEffectOpcode::Close, 0, 0, nullptr, 0.0f);
    }
    AEffect* get() const { return m_effect; }
    float Param(int index) const { return m_effect->getParameter(m_effect, index); }

    // Feeds the signal in blocks of `block`; returns parameters 8-11 and 3
    // as read after every completed 128-sample frame.
    std::vector<std::array<float, 5>> Run(const std::vector<float>& signal, int block)
    {
        std::vector<std::array<float, 5>> frames;
        std::vector<float> out(block);
        std::size_t consumed = 0;
        for (std::size_t at = 0; at + block <= signal.size(); at += block) {
            std::vector<float> in(signal.begin() + at, signal.begin() + at + block);
            float* ins[1] = {in.data()};
            float* outs[1] = {out.data()};
            m_effect->processReplacing(m_effect, ins, outs, block);
            const std::size_t before = consumed / 128;
            consumed += block;
            for (std::size_t f = before; f < consumed / 128; ++f)
                frames.push_back({Param(8), Param(9), Param(10), Param(11), Param(3)});
        }
        return frames;
    }

private:
    AEffect* m_effect;
};

class PluginHost : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(lib.handle, nullptr) << dlerror();
        ASSERT_NE(lib.entry, nullptr);
        g_version = 2300;
    }
    Library lib;
};

bool InRange(int detector, double f)
{
    const bool high = detector == 1 || detector == 3;
    return high ? (f > 250.0 && f < 1500.0) : (f > 75.0 && f < 450.0);
}

}  // namespace

TEST_F(PluginHost, EntryReturnsAWellFormedRecord)
{
    Plugin plugin(lib);
    ASSERT_NE(plugin.get(), nullptr);
    EXPECT_EQ(plugin.get()->magic, kVstEffectMagic);
    EXPECT_EQ(plugin.get()->uniqueID, VstFourCC('V', 'P', 'i', 'A'));
    EXPECT_NE(plugin.get()->processReplacing, nullptr);
    plugin.get()->setParameter(plugin.get(), 40, 0.9f);
    EXPECT_FLOAT_EQ(plugin.Param(40), 0.9f);
    char text[64] = {};
    EXPECT_EQ(plugin.get()->dispatcher(plugin.get(), VstEffectOpcode::GetVendorString, 0, 0, text, 0.0f), 1);
    EXPECT_STREQ(text, "Vo Technologies");
}

TEST_F(PluginHost, HostWithoutVersionGetsNoEffect)
{
    g_version = 0;
    EXPECT_EQ(lib.entry(Host), nullptr);
}

TEST_F(PluginHost, TonesInRangeLockAndReadAccurately)
{
    struct Case {
        const char* name;
        ToneSpec spec;
        double samplesTolerance;   // on the period, every frame
        double minShare;           // of frames within 50 cents of the instantaneous pitch
        bool every;                // every in-range detector, or at least one
    };
    auto tone = [](double f, Wave w, double vibrato = 0.0, double snr = INFINITY) {
        ToneSpec s;
        s.freq = f;
        s.wave = w;
        s.vibratoCents = vibrato;
        s.snrDb = snr;
        return s;
    };
    // Clean steady tones: within half a sample from frame 16 (about 46 ms) on.
    // Vibrato and noise: nearly every frame within 50 cents. A sawtooth's
    // ramp gives one polarity many near-equal slope maxima; the steadiest
    // detector is the one the host relies on, so one must hold there.
    const Case cases[] = {
        {"sine 220", tone(220, Wave::Sine), 0.5, 1.0, true},
        {"sine 660", tone(660, Wave::Sine), 0.5, 1.0, true},
        {"saw 147", tone(147, Wave::Saw), 0.5, 1.0, false},
        {"saw 392", tone(392, Wave::Saw), 0.5, 1.0, false},
        {"second harmonic 175", tone(175, Wave::StrongSecond), 0.5, 1.0, true},
        {"second harmonic 330", tone(330, Wave::StrongSecond), 0.5, 1.0, true},
        {"vibrato 262", tone(262, Wave::Sine, 50.0), 1e9, 1.0, true},
        {"vibrato saw 440", tone(440, Wave::Saw, 50.0), 1e9, 1.0, false},
        {"noise 20 dB 196", tone(196, Wave::Sine, 0.0, 20.0), 1e9, 0.95, true},
        {"noise 20 dB 523", tone(523, Wave::Saw, 0.0, 20.0), 1e9, 0.95, false},
    };
    for (const auto& c : cases) {
        Plugin plugin(lib);
        plugin.get()->setParameter(plugin.get(), 40, 0.9f);
        const auto frames = plugin.Run(PitchTones::Make(c.spec, 128 * 48), 128);
        int checked = 0;
        int passed = 0;
        for (int d = 0; d < 4; ++d) {
            // Inverted, a strong second harmonic gives two equal maxima of the
            // slope per period; those detectors alternate and are not chosen.
            if (!InRange(d, c.spec.freq) || (c.spec.wave == Wave::StrongSecond && d >= 2))
                continue;
            ++checked;
            int within = 0;
            int counted = 0;
            bool close = true;
            for (std::size_t f = 16; f < frames.size(); ++f) {
                const double measured = frames[f][d];
                // The scan lags the newest sample by about 260 samples.
                const double truth = PitchTones::FrequencyAt(c.spec, ((f + 1) * 128.0 - 260.0) / 44100.0);
                close = close && std::fabs(44100.0 / measured - 44100.0 / c.spec.freq) <= c.samplesTolerance;
                ++counted;
                within += std::fabs(PitchTones::Cents(measured, truth)) <= 50.0 ? 1 : 0;
            }
            const bool ok = close && within >= c.minShare * counted;
            passed += ok ? 1 : 0;
            if (c.every) {
                EXPECT_TRUE(ok) << c.name << " detector " << d << ": " << within << " of " << counted;
            }
        }
        EXPECT_GE(checked, 1) << c.name;
        EXPECT_GE(passed, 1) << c.name;
        EXPECT_GT(frames.back()[4], 20.0f) << c.name;   // loudness of the chosen detector
    }
}

TEST_F(PluginHost, SilenceReadsTheUpperLimitsAndNoLoudness)
{
    Plugin plugin(lib);
    ToneSpec spec;
    spec.wave = Wave::Silence;
    const auto frames = plugin.Run(PitchTones::Make(spec, 128 * 20), 128);
    const float upper[4] = {508.32f, 1694.4f, 508.32f, 1694.4f};
    for (std::size_t f = 8; f < frames.size(); ++f) {
        for (int d = 0; d < 4; ++d)
            ASSERT_NEAR(frames[f][d], upper[d], 0.05f) << "frame " << f << " detector " << d;
        ASSERT_EQ(frames[f][4], 0.0f) << f;
    }
}

TEST_F(PluginHost, ReblockedHostBlocksGiveTheSamePitches)
{
    ToneSpec spec;
    spec.freq = 233.0;
    spec.wave = Wave::Saw;
    spec.vibratoCents = 30.0;
    const std::vector<float> signal = PitchTones::Make(spec, 128 * 25);
    std::vector<std::array<float, 5>> reference;
    {
        Plugin plugin(lib);
        reference = plugin.Run(signal, 128);
    }
    for (int block : {64, 100}) {
        Plugin plugin(lib);
        const auto frames = plugin.Run(signal, block);
        ASSERT_GT(frames.size(), 20u);
        // With 100-sample blocks the reading after a call reflects the last
        // frame completed in it; Run records that frame's values.
        for (std::size_t f = 0; f < frames.size(); ++f)
            for (int p = 0; p < 5; ++p)
                ASSERT_EQ(frames[f][p], reference[f][p]) << "block " << block << " frame " << f << " p " << p;
    }
}
