// Typing in split view as the user meets it: the program's own window under
// X (Xvfb and Mesa's software renderer in `make bench`), keys sent through
// the X server's test extension at a typist's pace, and every drawn frame
// timed. A key is shown once a frame has it in the editor and the viewer
// draws a parse of a text that holds it; the time from sending the key to
// that frame is its key-to-paint. Measured in a 10 KB and a 4 MiB note (a
// paragraph in the middle), then a burst of keys into the 4 MiB note closed
// at once with SIGTERM: the time until the program is done with every key
// written to the file.
//
//   bench_app_split_typing   (under X; prints each figure beside its goal and baseline)
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_window.h"
#include "app/runner.h"
#include "config/config.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "markdown/corpus.h"  // bench/markdown
#include "fonts/install/font_bank.h"
#include "ui/note_view/note_view_state.h"

// Last: Xlib's macros (None, Bool, True) would clash with names above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int PACED_KEYS = 60;
constexpr auto KEY_INTERVAL = 120ms;  // 8 keys a second: a quick typist
constexpr int BURST_KEYS = 100;
constexpr std::size_t FIRST_KEYS = 10;  // the first keys in a note just opened: none may pause

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The test extension, loaded at run time: only its shared library is
// installed, not its headers.
struct XTest {
    using FakeKey = int (*)(Display*, unsigned, int, unsigned long);
    Display* display = nullptr;
    FakeKey fake_key = nullptr;
    KeyCode x_key = 0;

    bool open() {
        void* lib = dlopen("libXtst.so.6", RTLD_NOW);
        if (!lib) return false;
        fake_key = reinterpret_cast<FakeKey>(dlsym(lib, "XTestFakeKeyEvent"));
        display = XOpenDisplay(nullptr);
        if (!fake_key || !display) return false;
        x_key = XKeysymToKeycode(display, XK_x);
        return x_key != 0;
    }
    void type_x(bool flush = true) {
        fake_key(display, x_key, True, CurrentTime);
        fake_key(display, x_key, False, CurrentTime);
        if (flush) XFlush(display);
    }
    void flush() { XSync(display, False); }
};

// One drawn frame: when, and how many bytes each pane's text has.
struct FrameRecord {
    Clock::time_point began;  // the frame's work began (before the fonts are brought up to date)
    Clock::time_point at;
    std::size_t editor_bytes = 0;
    std::size_t viewer_bytes = 0;  // of the text the viewer's parse belongs to
    bool parsing = false;          // a whole parse under way on the worker
    int font_rebuilds = 0;
    std::size_t viewer_drawn = 0;  // blocks the viewer drew or measured
};

struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<FrameRecord> frames;
    bool ready = false;      // the note open, the editor has the keyboard, the viewer current
    bool idle = false;       // asleep after the last frame
    std::size_t base_bytes = 0;
    std::optional<Clock::time_point> exited;
};

Shared* shared_state = nullptr;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A byte in the middle of the note that starts a plain paragraph line, and
// its character index in the body.
std::size_t middle_paragraph_byte(const std::string& body) {
    std::size_t at = body.find("\n\n", body.size() / 2);
    while (at != std::string::npos) {
        const std::size_t line = at + 2;
        if (line < body.size() && std::isalpha(static_cast<unsigned char>(body[line])) &&
            body.compare(line, 6, "Setext") != 0)
            return body.find(' ', line);
        at = body.find("\n\n", line);
    }
    return body.size() / 2;
}

std::size_t chars_before(const std::string& s, std::size_t byte) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < byte && i < s.size(); ++i) n += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
    return n;
}

struct Scenario {
    std::size_t bytes = 0;
    bool burst_then_close = false;
};

struct Outcome {
    std::vector<double> paint_ms;   // key to the frame showing it in both panes
    std::vector<double> editor_ms;  // key to the frame showing it in the editor
    std::vector<double> lag_ms;     // the editor's frame to the viewer's
    int missing = 0;                // keys never shown in both panes
    double first_keys_frame_ms = -1;  // the longest frame from the first key until the tenth is shown
    double close_s = -1;            // SIGTERM to the program done
    bool on_disk = false;           // every key of the burst in the file
    std::string error;
};

