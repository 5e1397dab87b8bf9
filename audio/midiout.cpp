/*
 * Sends short MIDI messages to output ports and manages the list of outputs, of which one is
 * selected for pitches and one for percussion. The channel methods build a status byte, bring the
 * data into 7 bits and pass through Send, which holds the send lock while the port is used.
 * Opening and closing swap the port under that lock but fire their events outside it, and the list
 * forwards these events to its own handlers. Notes have to be silenced before a port goes, and a
 * device leaves the selection before it is freed. Names of the chosen devices and the provider of
 * the profile channels are kept at module level.
 */
#include "audio/midiout.h"

#include <algorithm>
#include <cmath>

#include "core/dialoghelpers.h"
#include "core/globaltexts.h"
#include "platform/clock.h"

namespace {

// A data byte must have its top bit clear, or the receiver would take it for a status.
int Data(int value)
{
    return std::clamp(value, 0, 127);
}

// Keeps the low four bits, so adding the channel to a status cannot change the kind of message: 16
// becomes 0.
int Channel(int channel)
{
    return channel & 0x0F;
}

}  // namespace

// --- tMIDIOut ---

tMIDIOut::tMIDIOut(int deviceIndex, std::uint8_t kind, std::string name)
    : m_deviceIndex(deviceIndex), m_kind(kind), m_name(std::move(name))
{
}

void tMIDIOut::SetVolume(int volume)
{
    volume = std::clamp(volume, 0, 255);
    // Stored as a percentage and sent as 0 to 127: 30 goes out as 38, 50 (63.5) as 64, and 255 is
    // first cut to 100 and goes out as 127.
    if (volume > 99)
        volume = 100;
    m_volume = static_cast<std::uint8_t>(volume);
    // v x 1.27 with halves to even, computed exactly in hundredths.
    const int value = static_cast<int>(std::nearbyint(volume * 127 / 100.0));
    for (int channel = 0; channel < 16; ++channel)
        (void)ControlChange(channel, 7, value);   // a closed output sends nothing
}

bool tMIDIOut::Close()
{
    // Only silences the output. A derived Close has to call this while its port still exists,
    // since AllNotesOff does nothing on a closed output.
    AllNotesOff();
    return true;
}

void tMIDIOut::AllNotesOff(bool pause)
{
    if (!IsOpen())
        return;
    // Bit n stands for channel n: a mask of 0x0005 gives channels 0 and 2 a note-off for each of
    // the 128 notes. The other channels get only the controllers 123 (all notes off) and 120 (all
    // sound off).
    const std::uint16_t profileChannels = m_sendNoteOff ? Midi::ProfileChannels() : 0;
    for (int channel = 0; channel < 16; ++channel) {
        if (profileChannels & (1u << channel))
            for (int note = 0; note < 128; ++note)
                (void)NoteOff(channel, note);
        (void)ControlChange(channel, 123, 0);
        (void)ControlChange(channel, 120, 0);
    }
    if (pause)
        Sleeper().SleepMs(50);
}

void tMIDIOut::SetBank(int bank)
{
    m_bank = static_cast<std::uint16_t>(bank);
    // The program names depend on the bank, so the stored list is rebuilt through the virtual
    // ListPrograms.
    ListPrograms(bank, &m_programNames);
}

void tMIDIOut::FireOpen()
{
    if (OnOpen)
        OnOpen(*this);
}

void tMIDIOut::FireClose()
{
    if (OnClose)
        OnClose(*this);
}

// --- THWMIDIOut ---

THWMIDIOut::~THWMIDIOut()
{
    // Waits for a Send in progress on another thread before the port goes. No notes are silenced
    // and no event fires here; that is Close's work.
    std::lock_guard guard(m_sendLock);
    m_port.reset();
}

bool THWMIDIOut::IsOpen() const
{
    auto& self = const_cast<THWMIDIOut&>(*this);
    std::lock_guard guard(self.m_sendLock);
    return m_port != nullptr;
}

bool THWMIDIOut::Close()
{
    // Goes first, while the port can still carry the note-offs.
    tMIDIOut::Close();
    {
        std::lock_guard guard(m_sendLock);
        m_port.reset();
    }
    // Fired after the lock is released, so a handler does not hold up other threads that send. It
    // fires even if the output was not open.
    FireClose();
    return true;
}

