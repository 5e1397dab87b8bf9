// The live devices of the program settings dialog on a real FluidSynth
// without an audio driver and on loopback MIDI ports: SoundFonts, banks and
// drum kits, the built-in font's defaults, hold-to-play, the stored device
// names and the rhythm synchronisation test.

#include "setup/programsettingsdlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "audio/audioinput.h"
#include "audio/audiooutput.h"
#include "audio/midiin.h"
#include "audio/midiplayer.h"
#include "audio/soundfont.h"
#include "core/datafolder.h"
#include "core/settingsaccess.h"
#include "music/profiles.h"
#include "platform/clock.h"
#include "platform/langtexts.h"
#include "platform/messages.h"
#include "platform/midiports.h"
#include "core/timerthread.h"

namespace {

// Tests that need real banks and presets load this installed font and skip themselves when it is
// absent; the others get by with the loopback port alone.
const char* kSmallFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Picks the three-byte messages of one kind out of what a port received. Only the upper half of
// the status byte is compared, so 0x90 finds note-ons on every channel and callers check the
// channel themselves.
std::vector<std::vector<std::uint8_t>> Notes(const MidiPorts::LoopbackBackend& ports, int dest, int status)
{
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& bytes : ports.Received(dest))
        if (bytes.size() == 3 && (bytes[0] & 0xF0) == status)
            out.push_back(bytes);
    return out;
}

// Offers two fixed devices and plays nothing, so tests can look at the chosen device, the volume
// and the playlist without sound hardware. The ids 1 and 2 differ from the list positions 0 and 1,
// which shows up any mix-up of the two.
class FakeAudioOut final : public tAudioOutputApi {
public:
    void Start() override {}
    void Stop() override {}
    void ListDevices(std::vector<tOutputDevice>& list) override { list = {{1, "Speakers"}, {2, "Headphones"}}; }
};

// The ids 5 and 6 are far from the list positions, so a test can tell that the dialog hands over a
// device id and not an index.
class FakeAudioIn final : public tAudioInputApi {
public:
    bool ProcessBuffer() override { return false; }
    bool SetDevice(int) override { return true; }
    void ListDevices(std::vector<tInputDevice>& list) override { list = {{5, "Microphone"}, {6, "Line in"}}; }

protected:
    void StartAudioInput() override {}
};

// Sets up one loopback port named "Synth" as the stored pitch and percussion device, with a manual
// clock, a message queue and a recording sleeper in place of the real ones. The dialog's file
// lists come from fixed services, so no test depends on the folders of the machine.
class ProgramSettingsDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        tProgramSettingsServices s;
        s.LanguageFiles = [] { return std::vector<std::string>{}; };
        s.WaveFiles = [] { return std::vector<std::string>{"TapClap.wav"}; };
        m_services = std::make_unique<ScopedProgramSettingsServices>(s);
        // The destination has to exist before the hardware outputs are added, because that step
        // builds the output list from the ports present at the time.
        dest = ports.AddDestination("Synth");
        outputs.AddHardwareOutputs();
        outputs.SelectPitchOutput(nullptr);
        outputs.SelectPercussionOutput(nullptr);
        Midi::PitchOutputDeviceName() = "Synth";
        Midi::PercussionOutputDeviceName() = "Synth";
    }
    void TearDown() override
    {
        // Stops playback and drops pending timer events while the player and its outputs still
        // exist; the members are destroyed only after this.
        player.Stop();
        ThreadTimer::ClearTimerEvents();
    }

    bool HaveFont() const { return Exists(kSmallFont); }

    // The order of the members matters. Each scoped object refers to the one declared before it,
    // and the fonts and the player refer to the output list; destruction runs in reverse, so what
    // is referred to outlives its users.
    MidiPorts::LoopbackBackend ports;
    MidiPorts::ScopedMidiBackend scopedPorts{ports};
    ManualClock clock{1000};
    ScopedClock scopedClock{clock};
    Messages::MessageQueue queue;
    Messages::ScopedMessagePoster poster{queue};
    RecordingSleeper sleeper;
    ScopedSleeper scopedSleeper{sleeper};
    int dest = 0;
    tMIDIOutList outputs;
    tSoundFonts fonts{outputs, "", tSoundFonts::kNoAudioDriver};
    tCXProfiles profiles;
    tCXMidiPlayer player{&profiles, &outputs};
    tProgramSettingsRec rec = BuiltInProgramSettings();
    std::unique_ptr<ScopedProgramSettingsServices> m_services;
};

