#pragma once

// MIDI input: the sources of the MIDI service, one connected at a time,
// whose messages are posted as WM_MIDIIN to the list's window and reach the
// kernel on the main thread; plus the small input services the kernel uses:
// held notes, controller switches and remote-control codes.

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/messages.h"
#include "platform/midiports.h"

constexpr unsigned WM_MIDIIN = 1025;

class tMIDIIn {
public:
    tMIDIIn(int sourceIndex, Messages::IMessageReceiver* window, std::string name);
    virtual ~tMIDIIn();
    tMIDIIn(const tMIDIIn&) = delete;
    tMIDIIn& operator=(const tMIDIIn&) = delete;

    // True when a port was disconnected.
    virtual bool Disconnect();
    // Opens our port "TalMIDIIn" on the source; failures show a box.
    virtual bool Connect();
    virtual bool Start();
    virtual bool Stop();

    int SourceIndex() const { return m_sourceIndex; }
    const std::string& Name() const { return m_name; }
    bool IsConnected() const { return m_port != nullptr; }
    bool IsActive() const { return m_active; }
    void SetWindow(Messages::IMessageReceiver* window) { m_window = window; }
    Messages::IMessageReceiver* Window() const { return m_window; }

private:
    // The service's thread: posts every message of the packet.
    void Received(const std::uint8_t* bytes, std::size_t size);

    int m_sourceIndex;
    std::string m_name;
    std::unique_ptr<MidiPorts::IInputPort> m_port;
    std::atomic<Messages::IMessageReceiver*> m_window;
    bool m_active = false;
};

class tMIDIInList final : public Messages::IMessageReceiver {
public:
    tMIDIInList() = default;
    ~tMIDIInList() override;
    tMIDIInList(const tMIDIInList&) = delete;
    tMIDIInList& operator=(const tMIDIInList&) = delete;

    // One input per source; a null window makes the list receive the
    // messages itself until SetOwnerWindow.
    void AddSources(Messages::IMessageReceiver* window);
    void SetOwnerWindow(Messages::IMessageReceiver* window);
    // WM_MIDIIN only: fires OnMidiIn with lParam; answers the message result 0.
    std::intptr_t HandleMidiMessage(unsigned message, std::intptr_t lParam);
    void HandleMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;
    // The first input of that exact name.
    tMIDIIn* FindByName(const std::string& name) const;
    void SetActiveInput(tMIDIIn* input);
    tMIDIIn* SelectInputByName(const std::string& name);
    void EnableInput(std::uint8_t client);
    void DisableInputs();
    void ListInputs(std::vector<std::pair<std::string, tMIDIIn*>>* list) const;

    tMIDIIn* ActiveInput() const { return m_activeInput; }
    int Count() const { return static_cast<int>(m_inputs.size()); }
    tMIDIIn* Input(int index) const { return m_inputs.at(index).get(); }

    std::function<void(tMIDIInList& sender, std::uint32_t message)> OnMidiIn;

private:
    Messages::IMessageReceiver* m_window = nullptr;
    tMIDIIn* m_activeInput = nullptr;
    std::vector<std::unique_ptr<tMIDIIn>> m_inputs;
};

struct tHeldNotes {
    std::uint8_t count = 0;
    std::array<std::uint8_t, 128> notes{};   // ascending
};

namespace Midi {

// Packet rules: a packet that starts with system exclusive is dropped whole;
// note off/on and controller messages (three bytes) and program changes
// (two) are delivered; other statuses, incomplete messages and data bytes
// without their own status byte are skipped (no running status).
std::vector<std::uint32_t> ParseMidiPacket(const std::uint8_t* bytes, std::size_t size);

// Set at shutdown: the inputs post nothing more.
std::atomic<bool>& MIDIInputMuted();
// Who gets MIDI input: 0 nobody, 1..14 an exercise, 15 settings, 16 chord editor.
std::uint8_t& MIDIInputClient();

std::uint32_t PackRemoteCode(int channel, int type, bool assigned, int data1);
struct tRemoteCode {
    int channel = 0;   // 0..15, 16 any channel
    int type = 0;      // 0 note, 1 controller, 2 program change
    bool assigned = false;
    int data1 = 0;
};
tRemoteCode UnpackRemoteCode(std::uint32_t code);

// Main thread only (the kernel).
tHeldNotes& HeldNotes();
// A note past the 128 places is ignored.
void AddHeldNote(int note);
void RemoveHeldNote(int note);
std::bitset<256>& SwitchStates();
// True for a new press (value 64 or more while the switch was off).
bool UpdateSwitchState(int controller, int value);

}  // namespace Midi
