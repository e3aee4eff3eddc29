#include "platform/move_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace bw {

namespace {

// The old name went away between the new name's making and its own removal
// (another program moved or deleted it): the new name is the file's only one
// now, so the move is done, and undoing it would leave the file nowhere.
bool old_name_gone(int remove_err) { return remove_err == ENOENT; }

}  // namespace

std::expected<void, int> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return std::unexpected(errno);
    if (::link(from.c_str(), to.c_str()) == 0) {
        // The link is only half a move: when the old name can't go (a folder
        // the user may not write to), the new one goes again, so the file is
        // never in two places while the move is reported done.
        if (::unlink(from.c_str()) != 0) {
            const int unlink_err = errno;
            if (old_name_gone(unlink_err)) return {};
            ::unlink(to.c_str());
            return std::unexpected(unlink_err);
        }
        return {};
    }
    if (errno == EEXIST) return std::unexpected(errno);
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return std::unexpected(EEXIST);
    if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(errno);
    return {};
}

std::expected<void, int> move_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    auto renamed = rename_no_replace(from, to);
    if (renamed || renamed.error() != EXDEV) return renamed;
    std::error_code ec;
    // Never over a file that is there already: that one is not ours to remove.
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, ec);
    if (ec) {
        if (ec != std::errc::file_exists) ::unlink(to.c_str());  // a partial copy
        return std::unexpected(ec.value());
    }
    if (::unlink(from.c_str()) != 0) {
        const int remove_err = errno;
        if (old_name_gone(remove_err)) return {};
        ::unlink(to.c_str());
        return std::unexpected(remove_err);
    }
    return {};
}

}  // namespace bw
