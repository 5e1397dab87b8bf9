/*
 * Exercises the host side of the effect plug-in interface: status texts, the callback an effect
 * queries while it starts, the loader, and the pitch plug-in set-up on top of it. The loader tests
 * share libraries compiled once per suite, one working and the rest each broken in a single way,
 * and they skip when compiling fails. Status 5 means loaded, 0 that an effect is already loaded,
 * and 1 to 3 are kinds of failure. The last test loads the real plug-in and skips when it was not
 * built.
 */
#include "audio/pluginhost.h"

#include <array>
#include <cstring>
#include <fstream>
#include <string>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "audio/pitchanalysis.h"
#include "audio/tests/plugin_fixtures.h"
#include "core/tests/fake_dialog_host.h"
#include "platform/tempdir.h"

namespace {

using PluginFixtures::BuildEffect;

// Static paths let one round of compiling serve every test of the suite. A test that needs the
// plug-in's fixed file name builds again into a subfolder of s_folder.
class EffectFixtures : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The closing slash is needed, because BuildEffect joins folder and name without adding
        // one.
        s_folder = Paths::PrivateTempDir() + "effects/";
        s_good = BuildEffect(s_folder, "good.so");
        s_badMagic = BuildEffect(s_folder, "badmagic.so", {"FIXTURE_BAD_MAGIC"});
        s_nullEffect = BuildEffect(s_folder, "null.so", {"FIXTURE_NULL_EFFECT"});
        s_noEntry = BuildEffect(s_folder, "noentry.so", {"FIXTURE_NO_ENTRY"});
        // Written straight into the folder that the BuildEffect calls above have created.
        s_notLibrary = s_folder + "text.so";
        std::ofstream(s_notLibrary) << "not a library\n";
    }
    void SetUp() override
    {
        // BuildEffect reports failure as an empty path. A skip raised here keeps the test body
        // from running with such a path.
        if (s_good.empty() || s_badMagic.empty() || s_nullEffect.empty() || s_noEntry.empty())
            GTEST_SKIP() << "no C++ compiler to build the fixture effects";
    }

    static inline std::string s_folder, s_good, s_badMagic, s_nullEffect, s_noEntry, s_notLibrary;
};

}  // namespace

TEST(PluginHostTexts, StatusTexts)
{
    struct Case { int status; const char* text; };
    // The rows for 6 and -1 check that numbers outside 0 to 5, on either side, get the fallback
    // text.
    const Case cases[] = {{0, "Effect already loaded"}, {1, "File not found"}, {2, "General load error"},
                          {3, "Effect instantiation error"}, {4, "Effect Unloaded"}, {5, "Effect Loaded"},
                          {6, "Unknown Error"}, {-1, "Unknown Error"}};
    for (const auto& c : cases)
        EXPECT_STREQ(PluginHost::LoadStatusText(c.status), c.text) << c.status;
}

