#pragma once
// The Unicode helpers the pure code shares: lossy UTF-8 decoding, character
// and byte index conversion, full case mapping and character properties.
// Positions called "char" are Unicode scalar values, never bytes.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bw::text {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// Decodes one UTF-8 sequence starting at bytes[pos]; advances pos past it.
// Invalid or truncated sequences yield U+FFFD and consume one byte (maximal
// subparts are replaced one byte at a time, never swallowing valid text).
char32_t decode_next(std::string_view bytes, std::size_t& pos);

// Valid UTF-8 for any input: invalid bytes become U+FFFD. NUL bytes survive.
std::string decode_utf8_lossy(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

std::u32string to_u32(std::string_view utf8);  // lossy
std::string to_utf8(std::u32string_view chars);
void append_utf8(std::string& out, char32_t c);

// Character counts and index conversion over valid UTF-8 (out-of-range
// indices clamp to the end).
std::size_t char_count(std::string_view utf8);
std::size_t char_to_byte(std::string_view utf8, std::size_t char_index);
std::size_t byte_to_char(std::string_view utf8, std::size_t byte_index);
// True when byte_index is 0, the size, or the first byte of a sequence.
bool is_char_boundary(std::string_view utf8, std::size_t byte_index);

// Full Unicode lower-casing (root locale; "İ" gives "i̇", so the length can
// change). Input is decoded lossily first.
std::string to_lower(std::string_view utf8);
// The full lower-case mapping of one character (one to three characters).
std::u32string lower_char(char32_t c);
std::string to_upper(std::string_view utf8);

bool is_alphabetic(char32_t c);
bool is_alphanumeric(char32_t c);
bool is_numeric(char32_t c);
bool is_uppercase(char32_t c);
bool is_lowercase(char32_t c);
bool is_control(char32_t c);
// The bidirectional controls and invisible marks: the embedding, override
// and isolate controls (U+202A–U+202E, U+2066–U+2069), the zero-width
// characters and direction marks (U+200B–U+200F) and the Arabic letter mark
// (U+061C). None is drawn; in a file name they make the shown name or its
// extension lie, and shaping lays text out without them.
constexpr bool is_bidi_control(char32_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || (c >= 0x200B && c <= 0x200F) ||
           c == 0x061C;
}
// The text without them (input decoded lossily). File names made from a
// title or a typed name pass through this.
std::string without_bidi_controls(std::string_view s);
// What a file or folder name never holds besides those: DEL, the C1 controls
// (U+0080–U+009F, the next-line control U+0085 among them) and the line and
// paragraph separators (U+2028, U+2029). They show as nothing or break the
// line a name is listed on, and other tools refuse or mangle them.
constexpr bool is_dropped_from_names(char32_t c) {
    return is_bidi_control(c) || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}
// The text without any of them (input decoded lossily). Every file and
// folder name made from a title or a typed name passes through this.
std::string without_name_invisibles(std::string_view s);
// The words of `s` between single spaces (" " only; runs of spaces give no
// empty words).
std::vector<std::string_view> space_separated_words(std::string_view s);
// Unicode White_Space, written out (the set is closed) so the hot paths of
// the parsers need no property lookup.
constexpr bool is_whitespace(char32_t c) {
    if (c < 0x80) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// White space at the very start / end of UTF-8 text, in bytes.
std::size_t leading_whitespace_bytes(std::string_view s);
std::size_t trailing_whitespace_bytes(std::string_view s);

// Trimming of Unicode white space. Both answer at once when the end they look
// at is a visible ASCII character, the usual case: parsers trim every line.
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

// Han, Hiragana, Katakana, Hangul and CJK punctuation: text that may break
// between any two characters when wrapping.
bool is_cjk(char32_t c);

}  // namespace bw::text
