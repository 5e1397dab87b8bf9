/*
 * Carries messages from any thread to the poster's own thread by wrapping each in a Qt event. A
 * post stamps the event with its receiver's current generation; discarding raises that number, so
 * events posted earlier no longer match on delivery and are dropped.
 */
#include "shell/ui/qtposter.h"

#include <QCoreApplication>

namespace {
const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::registerEventType());
}

struct tQtMessagePoster::tEvent final : QEvent {
    tEvent(const Messages::PostedMessage& m, std::uint64_t g) : QEvent(kPostedMessage), message(m), generation(g) {}
    Messages::PostedMessage message;
    std::uint64_t generation;
};

tQtMessagePoster::tQtMessagePoster() = default;

tQtMessagePoster::~tQtMessagePoster()
{
    m_installed.reset();
    QCoreApplication::removePostedEvents(this, kPostedMessage);
}

bool tQtMessagePoster::PostLocked(const Messages::PostedMessage& message)
{
    // The caller holds m_lock. A receiver not seen before starts at generation 0, and Qt takes
    // ownership of the event.
    QCoreApplication::postEvent(this, new tEvent(message, m_generation[message.receiver]));
    return true;
}

bool tQtMessagePoster::Post(Messages::IMessageReceiver* receiver, unsigned message, std::intptr_t wParam,
                            std::intptr_t lParam)
{
    if (receiver == nullptr)
        return false;
    const std::lock_guard<std::mutex> hold(m_lock);
    return PostLocked({receiver, message, wParam, lParam});
}

void tQtMessagePoster::Discard(Messages::IMessageReceiver* receiver)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    // Queued events stay in the queue: those stamped 0 fail the comparison once this is 1, while a
    // later post carries 1 and is delivered.
    ++m_generation[receiver];
}

void tQtMessagePoster::Install()
{
    // Held while switching, so that a thread posting meanwhile queues
    // behind what the default queue already holds.
    const std::lock_guard<std::mutex> hold(m_lock);
    m_installed = std::make_unique<Messages::ScopedMessagePoster>(*this);
    for (const Messages::PostedMessage& m : Messages::DefaultQueue().TakeAll())
        (void)PostLocked(m);
}

bool tQtMessagePoster::event(QEvent* event)
{
    if (event->type() != kPostedMessage)
        return QObject::event(event);
    const auto* posted = static_cast<tEvent*>(event);
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        const auto it = m_generation.find(posted->message.receiver);
        if (it != m_generation.end() && it->second != posted->generation)
            return true;   // the receiver was discarded after this was posted
    }
    // Called with m_lock released, since the handler may post or discard itself and std::mutex
    // can't be locked twice by one thread.
    posted->message.receiver->HandleMessage(posted->message.message, posted->message.wParam, posted->message.lParam);
    return true;
}