TEST(PluginHostCallback, AnswersTheHostQueries)
{
    struct Case { int32_t opcode; intptr_t answer; };
    // The host processes 128-sample blocks but answers 2048 as its block size.
    const Case cases[] = {{1, 2300}, {10, 120}, {16, 44100}, {17, 2048}, {34, 6}, {0, 0}, {7, 0}, {48, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PluginHost::HostCallback(nullptr, c.opcode, 0, 0, nullptr, 0.0f), c.answer) << c.opcode;

    for (const int32_t opcode : {32, 33}) {
        char text[64];
        // With no zero byte left in the buffer, the comparison below passes only if the callback
        // writes the terminator itself.
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(PluginHost::HostCallback(nullptr, opcode, 0, 0, text, 0.0f), 1);
        EXPECT_STREQ(text, "Cantorix");
        EXPECT_EQ(PluginHost::HostCallback(nullptr, opcode, 0, 0, nullptr, 0.0f), 0);   // nowhere to copy
    }
    // The null buffers above must be refused by the answer 0 alone, without leaving a failure
    // flagged.
    EXPECT_FALSE(PluginHost::TakeCallbackFailure());
}

TEST_F(EffectFixtures, LoadStatusesOfBrokenAndGoodLibraries)
{
    struct Case { std::string path; int status; bool hasErrorText; };
    // Status 2 covers files that cannot be opened as a library or lack the entry point; status 3
    // covers an entry point that ran but returned null or a wrong magic. The empty path shares
    // status 1 with a missing file but leaves no error text.
    const Case cases[] = {
        {"", 1, false},
        {s_folder + "missing.so", 1, true},
        {s_notLibrary, 2, true},
        {s_noEntry, 2, true},
        {s_badMagic, 3, false},
        {s_nullEffect, 3, false},
        {s_good, 5, false},
    };
    for (const auto& c : cases) {
        // Each row needs a fresh loader, since Load on one that already holds an effect returns 0.
        TMinimalVSTEffectLoader loader;
        EXPECT_EQ(loader.Load(c.path), c.status) << c.path;
        EXPECT_EQ(loader.Loaded(), c.status == 5) << c.path;
        EXPECT_EQ(!loader.ErrorText().empty(), c.hasErrorText) << c.path << ": " << loader.ErrorText();
    }
}

TEST_F(EffectFixtures, FailedLoadReadsZeroAndProcessesNothing)
{
    TMinimalVSTEffectLoader loader(s_badMagic, false);
    ASSERT_FALSE(loader.Loaded());
    // The sevens show whether the output was touched: a working fixture effect would turn each
    // input of 1 into 0.5.
    std::array<float, 4> in{1, 1, 1, 1}, out{7, 7, 7, 7};
    float* ins[1] = {in.data()};
    float* outs[1] = {out.data()};
    loader.ProcessReplacing(ins, outs, 4);
    loader.SetParameter(40, 0.9f);
    EXPECT_EQ(loader.GetParameter(40), 0.0f);
    EXPECT_EQ(out[0], 7.0f);
}

TEST_F(EffectFixtures, LoadedEffectIsGuardedAndClosedBeforeUnloading)
{
    // Opening the same file twice yields one shared library, so the functions looked up here read
    // the very statics that the loader's effect changes.
    void* own = dlopen(s_good.c_str(), RTLD_NOW | RTLD_LOCAL);   // keeps the counters readable
    ASSERT_NE(own, nullptr);
    auto closed = PluginFixtures::FixtureFunction<int (*)()>(own, "FixtureClosed");
    auto answer = PluginFixtures::FixtureFunction<intptr_t (*)(int)>(own, "FixtureAnswer");
    auto product = PluginFixtures::FixtureFunction<const char* (*)()>(own, "FixtureProduct");
    ASSERT_TRUE(closed && answer && product);
    // Later checks use the difference, so the counter need not start at zero.
    const int closedBefore = closed();
    {
        TMinimalVSTEffectLoader loader(s_good, false);
        ASSERT_TRUE(loader.Loaded());
        EXPECT_EQ(loader.Load(s_good), 0);   // no second instance
        // The fixture fills these fields with 77 and 78, so the values seen here must have been
        // written by the host after the entry point returned.
        EXPECT_EQ(loader.Effect()->resvd1, reinterpret_cast<intptr_t>(&loader));
        EXPECT_EQ(loader.Effect()->resvd2, 0);
        // The entry point stored these answers during loading, which shows that the callback
        // already works at that stage.
        EXPECT_EQ(answer(0), 2300);
        EXPECT_EQ(answer(1), 44100);
        EXPECT_EQ(answer(2), 2048);
        EXPECT_STREQ(product(), "Cantorix");

        loader.SetParameter(40, 0.9f);
        EXPECT_FLOAT_EQ(loader.GetParameter(40), 0.9f);
        std::array<float, 4> in{1, 2, 3, 4}, out{};
        float* ins[1] = {in.data()};
        float* outs[1] = {out.data()};
        loader.ProcessReplacing(ins, outs, 4);
        EXPECT_EQ(out, (std::array<float, 4>{0.5f, 1.0f, 1.5f, 2.0f}));
        EXPECT_EQ(closed(), closedBefore);
    }
    // Leaving the block destroyed the loader, which must send exactly one close. The count is read
    // before dlclose, after which the function pointer may no longer be valid.
    EXPECT_EQ(closed(), closedBefore + 1);
    dlclose(own);
}

TEST_F(EffectFixtures, LoadPitchPluginReportsFailuresInABox)
{
    struct Case { std::string folderName; std::vector<std::string> defines; const char* statusText; };
    const Case cases[] = {
        {"absent/", {}, "File not found"},
        {"bad/", {"FIXTURE_BAD_MAGIC"}, "Effect instantiation error"},
        {"noentry/", {"FIXTURE_NO_ENTRY"}, "General load error"},
    };
    for (const auto& c : cases) {
        const std::string folder = s_folder + c.folderName;
        if (c.folderName != "absent/") {
            ASSERT_FALSE(BuildEffect(folder, kPitchPluginFileName, c.defines).empty());
        }
        // A new host per row makes the count of one box apply to that row alone.
        FakeDialogHost host;
        DialogHelpers::ScopedDialogHost scoped(host);
        tAudioPitchDetect detector;
        EXPECT_NE(LoadPitchPlugin(detector, folder), 5);
        ASSERT_EQ(host.boxes.size(), 1u) << c.folderName;
        EXPECT_EQ(host.boxes[0].message, "Could not load pitch VST");
        const std::string start = folder + kPitchPluginFileName + "\r\n" + c.statusText + "\r\nError: ";
        // Only the beginning is compared, so whatever error text follows is left open.
        EXPECT_EQ(host.boxes[0].details.substr(0, start.size()), start);
        ASSERT_NE(detector.Wrapper(), nullptr);   // runs on, reading 0.0
        EXPECT_EQ(detector.Wrapper()->GetParameter(8), 0.0f);
    }
}

TEST_F(EffectFixtures, LoadPitchPluginConfiguresTheEffectOnce)
{
    const std::string folder = s_folder + "good/";
    ASSERT_FALSE(BuildEffect(folder, kPitchPluginFileName).empty());
    FakeDialogHost host;
    DialogHelpers::ScopedDialogHost scoped(host);
    tAudioPitchDetect detector;
    detector.SetLevels(true, 35.0);
    EXPECT_EQ(LoadPitchPlugin(detector, folder), 5);
    EXPECT_FLOAT_EQ(detector.Wrapper()->GetParameter(40), 0.9f);
    EXPECT_EQ(detector.LoudnessThreshold(), 20.0);
    EXPECT_TRUE(detector.DecimateFlag());
    EXPECT_TRUE(detector.Wrapper()->Decimate());
    // The second load must return 0 and keep this same wrapper, not replace it.
    const tVoPitch* first = detector.Wrapper();
    EXPECT_EQ(LoadPitchPlugin(detector, folder), 0);
    EXPECT_EQ(detector.Wrapper(), first);
    EXPECT_TRUE(host.boxes.empty());
}

TEST(RealPitchPlugin, LoadsFromTheProgramFolder)
{
    if (PluginFixtures::RealPluginPath().empty())
        GTEST_SKIP() << "CantorixPitch.so is not built beside the test program (build target CantorixPitch)";
    FakeDialogHost host;
    DialogHelpers::ScopedDialogHost scoped(host);
    tAudioPitchDetect detector;
    EXPECT_EQ(LoadPitchPlugin(detector, Paths::ExeDir()), 5);
    EXPECT_TRUE(host.boxes.empty());
}