TEST_F(ProgramSettingsDevices, SoundFontBanksDrumKitsAndRemoval)
{
    if (!HaveFont())
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    ASSERT_EQ(fonts.CreateSynth(), 0);
    bool playerSawRemoval = false;
    // This handler must be in place before the dialog attaches, since the dialog puts its own in
    // front and is expected to pass the call on and to restore this one when it is destroyed.
    outputs.OnDeviceRemoved = [&](tMIDIOutList&, tMIDIOut&) { playerSawRemoval = true; };
    {
        tProgramSettings dialog(profiles);
        dialog.AttachDevices({&outputs, nullptr, &fonts, &player});
        dialog.LoadSettings(rec);
        dialog.FormShow();
        ASSERT_TRUE(dialog.AddSoundFont(kSmallFont));
        ASSERT_EQ(dialog.SoundFontList().size(), 1u);
        EXPECT_EQ(dialog.PitchOutputs().back().first, "TimGM6mb");
        EXPECT_TRUE(dialog.SoundFontRemoveEnabled());

        // A newly added font goes to the end of the output list, so the last index selects it. The
        // index is taken once and used for both outputs, which makes the later removal hit both at
        // the same time.
        const int font = static_cast<int>(dialog.PitchOutputs().size()) - 1;
        dialog.ChoosePitchOutput(font);
        dialog.SetPercussionSameAsPitch(false);
        dialog.ChoosePercussionOutput(font);
        EXPECT_EQ(outputs.GetOutput(0)->Name(), "TimGM6mb");
        EXPECT_TRUE(dialog.PitchBanksShown());
        const std::vector<std::string> banks = dialog.Row(kRowPiano).Banks;
        EXPECT_EQ(banks, (std::vector<std::string>{"0", "128"}));

        // Channel 10 is the drum channel: bank 128 and its kits; back to 0 after.
        dialog.ChooseChannel(kRowRhythmSust, 9);
        EXPECT_EQ(dialog.RowBank(kRowRhythmSust), 128);
        EXPECT_EQ(dialog.Row(kRowRhythmSust).Programs.size(), 8u);
        dialog.ChooseChannel(kRowRhythmSust, 2);
        EXPECT_EQ(dialog.RowBank(kRowRhythmSust), 0);
        EXPECT_GT(dialog.Row(kRowRhythmSust).Programs.size(), 100u);

        // The removed font was both outputs: both lists fall back to entry 0.
        dialog.RemoveSoundFont();
        EXPECT_TRUE(playerSawRemoval);   // the earlier handler still runs
        EXPECT_TRUE(dialog.SoundFontList().empty());
        EXPECT_EQ(dialog.PitchIndex(), 0);
        EXPECT_EQ(dialog.PercussionIndex(), 0);
        // Output 0 is the pitch output and output 1 the percussion output. The live outputs are
        // compared with the lists, so a dialog that only reset its indexes would not pass.
        EXPECT_EQ(outputs.GetOutput(0), dialog.PitchOutputs()[0].second);
        EXPECT_EQ(outputs.GetOutput(1), dialog.PercussionOutputs()[0].second);
    }
    // The dialog gave the list's handler back.
    playerSawRemoval = false;
    // A second font output is created and removed after the dialog is gone, to show that the
    // handler set at the start is called again.
    TSF2MIDIOut* again = fonts.CreateOutput(tMIDIOut::kKindUserSoundFont, kSmallFont);
    outputs.RemoveDevice(again);
    EXPECT_TRUE(playerSawRemoval);
}

