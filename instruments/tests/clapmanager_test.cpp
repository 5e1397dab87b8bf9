/*
 * Checks how taps become claps in a rhythm voice list. A tap arrives through TapDown and TapUp, or
 * as a message from an instrument registered with the manager. The manager drops bounces, settles
 * the start of the rhythm at the first tap, stores the clap with its note and release, makes a
 * click, and tells the client and the instruments. Times are in milliseconds and come from the
 * test or from the fixture's clock. AttachRhythm clears what attaching itself reported, so the
 * codes compared later come from the taps.
 */
#include "instruments/clapmanager.h"

#include <vector>

#include <gtest/gtest.h>

#include "audio/audiooutput.h"
#include "audio/tests/player_fixture.h"
#include "audio/wavfile.h"
#include "core/streams.h"
#include "instruments/tests/external_fixtures.h"
#include "instruments/tests/manager_fakes.h"
#include "platform/audiodevice.h"
#include "platform/tests/temp_folder.h"

namespace {

class ClapManagerTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        manager = std::make_unique<tCXClapManager>();
        manager->SetPlayer(player.get());
        staff.Join(manager.get());
        staff.Forget();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the staff leaves while the manager exists, and the manager goes
        // before the base class takes down the player it was given.
        staff.Join(nullptr);
        manager.reset();
        PlayerTest::TearDown();
    }
    // Four quarters at 90 bpm (667 ms each), attached, tap input on.
    void AttachRhythm(std::initializer_list<std::pair<int, int>> notes = {{60, 4}, {60, 4}, {60, 4}, {60, 4}},
                      int tempo = 90)
    {
        // Each pair is a pitch and a note value: 3 is an eighth, 4 a quarter, 6 a whole note.
        // Pitch -1 makes a rest.
        MakeMainVoice(rhythm, notes, tempo);
        manager->Attach(&client, &rhythm);
        manager->SetTapInputActive(true);
        client.codes.clear();
        staff.Forget();
    }
    void Tap(std::int32_t down, std::int32_t up)
    {
        manager->TapDown(down);
        manager->TapUp(up);
    }
    // Note On and Off bytes sent since the last call, as status and note.
    std::vector<std::pair<int, int>> TakeNotes()
    {
        std::vector<std::pair<int, int>> notes;
        // The status is in the lowest byte and the note in the next one; the mask 0xF0 removes the
        // channel. Messages of other kinds are not filtered out, so an unexpected one makes a
        // comparison fail.
        for (const RecordingMidiOut::Sent& s : out->sent)
            notes.push_back({static_cast<int>(s.message & 0xF0), static_cast<int>((s.message >> 8) & 0x7F)});
        out->sent.clear();
        return notes;
    }

    tCXVoiceListRhythm rhythm;
    FakeClient client;
    FakeInstrument staff{tInstrumentKind::Staff};
    std::unique_ptr<tCXClapManager> manager;
};

