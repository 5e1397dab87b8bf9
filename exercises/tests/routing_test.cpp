/*
 * Feeds player events, packed MIDI messages and microphone signals into KernelRouting and checks
 * who receives them. RoutingTest builds a kernel whose exercises are RoutedExercise objects and
 * installs its own profiles and recording targets through global setters, so a message can be
 * followed from a helper such as SendMidi through the routing to a recorded list. Much of the
 * state is global (ProgramSettingsRec, held notes, AudioInputMode, AudioInput), so the fixture and
 * the tests set it before use and detach pointers to their own objects afterwards. The later tests
 * put a real player or audio input in front and empty the message queue by hand, so delivery
 * happens exactly when the test asks for it.
 */
#include "exercises/routing.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audioinput.h"
#include "audio/midiin.h"
#include "audio/midiplayer.h"
#include "audio/wavfile.h"
#include "core/streams.h"
#include "platform/paths.h"
#include "platform/tempdir.h"
#include "platform/wavinput.h"
#include "exercises/exbases.h"
#include "exercises/kernel.h"
#include "exercises/tests/harness.h"
#include "exercises/tests/stub_exercise.h"
#include "music/profiles.h"

namespace {

using MIDIPlayer::MakePlayerEventParam;
using MIDIPlayer::MakePlayerMessage;
using MIDIPlayer::PackShortMsg;

// An exercise that records what the routing hands it.
class RoutedExercise final : public tStubExercise {
public:
    void OnPlayerEvent(int value) override { events.push_back(value); }
    void SetState(int newState) override
    {
        // Recorded before the base class acts, so the list keeps the order in which states were
        // requested even if the base call leads to a further change.
        states.push_back(newState);
        tInstrumentExercise::SetState(newState);
    }
    std::vector<int> events;
    std::vector<int> states;
};

std::unique_ptr<tExerciseBaseClass> MakeRouted() { return CreateExercise<RoutedExercise>(); }

tKernelParts RoutedParts()
{
    tKernelParts parts = DefaultKernelParts();
    // One creator fills the whole table, which is what makes the unchecked cast in
    // RoutingTest::Exercise valid for every exercise number.
    parts.Exercises.fill(&MakeRouted);
    parts.Outputs = nullptr;
    parts.Inputs = nullptr;
    return parts;
}

class RecordingMeter final : public IRouteMeter {
public:
    int Position() const override { return position; }
    void SetPosition(int p) override { position = p; }
    int position = 0;
};

class RecordingTargets final : public tSilentRoutingTargets {
public:
    void MidiInputHandleMessage(std::uint32_t message) override { midi.push_back(message); }
    void AudioInputPitchFrames(const tPitchFrames& frames) override { pitchFrames.push_back(frames); }
    void ShowMidiLampOn() override { ++lamp; }
    IViewAction* Action_AnswerInput_MidiIn() override { return &midiInAction; }
    IRouteMeter* ProgressBar_WavePeak() override { return &meter; }
    void SettingsSyncTestBeat(int phase) override { syncBeats.push_back(phase); }
    // Packs both arguments into one number, so beat 2 with extra 4 is kept as 2004. The two can be
    // told apart only while extra stays between 0 and 999.
    void SetMetronomeBeat(int beat, int extra) override { beats.push_back(beat * 1000 + extra); }
    void ShowMicrophoneWizard() override
    {
        ++wizard;
        // Runs inside the call, so a test can look at the exercise or change the settings at the
        // moment the wizard would be open. It may be empty, and calling an empty std::function
        // would throw.
        if (onWizard)
            onWizard();
    }

