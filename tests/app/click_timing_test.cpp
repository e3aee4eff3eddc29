// Two presses are a double-click by their own times: the server's where both
// have one, else when they arrived; near enough, and within the time.
#include "app/click_timing.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(ClickTiming, SecondsBetweenTwoClicks) {
    struct Case {
        const char* name;
        // A stamp holds the arrival time in seconds, then the server's time in milliseconds, or
        // none.
        ClickStamp earlier, later;
        double seconds;
    };
    // The rows with two server times have equal arrivals, so using arrival there would give 0 and
    // fail. Across the wrap the difference must be taken in 32 bits unsigned: 256 ms up to the
    // wrap plus 100 after it is 0.356 s.
    const Case cases[] = {
        {"the server's times go before arrival", {10.0, 5000}, {10.0, 6200}, 1.2},
        {"arrival where one has no server time", {10.0, 5000}, {10.25, std::nullopt}, 0.25},
        {"arrival where neither has", {3.0, std::nullopt}, {3.5, std::nullopt}, 0.5},
        {"the server's clock wrapped", {1.0, 0xFFFFFF00u}, {1.0, 0x64u}, 0.356},
    };
    for (const Case& c : cases) EXPECT_NEAR(seconds_between(c.earlier, c.later), c.seconds, 1e-9) << c.name;
}

TEST(ClickTiming, NextClickCount) {
    const LastClick single{ClickStamp{0.0, 1000}, 100.0f, 100.0f, 1};
    struct Case {
        const char* name;
        LastClick last;
        ClickStamp now;
        float x, y;
        std::optional<int> count;
    };
    // The limit itself is excluded: 1400 - 1000 is 0.4 s and counts on to 2, while 1500 - 1000 is
    // exactly 0.5 s and starts again at 1. A last press with count 0 gives 1 even when near and in
    // time. Without a last stamp there is no count at all.
    const Case cases[] = {
        {"within the time", single, {5.0, 1400}, 100.0f, 101.0f, 2},
        {"a slow frame between them does not matter", single, {9.0, 1100}, 100.0f, 100.0f, 2},
        {"past the time, taken at once", single, {0.01, 1600}, 100.0f, 100.0f, 1},
        {"exactly the time is past it", single, {0.0, 1500}, 100.0f, 100.0f, 1},
        {"too far away", single, {0.0, 1100}, 120.0f, 100.0f, 1},
        {"a third click", LastClick{ClickStamp{0.0, 1000}, 100.0f, 100.0f, 2}, {0.0, 1200}, 100.0f, 100.0f, 3},
        {"the first press ever", LastClick{ClickStamp{0.0, 1000}, 0.0f, 0.0f, 0}, {0.0, 1001}, 0.0f, 0.0f, 1},
        {"the last press had no stamp", LastClick{std::nullopt, 100.0f, 100.0f, 1}, {0.0, 1100}, 100.0f, 100.0f,
         std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(next_click_count(c.last, c.now, c.x, c.y, 0.5, 6.0f), c.count) << c.name;
}

}  // namespace
}  // namespace bw
