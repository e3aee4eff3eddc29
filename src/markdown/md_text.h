#pragma once
// Small text helpers shared by the parser, the lexer and the HTML writer.
#include <cstddef>
#include <string>
#include <string_view>

#include "i18n/unicode.h"

namespace bw {
struct ParseWork;
}

namespace bw::md {

using text::is_whitespace;
using text::leading_whitespace_bytes;
using text::trim;
using text::trim_end;
using text::trim_start;

inline std::u32string_view trim(std::u32string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && is_whitespace(s[b])) ++b;
    while (e > b && is_whitespace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// True when `s` begins with the ASCII `prefix`, ASCII letters compared
// case-insensitively (`prefix` is lower case).
inline bool starts_with_ascii_ci(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (ascii_lower(s[i]) != prefix[i]) return false;
    return true;
}
inline bool starts_with_ascii_ci(std::u32string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char32_t c = s[i];
        if (c >= 'A' && c <= 'Z') c += 32;
        if (c != static_cast<unsigned char>(prefix[i])) return false;
    }
    return true;
}

// Valid UTF-8 is passed through unchanged; anything else is repaired
// (invalid bytes become U+FFFD) into `storage`, which the result views.
std::string_view valid_utf8(std::string_view s, std::string& storage);

// The work meter of the parse running on this thread, or null.
ParseWork* current_work();
void set_current_work(ParseWork* work);

}  // namespace bw::md
