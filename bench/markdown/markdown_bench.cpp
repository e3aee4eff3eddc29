// Parsing plus HTML writing of a generated ~1 MB corpus, beside Debian's md4c
// (md_html, GitHub dialect) on the same bytes in the same run.
#include <benchmark/benchmark.h>

#include "support/time_recorder.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "corpus.h"
#include "markdown/block_parser.h"
#include "markdown/html_writer.h"

#ifdef BW_HAVE_MD4C
#include <md4c-html.h>
#endif

namespace {

const std::string& corpus() {
    static const std::string text = bw::bench::make_markdown_corpus(1 << 20);
    return text;
}

void brindlewick(benchmark::State& state) {
    const std::string& text = corpus();
    for (auto _ : state) {
        std::vector<bw::Block> blocks = bw::parse_markdown(text);
        std::string html;
        html.reserve(text.size() * 4);  // room for either output: no regrowth in the timing
        for (const bw::Block& b : blocks) bw::write_block_html(html, b);
        benchmark::DoNotOptimize(html.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

#ifdef BW_HAVE_MD4C
void md4c(benchmark::State& state) {
    const std::string& text = corpus();
    for (auto _ : state) {
        std::string html;
        html.reserve(text.size() * 4);  // room for either output: no regrowth in the timing
        md_html(
            text.data(), static_cast<MD_SIZE>(text.size()),
            [](const MD_CHAR* data, MD_SIZE size, void* user) { static_cast<std::string*>(user)->append(data, size); },
            &html, MD_DIALECT_GITHUB, 0);
        benchmark::DoNotOptimize(html.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
#endif

}  // namespace

int main(int argc, char** argv) {
    std::printf("corpus: %zu bytes\n", corpus().size());
    benchmark::RegisterBenchmark("markdown/brindlewick_parse_html", brindlewick)->Unit(benchmark::kMillisecond)->Repetitions(5);
#ifdef BW_HAVE_MD4C
    benchmark::RegisterBenchmark("markdown/md4c_md_html", md4c)->Unit(benchmark::kMillisecond)->Repetitions(5);
#endif
    benchmark::Initialize(&argc, argv);
    bw::bench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    auto ours = recorder.seconds("markdown/brindlewick_parse_html");
    auto theirs = recorder.seconds("markdown/md4c_md_html");
    if (ours && theirs)
        std::printf("markdown: brindlewick / md4c time ratio = %.2f (goal <= 1.50)\n", *ours / *theirs);
    else
        std::printf("markdown: md4c not measured, no ratio\n");
    return 0;
}
