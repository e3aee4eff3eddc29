// Parsing plus HTML writing of a generated ~1 MB corpus, beside Debian's md4c
// (md_html, GitHub dialect) on the same bytes in the same run.
#include <benchmark/benchmark.h>

#include "support/time_recorder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include "corpus.h"
#include "markdown/block_parser.h"
#include "markdown/html_writer.h"

#ifdef BW_HAVE_MD4C
#include <md4c-html.h>
#endif

// Counts the allocations made while `counting` is set: the parsed document's
// blocks, so that its allocation count is printed beside the timing.
namespace {
bool counting = false;
long allocations = 0;
}  // namespace

// The replacements hand malloc's blocks to free; the compiler cannot see
// that they pair up.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (counting) ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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

long allocations_per_parse() {
    counting = true;
    allocations = 0;
    std::vector<bw::Block> blocks = bw::parse_markdown(corpus());
    counting = false;
    return allocations;
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("corpus: %zu bytes\n", corpus().size());
    // Ours and md4c alternate, five times each, so that a burst of other work
    // on the machine weighs on both alike; each keeps its best run.
    for (int round = 0; round < 5; ++round) {
        benchmark::RegisterBenchmark("markdown/brindlewick_parse_html", brindlewick)->Unit(benchmark::kMillisecond);
#ifdef BW_HAVE_MD4C
        benchmark::RegisterBenchmark("markdown/md4c_md_html", md4c)->Unit(benchmark::kMillisecond);
#endif
    }
    benchmark::Initialize(&argc, argv);
    bw::bench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    auto ours = recorder.seconds("markdown/brindlewick_parse_html");
    auto theirs = recorder.seconds("markdown/md4c_md_html");
    std::printf("markdown: allocations per parse of the corpus = %ld\n", allocations_per_parse());
    constexpr double GOAL = 1.50;
    if (ours && theirs) {
        const double ratio = *ours / *theirs;
        char verdict[48] = "met";
        if (ratio > GOAL) std::snprintf(verdict, sizeof verdict, "MISSED by %.2fx", ratio - GOAL);
        std::printf("markdown: brindlewick %.2f ms / md4c %.2f ms = %.2f (goal <= %.2f): %s\n", *ours * 1e3,
                    *theirs * 1e3, ratio, GOAL, verdict);
    } else
        std::printf("markdown: md4c not measured, no ratio\n");
    return 0;
}
