// A burst of keys typed into a 4 MiB note in split view, the program told to
// close right after the last one: every key reaches the file, and the frames
// that hand the queued keys on at close leave the viewer alone (the keys are
// not parsed for a viewer nobody sees any more). The real window under Xvfb,
// keys from xdotool; the driver waits on what the frames report, never on
// time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include "app/app_fixture.h"
#include "app/app_window.h"
#include "app/runner.h"
#include "imgui_internal.h"
#include "platform/programs.h"
#include "support/run_tool.h"
#include "ui/note_view/note_view_state.h"

namespace bw::test {
namespace {

using namespace std::chrono_literals;

struct Seen {
    bool ready = false;                 // note open, editor holding the keyboard, viewer current
    std::uint64_t view_revision = 0;    // the viewer's blocks, when the close began
    int closing_frames = 0;
    bool viewer_changed_at_close = false;
};

std::mutex mutex;
std::condition_variable changed;
Seen seen;

std::string xdotool(std::vector<std::string> args) {
    auto exe = find_program("xdotool", system_program_folders());
    if (!exe) return {};
    args.insert(args.begin(), exe->string());
    return run_tool(std::move(args));
}

// Every kind of block, ASCII only (so characters are bytes), near 4 MiB.
std::string long_body() {
    std::string out;
    // Just under the largest note the program edits (a longer file opens read-only).
    for (int i = 0; out.size() < (4u << 20) - (4u << 10); ++i) {
        const std::string n = std::to_string(i);
        out += "## Section " + n + "\n\nThe keeper counts **gulls** and *terns* at dawn " + n + ".\n\n";
        out += "- [ ] mend the net " + n + "\n  - nested\n- [x] paint the door\n\n";
        out += "| Name | Count |\n|:-----|------:|\n| gull | " + n + " |\n\n";
        out += "```\ncode " + n + "\n```\n\n> quoted " + n + "\n\n---\n\n";
    }
    return out;
}

TEST(SplitViewClose, EveryKeyOfABurstInALongNoteReachesTheFileWithoutViewerWork) {
    if (!find_program("xdotool", system_program_folders())) GTEST_SKIP() << "xdotool is not installed";
    AppFixture fx;
    const std::string body = long_body();
    write_note_file(fx.workspace() / "long.md", "Long", body);
    fx.write_settings([](Config& c) {
        c.pane = Pane::Split;
        c.last_open = "long.md";
    });
    // A paragraph line in the middle.
    const std::size_t caret = body.find("The keeper", body.size() / 2) + 4;
    std::string typed;
    for (int i = 0; typed.size() < 100; ++i) typed += std::string("harbor ") + char('a' + i % 26);
    typed.resize(100);
    {
        std::lock_guard lock(mutex);
        seen = Seen{};
    }

    bool caret_placed = false;
    AppWindowHooks hooks;
    hooks.before_each_frame = [&](App& app) {
        if (caret_placed || !app.current_note || !app.note_view_shown) return;
        app.pending_selection = std::pair{caret, caret};
        caret_placed = true;
    };
    hooks.after_each_frame = [&](App& app) {
        if (!app.note_view) return;
        NoteViewState& s = *app.note_view;
        std::lock_guard lock(mutex);
        const bool keyboard = GImGui->ActiveId != 0 && GImGui->ActiveIdWindow &&
                              std::string_view(GImGui->ActiveIdWindow->Name).find("bw-editor-pane") != std::string_view::npos;
        if (!app.closing) {
            seen.view_revision = s.view_revision;
            seen.ready = seen.ready || (caret_placed && keyboard && viewer_blocks_current(s) && !s.parse->blocks.empty());
        } else {
            ++seen.closing_frames;
            seen.viewer_changed_at_close = seen.viewer_changed_at_close || s.view_revision != seen.view_revision;
        }
        changed.notify_all();
    };

    std::string failure;
    std::thread driver([&] {
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, 120s, [] { return seen.ready; })) {
            failure = "the long note never showed in both panes with the editor holding the keyboard";
            lock.unlock();
            request_close();
            return;
        }
        lock.unlock();
        xdotool({"type", "--delay", "0", typed});
        std::raise(SIGTERM);
    });
    StartupArgs args;
    args.workspace_override = fx.workspace().string();
    auto r = run_app_window(args, hooks);
    driver.join();
    ASSERT_TRUE(r.has_value()) << r.error();
    ASSERT_EQ(failure, "");

    const std::string saved = read_file(fx.workspace() / "long.md");
    std::string expected = body;
    expected.insert(caret, typed);
    EXPECT_NE(saved.find(expected), std::string::npos) << "the file has " << saved.size() << " bytes, expected "
                                                        << expected.size() << " of body";
    std::lock_guard lock(mutex);
    EXPECT_FALSE(seen.viewer_changed_at_close);
}

}  // namespace
}  // namespace bw::test
