// The whole program in a real window under Xvfb, driven from outside with
// xdotool (real X key and pointer events) at full speed: what is typed and
// clicked lands where the user meant it, and the screen settles on its own
// while the mouse rests.
//
// The window runs on the test's main thread; a driver thread sends the
// input and waits for what the frames report (no sleeping). The frames come
// only from the program itself: nothing here keeps them coming, so a screen
// that needs input to finish shows up as a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

#include "app/app_fixture.h"
#include "app/app_window.h"
#include "app/runner.h"
#include "bw_item_hooks.h"
#include "imgui_internal.h"
#include "platform/programs.h"
#include "storage/front_matter.h"
#include "support/missing_glyphs.h"
#include "support/display_resources.h"
#include "support/private_display.h"
#include "support/run_tool.h"
#include "support/screenshot.h"

namespace bw::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What the frames show, copied after each frame for the driver.
struct Seen {
    int frames = 0;
    int quiet_after = -1;  // frames drawn when the window last went to sleep with nothing to do
    bool note_open = false;
    bool note_view_shown = false;
    bool editor_has_keyboard = false;
    std::string keyboard_window;  // the window of the item holding the keyboard
    bool dirty = false;
    Pane pane = Pane::Split;
    float split_ratio = 0.0f;
    std::filesystem::path note_path;
    std::string editor_text;
    std::size_t results = 0;
    std::string query;
    int missing_glyphs = 0;  // in the last frame
    bool tooltip_shown = false;
    std::optional<Clock::time_point> first_tooltip;
    std::map<std::string, ImVec2> items;  // centres of items by label, as last drawn
    std::map<std::string, ImRect> boxes;  // their rectangles
    int changed_in = -1;                   // the frame that applied `change`
    int missing_after_change = -1;         // in the frame after it
    ImVec2 mouse;                          // where the last frame saw the pointer
    bool window_closed = false;            // the program's window run has returned
    std::string status;                    // the toast's text, empty when none
};

std::mutex mutex;
std::condition_variable changed;
Seen seen;
std::unordered_map<ImGuiID, ImRect> item_rects;
std::map<std::string, ImVec2> items_this_frame;
std::map<std::string, ImRect> boxes_this_frame;
ImFontGlyph marker;
bool capture_next = false;
std::optional<RgbaImage> captured;
std::optional<Action> change;  // queued by the next frame
std::function<void(App&)> adjust;  // applied to the App before the next frame
std::optional<std::string> start_file;  // the note named on the command line of the next run
int missing_at_capture = -1;  // glyphs drawn as missing in the captured frame

// A slow frame the test forces: the frame that takes the next left press
// (or simply the next frame) lasts until the driver has sent all of its
// clicks, and at least `least`.
struct FrameHold {
    bool armed = false;
    bool next_frame = false;  // hold the next frame, before any click is taken
    std::chrono::milliseconds least{0};
    bool holding = false;     // the held frame has begun holding
    bool sent = false;
};
FrameHold frame_hold;

// Holding received input back from the frames, as frames slower than the
// typing would: while `keys_held_until` names a text, every event the
// window receives waits in `held_events` until the characters among them
// are that whole text. The frame that gets them back then parks the window
// (after drawing, before showing) until `parked_until_released` is cleared.
std::optional<std::string> keys_held_until;
ImVector<ImGuiInputEvent> held_events;
bool parked = false;               // the window is parked with the text received
bool parked_until_released = false;
std::string queued_when_parked;    // the characters still queued then

template <class Pred>
bool wait_for(Pred pred, std::chrono::seconds limit = 30s) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, [&] { return pred(seen); });
}

int frames_now() {
    std::lock_guard lock(mutex);
    return seen.frames;
}

// The window asleep with nothing scheduled after its last frame.
bool quiet(const Seen& s) { return s.frames > 0 && s.quiet_after == s.frames; }

std::string xdotool_path() {
    auto exe = find_program("xdotool", system_program_folders());
    return exe ? exe->string() : std::string();
}

std::string xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), xdotool_path());
    std::string out = run_tool(std::move(args));
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

bool tooltip_visible() {
    for (const ImGuiWindow* w : GImGui->Windows)
        if ((w->Flags & ImGuiWindowFlags_Tooltip) && w->Active && w->HiddenFramesCannotSkipItems == 0 &&
            w->HiddenFramesCanSkipItems == 0)
            return true;
    return false;
}

// What the dialog tests set and watch, under `mutex`: a dialog to open at
// the next frame, and after each frame where the open dialog's window is
// and, while asked for, the frame itself.
struct DialogWatch {
    std::optional<Dialog> open;
    bool capture_frames = false;
    bool shown = false;  // a dialog window drawn in the last frame
    std::string name;    // its window's name
    ImVec2 pos, size;    // its window
    float title_edge = 0;  // where its title bar meets its body
    ImVec2 display;      // the program's window
    std::optional<RgbaImage> frame;
    // The frame that first drew the dialog now shown: its window's size, and
    // the frame itself while capture_frames is on.
    ImVec2 first_size;
    std::optional<RgbaImage> first_frame;
};
DialogWatch dialog_watch;

void watch_dialog() {
    const std::string before = dialog_watch.shown ? dialog_watch.name : std::string();
    dialog_watch.shown = false;
    dialog_watch.display = ImGui::GetIO().DisplaySize;
    for (const ImGuiWindow* w : GImGui->Windows)
        if (std::string_view(w->Name).find("###bw-dialog-") != std::string_view::npos &&
            std::string_view(w->Name).find("shadow") == std::string_view::npos && w->Active && !w->Hidden &&
            !(w->Flags & ImGuiWindowFlags_ChildWindow)) {
            dialog_watch.shown = true;
            dialog_watch.name = w->Name;
            dialog_watch.pos = w->Pos;
            dialog_watch.size = w->Size;
            dialog_watch.title_edge = w->InnerRect.Min.y;
        }
    if (dialog_watch.capture_frames) dialog_watch.frame = read_back_buffer();
    if (dialog_watch.shown && dialog_watch.name != before) {
        dialog_watch.first_size = dialog_watch.size;
        if (dialog_watch.capture_frames) dialog_watch.first_frame = dialog_watch.frame;
    }
}

// The pixel rows where a dialog's title bar meets its body are each one
// colour across the dialog: nothing drawn behind the dialog shows there.
std::string seam_shows_through(const RgbaImage& frame, ImVec2 pos, ImVec2 size, float edge) {
    const auto pixel = [&](int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * frame.width + x) * 4;
        return std::array{frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2]};
    };
    const int left = static_cast<int>(pos.x) + 14, right = static_cast<int>(pos.x + size.x) - 14;
    for (int y = static_cast<int>(std::floor(edge - 0.5f)); y < static_cast<int>(std::ceil(edge + 0.5f)); ++y) {
        if (y < 0 || y >= frame.height || left < 0 || right > frame.width) continue;
        for (int x = left; x < right; ++x)
            if (pixel(x, y) != pixel(left, y))
                return "the background shows through below the title bar at " + std::to_string(x) + "," +
                       std::to_string(y);
    }
    return {};
}

