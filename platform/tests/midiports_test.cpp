#include "platform/midiports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <rtmidi/RtMidi.h>

using Bytes = std::vector<std::uint8_t>;

TEST(MidiPortNames, ChangingNumbersAreStripped)
{
    struct Case {
        const char* in;
        const char* out;
    };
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
    EXPECT_EQ(ports.OpenOutput(dest, "x"), nullptr);   // no client yet
    ASSERT_EQ(ports.CreateClient("TalMIDI"), 0);
    std::vector<Bytes> got;
    auto input = ports.OpenInput(src, "in", [&](const std::uint8_t* b, std::size_t n) { got.emplace_back(b, b + n); });
    auto output = ports.OpenOutput(dest, "out");
    ASSERT_TRUE(output && input);
    const std::uint8_t note[3] = {0x90, 60, 100};
    EXPECT_TRUE(output->Send(note, 3));
    EXPECT_EQ(got, (std::vector<Bytes>{{0x90, 60, 100}}));
    input.reset();
    EXPECT_EQ(ports.Listeners(src), 0);
    EXPECT_EQ(ports.OpenOutput(5, "x"), nullptr);
}

namespace {

// A JACK server of our own on the dummy backend, ended by its PID.
class JackServer {
public:
    JackServer()
    {
        if (::access("/usr/bin/jackd", X_OK) != 0)
            return;
        m_name = "cxtest" + std::to_string(::getpid());
        ::setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::execl("/usr/bin/jackd", "jackd", "-n", m_name.c_str(), "--no-realtime", "-d", "dummy", "-r", "44100",
                    "-p", "256", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const std::string wait = "/usr/bin/jack_wait -s " + m_name + " -w -t 10 >/dev/null 2>&1";
        m_ready = m_pid > 0 && std::system(wait.c_str()) == 0;
    }
    ~JackServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::unsetenv("JACK_DEFAULT_SERVER");
    }
    bool Ready() const { return m_ready; }

private:
    std::string m_name;
    pid_t m_pid = -1;
    bool m_ready = false;
};

template <typename Pred>
bool WaitFor(Pred pred)
{
    for (int i = 0; i < 400 && !pred(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return pred();
}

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
    synth.setCallback([](double, std::vector<unsigned char>* m, void* n) {
        if (m->size() == 3 && (*m)[0] == 0x90)
            ++*static_cast<std::atomic<int>*>(n);
    }, &synthGot);
    synth.openVirtualPort("synth");

    MidiPorts::RtMidiBackend backend("jack");
    ASSERT_EQ(backend.CreateClient("TalMIDI"), 0);
    const int src = IndexOf(backend.SourceNames(), ":keys");
    const int dest = IndexOf(backend.DestinationNames(), ":synth");
    ASSERT_GE(src, 0);
    ASSERT_GE(dest, 0);

    std::atomic<int> inGot{0};
    std::atomic<std::uint32_t> last{0};
    auto input = backend.OpenInput(src, "TalMIDIIn", [&](const std::uint8_t* b, std::size_t n) {
        if (n == 3)
            last = b[0] | b[1] << 8 | b[2] << 16;
        ++inGot;
    });
    ASSERT_NE(input, nullptr);
    auto output = backend.OpenOutput(dest, "CX MIDI Out");
    ASSERT_NE(output, nullptr);

    const std::vector<unsigned char> note = {0x90, 0x3C, 0x40};
    // Connections settle within a JACK cycle or two; resend until seen.
    EXPECT_TRUE(WaitFor([&] { keyboard.sendMessage(&note); return inGot > 0; }));
    EXPECT_EQ(last.load(), 0x403C90u);
    const std::uint8_t bytes[3] = {0x90, 0x40, 0x7F};
    EXPECT_TRUE(WaitFor([&] { output->Send(bytes, 3); return synthGot > 0; }));
    input.reset();
    output.reset();
}
