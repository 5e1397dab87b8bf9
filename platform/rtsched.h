#pragma once

// Real-time scheduling (SCHED_FIFO) for the calling thread: asked of the
// kernel directly, which grants it to root or with CAP_SYS_NICE or an
// rtprio limit, and otherwise of RealtimeKit (rtkit), the desktop's broker
// for it, over the system bus. libdbus is loaded at run time, so a system
// without it, without a system bus or without rtkit only keeps the normal
// policy: nothing fails and nothing is printed.

#include <cstdint>

namespace RtScheduling {

enum class Grant { None, Direct, Rtkit };

struct Options {
    bool direct = true;                          // try sched_setscheduler first
    bool rtkit = true;                           // then rtkit
    const char* dbusLibrary = "libdbus-1.so.3";  // loaded only when rtkit is asked
    int timeoutMs = 300;                         // for rtkit's answer
};

// rtkit ends a real-time thread's process that runs this long without
// sleeping, and grants nothing to a process whose limit is higher.
constexpr std::uint64_t kRtTimeLimitMicroseconds = 200000;

// Gives the calling thread SCHED_FIFO at priority (1..99) and says how.
// Before asking rtkit the process's RLIMIT_RTTIME is lowered to
// kRtTimeLimitMicroseconds, as rtkit requires; it is left as it was when
// libdbus or the system bus is missing.
Grant MakeCurrentThreadRealTime(int priority, const Options& options = {});

// rtkit alone: MakeThreadRealtime(tid, priority) on the system bus; false
// on any failure.
bool AskRtkit(std::uint64_t tid, int priority, const Options& options = {});

const char* GrantName(Grant grant);

}  // namespace RtScheduling
