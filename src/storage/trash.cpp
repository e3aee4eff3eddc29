#include "storage/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <system_error>

#include "platform/file_io.h"
#include "storage/note_file.h"

namespace bw {

namespace {

// Where a name's extension starts (its last dot, unless that is the first
// character), else the name's length.
std::size_t extension_start(std::string_view name) {
    std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? name.size() : dot;
}

// Longer extensions are not what a note file has; they are cut like the
// rest of the name.
constexpr std::size_t KEPT_EXTENSION_MAX_BYTES = 16;

}  // namespace

std::string trash_entry_name(const std::filesystem::path& path, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string file = path.filename().string();
    if (file.empty()) file = "note.md";
    // The extension stays whole, so moving the file back out of the trash
    // gives a note again: only the part before it is cut to length.
    const std::size_t dot = extension_start(file);
    const std::string ext = file.substr(dot);
    const bool keep_ext = dot < file.size() && ext.size() <= KEPT_EXTENSION_MAX_BYTES &&
                          title_to_file_stem(ext.substr(1)) == ext.substr(1);
    if (!keep_ext) return title_to_file_stem(std::string(stamp) + "_" + file);
    return title_to_file_stem(std::string(stamp) + "_" + file.substr(0, dot)) + ext;
}

std::filesystem::path free_trash_target(const std::filesystem::path& trash_dir, std::string_view base) {
    auto taken = [](const std::filesystem::path& p) {
        std::error_code ec;
        (void)std::filesystem::symlink_status(p, ec);
        return !ec;
    };
    std::filesystem::path target = trash_dir / std::string(base);
    if (!taken(target)) return target;
    // The number goes before the extension: "…_idea(2).md" is still a note.
    const std::size_t dot = extension_start(base);
    const std::string stem(base.substr(0, dot));
    const std::string ext(base.substr(dot));
    for (int i = 2; i <= 9999; ++i) {
        target = trash_dir / (stem + "(" + std::to_string(i) + ")" + ext);
        if (!taken(target)) return target;
    }
    return trash_dir / (stem + "-" + std::to_string(::getpid()) + ext);
}

namespace {

// The bytes of the regular file at `path` into a new file `target`. Neither
// end follows a symbolic link: a link's target may be any private file.
int copy_regular_file(const std::filesystem::path& path, const std::filesystem::path& target) {
    int in = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(in);
        return err;
    }
    int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        int err = errno;
        ::close(in);
        return err;
    }
    int err = 0;
    if (auto copied = copy_all(in, out); !copied) err = copied.error();
    ::close(in);
    if (::close(out) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err != 0) ::unlink(target.c_str());
    return err;
}

}  // namespace

std::expected<std::filesystem::path, std::string> copy_into_trash(const std::filesystem::path& workspace,
                                                                  const std::filesystem::path& path, std::time_t when) {
    const std::filesystem::path trash = workspace / TRASH_DIR_NAME;
    std::error_code ec;
    std::filesystem::create_directories(trash, ec);
    if (ec) return std::unexpected(os_error(ec.value()));
    const std::filesystem::path target = free_trash_target(trash, trash_entry_name(path, when));
    // A symbolic link is kept as the link it is: copying what it points at
    // would put a file from anywhere on the system into the workspace.
    if (std::filesystem::is_symlink(path, ec)) {
        std::filesystem::path link_target = std::filesystem::read_symlink(path, ec);
        if (!ec) std::filesystem::create_symlink(link_target, target, ec);
        if (ec) return std::unexpected(os_error(ec.value()));
        return target;
    }
    if (int err = copy_regular_file(path, target); err != 0) return std::unexpected(os_error(err));
    return target;
}

}  // namespace bw
