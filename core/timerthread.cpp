#include "core/timerthread.h"

#include <sys/prctl.h>
#include <time.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>

#include "platform/clock.h"

TTimerThread* TimerThread = nullptr;

namespace ThreadTimer {
namespace {

struct TimerEvent {
    std::uint32_t due = 0;   // 31-bit clock value
    std::int32_t value = 0;
    std::int32_t id = 0;
    TTimerCallback callback = nullptr;
};

// Half the clock's range: a due time up to this far behind "now" is due,
// anything further counts as still ahead (across the wrap).
constexpr std::uint32_t kHalfRange = 0x40000000u;

// Ring of pending events: g_count slots from g_head on, in due order.
std::mutex g_mutex;
TimerEvent g_ring[kMaxTimerEvents];
int g_head = 0;
int g_count = 0;
std::int32_t g_sequence = 0;
std::atomic<bool> g_enabled{false};
// Bumped by every clear; an event taken off before a clear must not run.
std::atomic<std::uint32_t> g_generation{0};

// Wakes a timer loop that waits for dispatching to be switched on. Never
// held during a call-back.
std::mutex g_wakeMutex;
std::condition_variable g_wake;

// Set on the timer thread while a call-back runs: the generation it was taken in.
thread_local bool t_inCallback = false;
thread_local std::uint32_t t_callbackGeneration = 0;

bool IsLater(std::uint32_t a, std::uint32_t b)
{
    const std::uint32_t ahead = (a - b) & kMilliClockMask;
    return ahead != 0 && ahead < kHalfRange;
}

bool IsDue(std::uint32_t due, std::uint32_t now)
{
    return ((now - due) & kMilliClockMask) < kHalfRange;
}

int Slot(int index) { return ((index % kMaxTimerEvents) + kMaxTimerEvents) % kMaxTimerEvents; }

}  // namespace

std::uint32_t MilliClock(std::uint64_t microseconds) { return MilliClockOf(microseconds); }

std::int32_t ScheduleTimerEvent(std::int32_t delayMs, std::int32_t value, TTimerCallback callback)
{
    if (!callback)
        return 0;
    if (delayMs < 0)
        delayMs = 0;
    if (delayMs > kMaxDelayMs)
        delayMs = kMaxDelayMs;
    std::int32_t sequence = 0;
    bool first = false;
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        // A call-back that was running when playback was cleared schedules nothing more.
        if (t_inCallback && t_callbackGeneration != g_generation.load())
            return 0;
        // Full: refused, so no pending event is ever written over.
        if (g_count >= kMaxTimerEvents)
            return 0;
        const std::uint32_t due = (Clock().NowMs() + static_cast<std::uint32_t>(delayMs)) & kMilliClockMask;
        int pos = Slot(g_head + g_count);
        while (pos != g_head && IsLater(g_ring[Slot(pos - 1)].due, due)) {
            g_ring[pos] = g_ring[Slot(pos - 1)];
            pos = Slot(pos - 1);
        }
        if (++g_sequence <= 0)
            g_sequence = 1;
        g_ring[pos] = {due, value, g_sequence, callback};
        first = ++g_count == 1;
        sequence = g_sequence;
    }
    // The loop sleeps while the queue is empty; the first event wakes it.
    if (first) {
        { std::lock_guard<std::mutex> guard(g_wakeMutex); }
        g_wake.notify_all();
    }
    return sequence;
}

void ClearTimerEvents()
{
    std::lock_guard<std::mutex> guard(g_mutex);
    g_enabled.store(false);
    g_count = 0;
    g_generation.fetch_add(1);
}

void SetEnabled(bool enabled)
{
    {
        // Stored under the wake lock so a loop about to wait cannot miss it.
        std::lock_guard<std::mutex> guard(g_wakeMutex);
        g_enabled.store(enabled);
    }
    if (enabled)
        g_wake.notify_all();
}

bool IsEnabled() { return g_enabled.load(); }

bool EventDueBy(std::uint32_t ms)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    return g_enabled.load() && g_count > 0 && IsDue(g_ring[g_head].due, ms);
}

int PendingTimerEvents()
{
    std::lock_guard<std::mutex> guard(g_mutex);
    return g_count;
}

int DispatchDueEvents(const std::atomic<bool>* stop)
{
    int ran = 0;
    for (;;) {
        TimerEvent event;
        std::uint32_t generation = 0;
        {
            // Taken off under the lock, called without it: the call-back may
            // schedule or clear, and a clear never waits for it.
            std::lock_guard<std::mutex> guard(g_mutex);
            if ((stop && stop->load()) || !g_enabled.load() || g_count == 0)
                break;
            if (!IsDue(g_ring[g_head].due, Clock().NowMs()))
                break;
            event = g_ring[g_head];
            g_head = Slot(g_head + 1);
            --g_count;
            generation = g_generation.load();
        }
        // A clear between taking the event off and calling it wins.
        if (!g_enabled.load() || g_generation.load() != generation)
            continue;
        t_inCallback = true;
        t_callbackGeneration = generation;
        event.callback(event.value);
        t_inCallback = false;
        ++ran;
    }
    return ran;
}

