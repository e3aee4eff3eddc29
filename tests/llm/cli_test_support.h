#pragma once
// Fake command-line programs for the runner and back-end tests: shell scripts
// in a temporary folder, and a check that nothing they started is still
// running.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/fake_programs.h"
#include "support/temp_dir.h"

namespace bw::test {

inline std::filesystem::path write_script(const std::filesystem::path& path, std::string_view body) {
    write_file(path, "#!/bin/sh\n" + std::string(body));
    ::chmod(path.c_str(), 0755);
    return path;
}

// True while the process exists and is not a zombie.
inline bool process_running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// A killed process may still be finishing its exit for a moment after its
// pipes closed; on a busy machine that moment can last seconds.
inline bool process_gone_soon(pid_t pid) {
    return eventually([pid] { return !process_running(pid); }, std::chrono::seconds(20));
}

}  // namespace bw::test
