// Idle costs nothing: with the real window and runner, no input, no toast,
// no dirty note and no job, no frame is drawn over a period.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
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

    std::atomic<int> frames{0};
    std::mutex mutex;
    std::condition_variable quiet;
    std::optional<int> at_quiet;  // frames drawn when the window first had nothing scheduled
    AppWindowHooks hooks;
    hooks.after_each_frame = [&](App&) { ++frames; };
    // The window's first frames (fonts, input settling) take as long as the
    // machine's load makes them; the count starts once the window itself has
    // nothing left to do: no repaint asked for, no font rebuild wanted, no
    // autosave or job waiting.
    hooks.on_idle = [&](App&) {
        std::lock_guard lock(mutex);
        if (!at_quiet) {
            at_quiet = frames.load();
            quiet.notify_all();
        }
    };
    int after_period = -1;
    std::optional<int> quiet_count;
    std::jthread watcher([&] {
        {
            std::unique_lock lock(mutex);
            quiet.wait_for(lock, 60s, [&] { return at_quiet.has_value(); });
            quiet_count = at_quiet;
        }
        if (quiet_count) {
            // The measured period: a window that repaints on its own draws
            // frames in it.
            std::this_thread::sleep_for(2s);
            after_period = frames;
        }
        request_close();
    });
    StartupArgs args;
    args.workspace_override = f.workspace().string();
    auto ran = run_app_window(args, hooks);
    watcher.join();
    ASSERT_TRUE(ran.has_value()) << ran.error();
    ASSERT_TRUE(quiet_count.has_value()) << "the window never went quiet: " << frames << " frames";
    EXPECT_EQ(after_period, *quiet_count);
}

}  // namespace
}  // namespace bw