// Runs the program in its window on this thread while `drive` sends input
// from another; `drive` returns what went wrong, empty when nothing did. The
// window closes after `drive` unless it closed it itself.
std::string run_driven(AppFixture& fx, std::function<std::string(const std::string& wid)> drive) {
    {
        std::lock_guard lock(mutex);
        seen = Seen{};
        change.reset();
        adjust = nullptr;
        frame_hold = {};
        captured.reset();
        missing_at_capture = -1;
        capture_next = false;
        dialog_watch = {};
    }
    if (xdotool_path().empty()) return "xdotool is not installed";
    marker = test::missing_glyph_marker();

    // Labels and rects of the items drawn, to find buttons and cards.
    bw_item_hooks().item_add = [](ImGuiContext*, ImGuiID id, const ImRect& bb, const ImGuiLastItemData*) {
        item_rects[id] = bb;
    };
    bw_item_hooks().item_info = [](ImGuiContext*, ImGuiID id, const char* label, int) {
        if (!item_rects.contains(id)) return;
        items_this_frame.emplace(label, item_rects[id].GetCenter());
        boxes_this_frame.emplace(label, item_rects[id]);
    };

    std::string failure;
    std::thread driver([&] {
        // By process: other tests may have windows of the same title open.
        const std::string wid = xdotool({"search", "--sync", "--pid", std::to_string(getpid()), "--name", "^BrindleWick$"});
        if (wid.empty()) {
            failure = "window not found";
        } else {
            // Keys go to the focused window (this test runs alone on the display).
            xdotool({"windowfocus", "--sync", wid});
            failure = drive(wid);
        }
        request_close();
    });

    AppWindowHooks hooks;
    hooks.before_each_frame = [](App& app) {
        {
            std::lock_guard lock(mutex);
            if (keys_held_until) {
                ImVector<ImGuiInputEvent>& queue = GImGui->InputEventsQueue;
                for (const ImGuiInputEvent& e : queue) held_events.push_back(e);
                queue.clear();
                std::string chars;
                for (const ImGuiInputEvent& e : held_events)
                    if (e.Type == ImGuiInputEventType_Text && e.Text.Char < 0x80) chars += char(e.Text.Char);
                if (chars == *keys_held_until) {
                    queue.swap(held_events);
                    keys_held_until.reset();
                    parked_until_released = true;
                }
            }
            if (change) {
                app.actions.push_back(std::move(*change));
                change.reset();
                seen.changed_in = seen.frames + 1;
            }
            if (dialog_watch.open) {
                app.dialog = std::move(*dialog_watch.open);
                dialog_watch.open.reset();
            }
            if (adjust) std::exchange(adjust, nullptr)(app);
        }
        test::point_fallbacks_at(ImGui::GetIO().Fonts, marker);
    };
    hooks.after_each_frame = [](App& app) {
        GImGui->TestEngineHookItems = true;
        {
            std::unique_lock lock(mutex);
            if (frame_hold.armed && (frame_hold.next_frame || ImGui::GetIO().MouseClicked[ImGuiMouseButton_Left])) {
                frame_hold.armed = false;
                frame_hold.holding = true;
                changed.notify_all();
                const auto until = Clock::now() + frame_hold.least;
                changed.wait_for(lock, 60s, [] { return frame_hold.sent; });
                lock.unlock();
                std::this_thread::sleep_until(until);  // the frame's own slowness, not a wait for anything
            }
        }
        std::unique_lock lock(mutex);
        if (parked_until_released && !parked) {
            parked = true;
            queued_when_parked.clear();
            for (const ImGuiInputEvent& e : GImGui->InputEventsQueue)
                if (e.Type == ImGuiInputEventType_Text && e.Text.Char < 0x80) queued_when_parked += char(e.Text.Char);
            changed.notify_all();
            changed.wait(lock, [] { return !parked_until_released; });
        }
        ++seen.frames;
        seen.note_open = app.current_note.has_value();
        seen.note_view_shown = app.note_view_shown;
        seen.dirty = app.dirty;
        seen.pane = app.pane;
        seen.split_ratio = app.config.split_ratio;
        seen.query = app.query;
        seen.editor_text = app.editor_text;
        seen.status = app.status ? app.status->text : std::string();
        seen.keyboard_window = GImGui->ActiveId != 0 && GImGui->ActiveIdWindow ? GImGui->ActiveIdWindow->Name : "";
        seen.editor_has_keyboard =
            app.note_view_shown && seen.keyboard_window.find("bw-editor-pane") != std::string::npos;
        if (app.current_note) seen.note_path = app.current_note->path;
        seen.results = app.query.empty() ? 0 : app.results.size();
        seen.missing_glyphs = test::count_missing_glyphs(ImGui::GetDrawData());
        if (seen.changed_in > 0 && seen.frames == seen.changed_in + 1) seen.missing_after_change = seen.missing_glyphs;
        seen.tooltip_shown = tooltip_visible();
        seen.mouse = ImGui::GetIO().MousePos;
        if (seen.tooltip_shown && !seen.first_tooltip) seen.first_tooltip = Clock::now();
        seen.items = std::move(items_this_frame);
        items_this_frame.clear();
        watch_dialog();
        seen.boxes = std::move(boxes_this_frame);
        boxes_this_frame.clear();
        if (capture_next) {
            captured = read_back_buffer();
            missing_at_capture = seen.missing_glyphs;
            capture_next = false;
        }
        changed.notify_all();
    };
    hooks.on_idle = [](App&) {
        std::lock_guard lock(mutex);
        seen.quiet_after = seen.frames;
        changed.notify_all();
    };
    StartupArgs args;
    args.start_file = std::exchange(start_file, std::nullopt);
    args.workspace_override = fx.workspace().string();
    auto r = run_app_window(args, hooks);
    {
        std::lock_guard lock(mutex);
        seen.window_closed = true;
    }
    changed.notify_all();
    driver.join();
    bw_item_hooks() = {};
    if (!r) return r.error();
    return failure;
}

// The first item drawn whose label starts with `prefix`.
std::optional<ImVec2> item_centre(const Seen& s, std::string_view prefix) {
    for (const auto& [label, centre] : s.items)
        if (std::string_view(label).starts_with(prefix) || std::string_view(label).find(prefix) != std::string_view::npos)
            return centre;
    return std::nullopt;
}

// The rectangle of the first item drawn whose label holds `part`.
std::optional<ImRect> item_box(const Seen& s, std::string_view part) {
    for (const auto& [label, box] : s.boxes)
        if (std::string_view(label).find(part) != std::string_view::npos) return box;
    return std::nullopt;
}

bool new_note(const Seen& s) { return s.note_path.filename().string().starts_with("Untitled note"); }

// One Ctrl+N, and the new note open with its editor holding the keyboard.
std::string new_note_with_editor() {
    xdotool({"key", "--clearmodifiers", "ctrl+n"});
    if (wait_for([](const Seen& s) { return s.note_view_shown && new_note(s) && s.editor_has_keyboard; })) return {};
    std::lock_guard lock(mutex);
    return "no new note with the editor focused (note view shown: " + std::to_string(seen.note_view_shown) +
           ", note " + seen.note_path.filename().string() + ", keyboard in \"" + seen.keyboard_window + "\")";
}

// Where Ctrl+N is pressed: over the getting-started note sitting unfocused
// in the editor (an empty workspace at the first start), or over the cards.
struct StartScreen {
    const char* name;
    bool with_note;  // a note in the workspace: the cards show
};
constexpr StartScreen START_SCREENS[] = {{"getting-started note in the editor", false}, {"cards", true}};

// The start screen drawn and settled.
std::string start_screen_ready(const StartScreen& screen) {
    if (!wait_for([&](const Seen& s) { return s.frames > 0 && s.note_view_shown != screen.with_note; }, 60s))
        return std::string("the start screen is not the ") + screen.name;
    return {};
}

// The window has drawn since it took the keyboard, and has gone quiet or
// drawn a few frames more.
std::string window_ready() {
    const int from = frames_now();
    if (!wait_for([&](const Seen& s) { return s.frames > from && (quiet(s) || s.frames > from + 3); }, 60s))
        return "the window drew nothing after taking the keyboard";
    return {};
}

TEST(EndToEnd, WriteSearchAndOpenANoteInTheRealWindow) {
    AppFixture fx;
    fx.write_settings([](Config& c) { c.pane = Pane::Split; });
    write_note_file(fx.workspace() / "other.md", "Other", "nothing to see\n");

    std::filesystem::path path;
    const std::string failure = run_driven(fx, [&](const std::string& wid) -> std::string {
        if (auto f = window_ready(); !f.empty()) return f;
        if (auto f = new_note_with_editor(); !f.empty()) return f;
        xdotool({"type", "--delay", "15", "Harbor log"});
        xdotool({"key", "Return"});
        xdotool({"type", "--delay", "15", "The lighthouse keeper counts gulls."});

        // The autosave writes the file 1.2 s after the last keystroke.
        const bool saved = wait_for([&](const Seen& s) {
            path = s.note_path;
            return !s.dirty && read_file(s.note_path).find("The lighthouse keeper counts gulls.") != std::string::npos;
        });
        if (!saved) return "autosave did not write the paragraph: " + read_file(path);

        xdotool({"key", "Escape"});  // back to the cards; the note stays open
        xdotool({"key", "--clearmodifiers", "ctrl+f", "type", "--delay", "15", "lighthouse"});
        if (!wait_for([](const Seen& s) { return s.results == 1 && s.query == "lighthouse"; }, 10s))
            return "search found no single hit: " + std::to_string(seen.results) + " for \"" + seen.query + "\"";

        // Open the hit with a click on its "👁 Viewer" button.
        std::optional<ImVec2> button;
        if (!wait_for([&](const Seen& s) { return (button = item_centre(s, "👁 Viewer")).has_value(); }))
            return "the search results show no viewer button";
        xdotool({"mousemove", "--window", wid, std::to_string(int(button->x)), std::to_string(int(button->y)), "click", "1"});
        if (!wait_for([&](const Seen& s) { return s.note_view_shown && s.note_path == path; })) return "the hit did not open";
        return {};
    });
    ASSERT_EQ(failure, "");

    const std::string text = read_file(path);
    EXPECT_NE(text.find("Harbor log\n"), std::string::npos) << text;
    EXPECT_NE(text.find("The lighthouse keeper counts gulls."), std::string::npos) << text;
    EXPECT_EQ(path.parent_path(), fx.workspace());
}

// 500 characters typed at full speed into a new note, then SIGTERM at once:
// the exit hook runs only after the frames have handed every queued key to
// the editor.
TEST(EndToEnd, EveryKeyTypedBeforeACloseIsSaved) {
    std::string typed;
    for (int i = 0; typed.size() < 500; ++i) typed += std::string("harbor lights ") + char('a' + i % 26) + " ";
    typed.resize(500);
    for (const StartScreen& screen : START_SCREENS) {
        AppFixture fx;
        fx.write_settings([](Config& c) { c.pane = Pane::Split; });
        if (screen.with_note) write_note_file(fx.workspace() / "other.md", "Other", "nothing to see\n");

        std::filesystem::path path;
        const std::string failure = run_driven(fx, [&](const std::string&) -> std::string {
            if (auto f = window_ready(); !f.empty()) return f;
            if (auto f = start_screen_ready(screen); !f.empty()) return f;
            if (auto f = new_note_with_editor(); !f.empty()) return f;
            {
                std::lock_guard lock(mutex);
                path = seen.note_path;
            }
            xdotool({"type", "--delay", "0", typed});
            std::raise(SIGTERM);
            return {};
        });
        ASSERT_EQ(failure, "") << screen.name;
        const std::string text = read_file(path);
        EXPECT_NE(text.find(typed), std::string::npos) << screen.name << ": " << path << ":\n" << text;
    }
}