TEST_F(ProgramSettingsDevices, StoresTheFirstFourUserSoundFontsWithFlagsAndVolumes)
{
    if (!HaveFont())
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    ASSERT_EQ(fonts.CreateSynth(), 0);
    tProgramSettings dialog(profiles);
    dialog.AttachDevices({&outputs, nullptr, &fonts, &player});
    dialog.LoadSettings(rec);
    dialog.FormShow();
    // Five links to one font stand in for five different files. The record has four slots, so the
    // fifth font is loaded in the dialog but has no place when the settings are stored.
    const std::string dir = ::testing::TempDir() + "cx_psd_five/";
    ::mkdir(dir.c_str(), 0777);
    std::vector<std::string> files;
    for (int i = 0; i < 5; ++i) {
        files.push_back(dir + "Font" + std::to_string(i) + ".sf2");
        // A link left by an earlier run would make symlink fail, so it is removed first. The
        // result is ignored, as the file is normally not there.
        std::remove(files.back().c_str());
        ASSERT_EQ(::symlink(kSmallFont, files.back().c_str()), 0);
        ASSERT_TRUE(dialog.AddSoundFont(files.back()));
    }
    // Toggling acts on the selected entry, so the second font is chosen first. Slot 1 then stores
    // 0, while its neighbours keep 1.
    dialog.ChooseSoundFont(1);
    dialog.ToggleSoundFont();
    tProgramSettingsRec out = rec;
    dialog.StoreSettings(out);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(DataAxs::GetSettingsFileName(out.DeviceBlock(), slot), files[static_cast<std::size_t>(slot)]) << slot;
    // Only the toggled second font changed its flag.
    EXPECT_EQ(out.Byte(kPsSoundFontEnabled + 0), 1);
    EXPECT_EQ(out.Byte(kPsSoundFontEnabled + 1), 0);
    EXPECT_EQ(out.Byte(kPsSoundFontEnabled + 2), 1);
    EXPECT_EQ(out.Byte(kPsSoundFontVolume), outputs.Device(1)->Volume());
    for (const std::string& file : files)
        std::remove(file.c_str());
}

// The alternative defaults belong to the non-GM built-in font only.
TEST_F(ProgramSettingsDevices, OnlyAFontNamedFluidR3CantorixLoadsTheAlternativeDefaults)
{
    if (!HaveFont())
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    ASSERT_EQ(fonts.CreateSynth(), 0);
    const std::string dir = ::testing::TempDir() + "cx_psd_fonts/";
    ::mkdir(dir.c_str(), 0777);
    struct Case {
        const char* file;
        bool alternative;
    };
    // All three names link to the same font data, so the name alone can make the difference. The
    // second differs from the first only by the added GM, which is enough to keep the defaults
    // away.
    const Case cases[] = {{"FluidR3 Cantorix.sf2", true}, {"FluidR3 GM Cantorix.sf2", false}, {"Other.sf2", false}};
    // Builds the expected values by loading the alternative defaults into a record of its own, so
    // the test follows the defaults if they change.
    tProgramSettingsRec preset1 = [] {
        tProgramSettingsRec r = BuiltInProgramSettings();
        DataAxs::LoadSettingsDefaultsBlock(r.DeviceBlock(), true);
        return r;
    }();
    const PlaybackSettingsRecord guitarBlock = ReadPlaybackSettings(preset1.DeviceBlock().subspan(kDbInstrumentPart + 10));
    for (const Case& c : cases) {
        const std::string link = dir + c.file;
        std::remove(link.c_str());
        ASSERT_EQ(::symlink(kSmallFont, link.c_str()), 0);
        tProgramSettings dialog(profiles);
        dialog.AttachDevices({&outputs, nullptr, &fonts, &player});
        dialog.LoadSettings(rec);
        dialog.FormShow();
        // A row away from the defaults shows whether they were taken.
        dialog.ChooseChannel(kRowGuitar, 5);
        // Remembered before the font is chosen, because this row must keep its channel even when
        // the alternative defaults are taken for the others.
        const int sustChannel = dialog.RowChannel(kRowRhythmSust);
        ASSERT_TRUE(dialog.AddSoundFont(link));
        dialog.ChoosePitchOutput(static_cast<int>(dialog.PitchOutputs().size()) - 1);
        const tInstrumentRow& guitar = dialog.Row(kRowGuitar);
        const std::string preset = guitar.ProgramIndex >= 0 ? guitar.Programs[static_cast<std::size_t>(guitar.ProgramIndex)].text : "";
        // Printed for the reader of the log only; nothing is checked here. The max keeps a row
        // without a selection, index -1, from reading before the start of the list.
        std::cout << c.file << ": piano \"" << dialog.Row(kRowPiano).Programs[static_cast<std::size_t>(std::max(0, dialog.Row(kRowPiano).ProgramIndex))].text
                  << "\", guitar \"" << preset << "\"\n";
        // Tests both directions in one line: the guitar channel must equal the default for the
        // first name and must differ from it for the other two. This works because channel 5, set
        // above, is not the default channel.
        EXPECT_EQ(dialog.RowChannel(kRowGuitar) == guitarBlock.Channel, c.alternative) << c.file;
        EXPECT_EQ(dialog.RowChannel(kRowRhythmSust), sustChannel) << c.file;   // left as it was
        // The output list belongs to the fixture and outlives the dialog, so the font is taken out
        // again before the next case adds its own.
        dialog.RemoveSoundFont();
        std::remove(link.c_str());
    }
}

