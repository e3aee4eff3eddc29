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
using Clock = std::chrono::steady_clock;

TEST(IdleWindow, NoFramesWhileNothingHappens) {
    test::AppFixture f;
    test::write_note_file(f.workspace() / "a.md", "Alpha", "alpha\n");
    f.write_settings();

    std::atomic<int> frames{0};
    std::atomic<Clock::rep> last_frame{0};
    AppWindowHooks hooks;
    hooks.after_each_frame = [&](App&) {
        last_frame = Clock::now().time_since_epoch().count();
        ++frames;
    };
    // The window's first frames (fonts, input settling) come first; how long
    // they take depends on the machine's load. Once a second has passed
    // without a frame, the next two seconds are counted.
    int at_quiet = -1, after_period = -1;
    std::jthread watcher([&] {
        const auto give_up = Clock::now() + 20s;
        while (Clock::now() < give_up) {
            std::this_thread::sleep_for(100ms);
            const Clock::time_point last{Clock::duration(last_frame.load())};
            if (frames > 0 && Clock::now() - last >= 1s) {
                at_quiet = frames;
                std::this_thread::sleep_for(2s);
                after_period = frames;
                break;
            }
        }
        request_close();
    });
    StartupArgs args;
    args.workspace_override = f.workspace().string();
    auto ran = run_app_window(args, hooks);
    watcher.join();
    ASSERT_TRUE(ran.has_value()) << ran.error();
    ASSERT_GE(at_quiet, 1) << "the window never went quiet: " << frames << " frames";
    EXPECT_EQ(after_period, at_quiet);
}

}  // namespace
}  // namespace bw
