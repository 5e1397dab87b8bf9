/*
 * Receives short MIDI messages from a source and brings them to the main program as posted window
 * messages. The port's call-back cuts a packet into messages, packs each into 32 bits and posts
 * it; the list, when it is the receiving window, hands the value on through OnMidiIn. The list
 * owns the inputs and keeps at most one selected, disconnecting the old one before connecting the
 * next. Closing a port has to come before its input or the pending messages are dropped, because
 * the call-back uses the input until then. The functions at the end keep state shared through
 * function-local statics.
 */
#include "audio/midiin.h"

#include <algorithm>

#include "audio/midiout.h"
#include "core/dialoghelpers.h"

// --- tMIDIIn ---

tMIDIIn::tMIDIIn(int sourceIndex, Messages::IMessageReceiver* window, std::string name)
    : m_sourceIndex(sourceIndex), m_name(std::move(name)), m_window(window)
{
}

tMIDIIn::~tMIDIIn()
{
    // Closed here rather than by the member's own destructor: m_window is declared after m_port
    // and would be destroyed before it, while a call-back could still read it.
    m_port.reset();
}

bool tMIDIIn::Disconnect()
{
    if (!m_port)
        return false;
    m_port.reset();   // returns after the last call-back
    return true;
}

bool tMIDIIn::Connect()
{
    if (!Midi::EnsureMidiClient())
        return false;
    auto& backend = MidiPorts::Backend();
    const auto sources = backend.SourceNames();
    // The index was taken when the list was filled, but the sources are read anew here, so a
    // source that has since gone is caught.
    if (m_sourceIndex < 0 || m_sourceIndex >= static_cast<int>(sources.size())) {
        DialogHelpers::ShowInfoMessage("MIDIGetSource error", "Could not get a source handle");
        return false;
    }
    // The call-back keeps this, so the input must stay at its address while the port is open; the
    // list holds it by unique_ptr.
    m_port = backend.OpenInput(m_sourceIndex, "TalMIDIIn",
                               [this](const std::uint8_t* bytes, std::size_t size) { Received(bytes, size); });
    if (!m_port) {
        DialogHelpers::ShowInfoMessage("MIDIInputPortCreate error", "Could not create an input port (status = -1)");
        return false;
    }
    return true;
}

bool tMIDIIn::Start()
{
    // Only sets the flag, and only with an open port. Received does not look at it: messages are
    // posted from Connect on.
    m_active = m_port != nullptr;
    return m_active;
}

bool tMIDIIn::Stop()
{
    // The port stays open, so a later Start needs no new Connect. The answer is true only if the
    // input was both started and connected.
    const bool was = m_active && m_port;
    m_active = false;
    return was;
}

void tMIDIIn::Received(const std::uint8_t* bytes, std::size_t size)
{
    if (Midi::MIDIInputMuted())
        return;
    // The input goes along as wParam and the packed message as lParam; the list's handler uses
    // only the latter.
    for (const std::uint32_t message : Midi::ParseMidiPacket(bytes, size))
        Messages::PostMessage(m_window, WM_MIDIIN, reinterpret_cast<std::intptr_t>(this), message);
}

// --- tMIDIInList ---

tMIDIInList::~tMIDIInList()
{
    m_activeInput = nullptr;
    // Freeing the inputs closes their ports, so nothing more can be posted; only then does Discard
    // catch every message still waiting for this list.
    m_inputs.clear();
    Messages::Poster().Discard(this);
}

void tMIDIInList::AddSources(Messages::IMessageReceiver* window)
{
    m_window = window ? window : this;
    const auto names = MidiPorts::Backend().SourceNames();
    for (int index = 0; index < static_cast<int>(names.size()); ++index)
        m_inputs.push_back(std::make_unique<tMIDIIn>(index, m_window, names[index]));
}

void tMIDIInList::SetOwnerWindow(Messages::IMessageReceiver* window)
{
    m_window = window;
    for (const auto& input : m_inputs)
        input->SetWindow(window);
}

std::intptr_t tMIDIInList::HandleMidiMessage(unsigned message, std::intptr_t lParam)
{
    if (message != WM_MIDIIN)
        return 0;
    if (OnMidiIn)
        OnMidiIn(*this, static_cast<std::uint32_t>(lParam));
    return 0;
}

void tMIDIInList::HandleMessage(unsigned message, std::intptr_t, std::intptr_t lParam)
{
    (void)HandleMidiMessage(message, lParam);
}

tMIDIIn* tMIDIInList::FindByName(const std::string& name) const
{
    for (const auto& input : m_inputs)
        if (input->Name() == name)
            return input.get();
    return nullptr;
}

// A null input just disconnects the present one. An input whose Connect failed stays selected, and
// selecting it again does nothing, so a retry must go through another selection or null.
void tMIDIInList::SetActiveInput(tMIDIIn* input)
{
    if (input == m_activeInput)
        return;
    if (m_activeInput)
        (void)m_activeInput->Disconnect();
    m_activeInput = input;
    if (m_activeInput)
        (void)m_activeInput->Connect();   // failures were shown to the user
}

// An unknown name deselects the present input and gives nullptr. If the active input already bears
// the name, it stays connected.
tMIDIIn* tMIDIInList::SelectInputByName(const std::string& name)
{
    if (!m_activeInput || m_activeInput->Name() != name)
        SetActiveInput(FindByName(name));
    return m_activeInput;
}

void tMIDIInList::EnableInput(std::uint8_t client)
{
    Midi::MIDIInputClient() = client;
    // With no active input the stored device name is looked up; if no source bears it, none
    // becomes active and the next call tries again.
    if (!m_activeInput)
        SelectInputByName(Midi::InputDeviceName());
    else if (!m_activeInput->IsActive())
        (void)m_activeInput->Start();
}

