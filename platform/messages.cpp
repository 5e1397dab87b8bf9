/*
 * Keeps posted messages in a mutex-guarded queue that any thread can fill, and hands them to their
 * receivers when Deliver runs. PostMessage goes to whichever poster is installed, or to one static
 * queue when there is none, so those messages wait until something delivers that queue.
 */
#include "platform/messages.h"

#include <algorithm>

namespace Messages {
namespace {

std::atomic<IMessagePoster*> g_current{nullptr};

}  // namespace

bool MessageQueue::Post(IMessageReceiver* receiver, unsigned message, std::intptr_t wParam, std::intptr_t lParam)
{
    if (!receiver)
        return false;
    const std::lock_guard<std::mutex> guard(m_lock);
    m_queue.push_back({receiver, message, wParam, lParam});
    return true;
}

void MessageQueue::Discard(IMessageReceiver* receiver)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    std::erase_if(m_queue, [receiver](const PostedMessage& m) { return m.receiver == receiver; });
}

std::size_t MessageQueue::Deliver()
{
    // With three messages pending and the first receiver posting a fourth, the count stays 3 and
    // the fourth is left for the next call.
    std::size_t budget = Pending();
    std::size_t delivered = 0;
    // One at a time, without the lock while a receiver runs: a receiver may
    // post, or discard another receiver's pending messages.
    while (budget-- > 0) {
        PostedMessage m;
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            // A receiver may have discarded messages since the count was taken, so the queue can
            // run dry early.
            if (m_queue.empty())
                break;
            m = m_queue.front();
            m_queue.pop_front();
        }
        m.receiver->HandleMessage(m.message, m.wParam, m.lParam);
        ++delivered;
    }
    return delivered;
}

std::vector<PostedMessage> MessageQueue::TakeAll()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    std::vector<PostedMessage> all(m_queue.begin(), m_queue.end());
    m_queue.clear();
    return all;
}

std::size_t MessageQueue::Pending() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_queue.size();
}

MessageQueue& DefaultQueue()
{
    static MessageQueue queue;
    return queue;
}

IMessagePoster& Poster()
{
    // One load, so the null test and the use see the same pointer.
    IMessagePoster* current = g_current.load();
    return current ? *current : DefaultQueue();
}

// Only the address is kept: the poster must outlive this object, and nested scopes must end in
// reverse order.
ScopedMessagePoster::ScopedMessagePoster(IMessagePoster& poster) : m_previous(g_current.exchange(&poster)) {}

ScopedMessagePoster::~ScopedMessagePoster() { g_current.store(m_previous); }

bool PostMessage(IMessageReceiver* receiver, unsigned message, std::intptr_t wParam, std::intptr_t lParam)
{
    return Poster().Post(receiver, message, wParam, lParam);
}

}  // namespace Messages
