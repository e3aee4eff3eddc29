// Moving a file: a rename on one file system, a copy and a removal across
// two, a link and a removal where the rename can't refuse to replace, and
// nothing left behind when it fails.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/move_file.h"
#include "support/no_replace_rename.h"
#include "support/ordinary_user.h"
#include "support/temp_dir.h"
#include "support/unlink_race.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// A folder on another file system than the temporary folder (/dev/shm is
// memory), removed with the test; none where there is no such place.
struct OtherFileSystem {
    fs::path dir;
    OtherFileSystem() {
        char name[] = "/dev/shm/bw-move-XXXXXX";
        struct stat shm {}, tmp {};
        if (::stat("/dev/shm", &shm) != 0 || ::stat(fs::temp_directory_path().c_str(), &tmp) != 0 ||
            shm.st_dev == tmp.st_dev || !::mkdtemp(name))
            return;
        dir = name;
        test::open_to_everyone(dir);
    }
    ~OtherFileSystem() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

TEST(MoveFile, MovesWithinAndAcrossFileSystems) {
    test::TempDir dir;
    OtherFileSystem other;
    struct Case {
        const char* name;
        fs::path target_folder;
    };
    const Case cases[] = {{"same file system", dir / "to"}, {"another file system", other.dir}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.target_folder.empty()) {
            std::printf("no second file system at /dev/shm: case skipped\n");
            continue;
        }
        fs::create_directories(c.target_folder);
        test::write_file(dir / "plan.md", "the plan\n");
        ASSERT_EQ(::chmod((dir / "plan.md").c_str(), 0640), 0);
        ASSERT_TRUE(move_file(dir / "plan.md", c.target_folder / "plan.md"));
        EXPECT_FALSE(fs::exists(dir / "plan.md"));
        EXPECT_EQ(test::read_file(c.target_folder / "plan.md"), "the plan\n");
        EXPECT_EQ(test::file_mode(c.target_folder / "plan.md"), 0640u);
        fs::remove(c.target_folder / "plan.md");
    }
}

// The failures a user meets: no such target folder, a name that is taken
// (on this file system or another), and a folder the user may not write to
// (the file can't leave it). Each leaves the file where it was and adds
// nothing, and never touches a file already at the target.
TEST(MoveFile, AFailedMoveLeavesTheFileWhereItWasAndNothingElse) {
    test::TempDir dir;
    OtherFileSystem other;
    test::open_to_everyone(dir.path());
    test::write_file(dir / "locked" / "plan.md", "the plan\n");
    fs::create_directories(dir / "to");
    test::open_to_everyone(dir / "to");
    ::chmod((dir / "locked").c_str(), 0555);
    test::write_file(dir / "to" / "taken.md", "someone else's\n");
    if (!other.dir.empty()) test::write_file(other.dir / "taken.md", "someone else's\n");
    struct Case {
        const char* name;
        fs::path target;  // empty: no such place here
        int error;
        bool as_user;  // run without the rights of root
    };
    const Case cases[] = {
        {"no target folder", dir / "missing" / "plan.md", ENOENT, false},
        {"name taken on the same file system", dir / "to" / "taken.md", EEXIST, false},
        {"name taken on another file system", other.dir.empty() ? fs::path() : other.dir / "taken.md", EEXIST, false},
        {"folder not writable, same file system", dir / "to" / "plan.md", EACCES, true},
        {"folder not writable, another file system", other.dir.empty() ? fs::path() : other.dir / "plan.md", EACCES,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.target.empty()) {
            std::printf("no second file system at /dev/shm: case skipped\n");
            continue;
        }
        const std::optional<std::string> target_before =
            fs::exists(c.target) ? std::optional(test::read_file(c.target)) : std::nullopt;
        auto attempt = [&] {
            auto moved = move_file(dir / "locked" / "plan.md", c.target);
            return moved ? std::string("moved") : std::to_string(moved.error());
        };
        const std::string got = c.as_user ? test::run_as_ordinary_user(attempt) : attempt();
        EXPECT_EQ(got, std::to_string(c.error));
        EXPECT_EQ(test::read_file(dir / "locked" / "plan.md"), "the plan\n");
        if (target_before) EXPECT_EQ(test::read_file(c.target), *target_before);
        else EXPECT_FALSE(fs::exists(c.target));
    }
    ::chmod((dir / "locked").c_str(), 0755);
}

