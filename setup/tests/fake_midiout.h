#pragma once

// A MIDI output that only remembers whether it is open and its last volume,
// and says whether it stands for the built-in SoundFont without GM layout.

#include <cstdint>
#include <string>
#include <vector>

#include "audio/midiout.h"

class FakeOut final : public tMIDIOut {
public:
    FakeOut(int index, std::string name, bool defaultFont)
        : tMIDIOut(index, defaultFont ? kKindDefaultSoundFont : kKindPort, std::move(name)), m_defaultFont(defaultFont)
    {
    }
    bool IsOpen() const override { return open; }
    bool Open() override { return open = true; }
    bool IsDefaultSoundFont() const override { return m_defaultFont; }
    void ListBanks(std::vector<std::string>*) override {}
    void ListPrograms(int, tProgramList*) override {}
    void SelectProgram(int, int, int) override {}
    int ShortMsg(std::uint32_t) override { return 0; }
    int NoteOff(int, int) override { return 0; }
    int NoteOn(int, int, int) override { return 0; }
    int ProgramChange(int, int) override { return 0; }
    int ControlChange(int, int controller, int value) override
    {
        if (controller == 7)
            lastVolume = value;
        return 0;
    }
    int PitchBend(int, int, int) override { return 0; }
    int KeyPressure(int, int) override { return 0; }
    int ChannelPressure(int, int) override { return 0; }

    bool open = false;
    int lastVolume = -1;

private:
    bool m_defaultFont;
};
