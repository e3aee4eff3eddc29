/*
 * Creates or truncates a file with POSIX calls, fills it and closes it, turning the first failure
 * into text.
 */
#include "logo/file_write.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/file_io.h"

namespace bw {

std::expected<void, std::string> write_file_bytes(const std::filesystem::path& path,
                                                  std::span<const std::uint8_t> bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
    auto w = write_all(fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!w) {
        ::close(fd);
        // The error code travels in `w`, so the close before it, which may overwrite errno, cannot
        // change the message.
        return std::unexpected(std::string(std::strerror(w.error())));
    }
    // A full disk can surface only when the file is closed.
    if (::close(fd) != 0 && errno != EINTR) return std::unexpected(std::string(std::strerror(errno)));
    return {};
}

}  // namespace bw
