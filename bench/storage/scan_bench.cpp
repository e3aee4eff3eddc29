// Scanning a 20,000-note workspace against a baseline that only opens and
// reads the same files; prints the ratio and the memory held per note.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>

#include "storage/scan.h"
#include "support/time_recorder.h"
#include "workspace_generator.h"

namespace {

std::unique_ptr<bw::bench::TempWorkspace> g_workspace;

void BM_OpenAndReadBaseline(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const auto& file : g_workspace->workspace().files) {
            int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            std::string data;
            char buf[65536];
            for (;;) {
                ssize_t n = ::read(fd, buf, sizeof buf);
                if (n <= 0) break;
                data.append(buf, static_cast<std::size_t>(n));
            }
            ::close(fd);
            bytes += data.size();
            benchmark::DoNotOptimize(data);
        }
    }
    state.counters["files"] = static_cast<double>(g_workspace->workspace().files.size());
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_ScanWorkspace(benchmark::State& state) {
    std::size_t notes = 0;
    for (auto _ : state) {
        bw::WorkspaceScan scan = bw::scan_workspace(g_workspace->root(), {});
        notes = scan.notes.size();
        benchmark::DoNotOptimize(scan);
        // The application keeps the result; freeing it is not part of a scan.
        state.PauseTiming();
        { bw::WorkspaceScan gone = std::move(scan); }
        state.ResumeTiming();
    }
    state.counters["notes"] = static_cast<double>(notes);
}

// The change signature the application computes every few seconds.
void BM_WorkspaceSignature(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(bw::workspace_signature(g_workspace->root(), {}));
}

BENCHMARK(BM_OpenAndReadBaseline)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ScanWorkspace)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_WorkspaceSignature)->Unit(benchmark::kMillisecond);

// Heap bytes held by one scan result, divided by its notes.
void report_memory() {
    std::size_t before = mallinfo2().uordblks;
    bw::WorkspaceScan scan = bw::scan_workspace(g_workspace->root(), {});
    std::size_t after = mallinfo2().uordblks;
    double notes = static_cast<double>(scan.notes.size());
    double file_bytes = static_cast<double>(g_workspace->workspace().total_bytes) / notes;
    std::printf("memory held by the scan: %.1f MB for %zu notes = %.0f bytes per note (average file %.0f bytes, %.2fx)\n",
                static_cast<double>(after - before) / 1e6, scan.notes.size(),
                static_cast<double>(after - before) / notes, file_bytes,
                static_cast<double>(after - before) / notes / file_bytes);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("generating a workspace of 20,000 notes...\n");
    g_workspace = std::make_unique<bw::bench::TempWorkspace>();
    std::printf("%zu files, %.1f MB\n", g_workspace->workspace().files.size(),
                static_cast<double>(g_workspace->workspace().total_bytes) / 1e6);
    bw::bench::TimeRecorder reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto base = reporter.seconds("BM_OpenAndReadBaseline");
    auto scan = reporter.seconds("BM_ScanWorkspace");
    if (base && scan) std::printf("scan / open-and-read baseline: %.2fx (goal: at most 1.5x)\n", *scan / *base);
    report_memory();
    g_workspace.reset();
    benchmark::Shutdown();
    return 0;
}
