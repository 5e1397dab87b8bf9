/*
 * Connects to a running JACK server and, in its process cycle, mixes sources into two output
 * ports, hands captured audio to callbacks and moves MIDI both ways. The Add methods build a slot
 * and Claim publishes it through an atomic pointer, which RunCycle reads on JACK's process thread
 * without a lock. Release withdraws the pointer and waits for cycles to pass before it frees the
 * slot. MIDI to be sent crosses to that thread through a ring buffer in its slot. Client opens the
 * shared client on first use and replaces it once its server is gone.
 */
#include "platform/jackclient.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <thread>

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

namespace Jack {

namespace {

// libjack reports a missing server on stderr; the callers learn it from the
// null client instead.
void QuietJackLog(const char*) {}

// A record costs two bytes plus the message and the ring keeps one byte free, so 16383 / 5 = 3276
// three-byte messages fit.
constexpr std::size_t kMidiQueueBytes = 16384;
// SendMidi refuses longer messages, so a queued one fits the fixed array in RunCycle.
constexpr std::size_t kMaxMidiMessage = 1024;
constexpr int kMaxCapturePorts = 8;

// JACK's full port names read "client:port": "system:playback_1" gives "system", a name without a
// colon gives an empty string.
std::string JackClientOf(const std::string& port)
{
    const std::size_t colon = port.find(':');
    return colon == std::string::npos ? std::string() : port.substr(0, colon);
}

std::vector<std::string> JackPortList(jack_client_t* client, const char* type, unsigned long flags)
{
    std::vector<std::string> names;
    if (!client)
        return names;
    // The result is null when nothing matches, otherwise a null-terminated array that must go back
    // through jack_free; the names are copied first.
    if (const char** ports = jack_get_ports(client, nullptr, type, flags)) {
        for (const char** p = ports; *p; ++p)
            names.emplace_back(*p);
        jack_free(ports);
    }
    return names;
}

}  // namespace

// One registered piece of work; kind decides which of the other fields are used. The destructor
// frees the queue but leaves the ports registered, so whoever drops a slot early must unregister
// them.
struct tClient::tSlot {
    enum class tKind { Source, Capture, MidiOut, MidiIn } kind = tKind::Source;
    ISource* source = nullptr;
    std::vector<jack_port_t*> ports;
    CaptureFn capture;
    // Kept in the slot so that a cycle need not allocate; refilled in each cycle because JACK's
    // buffer addresses may change.
    std::array<const float*, kMaxCapturePorts> captureBuffers{};
    MidiInFn receive;
    // MidiOut only: SendMidi is the one writer and RunCycle the one reader, which is what lets the
    // ring work without a lock.
    jack_ringbuffer_t* queue = nullptr;

