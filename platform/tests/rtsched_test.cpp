#include "platform/rtsched.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <thread>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    RtScheduling::Grant grant = RtScheduling::Grant::Direct;
    int policy = -1;
};

// Asks on a thread of its own, so the test's thread keeps its policy.
Outcome AskOnAThread(int priority, const RtScheduling::Options& options)
{
    Outcome outcome;
    std::thread asker([&] {
        outcome.grant = RtScheduling::MakeCurrentThreadRealTime(priority, options);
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

TEST(RtScheduling, WithoutDBusTheThreadQuietlyKeepsTheNormalPolicy)
{
    const rlimit before = RtTimeLimit();
    RtScheduling::Options options;
    options.direct = false;
    options.dbusLibrary = "libcantorix-no-such-dbus.so.0";
    const Outcome outcome = AskOnAThread(1, options);
    EXPECT_EQ(outcome.grant, RtScheduling::Grant::None);
    EXPECT_EQ(outcome.policy, SCHED_OTHER);
    // The limit rtkit asks for is set only when rtkit can be asked.
    const rlimit after = RtTimeLimit();
    EXPECT_EQ(after.rlim_cur, before.rlim_cur);
    EXPECT_EQ(after.rlim_max, before.rlim_max);
    EXPECT_FALSE(RtScheduling::AskRtkit(1, 1, options));
    EXPECT_STREQ(RtScheduling::GrantName(outcome.grant), "normal scheduling");
}

TEST(RtScheduling, OnlyTheOutcomeThatWasGrantedIsReported)
{
    // Whatever this machine offers (a system bus, rtkit, root): the answer
    // matches the thread's policy afterwards.
    RtScheduling::Options options;
    options.direct = false;
    const Outcome rtkit = AskOnAThread(1, options);
    if (rtkit.grant == RtScheduling::Grant::None)
        EXPECT_EQ(rtkit.policy, SCHED_OTHER);
    else
        EXPECT_EQ(rtkit.policy, SCHED_FIFO);
    options.rtkit = false;
    EXPECT_EQ(AskOnAThread(1, options).grant, RtScheduling::Grant::None);
    for (int priority : {0, 100, -3})
        EXPECT_EQ(AskOnAThread(priority, {}).grant, RtScheduling::Grant::None) << priority;
}
