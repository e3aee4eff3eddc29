// One frame of the note view in split layout (editor and viewer, both
// scrolled to the middle) over a 4 MiB note beside a 10 KB note: a still
// frame, and a frame with one typed character. A still frame should cost the
// same for both sizes (the parse is kept until the text changes and only
// visible blocks and lines are drawn). A long note is parsed on a worker
// thread; the frame that then shows the new parse is measured too.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/app.h"
#include "imgui_internal.h"
#include "markdown/corpus.h"  // bench/markdown
#include "support/time_recorder.h"
#include "support/ui_harness.h"
#include "ui/note_view/note_view.h"
#include "ui/note_view/note_view_state.h"

namespace {

struct NoteViewBench {
    bw::test::UiHarness ui{bw::test::HarnessOptions{{1380.0f, 900.0f}, 16.0f, true, false}};
    bw::App app;

    explicit NoteViewBench(std::size_t bytes) {
        app.palette = bw::theme_palette(bw::Theme::KeepLight);
        bw::Note note;
        note.path = "/nonexistent/bench.md";
        note.rel_path = "bench.md";
        note.title = "Bench";
        app.current_note = note;
        app.editor_text = bw::bench::make_markdown_corpus(bytes);
        ++app.editor_generation;
        app.note_view_shown = true;
        app.pane = bw::Pane::Split;
        const std::size_t middle = app.editor_text.size() / 2;  // ASCII corpus: bytes = characters
        app.pending_selection = std::pair{middle, middle};
        ui.set_ui([this] {
            ImGui::SetNextWindowPos({260, 60});
            ImGui::SetNextWindowSize({1120, 814});
            ImGui::Begin("Central", nullptr, ImGuiWindowFlags_NoDecoration);
            bw::note_view_panel(app);
            ImGui::End();
            scroll_viewer_to_middle();
        });
        ui.frames(2);
        // A long note is parsed on a worker: its first parse is waited for,
        // then measured, before anything is timed.
        bw::wait_for_viewer_parse(bw::note_view_state(app));
        ui.frames(4);
    }

    void scroll_viewer_to_middle() {
        if (scrolled) return;
        for (ImGuiWindow* w : GImGui->Windows)
            if (std::string_view(w->Name).find("bw-viewer-pane") != std::string_view::npos && w->ScrollMax.y > 0) {
                ImGui::SetScrollY(w, w->ScrollMax.y * 0.5f);
                scrolled = true;
            }
    }
    bool scrolled = false;
};

void still_frame(benchmark::State& state, std::size_t bytes) {
    NoteViewBench b(bytes);
    for (auto _ : state) b.ui.frame();
}

void typed_frame(benchmark::State& state, std::size_t bytes) {
    NoteViewBench b(bytes);
    for (auto _ : state) b.ui.type_text("x");  // one frame taking one character
    if (b.app.editor_text.size() <= bytes) state.SkipWithError("the editor did not take the typing");
}

// The frame that shows a keystroke's parse: a long note is parsed on a
// worker while the typing frames go on, so this is the frame that takes the
// new blocks and measures the edited ones.
void parsed_frame(benchmark::State& state, std::size_t bytes) {
    NoteViewBench b(bytes);
    bw::NoteViewState& s = bw::note_view_state(b.app);
    for (auto _ : state) {
        state.PauseTiming();
        b.ui.type_text("x");
        bw::wait_for_viewer_parse(s);
        state.ResumeTiming();
        b.ui.frame();
    }
    if (!bw::viewer_blocks_current(s)) state.SkipWithError("the viewer did not take the new parse");
}

}  // namespace

int main(int argc, char** argv) {
    constexpr std::size_t SMALL = 10 << 10, LARGE = 4 << 20;
    benchmark::RegisterBenchmark("split/still/10KB", [](benchmark::State& s) { still_frame(s, SMALL); })
        ->Unit(benchmark::kMicrosecond)->Repetitions(3);
    benchmark::RegisterBenchmark("split/still/4MiB", [](benchmark::State& s) { still_frame(s, LARGE); })
        ->Unit(benchmark::kMicrosecond)->Repetitions(3);
    benchmark::RegisterBenchmark("split/keystroke/10KB", [](benchmark::State& s) { typed_frame(s, SMALL); })
        ->Unit(benchmark::kMicrosecond)->Repetitions(3);
    benchmark::RegisterBenchmark("split/keystroke/4MiB", [](benchmark::State& s) { typed_frame(s, LARGE); })
        ->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(20);
    benchmark::RegisterBenchmark("split/parsed/10KB", [](benchmark::State& s) { parsed_frame(s, SMALL); })
        ->Unit(benchmark::kMicrosecond)->Repetitions(3)->Iterations(50);
    benchmark::RegisterBenchmark("split/parsed/4MiB", [](benchmark::State& s) { parsed_frame(s, LARGE); })
        ->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(10);
    benchmark::Initialize(&argc, argv);
    bw::bench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    auto s_small = recorder.seconds("split/still/10KB"), s_large = recorder.seconds("split/still/4MiB");
    auto k_small = recorder.seconds("split/keystroke/10KB"), k_large = recorder.seconds("split/keystroke/4MiB");
    if (s_small && s_large)
        std::printf("split view, still frame: 10 KB %.1f us, 4 MiB %.1f us, ratio 4 MiB / 10 KB = %.2f (goal <= 1.20)\n",
                    *s_small * 1e6, *s_large * 1e6, *s_large / *s_small);
    if (k_small && k_large)
        std::printf("split view, frame after a keystroke: 10 KB %.2f ms, 4 MiB %.2f ms (a 60 Hz frame is 16.7 ms)\n",
                    *k_small * 1e3, *k_large * 1e3);
    auto p_small = recorder.seconds("split/parsed/10KB"), p_large = recorder.seconds("split/parsed/4MiB");
    if (p_small && p_large)
        std::printf("split view, frame showing a keystroke's parse: 10 KB %.2f ms, 4 MiB %.2f ms\n", *p_small * 1e3,
                    *p_large * 1e3);
    return 0;
}