    ~tSlot()
    {
        if (queue)
            jack_ringbuffer_free(queue);
    }
};

// Both arrays use the same index, and a handle is that index plus one, so 0 can mean failure.
// Slots of different kinds share the table.
struct tClient::tImpl {
    jack_client_t* client = nullptr;
    jack_port_t* left = nullptr;
    jack_port_t* right = nullptr;
    std::array<std::atomic<tSlot*>, 4 * kMaxSlots> slots{};
    // Main thread only: the slots' owners, freed after their last cycle.
    std::array<std::unique_ptr<tSlot>, 4 * kMaxSlots> owned;
};

tClient::tClient() : m_impl(std::make_unique<tImpl>()) {}

tClient::~tClient()
{
    if (!m_impl->client)
        return;
    // Closing deactivates first: no cycle runs after it, so the slots go.
    jack_client_close(m_impl->client);
    m_impl->client = nullptr;
}

std::unique_ptr<tClient> tClient::Open(const std::string& name)
{
    // Set before the open call, which would otherwise print its failure. The setting holds for the
    // whole process.
    jack_set_error_function(&QuietJackLog);
    jack_set_info_function(&QuietJackLog);
    jack_status_t status{};
    jack_client_t* handle = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (!handle)
        return nullptr;
    std::unique_ptr<tClient> client(new tClient());
    client->m_impl->client = handle;
    client->m_sampleRate = static_cast<int>(jack_get_sample_rate(handle));
    // Callbacks and both output ports must be in place before jack_activate: cycles may start at
    // once, and RunCycle uses left and right unchecked. Connections come after it, since JACK
    // connects only active clients.
    jack_set_process_callback(handle, &tClient::Process, client.get());
    jack_set_sample_rate_callback(
        handle, [](jack_nframes_t rate, void* self) {
            static_cast<tClient*>(self)->m_sampleRate = static_cast<int>(rate);
            return 0;
        },
        client.get());
    jack_on_shutdown(
        handle, [](void* self) { static_cast<tClient*>(self)->m_gone = true; }, client.get());
    client->m_impl->left = jack_port_register(handle, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    client->m_impl->right = jack_port_register(handle, "out_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (!client->m_impl->left || !client->m_impl->right || jack_activate(handle) != 0)
        return nullptr;   // the destructor closes the handle
    // Heard at once: the first playback device, as the user would wire it.
    const auto groups = client->AudioPortGroups();
    for (const auto& group : groups)
        if (!group.playback.empty()) {
            client->ConnectOutputs(group.playback);
            break;
        }
    return client;
}

// Asks JACK, because the server may have changed the requested name to a unique one.
std::string tClient::Name() const
{
    return m_impl->client ? jack_get_client_name(m_impl->client) : std::string();
}

int tClient::Process(std::uint32_t frames, void* self)
{
    static_cast<tClient*>(self)->RunCycle(frames);
    return 0;
}

// Runs on JACK's process thread, and so do the callbacks it calls; they must not block. The output
// buffers do not arrive cleared, so without the memset old samples would be heard when no source
// writes.
void tClient::RunCycle(std::uint32_t frames)
{
    auto* left = static_cast<float*>(jack_port_get_buffer(m_impl->left, frames));
    auto* right = static_cast<float*>(jack_port_get_buffer(m_impl->right, frames));
    std::memset(left, 0, sizeof(float) * frames);
    std::memset(right, 0, sizeof(float) * frames);
    const int n = static_cast<int>(frames);
    for (auto& entry : m_impl->slots) {
        // Pairs with the release store in Claim: a pointer seen here leads to a completely filled
        // slot.
        tSlot* slot = entry.load(std::memory_order_acquire);
        if (!slot)
            continue;
        switch (slot->kind) {
        case tSlot::tKind::Source:
            slot->source->Mix(left, right, n);
            break;
        case tSlot::tKind::Capture: {
            const int count = static_cast<int>(slot->ports.size());
            for (int c = 0; c < count; ++c)
                slot->captureBuffers[static_cast<std::size_t>(c)] =
                    static_cast<const float*>(jack_port_get_buffer(slot->ports[static_cast<std::size_t>(c)], frames));
            slot->capture(slot->captureBuffers.data(), count, n);
            break;
        }
        case tSlot::tKind::MidiOut: {
            void* buffer = jack_port_get_buffer(slot->ports.front(), frames);
            // Needed in each cycle, even with nothing queued, or the port buffer could still hold
            // old events.
            jack_midi_clear_buffer(buffer);
            std::array<std::uint8_t, kMaxMidiMessage> message;
            std::uint16_t size = 0;
            // The size is only peeked at until the whole record is there: a three-byte message
            // needs 5 readable bytes. Messages go out at frame 0 of the cycle, in the order
            // queued.
            while (jack_ringbuffer_read_space(slot->queue) >= sizeof size) {
                jack_ringbuffer_peek(slot->queue, reinterpret_cast<char*>(&size), sizeof size);
                if (jack_ringbuffer_read_space(slot->queue) < sizeof size + size)
                    break;
                jack_ringbuffer_read_advance(slot->queue, sizeof size);
                jack_ringbuffer_read(slot->queue, reinterpret_cast<char*>(message.data()), size);
                // A full port buffer drops the rest of this cycle's messages.
                (void)jack_midi_event_write(buffer, 0, message.data(), size);
            }
            break;
        }
        // Event data belongs to the port buffer and is valid during this cycle only, so a receiver
        // that keeps it must copy it.
        case tSlot::tKind::MidiIn: {
            void* buffer = jack_port_get_buffer(slot->ports.front(), frames);
            const std::uint32_t count = jack_midi_get_event_count(buffer);
            for (std::uint32_t i = 0; i < count; ++i) {
                jack_midi_event_t event{};
                if (jack_midi_event_get(&event, buffer, i) == 0 && event.size > 0)
                    slot->receive(event.buffer, event.size);
            }
            break;
        }
        }
    }
    // Counted last, so a new number tells WaitForCycle that this cycle has finished with its
    // slots.
    m_cycles.fetch_add(1, std::memory_order_release);
}

void tClient::WaitForCycle()
{
    // Two boundaries: the cycle that may have read the slot has ended.
    const std::uint64_t start = m_cycles.load(std::memory_order_acquire);
    // The wait also ends when the client is gone or after 500 ms, as a stopped server completes no
    // more cycles. With start at 10, the running cycle makes it 11 and the next one 12.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (Alive() && m_cycles.load(std::memory_order_acquire) < start + 2 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
}

// Takes the first free entry and returns its handle. The slot must be complete, because the next
// cycle may use it. When the table is full, its ports are unregistered, the slot is freed and the
// result is 0.
int tClient::Claim(std::unique_ptr<tSlot> slot)
{
    for (std::size_t i = 0; i < m_impl->slots.size(); ++i)
        if (!m_impl->owned[i]) {
            m_impl->slots[i].store(slot.get(), std::memory_order_release);
            m_impl->owned[i] = std::move(slot);
            return static_cast<int>(i) + 1;
        }
    for (jack_port_t* port : slot->ports)
        jack_port_unregister(m_impl->client, port);
    return 0;
}

// Does nothing for a handle out of range or already free. A freed number can be given out again by
// the next Claim, so owners must drop theirs. Not to be called from a cycle's callback: the wait
// would hold up the very cycle it waits for.
void tClient::Release(int handle)
{
    if (handle <= 0 || handle > static_cast<int>(m_impl->slots.size()))
        return;
    const auto i = static_cast<std::size_t>(handle - 1);
    if (!m_impl->owned[i])
        return;
    m_impl->slots[i].store(nullptr, std::memory_order_release);
    WaitForCycle();
    for (jack_port_t* port : m_impl->owned[i]->ports)
        jack_port_unregister(m_impl->client, port);
    m_impl->owned[i].reset();
}

// Tries "in_1", then "in_1 2", "in_1 3" and so on until JACK knows no such port of this client.
std::string tClient::UniquePortName(const std::string& wanted) const
{
    const std::string base = wanted.empty() ? std::string("port") : wanted;
    const std::string prefix = Name() + ":";
    std::string name = base;
    for (int n = 2; jack_port_by_name(m_impl->client, (prefix + name).c_str()) != nullptr; ++n)
        name = base + " " + std::to_string(n);
    return name;
}

// Groups other clients' ports by client. JACK names directions from the port's side, so input
// ports are playback targets and output ports are capture sources.
std::vector<tPortGroup> tClient::AudioPortGroups() const
{
    std::vector<tPortGroup> groups;
    const std::string own = Name();
    auto add = [&](const std::vector<std::string>& ports, bool playback) {
        for (const std::string& port : ports) {
            const std::string client = JackClientOf(port);
            if (client.empty() || client == own)
                continue;
            auto it = std::find_if(groups.begin(), groups.end(), [&](const tPortGroup& g) { return g.client == client; });
            if (it == groups.end()) {
                groups.push_back({client, {}, {}});
                it = groups.end() - 1;
            }
            (playback ? it->playback : it->capture).push_back(port);
        }
    };
    // Physical ports first: the sound card is the device a user means.
    add(JackPortList(m_impl->client, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput | JackPortIsPhysical), true);
    add(JackPortList(m_impl->client, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput | JackPortIsPhysical), false);
    add(JackPortList(m_impl->client, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput), true);
    add(JackPortList(m_impl->client, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput), false);
    // The physical ports turn up again in the unrestricted passes; the first occurrence stays,
    // which keeps the order.
    for (auto& group : groups) {
        for (auto* list : {&group.playback, &group.capture}) {
            std::vector<std::string> unique;
            for (const std::string& port : *list)
                if (std::find(unique.begin(), unique.end(), port) == unique.end())
                    unique.push_back(port);
            *list = std::move(unique);
        }
    }
    return groups;
}

// Replaces whatever the outputs were connected to; an empty list leaves them unconnected. With a
// single playback port both channels go to it, and ports after the second are not used.
void tClient::ConnectOutputs(const std::vector<std::string>& playback)
{
    jack_port_disconnect(m_impl->client, m_impl->left);
    jack_port_disconnect(m_impl->client, m_impl->right);
    if (playback.empty())
        return;
    (void)jack_connect(m_impl->client, jack_port_name(m_impl->left), playback[0].c_str());
    (void)jack_connect(m_impl->client, jack_port_name(m_impl->right),
                       playback[playback.size() > 1 ? 1 : 0].c_str());
}

bool tClient::AddSource(ISource* source)
{
    if (!source)
        return false;
    // A source added twice keeps its one slot; a second would mix it twice per cycle.
    for (const auto& owned : m_impl->owned)
        if (owned && owned->kind == tSlot::tKind::Source && owned->source == source)
            return true;
    auto slot = std::make_unique<tSlot>();
    slot->kind = tSlot::tKind::Source;
    slot->source = source;
    return Claim(std::move(slot)) > 0;
}

void tClient::RemoveSource(ISource* source)
{
    for (std::size_t i = 0; i < m_impl->owned.size(); ++i)
        if (m_impl->owned[i] && m_impl->owned[i]->kind == tSlot::tKind::Source && m_impl->owned[i]->source == source)
            Release(static_cast<int>(i) + 1);
}

// Makes one input port per name, up to kMaxCapturePorts. If a port cannot be registered, the
// capture goes on with those made so far, and fails only with none. A failed connection keeps its
// port, so later channels do not move up.
int tClient::AddCapture(const std::vector<std::string>& from, CaptureFn capture)
{
    if (from.empty() || !capture)
        return 0;
    auto slot = std::make_unique<tSlot>();
    slot->kind = tSlot::tKind::Capture;
    slot->capture = std::move(capture);
    const std::size_t count = std::min<std::size_t>(from.size(), kMaxCapturePorts);
    for (std::size_t c = 0; c < count; ++c) {
        jack_port_t* port = jack_port_register(m_impl->client, UniquePortName("in_" + std::to_string(c + 1)).c_str(),
                                               JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (!port)
            break;
        slot->ports.push_back(port);
        (void)jack_connect(m_impl->client, from[c].c_str(), jack_port_name(port));
    }
    if (slot->ports.empty())
        return 0;
    return Claim(std::move(slot));
}

void tClient::RemoveCapture(int handle)
{
    Release(handle);
}

// Reports the upper end of the first port's latency range, or -1 for a handle without a slot.
int tClient::CaptureLatencyFrames(int handle) const
{
    if (handle <= 0 || handle > static_cast<int>(m_impl->owned.size()))
        return -1;
    const auto& slot = m_impl->owned[static_cast<std::size_t>(handle - 1)];
    if (!slot || slot->ports.empty())
        return -1;
    jack_latency_range_t range{};
    jack_port_get_latency_range(slot->ports.front(), JackCaptureLatency, &range);
    return static_cast<int>(range.max);
}

std::vector<std::string> tClient::MidiPortNames(bool destinations) const
{
    std::vector<std::string> names;
    // With the colon included, a client "app" does not also hide the ports of "app2".
    const std::string own = Name() + ":";
    for (std::string& port :
         JackPortList(m_impl->client, JACK_DEFAULT_MIDI_TYPE, destinations ? JackPortIsInput : JackPortIsOutput))
        if (port.compare(0, own.size(), own) != 0)
            names.push_back(std::move(port));
    return names;
}

int tClient::AddMidiOutput(const std::string& portName, const std::string& destination)
{
    jack_port_t* port = jack_port_register(m_impl->client, UniquePortName(portName).c_str(), JACK_DEFAULT_MIDI_TYPE,
                                           JackPortIsOutput, 0);
    if (!port)
        return 0;
    auto slot = std::make_unique<tSlot>();
    slot->kind = tSlot::tKind::MidiOut;
    slot->ports.push_back(port);
    slot->queue = jack_ringbuffer_create(kMidiQueueBytes);
    // Unlike a capture, a MIDI port that cannot be connected is given up. The port is unregistered
    // by hand, the queue goes with the slot.
    if (!slot->queue || jack_connect(m_impl->client, jack_port_name(port), destination.c_str()) != 0) {
        jack_port_unregister(m_impl->client, port);
        return 0;
    }
    return Claim(std::move(slot));
}

// True means queued, not yet sent; the next cycle picks it up. A full queue gives false and writes
// nothing. The ring allows one writer at a time, so calls for a handle must not overlap.
bool tClient::SendMidi(int handle, const std::uint8_t* bytes, std::size_t size)
{
    if (handle <= 0 || handle > static_cast<int>(m_impl->owned.size()) || !bytes || size == 0 ||
        size > kMaxMidiMessage)
        return false;
    const auto& slot = m_impl->owned[static_cast<std::size_t>(handle - 1)];
    if (!slot || slot->kind != tSlot::tKind::MidiOut)
        return false;
    const auto length = static_cast<std::uint16_t>(size);
    if (jack_ringbuffer_write_space(slot->queue) < sizeof length + size)
        return false;
    // One write: the reader sees the whole record or none of it.
    std::array<char, sizeof length + kMaxMidiMessage> record{};
    std::memcpy(record.data(), &length, sizeof length);
    std::memcpy(record.data() + sizeof length, bytes, size);
    return jack_ringbuffer_write(slot->queue, record.data(), sizeof length + size) == sizeof length + size;
}

// receive is called on the process thread, possibly before this method has returned the handle.
int tClient::AddMidiInput(const std::string& portName, const std::string& source, MidiInFn receive)
{
    if (!receive)
        return 0;
    jack_port_t* port = jack_port_register(m_impl->client, UniquePortName(portName).c_str(), JACK_DEFAULT_MIDI_TYPE,
                                           JackPortIsInput, 0);
    if (!port)
        return 0;
    auto slot = std::make_unique<tSlot>();
    slot->kind = tSlot::tKind::MidiIn;
    slot->ports.push_back(port);
    slot->receive = std::move(receive);
    if (jack_connect(m_impl->client, source.c_str(), jack_port_name(port)) != 0) {
        jack_port_unregister(m_impl->client, port);
        return 0;
    }
    return Claim(std::move(slot));
}

void tClient::RemoveMidiPort(int handle)
{
    Release(handle);
}

namespace {

std::unique_ptr<tClient> g_client;
// Remembers an attempt to open, so that a failed one is not repeated by each call of Client.
bool g_asked = false;
// Clients whose server went away: their owners may still hold handles.
std::vector<std::unique_ptr<tClient>> g_gone;

}  // namespace

// A client whose server is gone moves to g_gone, which keeps pointers given out earlier valid, and
// one new attempt follows in the same call. If that fails, the result stays null until Forget. The
// globals have no lock, so calls must not overlap.
tClient* Client()
{
    if (g_client && !g_client->Alive()) {
        g_gone.push_back(std::move(g_client));
        g_asked = false;
    }
    if (!g_client && !g_asked) {
        g_asked = true;
        g_client = tClient::Open();
    }
    return g_client.get();
}

bool ClientOpen()
{
    return g_client != nullptr && g_client->Alive();
}

// Destroys the current and the retired clients, so pointers and handles obtained from them end
// here. The next call of Client tries to open again.
void Forget()
{
    g_client.reset();
    g_gone.clear();
    g_asked = false;
}

}  // namespace Jack
