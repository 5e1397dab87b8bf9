/*
 * Checks the pitch manager between its inputs and its receivers, with time moved by hand so that
 * starts and ends can be compared to the millisecond. Keys enter through the MIDI input and sung
 * frames through the microphone input. What the manager makes of them is read at four ends: items
 * in the attached voice list, messages to the joined instruments, notices to the client and notes
 * sent to the MIDI output. SetUp joins the parts and then empties the records, and TearDown cuts
 * the links before the manager is destroyed.
 */
#include "instruments/pitchmanager.h"

#include <vector>

#include <gtest/gtest.h>

#include "audio/audiooutput.h"
#include "audio/midiin.h"
#include "audio/tests/player_fixture.h"
#include "core/tests/fake_timer.h"
#include "instruments/external.h"
#include "instruments/tests/external_fixtures.h"
#include "instruments/tests/manager_fakes.h"
#include "platform/audiodevice.h"

namespace {

class PitchManagerTest : public PlayerTest {
protected:
    void SetUp() override
    {
        // The player used below comes from the base fixture, so the base has to be set up first
        // and taken down last.
        PlayerTest::SetUp();
        // The held notes live outside the fixture; emptying them here and in TearDown keeps a key
        // left down by one test out of the next.
        Midi::HeldNotes() = {};
        manager = std::make_unique<tCXPitchManager>();
        manager->SetPlayer(player.get());
        MakeMainVoice(pitches, {{60, 4}, {62, 4}}, 90);
        manager->Attach(&client, &pitches);
        for (FakeInstrument* instrument : {&piano, &staff}) {
            instrument->Join(manager.get());
            // The items are copied while the message is being handled, so the checks do not depend
            // on what becomes of the list afterwards. The captured pointer tells which of the two
            // instruments received it.
            instrument->onMessage = [this, instrument](std::uint8_t code, tImObject object) {
                if (code == imPitchDetected && object.PitchList())
                    (instrument == &staff ? staffLists : pianoLists).push_back(Items(*object.PitchList()));
            };
        }
        midi.SetInstrumentManager(manager.get());
        mic.SetInstrumentManager(manager.get());
        // Drops whatever joining and attaching have sent, so a test sees just its own traffic.
        Forget();
    }
    void TearDown() override
    {
        // Inputs and instruments leave before the reset, as they would otherwise be left pointing
        // to a destroyed manager.
        midi.SetInstrumentManager(nullptr);
        mic.SetInstrumentManager(nullptr);
        piano.Join(nullptr);
        staff.Join(nullptr);
        manager.reset();
        Midi::HeldNotes() = {};
        PlayerTest::TearDown();
    }
    static std::vector<tPitchItem> Items(const tListOfPitch& list)
    {
        std::vector<tPitchItem> items;
        for (const tPitchItem* item : list)
            items.push_back(*item);
        return items;
    }
    void Forget()
    {
        piano.Forget();
        staff.Forget();
        staffLists.clear();
        pianoLists.clear();
        client.codes.clear();
        out->sent.clear();
    }
    void Key(bool down, int pitch)
    {
        // The table of held notes changes before the message goes out, so the handler finds the
        // state after the key event.
        if (down)
            Midi::AddHeldNote(pitch);
        else
            Midi::RemoveHeldNote(pitch);
        midi.HandleMidiMessage(MIDIPlayer::PackShortMsg(down ? 0x90 : 0x80, pitch, down ? 100 : 0));
    }
    // Lets ms pass on the clock and the manager's step timer together.
    void Pass(int ms)
    {
        // The cast is unchecked, so the manager's timers have to be TManualMainTimer objects.
        auto& step = static_cast<TManualMainTimer&>(manager->StepTimer());
        // Single milliseconds, clock first: a tick at 50 then reads the time 50. One jump of 199
        // would let the ticks at 50, 100 and 150 all read the final time.
        for (int i = 0; i < ms; ++i) {
            clock.Advance(1);
            step.Advance(1);
        }
    }
    // Each buffer yields 16 items 3 ms apart, the first stamped with the current clock; then the
    // clock moves on by 46 ms. The batch tests below count in these steps of 16.
    void Sing(int note, int buffers = 1)
    {
        for (int b = 0; b < buffers; ++b) {
            tPitchFrames frames{};
            for (int i = 0; i < kPitchFramesPerBuffer; ++i) {
                frames[i].time = static_cast<std::int32_t>(clock.NowMs()) + 3 * i;
                frames[i].note = note;
                frames[i].samples.fill(0.5f);
            }
            mic.PitchFramesToList(frames);
            clock.Advance(46);
        }
    }
    int StaffItemCount() const
    {
        int count = 0;
        for (const auto& list : staffLists)
            count += static_cast<int>(list.size());
        return count;
    }
    std::vector<std::uint32_t> NotesSent() const
    {
        std::vector<std::uint32_t> notes;
        // Keeps the status in the low byte and the pitch in the next one and drops the velocity,
        // so a note on for 60 becomes 0x3C90.
        for (const RecordingMidiOut::Sent& s : out->sent)
            notes.push_back(s.message & 0xFFFF);
        return notes;
    }

