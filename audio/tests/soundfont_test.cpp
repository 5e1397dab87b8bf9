/*
 * Tests sound output through FluidSynth, from opening a font to the samples it renders, and the
 * search and start-up that choose the default font. Most sound checks run without an audio driver
 * and pull blocks from the synthesizer through Peak; others go through the file driver or a JACK
 * server. The search tests swap the process-wide list of system folders for their own and restore
 * it afterwards. Start-up tests call StartMidi, work on the global output list, then shut down and
 * clear the input mute, because that state outlives a single test.
 */
#include "audio/soundfont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <fstream>
#include <sys/stat.h>

#include <fluidsynth.h>

#include "core/tests/fake_dialog_host.h"
#include "platform/clock.h"
#include "platform/langtexts.h"
#include "platform/jackclient.h"
#include "platform/midiports.h"
#include "platform/tests/jack_server.h"

namespace {

// Used where a test must really sound. The search tests go by file names and make do with dummy
// files.
const char* kSmallFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Follows symbolic links, so a dangling link counts as absent, while a folder counts as present.
bool Exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Member order matters: fonts holds on to outputs and scopedSleeper to sleeper, and destruction in
// reverse order ends each user before what it uses. The synthesizer is created in SetUp, after the
// check that may skip the test.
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
    // Offset 0 and step 1 for both channels fill two separate arrays instead of one interleaved
    // block. Each call also moves the synthesizer forward by that many frames, so successive calls
    // hear successive stretches of sound.
    std::vector<std::int16_t> left(frames), right(frames);
    fluid_synth_write_s16(synth, frames, left.data(), 0, 1, right.data(), 0, 1);
    int peak = 0;
    // std::abs works on int here, so a sample of -32768 gives 32768 without overflow.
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
    // Numbers for font outputs start at 1001; a second output in the same list gets 1002.
    EXPECT_EQ(out->DeviceIndex(), 1001);
    EXPECT_EQ(out->Name(), "TimGM6mb");
    ASSERT_TRUE(out->Open());
    std::vector<std::string> banks;
    out->ListBanks(&banks);
    ASSERT_FALSE(banks.empty());
    // stoi reads the number at the start of each entry, so the order checked is numeric; as plain
    // text, 128 would come before 8.
    EXPECT_TRUE(std::is_sorted(banks.begin(), banks.end(),
                               [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); }));
    // Equal entries stand side by side in a sorted list, so comparing neighbours is enough to rule
    // out duplicates.
    EXPECT_EQ(std::adjacent_find(banks.begin(), banks.end()), banks.end());
    tProgramList programs;
    out->ListPrograms(0, &programs);
    ASSERT_FALSE(programs.empty());
    // Four characters fit a one-digit value, as in "0 - "; a first program of 10 or more would
    // fail here.
    EXPECT_EQ(programs[0].text.substr(0, 4), std::to_string(programs[0].value) + " - ");

    out->SelectProgram(0, 0, 0);
    // The limit of 2 leaves room for dither. This block must be rendered before the note, or it
    // would hold the note's sound.
    EXPECT_LE(Peak(fonts.Synth(), 4096), 2);   // silence before the note
    EXPECT_EQ(out->NoteOn(0, 60, 100), 0);
    EXPECT_GT(Peak(fonts.Synth(), 4096), 500);
    // The lowest byte is the status: 0xE0 is pitch bend on channel 0. The data bytes follow as
    // 0x00 and 0x40, seven bits each, giving 0x40 * 128 + 0 = 8192.
    EXPECT_EQ(out->ShortMsg(0x4000E0), 0);   // pitch bend centre 8192
    int bend = -1;
    fluid_synth_get_pitch_bend(fonts.Synth(), 0, &bend);
    EXPECT_EQ(bend, 8192);
}