// Keys typed right after a shortcut that moves the keyboard go to where it
// moved: Ctrl+N then a line writes it below the new note's heading, and
// Ctrl+F then a word gives the whole query (the editor gets none of it).
TEST(EndToEnd, KeysTypedRightAfterAShortcutGoWhereItMovedTheKeyboard) {
    for (const StartScreen& screen : START_SCREENS) {
        AppFixture fx;
        fx.write_settings([](Config& c) { c.pane = Pane::Split; });
        if (screen.with_note) write_note_file(fx.workspace() / "lighthouse.md", "Lighthouse", "the lighthouse keeper\n");

        std::filesystem::path path;
        std::string editor_before, editor_after;
        const std::string failure = run_driven(fx, [&](const std::string&) -> std::string {
            if (auto f = window_ready(); !f.empty()) return f;
            if (auto f = start_screen_ready(screen); !f.empty()) return f;
            // Ctrl+N and the line in one go.
            xdotool({"key", "--clearmodifiers", "ctrl+n", "type", "--delay", "0", "Hello world"});
            const bool saved = wait_for([&](const Seen& s) {
                path = s.note_path;
                return new_note(s) && !s.dirty && read_file(s.note_path).find("world") != std::string::npos;
            });
            if (!saved) return "the new note was not saved with the line: " + path.string() + ": " + read_file(path);

            {
                std::lock_guard lock(mutex);
                if (!seen.editor_has_keyboard) return "the new note's editor does not hold the keyboard";
                editor_before = seen.editor_text;
            }
            xdotool({"key", "--clearmodifiers", "ctrl+f", "type", "--delay", "0", "lighthouse"});
            // Every key is taken once the window is quiet again.
            const int from = frames_now();
            if (!wait_for([&](const Seen& s) { return s.frames > from && quiet(s) && !s.query.empty(); }, 10s))
                return "no query after Ctrl+F: \"" + seen.query + "\"";
            std::lock_guard lock(mutex);
            editor_after = seen.editor_text;
            if (seen.query != "lighthouse") return "the query is \"" + seen.query + "\"";
            return {};
        });
        ASSERT_EQ(failure, "") << screen.name;
        const std::string text = read_file(path);
        const auto heading = text.find("# Untitled note"), line = text.find("Hello world");
        ASSERT_NE(heading, std::string::npos) << screen.name << ":\n" << text;
        ASSERT_NE(line, std::string::npos) << screen.name << ":\n" << text;
        EXPECT_LT(heading, line) << screen.name << ":\n" << text;
        EXPECT_EQ(editor_after, editor_before) << screen.name;
    }
}

// The first click of a double-click on a card opens the note; the second
// lands on the note view, where it must not press what is there (the task
// button once inserted "- [ ] " into the file) but open the viewer.
TEST(EndToEnd, DoubleClickOnACardOpensTheViewerAndLeavesTheFileAlone) {
    AppFixture fx;
    fx.write_settings([](Config& c) { c.pane = Pane::Split; });
    write_note_file(fx.workspace() / "harbor.md", "Harbor", "boats and gulls\n");
    const std::string bytes_before = read_file(fx.workspace() / "harbor.md");

    const std::string failure = run_driven(fx, [&](const std::string& wid) -> std::string {
        if (auto f = window_ready(); !f.empty()) return f;
        std::optional<ImVec2> card;
        if (!wait_for([&](const Seen& s) { return (card = item_centre(s, "card:harbor.md")).has_value(); }))
            return "no card drawn";
        // Counted before the clicks: the window may draw them and go quiet
        // before xdotool returns.
        const int from = frames_now();
        xdotool({"mousemove", "--window", wid, std::to_string(int(card->x)), std::to_string(int(card->y)), "click",
                 "--repeat", "2", "--delay", "80", "1"});
        // Quiet between the two clicks would be too early: wait for the viewer.
        if (!wait_for([&](const Seen& s) {
                return s.frames > from && quiet(s) && s.note_view_shown && s.pane == Pane::Preview;
            }))
            return "the double-click did not open the viewer";
        std::lock_guard lock(mutex);
        if (seen.dirty) return "the double-click changed the note: " + seen.editor_text;
        return {};
    });
    ASSERT_EQ(failure, "");
    EXPECT_EQ(read_file(fx.workspace() / "harbor.md"), bytes_before);
}

// With the mouse resting on a toolbar button and no other input, its
// tooltip is drawn once its hover delay is over (about half a second): well
// before any other wake-up of the idle window (the 4 s look for outside
// changes), with room for a busy machine.
TEST(EndToEnd, ATooltipAppearsWhileTheMouseRests) {
    AppFixture fx;
    fx.write_settings([](Config& c) { c.pane = Pane::Split; });
    write_note_file(fx.workspace() / "other.md", "Other", "nothing to see\n");

    const std::string failure = run_driven(fx, [&](const std::string& wid) -> std::string {
        if (auto f = window_ready(); !f.empty()) return f;
        // The note is opened with a click on its card: this case is about the
        // tooltip, not about which field holds the keyboard.
        std::optional<ImVec2> card;
        if (!wait_for([&](const Seen& s) { return (card = item_centre(s, "card:other.md")).has_value(); }))
            return "no card drawn";
        xdotool({"mousemove", "--window", wid, std::to_string(int(card->x)), std::to_string(int(card->y)), "click", "1"});
        if (!wait_for([](const Seen& s) { return s.note_view_shown; })) return "the note did not open";
        // The toolbar where it stays: the note view's first frame lays it out
        // before the header has its height.
        std::optional<ImVec2> button;
        if (!wait_for([&](const Seen& s) { return quiet(s) && (button = item_centre(s, "##bw-tb")).has_value(); }))
            return "no toolbar button drawn";
        const auto rested_at = Clock::now();
        xdotool({"mousemove", "--window", wid, std::to_string(int(button->x)), std::to_string(int(button->y))});
        if (!wait_for([](const Seen& s) { return s.first_tooltip.has_value(); }, 10s)) return "no tooltip while the mouse rests";
        std::lock_guard lock(mutex);
        const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(*seen.first_tooltip - rested_at);
        if (after > 2s) return "the tooltip came after " + std::to_string(after.count()) + " ms";
        return {};
    });
    ASSERT_EQ(failure, "");
}

// Text in each of the program's script groups.
constexpr const char* MIXED_SCRIPT_BODY =
    "Latin: harbor lights, café, Straße\n"
    "Cyrillic: маяк на берегу\n"
    "Greek: ο φάρος του λιμανιού\n"
    "Arabic: منارة الميناء\n"
    "Hebrew: מגדלור הנמל\n"
    "Devanagari: बंदरगाह का प्रकाशस्तंभ\n"
    "Bengali: বন্দরের বাতিঘর\n"
    "Tamil: துறைமுக கலங்கரை விளக்கம்\n"
    "Telugu: ఓడరేవు దీపస్తంభం\n"
    "Thai: ประภาคารท่าเรือ\n"
    "Myanmar: ဆိပ်ကမ်း မီးပြတိုက်\n"
    "Ethiopic: የወደብ መብራት\n"
    "Japanese: みなとのとうだい カモメ\n"
    "Han: 港口的灯塔 港口的燈塔\n"
    "Hangul: 항구의 등대\n";

// A note with text in every script group opened with a click, then the
// mouse rests: the screen finishes drawing on its own, with no character
// left without its glyph.
TEST(EndToEnd, ANoteInEveryScriptSettlesWithTheMouseAtRest) {
    AppFixture fx;
    fx.write_settings([](Config& c) { c.pane = Pane::Split; });
    write_note_file(fx.workspace() / "scripts.md", "Scripts", MIXED_SCRIPT_BODY);

    int missing = -1;
    const std::string failure = run_driven(fx, [&](const std::string& wid) -> std::string {
        if (auto f = window_ready(); !f.empty()) return f;
        std::optional<ImVec2> card;
        if (!wait_for([&](const Seen& s) { return (card = item_centre(s, "card:scripts.md")).has_value(); }))
            return "no card drawn";
        xdotool({"mousemove", "--window", wid, std::to_string(int(card->x)), std::to_string(int(card->y)), "click", "1"});
        if (!wait_for([](const Seen& s) { return s.note_view_shown; })) return "the note did not open";
        // What the user sees half a second later, with nothing else happening.
        std::this_thread::sleep_for(500ms);
        {
            std::lock_guard lock(mutex);
            capture_next = true;
        }
        request_repaint();
        if (!wait_for([](const Seen&) { return captured.has_value(); })) return "no frame to capture";
        const int from = frames_now();
        if (!wait_for([&](const Seen& s) { return s.frames >= from && quiet(s); })) return "the window never settled";
        std::lock_guard lock(mutex);
        missing = seen.missing_glyphs;
        return {};
    });
    ASSERT_EQ(failure, "");
    ASSERT_TRUE(captured.has_value());
    ASSERT_TRUE(write_review_png("settle-split", *captured));
    EXPECT_EQ(missing_at_capture, 0) << "glyphs drawn as missing half a second after the note opened";
    EXPECT_EQ(missing, 0);
}

// A change of theme, font pairing or language with the mouse at rest: its
// first frame draws every character of the screen, icons included.
TEST(EndToEnd, AnAppearanceChangeIsDrawnWholeInItsFirstFrame) {
    struct Case {
        const char* name;
        Action change;
    };
    const auto language = [](std::string_view code) {
        return act::SetLanguage{LanguageChoice::fixed(*language_row_by_code(code))};
    };
    const Case cases[] = {
        {"Terminal theme", act::SetTheme{Theme::Terminal}},
        {"Mincho pairing", act::SetFontPairing{FontPairing::Mincho}},
        {"Mono pairing", act::SetFontPairing{FontPairing::Mono}},
        {"Burmese", language("my")},
        {"Arabic", language("ar")},
        {"Japanese", language("ja")},
        {"Hindi", language("hi")},
    };
    for (const Case& c : cases) {
        AppFixture fx;
        fx.write_settings([](Config& cfg) { cfg.pane = Pane::Split; });
        write_note_file(fx.workspace() / "harbor.md", "Harbor", "boats and gulls\n");
        int missing = -1;
        const std::string failure = run_driven(fx, [&](const std::string&) -> std::string {
            if (auto f = window_ready(); !f.empty()) return f;
            {
                std::lock_guard lock(mutex);
                change = c.change;
            }
            request_repaint();
            if (!wait_for([](const Seen& s) { return s.missing_after_change >= 0; })) return "no frame after the change";
            std::lock_guard lock(mutex);
            missing = seen.missing_after_change;
            return {};
        });
        ASSERT_EQ(failure, "") << c.name;
        EXPECT_EQ(missing, 0) << c.name;
    }
}

