#pragma once

// MIDI outputs: the abstract output with channel messages, the output on a
// MIDI port of the system, and the program's list of outputs with the two
// selected ones (pitched sounds and percussion). Outputs are driven from the
// main thread and the player's timer thread; each output serialises its own
// sends. Packed messages: status in bits 0-7, data 1 in 8-15, data 2 in 16-23.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/midiports.h"

struct tNamedValue {
    std::string text;
    int value = 0;
};
using tProgramList = std::vector<tNamedValue>;

class tMIDIOut {
public:
    static constexpr std::uint8_t kKindDefaultSoundFont = 1;
    static constexpr std::uint8_t kKindPort = 2;
    static constexpr std::uint8_t kKindUserSoundFont = 3;

    tMIDIOut(int deviceIndex, std::uint8_t kind, std::string name);
    virtual ~tMIDIOut() = default;
    tMIDIOut(const tMIDIOut&) = delete;
    tMIDIOut& operator=(const tMIDIOut&) = delete;

    virtual bool IsOpen() const = 0;
    // 0..255, above 99 taken as 100; controller 7 on every channel.
    virtual void SetVolume(int volume);
    // Silences the output; true. A SoundFont output frees itself (see there).
    virtual bool Close();
    virtual bool Open() = 0;
    // When open: note offs on the profile channels (with send note off),
    // controllers 123 and 120 on every channel, then a 50 ms pause unless
    // pause is false (the player silences before every question and tone).
    virtual void AllNotesOff(bool pause = true);
    virtual bool IsDefaultSoundFont() const { return false; }
    virtual void ListBanks(std::vector<std::string>* list) = 0;
    virtual void ListPrograms(int bank, tProgramList* list) = 0;
    virtual void SelectProgram(int channel, int bank, int program) = 0;
    // Sending operations: channel 0..15; 0 sent, -1 not sent.
    virtual int ShortMsg(std::uint32_t message) = 0;
    virtual int NoteOff(int channel, int note) = 0;
    // Velocities are sent as 1..127: a Note-On never doubles as a Note-Off.
    virtual int NoteOn(int channel, int note, int velocity) = 0;
    virtual int ProgramChange(int channel, int program) = 0;
    virtual int ControlChange(int channel, int controller, int value) = 0;
    virtual int PitchBend(int channel, int low, int high) = 0;
    virtual int KeyPressure(int channel, int value) = 0;
    virtual int ChannelPressure(int channel, int value) = 0;

    // Stores the bank and refills ProgramNames from ListPrograms.
    void SetBank(int bank);

    int DeviceIndex() const { return m_deviceIndex; }
    const std::string& Name() const { return m_name; }
    std::uint8_t Kind() const { return m_kind; }
    bool IsSoundFont() const { return m_kind != kKindPort; }
    int Bank() const { return m_bank; }
    const tProgramList& ProgramNames() const { return m_programNames; }
    int Volume() const { return m_volume; }
    bool SendNoteOff() const { return m_sendNoteOff; }
    void SetSendNoteOff(bool on) { m_sendNoteOff = on; }

    std::function<void(tMIDIOut& sender)> OnClose;
    std::function<void(tMIDIOut& sender)> OnOpen;

protected:
    void FireOpen();
    void FireClose();
    // Held around every send and around replacing what the sends use.
    std::recursive_mutex m_sendLock;

private:
    int m_deviceIndex;
    std::uint8_t m_kind;
    std::string m_name;
    std::uint16_t m_bank = 0;
    tProgramList m_programNames;
    std::uint8_t m_volume = 80;
    bool m_sendNoteOff = false;
};

// An output to one destination of the system's MIDI service.
class THWMIDIOut final : public tMIDIOut {
public:
    THWMIDIOut(int deviceIndex, std::uint8_t kind, std::string name) : tMIDIOut(deviceIndex, kind, std::move(name)) {}
    ~THWMIDIOut() override;

