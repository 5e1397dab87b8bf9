#pragma once

// Window messages posted to the main thread. Any thread posts; the main
// thread delivers each message later to its receiver, in posting order. The
// message numbers (WM_PLAYEREVENT = 1280, ...) belong to the code that uses
// them; this is only the mechanism. In the program a Qt adapter posts to the
// event loop; MessageQueue serves tests (which drain it) and the time before
// the windows exist.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace Messages {

class IMessageReceiver;

struct PostedMessage {
    IMessageReceiver* receiver = nullptr;
    unsigned message = 0;
    std::intptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

// A window that takes posted messages. Called on the main thread only.
class IMessageReceiver {
public:
    virtual ~IMessageReceiver() = default;
    virtual void HandleMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) = 0;
};

class IMessagePoster {
public:
    virtual ~IMessagePoster() = default;
    // Queues the message and returns at once; any thread. A null receiver
    // is refused (false).
    virtual bool Post(IMessageReceiver* receiver, unsigned message, std::intptr_t wParam, std::intptr_t lParam) = 0;
    // Drops the messages still pending for a receiver about to be destroyed,
    // so none reaches it afterwards. Main thread.
    virtual void Discard(IMessageReceiver* receiver) = 0;
};

// Thread-safe queue; the owner delivers by calling Deliver on the main thread.
class MessageQueue final : public IMessagePoster {
public:
    bool Post(IMessageReceiver* receiver, unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;
    void Discard(IMessageReceiver* receiver) override;

    // Delivers the messages pending when called, oldest first; messages
    // posted meanwhile wait for the next call, so a receiver that posts to
    // itself cannot loop forever. Returns how many were delivered.
    std::size_t Deliver();
    // Removes and returns everything pending without delivering it.
    std::vector<PostedMessage> TakeAll();
    std::size_t Pending() const;

private:
    mutable std::mutex m_lock;
    std::deque<PostedMessage> m_queue;
};

// The process-wide poster: a MessageQueue until the windows install theirs.
IMessagePoster& Poster();
// The queue used while no other poster is installed.
MessageQueue& DefaultQueue();

// Installs a poster for the object's lifetime; the previous one returns at
// scope exit.
class ScopedMessagePoster {
public:
    explicit ScopedMessagePoster(IMessagePoster& poster);
    ~ScopedMessagePoster();
    ScopedMessagePoster(const ScopedMessagePoster&) = delete;
    ScopedMessagePoster& operator=(const ScopedMessagePoster&) = delete;

private:
    IMessagePoster* m_previous;
};

// Shorthand for Poster().Post(...).
bool PostMessage(IMessageReceiver* receiver, unsigned message, std::intptr_t wParam = 0, std::intptr_t lParam = 0);

}  // namespace Messages
