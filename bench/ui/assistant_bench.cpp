// One headless frame of the whole main window (App::update) with the
// assistant panel showing an answer of 2 MiB (the answer cap) beside one of
// 2 KB: still, and while the answer streams in (a 100-byte piece per frame),
// in the rendered and the raw view. Only the end of a growing answer is
// parsed again and only what is in view is laid out, so the long answer
// should cost about what the short one does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "config/config.h"
#include "i18n/languages.h"
#include "markdown/corpus.h"  // bench/markdown
#include "support/time_recorder.h"
#include "support/ui_harness.h"
#include "ui/assistant_panel/assistant_panel.h"

namespace {

std::string temp_dir(const char* name) {
    std::string tmpl = std::string("/tmp/") + name + "-XXXXXX";
    const char* d = mkdtemp(tmpl.data());
    return d ? std::string(d) : std::string("/tmp");
}

const std::string& corpus() {
    static const std::string text = bw::bench::make_markdown_corpus(2u << 20).substr(0, 2u << 20);
    return text;
}

struct PanelBench {
    bw::test::UiHarness ui{bw::test::HarnessOptions{.display_size = {1380.0f, 900.0f}}};
    std::unique_ptr<bw::App> app;
    std::size_t piece_at = 0;

    PanelBench(std::size_t bytes, bool raw, bool streaming) {
        static const std::string home = temp_dir("bw-assistant-bench-home");
        static const std::string workspace = temp_dir("bw-assistant-bench-workspace");
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        bw::UI_LANGUAGE.store(bw::ENGLISH_ROW);
        bw::Config c = bw::default_config();
        c.workspace = workspace;
        c.provider = bw::Provider::OpenAiApi;
        c.openai_api_key = "sk-bench";
        c.llm_panel_open = true;
        (void)bw::save_config(c);
        app = bw::make_app(bw::StartupArgs{}, bw::AppSeams{});
        bw::AssistantState& a = app->assistant;
        a.result = corpus().substr(0, bytes);
        a.status = streaming ? bw::AssistantStatus::Running : bw::AssistantStatus::Done;
        ui.set_ui([this] { app->update(); });
        ui.frames(3);  // the answer is laid out once
        if (raw != ui.find_item("Render###bw-assistant-view").has_value()) ui.click("###bw-assistant-view");
        ui.frames(3);
    }

    // The next piece of a streaming answer, taken from the corpus again.
    void add_piece() {
        const std::string& c = corpus();
        if (piece_at + 100 > c.size()) piece_at = 0;
        app->assistant.result.append(c, piece_at, 100);
        piece_at += 100;
    }
};

enum class Kind { Still, Streaming, Whole };

void frame(benchmark::State& state, std::size_t bytes, bool raw, Kind kind) {
    const bool streaming = kind == Kind::Streaming;
    PanelBench b(bytes, raw, streaming);
    for (auto _ : state) {
        if (kind == Kind::Whole) {
            // Another answer of the same size arrives whole (as the command-line tools send it).
            char& first = b.app->assistant.result.front();
            first = first == '#' ? '%' : '#';
        }
        if (streaming) {
            // A short answer stays short: it starts over (a whole parse of 2 KB) now and then.
            if (bytes < (1u << 20) && b.app->assistant.result.size() > 8 * bytes) b.app->assistant.result.resize(bytes);
            b.add_piece();
        }
        b.ui.frame();
    }
    const bw::AssistantViewWork work = bw::assistant_view_work();
    state.counters["answer_KiB"] = static_cast<double>(b.app->assistant.result.size()) / 1024.0;
    state.counters["laid_out"] = static_cast<double>(work.laid_out);
}

struct Case {
    const char* name;
    bool raw;
    Kind kind;
    bool goal;  // a whole new answer is laid out once: shown, without a goal
};
constexpr Case CASES[] = {
    {"still_rendered", false, Kind::Still, true},
    {"still_raw", true, Kind::Still, true},
    {"streaming_rendered", false, Kind::Streaming, true},
    {"streaming_raw", true, Kind::Streaming, true},
    {"whole_new_rendered", false, Kind::Whole, false},
    {"whole_new_raw", true, Kind::Whole, false},
};

}  // namespace

int main(int argc, char** argv) {
    for (const Case& c : CASES) {
        for (std::size_t bytes : {std::size_t{2} << 10, std::size_t{2} << 20}) {
            const std::string name = std::string("assistant/") + c.name + (bytes < (1u << 20) ? "/2KB" : "/2MiB");
            benchmark::RegisterBenchmark(name.c_str(), [c, bytes](benchmark::State& s) { frame(s, bytes, c.raw, c.kind); })
                ->Unit(benchmark::kMicrosecond)->Repetitions(3);
        }
    }
    benchmark::Initialize(&argc, argv);
    bw::bench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    // The goal: a 2 MiB answer's frame costs at most twice the 2 KB one's, plus 1 ms.
    for (const Case& c : CASES) {
        auto small = recorder.seconds(std::string("assistant/") + c.name + "/2KB");
        auto large = recorder.seconds(std::string("assistant/") + c.name + "/2MiB");
        if (!small || !large) continue;
        const double goal = 2 * *small + 1e-3;
        std::printf("assistant %-18s frame: 2 KB %.3f ms, 2 MiB %.3f ms, ratio %.2f", c.name, *small * 1e3,
                    *large * 1e3, *large / *small);
        if (c.goal)
            std::printf(" (goal 2 MiB <= 2 x 2 KB + 1 ms = %.3f ms: %s)\n", goal * 1e3,
                        *large <= goal ? "met" : "MISSED");
        else
            std::printf(" (no goal: the frame that lays out a whole new answer once)\n");
    }
    return 0;
}
