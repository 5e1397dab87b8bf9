/*
 * Lists MIDI ports and opens them through RtMidi, over ALSA or JACK. The backend keeps one probe
 * pair of RtMidi objects, made by CreateClient, that serves only to list ports; each opened port
 * gets an RtMidi object of its own, owned by the wrapper handed to the caller. Listing makes the
 * client on demand, while opening needs it to exist already. Failures come back as an empty list,
 * a null pointer, false or a non-zero code.
 */
#include "platform/midiports.h"

#include <cstdlib>

#include <rtmidi/RtMidi.h>

namespace MidiPorts {

namespace {

// RtMidi prints warnings to stderr unless a call-back takes them; the
// callers see failures through the results instead.
void QuietErrors(RtMidiError::Type, const std::string&, void*) {}

// Only the exact text "jack" selects JACK; every other name, a misspelt one included, ends at
// ALSA.
RtMidi::Api ApiOf(const std::string& name)
{
    return name == "jack" ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA;
}

template <typename Port>
std::vector<std::string> NamesOf(Port& port)
{
    std::vector<std::string> names;
    try {
        const unsigned count = port.getPortCount();
        for (unsigned i = 0; i < count; ++i)
            names.push_back(StripPortNumbers(port.getPortName(i)));
    } catch (const RtMidiError&) {
        // An error halfway drops the names read so far, so positions in a returned list always
        // match port indices.
        names.clear();
    }
    return names;
}

// Ports may come and go between listing and opening: open by the listed
// name when the index now names another port.
template <typename Port>
int ResolveIndex(Port& port, int index, const std::string& expected)
{
    const auto names = NamesOf(port);
    if (index >= 0 && index < static_cast<int>(names.size()) && names[index] == expected)
        return index;
    // With "B" expected at index 1 and the list now "B", "C", index 1 fails the check above and
    // this search gives 0. Of several ports with the same name, the first wins.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == expected)
            return static_cast<int>(i);
    return -1;
}

class tRtOutput final : public IOutputPort {
public:
    explicit tRtOutput(std::unique_ptr<RtMidiOut> port) : m_port(std::move(port)) {}
    bool Send(const std::uint8_t* bytes, std::size_t size) override
    {
        if (!bytes || size == 0)
            return false;
        try {
            m_port->sendMessage(bytes, size);
            return true;
        } catch (const RtMidiError&) {
            return false;
        }
    }

private:
    std::unique_ptr<RtMidiOut> m_port;
};

class tRtInput final : public IInputPort {
public:
    explicit tRtInput(InputCallback callback) : m_callback(std::move(callback)) {}
    ~tRtInput() override
    {
        // Null when opening failed before Attach; OpenInput's local pointer still owns the port
        // then.
        if (m_port) {
            // Closing waits for RtMidi's thread, so no call-back runs later.
            m_port->cancelCallback();
            m_port->closePort();
        }
    }
    void Attach(std::unique_ptr<RtMidiIn> port) { m_port = std::move(port); }

    // Static because RtMidi takes a plain function pointer; self carries the object back. Runs on
    // RtMidi's thread, and the bytes belong to RtMidi's vector, so a call-back that needs them
    // later must copy them.
    static void Received(double, std::vector<unsigned char>* message, void* self)
    {
        auto* input = static_cast<tRtInput*>(self);
        if (message && !message->empty() && input->m_callback)
            input->m_callback(message->data(), message->size());
    }

private:
    InputCallback m_callback;
    std::unique_ptr<RtMidiIn> m_port;
};

}  // namespace

struct RtMidiBackend::tProbe {
    std::unique_ptr<RtMidiOut> out;
    std::unique_ptr<RtMidiIn> in;
};

RtMidiBackend::RtMidiBackend(std::string api) : m_api(std::move(api))
{
    if (m_api.empty()) {
        const char* env = std::getenv("CANTORIX_MIDI_API");
        // A variable that is set but empty counts as unset.
        m_api = env && *env ? env : "alsa";
    }
}

RtMidiBackend::~RtMidiBackend() = default;

int RtMidiBackend::CreateClient(std::string_view clientName)
{
    // The first successful call fixes the client name; later calls succeed without looking at
    // theirs.
    if (m_hasClient)
        return 0;
    // The listing methods pass m_clientName itself as the view, so a separate string is built
    // before the member is assigned.
    m_clientName = std::string(clientName);
    try {
        auto probe = std::make_unique<tProbe>();
        probe->out = std::make_unique<RtMidiOut>(ApiOf(m_api), m_clientName);
        probe->out->setErrorCallback(&QuietErrors, nullptr);
        probe->in = std::make_unique<RtMidiIn>(ApiOf(m_api), m_clientName);
        probe->in->setErrorCallback(&QuietErrors, nullptr);
        // Stored only once both directions exist, so a throw above leaves no half-made probe
        // behind.
        m_probe = std::move(probe);
        m_hasClient = true;
        return 0;
    } catch (const RtMidiError& error) {
        // RtMidi's error types start at 0, which here means success; adding 1 keeps every failure
        // non-zero.
        return static_cast<int>(error.getType()) + 1;
    }
}

std::vector<std::string> RtMidiBackend::DestinationNames()
{
    if (CreateClient(m_clientName) != 0)
        return {};
    return NamesOf(*m_probe->out);
}

std::vector<std::string> RtMidiBackend::SourceNames()
{
    if (CreateClient(m_clientName) != 0)
        return {};
    return NamesOf(*m_probe->in);
}

std::unique_ptr<IOutputPort> RtMidiBackend::OpenOutput(int destination, std::string_view portName)
{
    if (!m_hasClient)
        return nullptr;
    const auto names = NamesOf(*m_probe->out);
    if (destination < 0 || destination >= static_cast<int>(names.size()))
        return nullptr;
    try {
        auto port = std::make_unique<RtMidiOut>(ApiOf(m_api), m_clientName);
        port->setErrorCallback(&QuietErrors, nullptr);
        // The new object makes its own port list, which may differ from the probe's, so the index
        // is looked up again by name.
        const int index = ResolveIndex(*port, destination, names[destination]);
        if (index < 0)
            return nullptr;
        port->openPort(static_cast<unsigned>(index), std::string(portName));
        // With an error call-back set, RtMidi reports to it instead of throwing, so openPort can
        // return normally with the port still closed.
        if (!port->isPortOpen())
            return nullptr;
        return std::make_unique<tRtOutput>(std::move(port));
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

std::unique_ptr<IInputPort> RtMidiBackend::OpenInput(int source, std::string_view portName, InputCallback callback)
{
    if (!m_hasClient)
        return nullptr;
    const auto names = NamesOf(*m_probe->in);
    if (source < 0 || source >= static_cast<int>(names.size()))
        return nullptr;
    try {
        auto port = std::make_unique<RtMidiIn>(ApiOf(m_api), m_clientName);
        port->setErrorCallback(&QuietErrors, nullptr);
        const int index = ResolveIndex(*port, source, names[source]);
        if (index < 0)
            return nullptr;
        auto input = std::make_unique<tRtInput>(std::move(callback));
        // Registered before the port opens, so the first message already finds its receiver. The
        // raw pointer stays valid when input is returned, since moving a unique_ptr does not move
        // the object.
        port->setCallback(&tRtInput::Received, input.get());
        // Drops system exclusive, timing and active sensing messages, in that order of arguments.
        port->ignoreTypes(true, true, true);
        port->openPort(static_cast<unsigned>(index), std::string(portName));
        if (!port->isPortOpen())
            return nullptr;
        input->Attach(std::move(port));
        return input;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

}  // namespace MidiPorts
