/*
 * Runs the MIDI player on a manual clock and compares what reaches a recording output and the
 * message queue. A test fills numbered tracks with MIDI, wait and notification events, starts the
 * player, and lets time pass with RunFor. Waits are given in ticks, 840 to a quarter note, and due
 * times are kept in units of 0.1 ms. Tracks run side by side, and playback ends when the last one
 * is used up. Stopping, removing an output and late timer calls are checked for leftovers of the
 * old playback.
 */
#include "audio/midiplayer.h"

#include <gtest/gtest.h>

#include "audio/tests/player_fixture.h"
#include "platform/midiports.h"

namespace {

using MIDIPlayer::kEventMidi;
using MIDIPlayer::kEventNotify;
using MIDIPlayer::kEventWait;
using MIDIPlayer::MakePlayerMessage;
using MIDIPlayer::PackShortMsg;

constexpr std::uint32_t kOn60 = PackShortMsg(0x90, 60, 100);
constexpr std::uint32_t kOff60 = PackShortMsg(0x80, 60, 0);

// Times (ms after the start) at which the recorder got each message.
std::vector<std::pair<std::uint32_t, std::uint32_t>> Received(const RecordingMidiOut& out, std::uint32_t start)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> got;
    for (const auto& s : out.sent)
        got.emplace_back(s.ms - start, s.message);
    return got;
}

}  // namespace

TEST(PlayerMessage, PacksAndDecodes)
{
    struct Case {
        int kind, extra, value;
        std::uint32_t packed;
    };
    // The kind is in the low byte, the signed 16-bit value in the next two and the extra in the
    // top byte: -2 is stored as FFFE, so kind 5 gives 0x00FFFE05.
    const Case cases[] = {
        {5, 0, -2, 0x00FFFE05u},
        {255, 4, 3, 0x040003FFu},
        {12, 0, 0, 0x0000000Cu},
        {1, 255, -32768, 0xFF800001u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<std::uint32_t>(MakePlayerMessage(c.kind, c.extra, c.value)), c.packed) << c.kind;
        const auto m = MIDIPlayer::DecodePlayerMessage(static_cast<std::int32_t>(c.packed));
        EXPECT_EQ(m.kind, c.kind);
        EXPECT_EQ(m.value, c.value);
        EXPECT_EQ(m.extra, c.extra);
    }
    // Values beyond 16 bits are masked, not carried into the extra byte.
    EXPECT_EQ(MIDIPlayer::DecodePlayerMessage(MakePlayerMessage(3, 0, 0x12345)).extra, 0);
}

TEST_F(PlayerTest, WaitAtTempo90IsDueAfter6667Units)
{
    auto& b = player->BufferPlayer();
    b.AddEvent(out, 1, kEventMidi, kOn60);
    b.AddEvent(out, 1, kEventWait, 840);
    b.AddEvent(out, 1, kEventMidi, kOff60);
    const std::uint32_t start = clock.NowMs();
    player->Start(false);
    // 840 ticks are one quarter note: 60000 / 90 = 666.67 ms, or 6667 units of 0.1 ms.
    EXPECT_EQ(b.TrackState(1).due, 6667);
    // Stops just short of the due time, so the note-off must still be missing; the next 5 ms carry
    // the clock past it.
    RunFor(665);
    EXPECT_EQ(out->sent.size(), 1u);
    RunFor(5);
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected{{0, kOn60}, {666, kOff60}};
    EXPECT_EQ(Received(*out, start), expected);
    EXPECT_FALSE(b.IsPlaying());
}

TEST_F(PlayerTest, TempoChangeMidWaitHalvesTheRest)
{
    auto& b = player->BufferPlayer();
    b.AddEvent(out, 1, kEventWait, 840);     // the call-back at 666 ms applies the change
    b.AddEvent(out, 2, kEventWait, 1680);    // due at 1333 ms at tempo 90
    b.AddEvent(out, 2, kEventMidi, kOff60);
    const std::uint32_t start = clock.NowMs();
    player->Start(false);
    RunFor(300);
    b.SetTempo(180);
    EXPECT_EQ(b.Tempo(), 90);   // pending until the dispatcher runs
    RunFor(1400);
    ASSERT_EQ(out->sent.size(), 1u);
    // At 666 ms, 667 ms of the wait are left; doubling the tempo halves them to 333, so the
    // note-off comes at 999 ms.
    EXPECT_EQ(out->sent[0].ms - start, 666u + (1333u - 666u) / 2);
    EXPECT_EQ(b.Tempo(), 180);
}

