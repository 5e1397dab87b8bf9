/*
 * Moves a thread to SCHED_FIFO, first by asking the kernel and then by a D-Bus call to rtkit.
 * MakeCurrentThreadRealTime tries the two in that order and reads the policy back after rtkit
 * agrees. AskRtkit loads libdbus, opens a private bus connection, lowers the process's real-time
 * limit and only then sends the request. Each failed step ends in a plain refusal, which leaves
 * the caller to carry on with the policy it has.
 */
#include "platform/rtsched.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace RtScheduling {
namespace {

// The few libdbus calls used, by their C signatures. DBusError is opaque
// here: a buffer larger than libdbus's own record, set up by dbus_error_init.
struct DBusErrorSpace {
    // Aligned for pointers, because libdbus writes its own record with pointer members into these
    // bytes.
    alignas(void*) unsigned char bytes[128];
};
using ErrorInit = void (*)(void*);
using ErrorFree = void (*)(void*);
using BusGetPrivate = void* (*)(int, void*);
using SetExitOnDisconnect = void (*)(void*, unsigned int);
using ConnectionClose = void (*)(void*);
using ConnectionUnref = void (*)(void*);
using NewMethodCall = void* (*)(const char*, const char*, const char*, const char*);
using AppendArgs = unsigned int (*)(void*, int, ...);
using SendBlocking = void* (*)(void*, void*, int, void*);
using MessageUnref = void (*)(void*);

constexpr int kBusSystem = 1;           // DBUS_BUS_SYSTEM
constexpr int kTypeInvalid = 0;         // DBUS_TYPE_INVALID
// D-Bus type codes are the letters of its signatures, and they tell the variadic append call how
// to read each pointer.
constexpr int kTypeUint32 = 'u';
constexpr int kTypeUint64 = 't';

struct DBus {
    // Each pointer stays null until its symbol is found, so Complete() must hold before the first
    // call through one of them.
    void* library = nullptr;
    ErrorInit errorInit = nullptr;
    ErrorFree errorFree = nullptr;
    BusGetPrivate busGetPrivate = nullptr;
    SetExitOnDisconnect setExitOnDisconnect = nullptr;
    ConnectionClose close = nullptr;
    ConnectionUnref unref = nullptr;
    NewMethodCall newMethodCall = nullptr;
    AppendArgs appendArgs = nullptr;
    SendBlocking sendBlocking = nullptr;
    MessageUnref messageUnref = nullptr;

    explicit DBus(const char* name)
    {
        // A null or empty name leaves the object incomplete. The null test matters because
        // dlopen(nullptr) would return the main program's handle.
        if (name == nullptr || name[0] == 0)
            return;
        library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        errorInit = Symbol<ErrorInit>("dbus_error_init");
        errorFree = Symbol<ErrorFree>("dbus_error_free");
        busGetPrivate = Symbol<BusGetPrivate>("dbus_bus_get_private");
        setExitOnDisconnect = Symbol<SetExitOnDisconnect>("dbus_connection_set_exit_on_disconnect");
        close = Symbol<ConnectionClose>("dbus_connection_close");
        unref = Symbol<ConnectionUnref>("dbus_connection_unref");
        newMethodCall = Symbol<NewMethodCall>("dbus_message_new_method_call");
        appendArgs = Symbol<AppendArgs>("dbus_message_append_args");
        sendBlocking = Symbol<SendBlocking>("dbus_connection_send_with_reply_and_block");
        messageUnref = Symbol<MessageUnref>("dbus_message_unref");
    }
    // No dlclose: libdbus keeps thread and exit state once used, so it stays loaded.
    DBus(const DBus&) = delete;
    DBus& operator=(const DBus&) = delete;

    bool Complete() const
    {
        return library && errorInit && errorFree && busGetPrivate && setExitOnDisconnect && close && unref &&
               newMethodCall && appendArgs && sendBlocking && messageUnref;
    }

