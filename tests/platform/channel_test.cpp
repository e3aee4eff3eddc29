#include "platform/channel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace bw;

TEST(Channel, DeliversInOrderThenClosesWhenSendersAreGone) {
    auto [tx, rx] = make_channel<std::string>();
    EXPECT_EQ(rx.try_recv().status, RecvStatus::Empty);
    {
        Sender<std::string> worker = std::move(tx);
        Sender<std::string> copy = worker;
        EXPECT_TRUE(worker.send("a"));
        EXPECT_TRUE(copy.send("b"));
    }
    auto first = rx.try_recv();
    ASSERT_EQ(first.status, RecvStatus::Value);
    EXPECT_EQ(*first.value, "a");
    EXPECT_EQ(*rx.try_recv().value, "b");
    EXPECT_EQ(rx.try_recv().status, RecvStatus::Closed);
}

TEST(Channel, SendFailsOnceTheReceiverIsGone) {
    auto [tx, rx] = make_channel<int>();
    { auto gone = std::move(rx); }
    EXPECT_FALSE(tx.send(1));
}

TEST(Channel, BlockingReceiveWaitsForAnotherThread) {
    auto [tx, rx] = make_channel<int>();
    std::thread worker([tx = std::move(tx)]() mutable {
        for (int i = 0; i < 100; ++i) tx.send(i);
    });
    int sum = 0;
    for (;;) {
        auto got = rx.recv();
        if (got.status == RecvStatus::Closed) break;
        sum += *got.value;
    }
    worker.join();
    EXPECT_EQ(sum, 4950);
}

// Several workers at once: every value arrives, each worker's values in its
// order, and Closed comes only after the last value of the last worker.
TEST(Channel, ConcurrentSendersLoseNothingAndCloseAfterTheLast) {
    constexpr int SENDERS = 4, PER_SENDER = 3000;
    auto [tx, rx] = make_channel<std::pair<int, int>>();
    std::vector<std::thread> workers;
    for (int w = 0; w < SENDERS; ++w)
        workers.emplace_back([w, sender = tx]() mutable {
            for (int i = 0; i < PER_SENDER; ++i) sender.send({w, i});
        });
    tx.close();
    std::vector<int> next(SENDERS, 0);
    int received = 0;
    for (;;) {
        auto got = rx.try_recv();
        if (got.status == RecvStatus::Empty) got = rx.recv();
        if (got.status == RecvStatus::Closed) break;
        ASSERT_EQ(got.status, RecvStatus::Value);
        auto [w, i] = *got.value;
        ASSERT_EQ(i, next[w]) << "worker " << w << " out of order";
        ++next[w];
        ++received;
    }
    for (auto& t : workers) t.join();
    EXPECT_EQ(received, SENDERS * PER_SENDER);
    EXPECT_EQ(rx.try_recv().status, RecvStatus::Closed);
}

// A queue of tasks where a task carries a sender of the same queue (to post
// its follow-up): dropping the receiver with such a task still queued must
// neither deadlock nor keep the channel open.
TEST(Channel, DroppingTheReceiverReleasesQueuedValuesThatHoldASender) {
    using Task = std::function<void()>;
    auto [tx, rx] = make_channel<Task>();
    ASSERT_TRUE(tx.send([follow_up = tx] {}));
    { auto gone = std::move(rx); }
    EXPECT_FALSE(tx.send([] {}));
}