TEST_F(PlayerTest, TempoRescaleOfALongWaitDoesNotOverflow)
{
    auto& b = player->BufferPlayer();
    b.SetTempo(250);
    b.AddEvent(out, 1, kEventWait, 840);          // 240 ms at 250
    b.AddEvent(out, 2, kEventWait, 4000000);      // 11,428,571 units; x 250 exceeds 32 bits
    player->Start(false);
    // A tenth of the tempo makes the remaining wait ten times as long. The change is applied at
    // the call-back that ends track 1's wait after 240 ms.
    b.SetTempo(25);
    RunFor(240);
    // 2400 units have passed by then. The product of the rest and the old tempo 250 is about 2.86
    // billion, above the signed 32-bit limit of 2,147,483,647, so the rescaling needs a wider
    // type.
    EXPECT_EQ(b.TrackState(2).due, (11428571 - 2400) * 10);
}

TEST_F(PlayerTest, NotificationsPostedByNotifyAll)
{
    struct Case {
        bool notifyAll;
        std::vector<std::int32_t> posted;
    };
    // The events with extra 4 are posted in either mode; the bare tag and the end event need
    // notifyAll. The filler value -1 is posted in neither.
    const std::int32_t bareTag = MakePlayerMessage(5, 0, 0);
    const std::int32_t beat = MakePlayerMessage(255, 4, 1);
    const std::int32_t taggedBeat = MakePlayerMessage(5, 4, 1);
    const std::int32_t end = MakePlayerMessage(5, 0, -2);
    const Case cases[] = {
        {false, {beat, taggedBeat}},
        {true, {bareTag, beat, taggedBeat, end}},
    };
    for (const auto& c : cases) {
        player->Stop();
        // The player builds the end event itself from this tag, which is why end is expected
        // although it is not among the events added below.
        player->SetPlayTag(5);
        auto& b = player->BufferPlayer();
        for (const std::int32_t v : {bareTag, beat, -1, taggedBeat})
            b.AddEvent(out, 0, kEventNotify, v);
        // 10 ticks last about 8 ms at tempo 90, well inside the 20 ms run, so the end is reached
        // in each round.
        b.AddEvent(out, 0, kEventWait, 10);
        player->Start(c.notifyAll);
        RunFor(20);
        EXPECT_EQ(PostedEvents(), c.posted) << "notify all " << c.notifyAll;
    }
}

TEST_F(PlayerTest, MutedClicksDropOnlyNoteOnsOfTrackZero)
{
    auto& b = player->BufferPlayer();
    for (int track : {0, 1}) {
        b.AddEvent(out, track, kEventMidi, kOn60);
        b.AddEvent(out, track, kEventMidi, kOff60);
    }
    player->SetClicksAudible(false);
    player->Start(false);
    // Both tracks at tick 0 go out in one run, the lower track first.
    std::vector<std::uint32_t> got;
    for (const auto& s : out->sent)
        got.push_back(s.message);
    // Track 0 loses its note-on but keeps its note-off; track 1 is not affected.
    EXPECT_EQ(got, (std::vector<std::uint32_t>{kOff60, kOn60, kOff60}));
}

TEST_F(PlayerTest, SecondStartDoesNotDuplicateTheTimerChain)
{
    auto& b = player->BufferPlayer();
    b.AddEvent(out, 1, kEventMidi, kOn60);
    b.AddEvent(out, 1, kEventWait, 840);
    b.AddEvent(out, 1, kEventMidi, kOff60);
    player->Start(false);
    player->Start(false);
    // A second chain would leave two timer events pending and send the notes twice.
    EXPECT_EQ(ThreadTimer::PendingTimerEvents(), 1);
    RunFor(700);
    EXPECT_EQ(out->sent.size(), 2u);
}

