#include "core/timerthread.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace {

// What the call-backs did, in order. Call-backs are plain functions, so the
// record is shared; the timer thread writes it in the threaded tests.
struct Record {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::int32_t> values;
    std::vector<std::int32_t> scheduleResults;   // of schedules made inside call-backs
    std::thread::id thread;

    void Add(std::int32_t value)
    {
        std::lock_guard<std::mutex> guard(mutex);
        values.push_back(value);
        thread = std::this_thread::get_id();
        changed.notify_all();
    }
    // Hang guard only; the tests never depend on how long this takes.
    bool WaitForCount(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return values.size() >= count; });
    }
};
Record g_record;

void Log(std::int32_t value) { g_record.Add(value); }

// Schedules value + 100 at once, as a track schedules its next event.
void LogAndReschedule(std::int32_t value)
{
    g_record.Add(value);
    if (value < 100)
        g_record.scheduleResults.push_back(ThreadTimer::ScheduleTimerEvent(0, value + 100, &Log));
}

// Stops playback from inside a call-back, then tries to carry on.
void ClearAndTryAgain(std::int32_t value)
{
    g_record.Add(value);
    ThreadTimer::ClearTimerEvents();
    g_record.scheduleResults.push_back(ThreadTimer::ScheduleTimerEvent(0, value + 100, &Log));
}

class TimerQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThreadTimer::ClearTimerEvents();
        std::lock_guard<std::mutex> guard(g_record.mutex);
        g_record.values.clear();
        g_record.scheduleResults.clear();
    }
    void TearDown() override { ThreadTimer::ClearTimerEvents(); }

    std::vector<std::int32_t> Ran()
    {
        std::lock_guard<std::mutex> guard(g_record.mutex);
        return g_record.values;
    }

    ManualClock m_clock{1000};
    ScopedClock m_clockScope{m_clock};
};

using Values = std::vector<std::int32_t>;

}  // namespace

TEST_F(TimerQueueTest, DueOrderWithEqualTimesInScheduleOrder)
{
    struct Step {
        std::int32_t delay;
        std::int32_t value;
    };
    const Step steps[] = {{5, 1}, {10, 9}, {5, 2}, {2, 0}, {5, 3}, {10, 10}};
    for (const auto& s : steps)
        ThreadTimer::ScheduleTimerEvent(s.delay, s.value, &Log);
    ThreadTimer::SetEnabled(true);

    struct Pass {
        std::uint32_t now;
        Values ran;
    };
    const Pass passes[] = {{1001, {}}, {1002, {0}}, {1004, {0}}, {1005, {0, 1, 2, 3}}, {1100, {0, 1, 2, 3, 9, 10}}};
    for (const auto& p : passes) {
        m_clock.Set(p.now);
        ThreadTimer::DispatchDueEvents();
        EXPECT_EQ(Ran(), p.ran) << "at " << p.now;
    }
    EXPECT_EQ(ThreadTimer::PendingTimerEvents(), 0);
}

// The loop spins to a tick only when an event falls due at it.
TEST_F(TimerQueueTest, EventDueByLooksAtTheEarliestPendingEvent)
{
    EXPECT_FALSE(ThreadTimer::EventDueBy(1000));   // nothing pending
    ThreadTimer::ScheduleTimerEvent(10, 2, &Log);
    ThreadTimer::ScheduleTimerEvent(5, 1, &Log);
    EXPECT_FALSE(ThreadTimer::EventDueBy(1005));   // switched off
    ThreadTimer::SetEnabled(true);
    const struct {
        std::uint32_t ms;
        bool due;
    } cases[] = {{1000, false}, {1004, false}, {1005, true}, {1010, true}, {1000 + 0x3FFFFFFF, true}};
    for (const auto& c : cases)
        EXPECT_EQ(ThreadTimer::EventDueBy(c.ms), c.due) << c.ms;
    m_clock.Set(1005);
    EXPECT_EQ(ThreadTimer::DispatchDueEvents(), 1);
    EXPECT_FALSE(ThreadTimer::EventDueBy(1009));
    EXPECT_TRUE(ThreadTimer::EventDueBy(1010));
}

TEST_F(TimerQueueTest, DelayZeroRunsOnTheNextPass)
{
    ThreadTimer::SetEnabled(true);
    EXPECT_GT(ThreadTimer::ScheduleTimerEvent(0, 7, &Log), 0);
    EXPECT_GT(ThreadTimer::ScheduleTimerEvent(-5, 8, &Log), 0);   // negative: as 0
    EXPECT_EQ(ThreadTimer::DispatchDueEvents(), 2);
    EXPECT_EQ(Ran(), (Values{7, 8}));
}

TEST_F(TimerQueueTest, CallBackMaySchedulePastDueEventsIntoTheSamePass)
{
    ThreadTimer::SetEnabled(true);
    ThreadTimer::ScheduleTimerEvent(0, 1, &LogAndReschedule);
    ThreadTimer::ScheduleTimerEvent(0, 2, &LogAndReschedule);
    EXPECT_EQ(ThreadTimer::DispatchDueEvents(), 4);
    EXPECT_EQ(Ran(), (Values{1, 2, 101, 102}));
}

