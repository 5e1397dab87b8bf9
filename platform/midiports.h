#pragma once

// The program's MIDI-port layer: numbered destinations (outputs) and sources
// (inputs) of the system's MIDI service, one message per send and one
// message per input call-back. RtMidi serves the ALSA sequencer or JACK; the
// loopback backend keeps its ports in the process for tests. Without a MIDI
// service the lists are empty and CreateClient reports a non-zero status.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace MidiPorts {

// One whole message as the service delivers it (status byte first). Runs on
// the service's thread.
using InputCallback = std::function<void(const std::uint8_t* bytes, std::size_t size)>;

class IOutputPort {
public:
    virtual ~IOutputPort() = default;
    // Sends one message; false when it could not be sent. Any thread, but
    // one caller at a time.
    virtual bool Send(const std::uint8_t* bytes, std::size_t size) = 0;
};

class IInputPort {
public:
    virtual ~IInputPort() = default;
    // The call-back has returned for the last time when the port is freed.
};

class IMidiBackend {
public:
    virtual ~IMidiBackend() = default;
    virtual std::string Name() const = 0;
    // Connects to the MIDI service; 0 when ready (also when it was ready
    // before), else the service's error status. Main thread.
    virtual int CreateClient(std::string_view clientName) = 0;
    virtual bool HasClient() const = 0;
    // Port names without the service's changing client:port numbers. Read
    // afresh on every call; empty without a service.
    virtual std::vector<std::string> DestinationNames() = 0;
    virtual std::vector<std::string> SourceNames() = 0;
    // Opens a port of our own named portName that sends to / receives from
    // the destination or source at index; nullptr when there is none or it
    // cannot be reached (needs a client).
    virtual std::unique_ptr<IOutputPort> OpenOutput(int destination, std::string_view portName) = 0;
    virtual std::unique_ptr<IInputPort> OpenInput(int source, std::string_view portName, InputCallback callback) = 0;
};

// "Midi Through:Midi Through Port-0 14:0" -> "Midi Through:Midi Through Port-0":
// the ALSA client:port numbers change between sessions and must not reach
// the stored device names.
std::string StripPortNumbers(std::string_view name);

// In-process ports. Destinations record what they receive and may be wired
// to a source, which then delivers the same messages to its listeners.
class LoopbackBackend final : public IMidiBackend {
public:
    // Status CreateClient answers; non-zero plays a machine without MIDI.
    int clientStatus = 0;

    std::string Name() const override { return "loopback"; }
    int CreateClient(std::string_view clientName) override;
    bool HasClient() const override;
    std::vector<std::string> DestinationNames() override;
    std::vector<std::string> SourceNames() override;
    std::unique_ptr<IOutputPort> OpenOutput(int destination, std::string_view portName) override;
    std::unique_ptr<IInputPort> OpenInput(int source, std::string_view portName, InputCallback callback) override;

    int AddDestination(std::string name);
    int AddSource(std::string name);
    // Messages sent to the destination also arrive at the source.
    void Wire(int destination, int source);
    // Delivers one message to every open port of the source, on this thread.
    void Inject(int source, const std::vector<std::uint8_t>& bytes);
    std::vector<std::vector<std::uint8_t>> Received(int destination) const;
    void ClearReceived();
    // Open ports on the source now (0 after the input port was freed).
    int Listeners(int source) const;
    // Every port name passed to OpenOutput / OpenInput.
    std::vector<std::string> PortNames() const;

private:
    class tOutput;
    class tInput;
    struct tDestination {
        std::string name;
        std::vector<std::vector<std::uint8_t>> received;
        int wiredSource = -1;
    };
    struct tListener {
        int id;
        InputCallback callback;
    };
    struct tSource {
        std::string name;
        std::vector<tListener> listeners;
    };
    void Deliver(int destination, const std::uint8_t* bytes, std::size_t size);
    void RemoveListener(int source, int id);

    mutable std::recursive_mutex m_lock;
    bool m_hasClient = false;
    int m_nextListener = 1;
    std::vector<tDestination> m_destinations;
    std::vector<tSource> m_sources;
    std::vector<std::string> m_portNames;
};

// RtMidi on one API: "alsa" (the default) or "jack", or $CANTORIX_MIDI_API.
class RtMidiBackend final : public IMidiBackend {
public:
    explicit RtMidiBackend(std::string api = {});
    ~RtMidiBackend() override;

    std::string Name() const override { return "rtmidi-" + m_api; }
    int CreateClient(std::string_view clientName) override;
    bool HasClient() const override { return m_hasClient; }
    std::vector<std::string> DestinationNames() override;
    std::vector<std::string> SourceNames() override;
    std::unique_ptr<IOutputPort> OpenOutput(int destination, std::string_view portName) override;
    std::unique_ptr<IInputPort> OpenInput(int source, std::string_view portName, InputCallback callback) override;

private:
    struct tProbe;
    std::string m_api;
    std::string m_clientName = "TalMIDI";
    bool m_hasClient = false;
    std::unique_ptr<tProbe> m_probe;
};

// JACK MIDI on the program's own JACK client (platform/jackclient.h): each
// opened port is a port of that client connected to the chosen one. Names
// are JACK's full port names. Input drops system exclusive, timing and
// active-sensing messages, as the RtMidi input does.
class JackMidiBackend final : public IMidiBackend {
public:
    std::string Name() const override { return "jack"; }
    // The shared client; the name is its own ("Cantorix"), not clientName.
    int CreateClient(std::string_view clientName) override;
    bool HasClient() const override;
    std::vector<std::string> DestinationNames() override;
    std::vector<std::string> SourceNames() override;
    std::unique_ptr<IOutputPort> OpenOutput(int destination, std::string_view portName) override;
    std::unique_ptr<IInputPort> OpenInput(int source, std::string_view portName, InputCallback callback) override;

private:
    bool m_hasClient = false;
};

// The installed backend: RtMidi on ALSA, or JACK MIDI when
// $CANTORIX_MIDI_API is "jack", unless a test swapped it. Created on first use.
IMidiBackend& Backend();

class ScopedMidiBackend {
public:
    explicit ScopedMidiBackend(IMidiBackend& backend);
    ~ScopedMidiBackend();
    ScopedMidiBackend(const ScopedMidiBackend&) = delete;
    ScopedMidiBackend& operator=(const ScopedMidiBackend&) = delete;

private:
    IMidiBackend* m_previous;
};

}  // namespace MidiPorts
