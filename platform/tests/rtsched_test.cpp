/*
 * Checks how a thread asks for real-time scheduling, and that the reported grant agrees with the
 * policy the thread really has afterwards. One test compiles a small fake libdbus, has the request
 * go through it, and reads the recorded call back from the same loaded library. The others name a
 * library that cannot be loaded or take whatever the machine offers. Requests for the calling
 * thread run on a short-lived thread. RLIMIT_RTTIME belongs to the whole process, so a limit
 * lowered by one test can still be in force for the next.
 */
#include "platform/rtsched.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/shellcmd.h"
#include "platform/tempdir.h"

namespace {

// Pairs the grant that was reported with the policy read back from the system, so a test can
// compare the two.
struct Outcome {
    // Starts at a grant that would contradict the policy below, so a result that was never filled
    // in cannot pass.
    RtScheduling::Grant grant = RtScheduling::Grant::Direct;
    // Matches neither SCHED_OTHER nor SCHED_FIFO, so a failed read shows as a mismatch.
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
    // The thread writes to outcome by reference. Joining keeps the variable alive until those
    // writes are done and makes them visible here.
    asker.join();
    return outcome;
}

// The limit is the CPU time, in microseconds, that a real-time thread may use without a blocking
// call. Both fields stay zero if the query fails.
rlimit RtTimeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_RTTIME, &limit);
    return limit;
}

// A libdbus stand-in that answers every call and remembers the method call
// and its arguments: the request as rtkit would receive it.
const char* const kFakeDBusSource = R"(
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
static char g_call[512];
static uint64_t g_tid;
static uint32_t g_priority;
static int g_sent, g_exitOnDisconnect = -1, g_closed;
static int g_connection, g_message, g_reply;
void dbus_error_init(void* e) { memset(e, 0, 32); }
void dbus_error_free(void* e) { (void)e; }
void* dbus_bus_get_private(int type, void* e) { (void)e; return type == 1 ? &g_connection : 0; }
void dbus_connection_set_exit_on_disconnect(void* c, unsigned v) { (void)c; g_exitOnDisconnect = (int)v; }
void dbus_connection_close(void* c) { (void)c; ++g_closed; }
void dbus_connection_unref(void* c) { (void)c; }
void* dbus_message_new_method_call(const char* d, const char* p, const char* i, const char* m)
{
    snprintf(g_call, sizeof g_call, "%s %s %s %s", d, p, i, m);
    return &g_message;
}
unsigned dbus_message_append_args(void* m, int type, ...)
{
    va_list ap;
    (void)m;
    va_start(ap, type);
    while (type != 0) {
        void* value = va_arg(ap, void*);
        if (type == 't') g_tid = *(uint64_t*)value;
        if (type == 'u') g_priority = *(uint32_t*)value;
        type = va_arg(ap, int);
    }
    va_end(ap);
    return 1;
}
void* dbus_connection_send_with_reply_and_block(void* c, void* m, int t, void* e)
{
    (void)c; (void)m; (void)t; (void)e;
    ++g_sent;
    return &g_reply;
}
void dbus_message_unref(void* m) { (void)m; }
const char* FakeCall(void) { return g_call; }
uint64_t FakeTid(void) { return g_tid; }
uint32_t FakePriority(void) { return g_priority; }
int FakeSent(void) { return g_sent; }
int FakeExitOnDisconnect(void) { return g_exitOnDisconnect; }
int FakeClosed(void) { return g_closed; }
)";

// Returns the path of the built library, or an empty string when the source cannot be opened for
// writing, cc does not start or it exits with an error. The caller then skips its test instead of
// failing.
std::string BuildFakeDBus()
{
    const std::string folder = Paths::PrivateTempDir();
    const std::string source = folder + "fake_dbus.c";
    const std::string library = folder + "libfake-dbus.so";
    std::FILE* file = std::fopen(source.c_str(), "w");
    if (file == nullptr)
        return {};
    std::fputs(kFakeDBusSource, file);
    // Closing flushes the buffered text, which must be on disk before the compiler reads it.
    std::fclose(file);
    const ShellCmd::RunResult result = ShellCmd::Runner().Run({"cc", "-shared", "-fPIC", "-o", library, source});
    return result.started && result.exitStatus == 0 ? library : std::string{};
}

}  // namespace