// Every note file's bytes and modification time.
using FileStates = std::map<std::filesystem::path, std::pair<std::string, std::filesystem::file_time_type>>;
FileStates file_states(const std::filesystem::path& workspace) {
    FileStates out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(workspace))
        if (e.is_regular_file() && e.path().extension() == ".md")
            out[e.path()] = {read_file(e.path()), std::filesystem::last_write_time(e.path())};
    return out;
}

// A click on the item whose label holds `label`, once it is drawn.
std::string click_item(const std::string& wid, std::string_view label) {
    std::optional<ImVec2> item;
    if (!wait_for([&](const Seen& s) { return (item = item_centre(s, label)).has_value(); }))
        return "no \"" + std::string(label) + "\" drawn";
    xdotool({"mousemove", "--window", wid, std::to_string(int(item->x)), std::to_string(int(item->y)), "click", "1"});
    return {};
}

// The window gone quiet: every frame for what happened so far is drawn.
std::string settled() {
    if (!wait_for([&](const Seen& s) { return quiet(s); })) return "the window never settled";
    return {};
}

// Keys sent, then every frame they caused drawn (each key press draws one).
std::string keys_taken(std::vector<std::string> keys) {
    const int from = frames_now();
    for (const std::string& key : keys) xdotool({"key", "--clearmodifiers", key});
    if (!wait_for([&](const Seen& s) { return s.frames > from && quiet(s); })) return "the keys drew nothing";
    return {};
}

// The next frame drawn, written for review as build/test-output/<name>.png.
std::string capture_for_review(const std::string& name) {
    {
        std::lock_guard lock(mutex);
        captured.reset();
        capture_next = true;
    }
    request_repaint();
    if (!wait_for([](const Seen&) { return captured.has_value(); })) return "no frame to capture";
    std::lock_guard lock(mutex);
    if (!write_review_png(name, *captured)) return "could not write " + name;
    return {};
}

// The formatting keys, as xdotool names them.
const std::vector<std::string> FORMATTING_KEYS = {"ctrl+b",     "ctrl+i", "ctrl+k", "ctrl+l", "ctrl+shift+l",
                                                  "ctrl+grave", "ctrl+1", "ctrl+2", "ctrl+3"};

// A note is open but hidden behind the grid, then behind the search
// results: no formatting key reaches it, and no file is written. The same
// keys in the editor afterwards do edit it, so they were delivered.
TEST(EndToEnd, FormattingKeysOverTheGridOrTheResultsChangeNoNote) {
    AppFixture fx;
    fx.write_settings([](Config& c) { c.pane = Pane::Split; });
    write_note_file(fx.workspace() / "harbor.md", "Harbor", "boats and gulls\nthe harbor master\n");
    write_note_file(fx.workspace() / "garden.md", "Garden", "basil and thyme\n");

    FileStates before;
    const std::string failure = run_driven(fx, [&](const std::string& wid) -> std::string {
        std::string text;
        // The hidden note's text and every file as they were.
        const auto unchanged = [&](const char* where) -> std::string {
            std::lock_guard lock(mutex);
            if (seen.editor_text != text) return std::string("a key over ") + where + " changed the hidden note: " + seen.editor_text;
            if (file_states(fx.workspace()) != before) return std::string("a key over ") + where + " wrote a file";
            return {};
        };
        if (auto f = window_ready(); !f.empty()) return f;
        if (auto f = click_item(wid, "card:harbor.md"); !f.empty()) return f;
        if (!wait_for([](const Seen& s) { return s.note_view_shown && s.note_path.filename() == "harbor.md"; }))
            return "the note did not open";
        if (auto f = settled(); !f.empty()) return f;
        xdotool({"key", "Escape"});
        if (!wait_for([](const Seen& s) { return s.note_open && !s.note_view_shown; })) return "Escape showed no grid";
        if (auto f = settled(); !f.empty()) return f;
        {
            std::lock_guard lock(mutex);
            text = seen.editor_text;
        }
        before = file_states(fx.workspace());

        if (auto f = keys_taken(FORMATTING_KEYS); !f.empty()) return f;
        if (auto f = unchanged("the grid"); !f.empty()) return f;

        xdotool({"key", "--clearmodifiers", "ctrl+f", "type", "--delay", "0", "harbor"});
        if (!wait_for([](const Seen& s) { return s.query == "harbor" && s.results == 1; }, 10s))
            return "no results for \"harbor\": \"" + seen.query + "\"";
        if (auto f = keys_taken(FORMATTING_KEYS); !f.empty()) return f;
        if (auto f = unchanged("the results"); !f.empty()) return f;
        {
            std::lock_guard lock(mutex);
            if (seen.query != "harbor") return "the keys changed the query: \"" + seen.query + "\"";
        }

        // Back in the note, the same key does edit it: the keys were delivered.
        if (auto f = click_item(wid, "bw-hit-edit"); !f.empty()) return f;
        if (!wait_for([](const Seen& s) { return s.note_view_shown; })) return "the hit did not open";
        if (auto f = settled(); !f.empty()) return f;
        xdotool({"key", "--clearmodifiers", "ctrl+b"});
        if (!wait_for([&](const Seen& s) { return s.editor_text != text; }, 10s))
            return "Ctrl+B in the open note did nothing: " + seen.editor_text;
        return {};
    });
    ASSERT_EQ(failure, "");
    EXPECT_EQ(before.size(), 2u);
}

// An open dialog keeps the mouse to itself: a click beside it, on the
// note's pin button behind, pins nothing and leaves the dialog open.
TEST(EndToEnd, AClickBesideAnOpenDialogReachesNothingBehindIt) {
    AppFixture fx;
    fx.write_settings([](Config& c) { c.pane = Pane::Split; });
    write_note_file(fx.workspace() / "harbor.md", "Harbor", "boats and gulls\n");
    FileStates before;
    const std::string failure = run_driven(fx, [&](const std::string& wid) -> std::string {
        if (auto f = window_ready(); !f.empty()) return f;
        if (auto f = click_item(wid, "card:harbor.md"); !f.empty()) return f;
        if (!wait_for([](const Seen& s) { return s.note_view_shown; })) return "the note did not open";
        if (auto f = settled(); !f.empty()) return f;
        std::optional<ImVec2> pin;
        {
            std::lock_guard lock(mutex);
            pin = item_centre(seen, "##bw-icon-📍");
        }
        if (!pin) return "no pin button drawn";
        before = file_states(fx.workspace());
        if (auto f = click_item(wid, "##bw-icon-🗑"); !f.empty()) return f;
        if (!wait_for([](const Seen& s) { return dialog_watch.shown && quiet(s); })) return "no delete dialog";
        {
            std::lock_guard lock(mutex);
            const ImRect dialog(dialog_watch.pos, ImVec2(dialog_watch.pos.x + dialog_watch.size.x, dialog_watch.pos.y + dialog_watch.size.y));
            if (dialog.Contains(*pin)) return "the pin button is under the dialog";
        }
        const int from = frames_now();
        xdotool({"mousemove", "--window", wid, std::to_string(int(pin->x)), std::to_string(int(pin->y)), "click", "1"});
        if (!wait_for([&](const Seen& s) { return s.frames > from && quiet(s); })) return "the click drew nothing";
        if (file_states(fx.workspace()) != before) return "the click beside the dialog changed the note behind it";
        std::lock_guard lock(mutex);
        if (!dialog_watch.shown) return "the click beside the dialog closed it";
        return {};
    });
    ASSERT_EQ(failure, "");
    EXPECT_EQ(before.size(), 1u);
}

// Ctrl+F selects the whole query, from the editor of a hit or from the
// search field itself: alone it changes nothing, and what is typed next
// replaces the query instead of joining it.
TEST(EndToEnd, CtrlFThenTypingReplacesTheQuery) {
    struct Case {
        const char* name;
        bool from_editor;
        bool burst;  // the query typed in the same go as Ctrl+F
    };
    const Case cases[] = {{"from the editor of a hit", true, false},
                          {"from the search field", false, false},
                          {"from the editor of a hit, typed at once", true, true},
                          {"from the search field, typed at once", false, true}};
    for (const Case& c : cases) {
        AppFixture fx;
        fx.write_settings([](Config& cfg) { cfg.pane = Pane::Split; });
        write_note_file(fx.workspace() / "garden.md", "Garden", "garden basil\n");
        test::write_file(fx.workspace() / "plan.md", "---\ntitle: Plan\ntags: [work]\n---\nquarterly plan\n");

        std::string query_after_ctrl_f, editor_before, editor_after;
        const std::string failure = run_driven(fx, [&](const std::string& wid) -> std::string {
            if (auto f = window_ready(); !f.empty()) return f;
            xdotool({"key", "--clearmodifiers", "ctrl+f", "type", "--delay", "0", "garden basil"});
            if (!wait_for([](const Seen& s) { return s.query == "garden basil" && s.results == 1; }, 10s))
                return "no single hit for \"garden basil\": \"" + seen.query + "\"";
            if (c.from_editor) {
                if (auto f = click_item(wid, "bw-hit-edit"); !f.empty()) return f;
                if (!wait_for([](const Seen& s) { return s.note_view_shown; })) return "the hit did not open";
                if (auto f = settled(); !f.empty()) return f;
                if (auto f = click_item(wid, "bw-note-editor"); !f.empty()) return f;
                if (!wait_for([](const Seen& s) { return s.editor_has_keyboard; })) return "the editor took no keyboard";
            }
            if (auto f = settled(); !f.empty()) return f;
            {
                std::lock_guard lock(mutex);
                editor_before = seen.editor_text;
            }
            if (c.burst) {
                query_after_ctrl_f = "garden basil";
                xdotool({"key", "--clearmodifiers", "ctrl+f", "type", "--delay", "0", "tag:work"});
            } else {
                if (auto f = keys_taken({"ctrl+f"}); !f.empty()) return f;
                {
                    std::lock_guard lock(mutex);
                    query_after_ctrl_f = seen.query;
                }
                if (c.from_editor)
                    if (auto f = capture_for_review("ctrl-f-selects-the-query"); !f.empty()) return f;
                xdotool({"type", "--delay", "0", "tag:work"});
            }
            if (!wait_for([](const Seen& s) { return quiet(s) && s.query.ends_with("tag:work"); }, 10s))
                return "the typing did not reach the query: \"" + seen.query + "\"";
            std::lock_guard lock(mutex);
            editor_after = seen.editor_text;
            if (seen.query != "tag:work") return "the query is \"" + seen.query + "\"";
            if (seen.results != 1) return "tag:work found " + std::to_string(seen.results) + " notes";
            return {};
        });
        ASSERT_EQ(failure, "") << c.name;
        EXPECT_EQ(query_after_ctrl_f, "garden basil") << c.name;
        EXPECT_EQ(editor_after, editor_before) << c.name;
    }
}

