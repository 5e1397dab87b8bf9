/*
 * Checks how MIDI and profile code reaches the program's outputs through installed services. A
 * tMusicServices object, or InstallMusicServices for the program-wide objects, connects the output
 * list, the audio output and the profile list; program changes, silencing and sound caching then
 * find their target at the time of the call. Loopback ports record the bytes sent, so the tests
 * compare messages without hardware. The installed services are shared by the process, so each
 * test ends with them uninstalled.
 */
#include "audio/musicbridge.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "audio/wavfile.h"
#include "core/globaltexts.h"
#include "core/tests/fake_dialog_host.h"
#include "platform/audiodevice.h"
#include "platform/clock.h"
#include "platform/midiports.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Members are built top to bottom and destroyed in reverse, so the scoped replacements must stay
// above the outputs and audio objects that use them, and each backend must outlive its scope.
struct MusicBridgeTest : ::testing::Test {
    MidiPorts::LoopbackBackend ports;
    MidiPorts::ScopedMidiBackend scopedPorts{ports};
    AudioDevice::NullBackend audioBackend;
    AudioDevice::ScopedAudioBackend scopedAudio{audioBackend};
    RecordingSleeper sleeper;
    ScopedSleeper scopedSleeper{sleeper};
    FakeDialogHost dialogs;
    DialogHelpers::ScopedDialogHost scopedDialogs{dialogs};
    tMIDIOutList outputs;
    tCXProfiles profiles;
    std::unique_ptr<tCXAudioOutput> audio = tCXAudioOutput::Create();
    int first = ports.AddDestination("First synth");
    int second = ports.AddDestination("Second synth");

    // The member initialisers have added both destinations by now, so the list holds them as
    // Device(0) and Device(1).
    void SetUp() override { outputs.AddHardwareOutputs(); }
    // The clap file name is shared by the process; clearing it keeps one test's path out of the
    // next.
    void TearDown() override { Audio::RhythmSoundFileName().clear(); }
};

}  // namespace

TEST_F(MusicBridgeTest, ProfilesReachTheOutputSelectedAtTheCall)
{
    Audio::tMusicServices services(&outputs, audio.get(), &profiles);
    tCXProfile piano(spPiano, PlaybackSettingsRecord{3, 24, 90, 60, 0});
    // The marker entry shows that ListPrograms leaves the vector alone while no output is
    // selected.
    std::vector<std::string> names = {"untouched"};

    // The list exists but nothing is selected yet.
    piano.SendProgramChange();
    piano.ListPrograms(names);
    EXPECT_EQ(names, (std::vector<std::string>{"untouched"}));

    outputs.SelectPitchOutput(outputs.Device(0));
    // Drops anything sent earlier, so the record holds just the message under test: 0xC3 is a
    // program change (0xC0) on channel 3, then program 24.
    ports.ClearReceived();
    piano.SendProgramChange();
    EXPECT_EQ(ports.Received(first), (std::vector<Bytes>{{0xC3, 24}}));
    piano.ListPrograms(names);
    ASSERT_EQ(names.size(), 128u);
    EXPECT_EQ(names[0], GlobalTexts::InstrumentName(0));
    piano.Bank = 128;
    piano.ListPrograms(names);
    EXPECT_EQ(names, (std::vector<std::string>{"0 - Standard"}));

    // A new selection is followed without reinstalling; the old output hears nothing.
    outputs.SelectPitchOutput(outputs.Device(1));
    ports.ClearReceived();
    piano.SendProgramChange();
    EXPECT_TRUE(ports.Received(first).empty());
    EXPECT_EQ(ports.Received(second), (std::vector<Bytes>{{0xC3, 24}}));

    // Once the selected output leaves the list there is no pitch output.
    outputs.RemoveDevice(outputs.Device(1));
    EXPECT_EQ(MidiServices::SelectedPitchOutput(), nullptr);
}

TEST_F(MusicBridgeTest, ClosedPitchOutputGetsNoProgramChange)
{
    Audio::tMusicServices services(&outputs, audio.get(), &profiles);
    outputs.SelectPitchOutput(outputs.Device(0));
    // The closed device stays selected, so the send has to look at its open state as well.
    outputs.Device(0)->Close();
    ports.ClearReceived();
    tCXProfile piano(spPiano, PlaybackSettingsRecord{0, 5, 90, 60, 0});
    piano.SendProgramChange();
    EXPECT_TRUE(ports.Received(first).empty());
}

TEST_F(MusicBridgeTest, SoundCacheKeepsTheClapSampleOfTheAudioOutput)
{
    const std::string path = ::testing::TempDir() + "cx_bridge_clap.wav";
    tSoundObject clap;
    clap.channels = {{100, -100}};
    tMemoryStream file;
    ASSERT_TRUE(WavFile::WriteWav(file, clap));
    ASSERT_TRUE(file.SaveToFile(path));
    {
        Audio::tMusicServices services(&outputs, audio.get(), &profiles);
        MidiServices::ISoundCache* cache = MidiServices::SoundCache();
        ASSERT_NE(cache, nullptr);
        cache->SetClapSoundFileName(path);
        EXPECT_EQ(Audio::RhythmSoundFileName(), path);
        EXPECT_TRUE(cache->CacheSound(path));
        // Caching the same path again succeeds without a second entry.
        EXPECT_TRUE(cache->CacheSound(path));
        EXPECT_EQ(audio->CacheCount(), 1u);
        EXPECT_FALSE(cache->CacheSound(path + ".missing"));
        EXPECT_EQ(audio->CacheCount(), 1u);
    }
    // Following the program's output, of which there is none here.
    ASSERT_EQ(AudioOutput(), nullptr);
    // Built without an output, this cache looks up the program's own, so it fails although the
    // file still exists.
    Audio::tAudioSoundCache programCache;
    EXPECT_FALSE(programCache.CacheSound(path));
    std::remove(path.c_str());
}

