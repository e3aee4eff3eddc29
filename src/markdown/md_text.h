#pragma once
// Small text helpers shared by the parser, the lexer and the HTML writer.
// "Whitespace" is the Unicode White_Space set, written out so the hot paths
// need no property lookup.
#include <cstddef>
#include <string>
#include <string_view>

namespace bw {
struct ParseWork;
}

namespace bw::md {

constexpr bool is_whitespace(char32_t c) {
    if (c < 0x80) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Whitespace at the very start / end of UTF-8 text, in bytes.
std::size_t leading_whitespace_bytes(std::string_view s);
std::size_t trailing_whitespace_bytes(std::string_view s);

// Both answer at once when the end they look at is a visible ASCII
// character, the usual case: every line is trimmed a few times per parse.
inline std::string_view trim_start(std::string_view s) {
    if (!s.empty() && static_cast<unsigned char>(s.front()) > 0x20 && static_cast<unsigned char>(s.front()) < 0x80)
        return s;
    return s.substr(leading_whitespace_bytes(s));
}
inline std::string_view trim_end(std::string_view s) {
    if (!s.empty() && static_cast<unsigned char>(s.back()) > 0x20 && static_cast<unsigned char>(s.back()) < 0x80)
        return s;
    return s.substr(0, s.size() - trailing_whitespace_bytes(s));
}
inline std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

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