// The note named on the command line is opened with its editor holding the
// keyboard: the first characters typed are in it, as with a new note.
TEST(EndToEnd, ANoteNamedOnTheCommandLineTakesTheFirstTypedCharacters) {
    AppFixture fx;
    fx.write_settings([](Config& c) { c.pane = Pane::Split; });
    write_note_file(fx.workspace() / "other.md", "Other", "nothing to see\n");
    const std::filesystem::path path = fx.workspace() / "harbor.md";
    write_note_file(path, "Harbor", "boats and gulls\n");

    {
        std::lock_guard lock(mutex);
        start_file = path.string();
    }
    const std::string failure = run_driven(fx, [&](const std::string&) -> std::string {
        if (auto f = window_ready(); !f.empty()) return f;
        xdotool({"type", "--delay", "0", "Ahoy "});
        if (!wait_for([&](const Seen& s) { return !s.dirty && read_file(path).find("Ahoy ") != std::string::npos; }))
            return "the typed characters did not reach the note: " + seen.editor_text;
        return {};
    });
    ASSERT_EQ(failure, "");
    EXPECT_NE(read_file(path).find("Ahoy boats and gulls"), std::string::npos) << read_file(path);
}

// A note another tool wrote (a byte-order mark, CRLF, comments, escapes, a
// block list, a block scalar with a blank line, values the program cannot
// show, "..." as end marker), opened from the command line, typed into at
// the end and closed: every line of its block comes back as it was, in its
// place, and only the stamp is new.
TEST(EndToEnd, ANoteAnotherToolWroteKeepsItsBlockLineForLine) {
    AppFixture fx;
    fx.write_settings([](Config& c) { c.pane = Pane::Split; });
    const std::filesystem::path path = fx.workspace() / "menu.md";
    const std::vector<std::string> block = {
        "\xEF\xBB\xBF---",
        "# managed by the site generator: do not edit",
        "title: \"Caf\\u00e9 \\\"Le Bon\\\" \\u2014 menu\"  # from the menu",
        "tags:",
        "  - review",
        "  - weekly",
        "description: |",
        "  One.",
        "",
        "  Two.",
        "color: \"#ff8800\"",
        "pinned: false",
        "created: 2024-04-01",
        "...",
    };
    std::string file;
    for (const auto& line : block) file += line + "\r\n";
    file += "\r\nSoup of the day\r\n";
    write_file(path, file);
    {
        std::lock_guard lock(mutex);
        start_file = path.string();
    }
    const std::string failure = run_driven(fx, [&](const std::string&) -> std::string {
        if (auto f = window_ready(); !f.empty()) return f;
        xdotool({"key", "--clearmodifiers", "ctrl+End"});
        xdotool({"type", "--delay", "0", "Z"});
        if (!wait_for([&](const Seen& s) { return s.editor_text.find('Z') != std::string::npos; }))
            return "the typed letter did not reach the editor: " + seen.editor_text;
        return {};  // closing the window saves
    });
    ASSERT_EQ(failure, "");
    const std::string saved = read_file(path);
    std::vector<std::string> lines;
    for (std::size_t pos = 0, lf; (lf = saved.find("\r\n", pos)) != std::string::npos; pos = lf + 2)
        lines.push_back(saved.substr(pos, lf - pos));
    ASSERT_GE(lines.size(), block.size() + 1) << saved;
    std::size_t at = 0;
    for (std::size_t i = 0; i < block.size(); ++i, ++at) {
        if (block[i] == "...") {
            EXPECT_TRUE(lines[at].starts_with("updated: ")) << saved;
            ++at;
        }
        EXPECT_EQ(lines[at], block[i]) << "line " << at + 1 << " of\n" << saved;
    }
    EXPECT_NE(saved.find("Soup of the day\r\nZ\r\n"), std::string::npos) << saved;
    const ParsedNote read = parse_note_text(saved);
    EXPECT_EQ(read.front_matter.title, "Caf\u00e9 \"Le Bon\" \u2014 menu");
    EXPECT_EQ(read.front_matter.tags, (std::vector<std::string>{"review", "weekly"}));
}

// Tags typed one after the other, each ended by Enter, at full speed: the
// field keeps the keyboard after each, and every tag is kept.
TEST(EndToEnd, TagsTypedOneAfterTheOtherEachEndedByEnterAreAllKept) {
    AppFixture fx;
    fx.write_settings([](Config& c) { c.pane = Pane::Split; });
    const std::filesystem::path path = fx.workspace() / "harbor.md";
    write_note_file(path, "Harbor", "boats and gulls\n");

    const std::string failure = run_driven(fx, [&](const std::string& wid) -> std::string {
        if (auto f = window_ready(); !f.empty()) return f;
        if (auto f = click_item(wid, "card:harbor.md"); !f.empty()) return f;
        if (!wait_for([](const Seen& s) { return s.note_view_shown; })) return "the note did not open";
        if (auto f = settled(); !f.empty()) return f;
        if (auto f = click_item(wid, "bw-add-tag"); !f.empty()) return f;
        if (!wait_for([](const Seen& s) { return !s.keyboard_window.empty(); })) return "the tag field took no keyboard";
        for (const char* tag : {"work", "home", "boats"}) {
            xdotool({"type", "--delay", "0", tag});
            xdotool({"key", "Return"});
        }
        if (!wait_for([&](const Seen& s) {
                return quiet(s) && read_file(path).find("tags: [work, home, boats]") != std::string::npos;
            }, 10s))
            return "not every tag was kept (keyboard in \"" + seen.keyboard_window + "\", editor text \"" +
                   seen.editor_text + "\"):\n" + read_file(path);
        return capture_for_review("tags-typed-one-after-the-other");
    });
    ASSERT_EQ(failure, "");
}

// The first opening of every dialog and window, with the mouse at rest, in
// a left-to-right, a right-to-left and a long-worded language, at the
// default and the smallest window size: when the window goes to sleep, the
// dialog on screen is whole (inside the window, every glyph drawn) and a
// further frame would draw it no differently.
// Some open through an action queued with no input at all, as a job's
// reply would: the frame after it must come by itself.
TEST(EndToEnd, EveryDialogIsDrawnWholeAtItsFirstOpeningWithTheMouseAtRest) {
    struct Opening {
        const char* name;
        std::variant<Dialog, Action> how;
    };
    const std::vector<Opening> openings = {
        {"delete", Action{act::AskDelete{}}},  // the path is filled in below
        {"rename", Dialog{dlg::Rename{"Harbor"}}},
        {"move", Dialog{dlg::Move{}}},
        {"new-folder", Action{act::AskNewFolder{}}},  // the parent is filled in below
        {"print", Dialog{dlg::Print{}}},
        {"export", Action{act::OpenExport{}}},
        {"printers", Dialog{dlg::Printers{}}},
        {"settings", Action{act::OpenSettings{}}},
        {"help", Dialog{dlg::Help{}}},
        {"about", Dialog{dlg::About{0}}},
    };
    struct Size {
        const char* name;
        bool smallest;
    };
    for (const char* code : {"en", "ar", "de"})
        for (const Size size : {Size{"default", false}, Size{"smallest", true}}) {
            const std::string where = std::string(code) + ", " + size.name;
            AppFixture fx;
            const auto row = language_row_by_code(code);
            ASSERT_TRUE(row.has_value()) << code;
            fx.write_settings([&](Config& c) {
                c.pane = Pane::Split;
                c.language = LanguageChoice::fixed(*row);
            });
            const std::filesystem::path note = fx.workspace() / "harbor.md";
            write_note_file(note, "Harbor", "boats and gulls\n");
            std::vector<std::string> faults;
            const std::string failure = run_driven(fx, [&](const std::string& wid) -> std::string {
                if (auto f = window_ready(); !f.empty()) return f;
                if (size.smallest) {
                    xdotool({"windowsize", "--sync", wid, "880", "560"});
                    if (!wait_for([](const Seen&) { return dialog_watch.display.x == 880.0f; }))
                        return "the window did not take the smallest size";
                }
                {
                    std::lock_guard lock(mutex);
                    change = act::OpenPath{note, OpenMode::Editor};
                }
                request_repaint();
                if (!wait_for([](const Seen& s) { return s.note_view_shown && quiet(s); })) return "the note did not open";

                for (const Opening& o : openings) {
                    const int from = frames_now();
                    {
                        std::lock_guard lock(mutex);
                        dialog_watch.capture_frames = true;
                        if (const Dialog* d = std::get_if<Dialog>(&o.how)) {
                            dialog_watch.open = *d;
                        } else {
                            Action a = std::get<Action>(o.how);
                            if (auto* del = std::get_if<act::AskDelete>(&a)) del->path = note;
                            if (auto* folder = std::get_if<act::AskNewFolder>(&a)) folder->parent = fx.workspace();
                            change = std::move(a);
                        }
                    }
                    request_repaint();
                    if (!wait_for([&](const Seen& s) { return s.frames > from && quiet(s) && dialog_watch.shown; }))
                    {
                        std::lock_guard lock(mutex);
                        return std::string("the ") + o.name + " dialog never showed and settled (shown " +
                               std::to_string(dialog_watch.shown) + ", frames " + std::to_string(seen.frames) +
                               ", quiet after " + std::to_string(seen.quiet_after) + ")";
                    }
                    // What is on screen while the mouse rests.
                    ImVec2 pos, size_at_rest, display;
                    int missing = 0;
                    {
                        std::lock_guard lock(mutex);
                        pos = dialog_watch.pos;
                        size_at_rest = dialog_watch.size;
                        display = dialog_watch.display;
                        missing = seen.missing_glyphs;
                        dialog_watch.capture_frames = false;
                        if (dialog_watch.frame) {
                            (void)write_review_png(std::string("settle-dialog-") + code + "-" + size.name + "-" + o.name,
                                                   *dialog_watch.frame);
                            if (auto f = seam_shows_through(*dialog_watch.frame, dialog_watch.pos, dialog_watch.size,
                                                            dialog_watch.title_edge);
                                !f.empty())
                                faults.push_back(where + ", " + o.name + ": " + f);
                        }
                    }
                    const std::string at = where + ", " + o.name + ": ";
                    if (pos.y < 0 || pos.x < 0 || pos.y + size_at_rest.y > display.y + 0.5f ||
                        pos.x + size_at_rest.x > display.x + 0.5f)
                        faults.push_back(at + "not inside the window: " + std::to_string(int(pos.x)) + "," +
                                         std::to_string(int(pos.y)) + " " + std::to_string(int(size_at_rest.x)) + "×" +
                                         std::to_string(int(size_at_rest.y)));
                    if (missing != 0) faults.push_back(at + std::to_string(missing) + " glyphs drawn as missing");
                    // One frame more, asked for from outside: the same dialog.
                    const int drawn = frames_now();
                    request_repaint();
                    if (!wait_for([&](const Seen& s) { return s.frames > drawn && quiet(s); }))
                        return at + "no frame after the repaint request";
                    {
                        std::lock_guard lock(mutex);
                        if (std::abs(dialog_watch.pos.y - pos.y) > 0.5f || std::abs(dialog_watch.size.y - size_at_rest.y) > 0.5f ||
                            std::abs(dialog_watch.size.x - size_at_rest.x) > 0.5f)
                            faults.push_back(at + "unfinished while the mouse rested: " + std::to_string(int(size_at_rest.x)) +
                                             "×" + std::to_string(int(size_at_rest.y)) + " at y " +
                                             std::to_string(int(pos.y)) + ", then " +
                                             std::to_string(int(dialog_watch.size.x)) + "×" +
                                             std::to_string(int(dialog_watch.size.y)) + " at y " +
                                             std::to_string(int(dialog_watch.pos.y)));
                        dialog_watch.open = dlg::None{};
                    }
                    const int closing = frames_now();
                    request_repaint();
                    if (!wait_for([&](const Seen& s) { return s.frames > closing && quiet(s) && !dialog_watch.shown; }))
                        return at + "did not close";
                }
                return {};
            });
            ASSERT_EQ(failure, "") << where;
            for (const std::string& f : faults) ADD_FAILURE() << f;
        }
}

