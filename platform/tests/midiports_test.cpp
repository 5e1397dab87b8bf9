/*
 * Tests the MIDI ports at three levels: the clean-up of port names, an in-memory loopback, and
 * real JACK ports on a server started for the test. The real tests play both outside partners, a
 * virtual keyboard that sends and a virtual synthesizer that receives, and look up their ports by
 * name through the backend. The last test adds sound output and a microphone and checks that all
 * of them belong to a single JACK client. The tests with real ports are skipped where jackd is not
 * installed.
 */
#include "platform/midiports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include "platform/audiodevice.h"
#include "platform/jackclient.h"
#include "platform/tests/jack_server.h"

using Bytes = std::vector<std::uint8_t>;

TEST(MidiPortNames, ChangingNumbersAreStripped)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // What is stripped is a final " number:number" with some name before it. "MIDI 1" keeps its
    // number because it has no colon, "Synth 14:" lacks the second number, and "14:0" alone would
    // leave nothing.
    const Case cases[] = {
        {"Midi Through:Midi Through Port-0 14:0", "Midi Through:Midi Through Port-0"},
        {"USB Keys:USB Keys MIDI 1 20:0", "USB Keys:USB Keys MIDI 1"},
        {"system:midi_playback_1", "system:midi_playback_1"},
        {"Synth 14:", "Synth 14:"},
        {"14:0", "14:0"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MidiPorts::StripPortNumbers(c.in), c.out) << c.in;
}

TEST(MidiLoopback, WiredDestinationFeedsItsSource)
{
    MidiPorts::LoopbackBackend ports;
    const int dest = ports.AddDestination("Out");
    const int src = ports.AddSource("In");
    ports.Wire(dest, src);
    // Opening a port gives null until CreateClient() has succeeded, even for a valid destination.
    EXPECT_EQ(ports.OpenOutput(dest, "x"), nullptr);   // no client yet
    ASSERT_EQ(ports.CreateClient("TalMIDI"), 0);
    std::vector<Bytes> got;
    auto input = ports.OpenInput(src, "in", [&](const std::uint8_t* b, std::size_t n) { got.emplace_back(b, b + n); });
    auto output = ports.OpenOutput(dest, "out");
    ASSERT_TRUE(output && input);
    const std::uint8_t note[3] = {0x90, 60, 100};
    EXPECT_TRUE(output->Send(note, 3));
    // The message has arrived by the time Send() returns, so no waiting is needed with the
    // loopback.
    EXPECT_EQ(got, (std::vector<Bytes>{{0x90, 60, 100}}));
    // Freeing the input is what ends the listening.
    input.reset();
    EXPECT_EQ(ports.Listeners(src), 0);
    // There is no destination with this index, so the result is null again.
    EXPECT_EQ(ports.OpenOutput(5, "x"), nullptr);
}

