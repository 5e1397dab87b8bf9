/*
 * Checks when a timer runs, when its count starts over and what a handler may do to it. A manual
 * timer takes the place of the real clock: Tick fires at once if the timer is able to run, and
 * Advance moves time on and returns the number of ticks. The last test checks that
 * MainTimers::Make hands out fakes while a FakeTimers object exists.
 */
#include "core/maintimer.h"

#include <gtest/gtest.h>

#include "core/tests/fake_timer.h"

TEST(MainTimer, RunsOnlyWhenEnabledWithIntervalAndHandler)
{
    TManualMainTimer timer;
    int ticks = 0;
    EXPECT_FALSE(timer.Tick()) << "no handler yet";
    timer.SetOnTimer([&](TMainTimer&) { ++ticks; });
    // A new timer is already enabled with a usable interval, so the handler was all it lacked.
    EXPECT_TRUE(timer.Tick());
    timer.SetInterval(0);
    EXPECT_FALSE(timer.Tick());
    // Negative intervals are stored as 0, which stops the timer.
    timer.SetInterval(-5);
    EXPECT_EQ(timer.Interval(), 0);
    timer.SetInterval(250);
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Tick());
    EXPECT_EQ(ticks, 1);
}

TEST(MainTimer, ChangesRestartTheCountSameValuesDoNot)
{
    TManualMainTimer timer;
    timer.SetOnTimer([](TMainTimer&) {});
    timer.SetInterval(100);
    EXPECT_EQ(timer.Advance(70), 0);
    const int restarts = timer.Restarts();
    timer.SetEnabled(true);
    timer.SetInterval(100);
    EXPECT_EQ(timer.Restarts(), restarts);
    // 70 + 30 reaches the interval of 100, so setting equal values did not reset the count.
    EXPECT_EQ(timer.Advance(30), 1) << "the 70 ms count went on";
    timer.Advance(70);
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    EXPECT_EQ(timer.Elapsed(), 0);
    EXPECT_EQ(timer.Advance(99), 0);
    // 99 ms had already passed, and 99 + 201 = 300 gives three ticks.
    EXPECT_EQ(timer.Advance(201), 3) << "ticks at 100, 200 and 300 ms";
}

TEST(MainTimer, HandlerSeesSenderAndMayStopOrFreeTheTimer)
{
    auto timer = std::make_unique<TManualMainTimer>();
    timer->SetInterval(10);
    timer->SetTag(3);
    int ticks = 0;
    // The tag counts down from 3 and the handler then switches the timer off, so 1000 ms give 3
    // ticks and not 100.
    timer->SetOnTimer([&](TMainTimer& sender) {
        ++ticks;
        sender.SetTag(sender.Tag() - 1);
        if (sender.Tag() == 0)
            sender.SetEnabled(false);
    });
    EXPECT_EQ(timer->Advance(1000), 3);
    EXPECT_EQ(ticks, 3);

    // The handler resets the owning pointer, so the call needs a raw one. Advance must stop after
    // that tick without touching the freed timer.
    TManualMainTimer* raw = timer.get();
    raw->SetEnabled(true);
    raw->SetOnTimer([&](TMainTimer&) { timer.reset(); });
    EXPECT_EQ(raw->Advance(1000), 1);
    EXPECT_EQ(timer, nullptr);
}

TEST(MainTimer, MakerHandsOutFakesAndForgetsFreedOnes)
{
    FakeTimers fakes;
    auto a = MainTimers::Make();
    auto b = MainTimers::Make();
    ASSERT_EQ(fakes.Live().size(), 2u);
    int ran = 0;
    a->SetOnTimer([&](TMainTimer&) { ++ran; });
    b->SetOnTimer([&](TMainTimer&) { ++ran; });
    b->SetEnabled(false);
    // Only a ticks, as b is disabled.
    EXPECT_EQ(fakes.TickAll(), 1);
    a.reset();
    EXPECT_EQ(fakes.Live().size(), 1u);
    EXPECT_EQ(fakes.Last(), b.get());
}