TEST_F(PlayerTest, StopSilencesAndNothingOfTheOldPlaybackFollows)
{
    auto& b = player->BufferPlayer();
    b.AddEvent(out, 1, kEventMidi, kOn60);
    b.AddEvent(out, 1, kEventWait, 840);
    b.AddEvent(out, 1, kEventMidi, kOff60);
    player->Start(true);
    RunFor(100);
    // Drops the note already played, so that the count below covers just what Stop sends: 16
    // channels x 2 controllers.
    out->sent.clear();
    player->Stop();
    // Controllers 123 and 120 on every channel, without a pause.
    EXPECT_EQ(out->sent.size(), 32u);
    EXPECT_EQ(out->sent[0].message, PackShortMsg(0xB0, 123, 0));
    EXPECT_TRUE(sleeper.sleeps.empty());
    // Stop empties the tracks but keeps them, so b can be filled again right away.
    EXPECT_EQ(b.TrackCount(), 2);
    EXPECT_TRUE(b.IsTrackEmpty(0));
    EXPECT_TRUE(b.IsTrackEmpty(1));

    // A call-back of the stopped playback that was already on its way sends nothing.
    out->sent.clear();
    (void)PostedEvents();
    // Calls the timer function by hand, as a thread that was already past its cancellation check
    // would.
    MIDIPlayer::MidiTrackTimerCallback(1);
    RunFor(1000);
    EXPECT_TRUE(out->sent.empty());
    EXPECT_TRUE(PostedEvents().empty());

    // A start with nothing added ends at once with the end event.
    player->SetPlayTag(3);
    // Nothing is left to wait for, so the end event is posted from within Start, with the new tag
    // 3.
    player->Start(true);
    EXPECT_FALSE(b.IsPlaying());
    EXPECT_EQ(PostedEvents(), (std::vector<std::int32_t>{MakePlayerMessage(3, 0, -2)}));
}

TEST_F(PlayerTest, RemovingAnOutputMidPlaybackStopsBeforeItIsFreed)
{
    MidiPorts::LoopbackBackend ports;
    MidiPorts::ScopedMidiBackend scopedPorts{ports};
    const int dest = ports.AddDestination("Synth");
    outputs.AddHardwareOutputs();
    // Index 1, as the fixture's list already holds an output.
    tMIDIOut* port = outputs.Device(1);
    ASSERT_TRUE(port->Open());
    auto& b = player->BufferPlayer();
    // Four rounds last about 2.7 s, so much is still queued at 100 ms, and the 3 s run further
    // down would reach all of it.
    for (int i = 0; i < 4; ++i) {
        b.AddEvent(port, 1, kEventMidi, kOn60);
        b.AddEvent(port, 1, kEventWait, 840);
        b.AddEvent(port, 1, kEventMidi, kOff60);
    }
    player->Start(false);
    RunFor(100);
    ASSERT_TRUE(b.IsPlaying());
    ASSERT_EQ(ports.Received(dest), (std::vector<std::vector<std::uint8_t>>{{0x90, 60, 100}}));

    // The queued events hold plain pointers to the port, so the player has to stop and empty its
    // tracks before the list destroys it.
    outputs.RemoveDevice(port);
    EXPECT_FALSE(b.IsPlaying());
    EXPECT_TRUE(b.IsTrackEmpty(1));
    // The queued events named the freed output: none of them may run.
    ports.ClearReceived();
    RunFor(3000);
    EXPECT_TRUE(ports.Received(dest).empty());
}