void tMIDIInList::DisableInputs()
{
    // The inputs are stopped but not disconnected, so EnableInput can start the active one again
    // without opening a port.
    for (const auto& input : m_inputs)
        (void)input->Stop();
    Midi::MIDIInputClient() = 0;
}

void tMIDIInList::ListInputs(std::vector<std::pair<std::string, tMIDIIn*>>* list) const
{
    if (!list)
        return;
    list->clear();
    for (const auto& input : m_inputs)
        list->emplace_back(input->Name(), input.get());
}

// --- module functions ---

namespace Midi {

// Each result has the status in bits 0 to 7 and the data bytes above it: 90 3C 40 becomes
// 0x00403C90.
std::vector<std::uint32_t> ParseMidiPacket(const std::uint8_t* bytes, std::size_t size)
{
    std::vector<std::uint32_t> messages;
    if (!bytes || size == 0 || bytes[0] == 0xF0)
        return messages;
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t status = bytes[i];
        if (!(status & 0x80)) {
            ++i;   // a data byte without its status
            continue;
        }
        const int high = status >> 4;
        // Statuses that get 0 here are passed over, and their data bytes then fall to the branch
        // above: E0 00 40 yields nothing.
        const std::size_t dataBytes = (high == 0x8 || high == 0x9 || high == 0xB) ? 2 : high == 0xC ? 1 : 0;
        ++i;
        if (dataBytes == 0)
            continue;
        // Too few bytes are left even for a shorter message, so the rest of the packet is dropped.
        if (i + dataBytes > size)
            break;
        // Here i still stands just after the status, so the new status is found by the scan: 90 3C
        // 80 40 00 loses its first two bytes and delivers 0x00004080.
        if ((bytes[i] & 0x80) || (dataBytes == 2 && (bytes[i + 1] & 0x80)))
            continue;   // cut short by the next status
        std::uint32_t message = status | static_cast<std::uint32_t>(bytes[i]) << 8;
        if (dataBytes == 2)
            message |= static_cast<std::uint32_t>(bytes[i + 1]) << 16;
        messages.push_back(message);
        i += dataBytes;
    }
    return messages;
}

// Atomic because Received reads it on the MIDI service's thread.
std::atomic<bool>& MIDIInputMuted()
{
    static std::atomic<bool> muted{false};
    return muted;
}

std::uint8_t& MIDIInputClient()
{
    static std::uint8_t client = 0;
    return client;
}

// Bits 0 to 4 hold the channel, 5 the assigned flag, 12 up the type and 16 up data1, so channel 3,
// type 1, assigned, data1 64 gives 0x00401023.
std::uint32_t PackRemoteCode(int channel, int type, bool assigned, int data1)
{
    const auto c = static_cast<std::uint32_t>(std::clamp(channel, 0, 16));
    const auto t = static_cast<std::uint32_t>(std::clamp(type, 0, 2));
    const auto d = static_cast<std::uint32_t>(std::clamp(data1, 0, 127));
    return c | (assigned ? 1u << 5 : 0u) | t << 12 | d << 16;
}

tRemoteCode UnpackRemoteCode(std::uint32_t code)
{
    tRemoteCode r;
    r.channel = std::min<int>(code & 0x1F, 16);
    r.type = std::min<int>((code >> 12) & 0x0F, 2);
    r.assigned = (code >> 5) & 1u;
    // Bit 23 set means a data byte of 128 or more, which is taken as 127; PackRemoteCode does not
    // produce one.
    r.data1 = (code & 0x800000u) ? 127 : static_cast<int>((code >> 16) & 0xFF);
    return r;
}

tHeldNotes& HeldNotes()
{
    static tHeldNotes held;
    return held;
}

void AddHeldNote(int note)
{
    auto& held = HeldNotes();
    if (held.count >= held.notes.size())
        return;
    const auto value = static_cast<std::uint8_t>(std::clamp(note, 0, 127));
    // Larger notes move up one place to keep the order: adding 64 to 60, 67 shifts 67 and gives
    // 60, 64, 67. A note added twice takes two places, and RemoveHeldNote frees one of them.
    std::size_t place = held.count;
    while (place > 0 && held.notes[place - 1] > value) {
        held.notes[place] = held.notes[place - 1];
        --place;
    }
    held.notes[place] = value;
    ++held.count;
}

void RemoveHeldNote(int note)
{
    auto& held = HeldNotes();
    for (std::size_t i = 0; i < held.count; ++i) {
        if (held.notes[i] != note)
            continue;
        std::copy(held.notes.begin() + static_cast<std::ptrdiff_t>(i) + 1, held.notes.begin() + held.count,
                  held.notes.begin() + static_cast<std::ptrdiff_t>(i));
        --held.count;
        return;
    }
}

std::bitset<256>& SwitchStates()
{
    static std::bitset<256> states;
    return states;
}

// Values 10, 80, 100, 0 in turn answer false, true, false, false: holding a pedal down reports one
// press, and a value below 64 arms it again.
bool UpdateSwitchState(int controller, int value)
{
    auto& states = SwitchStates();
    // The mask keeps the index within the 256 bits; set and test would throw beyond them.
    const std::size_t bit = static_cast<std::size_t>(controller) & 0xFF;
    if (value < 64) {
        states.reset(bit);
        return false;
    }
    const bool wasOn = states.test(bit);
    states.set(bit);
    return !wasOn;
}

}  // namespace Midi
