// JACK MIDI ports on the program's one JACK client.

#include "platform/jackclient.h"
#include "platform/midiports.h"

namespace MidiPorts {

namespace {

// Owns the port behind the handle but only borrows the client, which must still exist when the
// destructor gives the port back.
class tJackMidiOutput final : public IOutputPort {
public:
    tJackMidiOutput(Jack::tClient& client, int handle) : m_client(client), m_handle(handle) {}
    ~tJackMidiOutput() override { m_client.RemoveMidiPort(m_handle); }
    bool Send(const std::uint8_t* bytes, std::size_t size) override
    {
        // Once the server has gone, Send fails here without queueing anything.
        return m_client.Alive() && m_client.SendMidi(m_handle, bytes, size);
    }

private:
    Jack::tClient& m_client;
    int m_handle;
};

class tJackMidiInput final : public IInputPort {
public:
    // Built without a handle; Attach supplies it once the port exists. Until then it is 0, a value
    // no open port has, since valid handles are above 0.
    explicit tJackMidiInput(Jack::tClient& client) : m_client(client) {}
    ~tJackMidiInput() override { m_client.RemoveMidiPort(m_handle); }   // the last call-back has returned after it
    void Attach(int handle) { m_handle = handle; }

private:
    Jack::tClient& m_client;
    int m_handle = 0;
};

bool IgnoredByJackInput(std::uint8_t status)
{
    // System exclusive, time code quarter frame, timing clock and active sensing. Other status
    // bytes pass, for instance 0x90 (note on) or 0xFA (start).
    return status == 0xF0 || status == 0xF1 || status == 0xF8 || status == 0xFE;
}

}  // namespace

int JackMidiBackend::CreateClient(std::string_view)
{
    m_hasClient = Jack::Client() != nullptr;
    return m_hasClient ? 0 : 1;
}

bool JackMidiBackend::HasClient() const
{
    // The flag alone would stay true after Jack::Forget has closed the shared client; ClientOpen
    // checks for that without opening a new one.
    return m_hasClient && Jack::ClientOpen();
}

std::vector<std::string> JackMidiBackend::DestinationNames()
{
    // Listing does not depend on CreateClient: this call may itself open the shared client.
    Jack::tClient* client = Jack::Client();
    return client ? client->MidiPortNames(true) : std::vector<std::string>{};
}

std::vector<std::string> JackMidiBackend::SourceNames()
{
    Jack::tClient* client = Jack::Client();
    return client ? client->MidiPortNames(false) : std::vector<std::string>{};
}

std::unique_ptr<IOutputPort> JackMidiBackend::OpenOutput(int destination, std::string_view portName)
{
    if (!HasClient())
        return nullptr;
    Jack::tClient* client = Jack::Client();
    // The index is resolved against a list read now, and the port is then connected by name.
    const auto names = client->MidiPortNames(true);
    if (destination < 0 || destination >= static_cast<int>(names.size()))
        return nullptr;
    const int handle = client->AddMidiOutput(std::string(portName), names[static_cast<std::size_t>(destination)]);
    if (handle <= 0)
        return nullptr;
    return std::make_unique<tJackMidiOutput>(*client, handle);
}

std::unique_ptr<IInputPort> JackMidiBackend::OpenInput(int source, std::string_view portName, InputCallback callback)
{
    if (!HasClient() || !callback)
        return nullptr;
    Jack::tClient* client = Jack::Client();
    const auto names = client->MidiPortNames(false);
    if (source < 0 || source >= static_cast<int>(names.size()))
        return nullptr;
    // Allocated before the port is opened, so that no allocation that could throw stands between
    // receiving the handle and storing it.
    auto input = std::make_unique<tJackMidiInput>(*client);
    // The wrapper runs on JACK's process thread, and so does the caller's call-back inside it,
    // which therefore must not block.
    const int handle = client->AddMidiInput(std::string(portName), names[static_cast<std::size_t>(source)],
                                            [callback = std::move(callback)](const std::uint8_t* bytes, std::size_t size) {
                                                if (!IgnoredByJackInput(bytes[0]))
                                                    callback(bytes, size);
                                            });
    if (handle <= 0)
        return nullptr;
    input->Attach(handle);
    return input;
}

}  // namespace MidiPorts