bool THWMIDIOut::Open()
{
    // The port is opened before the lock is taken, so sending threads do not wait for the MIDI
    // service. A failure leaves it null, and the null then replaces any port open before.
    std::unique_ptr<MidiPorts::IOutputPort> port;
    if (Midi::EnsureMidiClient())
        port = MidiPorts::Backend().OpenOutput(DeviceIndex(), "CX MIDI Out");
    bool open;
    {
        std::lock_guard guard(m_sendLock);
        m_port = std::move(port);
        open = m_port != nullptr;
    }
    if (open)
        FireOpen();
    return open;
}

void THWMIDIOut::ListBanks(std::vector<std::string>* list)
{
    if (!list)
        return;
    *list = {"0", "128"};
}

void THWMIDIOut::ListPrograms(int bank, tProgramList* list)
{
    if (!list)
        return;
    list->clear();
    // Banks from 128 up offer a single drum kit; the others list the 128 instrument names.
    if (bank > 127) {
        list->push_back({"0 - Standard", 0});
        return;
    }
    for (int program = 0; program < 128; ++program)
        list->push_back({GlobalTexts::InstrumentName(program), program});
}

void THWMIDIOut::SelectProgram(int channel, int bank, int program)
{
    // The bank goes out in two 7-bit halves, the low one on controller 32 and the high one on
    // controller 0: bank 128 sends 0 and 1. Both must precede the program change, which is what
    // makes a bank take effect.
    SetBank(bank);
    // Send takes the same lock again inside, so it has to be a recursive one.
    std::lock_guard guard(m_sendLock);   // the three go out together
    (void)ControlChange(channel, 32, bank & 0x7F);
    (void)ControlChange(channel, 0, (bank >> 7) & 0x7F);
    (void)ProgramChange(channel, program & 0x7F);
}

int THWMIDIOut::Send(int status, int data1, int data2)
{
    std::lock_guard guard(m_sendLock);
    return Midi::SendShortPacket(m_port.get(), status, data1, data2);
}

int THWMIDIOut::ShortMsg(std::uint32_t message)
{
    // Undoes the packing with the status in the low byte: 0x00403C90 becomes 0x90, 0x3C, 0x40. A
    // velocity of 0 passes unchanged here, unlike in NoteOn.
    return Send(message & 0xFF, Data((message >> 8) & 0xFF), Data((message >> 16) & 0xFF));
}

int THWMIDIOut::NoteOff(int channel, int note)
{
    return Send(0x80 + Channel(channel), Data(note), 0);
}

int THWMIDIOut::NoteOn(int channel, int note, int velocity)
{
    // Velocity 0 in a note-on means note-off to a receiver, so the softest value sent is 1.
    return Send(0x90 + Channel(channel), Data(note), std::clamp(velocity, 1, 127));
}

int THWMIDIOut::ProgramChange(int channel, int program)
{
    return Send(0xC0 + Channel(channel), Data(program), 0);
}

int THWMIDIOut::ControlChange(int channel, int controller, int value)
{
    return Send(0xB0 + Channel(channel), Data(controller), Data(value));
}

int THWMIDIOut::PitchBend(int channel, int low, int high)
{
    // The bend is 14 bits, low seven first; the centre is low 0, high 64.
    return Send(0xE0 + Channel(channel), Data(low), Data(high));
}

int THWMIDIOut::KeyPressure(int channel, int value)
{
    // value carries both data bytes: 7744, which is 60 x 128 + 64, sends key 60 with pressure 64.
    return Send(0xA0 + Channel(channel), (value >> 7) & 0x7F, value & 0x7F);
}

int THWMIDIOut::ChannelPressure(int channel, int value)
{
    // Only the upper seven of 14 bits are sent, so 8192 goes out as 64; the last 0 is not
    // transmitted, as this message has two bytes.
    return Send(0xD0 + Channel(channel), (value >> 7) & 0x7F, 0);
}

// --- tMIDIOutList ---