Outcome run_scenario(const Scenario& sc) {
    Outcome out;
    const fs::path dir = fs::temp_directory_path() / ("bw-split-bench-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "ws");
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("BRINDLE_WICK_LANG", "en", 1);
    // The corpus opens with front matter, which stays out of the editor.
    const std::string file_text = bw::bench::make_markdown_corpus(sc.bytes);
    const fs::path note = dir / "ws" / "note.md";
    std::ofstream(note, std::ios::binary) << file_text;
    bw::Config config = bw::default_config();
    config.workspace = dir / "ws";
    config.pane = bw::Pane::Split;
    config.last_open = "note.md";
    if (!bw::save_config(config)) {
        out.error = "could not write the settings";
        return out;
    }

    Shared shared;
    shared_state = &shared;
    XTest xt;
    if (!xt.open()) {
        out.error = "no X display with the test extension";
        return out;
    }

    bool caret_placed = false;
    std::map<std::uint64_t, std::size_t> revision_bytes;
    Clock::time_point frame_began;
    bw::AppWindowHooks hooks;
    hooks.before_each_frame = [&](bw::App& app) {
        frame_began = Clock::now();
        if (caret_placed || !app.current_note || !app.note_view_shown) return;
        const std::string body = app.editor_text;
        const std::size_t c = chars_before(body, middle_paragraph_byte(body));
        app.pending_selection = std::pair{c, c};
        caret_placed = true;
    };
    hooks.after_each_frame = [&](bw::App& app) {
        if (!app.note_view) return;
        bw::NoteViewState& s = *app.note_view;
        const std::size_t editor = bw::text_editor_bytes(s.editor);
        revision_bytes[s.text_revision] = editor;
        auto shown = revision_bytes.find(s.parsed_revision);
        std::lock_guard lock(shared.mutex);
        shared.frames.push_back({frame_began, Clock::now(), editor, shown == revision_bytes.end() ? 0 : shown->second,
                                 s.parse_job.valid(), bw::font_bank(ImGui::GetCurrentContext()).rebuild_count(),
                                 s.view_cache.drawn});
        const bool keyboard = GImGui->ActiveId != 0 && GImGui->ActiveIdWindow &&
                              std::string_view(GImGui->ActiveIdWindow->Name).find("bw-editor-pane") != std::string_view::npos;
        if (!shared.ready && caret_placed && keyboard && bw::viewer_blocks_current(s) && !s.parse->blocks.empty()) {
            shared.ready = true;
            shared.base_bytes = editor;
        }
        shared.idle = false;
        shared.changed.notify_all();
    };
    hooks.on_idle = [&](bw::App&) {
        std::lock_guard lock(shared.mutex);
        shared.idle = true;
        shared.changed.notify_all();
    };

    std::vector<Clock::time_point> sent;
    std::optional<Clock::time_point> close_at;
    std::thread driver([&] {
        {
            std::unique_lock lock(shared.mutex);
            if (!shared.changed.wait_for(lock, 120s, [&] { return shared.ready && shared.idle; })) {
                out.error = "the note never became ready for typing";
                lock.unlock();
                bw::request_close();
                return;
            }
        }
        // Keys go to the focused window; without a window manager nothing
        // gives it the focus.
        const std::string focus = "xdotool search --sync --pid " + std::to_string(getpid()) +
                                  " --name '^BrindleWick$' windowfocus --sync >/dev/null 2>&1";
        if (std::system(focus.c_str()) != 0) std::fprintf(stderr, "split typing: could not focus the window\n");
        if (!sc.burst_then_close) {
            auto next = Clock::now();
            for (int i = 0; i < PACED_KEYS; ++i) {
                std::this_thread::sleep_until(next);  // the typist's pace, not a synchronisation
                sent.push_back(Clock::now());
                xt.type_x();
                next += KEY_INTERVAL;
            }
            // Until the last key is shown in both panes and the window rests.
            std::unique_lock lock(shared.mutex);
            shared.changed.wait_for(lock, 60s, [&] {
                return shared.idle && !shared.frames.empty() &&
                       shared.frames.back().viewer_bytes >= shared.base_bytes + PACED_KEYS &&
                       shared.frames.back().editor_bytes >= shared.base_bytes + PACED_KEYS;
            });
            lock.unlock();
            bw::request_close();
        } else {
            for (int i = 0; i < BURST_KEYS; ++i) xt.type_x(false);
            xt.flush();  // the server has every key before the close
            close_at = Clock::now();
            std::raise(SIGTERM);
        }
    });
    auto r = bw::run_app_window(bw::StartupArgs{}, hooks);
    const auto exited = Clock::now();
    driver.join();
    XCloseDisplay(xt.display);
    shared_state = nullptr;
    if (!r) {
        out.error = r.error();
        return out;
    }
    if (!out.error.empty()) return out;

    if (std::getenv("BW_SPLIT_BENCH_DEBUG") && !shared.frames.empty())
        std::fprintf(stderr, "frames %zu base %zu last editor %zu viewer %zu\n", shared.frames.size(), shared.base_bytes,
                     shared.frames.back().editor_bytes, shared.frames.back().viewer_bytes);
    if (std::getenv("BW_SPLIT_BENCH_DEBUG") && !sent.empty())
        for (const FrameRecord& f : shared.frames)
            if (f.at > sent[0])
                std::fprintf(stderr, "frame at %8.1f ms (clock %.6f s) worked %6.1f ms, fonts %d, viewer drew %zu, editor +%zu viewer +%zu%s\n",
                             ms(f.at - sent[0]), std::chrono::duration<double>(f.began.time_since_epoch()).count(), ms(f.at - f.began), f.font_rebuilds, f.viewer_drawn,
                             f.editor_bytes - shared.base_bytes, f.viewer_bytes - shared.base_bytes, f.parsing ? " parsing" : "");
    if (sc.burst_then_close) {
        out.close_s = std::chrono::duration<double>(exited - *close_at).count();
        const std::string saved = read_file(note);
        // The front matter is written back in the program's own form: the
        // keys and the note's end are what must be there.
        const std::size_t tail = 4096;
        out.on_disk = saved.find(std::string(BURST_KEYS, 'x')) != std::string::npos && saved.size() > tail &&
                      saved.compare(saved.size() - tail, tail, file_text, file_text.size() - tail, tail) == 0;
    } else {
        const std::size_t base = shared.base_bytes;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            std::optional<Clock::time_point> editor, both;
            for (const FrameRecord& f : shared.frames) {
                if (f.at < sent[i]) continue;
                if (!editor && f.editor_bytes >= base + i + 1) editor = f.at;
                if (f.editor_bytes >= base + i + 1 && f.viewer_bytes >= base + i + 1) {
                    both = f.at;
                    break;
                }
            }
            if (!both || !editor) {
                ++out.missing;
                continue;
            }
            if (std::getenv("BW_SPLIT_BENCH_DEBUG")) {
                for (const FrameRecord& f : shared.frames)
                    if (f.at == *both) std::fprintf(stderr, "key %zu: paint %.1f ms, its frame worked %.1f ms, began %.1f ms after the key\n", i, ms(*both - sent[i]), ms(f.at - f.began), ms(f.began - sent[i]));
            }
            if (i + 1 == FIRST_KEYS) {
                // Its work from its start (the fonts brought up to date
                // first) to the frame drawn.
                for (const FrameRecord& f : shared.frames)
                    if (f.at >= sent[0] && f.at <= *both) out.first_keys_frame_ms = std::max(out.first_keys_frame_ms, ms(f.at - f.began));
            }
            out.paint_ms.push_back(ms(*both - sent[i]));
            out.editor_ms.push_back(ms(*editor - sent[i]));
            out.lag_ms.push_back(ms(*both - *editor));
        }
    }
    fs::remove_all(dir);
    return out;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

void goal_line(const char* what, double value, double limit, const char* unit, const std::string& baseline) {
    if (value <= limit)
        std::printf("%s: %.1f %s (goal <= %.1f %s, %s): met\n", what, value, unit, limit, unit, baseline.c_str());
    else
        std::printf("%s: %.1f %s (goal <= %.1f %s, %s): MISSED by %.1f %s\n", what, value, unit, limit, unit,
                    baseline.c_str(), value - limit, unit);
}

}  // namespace

