/*
 * Finds the home and temporary folders, taking the environment first and a fallback when the
 * variable is unset or empty.
 */
#include "platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace bw {

std::optional<std::filesystem::path> home_dir() {
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home);
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may give -1 for no fixed limit; the buffer then gets 16384 bytes.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, leaving result null.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir &&
        *result->pw_dir)
        return std::filesystem::path(result->pw_dir);
    return std::nullopt;
}

std::filesystem::path temp_dir() {
    if (const char* dir = std::getenv("TMPDIR"); dir && *dir) return std::filesystem::path(dir);
    return "/tmp";
}

}  // namespace bw
