#include "support/no_replace_rename.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace {

std::atomic<int> refusal{0};  // the error a no-replace rename gets; 0: none

}  // namespace

// Takes the C library's place in this program; without a refusal it is the
// system call itself, as the library's is.
extern "C" int renameat2(int old_dir, const char* old_path, int new_dir, const char* new_path,
                         unsigned int flags) noexcept {
    if (const int error = refusal.load(); error != 0 && (flags & RENAME_NOREPLACE) != 0) {
        errno = error;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, old_dir, old_path, new_dir, new_path, flags));
}

namespace bw::test {

NoReplaceRenameUnsupported::NoReplaceRenameUnsupported(int error) : previous_(refusal.exchange(error)) {}

NoReplaceRenameUnsupported::~NoReplaceRenameUnsupported() { refusal.store(previous_); }

}  // namespace bw::test