TEST(RtScheduling, RtkitIsAskedForTheThreadWithTheLimitItRequires)
{
    const std::string library = BuildFakeDBus();
    if (library.empty())
        GTEST_SKIP() << "no C compiler to build the stand-in libdbus";
    const rlimit before = RtTimeLimit();
    RtScheduling::Options options;
    // Leaves rtkit as the only route, even where the process may set the policy itself.
    options.direct = false;
    options.dbusLibrary = library.c_str();
    EXPECT_TRUE(RtScheduling::AskRtkit(4242, 7, options));

    // RTLD_NOLOAD gives a handle only if the library is already in the process. That way the
    // static variables read below are the ones the request wrote to; a null handle means the
    // library is not loaded.
    void* fake = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(fake, nullptr);
    // dlsym returns untyped pointers, so these signatures must be kept in step with the functions
    // in kFakeDBusSource by hand.
    auto call = reinterpret_cast<const char* (*)()>(dlsym(fake, "FakeCall"));
    auto tid = reinterpret_cast<std::uint64_t (*)()>(dlsym(fake, "FakeTid"));
    auto priority = reinterpret_cast<std::uint32_t (*)()>(dlsym(fake, "FakePriority"));
    auto sent = reinterpret_cast<int (*)()>(dlsym(fake, "FakeSent"));
    auto exitOnDisconnect = reinterpret_cast<int (*)()>(dlsym(fake, "FakeExitOnDisconnect"));
    auto closed = reinterpret_cast<int (*)()>(dlsym(fake, "FakeClosed"));
    ASSERT_TRUE(call && tid && priority && sent && exitOnDisconnect && closed);
    // The fake joins destination, object path, interface and method with spaces, in that order.
    EXPECT_STREQ(call(), "org.freedesktop.RealtimeKit1 /org/freedesktop/RealtimeKit1 org.freedesktop.RealtimeKit1 "
                         "MakeThreadRealtime");
    // The fake files arguments by their D-Bus type code: 't', an unsigned 64-bit value, is the
    // thread id, and 'u', an unsigned 32-bit one, is the priority.
    EXPECT_EQ(tid(), 4242u);
    EXPECT_EQ(priority(), 7u);
    EXPECT_EQ(sent(), 1);
    EXPECT_EQ(exitOnDisconnect(), 0);   // a lost bus must not end the program
    // The connection is a private one, which libdbus leaves to its opener to close.
    EXPECT_EQ(closed(), 1);
    const rlimit limited = RtTimeLimit();
    // At most, not equal, because the machine may already have set a lower limit. No limit at all
    // is the largest value of the type and would fail.
    EXPECT_LE(limited.rlim_cur, RtScheduling::kRtTimeLimitMicroseconds);
    EXPECT_LE(limited.rlim_max, RtScheduling::kRtTimeLimitMicroseconds);

    // The stand-in answers but changes no policy: the thread is not taken
    // for real-time, and the thread id asked for is the caller's own.
    const Outcome outcome = AskOnAThread(3, options);
    EXPECT_EQ(outcome.grant, RtScheduling::Grant::None);
    EXPECT_EQ(outcome.policy, SCHED_OTHER);
    // The fake's counters live as long as the library stays loaded, so this second request brings
    // the count to two.
    EXPECT_EQ(sent(), 2);
    EXPECT_NE(tid(), 4242u);
    EXPECT_EQ(priority(), 3u);
    dlclose(fake);
    // Raising the hard limit back needs the right to; where that is missing
    // the lower limit stays for this test process.
    setrlimit(RLIMIT_RTTIME, &before);
}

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
    // Compared with the value at the start and not with a constant, since an earlier test may have
    // lowered it.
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
    // Both branches are valid results; only a grant that disagrees with the policy fails.
    if (rtkit.grant == RtScheduling::Grant::None)
        EXPECT_EQ(rtkit.policy, SCHED_OTHER);
    else
        EXPECT_EQ(rtkit.policy, SCHED_FIFO);
    // With both routes switched off nothing is left to grant the request, even for root.
    options.rtkit = false;
    EXPECT_EQ(AskOnAThread(1, options).grant, RtScheduling::Grant::None);
    // Linux accepts SCHED_FIFO priorities from 1 to 99, so these three lie just outside or below
    // the range and are refused with the default options too.
    for (int priority : {0, 100, -3})
        EXPECT_EQ(AskOnAThread(priority, {}).grant, RtScheduling::Grant::None) << priority;
}
