/*
 * Decodes, encodes and measures UTF-8, and maps case and character classes through ICU.
 * decode_next is the base: validation, lossy re-encoding, conversion to UTF-32 and the white-space
 * scans step through text with it, so its way of consuming bad bytes shapes their results. Case
 * mapping goes from UTF-32 to the UTF-16 that ICU works on and back. char_count and
 * is_char_boundary look only at the top two bits of a byte, so they agree with the decoder only on
 * valid UTF-8. No state is kept between calls.
 */
#include "i18n/unicode.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <vector>

namespace bw::text {

// `pos` must be below s.size(), as the first byte is read without a check. Every path advances
// `pos` by at least one byte, which is what ends the callers' loops.
char32_t decode_next(std::string_view s, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int len = 0;
    char32_t cp = 0;
    // The smallest code point that needs `len` bytes; a decoded value below it is an overlong
    // form.
    char32_t min = 0;
    // C0 and C1 could only start overlong forms, F5 and above would pass U+10FFFF, and 80–BF are
    // continuation bytes, so none of them is taken as a lead byte.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++pos;
        return REPLACEMENT_CHARACTER;
    }
    if (pos + len > s.size()) {
        // Truncated: check the bytes that are there so a valid character after
        // a broken lead byte is not lost.
        ++pos;
        return REPLACEMENT_CHARACTER;
    }
    for (int i = 1; i < len; ++i) {
        unsigned char b = byte(pos + i);
        // Only the lead byte is consumed, so the bytes after it are decoded afresh: E3 81 41 gives
        // U+FFFD twice and then "A".
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return REPLACEMENT_CHARACTER;
        }
        // Each continuation byte adds six bits: E3 81 82 goes 0x3, 0xC1, 0x3042.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Well-shaped bytes can still be wrong: E0 80 AF decodes to 0x2F, below 0x800, and F4 90 80 80
    // to 0x110000. Surrogates are not scalar values either.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return REPLACEMENT_CHARACTER;
    }
    pos += len;
    return cp;
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t start = pos;
        char32_t c = decode_next(bytes, pos);
        // U+FFFD is both the error mark and a real character. A real one takes the three bytes EF
        // BF BD, while an error consumes one byte, so the length tells them apart.
        if (c == REPLACEMENT_CHARACTER && !(pos - start == 3 && bytes.substr(start, 3) == "\xEF\xBF\xBD")) return false;
    }
    return true;
}

void append_utf8(std::string& out, char32_t c) {
    // Replacing surrogates and values past U+10FFFF first keeps the appended bytes valid UTF-8 for
    // any `c`.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = REPLACEMENT_CHARACTER;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

namespace {

// `bytes` as valid UTF-8 (each invalid sequence a U+FFFD), without the
// characters `drop` names.
template <class Drop>
std::string reencoded(std::string_view bytes, Drop drop) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t start = pos;
        char32_t c = decode_next(bytes, pos);
        // `drop` is asked about the decoded character, so for a bad byte it sees U+FFFD.
        if (drop(c)) continue;
        // Valid characters are copied as they stand. U+FFFD is written out because its source may
        // be a single bad byte: a lone FF grows to three bytes, so the result can be longer than
        // the reserved size.
        if (c != REPLACEMENT_CHARACTER)
            out.append(bytes.substr(start, pos - start));
        else
            append_utf8(out, c);
    }
    return out;
}

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
    return reencoded(bytes, [](char32_t) { return false; });
}

std::u32string to_u32(std::string_view utf8) {
    std::u32string out;
    // Each decoded character takes at least one byte, so the byte count is an upper bound.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) out.push_back(decode_next(utf8, pos));
    return out;
}

std::string to_utf8(std::u32string_view chars) {
    std::string out;
    out.reserve(chars.size());
    for (char32_t c : chars) append_utf8(out, c);
    return out;
}

std::size_t char_count(std::string_view utf8) {
    std::size_t n = 0;
    // Counts the bytes that are not continuation bytes, one per character in valid text.
    for (char ch : utf8)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
    return n;
}

std::size_t char_to_byte(std::string_view utf8, std::size_t char_index) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < char_index && pos < utf8.size(); ++i) decode_next(utf8, pos);
    return pos;
}

std::size_t byte_to_char(std::string_view utf8, std::size_t byte_index) {
    if (byte_index > utf8.size()) byte_index = utf8.size();
    // An index inside a character counts that character, since its lead byte is in the prefix:
    // byte 1 of "é" gives 1.
    return char_count(utf8.substr(0, byte_index));
}

bool is_char_boundary(std::string_view utf8, std::size_t byte_index) {
    // The size is accepted here, before the byte at that index is read below.
    if (byte_index == 0 || byte_index == utf8.size()) return true;
    if (byte_index > utf8.size()) return false;
    return (static_cast<unsigned char>(utf8[byte_index]) & 0xC0) != 0x80;
}