TEST_F(PlayerTest, PlayerKeepsAnEarlierRemovalHandlerAndUnhooksWhenGone)
{
    // The player hooks OnDeviceRemoved of its list. It is destroyed first so that a handler can be
    // in place before a new player hooks in.
    player.reset();
    EXPECT_FALSE(outputs.OnDeviceRemoved);
    std::vector<tMIDIOut*> removed;
    outputs.OnDeviceRemoved = [&removed](tMIDIOutList&, tMIDIOut& device) { removed.push_back(&device); };
    player = std::make_unique<tCXMidiPlayer>(&profiles, &outputs);
    player->SetNotifyWindow(&window);
    auto* spare = outputs.AddDevice(std::make_unique<RecordingMidiOut>());
    auto& b = player->BufferPlayer();
    b.AddEvent(out, 1, kEventMidi, kOn60);
    b.AddEvent(out, 1, kEventWait, 840);
    b.AddEvent(out, 1, kEventMidi, kOff60);
    player->Start(false);
    // No event uses the spare output; removing it stops playback all the same, and the earlier
    // handler is still called.
    outputs.RemoveDevice(spare);
    EXPECT_FALSE(b.IsPlaying());
    EXPECT_EQ(removed, (std::vector<tMIDIOut*>{spare}));

    // Another list takes the hook; the first gets its own handler back.
    tMIDIOutList other;
    // Changing the list must move the hook: the old list would otherwise keep calling into a
    // player that no longer belongs to it.
    player->SetOutputs(&other);
    EXPECT_TRUE(other.OnDeviceRemoved);
    outputs.RemoveDevice(outputs.AddDevice(std::make_unique<RecordingMidiOut>()));
    EXPECT_EQ(removed.size(), 2u);
    player.reset();
    EXPECT_FALSE(other.OnDeviceRemoved);
}

TEST_F(PlayerTest, OverdueEventsAfterAStallGoOutInOneRun)
{
    auto& b = player->BufferPlayer();
    constexpr int kNotes = 5000;
    for (int i = 0; i < kNotes; ++i) {
        // Notes alternate between tracks 1 and 2, 2500 on each, so each track lasts about 167 s.
        // The jump of 2000 s below makes all of them overdue.
        b.AddEvent(out, 1 + i % 2, kEventMidi, kOn60);
        b.AddEvent(out, 1 + i % 2, kEventWait, 84);   // 66.7 ms at 90
    }
    player->Start(false);
    clock.Advance(2 * 1000 * 1000);   // the timer thread stalled
    // A single dispatch has to work through the whole backlog; 5000 events also show that it copes
    // without a call-back for each.
    ThreadTimer::DispatchDueEvents();
    EXPECT_EQ(out->sent.size(), static_cast<std::size_t>(kNotes));
    EXPECT_FALSE(b.IsPlaying());
}

TEST_F(PlayerTest, TrackBookkeeping)
{
    auto& b = player->BufferPlayer();
    EXPECT_EQ(b.TrackLength(1), 0);
    // A track that does not exist has length -1 and is not reported as empty, which keeps it apart
    // from an existing track without events.
    EXPECT_EQ(b.TrackLength(7), -1);
    EXPECT_FALSE(b.IsTrackEmpty(7));
    for (int i = 0; i < 251; ++i)   // past the first block of 250
        b.AddEvent(out, 1, kEventMidi, static_cast<std::int32_t>(PackShortMsg(0x90, i % 128, 1)));
    b.AddEvent(out, 1, kEventWait, 100);
    b.AddEvent(out, 1, kEventWait, 200);
    const auto events = b.TrackEvents(1);
    // 251 MIDI events and two waits with a notification each make 251 + 2 x 2 = 255. Index 250 is
    // the last note, 251 the first wait and 252 its notification.
    ASSERT_EQ(events.size(), 255u);   // each wait brings an empty notification
    EXPECT_EQ(events[250].data, static_cast<std::int32_t>(PackShortMsg(0x90, 250 % 128, 1)));
    EXPECT_EQ(events[252].kind, kEventNotify);
    EXPECT_EQ(events[252].data, -1);
    EXPECT_EQ(b.TrackLength(1), 300);

    // Just the last wait, 200 ticks, can give way: 201 is refused and changes nothing, while 150
    // leaves 50 and a track of 100 + 50 = 150.
    EXPECT_FALSE(b.ShortenLastWait(201, 1));
    EXPECT_TRUE(b.ShortenLastWait(150, 1));
    EXPECT_EQ(b.TrackLength(1), 150);
    EXPECT_FALSE(b.ShortenLastWait(1, 0));   // empty track

    // A lead-in pads the empty tracks, now and when tracks are created.
    b.SetLeadIn(3360);
    EXPECT_EQ(b.TrackLength(0), 3360);
    EXPECT_EQ(b.TrackLength(1), 150);
    // Adding to track 3 also creates track 2. Both start with the lead-in of 3360 ticks, so the
    // new note sounds after it.
    b.AddEvent(out, 3, kEventMidi, kOn60);
    EXPECT_EQ(b.TrackLength(2), 3360);
    EXPECT_EQ(b.TrackLength(3), 3360);
    EXPECT_EQ(b.LongestTrackLength(), 3360);
}

