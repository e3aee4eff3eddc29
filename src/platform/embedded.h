/*
 * Turns the begin and end symbols of data linked into the executable into sized views, as raw
 * bytes or as text, without copying anything.
 */
#pragma once
// Files compiled into the executable by bw_embed() in CMake.
#include <span>
#include <string_view>

// The last declaration has no semicolon, so the macro's user supplies it.
#define BW_DECLARE_EMBEDDED(symbol)                 \
    extern "C" const unsigned char symbol[];        \
    extern "C" const unsigned char symbol##_end[]

namespace bw {

inline std::span<const unsigned char> embedded_bytes(const unsigned char* begin, const unsigned char* end) {
    return {begin, static_cast<std::size_t>(end - begin)};
}

inline std::string_view embedded_text(const unsigned char* begin, const unsigned char* end) {
    return {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin)};
}

}  // namespace bw