TEST_F(TimerQueueTest, NothingRunsWhileSwitchedOff)
{
    ThreadTimer::ScheduleTimerEvent(0, 1, &Log);
    EXPECT_EQ(ThreadTimer::DispatchDueEvents(), 0);
    ThreadTimer::SetEnabled(true);
    const std::atomic<bool> stop{true};
    EXPECT_EQ(ThreadTimer::DispatchDueEvents(&stop), 0);
    EXPECT_EQ(ThreadTimer::DispatchDueEvents(), 1);
}

TEST_F(TimerQueueTest, ClearedEventsNeverRun)
{
    ThreadTimer::SetEnabled(true);
    ThreadTimer::ScheduleTimerEvent(0, 1, &Log);
    ThreadTimer::ScheduleTimerEvent(3, 2, &Log);
    ThreadTimer::ClearTimerEvents();
    EXPECT_FALSE(ThreadTimer::IsEnabled());
    EXPECT_EQ(ThreadTimer::PendingTimerEvents(), 0);

    ThreadTimer::SetEnabled(true);
    m_clock.Advance(50);
    ThreadTimer::ScheduleTimerEvent(0, 3, &Log);
    ThreadTimer::DispatchDueEvents();
    EXPECT_EQ(Ran(), (Values{3}));
}

TEST_F(TimerQueueTest, ClearInsideACallBackStopsTheRest)
{
    ThreadTimer::SetEnabled(true);
    ThreadTimer::ScheduleTimerEvent(0, 1, &ClearAndTryAgain);
    ThreadTimer::ScheduleTimerEvent(0, 2, &Log);
    ThreadTimer::ScheduleTimerEvent(1, 3, &Log);
    EXPECT_EQ(ThreadTimer::DispatchDueEvents(), 1);
    EXPECT_EQ(Ran(), (Values{1}));
    EXPECT_EQ(g_record.scheduleResults, (Values{0}));   // its successor was refused
    EXPECT_EQ(ThreadTimer::PendingTimerEvents(), 0);

    // A new start works normally again.
    ThreadTimer::SetEnabled(true);
    EXPECT_GT(ThreadTimer::ScheduleTimerEvent(0, 4, &Log), 0);
    ThreadTimer::DispatchDueEvents();
    EXPECT_EQ(Ran(), (Values{1, 4}));
}

TEST_F(TimerQueueTest, SeventeenthEventIsRefused)
{
    std::int32_t last = 0;
    for (int i = 0; i < ThreadTimer::kMaxTimerEvents; ++i) {
        const std::int32_t id = ThreadTimer::ScheduleTimerEvent(i, i, &Log);
        EXPECT_GT(id, last);
        last = id;
    }
    EXPECT_EQ(ThreadTimer::ScheduleTimerEvent(0, 99, &Log), 0);
    EXPECT_EQ(ThreadTimer::ScheduleTimerEvent(0, 98, nullptr), 0);
    EXPECT_EQ(ThreadTimer::PendingTimerEvents(), ThreadTimer::kMaxTimerEvents);

    ThreadTimer::SetEnabled(true);
    m_clock.Advance(100);
    ThreadTimer::DispatchDueEvents();
    Values expected;
    for (int i = 0; i < ThreadTimer::kMaxTimerEvents; ++i)
        expected.push_back(i);
    EXPECT_EQ(Ran(), expected);   // the earliest was not written over
}

TEST_F(TimerQueueTest, OrderAndDueTimesAcrossTheClockWrap)
{
    m_clock.Set(0x7FFFFFFDu);
    ThreadTimer::ScheduleTimerEvent(5, 2, &Log);   // due 2, after the wrap
    ThreadTimer::ScheduleTimerEvent(1, 1, &Log);   // due 0x7FFFFFFE
    ThreadTimer::SetEnabled(true);

    struct Pass {
        std::uint32_t now;
        Values ran;
    };
    const Pass passes[] = {{0x7FFFFFFDu, {}}, {0x7FFFFFFFu, {1}}, {1, {1}}, {2, {1, 2}}};
    for (const auto& p : passes) {
        m_clock.Set(p.now);
        ThreadTimer::DispatchDueEvents();
        EXPECT_EQ(Ran(), p.ran) << "at " << p.now;
    }
}

TEST_F(TimerQueueTest, MilliClockOfTheMicrosecondCounter)
{
    EXPECT_EQ(ThreadTimer::MilliClock(1999), 1u);
    EXPECT_EQ(ThreadTimer::MilliClock(2147483648ull * 1000 + 3000), 3u);
}

TEST_F(TimerQueueTest, ThreadDispatchesAndStopsByJoin)
{
    TTimerThread thread;
    EXPECT_FALSE(thread.Enabled());
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(thread.Start());
    ThreadTimer::ScheduleTimerEvent(0, 1, &LogAndReschedule);
    thread.SetEnabled(true);
    ASSERT_TRUE(g_record.WaitForCount(2));
    EXPECT_EQ(Ran(), (Values{1, 101}));
    EXPECT_NE(g_record.thread, std::this_thread::get_id());

    // Not yet due on the test clock: stays pending however long the thread runs.
    ThreadTimer::ScheduleTimerEvent(10, 2, &Log);
    m_clock.Advance(10);
    ASSERT_TRUE(g_record.WaitForCount(3));
    thread.Terminate();
    EXPECT_FALSE(thread.Running());
    EXPECT_EQ(Ran(), (Values{1, 101, 2}));
}

