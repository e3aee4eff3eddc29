#include "platform/read_only_bytes.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/paths.h"

namespace bw {
namespace {

constexpr std::uint32_t ZFS_SUPER_MAGIC = 0x2FC12FC1;  // not in the kernel's list

// True when `path`, links resolved, lies inside `folder`; a home folder that
// is the root folder (some service accounts) holds nothing here.
bool is_under(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::weakly_canonical(folder, ec);
    if (ec || base.empty() || base == base.root_path()) return false;
    const std::filesystem::path full = std::filesystem::weakly_canonical(path, ec);
    if (ec) return true;  // unknown: take the safe side
    return std::mismatch(base.begin(), base.end(), full.begin(), full.end()).first == base.end();
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::optional<std::vector<std::uint8_t>> read_whole(int fd, std::size_t expected) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(expected);
    std::uint8_t buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

}  // namespace

ReadOnlyBytes ReadOnlyBytes::copy_of(std::vector<std::uint8_t> bytes) {
    ReadOnlyBytes out;
    out.heap_ = std::move(bytes);
    out.view_ = out.heap_;
    return out;
}

ReadOnlyBytes ReadOnlyBytes::view_of(std::span<const std::uint8_t> bytes) {
    ReadOnlyBytes out;
    out.view_ = bytes;
    return out;
}

ReadOnlyBytes::ReadOnlyBytes(ReadOnlyBytes&& other) noexcept
    : map_(std::exchange(other.map_, nullptr)),
      map_size_(std::exchange(other.map_size_, 0)),
      heap_(std::move(other.heap_)),  // keeps its buffer, so view_ stays valid
      view_(std::exchange(other.view_, {})) {}

ReadOnlyBytes& ReadOnlyBytes::operator=(ReadOnlyBytes&& other) noexcept {
    if (this != &other) {
        if (map_) ::munmap(map_, map_size_);
        map_ = std::exchange(other.map_, nullptr);
        map_size_ = std::exchange(other.map_size_, 0);
        heap_ = std::move(other.heap_);
        view_ = std::exchange(other.view_, {});
    }
    return *this;
}

ReadOnlyBytes::~ReadOnlyBytes() {
    if (map_) ::munmap(map_, map_size_);
}

std::span<const std::uint8_t> ReadOnlyBytes::bytes() const { return view_; }

bool may_change_in_place(const FileOwnership& file) {
    if (file.under_home || !file.local_disk) return true;
    if (file.mode & (S_IWGRP | S_IWOTH)) return true;
    // Root's files are the system's, installed and updated by the package
    // manager, even when root runs the program. Whoever else owns a file may
    // rewrite it in place, under another user's running program too.
    return file.owner != 0;
}

bool on_local_disk(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<std::uint32_t>(fs.f_type)) {
        case EXT4_SUPER_MAGIC:  // also ext2 and ext3
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case F2FS_SUPER_MAGIC:
        case REISERFS_SUPER_MAGIC:
        case ZFS_SUPER_MAGIC:
        case TMPFS_MAGIC:
        case RAMFS_MAGIC:
        case OVERLAYFS_SUPER_MAGIC:  // containers' system folders
        case SQUASHFS_MAGIC:         // snap packages
        case EROFS_SUPER_MAGIC_V1: return true;
        default: return false;
    }
}

std::optional<ReadOnlyBytes> load_read_only(const std::filesystem::path& path) {
    // Non-blocking: a FIFO named like the file would otherwise hang the
    // open until some writer appears. Only regular files are read.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const auto size = static_cast<std::size_t>(st.st_size);

    const std::optional<std::filesystem::path> home = home_dir();
    const FileOwnership ownership{st.st_uid, st.st_mode, home && is_under(path, *home), on_local_disk(fd.get())};
    if (size > 0 && !may_change_in_place(ownership)) {
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
        if (map != MAP_FAILED) {
            ReadOnlyBytes out;
            out.map_ = map;
            out.map_size_ = size;
            out.view_ = {static_cast<const std::uint8_t*>(map), size};
            return out;
        }
    }
    std::optional<std::vector<std::uint8_t>> bytes = read_whole(fd.get(), size);
    if (!bytes) return std::nullopt;
    return ReadOnlyBytes::copy_of(std::move(*bytes));
}

void ReadOnlyBytes::release_pages() const {
    // A private read-only mapping holds no changes: its pages are read from
    // the file again when next touched.
    if (map_) ::madvise(map_, map_size_, MADV_DONTNEED);
}

}  // namespace bw
