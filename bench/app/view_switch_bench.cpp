// Switching views and resizing a big note as the user meets it: the
// program's own window under X (Xvfb and Mesa's software renderer in `make
// bench`), the keys going through ImGui's input queue as the window's own
// key callbacks put them there. Each note opens in split view; then Ctrl+P
// shows the viewer alone, the window is made narrower, the wheel scrolls 24
// clicks, and Ctrl+Shift+P, Ctrl+E, Ctrl+P, Ctrl+E and Ctrl+Shift+P switch
// once more. Every frame
// is timed from the start of its work (fonts brought up to date included)
// to its swap. Notes: the 4 MiB corpus, a 1 MB Arabic note, and a 10 KB note
// whose first switch to each view is set beside its later ones. Each note
// runs in a process of its own, so the memory figures are its alone.
//
//   bench_app_view_switch   (under X; prints each figure beside its goal and baseline)
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>

#include "app/app_window.h"
#include "app/runner.h"
#include "config/config.h"
#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "markdown/corpus.h"  // bench/markdown
#include "ui/note_view/note_view_state.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The limit that main passes to goal_line for the two big notes. It applies to the longest frame
// of a step, not to the median, so one slow frame is enough to miss it. The 10 KB note gets a
// relative limit instead.
constexpr double FRAME_GOAL_MS = 50.0;
constexpr int WHEEL_CLICKS = 24;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Linux reports statm in pages, and its second field is the resident set, so the first field is
// read just to step over it. With 4096-byte pages, 25600 resident pages come out as 100 MB. If the
// file can't be read the result is 0.
double resident_mb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Arabic prose with headings and lists, about `bytes` long; the same bytes
// on every run.
std::string arabic_note(std::size_t bytes) {
    static constexpr std::array<const char*, 8> SENTENCES = {
        "هذه ملاحظة قصيرة عن الاجتماع الذي عقد صباح اليوم في المكتب الرئيسي.",
        "سنراجع الميزانية في الأسبوع القادم مع فريق المالية والإدارة.",
        "يجب أن نرسل التقرير النهائي إلى العميل قبل نهاية الشهر.",
        "تمت مناقشة الخطة الجديدة للتسويق ووافق عليها الجميع تقريبا.",
        "أرجو من كل عضو أن يكتب ملاحظاته على المسودة الأولى.",
        "الطقس كان جميلا والطريق إلى المدينة القديمة كان هادئا.",
        "قرأنا فصلين من الكتاب وتحدثنا عن أفكاره الرئيسية بالتفصيل.",
        "في المرة القادمة سنبدأ مبكرا حتى ننتهي من جميع البنود.",
    };
    std::string out = "# ملاحظات طويلة\n\n";
    std::uint32_t seed = 12345;
    // The multiplication wraps modulo 2^32, which is well defined for unsigned values. The upper
    // 16 bits are returned because the low bits of such a generator repeat after short cycles, and
    // callers reduce the result with a small modulo.
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 16; };
    // The size is tested between paragraphs, so the text ends on a whole paragraph and runs a
    // little past `bytes`.
    for (int paragraph = 0; out.size() < bytes; ++paragraph) {
        // Headings come before paragraphs 11, 23, 35 and so on, numbered 1, 2, 3: for paragraph
        // 23, 23 / 12 + 1 is 2.
        if (paragraph % 12 == 11) out += "## القسم " + std::to_string(paragraph / 12 + 1) + "\n\n";
        // Paragraphs 3, 10, 17 and so on become a list of three items. Paragraph 59 meets both
        // conditions and gets a heading followed by a list.
        if (paragraph % 7 == 3) {
            for (int i = 0; i < 3; ++i) out += std::string("- ") + SENTENCES[next() % SENTENCES.size()] + "\n";
            out += "\n";
            continue;
        }
        // Three to seven sentences, joined by spaces with none after the last.
        const int n = 3 + static_cast<int>(next() % 5);
        for (int i = 0; i < n; ++i) out += std::string(SENTENCES[next() % SENTENCES.size()]) + (i + 1 < n ? " " : "");
        out += "\n\n";
    }
    return out;
}

// What the window is asked to do next, each once the last has settled.
enum class Step { Open, Viewer, Narrower, Wheel, SplitAgain, EditorAlone, ViewerAgain, EditorAgain, SplitThird, Done };

struct Frame {
    Step step;
    double work_ms;
};