TEST_F(ProgramSettingsDevices, HoldToPlaySendsNoteOnWhilePressedAndNoteOffOnRelease)
{
    tProgramSettings dialog(profiles);
    dialog.AttachDevices({&outputs, nullptr, nullptr, &player});
    dialog.LoadSettings(rec);
    dialog.FormShow();
    ASSERT_EQ(dialog.PitchOutputs().at(static_cast<std::size_t>(dialog.PitchIndex())).first, "Synth");
    // Drops whatever loading and showing the dialog has sent, so the counts below cover the key
    // press alone.
    ports.ClearReceived();
    dialog.PlayDown(kRowPiano);
    const auto on = Notes(ports, dest, 0x90);
    ASSERT_EQ(on.size(), 1u);
    // The demo key depends on the light guitar setting: 72 when it is on, otherwise middle C, 60.
    EXPECT_EQ(on[0][1], dialog.GuitarLight() ? 72 : 60);
    EXPECT_TRUE(Notes(ports, dest, 0x80).empty());
    dialog.PlayUp(kRowPiano);
    const auto off = Notes(ports, dest, 0x80);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0][1], on[0][1]);
    // The release must go to the same key and channel as the press, or the note would keep
    // sounding.
    EXPECT_EQ(off[0][0] & 0x0F, on[0][0] & 0x0F);
    // The rhythm row plays its tone.
    dialog.ChooseTone(kRowRhythm, 39);   // its demo sounds through the player
    // The player is stopped before the port is cleared; in the other order messages sent by the
    // stop would be counted with the press.
    player.Stop();
    ports.ClearReceived();
    dialog.PlayDown(kRowRhythm);
    ASSERT_EQ(Notes(ports, dest, 0x90).size(), 1u);
    EXPECT_EQ(Notes(ports, dest, 0x90)[0][1], 39);
}

// MIDI learn: a program change chooses in the instrument list that is the
// target, a key in the tone list; other messages and other lists stay.
TEST_F(ProgramSettingsDevices, MidiLearnChoosesInTheTargetListOnly)
{
    tProgramSettings dialog(profiles);
    dialog.AttachDevices({&outputs, nullptr, nullptr, &player});
    // Set before loading on purpose, so the check after LoadSettings proves that loading clears it
    // and not that it was never set.
    dialog.SetLearnTarget(kLearnPiano);
    dialog.LoadSettings(rec);
    EXPECT_EQ(dialog.LearnTarget(), kLearnNone) << "loading clears the target";
    dialog.FormShow();
    // Packs a message the way the dialog receives it, with the status in the lowest byte and the
    // data bytes above. Program 24 gives 0x18C3.
    const auto programChange = [](int program) { return 0xC3u | static_cast<std::uint32_t>(program) << 8; };
    const auto noteOn = [](int note, int velocity) {
        // Velocity sits in the third byte: note 38 at velocity 100 becomes 0x642690. With velocity
        // 0 the message counts as a release by MIDI convention, which one of the cases below
        // relies on.
        return 0x90u | static_cast<std::uint32_t>(note) << 8 | static_cast<std::uint32_t>(velocity) << 16;
    };
    struct Case {
        int target;
        std::uint32_t message;
        int pianoProgram, guitarProgram, rhythmTone, firstBeatTone;   // -1: as before
    };
    const Case cases[] = {
        {kLearnNone, programChange(24), -1, -1, -1, -1},
        {kLearnPiano, programChange(24), 24, -1, -1, -1},
        {kLearnPiano, noteOn(40, 90), -1, -1, -1, -1},
        {kLearnGuitar, programChange(30), -1, 30, -1, -1},
        {kLearnRhythmTone, noteOn(38, 100), -1, -1, 38, -1},
        {kLearnRhythmTone, noteOn(45, 0), -1, -1, -1, -1},   // a key let go
        {kLearnRhythmTone, programChange(7), -1, -1, -1, -1},
        {kLearnFirstBeatTone, noteOn(76, 64), -1, -1, -1, 76},
        {kLearnFirstBeatTone, 0x4030B0u, -1, -1, -1, -1},   // a controller
    };
    // The cases share one dialog, so every change stays for the next one. The values are therefore
    // read afresh each time, and -1 in the table means no change since the previous case, not
    // since the start.
    for (const Case& c : cases) {
        const int piano = dialog.RowProgram(kRowPiano);
        const int guitar = dialog.RowProgram(kRowGuitar);
        const int rhythm = dialog.RowTone(kRowRhythm);
        const int firstBeat = dialog.RowTone(kRowFirstBeat);
        dialog.SetLearnTarget(c.target);
        dialog.HandleMidiLearn(c.message);
        // A learnt choice may sound its demo through the player, so it is silenced before the next
        // case.
        player.Stop();
        const auto expect = [](int want, int before) { return want < 0 ? before : want; };
        EXPECT_EQ(dialog.RowProgram(kRowPiano), expect(c.pianoProgram, piano)) << std::hex << c.message;
        EXPECT_EQ(dialog.RowProgram(kRowGuitar), expect(c.guitarProgram, guitar)) << std::hex << c.message;
        EXPECT_EQ(dialog.RowTone(kRowRhythm), expect(c.rhythmTone, rhythm)) << std::hex << c.message;
        EXPECT_EQ(dialog.RowTone(kRowFirstBeat), expect(c.firstBeatTone, firstBeat)) << std::hex << c.message;
    }
    // What was learnt is stored with OK.
    tProgramSettingsRec out = rec;
    dialog.StoreSettings(out);
    // The last accepted messages win: program 24 for the piano and key 38 for the clap.
    // StoreSettings writes them into the profiles as well as filling the record.
    EXPECT_EQ(profiles.PianoProfile->Program, 24);
    EXPECT_EQ(profiles.ClapProfile->Note, 38);
}