TEST_F(SoundFontTest, SecondOutputOfTheSamePathStaysClosedAndCloseRemoves)
{
    TSF2MIDIOut* first = fonts.CreateOutput(tMIDIOut::kKindUserSoundFont, kSmallFont);
    // A second output for the same path can be created and listed, but it cannot open while the
    // first holds the font, and its notes return -1.
    TSF2MIDIOut* second = fonts.CreateOutput(tMIDIOut::kKindUserSoundFont, kSmallFont);
    EXPECT_EQ(second->DeviceIndex(), 1002);
    EXPECT_TRUE(first->Open());
    EXPECT_FALSE(second->Open());
    EXPECT_EQ(second->NoteOn(0, 60, 100), -1);
    // Selecting the output first makes the close below prove that the selection is cleared too:
    // GetOutput(0) must return null, not the freed object.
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
    // Counts openings: the background load reports one at once, and the later Open on the already
    // open output succeeds and reports another.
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
    // The calls above had to wait for the load, so the font id, path list and count can be checked
    // here without further waiting.
    EXPECT_NE(out->FontId(), 0);
    EXPECT_EQ(fonts.FontPaths(), std::vector<std::string>{kSmallFont});
    EXPECT_EQ(fonts.FontCount(), 1);
    tProgramList programs;
    out->ListPrograms(0, &programs);
    EXPECT_FALSE(programs.empty());

    // The loaded path counts as loaded for a later output, and closing the
    // background-loaded output unloads it as any other.
    TSF2MIDIOut* second = fonts.CreateOutput(tMIDIOut::kKindUserSoundFont, kSmallFont);
    // Refused because the background load registered the path, just as an ordinary Open would.
    EXPECT_FALSE(second->Open());
    EXPECT_TRUE(out->Close());
    EXPECT_EQ(fonts.FontCount(), 0);
}

TEST(SoundFontFileDriver, WritesToTheNamedFile)
{
    const std::string path = ::testing::TempDir() + "cx_sf_render.wav";
    // Removes a file left by an earlier run, so the header read below can only come from this one.
    std::remove(path.c_str());
    tMIDIOutList outputs;
    tSoundFonts fonts{outputs, "", "file"};
    // The name has to be set before CreateSynth, since the file driver opens its file when it is
    // created.
    ASSERT_TRUE(fonts.SetAudioFileName(path));
    EXPECT_EQ(fonts.GetAudioFileName(), path);
    ASSERT_EQ(fonts.CreateSynth(), 0);
    ASSERT_TRUE(fonts.HasAudioDriver());
    // Deleting the synthesizer ends the driver and closes the file, so the header can be read back
    // afterwards.
    fonts.DeleteSynth();
    std::ifstream written(path, std::ios::binary);
    // Zeroed, so a missing or too short file fails the comparison instead of matching stray bytes.
    char tag[4] = {};
    written.read(tag, sizeof tag);
    EXPECT_EQ(std::string(tag, sizeof tag), "RIFF");   // the type follows the ".wav" ending
    std::remove(path.c_str());
}

// The system's SoundFont folders for one test: its own, never the machine's.
class ScopedSoundFontFolders {
public:
    // The initializer copies the current list before the body overwrites it through the returned
    // reference.
    explicit ScopedSoundFontFolders(std::vector<std::string> folders) : m_saved(Midi::SystemSoundFontFolders())
    {
        Midi::SystemSoundFontFolders() = std::move(folders);
    }
    // Puts the saved list back even when an assertion leaves the test early.
    ~ScopedSoundFontFolders() { Midi::SystemSoundFontFolders() = m_saved; }

private:
    std::vector<std::string> m_saved;
};

TEST(SoundFontSearch, GmNameIsTriedInBothFoldersFirst)
{
    // With no system folders, only res and data can supply a font.
    const ScopedSoundFontFolders none({});
    const std::string root = ::testing::TempDir() + "cx_sf_search/";
    const std::string res = root + "res/", data = root + "data/";
    // Parents come before children because mkdir creates one level at a time. Folders left from an
    // earlier run make it fail harmlessly, so its result is not checked.
    for (const std::string& d : {root, res, data, res + "Soundfonts/", data + "Soundfonts/"})
        ::mkdir(d.c_str(), 0777);
    auto touch = [](const std::string& p) { std::ofstream(p) << "x"; };
    // The two names are placed crosswise: the GM name lies in data, the other in res. Finding the
    // one in data shows that the better name outranks the order of folders.
    touch(res + "Soundfonts/FluidR3 Cantorix.sf2");
    touch(data + "Soundfonts/FluidR3 GM Cantorix.sf2");
    auto found = Midi::FindDefaultSoundFont(res, data);
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.folder, data + "Soundfonts/");
    EXPECT_EQ(Midi::DefaultSoundFontName(), "FluidR3 GM Cantorix");
    std::remove((data + "Soundfonts/FluidR3 GM Cantorix.sf2").c_str());
    std::remove((res + "Soundfonts/FluidR3 Cantorix.sf2").c_str());
    // Searching again also updates the default name: with nothing found, it goes back to the name
    // without GM.
    found = Midi::FindDefaultSoundFont(res, data);
    EXPECT_FALSE(found.found);
    EXPECT_EQ(Midi::DefaultSoundFontName(), "FluidR3 Cantorix");
}