    template <typename F>
    F Symbol(const char* name)
    {
        // A missing symbol gives null, which Complete() catches later. F must match the C
        // signature exactly, as the cast checks nothing.
        return reinterpret_cast<F>(::dlsym(library, name));
    }
};

// rtkit grants nothing while RLIMIT_RTTIME is above its own limit (it is
// unlimited by default).
bool LimitRtTime()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_RTTIME, &limit) != 0)
        return false;
    // Both limits are already low enough, for example 100000 each, so they stay untouched.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= kRtTimeLimitMicroseconds &&
        limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= kRtTimeLimitMicroseconds)
        return true;
    // Only lowers the hard limit: an unprivileged process can't raise it again, so this lasts for
    // the life of the process, even if rtkit then refuses.
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > kRtTimeLimitMicroseconds)
        limit.rlim_max = kRtTimeLimitMicroseconds;
    // The soft limit follows the hard one: unlimited limits both become 200000, while a hard limit
    // of 150000 with an unlimited soft one would give 150000 for both.
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

}  // namespace

bool AskRtkit(std::uint64_t tid, int priority, const Options& options)
{
    // Stops zero and negative values before the cast to unsigned below, where -1 would turn into
    // 4294967295.
    if (priority < 1)
        return false;
    DBus dbus(options.dbusLibrary);
    if (!dbus.Complete())
        return false;
    DBusErrorSpace error{};
    dbus.errorInit(&error);
    // A private connection isn't shared with other libdbus users in the process, so it may be
    // closed at the end.
    void* connection = dbus.busGetPrivate(kBusSystem, &error);
    // The null connection alone tells of failure, so the error text is released unread on both
    // outcomes.
    dbus.errorFree(&error);
    if (connection == nullptr)
        return false;
    // A lost bus must not end the program.
    dbus.setExitOnDisconnect(connection, 0);
    bool granted = false;
    void* call = dbus.newMethodCall("org.freedesktop.RealtimeKit1", "/org/freedesktop/RealtimeKit1",
                                    "org.freedesktop.RealtimeKit1", "MakeThreadRealtime");
    if (call != nullptr) {
        std::uint64_t thread = tid;
        std::uint32_t prio = static_cast<std::uint32_t>(priority);
        // The append call takes the addresses of the values and reads until kTypeInvalid. The
        // limit is lowered last, once the message is complete, so that earlier failures leave it
        // alone.
        if (dbus.appendArgs(call, kTypeUint64, &thread, kTypeUint32, &prio, kTypeInvalid) != 0 && LimitRtTime()) {
            dbus.errorInit(&error);
            // Blocks the calling thread for up to timeoutMs. An error reply or a timeout gives
            // null, so any reply object means that rtkit agreed.
            void* reply = dbus.sendBlocking(connection, call, options.timeoutMs, &error);
            dbus.errorFree(&error);
            if (reply != nullptr) {
                granted = true;
                dbus.messageUnref(reply);
            }
        }
        dbus.messageUnref(call);
    }
    // libdbus requires a private connection to be closed before its last reference is dropped.
    dbus.close(connection);
    dbus.unref(connection);
    return granted;
}

Grant MakeCurrentThreadRealTime(int priority, const Options& options)
{
    if (priority < 1 || priority > 99)
        return Grant::None;
    sched_param param{};
    param.sched_priority = priority;
    // pthread_setschedparam returns its error code instead of setting errno; any refusal moves on
    // to rtkit.
    if (options.direct && ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &param) == 0)
        return Grant::Direct;
    if (!options.rtkit)
        return Grant::None;
    // rtkit needs the kernel's thread id; a pthread_t means nothing outside this process.
    const auto tid = static_cast<std::uint64_t>(::syscall(SYS_gettid));
    if (!AskRtkit(tid, priority, options))
        return Grant::None;
    // rtkit changed the policy from outside; make sure it is what was asked.
    int policy = 0;
    return ::pthread_getschedparam(::pthread_self(), &policy, &param) == 0 && policy == SCHED_FIFO ? Grant::Rtkit
                                                                                                 : Grant::None;
}

const char* GrantName(Grant grant)
{
    switch (grant) {
    case Grant::Direct: return "SCHED_FIFO";
    case Grant::Rtkit: return "SCHED_FIFO through rtkit";
    case Grant::None: break;
    }
    return "normal scheduling";
}

}  // namespace RtScheduling
