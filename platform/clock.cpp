/*
 * Supplies the real clock and sleeper, and the atomic pointers through which callers reach
 * whichever one is installed.
 */
#include "platform/clock.h"

#include <time.h>

#include <cerrno>

namespace {

class SystemClock final : public IClock {
public:
    std::uint32_t NowMs() const override { return MilliClockOf(MonotonicMicroseconds()); }
};

class SystemSleeper final : public ISleeper {
public:
    void SleepMs(int ms) override
    {
        if (ms <= 0)
            return;
        // 1500 ms becomes 1 s and 500000000 ns; the nanosecond field must stay below one second.
        timespec request{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
        // When a signal interrupts, nanosleep writes the remaining time back into request, so the
        // retry waits only for the rest.
        while (nanosleep(&request, &request) != 0 && errno == EINTR) {
        }
    }
};

SystemClock g_systemClock;
std::atomic<IClock*> g_clock{&g_systemClock};

SystemSleeper g_systemSleeper;
std::atomic<ISleeper*> g_sleeper{&g_systemSleeper};

}  // namespace

std::uint64_t MonotonicMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

IClock& Clock() { return *g_clock.load(); }

// Keeps only a pointer, so the clock must outlive this object, and nested scopes must end in
// reverse order to restore correctly.
ScopedClock::ScopedClock(IClock& clock) : m_previous(g_clock.exchange(&clock)) {}
ScopedClock::~ScopedClock() { g_clock.store(m_previous); }

ISleeper& Sleeper() { return *g_sleeper.load(); }

ScopedSleeper::ScopedSleeper(ISleeper& sleeper) : m_previous(g_sleeper.exchange(&sleeper)) {}
ScopedSleeper::~ScopedSleeper() { g_sleeper.store(m_previous); }
