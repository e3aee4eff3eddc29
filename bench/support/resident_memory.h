#pragma once
// The process's resident memory, as the system counts it (every page the
// process touched and still holds, heap or not).
//
//   std::size_t before = bw::bench::resident_bytes();
//   ...work...
//   double grown_mb = (bw::bench::resident_bytes() - before) / 1e6;
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace bw::bench {

// VmRSS from /proc/self/status, in bytes (0 when it cannot be read).
inline std::size_t resident_bytes() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    std::size_t kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            std::sscanf(line + 6, "%zu", &kb);
            break;
        }
    std::fclose(f);
    return kb * 1024;
}

}  // namespace bw::bench
