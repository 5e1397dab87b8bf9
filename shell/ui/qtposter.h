#pragma once

// Posted window messages through the Qt event loop: any thread posts, the
// main thread delivers in posting order. Messages of a receiver that was
// discarded are dropped on delivery.

#include <QEvent>
#include <QObject>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/messages.h"

class tQtMessagePoster final : public QObject, public Messages::IMessagePoster {
public:
    tQtMessagePoster();
    ~tQtMessagePoster() override;

    bool Post(Messages::IMessageReceiver* receiver, unsigned message, std::intptr_t wParam,
              std::intptr_t lParam) override;
    void Discard(Messages::IMessageReceiver* receiver) override;

    // Makes this the process-wide poster (until destroyed) and moves what
    // waits in the default queue over, oldest first, ahead of anything new.
    void Install();

protected:
    bool event(QEvent* event) override;

private:
    struct tEvent;
    bool PostLocked(const Messages::PostedMessage& message);

    std::mutex m_lock;
    std::unordered_map<Messages::IMessageReceiver*, std::uint64_t> m_generation;
    std::unique_ptr<Messages::ScopedMessagePoster> m_installed;
};
