#pragma once

// The program's one JACK client. The sound output, the SoundFont synthesizer,
// the microphone and the MIDI ports all live on it, so that a JACK server
// wakes one process of ours per cycle instead of one client per service.
// Its process call-back mixes whatever sound sources are attached into its
// two output ports and moves MIDI between the ports and their owners; with
// nothing attached and nothing arriving it only writes silence.
//
// Sources, MIDI ports and captures are attached and detached on the main
// thread. Detaching waits until the process thread has passed a cycle
// boundary, so the owner may be freed as soon as the call returns.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Jack {

// Something that sounds through the client's output ports.
class ISource {
public:
    virtual ~ISource() = default;
    // Adds frames of sound to left and right (the server's sample rate).
    // Runs on the process thread: no locks that the main thread holds
    // long, no allocation.
    virtual void Mix(float* left, float* right, int frames) = 0;
};

// Receives frames of captured sound, one array per channel.
using CaptureFn = std::function<void(const float* const* channels, int channelCount, int frames)>;
// Receives one whole MIDI message on the process thread.
using MidiInFn = std::function<void(const std::uint8_t* bytes, std::size_t size)>;

// The ports of one other JACK client, as the devices of that client.
struct tPortGroup {
    std::string client;                  // "system"
    std::vector<std::string> playback;   // full names of the ports we can play into
    std::vector<std::string> capture;    // and record from
};

class tClient {
public:
    static constexpr const char* kClientName = "Cantorix";
    static constexpr int kMaxSlots = 16;

    ~tClient();
    tClient(const tClient&) = delete;
    tClient& operator=(const tClient&) = delete;

    // Opens and activates a client on the running server (never starts
    // one); nullptr without a server. Main thread.
    static std::unique_ptr<tClient> Open(const std::string& name = kClientName);

    std::string Name() const;
    int SampleRate() const { return m_sampleRate.load(); }
    // False once the server has gone away.
    bool Alive() const { return !m_gone.load(); }

    // Other clients' audio ports grouped by client, physical ones first.
    std::vector<tPortGroup> AudioPortGroups() const;
    // Connects the two output ports to the given playback ports (one port:
    // both to it), after dropping their earlier connections.
    void ConnectOutputs(const std::vector<std::string>& playback);

    bool AddSource(ISource* source);
    void RemoveSource(ISource* source);

    // Capture from the given ports (one own input port each). Returns a
    // handle > 0, or 0 when no port could be made.
    int AddCapture(const std::vector<std::string>& from, CaptureFn capture);
    void RemoveCapture(int handle);
    // The capture latency of the handle's ports, in frames; -1 unknown.
    int CaptureLatencyFrames(int handle) const;

    // Full names of other clients' MIDI ports that receive (destinations)
    // or send (sources), in the server's order.
    std::vector<std::string> MidiPortNames(bool destinations) const;
    // An own MIDI output port connected to the destination; handle > 0 or 0.
    int AddMidiOutput(const std::string& portName, const std::string& destination);
    // Queues one message for the next cycle; false when the queue is full
    // or the handle unknown. One caller at a time per handle.
    bool SendMidi(int handle, const std::uint8_t* bytes, std::size_t size);
    int AddMidiInput(const std::string& portName, const std::string& source, MidiInFn receive);
    void RemoveMidiPort(int handle);

private:
    struct tImpl;
    struct tSlot;
    tClient();
    static int Process(std::uint32_t frames, void* self);
    void RunCycle(std::uint32_t frames);
    void WaitForCycle();
    int Claim(std::unique_ptr<tSlot> slot);
    void Release(int handle);
    std::string UniquePortName(const std::string& wanted) const;

    std::unique_ptr<tImpl> m_impl;
    std::atomic<int> m_sampleRate{0};
    std::atomic<bool> m_gone{false};
    std::atomic<std::uint64_t> m_cycles{0};
};

// The program's shared client, opened on first use when a server runs and
// kept until the process ends; nullptr without a server (asked again on the
// next call only after Forget, or after the server went away). Main thread.
tClient* Client();
// Whether Client() has opened the client already (asks no server).
bool ClientOpen();
// Closes the shared client; for tests that end their own server.
void Forget();

}  // namespace Jack
