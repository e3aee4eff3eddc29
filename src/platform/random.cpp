/*
 * Turns entropy bytes into hex text: the public call passes getentropy to the variant with a
 * replaceable source, which fills a buffer piece by piece and encodes it only once every piece has
 * succeeded.
 */
#include "platform/random.h"

#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <vector>

namespace bw {

namespace {

// getentropy serves at most 256 bytes per call.
constexpr std::size_t ENTROPY_CHUNK = 256;

}  // namespace

std::expected<std::string, std::string> random_hex(std::size_t n) {
    return random_hex_from(n, [](void* buffer, std::size_t length) { return getentropy(buffer, length); });
}

std::expected<std::string, std::string> random_hex_from(std::size_t n, EntropySource source) {
    std::vector<unsigned char> buffer(n);
    for (std::size_t filled = 0; filled < n;) {
        // The last piece is what remains: 600 bytes are asked for as 256, 256 and 88, and n = 0
        // never calls the source.
        std::size_t chunk = std::min(ENTROPY_CHUNK, n - filled);
        // Cleared so that a source failing without setting errno is not reported with an earlier
        // call's code.
        errno = 0;
        if (source(buffer.data() + filled, chunk) != 0) {
            int error = errno;
            if (error > 0) return std::unexpected("OS Error: " + std::to_string(error));
            return std::unexpected(std::string("errno: did not return a positive value"));
        }
        filled += chunk;
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (unsigned char byte : buffer) {
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 0x0F]);
    }
    return out;
}

}  // namespace bw
