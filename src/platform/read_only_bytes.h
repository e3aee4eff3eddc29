#pragma once
// A file's bytes, read-only, without copying them onto the heap where that
// is safe: files that are only ever replaced whole are memory-mapped, and
// only the pages something reads cost memory.
//
//   if (std::optional<ReadOnlyBytes> file = load_read_only(path))
//       parse(file->bytes());
//   ReadOnlyBytes kept = ReadOnlyBytes::view_of(data_in_the_executable);
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace bw {

class ReadOnlyBytes {
public:
    // Bytes owned on the heap.
    static ReadOnlyBytes copy_of(std::vector<std::uint8_t> bytes);
    // Bytes that live as long as the process (the executable's own data).
    static ReadOnlyBytes view_of(std::span<const std::uint8_t> bytes);

    ReadOnlyBytes(ReadOnlyBytes&& other) noexcept;
    ReadOnlyBytes& operator=(ReadOnlyBytes&& other) noexcept;
    ReadOnlyBytes(const ReadOnlyBytes&) = delete;
    ReadOnlyBytes& operator=(const ReadOnlyBytes&) = delete;
    ~ReadOnlyBytes();

    std::span<const std::uint8_t> bytes() const;
    operator std::span<const std::uint8_t>() const { return bytes(); }
    const std::uint8_t* data() const { return bytes().data(); }
    std::size_t size() const { return bytes().size(); }
    bool empty() const { return size() == 0; }
    bool mapped() const { return map_ != nullptr; }
    // A mapped file's pages leave the process's memory until they are read
    // again (from the page cache, or the disk): for bytes read in bursts,
    // such as a font while the atlas is built. Nothing for other bytes.
    void release_pages() const;

private:
    ReadOnlyBytes() = default;
    friend std::optional<ReadOnlyBytes> load_read_only(const std::filesystem::path& path);

    void* map_ = nullptr;  // a private read-only mapping of map_size_ bytes
    std::size_t map_size_ = 0;
    std::vector<std::uint8_t> heap_;
    std::span<const std::uint8_t> view_;  // the heap's, the mapping's or static bytes
};

// A regular file's bytes (a FIFO or device is refused without blocking):
// mapped when the file may only change by being replaced whole, else read
// into memory. Nothing when it cannot be opened or read.
//
// A mapped file cut short on disk would kill the process (SIGBUS) at the
// next read of a lost page, while one replaced by a rename, as package
// managers update files, or deleted keeps its old bytes for the mapping.
// So only files of the system (owned by root and not writable by group or
// others) outside the home folder, on a disk of this machine, are mapped.
// Any other account may rewrite its own file in place (a copy over it does),
// and a file on a network or FUSE filesystem may be cut short from elsewhere
// or fail to read, whoever owns it: those are read.
std::optional<ReadOnlyBytes> load_read_only(const std::filesystem::path& path);

// The rule above: true when the file is better read than mapped.
struct FileOwnership {
    uid_t owner = 0;
    mode_t mode = 0;
    bool under_home = false;
    bool local_disk = true;  // not a network or FUSE filesystem
};
bool may_change_in_place(const FileOwnership& file);
// True when the open file lies on a filesystem of this machine's own disks
// or memory; false for network, FUSE and unknown ones.
bool on_local_disk(int fd);

}  // namespace bw