    FakeTimers timers;
    tCXVoiceListPitch pitches;
    FakeClient client;
    FakeInstrument piano{tInstrumentKind::Piano};
    FakeInstrument staff{tInstrumentKind::Staff};
    tCXMidiInput midi;
    tCXAudioInput mic;
    std::unique_ptr<tCXPitchManager> manager;
    std::vector<std::vector<tPitchItem>> staffLists;
    std::vector<std::vector<tPitchItem>> pianoLists;
};

TEST_F(PitchManagerTest, AKeyHeld200MsGivesOneClosedItemAndAbout50MsStepsOnTheStaff)
{
    manager->SetRecording(true);
    manager->SetListening(true);
    const std::int32_t start = static_cast<std::int32_t>(clock.NowMs());
    Key(true, 60);
    EXPECT_EQ(client.codes, (std::vector<int>{mcTakeFromInstrument}));
    EXPECT_EQ(manager->GetDragState(), kDragPressed);
    // 199 stops just short of a fourth tick at 200, so the ticks are those at 50, 100 and 150.
    Pass(199);
    Key(false, 60);
    ASSERT_EQ(pitches.Pitches().Count(), 1);
    const tPitchItem& item = *pitches.Pitches().GetPitchItem(0);
    EXPECT_EQ(item.Pitch, 60);
    // Exact, because the clock does not move between reading start and the press.
    EXPECT_EQ(item.StartTime, start);
    EXPECT_EQ(item.EndTime, start + 199);
    EXPECT_EQ(manager->OpenItem(), nullptr);
    EXPECT_FALSE(manager->StepTimer().Enabled());
    // The first step at the press and three ticks, each a 50 ms item of the key.
    EXPECT_EQ(StaffItemCount(), 4);
    for (const auto& list : staffLists)
        for (const tPitchItem& step : list) {
            EXPECT_EQ(step.Pitch, 60);
            // Steps have a fixed length, so the four of them cover 200 ms although the key was
            // held for 199.
            EXPECT_EQ(step.EndTime - step.StartTime, 50);
        }
    // The keyboard's tone left first (3, 1), so nothing is hovered.
    EXPECT_EQ(manager->GetDragState(), kDragIdle);
    // Note On and Note Off of the key.
    const std::vector<std::uint32_t> notes = NotesSent();
    // Only the first and the last message are examined, so others may stand between them.
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes.front() & 0xF0, 0x90u);
    EXPECT_EQ(notes.front() >> 8, 60u);
    EXPECT_EQ(notes.back() & 0xF0, 0x80u);
    EXPECT_EQ(notes.back() >> 8, 60u);
}