    std::vector<std::uint32_t> midi;
    std::vector<tPitchFrames> pitchFrames;
    int lamp = 0;
    FakeAction midiInAction{"midi in"};
    RecordingMeter meter;
    std::vector<int> syncBeats;
    std::vector<int> beats;
    int wizard = 0;
    std::function<void()> onWizard;
};

// Bits of a remote-control assignment. The key or controller number is added from bit 16 upwards,
// and 0x1000 makes it a controller assignment; note 36 on any channel is 0x20 | 0x10 | (36 << 16),
// that is 0x240030.
constexpr std::uint32_t kAssigned = 0x20;
constexpr std::uint32_t kAnyChannel = 0x10;
constexpr std::size_t kPsRemote = 1028;

class RoutingTest : public ::testing::Test {
public:
    RoutingTest()
    {
        midiInAction().checked = true;
        // The members already exist when this body runs, so the globals can take their addresses.
        // Held notes and switch states live outside the fixture and would otherwise leak in from
        // the previous test.
        ProfilesUnit::SetProfiles(&profiles);
        KernelRouting::SetTargets(&targets);
        Midi::HeldNotes() = {};
        Midi::SwitchStates().reset();
        Midi::MIDIInputClient() = 0;
        AudioInputMode = 0;
    }
    ~RoutingTest() override
    {
        // This body runs before the members are destroyed, so the globals let go of targets and
        // profiles while both are still alive.
        KernelRouting::SetTargets(nullptr);
        ProfilesUnit::SetProfiles(nullptr);
        Midi::HeldNotes() = {};
        Midi::MIDIInputClient() = 0;
        AudioInputMode = 0;
    }

    FakeAction& midiInAction() { return targets.midiInAction; }
    RoutedExercise& Exercise(int n) { return *static_cast<RoutedExercise*>(kernel.ExerciseList().GetExercise(n)); }
    void Current(int n)
    {
        // The kernel's current exercise and the MIDI client number are separate pieces of state.
        // Both get the same n here, so player events and MIDI input aim at one exercise.
        kernel.SetCurrentExercise(n);
        Midi::MIDIInputClient() = static_cast<std::uint8_t>(n);
    }
    void Player(int kind, int value, int extra = 0)
    {
        // Stamps the event with the id of the current playback, so it can't be dropped as a
        // leftover of an earlier one. Note the order: this helper takes value before extra,
        // MakePlayerMessage takes extra before value.
        KernelRouting::DispatchPlayerEvent(
            kernel, MakePlayerEventParam(MIDIPlayer::CurrentPlaybackId(), MakePlayerMessage(kind, extra, value)), 0);
    }
    void SendMidi(int status, int data1, int data2) { KernelRouting::HandleMidiIn(kernel, PackShortMsg(status, data1, data2)); }
    // The first data byte sits above the status byte. Key 60 with velocity 100 on status 0x90
    // packs to 0x643C90, and shifting by 8 and masking leaves 0x3C, which is 60.
    static int Note(std::uint32_t message) { return static_cast<int>((message >> 8) & 0xFF); }
    void Assign(int slot, std::uint32_t value)
    {
        // Each slot is a longword, so slot 4 lies at 1028 + 16 = 1044.
        ProgramSettingsRec.SetLongword(kPsRemote + 4 * static_cast<std::size_t>(slot), value);
        ProgramSettingsRec.SetByte(1152, 1);
    }

