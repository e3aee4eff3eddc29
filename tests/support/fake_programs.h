#pragma once
// A folder of fake system programs (shell scripts) for tests that pass it
// as the program folder list, so no real desktop program is ever started.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include <sys/stat.h>

#include "support/temp_dir.h"

namespace bw::test {

class FakePrograms {
public:
    FakePrograms() : dir_("bw-fake-programs") {}
    const std::filesystem::path& folder() const { return dir_.path(); }
    std::vector<std::filesystem::path> folders() const { return {dir_.path()}; }
    // A temporary file the fakes may write to.
    std::filesystem::path file(std::string_view name) const { return dir_.path() / "out" / std::string(name); }

    // Writes an executable "#!/bin/sh" script; `OUT` in the body expands to
    // the folder the fakes report into.
    std::filesystem::path add(std::string_view name, std::string_view body, unsigned mode = 0755) const {
        std::filesystem::create_directories(dir_.path() / "out");
        auto p = dir_.path() / std::string(name);
        write_file(p, "#!/bin/sh\nOUT='" + (dir_.path() / "out").string() + "'\n" + std::string(body) + "\n");
        ::chmod(p.c_str(), mode);
        return p;
    }

private:
    TempDir dir_;
};

// Waits until `ready` holds or the deadline passes; true when it held. For
// results a detached child or thread produces at its own pace. The bound is
// generous: on a loaded machine a child may take seconds to be scheduled.
inline bool eventually(const std::function<bool()>& ready, std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
    auto end = std::chrono::steady_clock::now() + deadline;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace bw::test
