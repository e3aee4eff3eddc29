/*
 * Finds xdg-open in a list of folders, spawns it with the target as a separate argument, and
 * returns either step's failure as text.
 */
#include "app/open_folder.h"

#include <unistd.h>

#include <thread>

#include "platform/process.h"

namespace bw {

std::expected<std::filesystem::path, std::string> find_xdg_open(const std::vector<std::filesystem::path>& folders) {
    for (const auto& folder : folders) {
        const std::filesystem::path candidate = folder / "xdg-open";
        std::error_code ec;
        // A directory can also pass the X_OK test, so the file type is checked too; with ec, a
        // missing folder is skipped instead of throwing.
        if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::unexpected(std::string("xdg-open not found"));
}

std::expected<void, std::string> open_with_program(const std::filesystem::path& program,
                                                   const std::filesystem::path& target) {
    SpawnOptions options;
    options.argv = {program.string(), target.string()};
    auto child = spawn_process(options);
    if (!child) return std::unexpected(program.filename().string() + ": " + child.error());
    // The thread copies the pid because child dies with this call. The exit status is dropped, so
    // success means started, not shown.
    std::thread([pid = child->pid] { (void)wait_child(pid); }).detach();
    return {};
}

std::expected<void, std::string> open_with_system(const std::filesystem::path& target) {
    auto program = find_xdg_open();
    if (!program) return std::unexpected(program.error());
    return open_with_program(*program, target);
}

}  // namespace bw
