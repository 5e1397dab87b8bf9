/*
 * Simulates a MIDI service inside the process. A message sent through an output port is recorded
 * at its destination and, if that is wired to a source, passed on to the source's listeners before
 * Send returns. Ports refer to their backend and to list indices, so the backend must outlive
 * them. One recursive mutex guards the lists, and it stays held while listeners run.
 */
#include "platform/midiports.h"

namespace MidiPorts {

// Holds an index instead of a pointer, because adding destinations may move the vector's elements.
class LoopbackBackend::tOutput final : public IOutputPort {
public:
    tOutput(LoopbackBackend& owner, int destination) : m_owner(owner), m_destination(destination) {}
    bool Send(const std::uint8_t* bytes, std::size_t size) override
    {
        if (!bytes || size == 0)
            return false;
        m_owner.Deliver(m_destination, bytes, size);
        return true;
    }

private:
    LoopbackBackend& m_owner;
    int m_destination;
};

class LoopbackBackend::tInput final : public IInputPort {
public:
    tInput(LoopbackBackend& owner, int source, int id) : m_owner(owner), m_source(source), m_id(id) {}
    // Freeing the port is what unregisters its call-back. The destructor takes the backend's lock,
    // so it waits for a delivery running on another thread.
    ~tInput() override { m_owner.RemoveListener(m_source, m_id); }

private:
    LoopbackBackend& m_owner;
    int m_source;
    int m_id;
};

int LoopbackBackend::CreateClient(std::string_view)
{
    std::lock_guard guard(m_lock);
    // A non-zero status leaves m_hasClient as it was, so a client created earlier still counts as
    // present.
    if (clientStatus != 0)
        return clientStatus;
    m_hasClient = true;
    return 0;
}

bool LoopbackBackend::HasClient() const
{
    std::lock_guard guard(m_lock);
    return m_hasClient;
}

std::vector<std::string> LoopbackBackend::DestinationNames()
{
    std::lock_guard guard(m_lock);
    std::vector<std::string> names;
    for (const auto& d : m_destinations)
        names.push_back(d.name);
    return names;
}

std::vector<std::string> LoopbackBackend::SourceNames()
{
    std::lock_guard guard(m_lock);
    std::vector<std::string> names;
    for (const auto& s : m_sources)
        names.push_back(s.name);
    return names;
}

std::unique_ptr<IOutputPort> LoopbackBackend::OpenOutput(int destination, std::string_view portName)
{
    std::lock_guard guard(m_lock);
    // Recorded before the checks, so PortNames also lists attempts that returned nullptr.
    m_portNames.emplace_back(portName);
    if (!m_hasClient || destination < 0 || destination >= static_cast<int>(m_destinations.size()))
        return nullptr;
    return std::make_unique<tOutput>(*this, destination);
}

std::unique_ptr<IInputPort> LoopbackBackend::OpenInput(int source, std::string_view portName, InputCallback callback)
{
    std::lock_guard guard(m_lock);
    m_portNames.emplace_back(portName);
    if (!m_hasClient || source < 0 || source >= static_cast<int>(m_sources.size()))
        return nullptr;
    // Ids count up and are not reused when a port closes, so a port removes its own listener and
    // not a later one.
    const int id = m_nextListener++;
    m_sources[source].listeners.push_back({id, std::move(callback)});
    return std::make_unique<tInput>(*this, source, id);
}

int LoopbackBackend::AddDestination(std::string name)
{
    std::lock_guard guard(m_lock);
    m_destinations.push_back({std::move(name), {}, -1});
    // The index serves as the destination's number. Entries are only appended, so it stays valid
    // for the backend's lifetime.
    return static_cast<int>(m_destinations.size()) - 1;
}

int LoopbackBackend::AddSource(std::string name)
{
    std::lock_guard guard(m_lock);
    m_sources.push_back({std::move(name), {}});
    return static_cast<int>(m_sources.size()) - 1;
}

void LoopbackBackend::Wire(int destination, int source)
{
    std::lock_guard guard(m_lock);
    // The source number is stored unchecked: a negative one unwires the destination, and Inject
    // ignores one past the end. A second call replaces the first wiring.
    if (destination >= 0 && destination < static_cast<int>(m_destinations.size()))
        m_destinations[destination].wiredSource = source;
}

void LoopbackBackend::Inject(int source, const std::vector<std::uint8_t>& bytes)
{
    // Deliver arrives here with the lock already held, and a listener may send from its call-back;
    // both lock again on the same thread, which needs the recursive mutex.
    std::lock_guard guard(m_lock);
    if (source < 0 || source >= static_cast<int>(m_sources.size()) || bytes.empty())
        return;
    for (const auto& listener : m_sources[source].listeners)
        if (listener.callback)
            listener.callback(bytes.data(), bytes.size());
}

std::vector<std::vector<std::uint8_t>> LoopbackBackend::Received(int destination) const
{
    std::lock_guard guard(m_lock);
    if (destination < 0 || destination >= static_cast<int>(m_destinations.size()))
        return {};
    return m_destinations[destination].received;
}

void LoopbackBackend::ClearReceived()
{
    std::lock_guard guard(m_lock);
    // Only the recordings go; destinations, their wiring and the noted port names remain.
    for (auto& d : m_destinations)
        d.received.clear();
}

int LoopbackBackend::Listeners(int source) const
{
    std::lock_guard guard(m_lock);
    if (source < 0 || source >= static_cast<int>(m_sources.size()))
        return 0;
    return static_cast<int>(m_sources[source].listeners.size());
}

std::vector<std::string> LoopbackBackend::PortNames() const
{
    std::lock_guard guard(m_lock);
    return m_portNames;
}

void LoopbackBackend::Deliver(int destination, const std::uint8_t* bytes, std::size_t size)
{
    std::lock_guard guard(m_lock);
    // No range check is needed: OpenOutput accepted the index, and the list does not shrink.
    auto& d = m_destinations[destination];
    // Recorded before forwarding. With destination 0 wired to source 0, sending 90 3C 64 stores
    // those three bytes first and then calls the listeners of source 0, so a listener that reads
    // Received(0) already finds them.
    d.received.emplace_back(bytes, bytes + size);
    if (d.wiredSource >= 0) {
        const std::vector<std::uint8_t> copy(bytes, bytes + size);   // listeners may send again
        Inject(d.wiredSource, copy);
    }
}

void LoopbackBackend::RemoveListener(int source, int id)
{
    std::lock_guard guard(m_lock);
    auto& listeners = m_sources[source].listeners;
    // Matching by id instead of position keeps this right when ports close in a different order
    // from the one they opened in.
    std::erase_if(listeners, [id](const tListener& l) { return l.id == id; });
}

}  // namespace MidiPorts