TEST_F(PitchManagerTest, ReleasingAnotherKeyDoesNotEndTheTone)
{
    midi.OneNoteInput = false;
    manager->SetRecording(true);
    manager->SetListening(true);
    Key(true, 60);
    Pass(20);
    Key(true, 64);
    Pass(20);
    Key(false, 60);
    // 64 has replaced 60 by now, so the release of 60 must leave the open item, the drag tone and
    // the step timer alone.
    ASSERT_NE(manager->OpenItem(), nullptr);
    EXPECT_EQ(manager->OpenItem()->Pitch, 64);
    EXPECT_EQ(manager->GetDragTone()->GetPitch(), 64);
    EXPECT_EQ(manager->GetDragState(), kDragPressed);
    EXPECT_TRUE(manager->StepTimer().Enabled());
    // The first key's item closed when the second began.
    ASSERT_EQ(pitches.Pitches().Count(), 1);
    EXPECT_EQ(pitches.Pitches().GetPitchItem(0)->Pitch, 60);
    Key(false, 64);
    EXPECT_EQ(manager->OpenItem(), nullptr);
    // An open item is not yet in the list; it is counted only once it is closed, which raises the
    // count from 1 to 2.
    EXPECT_EQ(pitches.Pitches().Count(), 2);
    EXPECT_EQ(manager->GetDragState(), kDragHover);
}

TEST_F(PitchManagerTest, TheDragToneNoticesSkipTheStaff)
{
    midi.OneNoteInput = false;
    manager->SetListening(true);
    Key(true, 62);
    Key(false, 62);
    // The keyboard's own messages in this mode are 4 and 12, never broadcast.
    EXPECT_EQ(piano.Codes(), (std::vector<int>{imToneChanged, imPitchDetected, imToneLeaving}));
    // No time passes between press and release, so the staff gets the first step and none from the
    // timer.
    EXPECT_EQ(staff.Codes(), (std::vector<int>{imPitchDetected}));
}

TEST_F(PitchManagerTest, ARightPressPreviewsTheToneWithoutRecordingIt)
{
    manager->SetRecording(true);
    manager->SetListening(true);
    FakeInstrument keys(tInstrumentKind::Piano);
    keys.Join(manager.get());
    keys.tone = std::make_unique<tCXNoteEx>(67, atNoAccidental, -1, 7);
    out->sent.clear();
    keys.Send(imLimitedPress, keys.tone.get());
    // One message for the press and a second for the release. Recording is on, yet the voice list,
    // the open item and the client stay untouched.
    EXPECT_EQ(NotesSent().size(), 1u);
    EXPECT_EQ(manager->GetDragTone()->GetPitch(), 67);
    keys.Send(imLimitedRelease, keys.tone.get());
    EXPECT_EQ(NotesSent().size(), 2u);
    EXPECT_TRUE(pitches.Pitches().IsEmpty());
    EXPECT_EQ(manager->OpenItem(), nullptr);
    EXPECT_TRUE(client.codes.empty());
    // This instrument ends with the test, before TearDown destroys the manager, so it has to leave
    // here.
    keys.Join(nullptr);
}

TEST_F(PitchManagerTest, MicrophoneItemsArePassedOnInBatchesOfMoreThan34)
{
    manager->SetRecording(true);
    // Two buffers give 32 items, which is not above 34: they are stored in the voice list at once
    // but not yet passed on.
    Sing(57, 2);
    EXPECT_EQ(pitches.Pitches().Count(), 32);
    EXPECT_TRUE(staffLists.empty());
    EXPECT_EQ(client.codes, (std::vector<int>{mcTakeFromMicrophone}));
    Sing(59);
    ASSERT_EQ(staffLists.size(), 1u);
    // The third buffer raises the waiting items from 32 to 48, and all of them go out as one list.
    EXPECT_EQ(staffLists[0].size(), 48u);
    EXPECT_EQ(staffLists[0].back().Pitch, 59);
    // The batch holds 32 items of 57 and 16 of 59; the drag tone follows the latest.
    EXPECT_EQ(manager->GetDragTone()->GetPitch(), 59);
    EXPECT_EQ(manager->GetDragState(), kDragPressed);
    // The voice list keeps every item.
    EXPECT_EQ(pitches.Pitches().Count(), 48);
    // Not while recording is off.
    manager->SetRecording(false);
    Sing(59, 3);
    EXPECT_EQ(pitches.Pitches().Count(), 48);
}

