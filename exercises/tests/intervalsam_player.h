#pragma once

// A MIDI player for the exercise tests that keeps what it is given: one
// silent port as the pitch output and the built-in profiles, so that the
// tones an exercise schedules can be read back from its tracks.

#include <memory>
#include <string>
#include <vector>

#include "audio/midiout.h"
#include "audio/midiplayer.h"
#include "music/profiles.h"

class SilentMidiOut final : public tMIDIOut {
public:
    SilentMidiOut() : tMIDIOut(0, kKindPort, "Silent") {}
    bool IsOpen() const override { return true; }
    bool Open() override { return true; }
    void ListBanks(std::vector<std::string>*) override {}
    void ListPrograms(int, tProgramList*) override {}
    void SelectProgram(int, int, int) override {}
    int ShortMsg(std::uint32_t) override { return 0; }
    int NoteOff(int, int) override { return 0; }
    int NoteOn(int, int, int) override { return 0; }
    int ProgramChange(int, int) override { return 0; }
    int ControlChange(int, int, int) override { return 0; }
    int PitchBend(int, int, int) override { return -1; }
    int KeyPressure(int, int) override { return -1; }
    int ChannelPressure(int, int) override { return -1; }
};

// Installed as CXMidiPlayer for its lifetime.
class KeepingPlayer {
public:
    KeepingPlayer() : m_previous(CXMidiPlayer)
    {
        outputs.SelectPitchOutput(outputs.AddDevice(std::make_unique<SilentMidiOut>()));
        player.SelectProfile(0);
        CXMidiPlayer = &player;
    }
    ~KeepingPlayer() { CXMidiPlayer = m_previous; }
    KeepingPlayer(const KeepingPlayer&) = delete;
    KeepingPlayer& operator=(const KeepingPlayer&) = delete;

    // The pitches of the note-ons on every track, in track order.
    std::vector<int> NoteOns()
    {
        std::vector<int> on;
        for (int track = 0; track < player.BufferPlayer().TrackCount(); ++track)
            for (const tPlayerEvent& e : player.BufferPlayer().TrackEvents(track))
                if (e.kind == MIDIPlayer::kEventMidi && (e.data & 0xF0) == 0x90 && ((e.data >> 16) & 0x7F) > 0)
                    on.push_back((e.data >> 8) & 0x7F);
        return on;
    }

    tMIDIOutList outputs;
    tCXProfiles profiles;
    tCXMidiPlayer player{&profiles, &outputs};

private:
    tCXMidiPlayer* m_previous;
};