namespace {

// Polls for up to about two seconds (400 rounds of 5 ms). The predicate runs once per round and
// once more at the end, so it may send a message each time, but a condition once met has to stay
// met.
template <typename Pred>
bool WaitFor(Pred pred)
{
    for (int i = 0; i < 400 && !pred(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return pred();
}

// Compares only the end of each name, since the text in front of the port's own name can vary.
// Returns -1 when nothing matches.
int IndexOf(const std::vector<std::string>& names, const std::string& tail)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].size() >= tail.size() && names[i].compare(names[i].size() - tail.size(), tail.size(), tail) == 0)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

TEST(MidiRtMidiJack, MessagesTravelThroughRealPorts)
{
    if (::access("/usr/bin/jackd", X_OK) != 0)
        GTEST_SKIP() << "jackd is not installed";
    JackServer server;
    ASSERT_TRUE(server.Ready());

    // A keyboard (virtual source) and a synthesizer (virtual destination).
    RtMidiOut keyboard(RtMidi::UNIX_JACK, "cxkeys");
    keyboard.openVirtualPort("keys");
    RtMidiIn synth(RtMidi::UNIX_JACK, "cxsynth");
    std::atomic<int> synthGot{0};
    // RtMidi takes a plain function pointer here, so the lambda can capture nothing and gets the
    // counter through the user data pointer.
    synth.setCallback([](double, std::vector<unsigned char>* m, void* n) {
        if (m->size() == 3 && (*m)[0] == 0x90)
            ++*static_cast<std::atomic<int>*>(n);
    }, &synthGot);
    synth.openVirtualPort("synth");

    // Made after the virtual ports are open, so that the name lists read below contain them.
    MidiPorts::RtMidiBackend backend("jack");
    ASSERT_EQ(backend.CreateClient("TalMIDI"), 0);
    const int src = IndexOf(backend.SourceNames(), ":keys");
    const int dest = IndexOf(backend.DestinationNames(), ":synth");
    ASSERT_GE(src, 0);
    ASSERT_GE(dest, 0);

    // Atomic because the call-back may run on another thread than the test.
    std::atomic<int> inGot{0};
    std::atomic<std::uint32_t> last{0};
    auto input = backend.OpenInput(src, "TalMIDIIn", [&](const std::uint8_t* b, std::size_t n) {
        if (n == 3)
            last = b[0] | b[1] << 8 | b[2] << 16;
        // Counted after `last` is stored, so a test that sees the count rise also finds the bytes
        // in place.
        ++inGot;
    });
    ASSERT_NE(input, nullptr);
    auto output = backend.OpenOutput(dest, "CX MIDI Out");
    ASSERT_NE(output, nullptr);

    const std::vector<unsigned char> note = {0x90, 0x3C, 0x40};
    // Connections settle within a JACK cycle or two; resend until seen.
    EXPECT_TRUE(WaitFor([&] { keyboard.sendMessage(&note); return inGot > 0; }));
    // The first byte is the lowest: 0x90, 0x3C and 0x40 pack into 0x403C90.
    EXPECT_EQ(last.load(), 0x403C90u);
    const std::uint8_t bytes[3] = {0x90, 0x40, 0x7F};
    EXPECT_TRUE(WaitFor([&] { output->Send(bytes, 3); return synthGot > 0; }));
    input.reset();
    output.reset();
}

namespace {

// The clients that own ports on the server, by the ports' "client:" prefix.
std::set<std::string> ClientsWithPorts()
{
    std::set<std::string> clients;
    // JackNoStartServer makes this fail instead of starting a server when none is running. The
    // watching client registers no ports and so does not appear in its own result.
    jack_client_t* watch = jack_client_open("cxwatch", JackNoStartServer, nullptr);
    if (!watch)
        return clients;
    // The list ends with a null pointer and has to be released with jack_free().
    if (const char** ports = jack_get_ports(watch, nullptr, nullptr, 0)) {
        for (const char** p = ports; *p; ++p) {
            const std::string name = *p;
            clients.insert(name.substr(0, name.find(':')));
        }
        jack_free(ports);
    }
    jack_client_close(watch);
    return clients;
}

}  // namespace

// The sound output, the microphone and MIDI in and out all ride on the
// program's one JACK client: a server wakes one process of ours per cycle.
// Its output carries what the render call-back writes, and MIDI travels both
// ways through real ports.
TEST(MidiJackClient, SoundAndMidiArePortsOfTheProgramsOneClient)
{
    if (!JackServer::Installed())
        GTEST_SKIP() << "jackd is not installed";
    JackServer server;
    ASSERT_TRUE(server.Ready());
    // Called at both ends of the test because the program's JACK client is shared state, which
    // outlasts the single streams and ports.
    Jack::Forget();

    RtMidiOut keyboard(RtMidi::UNIX_JACK, "cxkeys");
    keyboard.openVirtualPort("keys");
    RtMidiIn synth(RtMidi::UNIX_JACK, "cxsynth");
    std::atomic<int> synthGot{0};
    synth.setCallback([](double, std::vector<unsigned char>* m, void* n) {
        if (m->size() == 3 && (*m)[0] == 0x90)
            ++*static_cast<std::atomic<int>*>(n);
    }, &synthGot);
    synth.openVirtualPort("synth");

    MidiPorts::JackMidiBackend midi;
    ASSERT_EQ(midi.CreateClient("TalMIDI"), 0);
    const int src = IndexOf(midi.SourceNames(), "cxkeys:keys");
    const int dest = IndexOf(midi.DestinationNames(), "cxsynth:synth");
    ASSERT_GE(src, 0);
    ASSERT_GE(dest, 0);
    std::atomic<int> inGot{0};
    std::atomic<std::uint32_t> last{0};
    auto input = midi.OpenInput(src, "TalMIDIIn", [&](const std::uint8_t* b, std::size_t n) {
        if (n == 3)
            last = b[0] | b[1] << 8 | b[2] << 16;
        ++inGot;
    });
    ASSERT_NE(input, nullptr);
    auto output = midi.OpenOutput(dest, "CX MIDI Out");
    ASSERT_NE(output, nullptr);

    AudioDevice::JackBackend audio;
    const auto devices = audio.ListDevices();
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices.front().name, "system");   // the dummy driver's card
    EXPECT_GE(devices.front().outputChannels, 2);
    auto sound = audio.OpenOutput(0, {44100, 2, 256}, [](std::int16_t* buffer, int frames, int channels) {
        // A constant level is easy to recognise at the far end: 8192 of 32768 arrives as 0.25 in
        // JACK's float samples.
        std::fill_n(buffer, static_cast<std::size_t>(frames) * channels, std::int16_t{8192});
    });
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(sound->Start());
    // What it hears is ignored. The microphone is here so that its port counts in the client check
    // below.
    auto microphone = audio.OpenInput(0, {44100, 1, 1024}, [](const float*, int, int) {});
    ASSERT_NE(microphone, nullptr);
    ASSERT_TRUE(microphone->Start());