tMIDIOutList::~tMIDIOutList()
{
    // The receivers of these events are gone when the module shuts down.
    OnDeviceAdded = nullptr;
    OnOutputClosed = nullptr;
    OnDeviceRemoved = nullptr;
    OnOutputOpened = nullptr;
    m_pitchOutput = nullptr;
    m_percussionOutput = nullptr;
    for (std::size_t i = m_devices.size(); i-- > 0;) {
        // Close can shorten the list, so the index is checked anew on each round.
        if (i >= m_devices.size())
            continue;
        tMIDIOut* device = m_devices[i].get();
        // A SoundFont output that was open takes itself out of the list.
        device->Close();
        // The device may already be freed here, so its address is only compared, not followed.
        if (i < m_devices.size() && m_devices[i].get() == device)
            m_devices.erase(m_devices.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Takes ownership; the pointer returned stays valid until the device is removed. The device's
// events are set to call-backs that hold this list, so the list must not move. OnDeviceAdded fires
// last, when the device can already be found.
tMIDIOut* tMIDIOutList::AddDevice(std::unique_ptr<tMIDIOut> device)
{
    if (!device)
        return nullptr;
    tMIDIOut* added = device.get();
    added->SetSendNoteOff(m_sendNoteOff);
    added->OnClose = [this](tMIDIOut& d) { if (OnOutputClosed) OnOutputClosed(*this, d); };
    added->OnOpen = [this](tMIDIOut& d) { if (OnOutputOpened) OnOutputOpened(*this, d); };
    m_devices.push_back(std::move(device));
    if (OnDeviceAdded)
        OnDeviceAdded(*this, *added);
    return added;
}

void tMIDIOutList::AddHardwareOutputs()
{
    const auto names = MidiPorts::Backend().DestinationNames();
    for (int index = 0; index < static_cast<int>(names.size()); ++index) {
        TMidiOutCaps caps;
        caps.name = names[index];
        // The index is the position among the destination names, and Open later passes it to
        // OpenOutput.
        AddDevice(std::make_unique<THWMIDIOut>(index, tMIDIOut::kKindPort, caps.name));
    }
}

bool tMIDIOutList::Contains(const tMIDIOut* device) const
{
    // Compares addresses only, so it can be asked about a device that has been freed.
    return std::any_of(m_devices.begin(), m_devices.end(), [device](const auto& d) { return d.get() == device; });
}

void tMIDIOutList::RemoveDevice(tMIDIOut* device)
{
    const auto it = std::find_if(m_devices.begin(), m_devices.end(), [device](const auto& d) { return d.get() == device; });
    if (it == m_devices.end())
        return;
    // Handlers run while the device is still alive and listed. They must not change the list,
    // because the iterator is used again below.
    if (OnDeviceRemoved)
        OnDeviceRemoved(*this, *device);
    // Nothing may keep playing through a freed output.
    if (m_pitchOutput == device)
        m_pitchOutput = nullptr;
    if (m_percussionOutput == device)
        m_percussionOutput = nullptr;
    // Moving out leaves the only null entry, as AddDevice refuses null, and the next line erases
    // it. The device is thus off the list before Close runs, so a Close that removes its own
    // device finds nothing to remove; it is freed on return.
    std::unique_ptr<tMIDIOut> owned = std::move(*it);
    m_devices.erase(std::find(m_devices.begin(), m_devices.end(), nullptr));
    owned->Close();
}

// Null chooses the first device; with an empty list the selection stays as it was. Open is called
// even when the output is open already, which gives a port output a new port.
void tMIDIOutList::SelectPitchOutput(tMIDIOut* device)
{
    if (device)
        m_pitchOutput = device;
    else if (!m_devices.empty())
        m_pitchOutput = m_devices.front().get();
    if (m_pitchOutput)
        m_pitchOutput->Open();
}

void tMIDIOutList::SelectPercussionOutput(tMIDIOut* device)
{
    if (device)
        m_percussionOutput = device;
    else if (!m_devices.empty())
        m_percussionOutput = m_devices.front().get();
    if (m_percussionOutput)
        m_percussionOutput->Open();
}

tMIDIOut* tMIDIOutList::GetOutput(int which) const
{
    if (which == 0)
        return m_pitchOutput;
    if (which == 1)
        return m_percussionOutput;
    return nullptr;
}

void tMIDIOutList::SetSendNoteOff(bool on)
{
    // Kept as well as passed on, because AddDevice gives the setting to devices that come later.
    m_sendNoteOff = on;
    for (const auto& d : m_devices)
        d->SetSendNoteOff(on);
}

void tMIDIOutList::ListDevices(std::vector<std::pair<std::string, tMIDIOut*>>* list) const
{
    if (!list)
        return;
    list->clear();
    for (const auto& d : m_devices)
        list->emplace_back(d->Name(), d.get());
}

void tMIDIOutList::ListSoundFontDevices(std::vector<std::pair<std::string, tMIDIOut*>>* list) const
{
    if (!list)
        return;
    list->clear();
    for (const auto& d : m_devices)
        if (d->IsSoundFont())
            list->emplace_back(d->Name(), d.get());
}

tMIDIOut* tMIDIOutList::FindByName(const std::string& name) const
{
    // Searched from the end, so among devices of equal name the one added last is found.
    for (auto it = m_devices.rbegin(); it != m_devices.rend(); ++it)
        if ((*it)->Name() == name)
            return it->get();
    return nullptr;
}

void tMIDIOutList::ResetAllControllers()
{
    if (m_pitchOutput)
        for (int channel = 0; channel < 16; ++channel)
            (void)m_pitchOutput->ControlChange(channel, 121, 0);
    // One device may serve both roles; it is then reset only once.
    if (m_percussionOutput && m_percussionOutput != m_pitchOutput)
        for (int channel = 0; channel < 16; ++channel)
            (void)m_percussionOutput->ControlChange(channel, 121, 0);
}

void tMIDIOutList::AllNotesOff()
{
    if (m_pitchOutput)
        m_pitchOutput->AllNotesOff();
    if (m_percussionOutput && m_percussionOutput != m_pitchOutput)
        m_percussionOutput->AllNotesOff();
}

// --- module functions ---

namespace Midi {

namespace {

std::function<std::uint16_t()> g_profileChannels;
// The backend whose failure was last shown; it is only compared, so another backend gets its own
// message.
const MidiPorts::IMidiBackend* g_failureShownFor = nullptr;

}  // namespace

int MessageLength(int status)
{
    switch ((status >> 4) & 0x0F) {
    case 0x8: case 0x9: case 0xA: case 0xB: case 0xE:
        return 3;
    case 0xC: case 0xD:
        return 2;
    // System messages and plain data bytes have no length here, which makes SendShortPacket refuse
    // them.
    default:
        return 0;
    }
}

// Answers 0 when sent, and -1 without a port, for a status of no known length or when the port
// fails. data2 is ignored for two-byte messages.
int SendShortPacket(MidiPorts::IOutputPort* port, int status, int data1, int data2)
{
    const int length = MessageLength(status);
    if (!port || length == 0)
        return -1;
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(data1),
                                   static_cast<std::uint8_t>(data2)};
    return port->Send(bytes, static_cast<std::size_t>(length)) ? 0 : -1;
}

bool EnsureMidiClient()
{
    auto& backend = MidiPorts::Backend();
    const int status = backend.CreateClient("TalMIDI");
    if (status == 0)
        return true;
    // A machine without a MIDI service would otherwise see this on every try.
    if (g_failureShownFor != &backend) {
        g_failureShownFor = &backend;
        DialogHelpers::ShowInfoMessage("MIDIClientCreate error",
                                       "Could not create a MIDI client (status = " + std::to_string(status) + ")");
    }
    return false;
}

void GetDestinationCaps(int index, TMidiOutCaps& caps)
{
    // Index -1 stands for the SoundFont synthesizer, which is not among the destinations; other
    // indexes outside the list give an empty name.
    if (index == -1) {
        caps.name = DefaultSoundFontName();
        caps.technology = 5;
        return;
    }
    caps.technology = 0;
    const auto names = MidiPorts::Backend().DestinationNames();
    caps.name = index >= 0 && index < static_cast<int>(names.size()) ? names[index] : std::string();
}

void SetProfileChannels(std::function<std::uint16_t()> provider)
{
    g_profileChannels = std::move(provider);
}

std::uint16_t ProfileChannels()
{
    // Without a provider no channel counts as used, so AllNotesOff sends its controllers but no
    // single note-offs.
    return g_profileChannels ? g_profileChannels() : 0;
}

// These settings are returned by reference, so callers both read and set them; each string is
// created at its first use.
std::string& InputDeviceName() { static std::string s; return s; }
std::string& MidiThruDeviceName() { static std::string s; return s; }
std::string& PitchOutputDeviceName() { static std::string s; return s; }
std::string& PercussionOutputDeviceName() { static std::string s; return s; }
std::string& DefaultSoundFontName() { static std::string s = "FluidR3 Cantorix"; return s; }

}  // namespace Midi