// A figure of -1 was not measured, which keeps it apart from a real zero. Both maps are keyed by
// the step that was current when the frame ended, and since std::map is ordered, run_child prints
// the steps in the order of the enum.
struct Figures {
    double read_ms = -1, open_s = -1, rss_open_mb = -1, rss_settled_mb = -1;
    std::map<Step, std::vector<double>> frames;
    std::map<Step, int> rebuilds;  // of the font atlas
    std::size_t blocks = 0;
    std::string error;
};

// Queues a whole chord, with modifiers down before the key and released after it, so the key is
// seen with its modifiers held. ImGui keeps the modifier state (ImGuiMod_Ctrl) apart from the
// physical key (ImGuiKey_LeftCtrl), so both are sent. Nothing is handled here: the events wait in
// the queue until a later frame takes them in.
void press(ImGuiKey key, bool shift) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddKeyEvent(ImGuiMod_Ctrl, true);
    io.AddKeyEvent(ImGuiKey_LeftCtrl, true);
    if (shift) io.AddKeyEvent(ImGuiMod_Shift, true), io.AddKeyEvent(ImGuiKey_LeftShift, true);
    io.AddKeyEvent(key, true);
    io.AddKeyEvent(key, false);
    if (shift) io.AddKeyEvent(ImGuiKey_LeftShift, false), io.AddKeyEvent(ImGuiMod_Shift, false);
    io.AddKeyEvent(ImGuiKey_LeftCtrl, false);
    io.AddKeyEvent(ImGuiMod_Ctrl, false);
}

