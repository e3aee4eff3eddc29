#pragma once
// Another program taking a file away at the worst moment (a second window
// on the same folder, a sync client): while a FileTakenAwayFirst lives, the
// first unlink() of the given path in this test program finds the file
// already gone. The file is removed, and the call fails with ENOENT as it
// does when someone else was first. Other calls are the system call itself.
// unlink_race.cpp defines unlink for the whole test program: add that file
// to the program's sources.
//
//   test::FileTakenAwayFirst race(dir / "work" / "plan.md");
//   auto moved = move_file(dir / "work" / "plan.md", dir / "plan.md");
#include <filesystem>

namespace bw::test {

class FileTakenAwayFirst {
public:
    explicit FileTakenAwayFirst(const std::filesystem::path& path);
    ~FileTakenAwayFirst();
    FileTakenAwayFirst(const FileTakenAwayFirst&) = delete;
    FileTakenAwayFirst& operator=(const FileTakenAwayFirst&) = delete;
};

}  // namespace bw::test
