/*
 * Builds the surroundings in which the player can be tested without sound, real time or a window.
 * One recording device serves as both pitch and percussion output, so what the player sends can be
 * read back in order. Time stands still until RunFor advances the manual clock and dispatches the
 * timer events that have fallen due. Tests then compare the events stored on a track, in a short
 * text form, or the messages that reached the device or the queue.
 */
#pragma once

// A MIDI player on a recording output, a manual clock and a message queue,
// with the timer queue driven by hand.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/midiplayer.h"
#include "core/timerthread.h"
#include "music/profiles.h"
#include "platform/clock.h"
#include "platform/messages.h"

// Records every message with the clock time it arrived at.
class RecordingMidiOut final : public tMIDIOut {
public:
    struct Sent {
        std::uint32_t ms;
        std::uint32_t message;
    };

    RecordingMidiOut() : tMIDIOut(0, kKindPort, "Recorder") {}

    bool IsOpen() const override { return open; }
    bool Open() override { return open = true; }
    void ListBanks(std::vector<std::string>* list) override {}
    void ListPrograms(int bank, tProgramList* list) override {}
    void SelectProgram(int channel, int bank, int program) override {}
    // The note, program and controller calls below all pack their arguments and end here, so one
    // vector holds them in the order they were sent.
    int ShortMsg(std::uint32_t message) override
    {
        sent.push_back({Clock().NowMs(), message});
        return 0;
    }
    // The channel is added to the status byte, so channel 9 gives 0x89; the release velocity is
    // sent as 0.
    int NoteOff(int channel, int note) override { return ShortMsg(MIDIPlayer::PackShortMsg(0x80 + channel, note, 0)); }
    int NoteOn(int channel, int note, int velocity) override
    {
        return ShortMsg(MIDIPlayer::PackShortMsg(0x90 + channel, note, velocity));
    }
    int ProgramChange(int channel, int program) override { return ShortMsg(MIDIPlayer::PackShortMsg(0xC0 + channel, program, 0)); }
    int ControlChange(int channel, int controller, int value) override
    {
        return ShortMsg(MIDIPlayer::PackShortMsg(0xB0 + channel, controller, value));
    }
    int PitchBend(int channel, int low, int high) override { return -1; }
    int KeyPressure(int channel, int value) override { return -1; }
    int ChannelPressure(int channel, int value) override { return -1; }

    // Tests write this flag directly to play with a closed output.
    bool open = false;
    std::vector<Sent> sent;
};

struct NullReceiver final : Messages::IMessageReceiver {
    void HandleMessage(unsigned, std::intptr_t, std::intptr_t) override {}
};

struct PlayerTest : ::testing::Test {
    // Declaration order matters: each scoped object is built from the member above it, and C++
    // destroys members in reverse, so it goes before the object it refers to.
    ManualClock clock{1000};
    ScopedClock scopedClock{clock};
    Messages::MessageQueue queue;
    Messages::ScopedMessagePoster scopedPoster{queue};
    RecordingSleeper sleeper;   // closing an output pauses
    ScopedSleeper scopedSleeper{sleeper};
    NullReceiver window;
    tMIDIOutList outputs;
    // Not owned: the device belongs to the output list, and this pointer serves only to inspect
    // it.
    RecordingMidiOut* out = nullptr;
    tCXProfiles profiles;
    std::unique_ptr<tCXMidiPlayer> player;

    void SetUp() override
    {
        out = static_cast<RecordingMidiOut*>(outputs.AddDevice(std::make_unique<RecordingMidiOut>()));
        outputs.SelectPitchOutput(out);
        outputs.SelectPercussionOutput(out);
        player = std::make_unique<tCXMidiPlayer>(&profiles, &outputs);
        player->SetNotifyWindow(&window);
        // At 90 quarters a minute and 840 ticks a quarter, one millisecond is 1.26 ticks, so 500
        // ms come to 630 ticks.
        player->BufferPlayer().SetTempo(90);
    }
    void TearDown() override
    {
        // The player goes first, while the window, outputs and clock it was given still exist;
        // leftover timer events are cleared after it so that none reach the next test.
        player.reset();
        ThreadTimer::ClearTimerEvents();
    }

    // Moves the clock on one millisecond at a time, running due timer events.
    void RunFor(std::uint32_t ms)
    {
        // Single steps let an event see the clock at its own due time; one jump of ms would run
        // them all at the final time.
        for (std::uint32_t i = 0; i < ms; ++i) {
            clock.Advance(1);
            ThreadTimer::DispatchDueEvents();
        }
    }

    // lParams of the posted player events, in order.
    std::vector<std::int32_t> PostedEvents()
    {
        std::vector<std::int32_t> values;
        for (const auto& m : queue.TakeAll())
            if (m.message == WM_PLAYEREVENT)
                values.push_back(static_cast<std::int32_t>(m.lParam));
        return values;
    }

    // Events of a track in a short text form, the empty notifications left out:
    // "on 60 95", "off 60 0", "pc 24", "cc 123 0", "w 840", "n <kind>:<value>:<extra>".
    std::vector<std::string> TrackText(int track) const
    {
        std::vector<std::string> text;
        for (const tPlayerEvent& e : player->BufferPlayer().TrackEvents(track)) {
            if (e.kind == MIDIPlayer::kEventWait) {
                text.push_back("w " + std::to_string(e.data));
            } else if (e.kind == MIDIPlayer::kEventNotify) {
                if (e.data == -1)
                    continue;
                const auto m = MIDIPlayer::DecodePlayerMessage(e.data);
                text.push_back("n " + std::to_string(m.kind) + ":" + std::to_string(m.value) + ":" + std::to_string(m.extra));
            } else if (e.kind == MIDIPlayer::kEventMidi) {
                // The message is packed low byte first: 0x5F3C90 has status 0x90, channel 0, key
                // 0x3C and velocity 0x5F, and reads "on 60 95". Channel 0 is left out, channel 9
                // gives "on/9".
                const int status = e.data & 0xF0;
                const int d1 = (e.data >> 8) & 0x7F;
                const int d2 = (e.data >> 16) & 0x7F;
                const std::string ch = (e.data & 0x0F) ? std::string("/").append(std::to_string(e.data & 0x0F)) : "";
                if (status == 0x90)
                    text.push_back("on" + ch + " " + std::to_string(d1) + " " + std::to_string(d2));
                else if (status == 0x80)
                    text.push_back("off" + ch + " " + std::to_string(d1) + " " + std::to_string(d2));
                else if (status == 0xC0)
                    text.push_back("pc" + ch + " " + std::to_string(d1));
                else
                    text.push_back("cc" + ch + " " + std::to_string(d1) + " " + std::to_string(d2));
            }
        }
        return text;
    }
};
