/*
 * Tests the queue that carries messages from any thread to receivers, which handle them when
 * Deliver() is called. Small receivers provoke the awkward cases: one posts again while it handles
 * a message, another discards a fellow receiver in the middle of a delivery. The queue refers to
 * receivers by pointer, so a receiver that goes away has to be discarded first.
 * ScopedMessagePoster redirects PostMessage() to a queue of the test's choice.
 */
#include "platform/messages.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace Messages;

namespace {

constexpr unsigned kTestMessage = 1280;

class Recorder : public IMessageReceiver {
public:
    struct Got { unsigned message; std::intptr_t w; std::intptr_t l; };
    std::vector<Got> got;
    void HandleMessage(unsigned message, std::intptr_t w, std::intptr_t l) override { got.push_back({message, w, l}); }
};

// Posts to itself on every message: the queue must not deliver forever.
class Echo : public IMessageReceiver {
public:
    explicit Echo(MessageQueue& queue) : m_queue(queue) {}
    int handled = 0;
    void HandleMessage(unsigned message, std::intptr_t w, std::intptr_t l) override
    {
        // The new message carries w + 1, so a test can tell it from the one that caused it.
        ++handled;
        (void)m_queue.Post(this, message, w + 1, l);
    }
private:
    MessageQueue& m_queue;
};

// Destroys another window while handling a message.
class Closer : public IMessageReceiver {
public:
    Closer(MessageQueue& queue, IMessageReceiver& victim) : m_queue(queue), m_victim(victim) {}
    void HandleMessage(unsigned, std::intptr_t, std::intptr_t) override { m_queue.Discard(&m_victim); }
private:
    MessageQueue& m_queue;
    IMessageReceiver& m_victim;
};

}  // namespace

TEST(MessageQueue, DeliversInPostingOrderWithParameters)
{
    MessageQueue queue;
    Recorder a, b;
    EXPECT_TRUE(queue.Post(&a, kTestMessage, 1, -2));
    EXPECT_TRUE(queue.Post(&b, kTestMessage + 1, 3, 4));
    EXPECT_TRUE(queue.Post(&a, kTestMessage, 5, 6));
    // A null receiver is refused at once and adds nothing to the count of three below.
    EXPECT_FALSE(queue.Post(nullptr, kTestMessage, 0, 0));
    EXPECT_EQ(queue.Pending(), 3u);
    EXPECT_EQ(queue.Deliver(), 3u);
    ASSERT_EQ(a.got.size(), 2u);
    EXPECT_EQ(a.got[0].w, 1);
    EXPECT_EQ(a.got[0].l, -2);
    EXPECT_EQ(a.got[1].w, 5);
    ASSERT_EQ(b.got.size(), 1u);
    EXPECT_EQ(b.got[0].message, kTestMessage + 1);
    EXPECT_EQ(queue.Pending(), 0u);
}

TEST(MessageQueue, MessagesPostedWhileDeliveringWaitForNextRound)
{
    MessageQueue queue;
    Echo echo(queue);
    (void)queue.Post(&echo, kTestMessage, 0, 0);
    // Delivers the one message that was waiting at the start. The echo posted meanwhile stays
    // pending.
    EXPECT_EQ(queue.Deliver(), 1u);
    EXPECT_EQ(echo.handled, 1);
    EXPECT_EQ(queue.Pending(), 1u);
    // Takes the waiting messages out without calling their receivers, which would make Echo post
    // yet another.
    const auto rest = queue.TakeAll();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].wParam, 1);
}

TEST(MessageQueue, DiscardedReceiverGetsNothingEvenMidDelivery)
{
    MessageQueue queue;
    Recorder victim, other;
    Closer closer(queue, victim);
    (void)queue.Post(&victim, kTestMessage, 1, 0);
    (void)queue.Post(&closer, kTestMessage, 0, 0);
    (void)queue.Post(&victim, kTestMessage, 2, 0);
    (void)queue.Post(&other, kTestMessage, 3, 0);
    // Four were posted, but handling the second discards the victim's later one, so three are
    // delivered: the victim's first, the closer's and the other's.
    EXPECT_EQ(queue.Deliver(), 3u);
    ASSERT_EQ(victim.got.size(), 1u);
    EXPECT_EQ(victim.got[0].w, 1);
    ASSERT_EQ(other.got.size(), 1u);
}

TEST(MessageQueue, PostsFromManyThreadsAllArriveInEachThreadsOrder)
{
    MessageQueue queue;
    Recorder r;
    constexpr int kThreads = 4, kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&queue, &r, t] {
            // The parameters carry the thread's number and a running count, from which the order
            // is checked below.
            for (int i = 0; i < kEach; ++i)
                (void)queue.Post(&r, kTestMessage, t, i);
        });
    for (auto& t : threads)
        t.join();
    // Delivery starts after the threads have ended, so the Recorder's list is touched by this
    // thread alone.
    EXPECT_EQ(queue.Deliver(), static_cast<std::size_t>(kThreads * kEach));
    // Starting at -1 makes 0 the first count expected of each thread. Messages of different
    // threads may mix freely.
    std::vector<std::intptr_t> last(kThreads, -1);
    for (const auto& g : r.got) {
        EXPECT_EQ(g.l, last[static_cast<std::size_t>(g.w)] + 1);
        last[static_cast<std::size_t>(g.w)] = g.l;
    }
}

TEST(MessageQueue, ScopedPosterReceivesPostMessage)
{
    MessageQueue queue;
    Recorder r;
    {
        ScopedMessagePoster scope(queue);
        EXPECT_TRUE(PostMessage(&r, kTestMessage, 9));
    }
    // Leaving the scope restores the default poster, while the message stays in the local queue.
    EXPECT_EQ(&Poster(), &DefaultQueue());
    const auto all = queue.TakeAll();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].receiver, &r);
    EXPECT_EQ(all[0].wParam, 9);
    // PostMessage() was called without a last parameter, which then arrives as 0.
    EXPECT_EQ(all[0].lParam, 0);
}