TEST(SoundFontSearch, SystemFontsComeAfterTheOwnByDebiansNames)
{
    const std::string root = ::testing::TempDir() + "cx_sf_system/";
    const std::string res = root + "res/", data = root + "data/", first = root + "sf2/", second = root + "soundfonts/";
    for (const std::string& d : {root, res, data, res + "Soundfonts/", first, second})
        ::mkdir(d.c_str(), 0777);
    // The order counts: first is searched before second for any given name.
    const ScopedSoundFontFolders folders({first, second});
    auto touch = [](const std::string& p) { std::ofstream(p) << "x"; };
    struct Case {
        std::vector<std::string> files;
        std::string chosen;   // empty: none found
        const char* name;
    };
    // Whichever system font is chosen, the default name is the GM one. In the second row
    // FluidR3_GM wins from the later folder over TimGM6mb in the earlier one; in the fourth, the
    // program's own font beats both. The last row finds nothing, as GeneralUser is not a name
    // searched for and timgm6mb differs in case.
    const Case cases[] = {
        {{second + "TimGM6mb.sf2"}, second + "TimGM6mb.sf2", "FluidR3 GM Cantorix"},
        // Every folder is searched for a name before the next name is tried.
        {{first + "TimGM6mb.sf2", second + "FluidR3_GM.sf2"}, second + "FluidR3_GM.sf2", "FluidR3 GM Cantorix"},
        {{first + "TimGM6mb.sf2", first + "default-GM.sf2"}, first + "default-GM.sf2", "FluidR3 GM Cantorix"},
        {{second + "FluidR3_GM.sf2", res + "Soundfonts/FluidR3 Cantorix.sf2"}, res + "Soundfonts/FluidR3 Cantorix.sf2",
         "FluidR3 Cantorix"},
        {{first + "GeneralUser.sf2", second + "timgm6mb.sf2"}, "", "FluidR3 Cantorix"},
    };
    for (const Case& c : cases) {
        for (const std::string& f : c.files)
            touch(f);
        const Midi::tDefaultFont found = Midi::FindDefaultSoundFont(res, data);
        EXPECT_EQ(found.found, !c.chosen.empty()) << c.chosen;
        EXPECT_EQ(found.path, c.chosen);
        EXPECT_EQ(Midi::DefaultSoundFontName(), c.name) << c.chosen;
        // Clears the row's files, or the next row would find them as well.
        for (const std::string& f : c.files)
            std::remove(f.c_str());
    }
}

