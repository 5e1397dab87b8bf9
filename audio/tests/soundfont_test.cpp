#include "audio/soundfont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sys/stat.h>

#include <fluidsynth.h>

#include "platform/clock.h"
#include "platform/midiports.h"

namespace {

const char* kSmallFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

struct SoundFontTest : ::testing::Test {
    RecordingSleeper sleeper;
    ScopedSleeper scopedSleeper{sleeper};
    tMIDIOutList outputs;
    tSoundFonts fonts{outputs, "", tSoundFonts::kNoAudioDriver};

    void SetUp() override
    {
        if (!Exists(kSmallFont))
            GTEST_SKIP() << "timgm6mb-soundfont is not installed";
        ASSERT_EQ(fonts.CreateSynth(), 0);
    }
};

// Peak of a rendered block; the 16-bit conversion dithers by about one step.
int Peak(fluid_synth_t* synth, int frames)
{
    std::vector<std::int16_t> left(frames), right(frames);
    fluid_synth_write_s16(synth, frames, left.data(), 0, 1, right.data(), 0, 1);
    int peak = 0;
    for (int i = 0; i < frames; ++i)
        peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
    return peak;
}

}  // namespace

TEST_F(SoundFontTest, OutputOpensListsSortedBanksAndSounds)
{
    EXPECT_EQ(fonts.GetSampleRate(), 44100.0);
    EXPECT_EQ(fonts.GetPeriodSize(), 256);
    TSF2MIDIOut* out = fonts.CreateOutput(tMIDIOut::kKindUserSoundFont, kSmallFont);
    EXPECT_EQ(out->DeviceIndex(), 1001);
    EXPECT_EQ(out->Name(), "TimGM6mb");
    ASSERT_TRUE(out->Open());
    std::vector<std::string> banks;
    out->ListBanks(&banks);
    ASSERT_FALSE(banks.empty());
    EXPECT_TRUE(std::is_sorted(banks.begin(), banks.end(),
                               [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); }));
    EXPECT_EQ(std::adjacent_find(banks.begin(), banks.end()), banks.end());
    tProgramList programs;
    out->ListPrograms(0, &programs);
    ASSERT_FALSE(programs.empty());
    EXPECT_EQ(programs[0].text.substr(0, 4), std::to_string(programs[0].value) + " - ");

    out->SelectProgram(0, 0, 0);
    EXPECT_LE(Peak(fonts.Synth(), 4096), 2);   // silence before the note
    EXPECT_EQ(out->NoteOn(0, 60, 100), 0);
    EXPECT_GT(Peak(fonts.Synth(), 4096), 500);
    EXPECT_EQ(out->ShortMsg(0x4000E0), 0);   // pitch bend centre 8192
    int bend = -1;
    fluid_synth_get_pitch_bend(fonts.Synth(), 0, &bend);
    EXPECT_EQ(bend, 8192);
}

TEST_F(SoundFontTest, SecondOutputOfTheSamePathStaysClosedAndCloseRemoves)
{
    TSF2MIDIOut* first = fonts.CreateOutput(tMIDIOut::kKindUserSoundFont, kSmallFont);
    TSF2MIDIOut* second = fonts.CreateOutput(tMIDIOut::kKindUserSoundFont, kSmallFont);
    EXPECT_EQ(second->DeviceIndex(), 1002);
    EXPECT_TRUE(first->Open());
    EXPECT_FALSE(second->Open());
    EXPECT_EQ(second->NoteOn(0, 60, 100), -1);
    outputs.SelectPitchOutput(first);
    EXPECT_EQ(outputs.Count(), 2);
    EXPECT_TRUE(first->Close());   // frees first
    EXPECT_EQ(outputs.Count(), 1);
    EXPECT_EQ(outputs.GetOutput(0), nullptr);
    EXPECT_EQ(fonts.FontCount(), 0);
    EXPECT_TRUE(fonts.FontPaths().empty());
}

TEST_F(SoundFontTest, FontLoadingInTheBackgroundReadsOpenAndANoteSentMeanwhilePlays)
{
    int dynamic = 0;
    fluid_settings_getint(fluid_synth_get_settings(fonts.Synth()), "synth.dynamic-sample-loading", &dynamic);
    EXPECT_EQ(dynamic, 1);   // samples are read per selected preset

    TSF2MIDIOut* out = fonts.CreateOutput(tMIDIOut::kKindDefaultSoundFont, kSmallFont);
    int opened = 0;
    out->OnOpen = [&](tMIDIOut&) { ++opened; };
    ASSERT_TRUE(fonts.LoadFontInBackground(out));
    EXPECT_TRUE(out->IsOpen());   // at once, whether or not the load has ended
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(fonts.LoadFontInBackground(out));   // one background load per binding
    // Selecting the output and silencing it, as start-up does, go on
    // whether or not the load has ended.
    EXPECT_TRUE(out->Open());
    EXPECT_EQ(opened, 2);
    out->AllNotesOff(false);

    // Sent straight away, as a question asked during start-up would be:
    // each waits for the load, none is dropped.
    out->SelectProgram(0, 0, 0);
    EXPECT_EQ(out->NoteOn(0, 60, 100), 0);
    EXPECT_GT(Peak(fonts.Synth(), 4096), 500);
    EXPECT_NE(out->FontId(), 0);
    EXPECT_EQ(fonts.FontPaths(), std::vector<std::string>{kSmallFont});
    EXPECT_EQ(fonts.FontCount(), 1);
    tProgramList programs;
    out->ListPrograms(0, &programs);
    EXPECT_FALSE(programs.empty());

    // The loaded path counts as loaded for a later output, and closing the
    // background-loaded output unloads it as any other.
    TSF2MIDIOut* second = fonts.CreateOutput(tMIDIOut::kKindUserSoundFont, kSmallFont);
    EXPECT_FALSE(second->Open());
    EXPECT_TRUE(out->Close());
    EXPECT_EQ(fonts.FontCount(), 0);
}

