// The program's start-up path for the start-up benchmark: the same window and
// App as brindlewick. After its first frame it prints its resident memory on
// standard output; it then runs on like the program (so the benchmark can
// watch it settle) until it is told to close, or closes at once with --close.
//
//   bw_first_frame_probe WORKSPACE [NOTE.md] [--close]
//   BW_PROBE_SMAPS=FILE: also copies /proc/self/smaps there at that moment.
//   BW_PROBE_EXIT=1: ends the process right there, freeing nothing, so a
//   heap profiler reports what was live after the first frame as leaked.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "app/app_window.h"
#include "app/runner.h"
#include "support/resident_memory.h"

int main(int argc, char** argv) {
    bw::StartupArgs args;
    bool close_after_first = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--close") == 0)
            close_after_first = true;
        else if (!args.workspace_override)
            args.workspace_override = argv[i];
        else
            args.start_file = argv[i];
    }
    if (!args.workspace_override) {
        std::fprintf(stderr, "usage: %s WORKSPACE [NOTE.md] [--close]\n", argv[0]);
        return 2;
    }
    bw::AppWindowHooks hooks;
    hooks.after_first_frame = [close_after_first](bw::App& app) {
        std::printf("first-frame rss_kib=%ld notes=%zu\n", static_cast<long>(bw::bench::resident_bytes() / 1024), app.notes.size());
        // Where the memory is at that moment, for a look with a profiler's eyes.
        if (const char* dump = std::getenv("BW_PROBE_SMAPS")) {
            std::ifstream in("/proc/self/smaps");
            std::ofstream(dump) << in.rdbuf();
        }
        std::fflush(stdout);
        if (std::getenv("BW_PROBE_EXIT")) std::_Exit(0);
        if (close_after_first) bw::request_close();
    };
    auto result = bw::run_app_window(std::move(args), std::move(hooks));
    if (!result) {
        std::fprintf(stderr, "Error: %s\n", result.error().c_str());
        return 1;
    }
    return 0;
}