TEST_F(PitchManagerTest, MicrophoneItemsDuringAPlayedToneAreIgnored)
{
    manager->SetRecording(true);
    manager->SetListening(true);
    Key(true, 60);
    // 48 items would be enough for a batch, but while the key's item is open none is even stored.
    Sing(64, 3);
    EXPECT_TRUE(pitches.Pitches().IsEmpty());
    Key(false, 60);
    Sing(64, 1);
    // The closed item of the key plus one buffer of 16.
    EXPECT_EQ(pitches.Pitches().Count(), 17);
}

TEST_F(PitchManagerTest, AFreeStartBeginsAtTheFirstSungToneMovedBackByALeadingRest)
{
    tCXVoiceListPitch list;
    MakeMainVoice(list, {{-1, 4}, {60, 4}, {62, 4}}, 60);
    list.LeadInBar = true;
    player->BufferPlayer().SetTempo(60);
    manager->Attach(&client, &list);
    manager->FixedStart = false;
    manager->SetRecording(true);
    Sing(0);   // silence does not start the take
    EXPECT_FALSE(list.Started());
    // Read after the silent buffer: Sing stamps its first frame with this very time.
    const std::int32_t toneTime = static_cast<std::int32_t>(clock.NowMs());
    Sing(60);
    EXPECT_TRUE(list.Started());
    EXPECT_FALSE(list.LeadInBar);
    // The list begins with a rest of one beat, 60000 / 60 = 1000 ms. The first sung tone belongs
    // to the entry after it, so the take's zero lies 1000 ms before that tone.
    EXPECT_EQ(list.TimeOffset(), toneTime - 1000);
    EXPECT_EQ(list.Tempo(), 60);
    // Later tones leave the start alone.
    Sing(62);
    EXPECT_EQ(list.TimeOffset(), toneTime - 1000);
    // The local list is about to be destroyed, so the manager is given the fixture's list again.
    manager->Attach(&client, &pitches);
}

TEST_F(PitchManagerTest, PlayingATakeBack)
{
    AudioDevice::NullBackend backend;
    AudioDevice::ScopedAudioBackend scopedBackend(backend);
    tCXAudioOutput output;
    SetAudioOutput(&output);

    // With nothing recorded there is nothing to wait for: the client hears of the end at once and
    // no playlist is made.
    manager->PlayRecording();
    EXPECT_EQ(client.codes, (std::vector<int>{mcTakeEnded}));
    EXPECT_EQ(output.PlaylistCount(), 0u);

    // One second: 345 blocks of 128 samples.
    manager->KeepAudio = true;
    manager->SetRecording(true);
    for (int b = 0; b < 22; ++b)
        Sing(60);
    Sing(0);
    // 23 buffers of 16 blocks, each 128 floats or 512 bytes. That makes 47104 samples, which last
    // 1068 ms at 44100 samples a second.
    EXPECT_EQ(manager->RecordingStream().Size(), 23 * 16 * 512);
    EXPECT_EQ(manager->RecordingMs(), 1068);
    client.codes.clear();
    manager->PlayRecording();
    EXPECT_EQ(output.PlaylistCount(), 1u);
    EXPECT_TRUE(client.codes.empty());
    auto& timer = static_cast<TManualMainTimer&>(manager->PlaybackTimer());
    EXPECT_EQ(timer.Interval(), 1068);
    // The timer runs for the length of the recording and fires at 1068, not a millisecond earlier;
    // until then the client hears nothing.
    EXPECT_EQ(timer.Advance(1067), 0);
    EXPECT_EQ(timer.Advance(1), 1);
    EXPECT_EQ(client.codes, (std::vector<int>{mcTakeEnded}));
    EXPECT_EQ(output.PlaylistCount(), 0u);
    EXPECT_FALSE(timer.Enabled());
    // A new take stops a playback.
    manager->PlayRecording();
    EXPECT_EQ(output.PlaylistCount(), 1u);
    manager->SetRecording(true);
    EXPECT_EQ(output.PlaylistCount(), 0u);
    EXPECT_FALSE(manager->PlaybackActive());
    // The output is a local object, so the global pointer to it is cleared before it goes.
    SetAudioOutput(nullptr);
}

}  // namespace

