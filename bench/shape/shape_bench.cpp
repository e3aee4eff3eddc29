// The per-frame cost of interface texts (needs_shaping, tr), of laying out
// a word wider than its line, and the one-time costs of shaping and patching
// a fallback font.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "fonts/opentype.h"
#include "fonts/script_fonts.h"
#include "i18n/languages.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
#include "support/time_recorder.h"
#include "text_flow/text_flow.h"

namespace bw {
namespace {

const char* ARABIC_FONT = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";

void register_arabic_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto bytes = read_font_file(ARABIC_FONT);
        if (!bytes) return;
        auto face = parse_face(*bytes, 0);
        if (!face) return;
        auto patched = patch_cmap(*bytes, 0, PUA_PLANE15_START, face->glyph_count);
        if (!patched) return;
        auto shared = std::make_shared<const ReadOnlyBytes>(ReadOnlyBytes::copy_of(std::move(*patched)));
        if (auto sf = make_shape_face(shared, 0, {Script::Arabic}, PUA_PLANE15_START, face->glyph_count)) {
            register_shape_face(std::move(*sf));
        }
    });
}

void BM_NeedsShapingLatin(benchmark::State& state) {
    std::string text = "Organize the open note into sections with headings and bullet lists";
    for (auto _ : state) benchmark::DoNotOptimize(needs_shaping(text));
}
BENCHMARK(BM_NeedsShapingLatin);

void BM_NeedsShapingJapanese(benchmark::State& state) {
    std::string text = "開いているノートを見出しと箇条書きで整理します";
    for (auto _ : state) benchmark::DoNotOptimize(needs_shaping(text));
}
BENCHMARK(BM_NeedsShapingJapanese);

void BM_ShapeTextArabicSentence(benchmark::State& state) {
    register_arabic_once();
    std::string text = "تنظيم الملاحظة المفتوحة في أقسام مع عناوين 42 وقوائم";
    for (auto _ : state) benchmark::DoNotOptimize(shape_text(text, true));
}
BENCHMARK(BM_ShapeTextArabicSentence);

void BM_TrCachedArabic(benchmark::State& state) {
    register_arabic_once();
    UI_LANGUAGE.store(2);
    std::string_view ja = "テスト", en = "تنظيم الملاحظة المفتوحة";
    for (auto _ : state) benchmark::DoNotOptimize(tr(ja, en));
    UI_LANGUAGE.store(ENGLISH_ROW);
}
BENCHMARK(BM_TrCachedArabic);

void BM_TrEnglish(benchmark::State& state) {
    std::string_view ja = "保存", en = "Save";
    for (auto _ : state) benchmark::DoNotOptimize(tr(ja, en));
}
BENCHMARK(BM_TrEnglish);

class FixedMetrics : public FlowMetrics {
public:
    float advance(const FlowStyle&, char32_t) const override { return 10; }
    float line_height(const FlowStyle&) const override { return 20; }
};

// A word of `n` letters laid out at 300 pixels, each frame: a long one (a
// URL, a line of base64) is cut between grapheme clusters.
void BM_LayoutWord(benchmark::State& state) {
    const FixedMetrics metrics;
    const std::vector<FlowRun> runs{FlowRun{std::string(static_cast<std::size_t>(state.range(0)), 'a'), {}, false}};
    FlowOptions opt;
    opt.wrap_width = 300;
    for (auto _ : state) benchmark::DoNotOptimize(layout_flow(runs, metrics, opt));
}
BENCHMARK(BM_LayoutWord)->Name("layout/word_10")->Arg(10)->Repetitions(3);
BENCHMARK(BM_LayoutWord)->Name("layout/word_1000")->Arg(1000)->Repetitions(3);
BENCHMARK(BM_LayoutWord)->Name("layout/word_100000")->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(3);

// Done once per fallback font at start-up; DejaVu Sans (Arabic and Hebrew
// on machines without Noto) has the largest character map of the usual ones.
void BM_PatchFont(benchmark::State& state, const char* path) {
    auto bytes = read_font_file(path);
    if (!bytes) {
        state.SkipWithError("font not installed");
        return;
    }
    auto face = parse_face(*bytes, 0);
    for (auto _ : state) benchmark::DoNotOptimize(patch_cmap(*bytes, 0, PUA_PLANE15_START, face->glyph_count));
}
BENCHMARK_CAPTURE(BM_PatchFont, NotoSansArabic, ARABIC_FONT)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PatchFont, DejaVuSans, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bw

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bw::bench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    // A long word should cost about as much per letter as a short one.
    const auto short_word = recorder.seconds("layout/word_10");
    for (const auto& [name, letters] : {std::pair{"layout/word_1000", 1000}, std::pair{"layout/word_100000", 100000}}) {
        const auto t = recorder.seconds(name);
        if (short_word && t)
            std::printf("%s: %.3f ms, %.1f x the 10-letter word's time per letter\n", name, *t * 1e3,
                        (*t / letters) / (*short_word / 10));
    }
    return 0;
}
