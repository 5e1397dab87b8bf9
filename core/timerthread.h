#pragma once

// Millisecond call-backs for MIDI playback, dispatched on a thread of their
// own from a queue of at most 16 pending events ordered by due time.
//
// Scheduling and clearing may run on any thread, also inside a call-back.
// A call-back runs on the timer thread without any lock of this module held,
// so it may schedule its successor. ClearTimerEvents never waits for the
// timer thread: it may be called under a lock that a running call-back is
// waiting for. After a clear no earlier event runs, and a call-back that was
// already running when the clear came cannot schedule again.
//
// Due times follow the installed Clock() (31-bit milliseconds); they are
// compared across the wrap of that clock, so delays must stay below 2^30 ms.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include <pthread.h>

#include "platform/rtsched.h"

namespace ThreadTimer {

using TTimerCallback = void (*)(std::int32_t value);

constexpr int kMaxTimerEvents = 16;
constexpr std::int32_t kMaxDelayMs = 0x3FFFFFFF;

// The millisecond clock value of a microsecond counter reading (low 31 bits).
std::uint32_t MilliClock(std::uint64_t microseconds);

// Queues callback(value) to run delayMs from now (negative counts as 0);
// events due at the same time run in the order they were scheduled.
// Returns the event's sequence number (from 1), or 0 when refused: the queue
// is full, the callback is null, or the caller is a call-back started before
// the last clear.
std::int32_t ScheduleTimerEvent(std::int32_t delayMs, std::int32_t value, TTimerCallback callback);
// Switches dispatching off and discards every pending event.
void ClearTimerEvents();
// Switches dispatching on or off (the MIDI player switches it on at start).
void SetEnabled(bool enabled);
bool IsEnabled();
// Number of pending events.
int PendingTimerEvents();
// Whether dispatching is on and an event is due at the clock value ms.
bool EventDueBy(std::uint32_t ms);

// One pass of the timer loop: runs, in due order, every event due at the
// installed clock's time, including events that the call-backs schedule and
// that are already due. Does nothing while dispatching is off or once stop
// is set. Returns how many call-backs ran. Called by the timer thread; tests
// call it directly.
int DispatchDueEvents(const std::atomic<bool>* stop = nullptr);

}  // namespace ThreadTimer

// The thread that runs the dispatch loop at the start of every millisecond,
// with real-time scheduling where the system grants it (directly, or
// through rtkit on a desktop), else at the normal policy. While dispatching
// is off it waits until it is switched on. Create one at start-up; the
// destructor stops it.
class TTimerThread {
public:
    static constexpr std::size_t kStackSize = 4194304;

    // Created suspended, with dispatching off.
    TTimerThread();
    // Terminate().
    ~TTimerThread();
    TTimerThread(const TTimerThread&) = delete;
    TTimerThread& operator=(const TTimerThread&) = delete;

    // Starts the loop; false when the thread could not be made or runs already.
    bool Start();
    // Asks the loop to end and waits for it: at most the call-back that is
    // running and one loop pass. Not from a call-back (the thread is then
    // only told to stop).
    void Terminate();
    bool Running() const { return m_started; }
    // Whether the loop got real-time scheduling, and how (known once Start
    // returned: the thread asks before its first pass and Start waits).
    bool RealTime() const { return m_grant.load() != ::RtScheduling::Grant::None; }
    ::RtScheduling::Grant Grant() const { return m_grant.load(); }
    // How the thread asks for real-time scheduling; before Start.
    void SetRealTimeOptions(const ::RtScheduling::Options& options) { m_realTimeOptions = options; }

    // Dispatching switch, shared with ThreadTimer::SetEnabled.
    void SetEnabled(bool enabled) { ThreadTimer::SetEnabled(enabled); }
    bool Enabled() const { return ThreadTimer::IsEnabled(); }

private:
    static void* ThreadMain(void* self);
    void Execute();

    pthread_t m_thread{};
    bool m_started = false;
    std::atomic<bool> m_terminated{false};
    std::atomic<::RtScheduling::Grant> m_grant{::RtScheduling::Grant::None};
    ::RtScheduling::Options m_realTimeOptions;
    std::mutex m_askedMutex;
    std::condition_variable m_askedSignal;
    bool m_asked = false;
};

// The program's timer thread, created and owned by the start-up; may be null.
extern TTimerThread* TimerThread;
