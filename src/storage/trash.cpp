#include "storage/trash.h"

#include <unistd.h>

#include <system_error>

#include "platform/file_io.h"
#include "storage/note_file.h"

namespace bw {

std::string trash_entry_name(const std::filesystem::path& path, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string file = path.filename().string();
    if (file.empty()) file = "note.md";
    return title_to_file_stem(std::string(stamp) + "_" + file);
}

std::filesystem::path free_trash_target(const std::filesystem::path& trash_dir, std::string_view base) {
    auto taken = [](const std::filesystem::path& p) {
        std::error_code ec;
        (void)std::filesystem::symlink_status(p, ec);
        return !ec;
    };
    std::filesystem::path target = trash_dir / std::string(base);
    if (!taken(target)) return target;
    for (int i = 2; i <= 9999; ++i) {
        target = trash_dir / (std::string(base) + "(" + std::to_string(i) + ")");
        if (!taken(target)) return target;
    }
    return trash_dir / (std::string(base) + "-" + std::to_string(::getpid()));
}

std::expected<std::filesystem::path, std::string> copy_into_trash(const std::filesystem::path& workspace,
                                                                  const std::filesystem::path& path, std::time_t when) {
    const std::filesystem::path trash = workspace / TRASH_DIR_NAME;
    std::error_code ec;
    std::filesystem::create_directories(trash, ec);
    if (ec) return std::unexpected(os_error(ec.value()));
    const std::filesystem::path target = free_trash_target(trash, trash_entry_name(path, when));
    // copy_file without overwrite options refuses an existing target.
    std::filesystem::copy_file(path, target, ec);
    if (ec) return std::unexpected(os_error(ec.value()));
    return target;
}

}  // namespace bw