TEST(ClapBounce, LimitIsHalfARoundedThirtySecondAtMost100)
{
    struct Case {
        int tempo;
        int limit;
    };
    // 120 bpm: the 32nd is 62.5 ms, rounded to 62 (half to even), half 31.
    const Case cases[] = {{90, 41}, {120, 31}, {38, 98}, {37, 100}, {20, 100}, {0, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(tCXClapManager::BounceLimitMs(c.tempo), c.limit) << c.tempo;
}

TEST_F(ClapManagerTest, BouncesAreIgnoredButMoveTheLastTapTime)
{
    AttachRhythm();
    manager->SetClickSource(2);
    // The gap is measured from the last tap, accepted or not, so a run of bounces keeps the filter
    // closed: 2060 is 60 ms after the accepted tap but 30 ms after the bounce. A gap equal to the
    // limit passes.
    Tap(2000, 2010);
    Tap(2030, 2035);   // 30 ms: a bounce
    EXPECT_EQ(manager->LastTapTime(), 2030);
    Tap(2060, 2065);   // 30 ms after the bounce: again
    Tap(2101, 2110);   // 41 ms: the limit at 90 bpm
    EXPECT_EQ(client.codes, (std::vector<int>{mcTapAccepted, mcTapAccepted}));
    ASSERT_EQ(rhythm.Claps().Count(), 2);
    EXPECT_EQ(rhythm.Claps().GetClap(1)->Time, 2101);
    // The releases of the two bounces are not broadcast either.
    EXPECT_EQ(staff.Codes(), (std::vector<int>{imTapDown, imTapUp, imTapDown, imTapUp}));
}

TEST_F(ClapManagerTest, AFreeStartBeginsAtTheFirstTapMovedBackByALeadingRest)
{
    // The start takes over the player's tempo, so the player must also be at 60 bpm for the eighth
    // rest to last 500 ms.
    player->BufferPlayer().SetTempo(60);
    AttachRhythm({{-1, 3}, {60, 4}, {60, 4}}, 60);
    manager->FixedStart = false;
    rhythm.LeadInBar = true;
    int started = 0;
    manager->OnTakeStarted = [&](tCXClapManager&) { ++started; };
    Tap(5000, 5100);
    Tap(5600, 5700);
    // The eighth rest at 60 bpm is 500 ms; the bar advance is cancelled.
    EXPECT_EQ(rhythm.TimeOffset(), 4500);
    EXPECT_TRUE(rhythm.Started());
    EXPECT_FALSE(rhythm.LeadInBar);
    // The second tap does not start the take again.
    EXPECT_EQ(started, 1);
    ASSERT_EQ(rhythm.Claps().Count(), 2);
    // Claps are stored relative to the time offset: 5000 - 4500 = 500. The note index is 1 because
    // the rest is note 0.
    EXPECT_EQ(rhythm.Claps().GetClap(0)->Time, 500);
    EXPECT_EQ(rhythm.Claps().GetClap(0)->NoteIndex, 1);
    EXPECT_EQ(rhythm.Claps().GetClap(1)->Time, 1100);
    EXPECT_EQ(rhythm.Claps().GetClap(1)->ReleaseTime, 1200);
}

TEST_F(ClapManagerTest, TheRhythmStartTakesThePlayersTempoAndCancelsWholeBarsOfRests)
{
    EXPECT_EQ(manager->MidiInputMode, 4);
    EXPECT_EQ(manager->MicInputMode, 1);
    AttachRhythm({{-1, 6}, {-1, 6}, {60, 4}}, 90);
    // Set after attaching, so the rhythm still has its own 90 bpm until SetRhythmStart replaces
    // it.
    player->BufferPlayer().SetTempo(120);
    manager->SetRhythmStart(10000);
    EXPECT_EQ(rhythm.Tempo(), 120);
    // A whole rest lasts 2000 ms at 120 bpm; at 90 bpm it would be 2667.
    EXPECT_EQ(rhythm.TimeOffset(), 10000 - 2 * 2000);
    clock.Set(7000);
    // A start of 0 means now: 7000 on the clock less the 4000 of rests is 3000.
    manager->SetRhythmStart(0);
    EXPECT_EQ(rhythm.TimeOffset(), 3000);
}

TEST_F(ClapManagerTest, AFixedStartWithABarAdvanceMovesOneBarOnAtTheFirstTap)
{
    AttachRhythm({{60, 4}, {60, 4}}, 60);
    rhythm.SetTimeOffset(1000);
    rhythm.LeadInBar = true;
    Tap(1500, 1600);
    // One bar of four quarters at 60 bpm is 4000 ms, so the offset goes from 1000 to 5000. The tap
    // then lies before the start; it is kept with the negative time 1500 - 5000 = -3500 and
    // assigned to the first note.
    EXPECT_EQ(rhythm.TimeOffset(), 5000);
    ASSERT_EQ(rhythm.Claps().Count(), 1);
    EXPECT_EQ(rhythm.Claps().GetClap(0)->Time, -3500);
    EXPECT_EQ(rhythm.Claps().GetClap(0)->NoteIndex, 0);
}

TEST_F(ClapManagerTest, TapsThatCannotBeRecordedOnlyClickAndCallTheClient)
{
    // No voice list.
    manager->SetTapInputActive(true);
    std::vector<bool> states;
    manager->OnTapState = [&](bool down) { states.push_back(down); };
    manager->Attach(&client, nullptr);
    client.codes.clear();
    manager->TapDown(3000);
    EXPECT_TRUE(manager->TapHeld());
    manager->TapUp(3100);
    EXPECT_EQ(client.codes, (std::vector<int>{mcTapAccepted}));
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    EXPECT_EQ(TakeNotes().size(), 2u);
    // The staff hears of no tap here; the one message allowed is a repaint from attaching.
    EXPECT_TRUE(staff.Codes().empty() || staff.Codes() == std::vector<int>{imRepaint});

    // An empty voice: neither recorded nor held.
    AttachRhythm({});
    manager->TapDown(4000);
    // Differs from the case without a list, where the tap was held.
    EXPECT_FALSE(manager->TapHeld());
    EXPECT_TRUE(rhythm.Claps().IsEmpty());
    EXPECT_EQ(client.codes, (std::vector<int>{mcTapAccepted}));

    // Tap input off: clicks and calls, records nothing.
    manager->SetTapInputActive(false);
    auto& voice = *rhythm.MainVoice();
    // With a note in the voice, the switched-off tap input is the one reason left for recording
    // nothing.
    voice.AddNote(std::make_unique<tCXNoteEx>(60, atNoAccidental, -1, 7));
    Tap(5000, 5100);
    EXPECT_TRUE(rhythm.Claps().IsEmpty());
    // The codes were not cleared since the tap at 4000, so both taps are counted.
    EXPECT_EQ(client.codes.size(), 2u);
}

TEST_F(ClapManagerTest, ReleasesOfHeldTaps)
{
    AttachRhythm();
    manager->SetClickSource(2);
    // A tap while one is held completes the first.
    manager->TapDown(1000);
    clock.Set(1300);
    manager->TapDown(1300);
    ASSERT_EQ(rhythm.Claps().Count(), 2);
    EXPECT_EQ(rhythm.Claps().GetClap(0)->ReleaseTime, 1300);
    // A release time of -1 marks a clap whose tap is still held.
    EXPECT_EQ(rhythm.Claps().GetClap(1)->ReleaseTime, -1);
    // The release forced by the second tap is broadcast before that tap's own imTapDown, so
    // instruments see complete pairs.
    EXPECT_EQ(staff.Codes(), (std::vector<int>{imTapDown, imTapUp, imTapDown}));
    // Switching tap input off stores the release.
    clock.Set(1450);
    // This call has no time argument, so the release time is read from the clock.
    manager->SetTapInputActive(false);
    EXPECT_EQ(rhythm.Claps().GetClap(1)->ReleaseTime, 1450);
    EXPECT_FALSE(manager->TapHeld());
    // A release while nothing is held changes nothing.
    manager->TapUp(9000);
    EXPECT_EQ(rhythm.Claps().GetClap(1)->ReleaseTime, 1450);
}

TEST_F(ClapManagerTest, TheRecordEndNoteFlagStoresTheNoteTheReleaseFallsIn)
{
    // Quarters at 90 bpm start at 0, 667, 1333, 2000.
    AttachRhythm();
    manager->SetClickSource(2);
    struct Case {
        bool flag;
        int down;
        int up;
        int noteIndex;
        int releaseIndex;
    };
    // A release at 1500 falls between 1333 and 2000, so it belongs to note 2. One at 9000 is past
    // the end and goes to the last note. Without the flag the release note stays -1, though the
    // release time is still stored.
    const Case cases[] = {
        {true, 10, 1500, 0, 2},   // released after three notes started
        {true, 700, 700, 1, 1},
        {true, 1400, 1999, 2, 2},
        {true, 2100, 9000, 3, 3},
        {false, 9100, 9500, 3, -1},
    };
    // The cases share one rhythm. Their taps come in rising order and far enough apart not to
    // count as bounces, so LastClap is the clap just made.
    for (const Case& c : cases) {
        manager->RecordEndNote = c.flag;
        Tap(c.down, c.up);
        const tClap* clap = rhythm.Claps().LastClap();
        ASSERT_NE(clap, nullptr);
        EXPECT_EQ(clap->NoteIndex, c.noteIndex) << c.down;
        EXPECT_EQ(clap->ReleaseNoteIndex, c.releaseIndex) << c.down;
        EXPECT_EQ(clap->ReleaseTime, c.up) << c.down;
    }
}

TEST_F(ClapManagerTest, ClickSources)
{
    AttachRhythm();
    const tCXProfile* clap = profiles.ProfileForRole(3);
    ASSERT_NE(clap, nullptr);

    // 0: the clap profile's own note, on at the tap and off at its release.
    manager->SetClickSource(0);
    Tap(1000, 1100);
    const int on = 0x90;
    const int off = 0x80;
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<int, int>>{{on, clap->Note}, {off, clap->Note}}));

    // 1: the rhythm sample, kept while the tap is held and removed at its release.
    TempFolder folder("clap_click");
    tSoundObject sound;
    sound.channels.assign(1, tSoundBuffer(4410, 1000));
    tMemoryStream wav;
    ASSERT_TRUE(WavFile::WriteWav(wav, sound));
    ASSERT_TRUE(wav.SaveToFile(folder.Path("click.wav")));
    Audio::RhythmSoundFileName() = folder.Path("click.wav");
    // The null backend is put in place before the output is made, so no real sound device is
    // needed.
    AudioDevice::NullBackend backend;
    AudioDevice::ScopedAudioBackend scopedBackend(backend);
    tCXAudioOutput output;
    SetAudioOutput(&output);
    manager->SetClickSource(1);
    manager->TapDown(2000);
    EXPECT_EQ(output.PlaylistCount(), 1u);
    manager->TapUp(2100);
    EXPECT_EQ(output.PlaylistCount(), 0u);
    // The sample replaces the MIDI note; it is not played in addition.
    EXPECT_TRUE(TakeNotes().empty());

    // 2: silent, still recorded.
    manager->SetClickSource(2);
    Tap(3000, 3100);
    EXPECT_EQ(output.PlaylistCount(), 0u);
    EXPECT_TRUE(TakeNotes().empty());
    // One clap for each of the three sources: the choice of click has no effect on recording.
    EXPECT_EQ(rhythm.Claps().Count(), 3);

    // Sound off (a microphone clap) never clicks.
    manager->SetClickSource(0);
    // Source 0 did click at the start of this test, so the silence comes from SetSoundOn.
    manager->SetSoundOn(false);
    Tap(4000, 4100);
    EXPECT_TRUE(TakeNotes().empty());
    // The global pointer must be reset before the local output is destroyed, and the file name
    // would otherwise carry over to other tests.
    SetAudioOutput(nullptr);
    Audio::RhythmSoundFileName().clear();
}