// About opened from the status bar right after the printers window was
// closed with Esc (the window reached from the print dialog's "Printers and
// drivers…"): the first frame that draws it draws it at its own size, the
// size it keeps, rather than at the whole window's height with its lower half
// empty until something else wakes the window.
TEST(EndToEnd, AboutAfterThePrintersWindowIsDrawnAtItsOwnSizeInItsFirstFrame) {
    AppFixture fx;
    fx.write_settings([](Config& c) { c.pane = Pane::Split; });
    const std::filesystem::path note = fx.workspace() / "harbor.md";
    write_note_file(note, "Harbor", "boats and gulls\n");
    constexpr int ROUNDS = 2;
    std::vector<std::string> faults;
    const std::string failure = run_driven(fx, [&](const std::string& wid) -> std::string {
        if (auto f = window_ready(); !f.empty()) return f;
        {
            std::lock_guard lock(mutex);
            change = act::OpenPath{note, OpenMode::Editor};
        }
        request_repaint();
        if (!wait_for([](const Seen& s) { return s.note_view_shown && quiet(s); })) return "the note did not open";
        const auto click = [&](ImVec2 p) {
            xdotool({"mousemove", "--window", wid, std::to_string(int(p.x)), std::to_string(int(p.y)), "click", "1"});
        };
        const auto showing = [](std::string_view id) {
            return [id](const Seen& s) {
                return quiet(s) && dialog_watch.shown && dialog_watch.name.find(id) != std::string::npos;
            };
        };
        for (int round = 1; round <= ROUNDS; ++round) {
            const std::string at = "round " + std::to_string(round) + ": ";
            {
                std::lock_guard lock(mutex);
                dialog_watch.open = dlg::Print{};
            }
            request_repaint();
            std::optional<ImVec2> printers;
            if (!wait_for([&](const Seen& s) {
                    return showing("bw-dialog-print")(s) && (printers = item_centre(s, "###bw-printers")).has_value();
                }))
                return at + "the print dialog did not open";
            click(*printers);
            if (!wait_for(showing("bw-dialog-printers"))) return at + "the printers window did not open";
            xdotool({"key", "Escape"});
            std::optional<ImVec2> about;
            if (!wait_for([&](const Seen& s) {
                    return quiet(s) && !dialog_watch.shown && (about = item_centre(s, "###bw-status-about")).has_value();
                }))
                return at + "Esc did not close the printers window";
            {
                std::lock_guard lock(mutex);
                dialog_watch.capture_frames = true;
                dialog_watch.first_frame.reset();
            }
            click(*about);
            if (!wait_for(showing("bw-dialog-about"))) return at + "About did not open";
            ImVec2 first, at_rest;
            {
                std::lock_guard lock(mutex);
                first = dialog_watch.first_size;
                at_rest = dialog_watch.size;
                dialog_watch.capture_frames = false;
                if (round == 1 && dialog_watch.first_frame)
                    (void)write_review_png("about-after-printers-first-frame", *dialog_watch.first_frame);
            }
            // One frame more, asked for from outside: About as it stays.
            const int drawn = frames_now();
            request_repaint();
            if (!wait_for([&](const Seen& s) { return s.frames > drawn && quiet(s); })) return at + "no frame after a repaint";
            {
                std::lock_guard lock(mutex);
                const ImVec2 settled = dialog_watch.size;
                const auto same = [](ImVec2 a, ImVec2 b) { return std::abs(a.x - b.x) <= 0.5f && std::abs(a.y - b.y) <= 0.5f; };
                const auto text = [](ImVec2 v) { return std::to_string(int(v.x)) + "×" + std::to_string(int(v.y)); };
                if (!same(first, settled) || !same(at_rest, settled))
                    faults.push_back(at + "About first drawn at " + text(first) + ", at rest " + text(at_rest) +
                                     ", then " + text(settled) + " (window " + text(dialog_watch.display) + ")");
                dialog_watch.open = dlg::None{};
            }
            request_repaint();
            if (!wait_for([](const Seen& s) { return quiet(s) && !dialog_watch.shown; })) return at + "About did not close";
        }
        return {};
    });
    ASSERT_EQ(failure, "");
    for (const std::string& f : faults) ADD_FAILURE() << f;
}

// A dialog that is still measuring itself is not drawn yet, but it is open:
// a click that comes while it measures (the frame that opened it was slow)
// does not reach the card behind it and open that note.
TEST(EndToEnd, AClickWhileADialogMeasuresItselfDoesNotReachTheCardsBehind) {
    AppFixture fx;
    const std::filesystem::path note = fx.workspace() / "harbor.md";
    write_note_file(note, "Harbor", "boats and gulls\n");
    const std::string failure = run_driven(fx, [&](const std::string& wid) -> std::string {
        if (auto f = window_ready(); !f.empty()) return f;
        std::optional<ImVec2> card;
        if (!wait_for([&](const Seen& s) { return quiet(s) && (card = item_centre(s, "card:harbor.md")).has_value(); }))
            return "no card drawn";
        const std::string x = std::to_string(int(card->x)), y = std::to_string(int(card->y));
        xdotool({"mousemove", "--window", wid, x, y});
        if (!wait_for([&](const Seen& s) { return quiet(s) && int(s.mouse.x) == int(card->x); }))
            return "the window never took the pointer's move";
        {
            std::lock_guard lock(mutex);
            dialog_watch.open = dlg::About{};
            frame_hold = FrameHold{true, true, std::chrono::milliseconds(0)};
        }
        request_repaint();
        if (!wait_for([](const Seen&) { return frame_hold.holding; })) return "no frame to hold";
        xdotool({"click", "1"});
        {
            std::lock_guard lock(mutex);
            frame_hold.sent = true;
        }
        changed.notify_all();
        // A pointer move after the click: the frame that sees it has taken it.
        xdotool({"mousemove", "--window", wid, x, std::to_string(int(card->y) + 3)});
        if (!wait_for([&](const Seen& s) { return quiet(s) && int(s.mouse.y) == int(card->y) + 3; }))
            return "the window never took the click";
        std::lock_guard lock(mutex);
        if (seen.note_view_shown) return "the click opened the note behind the dialog";
        if (!dialog_watch.shown || dialog_watch.name.find("bw-dialog-about") == std::string::npos)
            return "About is not open";
        return {};
    });
    EXPECT_EQ(failure, "");
}

