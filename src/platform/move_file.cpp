#include "platform/move_file.h"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <unistd.h>

namespace bw {

std::expected<void, int> move_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return {};
    const int err = errno;
    if (err != EXDEV) return std::unexpected(err);
    std::error_code ec;
    // Never over a file that is there already: that one is not ours to remove.
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, ec);
    if (ec) {
        if (ec != std::errc::file_exists) ::unlink(to.c_str());  // a partial copy
        return std::unexpected(ec.value());
    }
    if (::unlink(from.c_str()) != 0) {
        const int remove_err = errno;
        ::unlink(to.c_str());
        return std::unexpected(remove_err);
    }
    return {};
}

}  // namespace bw