    // Members are built in this order and destroyed in reverse, so the kernel comes last and goes
    // first, with the harness, profiles and targets alive around it.
    ExerciseHarness harness;
    tCXProfiles profiles;
    RecordingTargets targets;
    tTalKernel kernel{RoutedParts()};
};

TEST_F(RoutingTest, EdgeCasesOfTheEventRouting)
{
    // The cases run one after another on a single fixture. The loop below restores settings,
    // transposition, held notes, switch states and most recordings, but the current exercise,
    // AudioInputMode and the exercises' event lists stay as the previous case left them, so a case
    // has to set those itself if it depends on them.
    struct Case {
        const char* name;
        std::function<void(RoutingTest&)> run;
    };
    const std::vector<Case> cases = {
        {"player event of another exercise is dropped, of the current one decoded",
         [](RoutingTest& t) {
             t.Current(5);
             // The kind names the addressed exercise. With 5 current, an event for 3 is dropped
             // and not redirected to 5, hence both lists are checked.
             t.Player(3, 7);
             EXPECT_TRUE(t.Exercise(3).events.empty());
             EXPECT_TRUE(t.Exercise(5).events.empty());
             t.Current(3);
             t.Player(3, -1);   // a value field of $FFFF
             // The value field is read back as a signed number, so $FFFF arrives as -1 and not as
             // 65535.
             EXPECT_EQ(t.Exercise(3).events, std::vector<int>{-1});
         }},
        {"kind 254 with the settings dialog closed does nothing",
         [](RoutingTest& t) {
             t.Player(254, 1);
             EXPECT_TRUE(t.targets.syncBeats.empty());
             // Kind 254 is no exercise number but the sync test of the settings dialog, and its
             // value goes on as the beat phase.
             t.kernel.SettingsDialogOpen = true;
             t.Player(254, 1);
             EXPECT_EQ(t.targets.syncBeats, std::vector<int>{1});
             // The reset before each case doesn't touch this flag, so the case puts it back.
             t.kernel.SettingsDialogOpen = false;
         }},
        {"note on with velocity 0 is a note off, held notes and remote control included",
         [](RoutingTest& t) {
             t.Current(1);
             t.SendMidi(0x92, 60, 90);
             ASSERT_EQ(Midi::HeldNotes().count, 1);
             t.SendMidi(0x92, 60, 0);
             EXPECT_EQ(Midi::HeldNotes().count, 0);
             ASSERT_EQ(t.targets.midi.size(), 2u);
             // Only the upper half of the status changes: 0x92 becomes 0x82 and the channel in the
             // low four bits is kept.
             EXPECT_EQ(t.targets.midi[1], PackShortMsg(0x82, 60, 0));
             // A release assignment: the velocity-0 note on counts as a release.
             t.Assign(0, kAssigned | 2 | (60u << 16));
             t.SendMidi(0x92, 60, 0);
             EXPECT_EQ(t.harness.view.control[0].executed, 0);
             // Still the two messages from before. A message that matches an assignment is used up
             // by the remote control even when it executes nothing.
             EXPECT_EQ(t.targets.midi.size(), 2u);
         }},
        {"MIDI transposition +2 and a profile of -12: key 60 arrives as 74",
         [](RoutingTest& t) {
             t.Current(1);
             ProgramSettingsRec.SetSmallInt(1068, 2);
             // The MIDI setting is added and the profile's transposition is subtracted: 60 + 2 -
             // (-12) = 74.
             t.profiles.PlaybackProfile->Transposition = -12;
             t.SendMidi(0x90, 60, 100);
             ASSERT_EQ(t.targets.midi.size(), 1u);
             EXPECT_EQ(Note(t.targets.midi[0]), 74);
         }},
        {"a note outside 0..127 is folded back by octaves",
         [](RoutingTest& t) {
             t.Current(1);
             t.profiles.PlaybackProfile->Transposition = -12;
             t.SendMidi(0x90, 120, 100);
             ASSERT_EQ(t.targets.midi.size(), 1u);
             EXPECT_EQ(Note(t.targets.midi[0]), 120);   // 132 is folded to 120
             // The held-note list gets the folded key, not 132, which would lie outside the MIDI
             // range.
             EXPECT_EQ(Midi::HeldNotes().notes[0], 120);
         }},
        {"remote note on 36 replays and does not reach the instrument; its release does nothing",
         [](RoutingTest& t) {
             t.Current(1);
             t.Assign(1, kAssigned | kAnyChannel | (36u << 16));
             t.SendMidi(0x95, 36, 100);
             EXPECT_EQ(t.harness.view.control[1].executed, 1);
             t.SendMidi(0x85, 36, 0);
             EXPECT_EQ(t.harness.view.control[1].executed, 1);
             // Neither the press nor the release got through, so the instrument never sees a note
             // off without its note on.
             EXPECT_TRUE(t.targets.midi.empty());
         }},
        {"remote control matches the converted message",
         [](RoutingTest& t) {
             t.Current(1);
             ProgramSettingsRec.SetSmallInt(1068, 2);
             // The assignment names key 38 while key 36 is played: the transposition of +2 is
             // applied first, and the comparison uses the result.
             t.Assign(0, kAssigned | kAnyChannel | (38u << 16));
             t.SendMidi(0x90, 36, 100);
             EXPECT_EQ(t.harness.view.control[0].executed, 1);
         }},
        {"a controller assignment fires once per press",
         [](RoutingTest& t) {
             t.Current(1);
             t.Assign(4, kAssigned | kAnyChannel | 0x1000 | (64u << 16));
             // The press is remembered between messages. 127 presses, 100 is still the same press
             // and fires nothing, 10 releases, and 64 already counts as a new press, which makes
             // two executions in all.
             t.SendMidi(0xB0, 64, 127);
             t.SendMidi(0xB0, 64, 100);
             EXPECT_EQ(t.harness.view.control[4].executed, 1);
             t.SendMidi(0xB0, 64, 10);
             t.SendMidi(0xB0, 64, 64);
             EXPECT_EQ(t.harness.view.control[4].executed, 2);
             EXPECT_TRUE(t.targets.midi.empty());
         }},
        {"system messages, pitch bend and aftertouch reach nobody and light no lamp",
         [](RoutingTest& t) {
             t.Current(1);
             for (int status : {0xF8, 0xE0, 0xA0, 0xD0})
                 t.SendMidi(status, 60, 60);
             EXPECT_TRUE(t.targets.midi.empty());
             EXPECT_EQ(t.targets.lamp, 0);
             // A program change does light the lamp, which shows that the zero above comes from
             // filtering those four kinds and not from a lamp that stays dark for everything.
             t.SendMidi(0xC0, 5, 0);
             EXPECT_EQ(t.targets.lamp, 1);
         }},
        {"claps while exercise 6 is current are ignored",
         [](RoutingTest& t) {
             t.Current(6);
             // AudioInputMode holds the number of the exercise that owns the microphone. It agrees
             // with the current exercise here, so a mismatch can't be what drops the clap.
             AudioInputMode = 6;
             KernelRouting::HandleMicClap(t.kernel, 500);
             EXPECT_TRUE(t.harness.view.clapManager.downs.empty());
             EXPECT_FALSE(t.harness.view.clapAni.Enabled());
         }},
        {"the level meter jumps up and falls by 4",
         [](RoutingTest& t) {
             // From 0 the meter goes straight to 120. Lower readings then take off 4 at a time
             // whatever their size: 116, 112, and 108 even for -1000.
             KernelRouting::HandleMicLevel(t.kernel, 120);
             KernelRouting::HandleMicLevel(t.kernel, 30);
             EXPECT_EQ(t.targets.meter.position, 116);
             KernelRouting::HandleMicLevel(t.kernel, 30);
             EXPECT_EQ(t.targets.meter.position, 112);
             KernelRouting::HandleMicLevel(t.kernel, -1000);
             EXPECT_EQ(t.targets.meter.position, 108);
         }},
        {"microphone on without a microphone mode; a clap exercise warns and loses its choice",
         [](RoutingTest& t) {
             ProgramSettingsRec.SetByte(2342, 1);
             t.Current(2);
             t.harness.view.microphone.checked = true;
             // Exercise 2 has no microphone mode, so the switch simply goes back off, with no
             // message box.
             KernelRouting::SwitchMicrophone(t.kernel, true, false);
             EXPECT_FALSE(t.harness.view.microphone.checked);
             EXPECT_TRUE(t.harness.host.boxes.empty());
             t.Current(4);
             t.Exercise(4).OptionBits |= 1u << kObMicClaps;
             // Each exercise has a word of options from offset 957, so exercise 4 uses 965. Bit
             // 0x80 is its stored microphone choice: 0x00FF becomes 0x007F, and the other bits
             // must survive.
             ProgramSettingsRec.SetWord(957 + 2 * 4, 0x00FF);
             KernelRouting::SwitchMicrophone(t.kernel, true, false);
             ASSERT_EQ(t.harness.host.boxes.size(), 1u);
             EXPECT_EQ(t.harness.host.boxes[0].message, "[970]");
             EXPECT_EQ(ProgramSettingsRec.Word(957 + 2 * 4), 0x007F);
             EXPECT_FALSE(t.harness.view.microphone.checked);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoutingTest& t = *this;
        // Every case starts from the same state.
        ProgramSettingsRec = BuiltInProgramSettings();
        // Has to follow the assignment of the built-in settings, which replaces the whole record
        // and would overwrite slots cleared earlier.
        for (int slot = 0; slot < 7; ++slot)
            ProgramSettingsRec.SetLongword(kPsRemote + 4 * static_cast<std::size_t>(slot), 0);
        profiles.PlaybackProfile->Transposition = 0;
        Midi::HeldNotes() = {};
        Midi::SwitchStates().reset();
        targets.midi.clear();
        targets.lamp = 0;
        targets.meter.position = 0;
        harness.host.boxes.clear();
        for (FakeAction& a : harness.view.control)
            a.executed = 0;
        c.run(t);
    }
}

TEST_F(RoutingTest, AnUnconfiguredMicrophonePausesARunningExerciseAroundTheWizard)
{
    Current(3);
    RoutedExercise& ex = Exercise(3);
    ProgramSettingsRec.SetByte(2342, 0);
    // Only a running exercise whose state the call may manage is paused (1) and resumed (2). With
    // manageState off, or with nothing running, no state change may be seen at all.
    struct Step {
        bool running;
        bool manageState;
        std::vector<int> states;
    };
    for (const Step& s : {Step{true, true, {1, 2}}, Step{true, false, {}}, Step{false, true, {}}}) {
        ex.SetState(s.running ? 2 : 1);
        // Drops the change made by the setup line above, so only those made by SwitchMicrophone
        // are compared.
        ex.states.clear();
        targets.wizard = 0;
        kernel.MicrophoneDeclined = 0;   // each step asks as on a first start
        std::vector<int> seenByWizard;
        // Reads the state while the wizard is open. In the first step that is 1, although the
        // exercise is back at 2 when the call returns.
        targets.onWizard = [&] { seenByWizard.push_back(ex.State()); };
        KernelRouting::SwitchMicrophone(kernel, true, s.manageState);
        EXPECT_EQ(targets.wizard, 1);
        EXPECT_EQ(ex.states, s.states) << s.running << s.manageState;
        EXPECT_EQ(seenByWizard, std::vector<int>{s.running && s.manageState ? 1 : ex.State()});
    }
    // The callback refers to a local of the loop body, so it must not stay installed once that is
    // gone.
    targets.onWizard = nullptr;
}

TEST_F(RoutingTest, AMicrophoneWizardLeftUnfinishedIsNotShownAgainAtTheNextQuestion)
{
    Current(2);
    RoutedExercise& ex = Exercise(2);
    // A setup that puts the microphone on at every question.
    ex.Controls().SetChoosable(~(1u << kOptMicrophone));
    // Forced and not choosable: each start of the exercise switches the microphone on by itself,
    // without a click from the user.
    ex.Controls().SetForced(1u << kOptMicrophone);
    ProgramSettingsRec.SetByte(2342, 0);
    ProgramSettingsRec.SetWord(957 + 2 * 2, 0x008B);
    harness.view.microphone.checked = true;
    ex.SetState(1);
    // Going from 1 to 2 starts the exercise three times. The first start shows the wizard, and
    // because byte 2342 is still 0 afterwards, the later ones must not ask again.
    for (int question = 0; question < 3; ++question) {
        ex.SetState(2);
        ex.SetState(1);
    }
    EXPECT_EQ(targets.wizard, 1);
    EXPECT_FALSE(harness.view.microphone.checked);
    // 0x008B loses only 0x80, the stored microphone choice, and keeps its other bits.
    EXPECT_EQ(ProgramSettingsRec.Word(957 + 2 * 2), 0x000B);
    // Another exercise still asks once.
    Current(3);
    // The refusal is kept as one bit per exercise in MicrophoneDeclined, so the bit of exercise 2
    // doesn't silence the question for exercise 3.
    KernelRouting::SwitchMicrophone(kernel, true, false);
    EXPECT_EQ(targets.wizard, 2);
    // The user's own switch asks again; once finished, the exercise starts need no wizard.
    Current(2);
    targets.onWizard = [] { ProgramSettingsRec.SetByte(2342, 1); };
    KernelRouting::SwitchMicrophone(kernel, true, true);
    EXPECT_EQ(targets.wizard, 3);
    // A switch by the user that ends with a configured microphone also clears the exercise's bit.
    EXPECT_EQ(kernel.MicrophoneDeclined & (1u << 2), 0u);
    ex.SetState(2);
    EXPECT_EQ(targets.wizard, 3);
    targets.onWizard = nullptr;
}

// Switched on while the microphone still runs for another owner (the
// wizard's level meter), the exercise takes the stream over: the switch is
// on only over a stream of the exercise's, which the wizard's stop leaves alone.
TEST_F(RoutingTest, TheMicrophoneSwitchFollowsTheExercisesOwnStream)
{
    Messages::MessageQueue queue;
    Messages::ScopedMessagePoster poster(queue);
    AudioDevice::WavInputBackend backend;
    tAudioInput input(&backend);
    input.pluginFolder = Paths::ExeDir();
    backend.SetSamples(std::vector<std::int16_t>(8 * kMicBufferFrames));
    AudioInput = &input;
    ProgramSettingsRec.SetByte(2342, 1);   // configured
    input.SelectDeviceByName("WAV file input");
    Current(2);
    Exercise(2).Controls().SetChoosable(1u << kOptMicrophone);
    ASSERT_NE(Exercise(2).GetMicrophoneMode(), 0);
    // Starts the stream for owner 20, which isn't the current exercise, so the switch below meets
    // a microphone that is already running.
    ASSERT_TRUE(WaveIn::StartMicrophone(20, 2));   // the wizard's
    harness.view.microphone.checked = true;         // the user's switch, as the click left it
    KernelRouting::SwitchMicrophone(kernel, true, true);
    // The owner has changed from 20 to exercise 2, although the stream was running before the
    // switch.
    EXPECT_EQ(AudioInputMode, 2);
    EXPECT_TRUE(input.IsRunning());
    EXPECT_TRUE(harness.view.microphone.checked);
    KernelRouting::SwitchMicrophone(kernel, false, true);
    EXPECT_FALSE(input.IsRunning());
    EXPECT_FALSE(harness.view.microphone.checked);
    input.Close();
    (void)queue.TakeAll();
    // The global points to a local object and must be cleared before that goes out of scope.
    AudioInput = nullptr;
}

TEST_F(RoutingTest, InOneNoteInputReleasingOneKeyKeepsTheHighestHeldKey)
{
    Current(1);
    for (bool oneNote : {true, false}) {
        SCOPED_TRACE(oneNote);
        targets.midi.clear();
        // Byte 1154 turns one-note input on. The same four key movements are then sent in both
        // modes, so only the note carried by the first release may differ.
        ProgramSettingsRec.SetByte(1154, oneNote ? 1 : 0);
        SendMidi(0x90, 60, 100);
        SendMidi(0x90, 64, 100);
        SendMidi(0x80, 60, 0);
        // The held-note list sees the real release.
        ASSERT_EQ(Midi::HeldNotes().count, 1);
        EXPECT_EQ(Midi::HeldNotes().notes[0], 64);
        SendMidi(0x80, 64, 0);
        ASSERT_EQ(targets.midi.size(), 4u);
        // With 60 and 64 down, releasing 60 is reported in one-note input as a release of 64, the
        // highest key held. Otherwise the released key itself is reported.
        EXPECT_EQ(Note(targets.midi[2]), oneNote ? 64 : 60);
        EXPECT_EQ(targets.midi[2] & 0xF0, 0x80u);
        EXPECT_EQ(Note(targets.midi[3]), 64);
    }
}

TEST_F(RoutingTest, OnlyTheCurrentPlaybackOfTheRealPlayerReachesTheExercise)
{
    Messages::MessageQueue queue;
    Messages::ScopedMessagePoster poster(queue);
    FakeReceiver window;
    tCXMidiPlayer& player = harness.player;
    player.SetNotifyWindow(&window);
    Current(2);
    // Puts a notify event into the player's buffer. Kind 2 matches the current exercise, so only
    // the playback id can decide whether it gets through.
    auto schedule = [&](int value) {
        player.BufferPlayer().AddEvent(nullptr, 1, MIDIPlayer::kEventNotify, MakePlayerMessage(2, 0, value));
    };
    // Empties the queue by hand. Until this is called, events posted by an earlier playback stay
    // there beside those of the new one.
    auto deliver = [&] {
        for (const auto& m : queue.TakeAll())
            if (m.message == WM_PLAYEREVENT)
                KernelRouting::DispatchPlayerEvent(kernel, m.lParam, m.wParam);
    };
    schedule(10);
    player.Start(true);
    // The first playback's event is still queued when the exercise restarts.
    player.Stop();
    schedule(20);
    player.Start(true);
    deliver();
    // Both events were queued, but 10 carries the id of the stopped playback and is dropped at
    // dispatch.
    EXPECT_EQ(Exercise(2).events, std::vector<int>{20});

    // A start on the running player keeps its playback, and its events count.
    Exercise(2).events.clear();
    player.Stop();
    schedule(30);
    // The long wait keeps the player running after the notify event, so the second Start really
    // meets a running player.
    player.BufferPlayer().AddEvent(nullptr, 1, MIDIPlayer::kEventWait, 100000);
    player.Start(true);
    player.Start(true);
    deliver();
    EXPECT_EQ(Exercise(2).events, std::vector<int>{30});
    player.Stop();
}

}  // namespace

namespace {

class PitchReceiver final : public Messages::IMessageReceiver {
public:
    // Does nothing on purpose: the pitch messages are taken from the queue and handed to the
    // routing by the test loop.
    void HandleMessage(unsigned, std::intptr_t, std::intptr_t) override {}
};

TEST_F(RoutingTest, A440HzFileThroughThePitchPlugInArrivesTransposed)
{
    const std::string plugin = Paths::ExeDir() + "CantorixPitch.so";
    if (!std::filesystem::exists(plugin))
        GTEST_SKIP() << "CantorixPitch.so is not built beside the test program (build target CantorixPitch)";
    std::vector<std::int16_t> samples(24 * kMicBufferFrames);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(12000.0 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / 44100.0));
    const std::string path = Paths::PrivateTempDir() + "a440.wav";
    {
        // The inner block ends the stream's life before the file is read again.
        tSoundObject sound;
        sound.channels.push_back(samples);
        sound.valid = true;
        auto file = tFileStream::Create(path);
        ASSERT_TRUE(file && WavFile::WriteWav(*file, sound));
    }
    std::vector<std::int16_t> read;
    ASSERT_TRUE(AudioInputFiles::LoadWavSamples(path, read));

    Messages::MessageQueue queue;
    Messages::ScopedMessagePoster poster(queue);
    PitchReceiver window;
    AudioDevice::WavInputBackend backend;
    tAudioInput input(&backend);
    input.pluginFolder = Paths::ExeDir();
    // Plays the samples read back from the file, not the generated ones, so writing and loading
    // the WAV file are part of the tested path.
    backend.SetSamples(read);
    AudioNotifyWnd = &window;
    AudioInput = &input;
    ProgramSettingsRec.SetSmallInt(2344, 2);
    profiles.PlaybackProfile->Transposition = -12;
    input.SelectDeviceByName("WAV file input");
    ASSERT_TRUE(WaveIn::StartMicrophone(1, 3));
    // Each announced ring entry is handled before the next buffer overwrites it.
    while (backend.Pump(1) == 1)
        for (const auto& m : queue.TakeAll())
            if (m.message == WM_MICPITCH)
                KernelRouting::HandleMicPitches(kernel, m.wParam, m.lParam);
    // The stream is stopped and the device closed while the receiver and the input are still
    // installed. Both globals point to locals and are cleared last.
    WaveIn::StopMicrophone();
    input.Close();
    AudioNotifyWnd = nullptr;
    AudioInput = nullptr;

    int heard = 0;
    for (const tPitchFrames& frames : targets.pitchFrames)
        for (const tPitchFrame& f : frames)
            if (f.note >= 12) {
                ++heard;
                // 440 Hz is MIDI note 69. The profile of -12 raises it by 12 and the setting at
                // 2344 by 2, which gives 83, while the frequency follows the octave only: 2 * 440
                // = 880.
                EXPECT_EQ(f.note, 83);
                EXPECT_NEAR(f.frequency, 880.0, 5.0);
            }
    EXPECT_GT(heard, 0);
}

}  // namespace
