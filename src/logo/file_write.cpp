#include "logo/file_write.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace bw {

std::expected<void, std::string> write_file_bytes(const std::filesystem::path& path,
                                                  std::span<const std::uint8_t> bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return std::unexpected(std::string(std::strerror(err)));
        }
        done += static_cast<std::size_t>(n);
    }
    // A full disk can surface only when the file is closed.
    if (::close(fd) != 0 && errno != EINTR) return std::unexpected(std::string(std::strerror(errno)));
    return {};
}

}  // namespace bw
