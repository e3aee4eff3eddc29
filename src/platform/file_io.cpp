#include "platform/file_io.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace bw {

std::string os_error(int err) {
    return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

std::expected<void, int> write_all(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(errno);
        }
        // A regular file that accepts nothing is as full as one that says so.
        if (n == 0) return std::unexpected(ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    return {};
}

}  // namespace bw
