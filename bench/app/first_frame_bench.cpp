// Time from process start to the first drawn frame, with the generated
// 20,000-note workspace and with an empty one, beside a baseline that only
// opens and reads the same files. The window and the fonts cost the same in
// both start-ups, so their difference is what the notes add. Needs a display
// (run under xvfb-run).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/time_recorder.h"
#include "workspace_generator.h"

extern char** environ;

namespace {

std::unique_ptr<bw::bench::TempWorkspace> g_workspace;
std::filesystem::path g_scratch;  // settings folder and the empty workspace
long g_last_rss_kib = -1;

struct Startup {
    double seconds = -1;
    long rss_kib = -1;
};

// Starts the probe and waits for its first-frame line; the time stops there,
// not when the process has finished closing.
Startup start_once(const std::filesystem::path& workspace) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    std::string exe = BW_PROBE_EXE, ws = workspace.string();
    char* argv[] = {exe.data(), ws.data(), nullptr};
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    Startup out;
    if (rc != 0) {
        close(fds[0]);
        return out;
    }
    std::string line;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    const auto t1 = std::chrono::steady_clock::now();
    char buf[256];
    while (read(fds[0], buf, sizeof buf) > 0) {
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (auto at = line.find("rss_kib="); at != std::string::npos) {
        out.rss_kib = std::strtol(line.c_str() + at + 8, nullptr, 10);
        out.seconds = std::chrono::duration<double>(t1 - t0).count();
    }
    return out;
}

void run_startups(benchmark::State& state, const std::filesystem::path& workspace, bool empty) {
    for (auto _ : state) {
        Startup s = start_once(workspace);
        if (s.seconds < 0) {
            state.SkipWithError("the probe drew no frame (no display?)");
            break;
        }
        state.SetIterationTime(s.seconds);
        state.counters["rss_MB"] = double(s.rss_kib) / 1024.0;
        if (!empty) g_last_rss_kib = s.rss_kib;
        if (empty) {  // the getting-started note would make it non-empty
            std::error_code ec;
            for (const auto& e : std::filesystem::directory_iterator(workspace, ec))
                std::filesystem::remove_all(e.path(), ec);
        }
    }
}

void BM_FirstFrameEmptyWorkspace(benchmark::State& state) { run_startups(state, g_scratch / "empty", true); }

void BM_FirstFrame20000Notes(benchmark::State& state) { run_startups(state, g_workspace->root(), false); }

void BM_OpenAndReadBaseline(benchmark::State& state) {
    for (auto _ : state) {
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
            benchmark::DoNotOptimize(data);
        }
    }
}

BENCHMARK(BM_OpenAndReadBaseline)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_FirstFrameEmptyWorkspace)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_FirstFrame20000Notes)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::printf("bench_app_first_frame: no display; run it under xvfb-run\n");
        return 0;
    }
    char tmpl[] = "/tmp/bw-first-frame-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    g_scratch = tmpl;
    std::filesystem::create_directories(g_scratch / "empty");
    std::filesystem::create_directories(g_scratch / "config");
    setenv("XDG_CONFIG_HOME", (g_scratch / "config").c_str(), 1);  // the probe never touches the user's settings
    std::printf("generating a workspace of 20,000 notes...\n");
    g_workspace = std::make_unique<bw::bench::TempWorkspace>();
    const double ws_mb = static_cast<double>(g_workspace->workspace().total_bytes) / 1e6;
    std::printf("%zu files, %.1f MB\n", g_workspace->workspace().files.size(), ws_mb);

    bw::bench::TimeRecorder reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto base = reporter.seconds("BM_OpenAndReadBaseline");
    auto empty = reporter.seconds("BM_FirstFrameEmptyWorkspace");
    auto full = reporter.seconds("BM_FirstFrame20000Notes");
    if (base && empty && full) {
        std::printf("first frame: %.0f ms empty, %.0f ms with 20,000 notes; the notes add %.0f ms = %.2fx the "
                    "open-and-read baseline of %.0f ms (goal: at most 1.5x)\n",
                    *empty * 1e3, *full * 1e3, (*full - *empty) * 1e3, (*full - *empty) / *base, *base * 1e3);
    }
    if (g_last_rss_kib > 0) {
        const double rss_mb = double(g_last_rss_kib) * 1024 / 1e6;
        std::printf("resident memory after the first frame: %.1f MB for a %.1f MB workspace (goal: at most "
                    "2.5 x %.1f + 60 = %.1f MB)\n",
                    rss_mb, ws_mb, ws_mb, 2.5 * ws_mb + 60);
    }
    g_workspace.reset();
    std::error_code ec;
    std::filesystem::remove_all(g_scratch, ec);
    benchmark::Shutdown();
    return 0;
}