namespace {

// Waits until dispatching is on or stop is set.
void WaitForEnabled(const std::atomic<bool>& stop)
{
    std::unique_lock<std::mutex> lock(g_wakeMutex);
    g_wake.wait(lock, [&] { return stop.load() || g_enabled.load(); });
}

// Waits while dispatching is on and nothing is queued: an idle program's
// timer thread does not wake every millisecond.
void WaitForEvents(const std::atomic<bool>& stop)
{
    std::unique_lock<std::mutex> lock(g_wakeMutex);
    g_wake.wait(lock, [&] {
        if (stop.load() || !g_enabled.load())
            return true;
        std::lock_guard<std::mutex> guard(g_mutex);
        return g_count > 0;
    });
}

void WakeAll()
{
    { std::lock_guard<std::mutex> guard(g_wakeMutex); }
    g_wake.notify_all();
}

}  // namespace
}  // namespace ThreadTimer

namespace {

constexpr std::uint64_t kTickMicroseconds = 1000;
// When an event falls due at the next tick the loop wakes this much earlier
// and spins to the tick: the wake-up's own latency (tens of microseconds
// even at real-time priority) then does not make the event late. Never
// spun for a tick without a due event, so an idle loop costs no CPU.
constexpr std::uint64_t kSpinMicroseconds = 80;
// Above every normal thread, below the audio servers' real-time threads.
constexpr int kRealTimePriority = 1;

// The start of the millisecond that a microsecond reading falls in.
std::uint64_t WholeMillisecond(std::uint64_t microseconds)
{
    return microseconds - microseconds % kTickMicroseconds;
}

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

void SleepUntil(std::uint64_t microseconds)
{
    timespec deadline{static_cast<time_t>(microseconds / 1000000u),
                      static_cast<long>(microseconds % 1000000u) * 1000L};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

}  // namespace

TTimerThread::TTimerThread() { ThreadTimer::SetEnabled(false); }

TTimerThread::~TTimerThread()
{
    Terminate();
    if (m_started)
        pthread_detach(m_thread);
}

bool TTimerThread::Start()
{
    if (m_started)
        return false;
    m_terminated.store(false);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_attr_setstacksize(&attributes, kStackSize);
    m_grant.store(RtScheduling::Grant::None);
    {
        std::lock_guard<std::mutex> guard(m_askedMutex);
        m_asked = false;
    }
    m_started = pthread_create(&m_thread, &attributes, &TTimerThread::ThreadMain, this) == 0;
    pthread_attr_destroy(&attributes);
    if (m_started) {
        // The thread asks for real-time scheduling itself (rtkit needs its
        // thread id); RealTime() answers once it has.
        std::unique_lock<std::mutex> lock(m_askedMutex);
        m_askedSignal.wait(lock, [this] { return m_asked; });
    }
    return m_started;
}

void TTimerThread::Terminate()
{
    m_terminated.store(true);
    ThreadTimer::WakeAll();
    if (!m_started || pthread_equal(pthread_self(), m_thread))
        return;
    pthread_join(m_thread, nullptr);
    m_started = false;
}

void* TTimerThread::ThreadMain(void* self)
{
    static_cast<TTimerThread*>(self)->Execute();
    return nullptr;
}

void TTimerThread::Execute()
{
    // Wake-ups exactly at the whole millisecond, not up to 50 us after it.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    pthread_setname_np(pthread_self(), "cx-timer");
    // Where the system grants it; otherwise the loop runs as a normal thread.
    m_grant.store(RtScheduling::MakeCurrentThreadRealTime(kRealTimePriority, m_realTimeOptions));
    {
        std::lock_guard<std::mutex> guard(m_askedMutex);
        m_asked = true;
    }
    m_askedSignal.notify_all();
    std::uint64_t tick = WholeMillisecond(MonotonicMicroseconds());
    while (!m_terminated.load()) {
        if (!ThreadTimer::IsEnabled()) {
            ThreadTimer::WaitForEnabled(m_terminated);
            tick = WholeMillisecond(MonotonicMicroseconds());
            continue;
        }
        if (ThreadTimer::PendingTimerEvents() == 0) {
            ThreadTimer::WaitForEvents(m_terminated);
            tick = WholeMillisecond(MonotonicMicroseconds());
            continue;
        }
        ThreadTimer::DispatchDueEvents(&m_terminated);
        // Passes sit at the start of each millisecond, when events fall due.
        tick += kTickMicroseconds;
        const std::uint64_t now = MonotonicMicroseconds();
        if (tick <= now) {
            // Fallen behind: the next pass runs at once and dispatches
            // everything due by now, then the ticks count from here.
            tick = WholeMillisecond(now);
            continue;
        }
        if (!ThreadTimer::EventDueBy(ThreadTimer::MilliClock(tick))) {
            SleepUntil(tick);
            continue;
        }
        if (tick - now > kSpinMicroseconds)
            SleepUntil(tick - kSpinMicroseconds);
        while (MonotonicMicroseconds() < tick && !m_terminated.load(std::memory_order_relaxed))
            CpuRelax();
    }
}
