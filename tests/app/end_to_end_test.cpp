// The whole program in a real window under Xvfb, driven from outside with
// xdotool (real X key and pointer events): create a note, write a title
// line and a paragraph, wait for the autosave, search for a word of it,
// open the hit, and check the file on disk.
//
// The window runs on the test's main thread; a driver thread sends the
// input and waits for what the frames report (no sleeping).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/app_fixture.h"
#include "app/app_window.h"
#include "app/runner.h"
#include "bw_item_hooks.h"
#include "imgui_internal.h"
#include "platform/programs.h"

namespace bw::test {
namespace {

using namespace std::chrono_literals;

// What the frames show, copied after each frame for the driver.
struct Seen {
    int frames = 0;
    bool note_open = false;
    bool note_view_shown = false;
    bool dirty = false;
    std::filesystem::path note_path;
    std::size_t results = 0;
    bool focus_search = true;
    std::string query;
    std::optional<ImVec2> viewer_button;  // centre of a search hit's "👁 Viewer" button
};

std::mutex mutex;
std::condition_variable changed;
Seen seen;
std::optional<ImVec2> hit_button_this_frame;
std::unordered_map<ImGuiID, ImRect> item_rects;

// Runs a program found in the system's folders and returns its standard
// output (trimmed).
std::string run(std::vector<std::string> args) {
    const auto exe = find_program(args.at(0), system_program_folders());
    if (!exe) return {};
    SpawnOptions options;
    options.argv = std::move(args);
    options.argv[0] = exe->string();
    options.out = StdStream::Pipe;
    auto ran = run_captured(std::move(options), 1 << 16, std::nullopt);
    if (!ran) return {};
    std::string text = std::move(ran->out);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

template <class Pred>
bool wait_for(Pred pred, std::chrono::seconds limit = 30s) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, [&] { return pred(seen); });
}

TEST(EndToEnd, WriteSearchAndOpenANoteInTheRealWindow) {
    AppFixture fx;
    fx.write_settings([](Config& c) { c.pane = Pane::Split; });
    write_note_file(fx.workspace() / "other.md", "Other", "nothing to see\n");

    // Labels and rects of the items drawn, to find a search hit's button.
    bw_item_hooks().item_add = [](ImGuiContext*, ImGuiID id, const ImRect& bb, const ImGuiLastItemData*) {
        item_rects[id] = bb;
    };
    bw_item_hooks().item_info = [](ImGuiContext*, ImGuiID id, const char* label, int) {
        if (std::string_view(label).starts_with("👁 Viewer") && item_rects.contains(id))
            hit_button_this_frame = item_rects[id].GetCenter();
    };

    std::string failure;
    std::thread driver([&] {
        auto fail = [&](std::string why) {
            failure = std::move(why);
            request_close();
        };
        // By process: other tests may have windows of the same title open.
        const std::string wid =
            run({"xdotool", "search", "--sync", "--pid", std::to_string(getpid()), "--name", "^BrindleWick$"});
        if (wid.empty()) return fail("window not found");
        // Keys go to the focused window (this test runs alone on the display).
        run({"xdotool", "windowfocus", "--sync", wid});
        int focused_at = 0;
        {
            std::lock_guard lock(mutex);
            focused_at = seen.frames;
        }
        if (!wait_for([&](const Seen& s) { return s.frames > focused_at + 3; })) return fail("no frames");
        auto input = [&](std::vector<std::string> args) {
            args.insert(args.begin(), "xdotool");
            run(std::move(args));
        };

        // On a loaded machine the first key can reach the server before the
        // window holds the keyboard; press again (a late first press only
        // makes a second note, and the test follows whichever is open).
        bool created = false;
        for (int attempt = 0; attempt < 3 && !created; ++attempt) {
            input({"key", "--clearmodifiers", "ctrl+n"});
            created = wait_for([](const Seen& s) { return s.note_open && s.note_view_shown; }, 10s);
        }
        if (!created) return fail("no new note");
        input({"type", "--delay", "15", "Harbor log"});
        input({"key", "Return"});
        input({"type", "--delay", "15", "The lighthouse keeper counts gulls."});

        // The autosave writes the file 1.2 s after the last keystroke.
        std::filesystem::path path;
        const bool saved = wait_for([&](const Seen& s) {
            path = s.note_path;
            const std::string text = read_file(s.note_path);
            return !s.dirty && text.find("The lighthouse keeper counts gulls.") != std::string::npos;
        });
        if (!saved) return fail("autosave did not write the paragraph: " + read_file(path));

        input({"key", "Escape"});  // back to the cards; the note stays open
        // Under load the typed word can reach the window before the field
        // holds the keyboard; then focus it again and type over what's there.
        bool found = false;
        for (int attempt = 0; attempt < 3 && !found; ++attempt) {
            input({"key", "--clearmodifiers", "ctrl+f"});
            // The field takes the keyboard a frame after the request is seen.
            int asked_at = 0;
            {
                std::lock_guard lock(mutex);
                asked_at = seen.frames;
            }
            if (!wait_for([&](const Seen& s) { return !s.focus_search && s.frames > asked_at + 3; }))
                return fail("search field not focused");
            input({"key", "--clearmodifiers", "ctrl+a"});
            input({"type", "--delay", "15", "lighthouse"});
            found = wait_for([](const Seen& s) { return s.results == 1 && s.query == "lighthouse"; }, 10s);
        }
        if (!found) return fail("search found no single hit: " + std::to_string(seen.results) + " for \"" + seen.query + "\"");

        // Open the hit with a click on its "👁 Viewer" button.
        if (!wait_for([](const Seen& s) { return s.viewer_button.has_value(); }))
            return fail("the search results show no viewer button");
        ImVec2 at;
        {
            std::lock_guard lock(mutex);
            at = *seen.viewer_button;
        }
        run({"xdotool", "mousemove", "--window", wid, std::to_string(int(at.x)), std::to_string(int(at.y)),
             "click", "1"});
        if (!wait_for([&](const Seen& s) { return s.note_view_shown && s.note_path == path; }))
            return fail("the hit did not open");
        request_close();
    });

    AppWindowHooks hooks;
    hooks.after_each_frame = [](App& app) {
        GImGui->TestEngineHookItems = true;
        std::lock_guard lock(mutex);
        ++seen.frames;
        seen.note_open = app.current_note.has_value();
        seen.note_view_shown = app.note_view_shown;
        seen.dirty = app.dirty;
        seen.focus_search = app.focus_search;
        seen.query = app.query;
        if (app.current_note) seen.note_path = app.current_note->path;
        seen.results = app.query.empty() ? 0 : app.results.size();
        seen.viewer_button = hit_button_this_frame;
        hit_button_this_frame.reset();
        changed.notify_all();
        request_repaint_after(50ms);  // keep frames coming while the driver waits
    };
    StartupArgs args;
    args.workspace_override = fx.workspace().string();
    auto r = run_app_window(args, hooks);
    driver.join();
    bw_item_hooks() = {};
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(failure, "");

    const std::string text = read_file(seen.note_path);
    EXPECT_NE(text.find("Harbor log\n"), std::string::npos) << text;
    EXPECT_NE(text.find("The lighthouse keeper counts gulls."), std::string::npos) << text;
    EXPECT_EQ(seen.note_path.parent_path(), fx.workspace());
}

}  // namespace
}  // namespace bw::test
