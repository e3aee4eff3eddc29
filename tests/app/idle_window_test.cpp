// Idle costs nothing: with the real window and runner, no input, no toast,
// no dirty note and no job, no frame is drawn over a period; and a toast
// draws frames only when it appears, while it fades and when it goes.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/app_window.h"
#include "app/dispatch.h"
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

// Ctrl+S over an open note: "Saved" shows for 3 s and fades over the last
// half second. Its first frame draws it, ImGui may take a few frames to size
// it, and then the window sleeps until the fade starts, draws the fade and
// one frame more that takes the toast away, and goes quiet.
TEST(IdleWindow, AToastDrawsFramesOnlyWhenItChanges) {
    test::AppFixture f;
    test::write_note_file(f.workspace() / "a.md", "Alpha", "alpha\n");
    f.write_settings();

    std::mutex mutex;
    std::condition_variable quiet;
    int idles = 0;
    std::atomic<bool> save{false};
    std::vector<Instant> frame_starts;  // GUI thread only
    std::optional<Instant> set_at;      // the toast's, seen by the frame after it was set
    AppWindowHooks hooks;
    hooks.before_each_frame = [&](App& app) {
        frame_starts.push_back(app.now());
        if (save.exchange(false) && app.current_note) {
            app.dirty = true;
            app.last_edit = app.now();
            app.actions.push_back(act::Save{});
        }
    };
    hooks.after_each_frame = [&](App& app) {
        if (!set_at && app.status && app.status->text == "Saved") set_at = app.status->set_at;
    };
    hooks.on_idle = [&](App&) {
        std::lock_guard lock(mutex);
        ++idles;
        quiet.notify_all();
    };
    bool toast_went = false;
    std::jthread watcher([&] {
        std::unique_lock lock(mutex);
        // Quiet after the start: press Ctrl+S, as it were, and wait for the
        // window to be quiet again, which it is only once the toast is gone.
        if (quiet.wait_for(lock, 60s, [&] { return idles >= 1; })) {
            save = true;
            request_repaint();
            toast_went = quiet.wait_for(lock, 60s, [&] { return idles >= 2; });
        }
        lock.unlock();
        request_close();
    });
    StartupArgs args;
    args.workspace_override = f.workspace().string();
    args.start_file = (f.workspace() / "a.md").string();
    auto ran = run_app_window(args, hooks);
    watcher.join();
    ASSERT_TRUE(ran.has_value()) << ran.error();
    ASSERT_TRUE(set_at) << "no \"Saved\" toast";
    EXPECT_TRUE(toast_went) << "the window stayed awake after the toast";

    int still = 0, fading = 0, after = 0;
    for (const Instant start : frame_starts) {
        if (start < *set_at) continue;
        const auto age = start - *set_at;
        if (age < STATUS_DURATION - 500ms) ++still;
        else if (age <= STATUS_DURATION) ++fading;
        else ++after;
    }
    // The frame that draws it, and ImGui sizing the toast's window (and
    // baking a glyph the frame found missing): at once, never again before
    // the fade. A window that repaints the toast every 100 ms draws some 25.
    EXPECT_GE(still, 1);
    EXPECT_LE(still, 1 + MAX_SETTLING_FRAMES + 2);
    EXPECT_GE(fading, 1);
    EXPECT_LE(fading, 6);  // every 100 ms over half a second, the first at its start
    EXPECT_GE(after, 1);   // the one that takes it away
    EXPECT_LE(after, 1 + MAX_SETTLING_FRAMES);
}

}  // namespace
}  // namespace bw
