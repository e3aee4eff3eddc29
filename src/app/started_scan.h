#pragma once
// The workspace scan begun before the window opens: reading the notes of a
// large workspace then overlaps opening the window and installing the fonts,
// which need nothing from it. make_app takes the result.
//
//   std::optional<StartedScan> started = start_workspace_scan(args);  // first
//   … open the window …
//   auto app = make_app(args, seams, std::move(started));
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "storage/scan.h"

namespace bw {

struct StartedScan {
    std::filesystem::path root;
    std::vector<std::string> ignore_dirs;
    std::shared_ptr<std::optional<WorkspaceScan>> result;  // filled by `thread`
    std::jthread thread;
    // Set once `result` is filled: others may read it then, until make_app takes it.
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
};

// Scans `root` on a thread of its own; nullopt when no thread could be had.
std::optional<StartedScan> start_scan_of(std::filesystem::path root, std::vector<std::string> ignore_dirs);
// The workspace the program starts in: -w's, else the settings'.
std::filesystem::path start_workspace(const StartupArgs& args, const Config& settings);
// Scans the workspace `settings` (or -w) name, as make_app will find it.
std::optional<StartedScan> start_workspace_scan(const StartupArgs& args, const Config& settings);
// Waits for the scan; its result when it is of `root` with `ignore_dirs`
// (the settings may have changed in between), else nullopt.
std::optional<WorkspaceScan> finish_scan(StartedScan& started, const std::filesystem::path& root,
                                         const std::vector<std::string>& ignore_dirs);

// make_app with a scan already under way (nullopt: make_app starts its own).
std::unique_ptr<App> make_app(const StartupArgs& args, const AppSeams& seams, std::optional<StartedScan> started);

}  // namespace bw
