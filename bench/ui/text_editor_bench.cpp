// One frame of the note editor (layout and draw list, no GPU) on a 40 KB and
// a 4 MiB note scrolled to the middle, and one frame that types a character
// there. The two sizes should cost about the same: a keystroke in the long
// note moves and recounts only what is near the caret.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "i18n/unicode.h"
#include "imgui.h"
#include "support/time_recorder.h"
#include "support/ui_harness.h"
#include "ui/widgets/text_editor.h"

namespace {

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
    return note;
}

struct EditorBench {
    bw::test::UiHarness ui{bw::test::HarnessOptions{{1380.0f, 900.0f}, 16.0f, true, false}};
    bw::TextEditorState editor;
    bw::TextEditorOptions options;

    explicit EditorBench(std::size_t bytes) {
        std::string note = make_note(bytes);
        bw::text_editor_load(editor, note);
        std::size_t middle = bw::text::char_count(note) / 2;
        bw::text_editor_set_selection(editor, middle, middle);
        bw::text_editor_focus(editor);
        ui.set_ui([this] {
            ImGui::SetNextWindowPos({0, 0});
            ImGui::SetNextWindowSize({900, 860});
            ImGui::Begin("Editor", nullptr, ImGuiWindowFlags_NoDecoration);
            bw::text_editor("##bw-editor", editor, {860, 820}, options);
            ImGui::End();
        });
        ui.frames(3);
    }
};

void BM_EditorFrame(benchmark::State& state) {
    EditorBench b(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) b.ui.frame();
    state.SetLabel(std::to_string(state.range(0) >> 10) + " KiB, scrolled to the middle");
}

void BM_EditorFrameTyping(benchmark::State& state) {
    EditorBench b(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        b.ui.type_text("a");
        // Untimed: take the character back so the paragraph keeps its length
        // and every timed frame wraps the same amount of text.
        state.PauseTiming();
        b.ui.press(ImGuiKey_Backspace);
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(state.range(0) >> 10) + " KiB, one character typed per frame");
}

}  // namespace

int main(int argc, char** argv) {
    using Bench = void (*)(benchmark::State&);
    const std::pair<const char*, Bench> benches[] = {{"BM_EditorFrame", BM_EditorFrame},
                                                     {"BM_EditorFrameTyping", BM_EditorFrameTyping}};
    for (auto [name, fn] : benches)
        for (long bytes : {40L << 10, 4L << 20})
            benchmark::RegisterBenchmark((std::string(name) + "/" + std::to_string(bytes)).c_str(), fn)
                ->Arg(bytes)
                ->Unit(benchmark::kMicrosecond)
                ->Repetitions(3);
    benchmark::Initialize(&argc, argv);
    bw::bench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    auto ratio = [&](const char* label, const char* name, double goal) {
        auto small = recorder.seconds(std::string(name) + "/40960"), large = recorder.seconds(std::string(name) + "/4194304");
        if (small && large)
            std::printf("%s: 40 KB %.1f us, 4 MiB %.1f us, ratio 4 MiB / 40 KB = %.2f (goal <= %.2f)\n", label,
                        *small * 1e6, *large * 1e6, *large / *small, goal);
    };
    ratio("editor, still frame", "BM_EditorFrame", 1.2);
    ratio("editor, frame typing a character", "BM_EditorFrameTyping", 1.2);
    return 0;
}