// Writes the note and its settings to a scratch directory, runs the real window on them and lets
// three hooks drive and measure it: frame_began starts the clock, after_each_frame books the time,
// and on_idle moves to the next step. On failure the figures come back with `error` set, and
// run_child then prints none of them.
Figures run_note(const std::string& text) {
    Figures fig;
    // The process id keeps runs that overlap apart. The directory is cleared first because an
    // earlier process with the same id may have left one behind.
    const fs::path dir = fs::temp_directory_path() / ("bw-view-switch-bench-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "ws");
    // Set before the settings are saved and the window is started, so that a lookup through
    // XDG_CONFIG_HOME lands in the scratch directory and not in the user's own configuration.
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("BRINDLE_WICK_LANG", "en", 1);
    const fs::path note = dir / "ws" / "note.md";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read back below.
    std::ofstream(note, std::ios::binary) << text;
    {
        // The floor of opening: reading the file (from the page cache, as
        // the program does right after).
        double best = 1e9;
        // The fastest of three reads is kept, since a delay from elsewhere can only make a read
        // slower. The length check catches a note that was cut short on disk.
        for (int i = 0; i < 3; ++i) {
            const auto t = Clock::now();
            std::ifstream in(note, std::ios::binary);
            std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            best = std::min(best, ms(Clock::now() - t));
            if (read.size() != text.size()) fig.error = "the note could not be read back";
        }
        fig.read_ms = best;
    }
    bw::Config config = bw::default_config();
    config.workspace = dir / "ws";
    config.pane = bw::Pane::Split;
    // The saved settings name the note and the split pane, so the run needs no input to open it.
    config.last_open = "note.md";
    if (!bw::save_config(config)) {
        fig.error = "could not write the settings";
        return fig;
    }

    // The locals from here on are the state shared by the hooks, which capture them by reference.
    // They must outlive the run_app_window call below, so that call has to stay inside this
    // function.
    Step step = Step::Open;
    Clock::time_point began;
    const Clock::time_point start = Clock::now();
    bool drawn = false;
    bw::AppWindowHooks hooks;
    hooks.frame_began = [&](bw::App&) { began = Clock::now(); };
    // -1 stands for no frame seen yet. The first frame then just records the bank's count, and
    // font builds up to that point are not charged to the opening step.
    int rebuilds = -1;
    hooks.after_each_frame = [&](bw::App& app) {
        // Booked under the current step. As on_idle changes the step before it sends input, the
        // frames that input causes count toward the new step.
        fig.frames[step].push_back(ms(Clock::now() - began));
        if (std::getenv("BW_VIEW_SWITCH_DEBUG") && app.note_view)
            std::fprintf(stderr, "step %d frame %.1f ms, viewer drew %zu, pane %d\n", static_cast<int>(step),
                         fig.frames[step].back(), app.note_view->view_cache.drawn, static_cast<int>(app.pane));
        bw::FontBank& bank = bw::font_bank(ImGui::GetCurrentContext());
        // Compares the count with the one after the previous frame, so a frame adds one however
        // many rebuilds it held: going from 4 to 6 within a frame counts once.
        if (rebuilds >= 0 && bank.rebuild_count() != rebuilds) {
            ++fig.rebuilds[step];
            if (std::getenv("BW_VIEW_SWITCH_DEBUG")) {
                std::fprintf(stderr, "step %d: fonts rebuilt, metrics %d; proportional", static_cast<int>(step),
                             bank.metrics_generation());
                for (float t : bank.tier_sizes(bw::FontFamily::Proportional)) std::fprintf(stderr, " %.1f", t);
                std::fprintf(stderr, "; monospace");
                for (float t : bank.tier_sizes(bw::FontFamily::Monospace)) std::fprintf(stderr, " %.1f", t);
                std::fprintf(stderr, "\n");
            }
        }
        rebuilds = bank.rebuild_count();
        // The rest runs until the note has been fully drawn once. `drawn` is never reset, so the
        // opening figures are taken a single time and later frames leave them alone.
        if (drawn || !app.note_view || !app.current_note) return;
        bw::NoteViewState& s = *app.note_view;
        // Fully drawn: both panes show the whole text's parse.
        if (bw::viewer_blocks_current(s) && s.parse && !s.parse->blocks.empty() && s.view_cache.drawn > 0 &&
            bw::text_editor_bytes(s.editor) > 0) {
            // From here on_idle may start the steps. The opening time is counted from just before
            // the hooks were set up, so it includes starting the window.
            drawn = true;
            fig.open_s = std::chrono::duration<double>(Clock::now() - start).count();
            fig.rss_open_mb = resident_mb();
            fig.blocks = s.parse->blocks.size();
        }
    };
    // A state machine that moves one step per call. Each case sets the new step first and then
    // sends the input for it; the other way round would risk booking frames under the wrong step.
    // Until the note is fully drawn, idle calls do nothing.
    hooks.on_idle = [&](bw::App&) {
        if (!drawn) return;
        GLFWwindow* window = glfwGetCurrentContext();
        switch (step) {
        case Step::Open:
            // Taken at the first idle call after the full draw, so it can differ from rss_open_mb,
            // which is read in the frame that completed the drawing.
            fig.rss_settled_mb = resident_mb();
            step = Step::Viewer;
            press(ImGuiKey_P, false);
            break;
        case Step::Viewer: {
            step = Step::Narrower;
            int w = 0, h = 0;
            glfwGetWindowSize(window, &w, &h);
            // Three quarters of the width at the same height, for example 1280 to 960, so that the
            // text has to wrap anew.
            glfwSetWindowSize(window, w * 3 / 4, h);
            break;
        }
        case Step::Narrower: {
            step = Step::Wheel;
            ImGuiIO& io = ImGui::GetIO();
            // ImGui sends the wheel to whatever is under the pointer, so the pointer is first put
            // inside the window, 60% across and halfway down. A negative wheel value scrolls down.
            io.AddMousePosEvent(io.DisplaySize.x * 0.6f, io.DisplaySize.y * 0.5f);
            for (int i = 0; i < WHEEL_CLICKS; ++i) io.AddMouseWheelEvent(0, -1);
            break;
        }
        case Step::Wheel: step = Step::SplitAgain; press(ImGuiKey_P, true); break;
        case Step::SplitAgain: step = Step::EditorAlone; press(ImGuiKey_E, false); break;
        case Step::EditorAlone: step = Step::ViewerAgain; press(ImGuiKey_P, false); break;
        case Step::ViewerAgain: step = Step::EditorAgain; press(ImGuiKey_E, false); break;
        case Step::EditorAgain: step = Step::SplitThird; press(ImGuiKey_P, true); break;
        // Done is set before closing, because the check after run_app_window uses it to tell a
        // finished run from a window that closed early.
        case Step::SplitThird: step = Step::Done; bw::request_close(); break;
        case Step::Done: return;
        }
        // Input put straight into ImGui's queue is unknown to GLFW. The empty event wakes an event
        // loop that is waiting in glfwWaitEvents, so the queued input gets a frame.
        glfwPostEmptyEvent();
    };
    auto r = bw::run_app_window(bw::StartupArgs{}, hooks);
    if (!r) fig.error = r.error();
    else if (step != Step::Done) fig.error = "the window closed before the last step";
    fs::remove_all(dir);
    return fig;
}

// Takes the nearest rank without interpolating, and sorts its own copy. For p = 0.5, five values
// give index 2, the middle one, and four values give int(1.5 + 0.5) = 2, the upper of the middle
// two. An empty list gives -1.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}
double longest(const std::vector<double>& v) { return v.empty() ? -1 : *std::max_element(v.begin(), v.end()); }

// A value equal to the limit counts as met. `beside` is the context printed next to the goal and
// has no part in the verdict.
void goal_line(const std::string& what, double value, double limit, const char* unit, const std::string& beside) {
    if (value <= limit)
        std::printf("%s: %.1f %s (goal <= %.1f %s; %s): met\n", what.c_str(), value, unit, limit, unit, beside.c_str());
    else
        std::printf("%s: %.1f %s (goal <= %.1f %s; %s): MISSED by %.1f %s\n", what.c_str(), value, unit, limit, unit,
                    beside.c_str(), value - limit, unit);
}

// Indexed by the number of a Step, so the order must match the enum. The names are also the keys
// that main looks up in Result::steps, so a rename has to be made in both places.
const char* STEP_NAMES[] = {"open", "viewer", "narrower", "wheel", "split", "editor", "viewer2", "editor2", "split2", "done"};

// The child: one note, its figures as "key value" lines.
int run_child(const std::string& which) {
    std::string text;
    // The corpus ends on a whole section and so exceeds the size asked for. Asking for 4 MiB less
    // 4 KiB, 4190208 bytes, leaves room for that last section.
    if (which == "large") text = bw::bench::make_markdown_corpus((4 << 20) - (4 << 10));  // the largest note edited
    else if (which == "arabic") text = arabic_note(1 << 20);
    else text = bw::bench::make_markdown_corpus(10 << 10);
    const Figures f = run_note(text);
    // The exit status stays 0 because the parent learns of a failure from this line.
    if (!f.error.empty()) {
        std::printf("error %s\n", f.error.c_str());
        return 0;
    }
    std::printf("read_ms %f\nopen_s %f\nrss_open_mb %f\nrss_settled_mb %f\nblocks %zu\n", f.read_ms, f.open_s,
                f.rss_open_mb, f.rss_settled_mb, f.blocks);
    // Five fields per step, against two for the single figures above. run_in_child tells the kinds
    // apart by that count, so a field added here must be added to its pattern too.
    for (const auto& [step, frames] : f.frames)
        std::printf("%s %f %f %zu %d\n", STEP_NAMES[static_cast<int>(step)], longest(frames), percentile(frames, 0.5),
                    frames.size(), f.rebuilds.count(step) ? f.rebuilds.at(step) : 0);
    return 0;
}

struct Result {
    std::map<std::string, double> value;
    std::map<std::string, std::array<double, 4>> steps;  // longest, median, frames, font rebuilds
    std::string error;
};

// Runs this program again with the note's key as argument and parses what it prints. Standard
// error is not captured, so the debug output still reaches the terminal.
Result run_in_child(const char* self, const char* which) {
    Result r;
    // The quotes keep a path with spaces in one piece when the shell splits the command.
    const std::string command = std::string("'") + self + "' " + which;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        r.error = "could not start the child";
        return r;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        char key[64];
        double a = 0, b = 0, c = 0, d = 0;
        // The five-field pattern must be tried before the two-field one, which would match a step
        // line as well. "viewer 41.5 12.0 30 1" goes to steps["viewer"], while "blocks 900" fails
        // the first pattern and goes to value["blocks"].
        if (std::strncmp(line, "error ", 6) == 0) r.error = std::string(line + 6);
        else if (std::sscanf(line, "%63s %lf %lf %lf %lf", key, &a, &b, &c, &d) == 5) r.steps[key] = {a, b, c, d};
        else if (std::sscanf(line, "%63s %lf", key, &a) == 2) r.value[key] = a;
    }
    pclose(pipe);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::printf("view switch: no X display, skipped\n");
        return 0;
    }
    // Any argument makes this process the child, so the parent takes its own choice of note from
    // the environment.
    if (argc > 1) return run_child(argv[1]);
    const char* self = "/proc/self/exe";
    char path[4096];
    // The link is resolved here because /proc/self inside the popen command would mean the shell
    // or what it starts. readlink adds no terminating zero, hence the byte kept free for it. If it
    // fails, argv[0] is used.
    const ssize_t n = readlink(self, path, sizeof path - 1);
    if (n > 0) path[n] = 0;
    const char* exe = n > 0 ? path : argv[0];
    // BW_VIEW_SWITCH_ONLY=large|arabic|small runs one note (for a profiler).
    const char* only = std::getenv("BW_VIEW_SWITCH_ONLY");
    struct Note {
        const char* key;
        const char* name;
    };
    for (const Note& note : {Note{"large", "4 MiB note"}, Note{"arabic", "1 MB Arabic note"}}) {
        if (only && std::string(only) != note.key) continue;
        const Result r = run_in_child(exe, note.key);
        if (!r.error.empty()) {
            std::printf("view switch, %s: %s\n", note.name, r.error.c_str());
            continue;
        }
        // A step the child didn't report reads as -1 for its times and 0 for its counts.
        auto step = [&](const char* k) { return r.steps.count(k) ? r.steps.at(k) : std::array<double, 4>{-1, -1, 0, 0}; };
        // The median frame while scrolling serves as the baseline printed beside each switch.
        const double median = step("wheel")[1];
        char beside[160];
        struct Switch {
            const char* key;
            const char* what;
        };
        for (const Switch& s : {Switch{"viewer", "Ctrl+P, viewer alone"}, Switch{"narrower", "window made narrower"},
                                Switch{"split", "Ctrl+Shift+P, split"}, Switch{"editor", "Ctrl+E, editor alone"},
                                Switch{"viewer2", "Ctrl+P again"}}) {
            const auto f = step(s.key);
            std::snprintf(beside, sizeof beside,
                          "median frame while scrolling %.1f ms, its own median %.1f ms, %d frames, %d font builds",
                          median, f[1], static_cast<int>(f[2]), static_cast<int>(f[3]));
            goal_line(std::string("view switch, ") + note.name + ": longest frame after " + s.what, f[0], FRAME_GOAL_MS,
                      "ms", beside);
        }
        std::snprintf(beside, sizeof beside, "median %.1f ms over %d frames", median, static_cast<int>(step("wheel")[2]));
        goal_line(std::string("view switch, ") + note.name + ": longest frame of " + std::to_string(WHEEL_CLICKS) +
                      " wheel clicks", step("wheel")[0], FRAME_GOAL_MS, "ms", beside);
        std::printf("open %s (%zu blocks) until fully drawn: %.2f s, reading the file %.1f ms; resident %.0f MB when "
                    "drawn, %.0f MB settled\n",
                    note.name, static_cast<std::size_t>(r.value.count("blocks") ? r.value.at("blocks") : 0),
                    r.value.count("open_s") ? r.value.at("open_s") : -1, r.value.count("read_ms") ? r.value.at("read_ms") : -1,
                    r.value.count("rss_open_mb") ? r.value.at("rss_open_mb") : -1,
                    r.value.count("rss_settled_mb") ? r.value.at("rss_settled_mb") : -1);
    }
    // The small note is compared with itself and has no fixed frame goal, so it is handled apart
    // from the loop above.
    if (!only || std::string(only) == "small") {
        const Result r = run_in_child(exe, "small");
        if (!r.error.empty()) {
            std::printf("view switch, 10 KB note: %s\n", r.error.c_str());
            return 0;
        }
        auto step = [&](const char* k) { return r.steps.count(k) ? r.steps.at(k)[0] : -1.0; };
        auto builds = [&](const char* k) { return r.steps.count(k) ? static_cast<int>(r.steps.at(k)[3]) : 0; };
        // The first switch to each view beside a later switch to the same.
        struct Pair {
            const char* first;
            const char* later;
            const char* view;
        };
        for (const Pair& p : {Pair{"viewer", "viewer2", "the viewer alone"}, Pair{"split", "split2", "split"},
                              Pair{"editor", "editor2", "the editor alone"}}) {
            char beside[160];
            std::snprintf(beside, sizeof beside, "a later switch to it %.1f ms; font builds %d, later %d", step(p.later),
                          builds(p.first), builds(p.later));
            // The first switch may take twice as long as the later one, but the limit never drops
            // below 20 ms, so that tiny times don't fail on noise. A later switch of 7.5 ms gives
            // a limit of 20 ms, one of 15 ms gives 30 ms.
            goal_line(std::string("view switch, 10 KB note: longest frame of the first switch to ") + p.view,
                      step(p.first), std::max(2.0 * step(p.later), 20.0), "ms", beside);
        }
    }
    return 0;
}