TEST_F(TimerQueueTest, ThreadWaitingWhileSwitchedOffWakesForEnableAndStop)
{
    TTimerThread thread;
    ASSERT_TRUE(thread.Start());
    ThreadTimer::ScheduleTimerEvent(0, 1, &Log);
    // Off, the loop waits: the due event stays pending.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ThreadTimer::PendingTimerEvents(), 1);
    thread.SetEnabled(true);
    ASSERT_TRUE(g_record.WaitForCount(1));
    ThreadTimer::ClearTimerEvents();
    ThreadTimer::ScheduleTimerEvent(0, 2, &Log);
    // Switched off again and asked to stop while waiting: the join returns.
    thread.Terminate();
    EXPECT_FALSE(thread.Running());
    EXPECT_EQ(Ran(), (Values{1}));
    EXPECT_EQ(ThreadTimer::PendingTimerEvents(), 1);
}

TEST_F(TimerQueueTest, StoppedBeforeEverEnabled)
{
    for (int round = 0; round < 3; ++round) {
        TTimerThread thread;
        ASSERT_TRUE(thread.Start());
        thread.Terminate();
        EXPECT_FALSE(thread.Running());
    }
    EXPECT_TRUE(Ran().empty());
}

namespace {

// Stands in for the MIDI player's lock, which a call-back takes while the
// main thread may hold it to stop playback.
std::mutex g_playerLock;
std::atomic<bool> g_callbackEntered{false};

void PlayerTrackCallback(std::int32_t value)
{
    g_callbackEntered = true;
    g_record.Add(value);
    std::lock_guard<std::mutex> guard(g_playerLock);
    g_record.scheduleResults.push_back(ThreadTimer::ScheduleTimerEvent(0, value + 100, &Log));
}

}  // namespace

TEST_F(TimerQueueTest, ClearUnderThePlayersLockDoesNotWaitForTheCallBack)
{
    TTimerThread thread;
    ASSERT_TRUE(thread.Start());
    std::unique_lock<std::mutex> player(g_playerLock);
    g_callbackEntered = false;
    ThreadTimer::ScheduleTimerEvent(0, 1, &PlayerTrackCallback);
    ThreadTimer::ScheduleTimerEvent(0, 2, &Log);
    thread.SetEnabled(true);
    ASSERT_TRUE(g_record.WaitForCount(1));
    // The call-back now waits for the player's lock; a clear that waited for
    // the timer thread would hang here.
    ThreadTimer::ClearTimerEvents();
    player.unlock();
    thread.Terminate();   // returns once the call-back has finished
    EXPECT_EQ(Ran(), (Values{1}));
    EXPECT_EQ(g_record.scheduleResults, (Values{0}));
    EXPECT_EQ(ThreadTimer::PendingTimerEvents(), 0);
}

TEST_F(TimerQueueTest, WithoutRealTimeSchedulingTheThreadRunsAtTheNormalPolicy)
{
    // Neither the kernel nor rtkit is asked (no such D-Bus library): the loop
    // runs at the normal policy, says so, and dispatches as before.
    TTimerThread thread;
    RtScheduling::Options options;
    options.direct = false;
    options.dbusLibrary = "libcantorix-no-such-dbus.so.0";
    thread.SetRealTimeOptions(options);
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(thread.RealTime());
    EXPECT_EQ(thread.Grant(), RtScheduling::Grant::None);
    ThreadTimer::ScheduleTimerEvent(0, 7, &Log);
    thread.SetEnabled(true);
    ASSERT_TRUE(g_record.WaitForCount(1));
    thread.Terminate();
    EXPECT_EQ(Ran(), (Values{7}));
}

namespace {

// How often the timer thread ("cx-timer") of this process has gone to sleep
// and woken since it started, from the kernel's count; -1 when not found.
long TimerThreadWakeUps()
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name != "cx-timer")
            continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                return std::stol(line.substr(line.find(':') + 1));
    }
    return -1;
}

}  // namespace

// Switched on with nothing queued, the loop used to wake every millisecond
// (a hundred times in the pause below); now it sleeps until an event comes,
// and that event still runs.
TEST_F(TimerQueueTest, AnEmptyQueueLetsTheThreadSleepUntilAnEventComes)
{
    TTimerThread thread;
    ASSERT_TRUE(thread.Start());
    thread.SetEnabled(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));   // settled into its wait
    const long before = TimerThreadWakeUps();
    ASSERT_GE(before, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LT(TimerThreadWakeUps() - before, 10);
    ThreadTimer::ScheduleTimerEvent(0, 7, &Log);
    ASSERT_TRUE(g_record.WaitForCount(1));
    EXPECT_EQ(Ran(), (Values{7}));
    thread.Terminate();
}
