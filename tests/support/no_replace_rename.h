#pragma once
// The rename that refuses to replace, as file systems without it answer
// (some network and FUSE ones): while a NoReplaceRenameUnsupported lives,
// every renameat2 call of this test program that asks for RENAME_NOREPLACE
// fails with the given error, and the code under test takes its way round.
// The program's code reaches renameat2 through the C library's name, which
// no_replace_rename.cpp defines for the whole test program: add that file to
// the program's sources. A child forked meanwhile (run_as_ordinary_user)
// inherits the refusal.
//
//   test::NoReplaceRenameUnsupported unsupported(EINVAL);
//   auto moved = move_file(from, to);   // by a hard link and an unlink
namespace bw::test {

class NoReplaceRenameUnsupported {
public:
    explicit NoReplaceRenameUnsupported(int error);
    ~NoReplaceRenameUnsupported();
    NoReplaceRenameUnsupported(const NoReplaceRenameUnsupported&) = delete;
    NoReplaceRenameUnsupported& operator=(const NoReplaceRenameUnsupported&) = delete;

private:
    int previous_;
};

}  // namespace bw::test