    // Another client listens to the program's left output.
    auto listener = Jack::tClient::Open("cxlisten");
    ASSERT_NE(listener, nullptr);
    std::atomic<float> heard{0.0f};
    const int capture = listener->AddCapture({"Cantorix:out_1"}, [&](const float* const* ch, int, int frames) {
        // The last sample of a block is enough, as the signal is constant. An empty block leaves
        // the old value.
        if (frames > 0)
            heard = ch[0][frames - 1];
    });
    ASSERT_GT(capture, 0);
    // Waits because the first blocks may still be silent, and allows for a small rounding error in
    // the conversion.
    EXPECT_TRUE(WaitFor([&] { return std::fabs(heard - 0.25f) < 1e-4f; })) << heard.load();

    const std::vector<unsigned char> note = {0x90, 0x3C, 0x40};
    EXPECT_TRUE(WaitFor([&] { keyboard.sendMessage(&note); return inGot > 0; }));
    EXPECT_EQ(last.load(), 0x403C90u);
    const std::uint8_t bytes[3] = {0x90, 0x40, 0x7F};
    EXPECT_TRUE(WaitFor([&] { output->Send(bytes, 3); return synthGot > 0; }));

    // Output, microphone, MIDI in and MIDI out: one client of ours.
    EXPECT_EQ(ClientsWithPorts(), (std::set<std::string>{"system", "cxkeys", "cxsynth", "Cantorix", "cxlisten"}));

    // Silence again once the output stops; the ports go with their owners.
    sound->Stop();
    // Exactly zero is expected here, not merely a low level.
    EXPECT_TRUE(WaitFor([&] { return heard == 0.0f; }));
    microphone.reset();
    input.reset();
    output.reset();
    listener.reset();
    sound.reset();
    // Only the listener's client has gone from the list. The program's own client is still there,
    // with both backends alive.
    EXPECT_EQ(ClientsWithPorts(), (std::set<std::string>{"system", "cxkeys", "cxsynth", "Cantorix"}));
    Jack::Forget();
}