TEST_F(ClapManagerTest, TapMessagesFromRegisteredInstrumentsTapAndAreNotPassedOn)
{
    AttachRhythm();
    manager->SetClickSource(2);
    FakeInstrument keys(tInstrumentKind::MidiKeyboard);
    keys.Join(manager.get());
    // Drops whatever the staff received when the keys joined.
    staff.Forget();
    clock.Set(1200);
    // The message carries no time, so the manager takes it from the clock, here 1200.
    keys.Send(imTapDown);
    clock.Set(1300);
    keys.Send(imTapUp);
    ASSERT_EQ(rhythm.Claps().Count(), 1);
    EXPECT_EQ(rhythm.Claps().GetClap(0)->Time, 1200);
    EXPECT_EQ(rhythm.Claps().GetClap(0)->ReleaseTime, 1300);
    // The manager's own broadcasts only, once each.
    EXPECT_EQ(staff.Codes(), (std::vector<int>{imTapDown, imTapUp}));
    // An instrument of no manager of this one is not heard.
    FakeInstrument stranger(tInstrumentKind::MidiKeyboard);
    // The pointer is set by hand instead of through Join, so the stranger knows the manager but is
    // not registered with it.
    stranger.manager = manager.get();
    stranger.Send(imTapDown);
    EXPECT_EQ(rhythm.Claps().Count(), 1);
    stranger.manager = nullptr;

    manager->ClearTaps();
    EXPECT_TRUE(rhythm.Claps().IsEmpty());
    keys.Join(nullptr);
}

}  // namespace
