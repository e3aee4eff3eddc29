// The program's start-up path for the first-frame benchmark: the same window
// and App as brindlewick, which after its first frame prints its resident
// memory on standard output and closes.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "app/app_window.h"
#include "app/runner.h"

namespace {

long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WORKSPACE\n", argv[0]);
        return 2;
    }
    bw::StartupArgs args;
    args.workspace_override = argv[1];
    bw::AppWindowHooks hooks;
    hooks.after_first_frame = [](bw::App& app) {
        std::printf("first-frame rss_kib=%ld notes=%zu\n", resident_kib(), app.notes.size());
        std::fflush(stdout);
        bw::request_close();
    };
    auto result = bw::run_app_window(std::move(args), std::move(hooks));
    if (!result) {
        std::fprintf(stderr, "Error: %s\n", result.error().c_str());
        return 1;
    }
    return 0;
}