// A double-click slower than ImGui's own 0.3 s but within the desktop's
// double-click time (0.5 s where the display names none, as under Xvfb) on a
// pinned card whose note starts with a task: the first click opens the
// viewer, whose task box then sits under the pointer; the second click must
// not tick it, and the double-click ends in the viewer.
TEST(EndToEnd, ASlowDoubleClickOnACardDoesNotTickTheTaskUnderIt) {
    AppFixture fx;
    fx.write_settings([](Config& c) { c.pane = Pane::Preview; });
    const std::filesystem::path note = fx.workspace() / "todo.md";
    write_file(note, "---\ntitle: Todo\npinned: true\n---\n- [ ] item\n- [ ] other\n");
    write_note_file(fx.workspace() / "other.md", "Other", "nothing to see\n");
    const std::string bytes_before = read_file(note);

    const std::string failure = run_driven(fx, [&](const std::string& wid) -> std::string {
        if (auto f = window_ready(); !f.empty()) return f;
        // Where the viewer draws the task box: open the note there once, then
        // go back to the cards. Nothing but input brings a frame after the one
        // that opens it, so the test asks for one, and takes the box from the
        // viewer at rest.
        {
            std::lock_guard lock(mutex);
            change = act::OpenPath{note, OpenMode::Viewer};
        }
        request_repaint();
        if (!wait_for([](const Seen& s) { return s.changed_in > 0 && s.frames >= s.changed_in; }))
            return "no frame took the note's opening";
        int opened_in = 0;
        {
            std::lock_guard lock(mutex);
            opened_in = seen.frames;
        }
        request_repaint();
        std::optional<ImRect> task;
        if (!wait_for([&](const Seen& s) {
                return s.frames > opened_in && quiet(s) && s.note_view_shown && s.pane == Pane::Preview &&
                       (task = item_box(s, "##bw-task-item")).has_value();
            }))
            return "the viewer shows no task box (note view shown: " + std::to_string(seen.note_view_shown) + ")";
        xdotool({"key", "Escape"});
        std::optional<ImRect> card;
        if (!wait_for([&](const Seen& s) {
                return quiet(s) && !s.note_view_shown && (card = item_box(s, "card:todo.md")).has_value();
            }))
            return "Esc did not go back to the cards";

        // A point on the card that the task box covers once the viewer is up.
        ImRect both = *task;
        both.ClipWithFull(*card);
        if (both.GetWidth() < 2 || both.GetHeight() < 2) return "the card does not lie under the viewer's task box";
        const int x = int(both.GetCenter().x), y = int(both.GetCenter().y);
        xdotool({"mousemove", "--window", wid, std::to_string(x), std::to_string(y), "click", "--repeat", "2",
                 "--delay", "450", "1"});
        // A pointer move after the clicks: ImGui takes no move queued behind a
        // click in the same frame, so the frame that sees it has taken them.
        xdotool({"mousemove", "--window", wid, std::to_string(x + 40), std::to_string(y)});
        if (!wait_for([&](const Seen& s) { return quiet(s) && int(s.mouse.x) >= x + 40; }))
            return "the window never took the clicks";
        std::lock_guard lock(mutex);
        if (!seen.note_view_shown || seen.note_path != note) return "the first click did not open the note";
        if (seen.pane != Pane::Preview) return "the double-click did not end in the viewer";
        // Else the second click could not have reached the box.
        const std::optional<ImRect> box_now = item_box(seen, "##bw-task-item");
        if (!box_now || !box_now->Contains(ImVec2(float(x), float(y))))
            return "the viewer's task box is not where the second click went";
        if (seen.dirty) return "the second click changed the note: " + seen.editor_text;
        return {};
    });
    ASSERT_EQ(failure, "");
    EXPECT_EQ(read_file(note), bytes_before);
}

