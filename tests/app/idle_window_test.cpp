// Idle costs nothing: with the real window and runner, no input, no toast,
// no dirty note and no job, no frame is drawn over a period.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/app_window.h"
#include "app/runner.h"
#include "app_fixture.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

TEST(IdleWindow, NoFramesWhileNothingHappens) {
    test::AppFixture f;
    test::write_note_file(f.workspace() / "a.md", "Alpha", "alpha\n");
    f.write_settings();

    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> frames;
    std::atomic<bool> started{false};
    AppWindowHooks hooks;
    hooks.after_each_frame = [&](App&) {
        frames.push_back(Clock::now());
        started = true;
    };
    // The window's own first frames settle within the first second; the
    // period measured is the two seconds after it.
    std::jthread closer([&](std::stop_token) {
        while (!started) std::this_thread::yield();
        std::this_thread::sleep_for(3s);
        request_close();
    });
    StartupArgs args;
    args.workspace_override = f.workspace().string();
    auto ran = run_app_window(args, hooks);
    ASSERT_TRUE(ran.has_value()) << ran.error();
    ASSERT_FALSE(frames.empty());
    const auto quiet_from = frames.front() + 1s;
    const auto quiet_to = frames.front() + 3s - 100ms;
    int during = 0;
    for (auto t : frames) during += t >= quiet_from && t < quiet_to;
    EXPECT_EQ(during, 0) << frames.size() << " frames in all";
}

}  // namespace
}  // namespace bw