// With no keyboard chosen yet the window shows the first input: that one
// is connected while the window is shown, so what it shows plays into it.
TEST_F(ProgramSettingsDevices, TheShownMidiInputIsConnectedWhileTheWindowShows)
{
    const int keys = ports.AddSource("Keys");
    tMIDIInList inputs;
    inputs.AddSources(nullptr);
    // The name is shared by the whole program, so it is emptied to get the state without a chosen
    // keyboard, and emptied again at the end so that other tests do not inherit "Keys".
    Midi::InputDeviceName().clear();
    tProgramSettings dialog(profiles);
    dialog.AttachDevices({&outputs, &inputs, nullptr, &player});
    dialog.LoadSettings(rec);
    EXPECT_EQ(ports.Listeners(keys), 0);
    dialog.FormShow();
    EXPECT_EQ(dialog.MidiInIndex(), 0);
    ASSERT_NE(inputs.ActiveInput(), nullptr);
    EXPECT_EQ(inputs.ActiveInput()->Name(), "Keys");
    // The listener count goes from 0 before FormShow to 1 after it, which shows that showing the
    // window opens the port and loading the settings does not.
    EXPECT_EQ(ports.Listeners(keys), 1);
    dialog.FormHide();
    tProgramSettingsRec out = rec;
    dialog.StoreSettings(out);
    EXPECT_EQ(Midi::InputDeviceName(), "Keys");
    Midi::InputDeviceName().clear();
}

TEST_F(ProgramSettingsDevices, RowsStoreChannelBankAndKeepTheProgramWithoutAChoice)
{
    // Program 5 is put in the profile beforehand so that it can be recognised afterwards. With
    // index -1 there is no choice to store: the channel and bank are replaced, but the 5 has to
    // survive.
    profiles.PianoProfile->Program = 5;
    tProgramSettings dialog(profiles);
    dialog.AttachDevices({&outputs, nullptr, nullptr, &player});
    dialog.LoadSettings(rec);
    dialog.FormShow();
    dialog.ChooseChannel(kRowPiano, 9);
    EXPECT_EQ(dialog.RowBank(kRowPiano), 128);
    dialog.Row(kRowPiano).ProgramIndex = -1;   // nothing selected
    dialog.SetRowVelocity(kRowRhythmSust, 77);
    tProgramSettingsRec out = rec;
    dialog.StoreSettings(out);
    EXPECT_EQ(profiles.PianoProfile->Program, 5);
    EXPECT_EQ(profiles.PianoProfile->Channel, 9);
    EXPECT_EQ(profiles.PianoProfile->Bank, 128);
    EXPECT_EQ(profiles.SustainedClapProfile->Velocity, 77);
    EXPECT_EQ(Midi::PitchOutputDeviceName(), "Synth");
}

