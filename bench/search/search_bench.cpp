// The search box runs a search on every keystroke over every note. This
// measures typical queries over the generated 20,000-note workspace beside a
// baseline that reads the same lower-cased bytes once with memmem, and
// prints the time per query and its ratio to the baseline, matched on one
// thread and on the several threads run_search uses for a list this long.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "search/search.h"
#include "storage/scan.h"
#include "support/time_recorder.h"
#include "workspace_generator.h"

namespace {

std::vector<bw::Note> g_notes;

struct Query {
    const char* label;
    const char* text;
};

// "note" is in every note (every file is named note-N.md); "zebra" in none.
constexpr Query QUERIES[] = {
    {"one word", "garden"},
    {"two words", "garden plan"},
    {"phrase", "\"project plan\""},
    {"tag filter", "tag:work"},
    {"exclusion", "garden -budget"},
    {"word in every note", "note"},
    {"word in none", "zebra"},
};

// One pass over every lower-cased byte the search may look at, for a word
// that occurs nowhere, so memmem reads everything exactly once.
void BM_MemmemBaseline(benchmark::State& state) {
    static constexpr char WORD[] = "zebra";
    std::size_t found = 0, bytes = 0;
    for (auto _ : state) {
        found = 0;
        bytes = 0;
        for (const bw::Note& n : g_notes) {
            // A body whose lower case differs only in A-Z is read as it is.
            const std::string& body = n.body_folds_ascii ? n.body : n.body_lower;
            for (const std::string* s : {&body, &n.title_lower, &n.rel_path_lower}) {
                found += memmem(s->data(), s->size(), WORD, sizeof WORD - 1) != nullptr;
                bytes += s->size();
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// threads 0: run_search's own choice (several threads for this list).
void BM_Query(benchmark::State& state, const char* text, unsigned threads) {
    std::size_t hits = 0;
    for (auto _ : state) {
        bw::SearchResults r = threads == 0 ? bw::run_search(text, g_notes) : bw::run_search(text, g_notes, threads);
        hits = r.hits.size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["hits"] = static_cast<double>(hits);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("generating and scanning a workspace of 20,000 notes...\n");
    {
        bw::bench::TempWorkspace workspace;
        g_notes = bw::scan_workspace(workspace.root(), {}).notes;
    }
    std::size_t bytes = 0;
    for (const bw::Note& n : g_notes) bytes += n.body.size();
    std::printf("%zu notes, %.1f MB of body text\n", g_notes.size(), static_cast<double>(bytes) / 1e6);

    benchmark::RegisterBenchmark("BM_MemmemBaseline", BM_MemmemBaseline)->Unit(benchmark::kMillisecond)->MinTime(1.0);
    for (const Query& q : QUERIES) {
        benchmark::RegisterBenchmark((std::string("BM_Query/") + q.label).c_str(), BM_Query, q.text, 1u)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
        benchmark::RegisterBenchmark((std::string("BM_QueryParallel/") + q.label).c_str(), BM_Query, q.text, 0u)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    }

    bw::bench::TimeRecorder reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    if (auto base = reporter.seconds("BM_MemmemBaseline")) {
        std::printf("\nbaseline memmem scan: %.2f ms\n", *base * 1e3);
        const unsigned threads = bw::default_search_threads(g_notes.size());
        std::printf("one thread: goal at most 3x; %u threads: goal at most 0.5x\n", threads);
        std::printf("%-20s %-18s %10s %8s %12s %8s\n", "query", "text", "ms 1 thr", "ratio", "ms parallel", "ratio");
        for (const Query& q : QUERIES) {
            auto t = reporter.seconds(std::string("BM_Query/") + q.label);
            auto p = reporter.seconds(std::string("BM_QueryParallel/") + q.label);
            if (!t || !p) continue;
            std::printf("%-20s %-18s %10.2f %7.2fx %12.2f %7.2fx\n", q.label, q.text, *t * 1e3, *t / *base, *p * 1e3,
                        *p / *base);
        }
    }
    g_notes.clear();
    benchmark::Shutdown();
    return 0;
}
