#pragma once
#include <cstddef>
#include <expected>
#include <string>

namespace bw {

// `n` bytes from the system's entropy source as 2n lower-case hexadecimal
// characters, for tokens, nonces and temporary names. Holds no state, so any
// thread may call it. The error is "OS Error: <errno>".
std::expected<std::string, std::string> random_hex(std::size_t n);

// The same over another source with getentropy's contract (0 on success,
// -1 with errno set; at most 256 bytes per call), so the chunking and the
// error path can be checked.
using EntropySource = int (*)(void* buffer, std::size_t length);
std::expected<std::string, std::string> random_hex_from(std::size_t n, EntropySource source);

}  // namespace bw