TEST_F(ProgramSettingsDevices, SyncTestAdvancesOnEachBeatAndRestoresTheRhythmSound)
{
    profiles.EvaluateNoteLength = false;
    tProgramSettings dialog(profiles);
    dialog.AttachDevices({&outputs, nullptr, nullptr, &player});
    dialog.LoadSettings(rec);
    dialog.FormShow();
    // FormShow notes the player's current tag as the one to restore, so it is called a second time
    // after the tag is set to 3.
    player.SetPlayTag(3);
    dialog.FormShow();   // the tag to give back
    dialog.SetSyncDelay(200);
    EXPECT_FALSE(dialog.SyncSquare(20).Shown);   // idle: no square
    dialog.SyncBeginClick();
    EXPECT_TRUE(dialog.SyncRunning());
    // The test starts in the last of four phases, so the first beat leads to phase 0, the red one,
    // and the following beats to 1 and 2.
    EXPECT_EQ(dialog.SyncPhase(), 3);
    EXPECT_EQ(dialog.SyncSquare(20), (tProgramSettings::tSyncSquare{true, 98, 2, 126, 18, false}));
    EXPECT_FALSE(profiles.EvaluateNoteLength);
    // While the test runs the player carries the tag 254; the earlier tag comes back when the
    // window is hidden.
    EXPECT_EQ(player.PlayTag(), 254);
    const int before = player.BufferPlayer().TrackLength(0);
    EXPECT_EQ(before, 7 * player.BufferPlayer().Tempo());   // 500 ms, whatever the delay
    for (int beat = 1; beat <= 3; ++beat) {
        dialog.SyncTestBeat(0);
        EXPECT_EQ(dialog.SyncPhase(), (3 + beat) % 4);
        EXPECT_EQ(dialog.SyncSquare(20).Red, beat == 1) << beat;   // phase 0 flashes red
        // Every beat appends one more stretch of the same length to the track, so after three
        // beats it is four times as long as at the start.
        EXPECT_EQ(player.BufferPlayer().TrackLength(0), before * (beat + 1));
        EXPECT_FALSE(profiles.EvaluateNoteLength);
    }
    dialog.SyncBeginClick();   // stop: no further click
    EXPECT_FALSE(dialog.SyncRunning());
    // A beat that arrives after the stop must add nothing, so the length stays at four times the
    // first value.
    dialog.SyncTestBeat(0);
    EXPECT_EQ(player.BufferPlayer().TrackLength(0), before * 4);
    // Started once more so that FormHide finds the test running and has to stop it and give the
    // tag back.
    dialog.SyncBeginClick();
    dialog.FormHide();
    EXPECT_FALSE(dialog.SyncRunning());
    EXPECT_EQ(player.PlayTag(), 3);
}

TEST_F(ProgramSettingsDevices, AudioDevicesAndTheWaveVolumeSwitchAtOnce)
{
    FakeAudioOut audioOut;
    FakeAudioIn audioIn;
    // The volume is set on the device before the dialog attaches; the dialog is expected to read
    // 70 from it and not to impose a value of its own.
    audioOut.SetVolume(70);
    int earlierHandler = 0;
    audioOut.OnDeviceChanged = [&](tAudioOutputApi&) { ++earlierHandler; };
    {
        tProgramSettings dialog(profiles);
        dialog.AttachDevices({&outputs, nullptr, nullptr, &player, &audioOut, &audioIn});
        dialog.LoadSettings(rec);
        EXPECT_EQ(dialog.AudioOutputs(), (std::vector<std::string>{"Speakers", "Headphones"}));
        EXPECT_EQ(dialog.AudioOutputIndex(), 0);   // no device named yet: entry 0, set at once
        // Loading picks entry 0, whose id is 1, and sets it on the device. This is the first
        // change the earlier handler counts; choosing the headphones below is the second.
        EXPECT_EQ(audioOut.Device(), 1);
        EXPECT_EQ(dialog.WaveVolume(), 70);
        EXPECT_TRUE(dialog.WaveVolumeEnabled());
        EXPECT_EQ(dialog.AudioInputIndex(), 0);
        dialog.ChooseAudioInput(1);   // not yet shown: the input stays
        EXPECT_EQ(audioIn.DeviceName(), "");
        dialog.FormShow();
        dialog.ChooseAudioOutput(1);
        EXPECT_EQ(audioOut.Device(), 2);
        EXPECT_EQ(earlierHandler, 2);   // the earlier handler still hears every change
        dialog.ChangeWaveVolume(40);
        EXPECT_EQ(audioOut.GetVolume(), 40);
        dialog.ChooseAudioInput(1);
        EXPECT_EQ(audioIn.DeviceName(), "Line in");
        EXPECT_EQ(audioIn.DeviceId(), 6);
        tProgramSettingsRec out = rec;
        dialog.StoreSettings(out);
        // The wave volume is kept in the record as the word at offset 2212 and takes the 40 chosen
        // in the dialog, not the 70 from the start.
        EXPECT_EQ(out.Word(2212), 40);
        EXPECT_EQ(audioOut.SelectedDeviceName(), "Headphones");
        dialog.FormHide();
    }
    // The dialog gave the output's handler back.
    earlierHandler = 0;
    // The device stands at 2 here, so 1 is a real change, and a count of exactly 1 shows that the
    // handler is called once and is not chained twice.
    audioOut.SetDevice(1);
    EXPECT_EQ(earlierHandler, 1);
}

