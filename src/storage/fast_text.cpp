#include "storage/fast_text.h"

#include <cstdint>
#include <cstring>

#include <unicode/uchar.h>

#include "i18n/unicode.h"

namespace bw::storage_detail {

namespace {

// Decodes one well-formed sequence at s[i] (s[i] >= 0x80); false when the
// bytes are not well-formed UTF-8.
inline bool decode_multi(std::string_view s, std::size_t& i, char32_t& out) {
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = at(i);
    std::size_t n = s.size();
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (i + 1 >= n || (at(i + 1) & 0xC0) != 0x80) return false;
        out = (char32_t(b0 & 0x1F) << 6) | (at(i + 1) & 0x3F);
        i += 2;
        return true;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (i + 2 >= n) return false;
        unsigned char b1 = at(i + 1), b2 = at(i + 2);
        if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return false;
        if (b0 == 0xE0 && b1 < 0xA0) return false;   // overlong
        if (b0 == 0xED && b1 >= 0xA0) return false;  // surrogates
        out = (char32_t(b0 & 0x0F) << 12) | (char32_t(b1 & 0x3F) << 6) | (b2 & 0x3F);
        i += 3;
        return true;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (i + 3 >= n) return false;
        unsigned char b1 = at(i + 1), b2 = at(i + 2), b3 = at(i + 3);
        if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80 || (b3 & 0xC0) != 0x80) return false;
        if (b0 == 0xF0 && b1 < 0x90) return false;   // overlong
        if (b0 == 0xF4 && b1 >= 0x90) return false;  // above U+10FFFF
        out = (char32_t(b0 & 0x07) << 18) | (char32_t(b1 & 0x3F) << 12) | (char32_t(b2 & 0x3F) << 6) | (b3 & 0x3F);
        i += 4;
        return true;
    }
    return false;
}

inline bool ascii_word(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return (w & 0x8080808080808080ull) == 0;
}

}  // namespace

bool fast_valid_utf8(std::string_view s) {
    std::size_t i = 0, n = s.size();
    while (i < n) {
        if (i + 8 <= n && ascii_word(s.data() + i)) {
            i += 8;
            continue;
        }
        auto b0 = static_cast<unsigned char>(s[i]);
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        // Three-byte sequences without range exceptions (U+1000–U+CFFF,
        // U+E000–U+FFFF): most CJK text.
        if (b0 >= 0xE1 && b0 != 0xED && b0 <= 0xEF && i + 2 < n &&
            (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80 && (static_cast<unsigned char>(s[i + 2]) & 0xC0) == 0x80) {
            i += 3;
            continue;
        }
        char32_t c;
        if (!decode_multi(s, i, c)) return false;
    }
    return true;
}

namespace {

// No character of U+3000–U+9FFF (CJK punctuation, kana, CJK ideographs) or
// of the Hangul syllables U+AC00–U+D7A3 changes when lower-cased; checked
// against the Unicode data by a test.
inline bool caseless_block(char32_t c) { return (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3); }

inline uint64_t lower_ascii_word(uint64_t w) {
    constexpr uint64_t ONES = 0x0101010101010101ull;
    uint64_t ge_a = w + ONES * (0x80 - 'A');
    uint64_t gt_z = w + ONES * (0x7F - 'Z');
    uint64_t upper = ge_a & ~gt_z & (ONES * 0x80);
    return w | (upper >> 2);
}

// The general path: any text, lossily decoded, whatever the length changes.
std::string general_lower(std::string_view s) { return text::to_lower(s); }

// The in-place lowering of fast_lower. Sets `invalid` (and returns nothing
// useful) when the text is not valid UTF-8.
std::string lower_checked(std::string_view s, bool& invalid) {
    // Written in place at the same byte offsets; a character whose lower case
    // has another length (or depends on its neighbours, as the capital sigma
    // does) sends the whole text through the general path.
    invalid = false;
    bool general = false;
    std::string out;
    // Every byte is written by the loop, so the copy is not zero-filled first.
    // (The size handed to the callback can exceed the one asked for with
    // this standard library, so the text's own size is used.)
    out.resize_and_overwrite(s.size(), [&](char* dst, std::size_t) -> std::size_t {
        const char* src = s.data();
        const std::size_t n = s.size();
        std::size_t i = 0;
        while (i < n) {
            if (i + 8 <= n && ascii_word(src + i)) {
                uint64_t w;
                std::memcpy(&w, src + i, 8);
                w = lower_ascii_word(w);
                std::memcpy(dst + i, &w, 8);
                i += 8;
                continue;
            }
            auto b = static_cast<unsigned char>(src[i]);
            if (b < 0x80) {
                dst[i] = (b >= 'A' && b <= 'Z') ? static_cast<char>(b + ('a' - 'A')) : static_cast<char>(b);
                ++i;
                continue;
            }
            // U+3000–U+9FFF (lead bytes E3–E9) never change: copy them as they are.
            if (b >= 0xE3 && b <= 0xE9 && i + 2 < n && (static_cast<unsigned char>(src[i + 1]) & 0xC0) == 0x80 &&
                (static_cast<unsigned char>(src[i + 2]) & 0xC0) == 0x80) {
                std::memcpy(dst + i, src + i, 3);
                i += 3;
                continue;
            }
            std::size_t start = i;
            char32_t c;
            if (!decode_multi(s, i, c)) {
                invalid = true;
                return 0;
            }
            if (c != 0x03A3) {
                if (caseless_block(c) || !u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CHANGES_WHEN_LOWERCASED)) {
                    std::memcpy(dst + start, src + start, i - start);
                    continue;
                }
                std::string mapped;
                for (char32_t l : text::lower_char(c)) text::append_utf8(mapped, l);
                if (mapped.size() == i - start) {
                    std::memcpy(dst + start, mapped.data(), mapped.size());
                    continue;
                }
            }
            // Everything before `start` is known to be valid.
            if (!fast_valid_utf8(s.substr(start))) invalid = true;
            else general = true;
            return 0;
        }
        return n;
    });
    if (invalid) return {};
    if (general) return general_lower(s);
    return out;
}

}  // namespace

bool lowers_by_ascii_fold(std::string_view s) {
    const char* src = s.data();
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n && ascii_word(src + i)) {
            i += 8;
            continue;
        }
        auto b = static_cast<unsigned char>(src[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (b >= 0xE3 && b <= 0xE9 && i + 2 < n && (static_cast<unsigned char>(src[i + 1]) & 0xC0) == 0x80 &&
            (static_cast<unsigned char>(src[i + 2]) & 0xC0) == 0x80) {
            i += 3;
            continue;
        }
        char32_t c;
        if (!decode_multi(s, i, c)) return false;
        if (!caseless_block(c) && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CHANGES_WHEN_LOWERCASED))
            return false;
    }
    return true;
}

std::string ascii_folded(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string fast_lower(std::string_view s) {
    bool invalid = false;
    std::string out = lower_checked(s, invalid);
    return invalid ? general_lower(s) : out;
}

std::optional<std::string> fast_lower_valid(std::string_view s) {
    bool invalid = false;
    std::string out = lower_checked(s, invalid);
    if (invalid) return std::nullopt;
    return out;
}

}  // namespace bw::storage_detail
