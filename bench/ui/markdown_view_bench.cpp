// One headless frame of the Markdown viewer: the 1 MB corpus scrolled to the
// middle beside a 10 KB note. Only the visible blocks are drawn (the others
// are stepped over with their measured heights), so both should cost about
// the same.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "markdown/block_parser.h"
#include "markdown/corpus.h"  // bench/markdown
#include "support/time_recorder.h"
#include "support/ui_harness.h"
#include "theme/palette.h"
#include "ui/markdown/markdown_render.h"

namespace {

struct ViewerBench {
    bw::test::UiHarness ui{bw::test::HarnessOptions{{1380.0f, 900.0f}, 16.0f, true, false}};
    std::vector<bw::Block> blocks;
    bw::MarkdownViewCache cache;
    bw::Palette palette = bw::theme_palette(bw::Theme::KeepLight);
    bw::MarkdownCallbacks callbacks;
    float scroll = -1;

    explicit ViewerBench(std::size_t bytes) {
        blocks = bw::parse_markdown(bw::bench::make_markdown_corpus(bytes));
        ui.set_ui([this] {
            ImGui::SetNextWindowPos({0, 0});
            ImGui::SetNextWindowSize({900, 860});
            ImGui::Begin("Viewer", nullptr, ImGuiWindowFlags_NoDecoration);
            if (scroll >= 0) ImGui::SetScrollY(scroll);
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 6));
            bw::render_markdown_view(cache, 1, blocks, palette, callbacks, 16.5f, 15.5f);
            ImGui::PopStyleVar();
            ImGui::End();
        });
        ui.frames(2);  // lays out the first screen, guesses the rest
        scroll = cache.tops.empty() ? 0 : cache.tops.back() / 2;
        ui.frames(2);
    }
};

void viewer_frame(benchmark::State& state, std::size_t bytes) {
    ViewerBench b(bytes);
    for (auto _ : state) b.ui.frame();
    state.counters["blocks"] = static_cast<double>(b.blocks.size());
    state.counters["drawn"] = static_cast<double>(b.cache.drawn);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("viewer/10KB", [](benchmark::State& s) { viewer_frame(s, 10 << 10); })
        ->Unit(benchmark::kMicrosecond)->Repetitions(5);
    benchmark::RegisterBenchmark("viewer/1MB_middle", [](benchmark::State& s) { viewer_frame(s, 1 << 20); })
        ->Unit(benchmark::kMicrosecond)->Repetitions(5);
    benchmark::Initialize(&argc, argv);
    bw::bench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    auto small = recorder.seconds("viewer/10KB");
    auto large = recorder.seconds("viewer/1MB_middle");
    if (small && large)
        std::printf("viewer frame: 10 KB %.1f us, 1 MB (middle) %.1f us, ratio 1 MB / 10 KB = %.2f (goal <= 1.50)\n",
                    *small * 1e6, *large * 1e6, *large / *small);
    return 0;
}