// A short mono 16-bit wave file.
void WriteWave(const std::string& path)
{
    // 4410 frames at 44100 per second last a tenth of a second, which is enough for a preview.
    const std::uint32_t frames = 4410, rate = 44100;
    std::ofstream out(path, std::ios::binary);
    // Numbers are written in the byte order of the machine. Wave files are little-endian, so the
    // helper needs a little-endian host.
    const auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The size counts everything after the first 8 bytes: 36 bytes of header and 2 bytes per
    // frame, here 36 + 8820 = 8856.
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    // A rising saw that repeats every 100 frames, about 441 Hz. Its peak, 99 * 300 = 29700, stays
    // within a signed 16-bit sample.
    for (std::uint32_t i = 0; i < frames; ++i)
        u16(static_cast<std::uint16_t>((i % 100) * 300));
}

TEST_F(ProgramSettingsDevices, TheRhythmWaveSoundsOnceOnAChoiceAndWhileItsButtonIsHeld)
{
    const std::string media = ::testing::TempDir() + "cx_psd_media/";
    ::mkdir(media.c_str(), 0777);
    WriteWave(media + "TapClap.wav");
    // Starts from a copy of the current folders and changes only the media folder, so the other
    // paths stay as they were; the scoped object puts the old set back at the end.
    DataAxs::tFolders f = DataAxs::Folders();
    f.MediaDir = media;
    DataAxs::ScopedFolders folders(f);
    tProgramSettingsServices s = ProgramSettingsServices();
    // "Missing.wav" is listed but never written, which gives the dialog an entry whose preview
    // cannot load.
    s.WaveFiles = [] { return std::vector<std::string>{"TapClap.wav", "Missing.wav"}; };
    ScopedProgramSettingsServices services(s);
    FakeAudioOut audioOut;
    tProgramSettings dialog(profiles);
    dialog.AttachDevices({&outputs, nullptr, nullptr, &player, &audioOut, nullptr});
    dialog.LoadSettings(rec);
    // Entry 0 is a text and not a file, so the files start at index 1: 1 is the written wave and 2
    // the missing one.
    ASSERT_EQ(dialog.RhythmWaves(), (std::vector<std::string>{LangText(102), "TapClap.wav", "Missing.wav"}));
    EXPECT_TRUE(dialog.RhythmWaveChanged(1));   // not shown yet: no preview
    EXPECT_EQ(audioOut.PlaylistCount(), 0u);
    dialog.FormShow();
    EXPECT_TRUE(dialog.RhythmWaveChanged(1));
    EXPECT_EQ(audioOut.PlaylistCount(), 1u);
    EXPECT_TRUE(dialog.RhythmWaveChanged(0));   // the choice stops what sounds
    EXPECT_EQ(audioOut.PlaylistCount(), 0u);
    EXPECT_FALSE(dialog.RhythmWaveChanged(2));  // a preview that cannot load is reported
    EXPECT_EQ(audioOut.PlaylistCount(), 0u);
    EXPECT_TRUE(dialog.PlayWaveDown(true));     // a press on it stays silent
    // Holding the button plays the selected entry, and RhythmWaveChanged does not select one, so
    // the index has to be set before the press can sound.
    dialog.SetRhythmWaveIndex(1);
    EXPECT_TRUE(dialog.PlayWaveDown(true));
    EXPECT_EQ(audioOut.PlaylistCount(), 1u);
    dialog.PlayWaveUp();
    EXPECT_EQ(audioOut.PlaylistCount(), 0u);
    std::remove((media + "TapClap.wav").c_str());
}