TEST(SoundFontFileDriver, WritesToTheNamedFile)
{
    const std::string path = ::testing::TempDir() + "cx_sf_render.wav";
    std::remove(path.c_str());
    tMIDIOutList outputs;
    tSoundFonts fonts{outputs, "", "file"};
    ASSERT_TRUE(fonts.SetAudioFileName(path));
    EXPECT_EQ(fonts.GetAudioFileName(), path);
    ASSERT_EQ(fonts.CreateSynth(), 0);
    ASSERT_TRUE(fonts.HasAudioDriver());
    fonts.DeleteSynth();
    std::ifstream written(path, std::ios::binary);
    char tag[4] = {};
    written.read(tag, sizeof tag);
    EXPECT_EQ(std::string(tag, sizeof tag), "RIFF");   // the type follows the ".wav" ending
    std::remove(path.c_str());
}

TEST(SoundFontSearch, GmNameIsTriedInBothFoldersFirst)
{
    const std::string root = ::testing::TempDir() + "cx_sf_search/";
    const std::string res = root + "res/", data = root + "data/";
    for (const std::string& d : {root, res, data, res + "Soundfonts/", data + "Soundfonts/"})
        ::mkdir(d.c_str(), 0777);
    auto touch = [](const std::string& p) { std::ofstream(p) << "x"; };
    touch(res + "Soundfonts/FluidR3 Cantorix.sf2");
    touch(data + "Soundfonts/FluidR3 GM Cantorix.sf2");
    auto found = Midi::FindDefaultSoundFont(res, data);
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.folder, data + "Soundfonts/");
    EXPECT_EQ(Midi::DefaultSoundFontName(), "FluidR3 GM Cantorix");
    std::remove((data + "Soundfonts/FluidR3 GM Cantorix.sf2").c_str());
    std::remove((res + "Soundfonts/FluidR3 Cantorix.sf2").c_str());
    found = Midi::FindDefaultSoundFont(res, data);
    EXPECT_FALSE(found.found);
    EXPECT_EQ(Midi::DefaultSoundFontName(), "FluidR3 Cantorix");
}

TEST(SoundFontStart, DefaultFontOpensFirstAndNotEnabled)
{
    if (!Exists(kSmallFont))
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    RecordingSleeper sleeper;
    ScopedSleeper scopedSleeper(sleeper);
    MidiPorts::LoopbackBackend ports;
    ports.AddDestination("Port");
    MidiPorts::ScopedMidiBackend scopedPorts(ports);
    const std::string res = ::testing::TempDir() + "cx_sf_start/";
    ::mkdir(res.c_str(), 0777);
    ::mkdir((res + "Soundfonts/").c_str(), 0777);
    const std::string link = res + "Soundfonts/FluidR3 GM Cantorix.sf2";
    std::remove(link.c_str());
    ASSERT_EQ(::symlink(kSmallFont, link.c_str()), 0);
    Midi::StartMidi("", res, res + "none/", tSoundFonts::kNoAudioDriver);
    ASSERT_NE(MIDIOutList(), nullptr);
    ASSERT_EQ(MIDIOutList()->Count(), 2);
    auto* def = dynamic_cast<TSF2MIDIOut*>(MIDIOutList()->Device(0));
    ASSERT_NE(def, nullptr);
    EXPECT_TRUE(def->IsOpen());
    EXPECT_FALSE(def->Enabled());
    // The font loads while start-up goes on; a note sent at once still sounds.
    def->SelectProgram(0, 0, 0);
    EXPECT_EQ(def->NoteOn(0, 60, 100), 0);
    EXPECT_GT(Peak(SoundFonts()->Synth(), 4096), 500);
    EXPECT_EQ(def->NoteOff(0, 60), 0);
    EXPECT_FALSE(def->IsDefaultSoundFont());   // "FluidR3 GM Cantorix" lacks "FluidR3 Cantorix"
    MIDIOutList()->SelectPitchOutput(nullptr);
    EXPECT_EQ(MIDIOutList()->GetOutput(0), def);
    Midi::ShutdownMidi();
    EXPECT_EQ(MIDIOutList(), nullptr);
    Midi::MIDIInputMuted() = false;
    std::remove(link.c_str());
}
