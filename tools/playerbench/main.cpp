// Lateness of the MIDI player: plays a melody with metronome on the real
// clock and timer thread into an output that stamps every message with
// steady_clock, and prints how late the messages were against their due
// times (p50, p99, max), idle and with N busy threads of its own, and
// whether the timer thread got real-time scheduling. Also prints what Stop
// costs on one open output.
//
// Usage: cx_playerbench [seconds] [--load N]
//     defaults: 60 s, one busy thread for each core but one (0: idle only)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/midiplayer.h"
#include "core/timerthread.h"
#include "music/profiles.h"
#include "platform/messages.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

class StampingOut final : public tMIDIOut {
public:
    StampingOut() : tMIDIOut(0, kKindPort, "Stamps") {}
    bool IsOpen() const override { return true; }
    bool Open() override { return true; }
    void ListBanks(std::vector<std::string>*) override {}
    void ListPrograms(int, tProgramList*) override {}
    void SelectProgram(int, int, int) override {}
    int ShortMsg(std::uint32_t) override
    {
        const auto now = SteadyClock::now();
        const std::lock_guard<std::mutex> lock(m_lock);
        stamps.push_back(now);
        return 0;
    }
    int NoteOff(int, int) override { return ShortMsg(0); }
    int NoteOn(int, int, int) override { return ShortMsg(0); }
    int ProgramChange(int, int) override { return ShortMsg(0); }
    int ControlChange(int, int, int) override { return ShortMsg(0); }
    int PitchBend(int, int, int) override { return -1; }
    int KeyPressure(int, int) override { return -1; }
    int ChannelPressure(int, int) override { return -1; }

    std::vector<SteadyClock::time_point> stamps;

private:
    std::mutex m_lock;
};

struct Ignore final : Messages::IMessageReceiver {
    void HandleMessage(unsigned, std::intptr_t, std::intptr_t) override {}
};

// Due times in ms of every MIDI event of every track, as the dispatcher
// accumulates them (0.1 ms units, each wait rounded), sorted.
std::vector<double> DueTimes(const tCXBufferPlayer& buffer, int tempo)
{
    std::vector<double> due;
    for (int t = 0; t < buffer.TrackCount(); ++t) {
        std::int64_t units = 0;
        for (const tPlayerEvent& e : buffer.TrackEvents(t)) {
            if (e.kind == MIDIPlayer::kEventWait)
                units += std::llround(NoteDef::TicksToMs(e.data, tempo) * 10.0);
            else if (e.kind == MIDIPlayer::kEventMidi)
                due.push_back(units / 10.0);
        }
    }
    std::sort(due.begin(), due.end());
    return due;
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t i = std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5));
    return values[i];
}

void RunOnce(const char* label, int seconds, int busyThreads, const TTimerThread& timer)
{
    std::atomic<bool> stop{false};
    std::vector<std::thread> load;
    for (int i = 0; i < busyThreads; ++i)
        load.emplace_back([&stop] {
            volatile std::uint64_t x = 0;
            while (!stop.load(std::memory_order_relaxed))
                x = x * 6364136223846793005ull + 1;
        });

    tMIDIOutList outputs;
    auto* out = static_cast<StampingOut*>(outputs.AddDevice(std::make_unique<StampingOut>()));
    outputs.SelectPitchOutput(out);
    outputs.SelectPercussionOutput(out);
    tCXProfiles profiles;
    tCXMidiPlayer player(&profiles, &outputs);
    Ignore window;
    player.SetNotifyWindow(&window);
    constexpr int kTempo = 120;
    player.SetTempo(kTempo, 4);
    player.SetClicksWritten(true);
    player.SetClicksAudible(true);
    player.SetAccentMode(3);

    // Eighth notes for the given time, with a 4/4 metronome on every beat.
    tCXStaffVoice voice(true);
    tTimeSignature signature;
    signature.SetPreset(4);
    voice.SetTimeSignature(&signature);
    for (int i = 0; i < seconds * 4; ++i) {
        auto note = std::make_unique<tCXNoteEx>(60 + (i * 7) % 24, atNoAccidental, 1, 7);
        note->SetNoteValue(3, 0, false);
        voice.AddNote(std::move(note));
    }
    player.Stop();
    const tPlayType type(pcAscending, 0, 0, 3);
    player.AddVoice(&voice, 0, nullptr, &type, -1);
    const std::vector<double> due = DueTimes(player.BufferPlayer(), kTempo);
    out->stamps.clear();

    // The player counts its due times from the whole millisecond it starts in.
    const auto start = std::chrono::floor<std::chrono::milliseconds>(SteadyClock::now());
    player.Start(false);
    while (player.BufferPlayer().IsPlaying())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    for (auto& t : load)
        t.join();

    std::vector<double> late;
    const std::size_t n = std::min(due.size(), out->stamps.size());
    for (std::size_t i = 0; i < n; ++i)
        late.push_back(std::chrono::duration<double, std::milli>(out->stamps[i] - start).count() - due[i]);
    std::printf("%-18s events %6zu of %6zu   lateness ms: p50 %6.2f   p99 %6.2f   max %6.2f   (%s scheduling)\n", label,
                n, due.size(), Percentile(late, 0.5), Percentile(late, 0.99),
                late.empty() ? 0.0 : *std::max_element(late.begin(), late.end()), timer.RealTime() ? "real-time" : "normal");
    (void)Messages::DefaultQueue().TakeAll();
}

void MeasureStop()
{
    tMIDIOutList outputs;
    auto* out = static_cast<StampingOut*>(outputs.AddDevice(std::make_unique<StampingOut>()));
    outputs.SelectPitchOutput(out);
    tCXProfiles profiles;
    tCXMidiPlayer player(&profiles, &outputs);
    auto time = [](auto&& f) {
        const auto t0 = SteadyClock::now();
        f();
        return std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count();
    };
    const double withPause = time([&] { out->AllNotesOff(); });
    const double stop = time([&] { player.Stop(); });
    std::printf("Stop on one open output: %.2f ms (the output's own all-notes-off with its pause: %.2f ms)\n", stop,
                withPause);
}

}  // namespace

int main(int argc, char** argv)
{
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    int seconds = 60;
    int load = std::max(1, cores - 1);
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--load") == 0 && a + 1 < argc)
            load = std::clamp(std::atoi(argv[++a]), 0, 256);
        else
            seconds = std::max(1, std::atoi(argv[a]));
    }
    TTimerThread timer;
    TimerThread = &timer;
    if (!timer.Start()) {
        std::fprintf(stderr, "the timer thread did not start\n");
        return 1;
    }
    std::printf("MIDI player lateness, %d s melody at 120 with metronome, %d cores\n", seconds, cores);
    RunOnce("idle", seconds, 0, timer);
    if (load > 0) {
        char label[32];
        std::snprintf(label, sizeof label, "%d busy threads", load);
        RunOnce(label, seconds, load, timer);
    }
    MeasureStop();
    timer.Terminate();
    TimerThread = nullptr;
    return 0;
}