TEST(SoundFontSearch, SystemFoldersFollowXdgDataDirs)
{
    const std::vector<std::string> fixed = {"/usr/share/sounds/sf2/", "/usr/share/soundfonts/"};
    struct Case {
        const char* dirs;
        std::vector<std::string> more;
    };
    // Unset and empty both fall back to /usr/local/share. In the third row /opt/a gains its slash
    // and /opt/b/ does not get a second one, /usr/share/ adds nothing because its folder is
    // already in the fixed list, and the relative and empty entries are dropped.
    const Case cases[] = {
        {nullptr, {"/usr/local/share/sounds/sf2/"}},
        {"", {"/usr/local/share/sounds/sf2/"}},
        {"/opt/a:/usr/share/:relative::/opt/b/", {"/opt/a/sounds/sf2/", "/opt/b/sounds/sf2/"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> expected = fixed;
        expected.insert(expected.end(), c.more.begin(), c.more.end());
        // Streaming a null character pointer is not allowed, hence the substitute text for the
        // unset row.
        EXPECT_EQ(Midi::SoundFontFoldersFor(c.dirs), expected) << (c.dirs ? c.dirs : "unset");
    }
}

TEST(SoundFontStart, AFontOnlyInASystemFolderBecomesTheDefaultOutput)
{
    if (!Exists(kSmallFont))
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    RecordingSleeper sleeper;
    ScopedSleeper scopedSleeper(sleeper);
    // No destination is added, so the single output counted below can only be the font.
    MidiPorts::LoopbackBackend ports;
    MidiPorts::ScopedMidiBackend scopedPorts(ports);
    const std::string root = ::testing::TempDir() + "cx_sf_start_system/";
    const std::string sf2 = root + "sf2/";
    for (const std::string& d : {root, sf2})
        ::mkdir(d.c_str(), 0777);
    const std::string link = sf2 + "TimGM6mb.sf2";
    // symlink fails when the name already exists, so a link left by an interrupted run has to go
    // first.
    std::remove(link.c_str());
    ASSERT_EQ(::symlink(kSmallFont, link.c_str()), 0);
    const ScopedSoundFontFolders folders({sf2});
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost dialogs(host);
    // The res and data folders are never created here, which leaves the system folder as the only
    // source of a font.
    Midi::StartMidi("", root + "res/", root + "data/", tSoundFonts::kNoAudioDriver);
    ASSERT_NE(MIDIOutList(), nullptr);
    ASSERT_EQ(MIDIOutList()->Count(), 1);
    auto* def = dynamic_cast<TSF2MIDIOut*>(MIDIOutList()->Device(0));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->Name(), "FluidR3 GM Cantorix");   // the settings and the wizard know it by this name
    EXPECT_EQ(def->Kind(), tMIDIOut::kKindDefaultSoundFont);
    EXPECT_TRUE(def->IsOpen());
    def->SelectProgram(0, 0, 0);
    EXPECT_EQ(def->NoteOn(0, 60, 100), 0);
    EXPECT_GT(Peak(SoundFonts()->Synth(), 4096), 500);
    Midi::TellWhenNoOutput();
    EXPECT_TRUE(host.boxes.empty());
    Midi::ShutdownMidi();
    // The flag is process-wide and returned by reference; clearing it keeps this start-up from
    // affecting later tests.
    Midi::MIDIInputMuted() = false;
    std::remove(link.c_str());
}

TEST(SoundFontStart, NoOutputAtAllIsSaidOnce)
{
    RecordingSleeper sleeper;
    ScopedSleeper scopedSleeper(sleeper);
    const std::string root = ::testing::TempDir() + "cx_sf_start_none/";
    ::mkdir(root.c_str(), 0777);
    // The folder exists but is empty, so the search finds nothing on any machine.
    const ScopedSoundFontFolders folders({root});
    LangTexts::ScopedLangTexts texts;
    texts.Texts().Set(Midi::kTxtNoMidiOutput, "No sound output: install a SoundFont.");
    // Without a port, two calls to TellWhenNoOutput must give one box; with a port there is an
    // output, so neither call may give one.
    for (const bool withPort : {false, true}) {
        SCOPED_TRACE(withPort);
        MidiPorts::LoopbackBackend ports;
        if (withPort)
            ports.AddDestination("Port");
        MidiPorts::ScopedMidiBackend scopedPorts(ports);
        FakeDialogHost host;
        const DialogHelpers::ScopedDialogHost dialogs(host);
        Midi::StartMidi("", root + "res/", root + "data/", tSoundFonts::kNoAudioDriver);
        ASSERT_NE(MIDIOutList(), nullptr);
        EXPECT_EQ(MIDIOutList()->Count(), withPort ? 1 : 0);
        EXPECT_TRUE(host.boxes.empty()) << "said once the user's language is loaded";
        Midi::TellWhenNoOutput();
        Midi::TellWhenNoOutput();
        ASSERT_EQ(host.boxes.size(), withPort ? 0u : 1u);
        if (!withPort)
            EXPECT_EQ(host.boxes[0].message, "No sound output: install a SoundFont.");
        Midi::ShutdownMidi();
        Midi::MIDIInputMuted() = false;
    }
}

TEST(SoundFontStart, DefaultFontOpensFirstAndNotEnabled)
{
    const ScopedSoundFontFolders none({});
    if (!Exists(kSmallFont))
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    RecordingSleeper sleeper;
    ScopedSleeper scopedSleeper(sleeper);
    MidiPorts::LoopbackBackend ports;
    // With a port present the list holds two outputs, and finding the font at index 0 shows that
    // it comes first.
    ports.AddDestination("Port");
    MidiPorts::ScopedMidiBackend scopedPorts(ports);
    const std::string res = ::testing::TempDir() + "cx_sf_start/";
    ::mkdir(res.c_str(), 0777);
    ::mkdir((res + "Soundfonts/").c_str(), 0777);
    // The link bears the name the search looks for but leads to the real font, so the output can
    // actually sound.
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
    // With nothing selected, GetOutput(0) must fall back to the default font's output.
    MIDIOutList()->SelectPitchOutput(nullptr);
    EXPECT_EQ(MIDIOutList()->GetOutput(0), def);
    Midi::ShutdownMidi();
    EXPECT_EQ(MIDIOutList(), nullptr);
    Midi::MIDIInputMuted() = false;
    std::remove(link.c_str());
}

namespace {

// Polls for up to 2000 * 5 ms, about ten seconds, and returns as soon as the condition holds. The
// condition is evaluated once more at the end, so it must be repeatable; a change during the last
// sleep still counts.
template <typename Pred>
bool WaitLong(Pred pred)
{
    for (int i = 0; i < 2000 && !pred(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return pred();
}

}  // namespace

// With a JACK server the synthesizer sounds through the program's own JACK
// client, beside the sound output, and adds no client of FluidSynth's own.
// While no voice sounds (after the release and the reverb's tail) it is not
// rendered, so the client's ports carry exact silence; a later note sounds
// again at once.
TEST(SoundFontJack, SynthesizerSoundsThroughTheProgramsClientAndRestsWhileSilent)
{
    if (!JackServer::Installed() || !Exists(kSmallFont))
        GTEST_SKIP() << "jackd or timgm6mb-soundfont is not installed";
    JackServer server;
    ASSERT_TRUE(server.Ready());
    Jack::Forget();
    ASSERT_NE(Jack::Client(), nullptr);
    {
        tMIDIOutList outputs;
        // No driver is named here, unlike in the other tests, so the candidate list decides and
        // must begin with jack.
        tSoundFonts fonts(outputs, "");
        ASSERT_FALSE(fonts.AudioDriverCandidates().empty());
        EXPECT_EQ(fonts.AudioDriverCandidates().front(), "jack");
        ASSERT_EQ(fonts.CreateSynth(), 0);
        EXPECT_EQ(fonts.OpenedAudioDriver(), "jack");
        EXPECT_TRUE(fonts.HasAudioDriver());
        TSF2MIDIOut* out = fonts.CreateOutput(tMIDIOut::kKindUserSoundFont, kSmallFont);
        ASSERT_TRUE(out->Open());
        out->SelectProgram(0, 0, 0);

        auto listener = Jack::tClient::Open("cxlisten");
        ASSERT_NE(listener, nullptr);
        // Atomic because the capture callback runs on a JACK thread while the test polls from its
        // own.
        std::atomic<float> peak{0.0f};
        std::atomic<int> silentCycles{0};
        const int capture = listener->AddCapture({"Cantorix:out_1"}, [&](const float* const* ch, int, int frames) {
            float block = 0.0f;
            for (int f = 0; f < frames; ++f)
                block = std::max(block, std::fabs(ch[0][f]));
            if (block > peak)
                peak = block;
            // Counts silent cycles in a row: a single sample other than zero starts the count
            // again. Exact equality with zero is intended, as a faint reverb tail must not pass
            // for rest.
            silentCycles = block == 0.0f ? silentCycles + 1 : 0;
        });
        ASSERT_GT(capture, 0);

        EXPECT_EQ(out->NoteOn(0, 60, 100), 0);
        EXPECT_TRUE(WaitLong([&] { return peak > 0.01f; })) << peak.load();
        // Waiting for more than 90 silent cycles means, at 256 frames and 44100 Hz for instance,
        // 91 * 256 / 44100, or about 0.53 seconds.
        EXPECT_EQ(out->NoteOff(0, 60), 0);
        // Half a second of exact zeros, within the release and tail.
        EXPECT_TRUE(WaitLong([&] { return silentCycles > 90; }));
        // Cleared only after the silence, so what is left of the first note cannot satisfy the
        // wait for the second.
        peak = 0.0f;
        EXPECT_EQ(out->NoteOn(0, 64, 100), 0);
        EXPECT_TRUE(WaitLong([&] { return peak > 0.01f; })) << peak.load();
        EXPECT_EQ(out->NoteOff(0, 64), 0);
        // The callback refers to peak and silentCycles, which were declared after listener and
        // would be destroyed before it. Ending the listener here stops the callback while both
        // still exist.
        listener.reset();
        fonts.DeleteSynth();
        EXPECT_FALSE(fonts.HasAudioDriver());
    }
    // Comes after the inner block, when the synthesizer and outputs that used the client are gone.
    Jack::Forget();
}