// Where the file system has no rename that refuses to replace, the move is a
// hard link and the removal of the old name. It still moves, still never
// replaces, and when the old name can't be removed (the user's own note in a
// folder they may not write to) the link goes again: the note is in one place
// and the move is reported failed.
TEST(MoveFile, WithoutTheNoReplaceRenameTheFileIsNeverInTwoPlaces) {
    test::TempDir dir;
    test::open_to_everyone(dir.path());
    for (const char* note : {"work/plan.md", "work/draft.md", "locked/plan.md"}) test::write_file(dir / note, "the plan\n");
    test::write_file(dir / "to" / "taken.md", "someone else's\n");
    for (const char* folder : {"work", "to"}) test::open_to_everyone(dir / folder);
    // Notes belong to the user who moves them (a hard link to someone
    // else's file is refused by the kernel's link protection).
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown((dir / "locked" / "plan.md").c_str(), test::NOBODY, gid_t(-1)), 0);
    }
    ::chmod((dir / "locked").c_str(), 0555);
    struct Case {
        const char* name;
        int unsupported;  // what the no-replace rename answers
        fs::path from, to;
        const char* result;  // "moved" or the errno
        bool as_user;
    };
    const Case cases[] = {
        {"moves", EINVAL, dir / "work" / "plan.md", dir / "to" / "plan.md", "moved", false},
        {"name taken", ENOSYS, dir / "work" / "draft.md", dir / "to" / "taken.md", "17", false},
        {"old name can't go", ENOTSUP, dir / "locked" / "plan.md", dir / "to" / "locked.md", "13", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> target_before =
            fs::exists(c.to) ? std::optional(test::read_file(c.to)) : std::nullopt;
        test::NoReplaceRenameUnsupported unsupported(c.unsupported);
        auto attempt = [&] {
            auto moved = move_file(c.from, c.to);
            return moved ? std::string("moved") : std::to_string(moved.error());
        };
        EXPECT_EQ(c.as_user ? test::run_as_ordinary_user(attempt) : attempt(), c.result);
        if (std::string(c.result) == "moved") {
            EXPECT_FALSE(fs::exists(c.from));
            EXPECT_EQ(test::read_file(c.to), "the plan\n");
            continue;
        }
        EXPECT_EQ(test::read_file(c.from), "the plan\n");
        struct stat st {};
        ASSERT_EQ(::stat(c.from.c_str(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u) << "a second name is left";
        if (target_before) EXPECT_EQ(test::read_file(c.to), *target_before);
        else EXPECT_FALSE(fs::exists(c.to));
    }
    ::chmod((dir / "locked").c_str(), 0755);
}

// The old name is taken away by another program between the new name's
// making and the old one's removal: the file is then at its new place only,
// which is the move done. Removing the new name as if the move had failed
// would leave the file nowhere.
TEST(MoveFile, AnOldNameGoneMeanwhileLeavesTheFileAtItsNewPlace) {
    test::TempDir dir;
    OtherFileSystem other;
    struct Case {
        const char* name;
        int unsupported;  // what the no-replace rename answers; 0: it works
        fs::path target_folder;
    };
    const Case cases[] = {
        {"link and removal", EINVAL, dir / "to"},
        {"copy and removal, another file system", 0, other.dir},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.target_folder.empty()) {
            std::printf("no second file system at /dev/shm: case skipped\n");
            continue;
        }
        fs::create_directories(c.target_folder);
        test::write_file(dir / "work" / "plan.md", "the plan\n");
        std::optional<test::NoReplaceRenameUnsupported> unsupported;
        if (c.unsupported != 0) unsupported.emplace(c.unsupported);
        test::FileTakenAwayFirst race(dir / "work" / "plan.md");
        EXPECT_TRUE(move_file(dir / "work" / "plan.md", c.target_folder / "plan.md"));
        EXPECT_FALSE(fs::exists(dir / "work" / "plan.md"));
        EXPECT_TRUE(fs::exists(c.target_folder / "plan.md")) << "the note is nowhere";
        if (!fs::exists(c.target_folder / "plan.md")) continue;
        EXPECT_EQ(test::read_file(c.target_folder / "plan.md"), "the plan\n");
        fs::remove(c.target_folder / "plan.md");
    }
}

}  // namespace
}  // namespace bw