namespace {

using CaseFn = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// Maps the whole text in one ICU call, so rules that depend on neighbouring letters apply. If ICU
// reports a failure, the input comes back unchanged.
std::u32string map_case(std::u32string_view input, CaseFn fn) {
    std::vector<UChar> src;
    src.reserve(input.size() * 2);
    for (char32_t c : input) {
        if (c >= 0x10000) {
            // Characters above U+FFFF become a surrogate pair: U+1F600 leaves 0xF600 after the
            // subtraction, giving D83D and DE00.
            src.push_back(static_cast<UChar>(0xD800 + ((c - 0x10000) >> 10)));
            src.push_back(static_cast<UChar>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            src.push_back(static_cast<UChar>(c));
        }
    }
    // Room for a mapping that triples the length; the extra 4 keep the buffer from being empty
    // when the input is.
    std::vector<UChar> dst(src.size() * 3 + 4);
    UErrorCode err = U_ZERO_ERROR;
    // The empty locale name selects ICU's root locale, so results don't follow the user's locale,
    // such as the Turkish rules for "i".
    int32_t n = fn(dst.data(), static_cast<int32_t>(dst.size()), src.data(), static_cast<int32_t>(src.size()), "", &err);
    // On overflow ICU returns the length it needs, so one retry at that size is enough. The error
    // code must be reset first, because ICU functions do nothing when handed a failure.
    if (err == U_BUFFER_OVERFLOW_ERROR) {
        dst.resize(static_cast<std::size_t>(n));
        err = U_ZERO_ERROR;
        n = fn(dst.data(), static_cast<int32_t>(dst.size()), src.data(), static_cast<int32_t>(src.size()), "", &err);
    }
    if (U_FAILURE(err)) return std::u32string(input);
    std::u32string out;
    out.reserve(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n;) {
        UChar32 c;
        U16_NEXT(dst.data(), i, n, c);
        out.push_back(static_cast<char32_t>(c));
    }
    return out;
}

}  // namespace

// The character is mapped without neighbours, so "Σ" gives "σ" here, while to_lower gives "ς" at
// the end of a word.
std::u32string lower_char(char32_t c) {
    char32_t one[1] = {c};
    return map_case(std::u32string_view(one, 1), u_strToLower);
}

std::string to_lower(std::string_view utf8) {
    // ASCII fast path: most note text is mostly ASCII and this runs on every
    // note at load time.
    bool ascii = true;
    for (char ch : utf8)
        if (static_cast<unsigned char>(ch) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        std::string out(utf8);
        for (char& ch : out)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        return out;
    }
    return to_utf8(map_case(to_u32(utf8), u_strToLower));
}

std::string to_upper(std::string_view utf8) { return to_utf8(map_case(to_u32(utf8), u_strToUpper)); }

bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }
bool is_alphanumeric(char32_t c) { return is_alphabetic(c) || is_numeric(c); }
// Covers letter-like and other numbers as well as decimal digits, so "Ⅷ" and "½" count; the
// ideograph "一" is classed as a letter and does not.
bool is_numeric(char32_t c) {
    auto type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::size_t leading_whitespace_bytes(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[pos]);
        if (b < 0x80) {
            if (!is_whitespace(b)) break;
            ++pos;
            continue;
        }
        std::size_t next = pos;
        // Decodes through a copy of the position, so a character that is not white space stays
        // outside the count.
        char32_t c = decode_next(s, next);
        if (!is_whitespace(c)) break;
        pos = next;
    }
    return pos;
}

std::size_t trailing_whitespace_bytes(std::string_view s) {
    std::size_t end = s.size();
    while (end > 0) {
        unsigned char b = static_cast<unsigned char>(s[end - 1]);
        if (b < 0x80) {
            if (!is_whitespace(b)) break;
            --end;
            continue;
        }
        // Step back to the lead byte of the last character (at most 4 bytes).
        std::size_t start = end - 1;
        while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        std::size_t pos = start;
        char32_t c = decode_next(s, pos);
        // The decoded character must end exactly at `end`. After "a" a stray 0x80 steps back to
        // the "a", which decodes to one byte and stops short, so the broken tail is kept as text.
        if (pos != end || !is_whitespace(c)) break;
        end = start;
    }
    return s.size() - end;
}

bool is_uppercase(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE); }
bool is_lowercase(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE); }
std::vector<std::string_view> space_separated_words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (pos < s.size()) {
        // With no space left, find gives npos and min turns it into the size; `pos` then passes
        // the end and the loop stops. The words are views into `s`.
        const std::size_t end = std::min(s.find(' ', pos), s.size());
        if (end > pos) out.push_back(s.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

std::string without_bidi_controls(std::string_view s) {
    return reencoded(s, [](char32_t c) { return is_bidi_control(c); });
}

std::string without_name_invisibles(std::string_view s) {
    return reencoded(s, [](char32_t c) { return is_dropped_from_names(c); });
}

// The general category Cc: C0, DEL and C1. Format characters such as the direction marks belong to
// another category and give false.
bool is_control(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_CONTROL_CHAR; }

bool is_cjk(char32_t c) {
    // Tested by range because many characters in these blocks, "、" for one, have the script Common
    // and would fail the script test below.
    if ((c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF)) return true;  // CJK punctuation, full-width forms
    UErrorCode err = U_ZERO_ERROR;
    UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &err);
    if (U_FAILURE(err)) return false;
    return script == USCRIPT_HAN || script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA ||
           script == USCRIPT_HANGUL || script == USCRIPT_BOPOMOFO;
}

}  // namespace bw::text