TEST_F(MusicBridgeTest, ProfileChannelsLeaveOutTheChordProfile)
{
    for (int i = 0; i < profiles.Count(); ++i)
        profiles.GetProfile(i)->Channel = 0;
    struct Case {
        const char* what;
        tCXProfile* profile;
        std::int16_t channel;
        std::uint16_t expected;
    };
    const Case cases[] = {
        {"chords only", profiles.ChordsProfile, 3, 0x0001},
        {"clap", profiles.ClapProfile, 9, 0x0201},
        {"sustained clap, not the alternative", profiles.SustainedClapProfile, 12, 0x1201},
        {"damaged channel ignored", profiles.MetronomeProfile, 16, 0x1201},
        {"negative channel ignored", profiles.MetronomeBeatProfile, -1, 0x1201},
        {"custom string instrument", profiles.CustomStringInstrument, 15, 0x9201},
    };
    // The rows build on each other because earlier channels stay set: clap on 9 adds 0x0200 to
    // 0x0001, sustained clap on 12 adds 0x1000, and the string instrument on 15 adds 0x8000,
    // giving 0x9201. Counting the chord profile would have added 0x0008.
    for (const auto& c : cases) {
        ASSERT_NE(c.profile, nullptr) << c.what;
        c.profile->Channel = c.channel;
        EXPECT_EQ(Audio::ProfileChannelSet(profiles), c.expected) << c.what;
    }
    // The note-length evaluation makes the sustained clap the alternative profile.
    profiles.ClapProfile->Channel = 0;
    profiles.SustainedClapProfile->Channel = 0;
    // Set before GetAlternativeProfile is called, since it decides which profile that returns.
    // Channels 0, 7 and the string instrument's 15 make 0x0001 + 0x0080 + 0x8000 = 0x8081.
    profiles.EvaluateNoteLength = true;
    profiles.GetAlternativeProfile()->Channel = 7;
    EXPECT_EQ(Audio::ProfileChannelSet(profiles), 0x8081);
}

TEST_F(MusicBridgeTest, SilencingCoversTheInstalledProfileChannelsUntilUninstalled)
{
    for (int i = 0; i < profiles.Count(); ++i)
        profiles.GetProfile(i)->Channel = 0;
    profiles.PianoProfile->Channel = 4;
    outputs.SetSendNoteOff(true);
    outputs.SelectPitchOutput(outputs.Device(0));
    // Returns the channels silenced by one AllNotesOff, in sending order. Counting just the
    // note-offs for note 0 gives one entry per channel: status 0x84 yields 4.
    auto noteOffs = [&] {
        ports.ClearReceived();
        outputs.AllNotesOff();
        std::vector<int> channels;
        for (const Bytes& message : ports.Received(first))
            if ((message[0] & 0xF0) == 0x80 && message[1] == 0)
                channels.push_back(message[0] & 0x0F);
        return channels;
    };
    MidiServices::ScopedServices outer(nullptr, nullptr);
    {
        Audio::tMusicServices services(&outputs, audio.get(), &profiles);
        EXPECT_EQ(noteOffs(), (std::vector<int>{0, 4}));
        profiles.PianoProfile->Channel = 6;   // read at each silencing
        EXPECT_EQ(noteOffs(), (std::vector<int>{0, 6}));
    }
    // The output is still selected and note-offs are still on; the channels are gone because they
    // came from the services.
    EXPECT_TRUE(noteOffs().empty());
    EXPECT_EQ(MidiServices::OutputSelection(), nullptr);
    EXPECT_EQ(MidiServices::SoundCache(), nullptr);
}

TEST_F(MusicBridgeTest, ProgramServicesFollowTheProgramObjects)
{
    Audio::InstallMusicServices();
    Audio::InstallMusicServices();   // a second install replaces the first
    ASSERT_NE(MidiServices::OutputSelection(), nullptr);
    // No output list, audio output or profile list exists outside start-up.
    EXPECT_EQ(MidiServices::SelectedPitchOutput(), nullptr);
    EXPECT_FALSE(MidiServices::SoundCache()->CacheSound("/nonexistent.wav"));
    EXPECT_EQ(Midi::ProfileChannels(), 0);
    ProfilesUnit::SetProfiles(&profiles);
    EXPECT_NE(Midi::ProfileChannels(), 0);
    // The fixture destroys its profiles after the test, so the program-wide pointer must be taken
    // back first.
    ProfilesUnit::SetProfiles(nullptr);
    Audio::UninstallMusicServices();
    EXPECT_EQ(MidiServices::OutputSelection(), nullptr);
    EXPECT_EQ(MidiServices::SoundCache(), nullptr);
}