// Two clicks are a double-click by their own times, against the desktop's
// double-click time (here the display's resource, one second), whatever the
// frames between them take. A pair 0.2 s apart is a double-click even though
// the frame that takes the first press lasts 1.5 s, so the window reads the
// second long after. A pair 1.2 s apart is two single clicks even though a
// slow frame before them lets both queue up, so the window takes them in
// quick frames one after the other. A double-click on a card
// opens the viewer; on the split view's divider it puts the divider back in
// the middle.
TEST(EndToEnd, DoubleClicksAreTimedByTheClicksNotByTheFrames) {
    test::PrivateDisplay server;
    ASSERT_EQ(server.start(), "");
    const char* outer = std::getenv("DISPLAY");
    const std::string outer_display = outer ? outer : "";
    setenv("DISPLAY", server.name.c_str(), 1);
    ASSERT_EQ(load_display_resources(server.name, "Xft.dpi:\t96\n*multiClickTime:\t1000\n"), "");

    AppFixture fx;
    fx.write_settings([](Config& c) {
        c.pane = Pane::Split;
        c.split_ratio = 0.3f;
    });
    const std::filesystem::path note = fx.workspace() / "harbor.md";
    write_note_file(note, "Harbor", "boats and gulls\n");
    const std::string bytes_before = read_file(note);

    struct Case {
        const char* name;
        const char* target;  // the item clicked
        int dy;              // below its centre, so pairs of different cases never meet
        int apart_ms;        // between the two clicks, as xdotool sends them
        bool queued;         // a slow frame before the clicks, else the one taking the first press
        int frame_ms;        // the least that slow frame lasts (it lasts until both clicks were sent)
        bool double_click;
        // Sent to the window by another program (XSendEvent), as automation
        // tools do: such events carry no server time, only "now" (zero).
        bool sent_to_window = false;
    };
    const Case cases[] = {
        {"card, 0.2 s apart, a slow frame between", "card:harbor.md", 0, 200, false, 1500, true},
        {"card, 1.2 s apart, queued and taken at once", "card:harbor.md", 10, 1200, true, 0, false},
        {"divider, 0.2 s apart, a slow frame between", "###bw-split-divider", -60, 200, false, 1500, true},
        {"divider, 1.2 s apart, queued and taken at once", "###bw-split-divider", 60, 1200, true, 0, false},
        {"card, 1.6 s apart, sent to the window", "card:harbor.md", 20, 1600, false, 0, false, true},
        {"divider, 1.6 s apart, sent to the window", "###bw-split-divider", -30, 1600, false, 0, false, true},
    };
    std::vector<std::string> faults;
    const std::string failure = run_driven(fx, [&](const std::string& wid) -> std::string {
        if (auto f = window_ready(); !f.empty()) return f;
        for (const Case& c : cases) {
            const std::string at = std::string(c.name) + ": ";
            const bool on_card = std::string_view(c.target).starts_with("card:");
            // The cards, or the note in the split view with the divider off centre.
            {
                std::lock_guard lock(mutex);
                change = on_card ? Action{act::ShowNoteView{false}} : Action{act::OpenPath{note, OpenMode::Editor}};
                adjust = [](App& app) {
                    app.pane = Pane::Split;
                    app.config.split_ratio = 0.3f;
                };
            }
            request_repaint();
            if (!wait_for([](const Seen& s) { return s.changed_in > 0 && s.frames >= s.changed_in; }))
                return at + "no frame took the change";
            // What the change opened, drawn at rest.
            const int from = frames_now();
            request_repaint();
            std::optional<ImVec2> target;
            if (!wait_for([&](const Seen& s) {
                    return quiet(s) && s.frames > from && s.note_view_shown != on_card &&
                           (target = item_centre(s, c.target)).has_value();
                })) {
                std::lock_guard lock(mutex);
                std::string labels;
                for (const auto& [label, centre] : seen.items) labels += " " + label;
                return at + "no " + c.target + " drawn; items:" + labels;
            }
            // The pointer comes to rest first: a press in the frame that
            // also moves it would drag the divider by the move.
            const int x = int(target->x), y = int(target->y) + c.dy;
            xdotool({"mousemove", "--window", wid, std::to_string(x), std::to_string(y)});
            if (!wait_for([&](const Seen& s) { return quiet(s) && int(s.mouse.x) == x && int(s.mouse.y) == y; }))
                return at + "the window never took the pointer's move";
            {
                std::lock_guard lock(mutex);
                seen.changed_in = -1;
                frame_hold = FrameHold{true, c.queued, std::chrono::milliseconds(c.frame_ms)};
            }
            if (c.queued) {
                request_repaint();
                if (!wait_for([](const Seen&) { return frame_hold.holding; })) return at + "no frame to hold";
            }
            if (c.sent_to_window)
                xdotool({"click", "--window", wid, "--repeat", "2", "--delay", std::to_string(c.apart_ms), "1"});
            else
                xdotool({"click", "--repeat", "2", "--delay", std::to_string(c.apart_ms), "1"});
            {
                std::lock_guard lock(mutex);
                frame_hold.sent = true;
            }
            changed.notify_all();
            // A pointer move after the clicks: the frame that sees it has taken them.
            xdotool({"mousemove", "--window", wid, std::to_string(x + 40), std::to_string(y)});
            if (!wait_for([&](const Seen& s) { return quiet(s) && int(s.mouse.x) >= x + 40; }))
                return at + "the window never took the clicks";
            std::lock_guard lock(mutex);
            if (frame_hold.armed) return at + "no frame took the first press";
            if (on_card) {
                if (!seen.note_view_shown || seen.note_path != note) return at + "the first click did not open the note";
                const Pane expected = c.double_click ? Pane::Preview : Pane::Split;
                if (seen.pane != expected)
                    faults.push_back(at + (c.double_click ? "not taken as a double-click: the viewer did not open"
                                                          : "taken as a double-click: the viewer opened"));
                if (seen.dirty) faults.push_back(at + "the second click changed the note: " + seen.editor_text);
            } else {
                const float expected = c.double_click ? 0.5f : 0.3f;
                if (std::abs(seen.split_ratio - expected) > 1e-4f)
                    faults.push_back(at + "the divider's ratio is " + std::to_string(seen.split_ratio) + ", not " +
                                     std::to_string(expected));
            }
        }
        return {};
    });
    if (outer_display.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", outer_display.c_str(), 1);
    ASSERT_EQ(failure, "");
    for (const std::string& f : faults) ADD_FAILURE() << f;
    EXPECT_EQ(read_file(note), bytes_before);
}

// About `length` characters, typed at full speed into a new note.
std::string words_to_type(std::size_t length) {
    std::string typed;
    for (int i = 0; typed.size() < length; ++i) typed += std::string("harbor lights ") + char('a' + i % 26) + " ";
    return typed;
}

// A start after the end: the note comes up with every typed character, as
// saved, and nothing was set aside as unsaved text.
std::string next_start_shows(AppFixture& fx, const std::filesystem::path& path, const std::string& typed) {
    const std::string failure = run_driven(fx, [&](const std::string&) -> std::string {
        if (auto f = window_ready(); !f.empty()) return f;
        if (!wait_for([&](const Seen& s) { return quiet(s) && s.note_view_shown && s.note_path == path; }))
            return "the next start did not open " + path.filename().string();
        std::lock_guard lock(mutex);
        if (seen.dirty) return "the next start opened the note with unsaved changes";
        if (seen.editor_text.find(typed) == std::string::npos) return "the next start shows: " + seen.editor_text;
        return {};
    });
    if (!failure.empty()) return "next start: " + failure;
    if (std::filesystem::exists(fx.workspace() / ".trash")) return "unsaved text was set aside in .trash";
    return {};
}

// Another client destroys the window right after a burst of typing
// (XDestroyWindow, as a session's end or a crashed window manager may do):
// the program closes as on a close request, with every key it was sent in
// the note, instead of ending on the X errors that drawing to the window
// brings.
TEST(EndToEnd, AWindowDestroyedFromOutsideClosesWithEveryTypedKeySaved) {
    const std::string typed = words_to_type(150);
    AppFixture fx;
    fx.write_settings([](Config& c) { c.pane = Pane::Split; });
    write_note_file(fx.workspace() / "other.md", "Other", "nothing to see\n");

    std::filesystem::path path;
    const std::string failure = run_driven(fx, [&](const std::string& wid) -> std::string {
        if (auto f = window_ready(); !f.empty()) return f;
        if (auto f = new_note_with_editor(); !f.empty()) return f;
        {
            std::lock_guard lock(mutex);
            path = seen.note_path;
        }
        xdotool({"type", "--delay", "0", typed});
        xdotool({"windowclose", wid});
        // The keys not yet taken are handed to the editor first, a frame
        // each, which takes a while on a busy machine.
        if (!wait_for([](const Seen& s) { return s.window_closed; }, 120s))
            return "the program went on after its window was destroyed";
        return {};
    });
    ASSERT_EQ(failure, "");
    const std::string text = read_file(path);
    EXPECT_NE(text.find(typed), std::string::npos) << path << ":\n" << text;
    EXPECT_EQ(next_start_shows(fx, path, typed), "");
}

// The connection to the X server is lost (the server ends) with unsaved text
// in the editor: the note is written before the program ends. The program
// runs in a child process on a display of its own, since it ends there.
TEST(EndToEnd, ALostDisplayConnectionEndsWithTheUnsavedTextSaved) {
    // Each key is drawn before the server goes: a short line.
    const std::string typed = words_to_type(60);
    AppFixture fx;
    fx.write_settings([](Config& c) { c.pane = Pane::Split; });
    write_note_file(fx.workspace() / "other.md", "Other", "nothing to see\n");
    PrivateDisplay display;
    ASSERT_EQ(display.start(), "");
    // The new note's path, from the child.
    int path_pipe[2];
    ASSERT_EQ(pipe(path_pipe), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(path_pipe[0]);
        setenv("DISPLAY", display.name.c_str(), 1);
        const std::string failure = run_driven(fx, [&](const std::string&) -> std::string {
            if (auto f = window_ready(); !f.empty()) return f;
            if (auto f = new_note_with_editor(); !f.empty()) return f;
            std::string path;
            {
                std::lock_guard lock(mutex);
                path = seen.note_path.string() + "\n";
            }
            if (write(path_pipe[1], path.data(), path.size()) != ssize_t(path.size())) return "no path written";
            xdotool({"type", "--delay", "0", typed});
            // Every key in the editor and none saved yet: the server goes.
            if (!wait_for([&](const Seen& s) { return s.dirty && s.editor_text.find(typed) != std::string::npos; }))
                return "the editor did not take the typed text";
            kill(display.pid, SIGKILL);  // the parent reaps it
            if (!wait_for([](const Seen& s) { return s.window_closed; }))
                return "the program went on without its display";
            return "the window run returned without its display";
        });
        std::fprintf(stderr, "%s\n", failure.c_str());
        _exit(failure.empty() ? 3 : 2);
    }
    close(path_pipe[1]);
    std::string path;
    char c = 0;
    while (read_some(path_pipe[0], &c, 1).value_or(0) == 1 && c != '\n') path += c;
    close(path_pipe[0]);
    const ExitStatus status = wait_child(child);
    // Ended from inside Xlib's handler of the lost connection, which must not
    // return: status 1, as Xlib's own handler ends it.
    EXPECT_EQ(status, (ExitStatus{1, 0}));
    ASSERT_FALSE(path.empty());
    const std::string text = read_file(path);
    EXPECT_NE(text.find(typed), std::string::npos) << path << ":\n" << text;
    EXPECT_EQ(next_start_shows(fx, path, typed), "");
}

// A note file the user made read-only (chmod 444) opens read-only: what is
// typed changes neither the editor's text nor the file, which keeps its
// bytes, its inode and its mode, and Ctrl+S finds nothing to save.
TEST(EndToEnd, ANoteFileMadeReadOnlyIsNeverReplaced) {
    AppFixture fx;
    fx.write_settings([](Config& c) { c.pane = Pane::Split; });
    write_note_file(fx.workspace() / "other.md", "Other", "nothing to see\n");
    const std::filesystem::path path = fx.workspace() / "locked.md";
    write_note_file(path, "Locked", "boats and gulls\n");
    const std::string before = read_file(path);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    const ino_t inode = st.st_ino;

    {
        std::lock_guard lock(mutex);
        start_file = path.string();
    }
    const std::string failure = run_driven(fx, [&](const std::string&) -> std::string {
        if (auto f = window_ready(); !f.empty()) return f;
        if (!wait_for([](const Seen& s) { return s.note_open; })) return "the note did not open";
        xdotool({"type", "--delay", "0", "Ahoy "});
        xdotool({"key", "--clearmodifiers", "ctrl+s"});
        // The keys are taken in order: Ctrl+S's answer comes after the typing.
        if (!wait_for([](const Seen& s) { return s.status == "No changes" || s.status == "Saved"; }))
            return "Ctrl+S said nothing";
        std::lock_guard lock(mutex);
        if (seen.status != "No changes") return "Ctrl+S said \"" + seen.status + "\"";
        if (seen.editor_text.find("Ahoy") != std::string::npos) return "the editor took the typing: " + seen.editor_text;
        return {};
    });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(read_file(path), before);
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// Keys received just before the connection to the X server is lost: the
// ones still waiting in the input queue (the frames were busy) reach the
// file too, without any drawing. The window is parked, once every typed
// character has been received and most still wait, until the server is
// gone, so the loss always meets a full queue.
TEST(EndToEnd, KeysReceivedBeforeTheDisplayIsLostAreAllSaved) {
    const std::string typed = words_to_type(60);
    AppFixture fx;
    fx.write_settings([](Config& c) { c.pane = Pane::Split; });
    write_note_file(fx.workspace() / "other.md", "Other", "nothing to see\n");
    PrivateDisplay display;
    ASSERT_EQ(display.start(), "");
    // From the child: the new note's path, then a request to end the server;
    // to the child: word that it has ended.
    int from_child[2], to_child[2];
    ASSERT_EQ(pipe(from_child), 0);
    ASSERT_EQ(pipe(to_child), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(from_child[0]);
        close(to_child[1]);
        setenv("DISPLAY", display.name.c_str(), 1);
        const std::string failure = run_driven(fx, [&](const std::string&) -> std::string {
            if (auto f = window_ready(); !f.empty()) return f;
            if (auto f = new_note_with_editor(); !f.empty()) return f;
            // Ctrl+N's key releases taken first: held back with the typing,
            // the keys would stay down long enough to repeat.
            if (!wait_for(quiet)) return "the window did not settle after Ctrl+N";
            std::string path;
            {
                std::lock_guard lock(mutex);
                path = seen.note_path.string() + "\n";
                keys_held_until = typed;
            }
            if (write(from_child[1], path.data(), path.size()) != ssize_t(path.size())) return "no path written";
            xdotool({"type", "--delay", "0", typed});
            if (!wait_for([](const Seen&) { return parked; }, 60s)) return "the typed text was not received";
            {
                std::lock_guard lock(mutex);
                if (queued_when_parked.size() < typed.size() / 2)
                    return "only \"" + queued_when_parked + "\" still queued";
            }
            const char end_it = 'k';
            if (write(from_child[1], &end_it, 1) != 1) return "no request to end the server";
            char ended = 0;
            if (read_some(to_child[0], &ended, 1).value_or(0) != 1) return "the server did not end";
            {
                std::lock_guard lock(mutex);
                parked_until_released = false;
            }
            changed.notify_all();
            if (!wait_for([](const Seen& s) { return s.window_closed; }))
                return "the program went on without its display";
            return "the window run returned without its display";
        });
        std::fprintf(stderr, "%s\n", failure.c_str());
        _exit(failure.empty() ? 3 : 2);
    }
    close(from_child[1]);
    close(to_child[0]);
    std::string path;
    char c = 0;
    while (read_some(from_child[0], &c, 1).value_or(0) == 1 && c != '\n') path += c;
    if (read_some(from_child[0], &c, 1).value_or(0) == 1) {
        display.kill();  // reaped: the server is gone before the window goes on
        const char ended = 'd';
        EXPECT_EQ(write(to_child[1], &ended, 1), 1);
    }
    close(from_child[0]);
    close(to_child[1]);
    const ExitStatus status = wait_child(child);
    EXPECT_EQ(status, (ExitStatus{1, 0}));
    ASSERT_FALSE(path.empty());
    const std::string text = read_file(path);
    EXPECT_NE(text.find(typed), std::string::npos) << path << ":\n" << text;
}

}  // namespace
}  // namespace bw::test