// Choosing an output sets its latency: a synthesizer's from the buffer
// size, a hardware port none. OK stores the shown latency.
TEST_F(ProgramSettingsDevices, AnOutputTakesItsAutomaticLatencyWhenChosen)
{
    if (!HaveFont())
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    ASSERT_EQ(fonts.CreateSynth(), 0);
    // The stored 46 ms differs from what 512 frames would give, so the checks can tell a kept
    // value from one that is set by the choice.
    rec.SetWord(kPsBufferFrames, 512);
    DataAxs::SetSyncroDelay(rec.DeviceBlock(), 0, 46);
    tProgramSettings dialog(profiles);
    dialog.AttachDevices({&outputs, nullptr, &fonts, &player});
    dialog.LoadSettings(rec);
    dialog.FormShow();
    ASSERT_TRUE(dialog.AddSoundFont(kSmallFont));
    int port = -1;
    // The port is looked up by its name because its position in the list is not fixed, while the
    // added font is known to be last.
    for (std::size_t i = 0; i < dialog.PitchOutputs().size(); ++i)
        if (dialog.PitchOutputs()[i].first == "Synth")
            port = static_cast<int>(i);
    ASSERT_GE(port, 0);
    dialog.ChoosePitchOutput(port);
    EXPECT_EQ(dialog.Latency(0), 0);   // a hardware port keeps no 46 ms
    dialog.ChoosePitchOutput(static_cast<int>(dialog.PitchOutputs().size()) - 1);
    // Integer division: 512 / 6 is 85, plus 4 makes 89 ms.
    EXPECT_EQ(dialog.Latency(0), 512 / 6 + 4);
    dialog.ChoosePitchOutput(port);
    tProgramSettingsRec out = rec;
    dialog.StoreSettings(out);
    EXPECT_EQ(DataAxs::GetSyncroDelay(out.DeviceBlock(), 0), 0);
}

// Choosing the SoundFont again after a port gives back the automatic
// number, which is not stored as a fixed one.
TEST_F(ProgramSettingsDevices, ChoosingTheSoundFontAgainKeepsTheLatencyAutomatic)
{
    if (!HaveFont())
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    ASSERT_EQ(fonts.CreateSynth(), 0);
    rec.SetWord(kPsBufferFrames, 256);
    // A stored -1 marks the latency as automatic, to be worked out from the buffer size.
    rec.SetSmallInt(kPsSyncroDelays, -1);
    tProgramSettings dialog(profiles);
    dialog.AttachDevices({&outputs, nullptr, &fonts, &player});
    dialog.LoadSettings(rec);
    dialog.FormShow();
    ASSERT_TRUE(dialog.AddSoundFont(kSmallFont));
    const int font = static_cast<int>(dialog.PitchOutputs().size()) - 1;
    int port = -1;
    for (std::size_t i = 0; i < dialog.PitchOutputs().size(); ++i)
        if (dialog.PitchOutputs()[i].first == "Synth")
            port = static_cast<int>(i);
    ASSERT_GE(port, 0);
    dialog.ChoosePitchOutput(port);
    EXPECT_EQ(dialog.Latency(0), 0);
    dialog.ChoosePitchOutput(font);
    // 256 / 6 is 42, plus 4 makes 46, the automatic number for this buffer size.
    EXPECT_EQ(dialog.Latency(0), 46);
    tProgramSettingsRec out = rec;
    dialog.StoreSettings(out);
    // The window shows 46, but -1 is what must be stored. A fixed 46 would stay behind when the
    // buffer size changes, as the next two lines check: with 512 frames the same record gives 89.
    EXPECT_EQ(out.SmallInt(kPsSyncroDelays), -1);
    out.SetWord(kPsBufferFrames, 512);
    EXPECT_EQ(DataAxs::GetSyncroDelay(out.DeviceBlock(), 0), 512 / 6 + 4);
}

}  // namespace
