#include "app/repaint_schedule.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace bw {
namespace {

using Clock = RepaintSchedule::Clock;
using std::chrono::milliseconds;

TEST(RepaintSchedule, EarliestRequestDecidesTheWait) {
    struct Case {
        const char* name;
        std::vector<int> requests_ms;  // relative to t0, in request order
        std::optional<int> wait_ms;    // at t0; nullopt = sleep until an event
    };
    const Case cases[] = {
        {"nothing asked", {}, std::nullopt},
        {"one request", {80}, 80},
        {"earlier one replaces", {100, 80}, 80},
        {"later one is ignored", {80, 100}, 80},
        {"due now", {80, 0}, 0},
        {"overdue", {-30}, 0},
    };
    const Clock::time_point t0 = Clock::now();
    for (const Case& c : cases) {
        RepaintSchedule s;
        for (int ms : c.requests_ms) s.request_at(t0 + milliseconds(ms));
        auto wait = s.wait_time(t0);
        ASSERT_EQ(wait.has_value(), c.wait_ms.has_value()) << c.name;
        if (wait) {
            EXPECT_EQ(*wait, milliseconds(*c.wait_ms)) << c.name;
        }
    }
}

TEST(RepaintSchedule, RequestSaysWhenASleepingLoopMustWake) {
    const Clock::time_point t0 = Clock::now();
    RepaintSchedule s;
    EXPECT_TRUE(s.request_at(t0 + milliseconds(100)));   // nothing pending before
    EXPECT_FALSE(s.request_at(t0 + milliseconds(150)));  // the loop already wakes earlier
    EXPECT_FALSE(s.request_at(t0 + milliseconds(100)));
    EXPECT_TRUE(s.request_at(t0 + milliseconds(20)));
}

TEST(RepaintSchedule, FrameServesDueRequestsAndKeepsLaterOnes) {
    const Clock::time_point t0 = Clock::now();
    RepaintSchedule s;
    s.request_at(t0 + milliseconds(100));
    s.start_frame(t0 + milliseconds(40));  // a frame for some input: the request stays
    EXPECT_EQ(s.wait_time(t0 + milliseconds(40)), milliseconds(60));
    s.start_frame(t0 + milliseconds(100));  // the requested frame
    EXPECT_EQ(s.wait_time(t0 + milliseconds(100)), std::nullopt);
    // A request made while the frame runs asks for the next one.
    s.request_at(t0 + milliseconds(100));
    EXPECT_EQ(s.wait_time(t0 + milliseconds(101)), Clock::duration::zero());
}

// A wake-up asked for later (autosave after a pause in typing) must survive
// an earlier request being served first (the extra frame after input, a
// worker's reply); otherwise the loop sleeps past it until the next event.
TEST(RepaintSchedule, LaterRequestOutlivesAnEarlierOneServedFirst) {
    const Clock::time_point t0 = Clock::now();
    RepaintSchedule s;
    s.request_at(t0 + milliseconds(1200));
    EXPECT_TRUE(s.request_at(t0));
    s.start_frame(t0 + milliseconds(5));
    EXPECT_EQ(s.wait_time(t0 + milliseconds(5)), milliseconds(1195));
    s.start_frame(t0 + milliseconds(1200));
    EXPECT_EQ(s.wait_time(t0 + milliseconds(1200)), std::nullopt);
}

// A worker that asks for a repaint with every message it sends can pile up
// far more immediate requests than the schedule keeps between two frames.
// The pending autosave wake-up must survive that, and so must the latest
// request of a long series: a merged request is served late, never dropped.
TEST(RepaintSchedule, RequestsBeyondTheLimitAreMergedNotLost) {
    struct Case {
        const char* name;
        int later_ms;             // asked for first
        int flood;                // then this many requests …
        Clock::duration spacing;  // … at t0, t0 + spacing, t0 + 2 spacing, …
        int frame_ms;             // a frame served everything due by then
        int wait_ms;              // and the loop may then sleep this long
    };
    constexpr int LOTS = 3 * int(RepaintSchedule::MAX_PENDING);
    const Case cases[] = {
        {"immediate flood before an autosave", 1200, LOTS, std::chrono::nanoseconds(1), 1, 1199},
        {"spaced series past the limit", 5000, LOTS, milliseconds(1), LOTS, 5000 - LOTS},
        {"last of a long series", 100, LOTS, milliseconds(1), LOTS - 2, 1},
        {"first of a long series stays on time", 1200, LOTS, milliseconds(1), -1, 1},
    };
    const Clock::time_point t0 = Clock::now();
    for (const Case& c : cases) {
        RepaintSchedule s;
        s.request_at(t0 + milliseconds(c.later_ms));
        for (int i = 0; i < c.flood; ++i) s.request_at(t0 + i * c.spacing);
        s.start_frame(t0 + milliseconds(c.frame_ms));
        EXPECT_EQ(s.wait_time(t0 + milliseconds(c.frame_ms)), milliseconds(c.wait_ms)) << c.name;
    }
}

TEST(RepaintSchedule, RequestsFromManyThreadsKeepTheEarliest) {
    const Clock::time_point t0 = Clock::now();
    RepaintSchedule s;
    constexpr int THREADS = 4, PER_THREAD = 2000;
    std::vector<std::thread> threads;
    std::atomic<int> wake_ups{0};
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            // Thread t asks for t0 + (t + 1) ms … t0 + (t + 1 + PER_THREAD) ms in
            // descending order, so the earliest overall is thread 0's last one.
            for (int i = PER_THREAD; i >= 0; --i)
                if (s.request_at(t0 + milliseconds(t + 1 + i))) ++wake_ups;
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(s.wait_time(t0), milliseconds(1));
    EXPECT_GE(wake_ups.load(), 1);
}

}  // namespace
}  // namespace bw
