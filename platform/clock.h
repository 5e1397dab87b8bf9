#pragma once

// The program's millisecond clock and the waits of its retry loops, both
// swappable so that tests neither depend on real time nor really sleep.
// Clock() and Sleeper() may be called from any thread; installing a test
// clock or sleeper is done by the test's main thread while nothing else
// depends on the old one.

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// Milliseconds of a monotonic microsecond reading, of which only the low
// 31 bits count: the value wraps to 0 after 2^31 ms (about 24.8 days).
constexpr std::uint32_t kMilliClockMask = 0x7FFFFFFFu;
constexpr std::uint32_t MilliClockOf(std::uint64_t microseconds)
{
    return static_cast<std::uint32_t>((microseconds / 1000u) & kMilliClockMask);
}

// Microseconds of CLOCK_MONOTONIC (time since the system started).
std::uint64_t MonotonicMicroseconds();

class IClock {
public:
    virtual ~IClock() = default;
    // 31-bit millisecond tick, 0 .. 2^31 - 1. Any thread.
    virtual std::uint32_t NowMs() const = 0;
};

// The installed clock; the monotonic system clock unless a test swapped it.
IClock& Clock();

// Installs a clock for the lifetime of the object and restores the old one.
class ScopedClock {
public:
    explicit ScopedClock(IClock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    IClock* m_previous;
};

// Test clock that moves only when told; safe to read from other threads.
class ManualClock final : public IClock {
public:
    explicit ManualClock(std::uint32_t startMs = 0) : m_now(startMs & kMilliClockMask) {}
    std::uint32_t NowMs() const override { return m_now.load(); }
    void Set(std::uint32_t ms) { m_now.store(ms & kMilliClockMask); }
    void Advance(std::uint32_t ms) { Set(m_now.load() + ms); }

private:
    std::atomic<std::uint32_t> m_now;
};

// Waits between attempts of the busy-file retry loops.
class ISleeper {
public:
    virtual ~ISleeper() = default;
    virtual void SleepMs(int ms) = 0;
};

// The installed sleeper; a real sleep unless a test swapped it.
ISleeper& Sleeper();

class ScopedSleeper {
public:
    explicit ScopedSleeper(ISleeper& sleeper);
    ~ScopedSleeper();
    ScopedSleeper(const ScopedSleeper&) = delete;
    ScopedSleeper& operator=(const ScopedSleeper&) = delete;

private:
    ISleeper* m_previous;
};

// Test sleeper: records each wait and returns at once, after running onSleep
// (which may, say, release a file that the code under test waits for).
class RecordingSleeper final : public ISleeper {
public:
    std::vector<int> sleeps;
    std::function<void(int ms)> onSleep;

    void SleepMs(int ms) override
    {
        sleeps.push_back(ms);
        if (onSleep)
            onSleep(ms);
    }
};
