// One headless frame of the whole main window (App::update) browsing a
// generated workspace of 20,000 notes beside one of 200: "All notes" in the
// card grid scrolled to the middle, and the search results for a word that
// hits every note, scrolled to the middle. Only the cards in view are laid
// out, so the large workspace should cost about as much as the small one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/note_lifecycle.h"
#include "config/config.h"
#include "i18n/languages.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "support/time_recorder.h"
#include "support/ui_harness.h"
#include "ui/grid/height_cache.h"
#include "workspace_generator.h"  // bench/storage

namespace {

// The folder is made on the first call and shared by every benchmark in the process. mkdtemp fills
// in the X's in place, so the template has to be a writable array. If it fails, /tmp itself is
// used.
const std::string& config_home() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/bw-browse-bench-XXXXXX";
        const char* d = mkdtemp(tmpl);
        return std::string(d ? d : "/tmp");
    }();
    return dir;
}

// Each note count is generated on first request and then kept, because the library enters a
// benchmark function several times (trial runs, repetitions) and writing 20,000 files each time
// would dominate the run.
bw::bench::TempWorkspace& workspace(std::size_t notes) {
    static std::map<std::size_t, std::unique_ptr<bw::bench::TempWorkspace>> made;
    auto& w = made[notes];
    if (!w) {
        bw::bench::WorkspaceShape shape;
        shape.note_count = notes;
        w = std::make_unique<bw::bench::TempWorkspace>(shape);
    }
    return *w;
}

// Matches part of the name, since ImGui builds a child window's name from its parent's name, its
// own and an ID. The first match wins; null when there is none.
ImGuiWindow* window_named(const char* part) {
    for (ImGuiWindow* w : GImGui->Windows)
        if (std::string(w->Name).find(part) != std::string::npos) return w;
    return nullptr;
}

struct MainWindowBench {
    bw::test::UiHarness ui;
    std::unique_ptr<bw::App> app;
    std::size_t cards_drawn = 0;

    MainWindowBench(std::size_t notes, const char* query) {
        setenv("XDG_CONFIG_HOME", config_home().c_str(), 1);
        bw::UI_LANGUAGE.store(bw::ENGLISH_ROW);
        bw::Config c = bw::default_config();
        // The start-up arguments are left at their defaults, so the saved config is what carries
        // the workspace path to make_app; it has to be written first.
        c.workspace = workspace(notes).root();
        (void)bw::save_config(c);
        app = bw::make_app(bw::StartupArgs{}, bw::AppSeams{});
        if (query) {
            app->query = query;
            bw::rerun_search(*app);
        }
        // The callback holds `this`, so the bench must stay at one address while frames run.
        ui.set_ui([this] { app->update(); });
        ui.frames(3);
        // ScrollMax comes from laid-out content, hence the frames before this. A range of 9,000 px
        // scrolls to 4,500.
        if (ImGuiWindow* w = window_named(query ? "bw-results-scroll" : "bw-grid-scroll")) {
            ImGui::SetScrollY(w, w->ScrollMax.y * 0.5f);
        }
        ui.frames(3);  // the cards now in view are measured once
    }
};

// Setup stays outside the timed loop. The counters are read after it, so cards_drawn describes the
// last frame, not a sum.
void frame(benchmark::State& state, std::size_t notes, const char* query) {
    MainWindowBench b(notes, query);
    for (auto _ : state) b.ui.frame();
    bw::ScreenCaches& caches = bw::screen_caches();
    state.counters["notes"] = static_cast<double>(b.app->notes.size());
    state.counters["hits"] = static_cast<double>(b.app->results.size());
    state.counters["cards_drawn"] = static_cast<double>(query ? caches.hits.drawn : caches.cards.drawn);
}

}  // namespace

int main(int argc, char** argv) {
    // A null query measures the grid, a word the search results. The names must match those main
    // looks up below.
    benchmark::RegisterBenchmark("grid/200", [](benchmark::State& s) { frame(s, 200, nullptr); })
        ->Unit(benchmark::kMicrosecond)->Repetitions(3);
    benchmark::RegisterBenchmark("grid/20000_middle", [](benchmark::State& s) { frame(s, 20000, nullptr); })
        ->Unit(benchmark::kMicrosecond)->Repetitions(3);
    benchmark::RegisterBenchmark("search/200", [](benchmark::State& s) { frame(s, 200, "note"); })
        ->Unit(benchmark::kMicrosecond)->Repetitions(3);
    benchmark::RegisterBenchmark("search/20000_middle", [](benchmark::State& s) { frame(s, 20000, "note"); })
        ->Unit(benchmark::kMicrosecond)->Repetitions(3);
    benchmark::Initialize(&argc, argv);
    bw::bench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    for (const char* what : {"grid", "search"}) {
        auto small = recorder.seconds(std::string(what) + "/200");
        auto large = recorder.seconds(std::string(what) + "/20000_middle");
        // Either time is missing when a filter left that benchmark out. 2 ms against 3 ms gives a
        // ratio of 1.50, just within the goal.
        if (small && large)
            std::printf("%s frame: 200 notes %.2f ms, 20,000 notes (middle) %.2f ms, ratio %.2f (goal <= 1.50; "
                        "a 60 Hz frame is 16.7 ms)\n",
                        what, *small * 1e3, *large * 1e3, *large / *small);
    }
    return 0;
}