namespace {

TEST_F(PitchManagerTest, PendingMicrophoneItemsStayWithTheListTheyCameFrom)
{
    EXPECT_EQ(manager->MidiInputMode, 1);
    EXPECT_EQ(manager->MicInputMode, 2);
    // Held by a pointer so that the test can destroy the list while the manager lives on.
    auto first = std::make_unique<tCXVoiceListPitch>();
    manager->Attach(&client, first.get());
    manager->SetRecording(true);
    Sing(60, 2);   // 32 items wait for the next batch
    // Attaching another list has to drop the 32 waiting items, since the next batch would
    // otherwise read items of a destroyed list.
    manager->Attach(&client, &pitches);
    first.reset();
    // Only 16 items wait now. Had the old 32 been kept, this buffer would have made 48 and sent a
    // batch.
    Sing(62);
    // The old list's items are gone with it and never reach the staff.
    EXPECT_TRUE(staffLists.empty());
    // 16 + 32 = 48, so the first batch goes out, made up of the new list's items alone.
    Sing(62, 2);
    ASSERT_EQ(staffLists.size(), 1u);
    EXPECT_EQ(staffLists[0].size(), 48u);
    EXPECT_EQ(staffLists[0].front().Pitch, 62);

    // ClearVoice drops the waiting items with the list's.
    Sing(64, 2);
    manager->ClearVoice();
    EXPECT_TRUE(pitches.Pitches().IsEmpty());
    staffLists.clear();
    // 32 items again stay below the limit; with the 32 from before ClearVoice there would have
    // been 64 and a batch.
    Sing(64, 2);
    EXPECT_TRUE(staffLists.empty());
}

TEST_F(PitchManagerTest, EndingListeningClosesTheOpenToneAndEndingTheTakeClearsTheDragTone)
{
    manager->SetRecording(true);
    manager->SetListening(true);
    midi.OneNoteInput = false;
    const std::int32_t start = static_cast<std::int32_t>(clock.NowMs());
    Key(true, 65);
    Pass(30);
    // The key is still down, so the item is closed by the end of listening, 30 ms after the press,
    // and not by a release.
    manager->SetListening(false);
    EXPECT_EQ(manager->OpenItem(), nullptr);
    EXPECT_FALSE(manager->StepTimer().Enabled());
    ASSERT_EQ(pitches.Pitches().Count(), 1);
    EXPECT_EQ(pitches.Pitches().GetPitchItem(0)->EndTime, start + 30);
    piano.Forget();
    staff.Forget();
    // The drag tone outlasts listening and goes with the take. The piano is told, while the staff
    // is left out of such notices.
    manager->SetRecording(false);
    EXPECT_EQ(manager->GetDragState(), kDragIdle);
    EXPECT_EQ(piano.Codes(), (std::vector<int>{imToneLeaving}));
    EXPECT_TRUE(staff.Codes().empty());
    // Takes 65 out of the held notes again.
    Key(false, 65);
}

}  // namespace
