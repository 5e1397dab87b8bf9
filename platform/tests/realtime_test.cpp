#include "platform/realtime.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <thread>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    RealTime::Grant grant = RealTime::Grant::Direct;
    int policy = -1;
};

// Asks on a thread of its own, so the test's thread keeps its policy.
Outcome AskOnAThread(int priority, const RealTime::Options& options)
{
    Outcome outcome;
    std::thread asker([&] {
        outcome.grant = RealTime::MakeCurrentThreadRealTime(priority, options);
        sched_param param{};
        pthread_getschedparam(pthread_self(), &outcome.policy, &param);
    });
    asker.join();
    return outcome;
}

rlimit RtTimeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_RTTIME, &limit);
    return limit;
}

}  // namespace

TEST(RealTime, WithoutDBusTheThreadQuietlyKeepsTheNormalPolicy)
{
    const rlimit before = RtTimeLimit();
    RealTime::Options options;
    options.direct = false;
    options.dbusLibrary = "libcantorix-no-such-dbus.so.0";
    const Outcome outcome = AskOnAThread(1, options);
    EXPECT_EQ(outcome.grant, RealTime::Grant::None);
    EXPECT_EQ(outcome.policy, SCHED_OTHER);
    // The limit rtkit asks for is set only when rtkit can be asked.
    const rlimit after = RtTimeLimit();
    EXPECT_EQ(after.rlim_cur, before.rlim_cur);
    EXPECT_EQ(after.rlim_max, before.rlim_max);
    EXPECT_FALSE(RealTime::AskRtkit(1, 1, options));
    EXPECT_STREQ(RealTime::GrantName(outcome.grant), "normal scheduling");
}

TEST(RealTime, OnlyTheOutcomeThatWasGrantedIsReported)
{
    // Whatever this machine offers (a system bus, rtkit, root): the answer
    // matches the thread's policy afterwards.
    RealTime::Options options;
    options.direct = false;
    const Outcome rtkit = AskOnAThread(1, options);
    if (rtkit.grant == RealTime::Grant::None)
        EXPECT_EQ(rtkit.policy, SCHED_OTHER);
    else
        EXPECT_EQ(rtkit.policy, SCHED_FIFO);
    options.rtkit = false;
    EXPECT_EQ(AskOnAThread(1, options).grant, RealTime::Grant::None);
    for (int priority : {0, 100, -3})
        EXPECT_EQ(AskOnAThread(priority, {}).grant, RealTime::Grant::None) << priority;
}
