// The first keys typed into a note just opened in split view are drawn
// without a pause: no font atlas is built for them (the unsaved mark beside
// the title is the first thing drawn once the note is edited) and the viewer
// keeps the heights it measured, laying out only the blocks in view. The
// real window under Xvfb, keys from xdotool; the driver waits on what the
// frames report, never on time.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/app_fixture.h"
#include "app/app_window.h"
#include "app/runner.h"
#include "fonts/install/font_bank.h"
#include "imgui_internal.h"
#include <GLFW/glfw3.h>
#include "platform/programs.h"
#include "support/run_tool.h"
#include "ui/note_view/note_view_state.h"

namespace bw::test {
namespace {

using namespace std::chrono_literals;

constexpr int KEYS = 10;

std::string xdotool(std::vector<std::string> args) {
    auto exe = find_program("xdotool", system_program_folders());
    if (!exe) return {};
    args.insert(args.begin(), exe->string());
    return run_tool(std::move(args));
}

// Headings of three levels, paragraphs, lists, code and a table: the viewer
// draws them at several sizes, all of which must keep their measure.
std::string long_body(std::size_t bytes) {
    std::string out;
    for (int i = 0; out.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        out += "## Section " + n + "\n\nThe keeper counts **gulls** and *terns* at dawn " + n + ".\n\n";
        out += "### Detail " + n + "\n\n- mend the net\n- paint the door\n\n";
        out += "```\ncode " + n + "\n```\n\n| Name | Count |\n|:-----|------:|\n| gull | " + n + " |\n\n";
    }
    return out;
}

struct Seen {
    bool ready = false;  // note open, editor holding the keyboard, viewer drawn
    bool idle = false;   // asleep after the last frame
    std::size_t base = 0;  // the editor's bytes when ready
    std::size_t editor = 0, viewer = 0;
    int rebuilds_at_ready = -1, metrics_at_ready = -1;
    int rebuilds = -1, metrics = -1;
    // Frames after the first key that laid out more than a screenful of
    // blocks, and the most blocks one of them laid out.
    int relayout_frames = 0;
    std::size_t most_drawn = 0;
    std::size_t blocks = 0;
};

TEST(FirstKeys, TypingIntoANoteJustOpenedRebuildsNoFontsAndLaysOutOnlyWhatIsInView) {
    if (!find_program("xdotool", system_program_folders())) GTEST_SKIP() << "xdotool is not installed";
    struct Case {
        const char* name;
        std::size_t bytes;
        float font_size;
    };
    const Case cases[] = {
        {"long note, default sizes", 1u << 20, 14.0f},
        {"shorter note, larger text", 64u << 10, 17.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppFixture fx;
        const std::string body = long_body(c.bytes);
        write_note_file(fx.workspace() / "long.md", "Long", body);
        fx.write_settings([&](Config& config) {
            config.pane = Pane::Split;
            config.font_size = c.font_size;
            config.last_open = "long.md";
        });
        const std::size_t caret = body.find("The keeper", body.size() / 2) + 4;

        std::mutex mutex;
        std::condition_variable changed;
        Seen seen;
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
            const FontBank& bank = font_bank(ImGui::GetCurrentContext());
            std::lock_guard lock(mutex);
            seen.editor = text_editor_bytes(s.editor);
            seen.viewer = viewer_blocks_current(s) ? seen.editor : 0;
            seen.rebuilds = bank.rebuild_count();
            seen.metrics = bank.metrics_generation();
            seen.idle = false;
            const bool keyboard = GImGui->ActiveId != 0 && GImGui->ActiveIdWindow &&
                                  std::string_view(GImGui->ActiveIdWindow->Name).find("bw-editor-pane") !=
                                      std::string_view::npos;
            if (!seen.ready) {
                if (caret_placed && keyboard && viewer_blocks_current(s) && !s.parse->blocks.empty() &&
                    s.view_cache.drawn > 0) {
                    seen.ready = true;
                    seen.base = seen.editor;
                }
            } else if (seen.editor > seen.base) {
                seen.blocks = s.parse->blocks.size();
                seen.most_drawn = std::max(seen.most_drawn, s.view_cache.drawn);
                if (s.view_cache.drawn > 100) ++seen.relayout_frames;
            }
            changed.notify_all();
        };
        hooks.on_idle = [&](App&) {
            std::lock_guard lock(mutex);
            seen.idle = true;
            if (seen.ready && seen.rebuilds_at_ready < 0 && seen.editor == seen.base) {
                seen.rebuilds_at_ready = seen.rebuilds;
                seen.metrics_at_ready = seen.metrics;
            }
            changed.notify_all();
        };

        std::string failure;
        std::thread driver([&] {
            std::unique_lock lock(mutex);
            // Settled: the note drawn in both panes, and nothing more to do.
            if (!changed.wait_for(lock, 120s, [&] { return seen.rebuilds_at_ready >= 0 && seen.idle; })) {
                failure = "the note never showed in both panes with the editor holding the keyboard";
                lock.unlock();
                request_close();
                return;
            }
            lock.unlock();
            xdotool({"search", "--sync", "--pid", std::to_string(getpid()), "--name", "^BrindleWick$", "windowfocus",
                     "--sync"});
            // A typist's pace, not a synchronisation: what follows waits on the frames.
            xdotool({"type", "--delay", "40", std::string(KEYS, 'x')});
            lock.lock();
            if (!changed.wait_for(lock, 60s, [&] {
                    return seen.idle && seen.editor >= seen.base + KEYS && seen.viewer >= seen.base + KEYS;
                }))
                failure = "the keys were never shown in both panes";
            lock.unlock();
            request_close();
        });
        StartupArgs args;
        args.workspace_override = fx.workspace().string();
        auto r = run_app_window(args, hooks);
        driver.join();
        ASSERT_TRUE(r.has_value()) << r.error();
        ASSERT_EQ(failure, "");

        std::lock_guard lock(mutex);
        EXPECT_EQ(seen.rebuilds, seen.rebuilds_at_ready) << "the font atlas was built again for the first keys";
        EXPECT_EQ(seen.metrics, seen.metrics_at_ready) << "the fonts measure differently after the first keys";
        EXPECT_EQ(seen.relayout_frames, 0) << "a frame laid out " << seen.most_drawn << " of the " << seen.blocks
                                           << " blocks again while the first keys were typed";
    }
}


// Switching between the three layouts, the first time to each included,
// draws with the fonts already baked (an atlas build pauses the window and
// gives every laid-out paragraph a new measure) and lays out only what is in
// view at the viewer's new width. Between the switches the viewer scrolls to
// Arabic text further down, whose shaped glyphs are baked then: that build
// must not give the sizes of the layout not shown away. The keys go through
// ImGui's input queue as the window's key callbacks put them there.
TEST(ViewSwitch, EverySwitchBuildsNoFontsAndLaysOutOnlyWhatIsInView) {
    AppFixture fx;
    std::string body = long_body(256u << 10);
    for (int i = 0; i < 200; ++i) body += "هذه ملاحظة قصيرة عن الاجتماع " + std::to_string(i) + ".\n\n";
    write_note_file(fx.workspace() / "long.md", "Long", body);
    fx.write_settings([&](Config& config) {
        config.pane = Pane::Split;
        config.last_open = "long.md";
    });
    struct Step {
        const char* name;
        ImGuiKey key;  // ImGuiKey_None: scroll the viewer to the end
        bool shift;
        Pane pane;
    };
    const Step steps[] = {
        {"Ctrl+P", ImGuiKey_P, false, Pane::Preview}, {"scroll", ImGuiKey_None, false, Pane::Preview},
        {"Ctrl+E", ImGuiKey_E, false, Pane::Edit},    {"Ctrl+Shift+P", ImGuiKey_P, true, Pane::Split},
        {"Ctrl+P", ImGuiKey_P, false, Pane::Preview}, {"Ctrl+E", ImGuiKey_E, false, Pane::Edit},
        {"Ctrl+Shift+P", ImGuiKey_P, true, Pane::Split},
    };
    constexpr std::size_t COUNT = std::size(steps);
    bool ready = false;
    std::size_t next = 0;  // steps taken
    int rebuilds = -1, metrics = -1;  // before the last step
    std::vector<std::string> failures;
    AppWindowHooks hooks;
    hooks.after_each_frame = [&](App& app) {
        if (!app.note_view) return;
        const NoteViewState& s = *app.note_view;
        if (!ready && viewer_blocks_current(s) && s.parse && !s.parse->blocks.empty() && s.view_cache.drawn > 0)
            ready = true;
        if (next > 0 && app.pane != Pane::Edit && s.view_cache.drawn > 100)
            failures.push_back(std::string("after ") + steps[next - 1].name + " a frame laid out " +
                               std::to_string(s.view_cache.drawn) + " blocks");
    };
    hooks.on_idle = [&](App& app) {
        if (!ready) return;
        const FontBank& bank = font_bank(ImGui::GetCurrentContext());
        if (next > 0) {
            const Step& last = steps[next - 1];
            if (app.pane != last.pane) failures.push_back(std::string(last.name) + " did not switch the view");
            if (last.key != ImGuiKey_None && bank.rebuild_count() != rebuilds)
                failures.push_back(std::string("the font atlas was built again after ") + last.name);
            if (last.key != ImGuiKey_None && bank.metrics_generation() != metrics)
                failures.push_back(std::string("the fonts measure differently after ") + last.name);
        }
        rebuilds = bank.rebuild_count();
        metrics = bank.metrics_generation();
        if (next == COUNT) {
            request_close();
        } else {
            const Step& step = steps[next++];
            ImGuiIO& io = ImGui::GetIO();
            if (step.key == ImGuiKey_None) {
                io.AddMousePosEvent(io.DisplaySize.x * 0.6f, io.DisplaySize.y * 0.6f);
                io.AddMouseWheelEvent(0, -100000);
            } else {
                io.AddKeyEvent(ImGuiMod_Ctrl, true);
                if (step.shift) io.AddKeyEvent(ImGuiMod_Shift, true);
                io.AddKeyEvent(step.key, true);
                io.AddKeyEvent(step.key, false);
                if (step.shift) io.AddKeyEvent(ImGuiMod_Shift, false);
                io.AddKeyEvent(ImGuiMod_Ctrl, false);
            }
        }
        glfwPostEmptyEvent();  // the loop is about to sleep
    };
    StartupArgs args;
    args.workspace_override = fx.workspace().string();
    auto r = run_app_window(args, hooks);
    ASSERT_TRUE(r.has_value()) << r.error();
    ASSERT_EQ(next, COUNT) << "the note was never shown";
    for (const std::string& f : failures) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace bw::test
