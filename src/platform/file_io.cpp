/*
 * Moves bytes between descriptors until none are left, and judges from mode bits whether a file
 * may be written. copy_all passes each block it reads to write_all, so partial and interrupted
 * writes are dealt with in one place. Failures travel up as errno values, which os_error can turn
 * into text.
 */
#include "platform/file_io.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include <algorithm>
#include <vector>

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
        // A write may take only part: if the first call takes 4 of 10 bytes, the next starts at
        // offset 4 and asks for 6.
        done += static_cast<std::size_t>(n);
    }
    return {};
}

std::expected<void, int> copy_all(int in, int out) {
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(errno);
        if (n == 0) return {};
        if (auto w = write_all(out, std::string_view(buf, static_cast<std::size_t>(n))); !w) return w;
    }
}

bool permission_bits_allow_writing(const struct stat& st) {
    const uid_t uid = ::geteuid();
    // The owner's bit decides alone: with mode 0464 the owner is refused although the group could
    // write.
    if (uid == 0 || uid == st.st_uid) return (st.st_mode & S_IWUSR) != 0;
    bool member = ::getegid() == st.st_gid;
    if (!member) {
        const int count = ::getgroups(0, nullptr);
        std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
        if (count > 0 && ::getgroups(count, groups.data()) == count)
            member = std::find(groups.begin(), groups.end(), st.st_gid) != groups.end();
    }
    return (st.st_mode & (member ? S_IWGRP : S_IWOTH)) != 0;
}

}  // namespace bw
