// Dispatch lateness of the timer thread: how long after its due millisecond
// each call-back starts. Several chains of events reschedule themselves the
// way playing MIDI tracks do; the program prints p50, p99 and max in
// microseconds over all events, first on an idle machine, then with N busy
// threads of its own, and whether the loop got real-time scheduling. Beside
// each run, the machine's own floor: a bare loop that sleeps with
// clock_nanosleep to the start of every millisecond (absolute deadline,
// 1 ns timer slack, SCHED_FIFO where granted) and measures how late it wakes.
//
//   timer_bench [events] [chains] [--load N]
//       defaults: 10000 events, 8 chains, 6 busy threads (0: idle only)

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <time.h>

#include "platform/clock.h"
#include "core/timerthread.h"
#include "platform/rtsched.h"

namespace {

struct Chain {
    std::uint64_t dueUs = 0;   // start of the millisecond the pending event is due in
    int step = 0;
};

constexpr int kMaxChains = ThreadTimer::kMaxTimerEvents;

Chain g_chains[kMaxChains];
std::vector<std::int64_t> g_lateness;   // written by the timer thread only
int g_events = 0;
std::atomic<int> g_scheduled{0};
std::atomic<int> g_fired{0};
std::mutex g_doneMutex;
std::condition_variable g_done;

void Fire(std::int32_t chain);

// Delays 0..3 ms, fixed per step so every run measures the same pattern.
int DelayFor(int chain, int step) { return (chain * 7 + step * 3) % 4; }

void Schedule(int chain)
{
    Chain& c = g_chains[chain];
    const int delay = DelayFor(chain, c.step);
    c.dueUs = (MonotonicMicroseconds() / 1000 + static_cast<std::uint64_t>(delay)) * 1000;
    ++g_scheduled;
    if (ThreadTimer::ScheduleTimerEvent(delay, chain, &Fire) == 0)
        std::fprintf(stderr, "event refused\n");
}

void Fire(std::int32_t chain)
{
    const std::uint64_t nowUs = MonotonicMicroseconds();
    Chain& c = g_chains[chain];
    g_lateness.push_back(static_cast<std::int64_t>(nowUs) - static_cast<std::int64_t>(c.dueUs));
    ++c.step;
    if (g_scheduled.load() < g_events)
        Schedule(chain);
    if (++g_fired == g_events) {
        std::lock_guard<std::mutex> guard(g_doneMutex);
        g_done.notify_all();
    }
}

std::int64_t Percentile(const std::vector<std::int64_t>& sorted, double p)
{
    const std::size_t index = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

// Busy threads that keep the cores loaded while a run measures.
class Load {
public:
    explicit Load(int threads)
    {
        for (int t = 0; t < threads; ++t)
            m_threads.emplace_back([this] {
                volatile std::uint64_t x = 1;
                while (!m_stop.load(std::memory_order_relaxed))
                    x = x * 6364136223846793005ull + 1442695040888963407ull;
            });
    }
    ~Load()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

void PrintFigures(const char* label, std::vector<std::int64_t> lateness, RtScheduling::Grant grant)
{
    std::sort(lateness.begin(), lateness.end());
    std::printf("%-32s p50 %5lld  p99 %5lld  max %6lld   (%s scheduling)\n", label,
                static_cast<long long>(Percentile(lateness, 0.50)), static_cast<long long>(Percentile(lateness, 0.99)),
                static_cast<long long>(lateness.back()), RtScheduling::GrantName(grant));
}

// The floor: wakes at each of `wakes` whole milliseconds and records how late.
void BareSleepLoop(const char* label, int wakes)
{
    std::vector<std::int64_t> lateness;
    lateness.reserve(static_cast<std::size_t>(wakes));
    RtScheduling::Grant grant = RtScheduling::Grant::None;
    std::thread loop([&] {
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        grant = RtScheduling::MakeCurrentThreadRealTime(1);
        std::uint64_t tick = (MonotonicMicroseconds() / 1000 + 1) * 1000;
        for (int i = 0; i < wakes; ++i) {
            timespec deadline{static_cast<time_t>(tick / 1000000u), static_cast<long>(tick % 1000000u) * 1000L};
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
            }
            lateness.push_back(static_cast<std::int64_t>(MonotonicMicroseconds()) - static_cast<std::int64_t>(tick));
            tick += 1000;
            const std::uint64_t now = MonotonicMicroseconds();
            if (tick <= now)
                tick = (now / 1000 + 1) * 1000;
        }
    });
    loop.join();
    PrintFigures(label, lateness, grant);
}

bool Run(const char* label, int events, int chains)
{
    g_lateness.clear();
    g_lateness.reserve(static_cast<std::size_t>(events));
    g_events = events;
    g_scheduled = 0;
    g_fired = 0;
    for (Chain& c : g_chains)
        c = {};

    TTimerThread thread;
    if (!thread.Start()) {
        std::fprintf(stderr, "cannot start the timer thread\n");
        return false;
    }
    for (int chain = 0; chain < std::min(chains, events); ++chain)
        Schedule(chain);
    thread.SetEnabled(true);
    {
        std::unique_lock<std::mutex> lock(g_doneMutex);
        g_done.wait(lock, [] { return g_fired.load() >= g_events; });
    }
    ThreadTimer::ClearTimerEvents();
    const RtScheduling::Grant grant = thread.Grant();
    thread.Terminate();

    PrintFigures(label, g_lateness, grant);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    int events = 10000;
    int chains = 8;
    int load = 6;
    int positional = 0;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--load") == 0 && a + 1 < argc)
            load = std::clamp(std::atoi(argv[++a]), 0, 256);
        else if (positional++ == 0)
            events = std::max(1, std::atoi(argv[a]));
        else
            chains = std::clamp(std::atoi(argv[a]), 1, kMaxChains);
    }
    std::printf("timer thread dispatch lateness over %d events, %d chains (microseconds)\n", events, chains);
    if (!Run("timer thread, idle", events, chains))
        return 1;
    BareSleepLoop("bare clock_nanosleep loop, idle", events);
    if (load > 0) {
        char label[64];
        Load busy(load);
        std::snprintf(label, sizeof label, "timer thread, %d busy threads", load);
        if (!Run(label, events, chains))
            return 1;
        std::snprintf(label, sizeof label, "bare loop, %d busy threads", load);
        BareSleepLoop(label, events);
    }
    return 0;
}
