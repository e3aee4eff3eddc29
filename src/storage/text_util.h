/*
 * Trims Unicode white space from both ends of UTF-8 text, decoding forwards at the start and
 * stepping back to a character's first byte at the end; the results are views into the caller's
 * bytes, which must outlive them.
 */
#pragma once
// Small string helpers shared by the storage files (internal).
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "i18n/unicode.h"

namespace bw::storage_detail {

inline bool is_ascii_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Length of the Unicode white-space character starting at s[pos], or 0.
inline std::size_t white_at(std::string_view s, std::size_t pos) {
    // The byte is read unchecked, so pos must be below s.size().
    auto c = static_cast<unsigned char>(s[pos]);
    if (c < 0x80) return is_ascii_space(c) ? 1 : 0;
    std::size_t next = pos;
    char32_t ch = text::decode_next(s, next);
    return text::is_whitespace(ch) ? next - pos : 0;
}

inline std::string_view trim_start(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        std::size_t n = white_at(s, pos);
        if (n == 0) break;
        pos += n;
    }
    return s.substr(pos);
}

inline std::string_view trim_end(std::string_view s) {
    std::size_t end = s.size();
    while (end > 0) {
        auto last = static_cast<unsigned char>(s[end - 1]);
        if (last < 0x80) {
            if (!is_ascii_space(last)) break;
            --end;
            continue;
        }
        // UTF-8 can't be decoded backwards, so this steps over at most three continuation bytes:
        // for U+3000 (E3 80 80) start moves from end - 1 to end - 3.
        std::size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && end - start < 4) --start;
        std::size_t next = start;
        char32_t ch = text::decode_next(s, next);
        // A sequence that doesn't finish exactly at end is malformed or cut short and stays.
        if (next != end || !text::is_whitespace(ch)) break;
        end = start;
    }
    return s.substr(0, end);
}

inline std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

}  // namespace bw::storage_detail
