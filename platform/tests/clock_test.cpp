#include "platform/clock.h"

#include <gtest/gtest.h>

TEST(MilliClock, KeepsLow31BitsOfMilliseconds)
{
    struct Case {
        std::uint64_t microseconds;
        std::uint32_t ms;
    };
    // Part milliseconds are dropped, and 2147483653 is 2^31 + 5, so 5 remains.
    const Case cases[] = {
        {0, 0},
        {999, 0},
        {1000, 1},
        {2147483647ull * 1000 + 999, 2147483647u},
        {2147483648ull * 1000, 0},   // wraps after 2^31 ms
        {2147483653ull * 1000 + 1, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MilliClockOf(c.microseconds), c.ms) << "us=" << c.microseconds;
}

TEST(Clock, ScopedClockInstallsAndRestores)
{
    IClock& system = Clock();
    ManualClock outer(100);
    {
        ScopedClock useOuter(outer);
        EXPECT_EQ(Clock().NowMs(), 100u);
        ManualClock inner(7);
        {
            ScopedClock useInner(inner);
            EXPECT_EQ(Clock().NowMs(), 7u);
        }
        EXPECT_EQ(&Clock(), &outer);
    }
    EXPECT_EQ(&Clock(), &system);
}

TEST(Clock, ManualClockWrapsLikeTheSystemClock)
{
    // 0x7FFFFFFE plus 3 is 0x80000001, and without the top bit that leaves 1.
    ManualClock clock(0x7FFFFFFEu);
    clock.Advance(3);
    EXPECT_EQ(clock.NowMs(), 1u);
}

TEST(Clock, SystemClockFollowsTheMonotonicCounter)
{
    // Reading the counter on both sides of the clock brackets its value without assuming how long
    // the calls take.
    const std::uint32_t before = MilliClockOf(MonotonicMicroseconds());
    const std::uint32_t now = Clock().NowMs();
    const std::uint32_t after = MilliClockOf(MonotonicMicroseconds());
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

TEST(Sleeper, ScopedSleeperRecordsInsteadOfSleeping)
{
    RecordingSleeper fake;
    int hooked = 0;
    fake.onSleep = [&](int ms) { hooked += ms; };
    {
        ScopedSleeper scope(fake);
        Sleeper().SleepMs(200);
        Sleeper().SleepMs(5);
    }
    EXPECT_EQ(fake.sleeps, (std::vector<int>{200, 5}));
    // The hook receives the requested lengths: 200 + 5.
    EXPECT_EQ(hooked, 205);
    Sleeper().SleepMs(0);   // the real sleeper again; 0 returns at once
    EXPECT_EQ(fake.sleeps.size(), 2u);
}