    bool IsOpen() const override;
    bool Close() override;
    bool Open() override;
    void ListBanks(std::vector<std::string>* list) override;
    void ListPrograms(int bank, tProgramList* list) override;
    void SelectProgram(int channel, int bank, int program) override;
    int ShortMsg(std::uint32_t message) override;
    int NoteOff(int channel, int note) override;
    int NoteOn(int channel, int note, int velocity) override;
    int ProgramChange(int channel, int program) override;
    int ControlChange(int channel, int controller, int value) override;
    int PitchBend(int channel, int low, int high) override;
    int KeyPressure(int channel, int value) override;
    int ChannelPressure(int channel, int value) override;

private:
    int Send(int status, int data1, int data2);
    std::unique_ptr<MidiPorts::IOutputPort> m_port;   // guarded by m_sendLock
};

struct TMidiOutCaps {
    std::uint16_t technology = 0;
    std::string name;
};

class tMIDIOutList {
public:
    using DeviceEvent = std::function<void(tMIDIOutList& sender, tMIDIOut& device)>;

    tMIDIOutList() = default;
    ~tMIDIOutList();
    tMIDIOutList(const tMIDIOutList&) = delete;
    tMIDIOutList& operator=(const tMIDIOutList&) = delete;

    DeviceEvent OnDeviceAdded;
    DeviceEvent OnOutputClosed;
    // Fired before a device leaves the list; the player stops here.
    DeviceEvent OnDeviceRemoved;
    DeviceEvent OnOutputOpened;

    // Appends and wires the device's open and close events; returns it.
    tMIDIOut* AddDevice(std::unique_ptr<tMIDIOut> device);
    // One port output per destination of the MIDI service.
    void AddHardwareOutputs();
    // Takes the device out of the selections and the list, closes and frees it.
    void RemoveDevice(tMIDIOut* device);
    // nullptr selects the first device (none when the list is empty); the
    // selected output is then opened.
    void SelectPitchOutput(tMIDIOut* device);
    void SelectPercussionOutput(tMIDIOut* device);
    // 0 pitch, 1 percussion, else nullptr.
    tMIDIOut* GetOutput(int which) const;
    void SetSendNoteOff(bool on);
    void ListDevices(std::vector<std::pair<std::string, tMIDIOut*>>* list) const;
    void ListSoundFontDevices(std::vector<std::pair<std::string, tMIDIOut*>>* list) const;
    // The last device of that exact name.
    tMIDIOut* FindByName(const std::string& name) const;
    void ResetAllControllers();
    void AllNotesOff();

    int Count() const { return static_cast<int>(m_devices.size()); }
    tMIDIOut* Device(int index) const { return m_devices.at(index).get(); }
    bool Contains(const tMIDIOut* device) const;

private:
    std::vector<std::unique_ptr<tMIDIOut>> m_devices;
    tMIDIOut* m_pitchOutput = nullptr;
    tMIDIOut* m_percussionOutput = nullptr;
    bool m_sendNoteOff = false;
};

namespace Midi {

// Length of a message by its status: 3, 2, or 0 for system messages.
int MessageLength(int status);
// Sends one message on the port; -1 without a port or for a system status.
int SendShortPacket(MidiPorts::IOutputPort* port, int status, int data1, int data2);
// Connects to the MIDI service; the first failure of a backend shows a box.
bool EnsureMidiClient();
// Index -1 names the default SoundFont; others the destination's name.
void GetDestinationCaps(int index, TMidiOutCaps& caps);

// Channels (bit per channel) of the instrument profiles that AllNotesOff
// sends note offs on; unset while no profile list exists.
void SetProfileChannels(std::function<std::uint16_t()> provider);
std::uint16_t ProfileChannels();

// The stored device choices (settings keys "InputDevice", "MidiThruDevice",
// "PitchOutputDevice", "PercussionOutputDevice").
std::string& InputDeviceName();
std::string& MidiThruDeviceName();
std::string& PitchOutputDeviceName();
std::string& PercussionOutputDeviceName();
// Base name of the default SoundFont.
std::string& DefaultSoundFontName();

}  // namespace Midi
