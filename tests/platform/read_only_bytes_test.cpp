#include "platform/read_only_bytes.h"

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
        {"the system's file", {0, 0644, 1000, false}, false},
        {"the system's file, running as root", {0, 0644, 0, false}, false},
        {"another account's file", {1001, 0644, 1000, false}, false},
        {"the user's own file", {1000, 0644, 1000, false}, true},
        {"a file others may write", {0, 0666, 1000, false}, true},
        {"a file the group may write", {1001, 0664, 1000, false}, true},
        {"a file in the home folder", {0, 0644, 0, true}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(may_change_in_place(c.file), c.read) << c.name;
}

TEST(ReadOnlyBytes, AFileReplacedOrCutShortWhileLoadedKeepsItsBytes) {
    // Package managers replace a file by a rename, users delete one, and a
    // copy over the user's own file cuts it short in place: none of them may
    // change the bytes in use, or kill the process on the next read.
    enum class Change { ReplacedByRename, Deleted, CutShortInPlace };
    struct Case {
        const char* name;
        Change change;
        bool in_home;
    };
    const Case cases[] = {
        {"replaced by rename", Change::ReplacedByRename, false},
        {"deleted", Change::Deleted, false},
        {"the user's file cut short in place", Change::CutShortInPlace, true},
    };
    const std::string original = pattern(5 * 4096 + 123);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir home("bw-home"), elsewhere("bw-files");
        EnvVar home_var("HOME", home.path().string());
        const fs::path path = (c.in_home ? home.path() : elsewhere.path()) / "font.ttf";
        test::write_file(path, original);
        ::chmod(path.c_str(), 0644);

        std::optional<ReadOnlyBytes> bytes = load_read_only(path);
        ASSERT_TRUE(bytes);
        // Only root's files outside the home folder are the system's: a test
        // run by another account makes its own files, which are read.
        EXPECT_EQ(bytes->mapped(), !c.in_home && ::geteuid() == 0);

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
