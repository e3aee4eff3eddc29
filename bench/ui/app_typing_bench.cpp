// A keystroke in the running program: one headless frame of the whole main
// window (App::update: top bar, sidebar, note view in the editor layout,
// status bar) that types a character into a 40 KB and a 4 MiB note opened
// from a workspace, the caret in the middle. Everything the program does per
// key is in the frame, so a step that copies, compares or recounts the whole
// note shows as the long note costing more than the short one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/app.h"
#include "config/config.h"
#include "i18n/languages.h"
#include "i18n/unicode.h"
#include "imgui.h"
#include "support/time_recorder.h"
#include "support/ui_harness.h"

namespace {

namespace fs = std::filesystem;

std::string make_note(std::size_t bytes) {
    std::string note;
    char head[32];
    for (int i = 0; note.size() < bytes; ++i) {
        std::snprintf(head, sizeof head, "## Section %d\n\n", i);
        note += head;
        note += "Markdown notes mix English and 日本語のテキスト in long paragraphs that wrap across the editor, "
                "with **bold**, `code` and [links](https://example.com). 段落は折り返されて表示されます。"
                "The editor lays out only the lines it shows.\n\n- [ ] a task\n- [x] a done task\n\n";
    }
    // At most `bytes`: a note over 4 MiB opens read-only.
    note.resize(note.rfind("\n\n", bytes - 2) + 2);
    return note;
}

fs::path scratch_dir() {
    static const fs::path dir = [] {
        char tmpl[] = "/tmp/bw-app-typing-bench-XXXXXX";
        const char* d = mkdtemp(tmpl);
        return fs::path(d ? d : "/tmp");
    }();
    return dir;
}

struct AppTypingBench {
    bw::test::UiHarness ui;
    std::unique_ptr<bw::App> app;

    explicit AppTypingBench(std::size_t bytes) {
        const fs::path root = scratch_dir() / std::to_string(bytes);
        fs::create_directories(root / "config");
        fs::create_directories(root / "notes");
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        bw::UI_LANGUAGE.store(bw::ENGLISH_ROW);
        const std::string body = make_note(bytes);
        const fs::path note = root / "notes" / "long.md";
        std::ofstream(note, std::ios::binary) << body;
        bw::Config c = bw::default_config();
        c.workspace = root / "notes";
        (void)bw::save_config(c);
        app = bw::make_app(bw::StartupArgs{}, bw::AppSeams{});
        ui.set_before_frame([this] { app->before_frame(); });
        ui.set_ui([this] { app->update(); });
        app->actions.push_back(bw::act::OpenPath{note, bw::OpenMode::Editor});
        ui.frames(2);
        app->pane = bw::Pane::Edit;
        const std::size_t middle = bw::text::char_count(body) / 2;
        app->pending_selection = std::pair{middle, middle};
        app->focus_editor = true;
        ui.frames(3);
    }
};

void typing(benchmark::State& state) {
    AppTypingBench b(static_cast<std::size_t>(state.range(0)));
    if (!b.app->current_note) {
        state.SkipWithError("the note did not open");
        return;
    }
    const std::size_t before = b.app->editor_text.size();
    b.ui.type_text("a");
    if (b.app->editor_text.size() != before + 1) {
        state.SkipWithError("the editor did not take the typing");
        return;
    }
    b.ui.press(ImGuiKey_Backspace);
    for (auto _ : state) {
        b.ui.type_text("a");
        // Untimed: take the character back so every timed frame lays out
        // the same paragraph.
        state.PauseTiming();
        b.ui.press(ImGuiKey_Backspace);
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(state.range(0) >> 10) + " KiB, one character typed per frame");
}

}  // namespace

int main(int argc, char** argv) {
    for (long bytes : {40L << 10, 4L << 20})
        benchmark::RegisterBenchmark(("BM_AppTyping/" + std::to_string(bytes)).c_str(), typing)
            ->Arg(bytes)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(3);
    benchmark::Initialize(&argc, argv);
    bw::bench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    auto small = recorder.seconds("BM_AppTyping/40960"), large = recorder.seconds("BM_AppTyping/4194304");
    if (small && large)
        std::printf("the running app, frame typing a character: 40 KB %.1f us, 4 MiB %.1f us, ratio 4 MiB / 40 KB = "
                    "%.2f (goal <= 1.20)\n",
                    *small * 1e6, *large * 1e6, *large / *small);
    std::error_code ec;
    fs::remove_all(scratch_dir(), ec);
    return 0;
}
