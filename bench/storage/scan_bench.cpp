// Scanning a 20,000-note workspace against a baseline that only opens and
// reads the same files; prints the ratio and the memory the scan costs.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/scan.h"
#include "support/resident_memory.h"
#include "support/time_recorder.h"
#include "workspace_generator.h"

extern char** environ;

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

// What one scan result costs the process: its resident growth (heap, the
// allocator's slack and every page touched), measured on a fresh process
// before the timed runs have grown the heap, beside the heap bytes it holds.
void report_memory() {
    malloc_trim(0);
    const std::size_t rss_before = bw::bench::resident_bytes();
    const std::size_t heap_before = mallinfo2().uordblks;
    bw::WorkspaceScan scan = bw::scan_workspace(g_workspace->root(), {});
    const std::size_t heap_after = mallinfo2().uordblks;
    const std::size_t rss_after = bw::bench::resident_bytes();
    const double notes = static_cast<double>(scan.notes.size());
    const double workspace = static_cast<double>(g_workspace->workspace().total_bytes);
    const double heap = static_cast<double>(heap_after - heap_before);
    const double rss = static_cast<double>(rss_after - rss_before);
    std::printf("heap held by the scan: %.1f MB for %zu notes = %.0f bytes per note (average file %.0f bytes, %.2fx)\n",
                heap / 1e6, scan.notes.size(), heap / notes, workspace / notes, heap / workspace);
    std::printf("resident growth of the scan: %.1f MB = %.2fx the workspace's %.1f MB "
                "(goal: at most 2.20x; the program's own 120 MB comes on top)\n",
                rss / 1e6, rss / workspace, workspace / 1e6);
}

// One scan in this process, its milliseconds on standard output.
int scan_once(const char* root) {
    const auto t0 = std::chrono::steady_clock::now();
    bw::WorkspaceScan scan = bw::scan_workspace(root, {});
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%.3f\n", ms);
    return scan.notes.empty() ? 1 : 0;
}

// The scan as start-up meets it: the first one of a fresh process, where
// every page the notes land in is new to the process (the timed runs above
// reuse the pages of the runs before). Median of a few processes, in ms.
std::optional<double> fresh_process_scan_ms(const char* self) {
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        int out[2];
        if (pipe(out) != 0) return std::nullopt;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::string root = g_workspace->root().string();
        char* args[] = {const_cast<char*>(self), const_cast<char*>("--scan-once"), root.data(), nullptr};
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, self, &fa, nullptr, args, environ);
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        std::string text;
        char buf[64];
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
        ::close(out[0]);
        int status = 0;
        if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return std::nullopt;
        runs.push_back(std::strtod(text.c_str(), nullptr));
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// Median milliseconds of a few runs of `work`.
template <typename Work>
double median_ms(Work work) {
    std::vector<double> runs;
    for (int i = 0; i < 7; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// The same workspace with every block as another tool writes it (a comment
// line above the keys, so none is in the program's own form and each is read
// by the YAML reader): the scan against reading the files again.
void report_foreign_blocks() {
    std::size_t changed = 0;
    for (const auto& file : g_workspace->workspace().files) {
        std::FILE* f = std::fopen(file.c_str(), "rb");
        if (!f) continue;
        std::string text;
        char buf[65536];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
        std::fclose(f);
        if (!text.starts_with("---\n")) continue;
        text.insert(4, "# written by another tool\n");
        f = std::fopen(file.c_str(), "wb");
        if (!f) continue;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        ++changed;
    }
    const double base = median_ms([] {
        for (const auto& file : g_workspace->workspace().files) {
            int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            std::string data;
            char buf[65536];
            for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) data.append(buf, static_cast<std::size_t>(n));
            ::close(fd);
            benchmark::DoNotOptimize(data);
        }
    });
    const double scan = median_ms([] { benchmark::DoNotOptimize(bw::scan_workspace(g_workspace->root(), {})); });
    std::printf("other tools' blocks (%zu notes): scan %.1f ms / open-and-read baseline %.1f ms: %.2fx\n", changed,
                scan, base, scan / base);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--scan-once") == 0) return scan_once(argv[2]);
    benchmark::Initialize(&argc, argv);
    std::printf("generating a workspace of 20,000 notes...\n");
    g_workspace = std::make_unique<bw::bench::TempWorkspace>();
    std::printf("%zu files, %.1f MB\n", g_workspace->workspace().files.size(),
                static_cast<double>(g_workspace->workspace().total_bytes) / 1e6);
    report_memory();
    bw::bench::TimeRecorder reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto base = reporter.seconds("BM_OpenAndReadBaseline");
    auto scan = reporter.seconds("BM_ScanWorkspace");
    if (base && scan)
        std::printf("scan %.1f ms / open-and-read baseline %.1f ms: %.2fx (goal: at most 1.10x)\n", *scan * 1e3,
                    *base * 1e3, *scan / *base);
    if (auto fresh = fresh_process_scan_ms("/proc/self/exe"); fresh && base)
        std::printf("first scan of a fresh process (as at start-up): %.1f ms = %.2fx the open-and-read baseline\n",
                    *fresh, *fresh / (*base * 1e3));
    report_foreign_blocks();
    g_workspace.reset();
    benchmark::Shutdown();
    return 0;
}
