#include "support/unlink_race.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <string>

namespace {

std::mutex mutex;
std::optional<std::string> raced;  // the path whose next unlink loses the race

}  // namespace

// Takes the C library's place in this program; without a race armed it is
// the system call itself, as the library's is.
extern "C" int unlink(const char* path) noexcept {
    bool lose = false;
    {
        std::lock_guard lock(mutex);
        if (raced && *raced == path) {
            raced.reset();
            lose = true;
        }
    }
    const int removed = static_cast<int>(::syscall(SYS_unlinkat, AT_FDCWD, path, 0));
    if (!lose) return removed;
    errno = ENOENT;
    return -1;
}

namespace bw::test {

FileTakenAwayFirst::FileTakenAwayFirst(const std::filesystem::path& path) {
    std::lock_guard lock(mutex);
    raced = path.string();
}

FileTakenAwayFirst::~FileTakenAwayFirst() {
    std::lock_guard lock(mutex);
    raced.reset();
}

}  // namespace bw::test
