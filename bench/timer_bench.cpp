// Dispatch lateness of the timer thread: how long after its due millisecond
// each call-back starts. Several chains of events reschedule themselves the
// way playing MIDI tracks do; the program prints p50, p99 and max in
// microseconds over all events.
//
//   timer_bench [events] [chains]      defaults: 10000 events, 8 chains

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "core/timerthread.h"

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

}  // namespace

int main(int argc, char** argv)
{
    const int events = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int chains = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, kMaxChains) : 8;
    g_lateness.reserve(static_cast<std::size_t>(events));
    g_events = events;

    TTimerThread thread;
    if (!thread.Start()) {
        std::fprintf(stderr, "cannot start the timer thread\n");
        return 1;
    }
    for (int chain = 0; chain < std::min(chains, events); ++chain)
        Schedule(chain);
    thread.SetEnabled(true);
    {
        std::unique_lock<std::mutex> lock(g_doneMutex);
        g_done.wait(lock, [] { return g_fired.load() >= g_events; });
    }
    ThreadTimer::ClearTimerEvents();
    thread.Terminate();

    std::vector<std::int64_t> sorted = g_lateness;
    std::sort(sorted.begin(), sorted.end());
    std::printf("timer thread dispatch lateness over %zu events, %d chains (microseconds)\n", sorted.size(), chains);
    std::printf("p50 %lld  p99 %lld  max %lld\n", static_cast<long long>(Percentile(sorted, 0.50)),
                static_cast<long long>(Percentile(sorted, 0.99)), static_cast<long long>(sorted.back()));
    return 0;
}
