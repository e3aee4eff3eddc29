#pragma once
// The Unicode helpers the pure code shares: lossy UTF-8 decoding, character
// and byte index conversion, full case mapping and character properties.
// Positions called "char" are Unicode scalar values, never bytes.
#include <cstddef>
#include <string>
#include <string_view>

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
bool is_whitespace(char32_t c);  // Unicode White_Space
bool is_uppercase(char32_t c);
bool is_lowercase(char32_t c);
bool is_control(char32_t c);
// Han, Hiragana, Katakana, Hangul and CJK punctuation: text that may break
// between any two characters when wrapping.
bool is_cjk(char32_t c);

}  // namespace bw::text
