#include "platform/channel.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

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