TEST_F(PlayerTest, TempoInBeatsOfTheMeter)
{
    struct Case {
        int bpm, meter, quarterTempo, converted;
    };
    // The tempo is stored in quarter notes and converted back on request. 75 eighths are 37.5
    // quarters, stored as 38, so 76 comes back instead of 75.
    const Case cases[] = {
        {120, 6, 60, 120},   // 6/8
        {90, 4, 90, 90},     // 4/4
        {60, 1, 120, 60},    // 2/2
        {75, 5, 38, 76},     // 3/8: 37.5 rounds to even
    };
    for (const auto& c : cases) {
        player->SetTempo(c.bpm, c.meter);
        EXPECT_EQ(player->GetTempo(false), c.quarterTempo) << c.bpm << " in preset " << c.meter;
        EXPECT_EQ(player->GetTempo(true), c.converted) << c.bpm << " in preset " << c.meter;
    }
}

TEST_F(PlayerTest, EachPlaybackCarriesItsOwnIdInTheHighHalfOfItsEvents)
{
    using MIDIPlayer::MakePlayerMessage;
    auto& b = player->BufferPlayer();
    auto fill = [&] {
        b.AddEvent(out, 1, kEventNotify, MakePlayerMessage(3, 0, 0));
        b.AddEvent(out, 1, kEventWait, 840);
        b.AddEvent(out, 1, kEventNotify, MakePlayerMessage(3, 0, -1));
    };
    auto taken = [&] { return queue.TakeAll(); };

    fill();
    player->Start(true);
    const std::uint32_t first = MIDIPlayer::CurrentPlaybackId();
    auto events = taken();
    // The first notification is due at tick 0 and posted during Start; the second waits behind 840
    // ticks.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(MIDIPlayer::PlaybackIdOf(events[0].lParam), first);
    EXPECT_EQ(MIDIPlayer::PlayerMessageOf(events[0].lParam), MakePlayerMessage(3, 0, 0));

    // A start on the running player keeps the id.
    player->Start(true);
    EXPECT_EQ(MIDIPlayer::CurrentPlaybackId(), first);

    // Stop and a fresh start: new ids; the low half is the message zero-extended.
    player->Stop();
    // Stop alone already changes the id, so events still queued from the old playback can be told
    // apart before the next one starts.
    EXPECT_NE(MIDIPlayer::CurrentPlaybackId(), first);
    player->SetPlayTag(3);
    fill();
    player->Start(true);
    const std::uint32_t second = MIDIPlayer::CurrentPlaybackId();
    EXPECT_NE(second, first);
    RunFor(2000);
    events = taken();
    ASSERT_EQ(events.size(), 3u);   // 3:0, 3:-1 and the end event
    for (const auto& m : events) {
        EXPECT_EQ(MIDIPlayer::PlaybackIdOf(m.lParam), second);
        // The upper 32 bits carry the id. A message widened with its sign would overwrite them
        // whenever its top bit is set, so the lower half is compared as unsigned.
        EXPECT_EQ(static_cast<std::uint64_t>(m.lParam) & 0xFFFFFFFFu,
                  static_cast<std::uint32_t>(MIDIPlayer::PlayerMessageOf(m.lParam)));
    }
    EXPECT_EQ(MIDIPlayer::PlayerMessageOf(events[2].lParam), MakePlayerMessage(3, 0, -2));
    // The natural end keeps the id.
    EXPECT_EQ(MIDIPlayer::CurrentPlaybackId(), second);
}