int main() {
    if (!std::getenv("DISPLAY")) {
        std::printf("split typing: no X display, skipped\n");
        return 0;
    }
    // The largest note the program edits: a longer file opens read-only.
    constexpr std::size_t SMALL = 10 << 10, LARGE = (4 << 20) - (4 << 10);
    // BW_SPLIT_BENCH_ONLY=large runs the 4 MiB typing alone (for a profiler).
    const bool only_large = std::getenv("BW_SPLIT_BENCH_ONLY") && std::string(std::getenv("BW_SPLIT_BENCH_ONLY")) == "large";
    const Outcome small = only_large ? Outcome{} : run_scenario({SMALL, false});
    const Outcome large = run_scenario({LARGE, false});
    const Outcome burst = only_large ? Outcome{} : run_scenario({LARGE, true});
    for (const auto* o : {&small, &large, &burst})
        if (!o->error.empty()) std::printf("split typing: %s\n", o->error.c_str());
    auto row = [](const char* name, const Outcome& o) {
        std::printf("split view %-7s key-to-paint median %6.1f ms  p90 %6.1f ms  max %6.1f ms | editor alone median %5.1f ms"
                    " | viewer behind the editor median %5.1f ms  max %6.1f ms | keys not shown %d\n",
                    name, percentile(o.paint_ms, 0.5), percentile(o.paint_ms, 0.9), percentile(o.paint_ms, 1.0),
                    percentile(o.editor_ms, 0.5), percentile(o.lag_ms, 0.5), percentile(o.lag_ms, 1.0), o.missing);
    };
    row("10 KB", small);
    row("4 MiB", large);
    if (!small.paint_ms.empty() && !large.paint_ms.empty()) {
        const double s = percentile(small.paint_ms, 0.5), l = percentile(large.paint_ms, 0.5);
        char base[96];
        std::snprintf(base, sizeof base, "10 KB note %.1f ms", s);
        goal_line("split view, 4 MiB key-to-paint median", l, 1.5 * s, "ms", base);
        std::snprintf(base, sizeof base, "10 KB note %.1f ms", percentile(small.paint_ms, 0.9));
        goal_line("split view, 4 MiB key-to-paint p90", percentile(large.paint_ms, 0.9),
                  1.5 * percentile(small.paint_ms, 0.9), "ms", base);
        std::snprintf(base, sizeof base, "10 KB note %.1f ms", percentile(small.lag_ms, 1.0));
        goal_line("split view, 4 MiB viewer behind the editor (worst key)", percentile(large.lag_ms, 1.0), 100.0, "ms",
                  base);
        std::snprintf(base, sizeof base, "10 KB note %.1f ms", percentile(small.editor_ms, 0.5));
        goal_line("split view, 4 MiB editor key-to-paint median (keys never wait for the viewer)",
                  percentile(large.editor_ms, 0.5), 1.5 * percentile(small.editor_ms, 0.5), "ms", base);
        // A pause on the first keys (fonts baked, the viewer laid out again)
        // hides in the median: the longest frame while they are typed, beside
        // the median key of the same note.
        struct FirstKeys {
            const char* name;
            const Outcome* o;
            const char* before;  // the second key's key-to-paint when it paused
        };
        for (const FirstKeys& k : {FirstKeys{"10 KB", &small, "40 KB: 38-152 ms"}, FirstKeys{"4 MiB", &large, "165-429 ms"}}) {
            const char* name = k.name;
            const Outcome* o = k.o;
            const double median = percentile(o->paint_ms, 0.5);
            std::snprintf(base, sizeof base, "median key-to-paint %.1f ms; second key before: %s", median, k.before);
            const std::string what = std::string("split view, ") + name + " longest frame during the first 10 keys";
            goal_line(what.c_str(), o->first_keys_frame_ms, 2.0 * median, "ms", base);
        }
        if (large.missing > 0) std::printf("split view, 4 MiB: %d keys never shown: MISSED\n", large.missing);
    }
    if (burst.close_s >= 0) {
        goal_line("close with a burst of 100 keys queued, 4 MiB split view", burst.close_s, 3.0, "s",
                  "before: 17-25 s");
        std::printf("close with a burst: every key on disk: %s\n", burst.on_disk ? "yes (met)" : "NO (MISSED)");
    }
    return 0;
}
