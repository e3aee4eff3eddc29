#include "platform/read_only_bytes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/env_var.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using test::EnvVar;
using test::TempDir;

// Enough bytes for several pages, each page different.
std::string pattern(std::size_t size) {
    std::string out(size, '\0');
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 131 + i / 4096) & 0xFF);
    return out;
}

std::string as_string(const ReadOnlyBytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(ReadOnlyBytes, OnlyFilesThatAreReplacedWholeAreMapped) {
    struct Case {
        const char* name;
        FileOwnership file;
        bool read;
    };
    const Case cases[] = {
        {"the system's file", {0, 0644, false, true}, false},
        {"the system's file, read-only to root too", {0, 0444, false, true}, false},
        {"another account's file, which it may rewrite in place", {1001, 0644, false, true}, true},
        {"the user's own file", {1000, 0644, false, true}, true},
        {"a file others may write", {0, 0666, false, true}, true},
        {"a file the group may write", {1001, 0664, false, true}, true},
        {"a file in the home folder", {0, 0644, true, true}, true},
        {"the system's file on a network or FUSE filesystem", {0, 0644, false, false}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(may_change_in_place(c.file), c.read) << c.name;
}

TEST(ReadOnlyBytes, OnlyFilesOnThisMachinesDisksCountAsLocal) {
    // /proc stands in for the filesystems that are not: its files are
    // regular, and the kernel, not this machine's disks, serves them.
    TempDir dir;
    test::write_file(dir / "font.ttf", "bytes");
    struct Case {
        fs::path path;
        bool local;
    };
    const Case cases[] = {{dir / "font.ttf", true}, {"/proc/self/status", false}};
    for (const Case& c : cases) {
        const int fd = ::open(c.path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << c.path;
        EXPECT_EQ(on_local_disk(fd), c.local) << c.path;
        ::close(fd);
    }
}

TEST(ReadOnlyBytes, AFileReplacedOrCutShortWhileLoadedKeepsItsBytes) {
    // Package managers replace a file by a rename, users delete one, and a
    // copy over the user's own file, or over another account's file by that
    // account, cuts it short in place: none of them may change the bytes in
    // use, or kill the process on the next read.
    enum class Change { ReplacedByRename, Deleted, CutShortInPlace };
    struct Case {
        const char* name;
        Change change;
        bool in_home;
        bool other_account = false;  // owned by an account other than root (when root runs the test)
    };
    const Case cases[] = {
        {"replaced by rename", Change::ReplacedByRename, false},
        {"deleted", Change::Deleted, false},
        {"the user's file cut short in place", Change::CutShortInPlace, true},
        {"another account's file cut short in place", Change::CutShortInPlace, false, true},
    };
    const std::string original = pattern(5 * 4096 + 123);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir home("bw-home"), elsewhere("bw-files");
        EnvVar home_var("HOME", home.path().string());
        const fs::path path = (c.in_home ? home.path() : elsewhere.path()) / "font.ttf";
        test::write_file(path, original);
        ::chmod(path.c_str(), 0644);
        if (c.other_account && ::geteuid() == 0) {
            ASSERT_EQ(::chown(path.c_str(), 1001, 1001), 0);
        }

        std::optional<ReadOnlyBytes> bytes = load_read_only(path);
        ASSERT_TRUE(bytes);
        // Only root's files outside the home folder are the system's: a test
        // run by another account makes its own files, which are read.
        EXPECT_EQ(bytes->mapped(), !c.in_home && !c.other_account && ::geteuid() == 0);

        switch (c.change) {
            case Change::ReplacedByRename:
                test::write_file(path.string() + ".new", pattern(100));
                fs::rename(path.string() + ".new", path);
                break;
            case Change::Deleted: fs::remove(path); break;
            case Change::CutShortInPlace: ASSERT_EQ(::truncate(path.c_str(), 10), 0); break;
        }
        EXPECT_EQ(as_string(*bytes), original);

        // Moved, the bytes stay where they are.
        ReadOnlyBytes moved = std::move(*bytes);
        EXPECT_EQ(as_string(moved), original);
    }
}

TEST(ReadOnlyBytes, OnlyRegularFilesAreLoaded) {
    TempDir dir;
    const fs::path fifo = dir / "fifo.ttf", empty = dir / "empty.ttf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    test::write_file(empty, "");
    EXPECT_FALSE(load_read_only(fifo)) << "a FIFO neither blocks nor loads";
    EXPECT_FALSE(load_read_only(dir.path()));
    EXPECT_FALSE(load_read_only(dir / "missing.ttf"));
    std::optional<ReadOnlyBytes> none = load_read_only(empty);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace bw
