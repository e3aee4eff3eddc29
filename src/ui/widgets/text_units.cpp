/*
 * Steps through UTF-32 text by whole clusters and by words, for the caret and for word selection.
 * The cluster functions share three signs that an index lies inside a cluster: an extender stands
 * there, a ZWJ stands just before it, or it is the second half of a flag. The word functions move
 * by cluster steps and compare the class of the character they land on. No state is kept between
 * calls.
 */
#include "ui/widgets/text_units.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include "i18n/unicode.h"

namespace bw {

namespace {
constexpr char32_t ZWJ = 0x200D;

// Regional indicators: a flag is two of them, and runs pair up from the start.
bool is_regional_indicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// True when the regional indicator at i is the second of a flag.
bool is_second_of_flag(std::u32string_view chars, std::size_t i) {
    if (!is_regional_indicator(chars[i])) return false;
    std::size_t run = 0;
    while (run < i && is_regional_indicator(chars[i - 1 - run])) ++run;
    // Pairs count from the start of the run, so the parity of the indicators before i decides: in
    // a run of four, indices 1 and 3 are second halves, while 2 has two before it and opens the
    // next flag.
    return run % 2 == 1;
}
}

bool is_cluster_extender(char32_t c) {
    // No combining mark lies below U+0300, so plain Latin text skips the ICU lookup.
    if (c < 0x300) return false;
    // ZWJ, skin tones and tags are not marks by general category, so the type test at the end
    // would miss them.
    if (c == ZWJ || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) return true;
    if (c >= 0x1F3FB && c <= 0x1F3FF) return true;  // skin tone modifiers
    if (c >= 0xE0020 && c <= 0xE007F) return true;  // emoji tag sequences
    int8_t type = u_charType(static_cast<UChar32>(c));
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

std::size_t next_cluster_boundary(std::u32string_view chars, std::size_t i) {
    if (i >= chars.size()) return chars.size();
    ++i;
    if (i < chars.size() && is_second_of_flag(chars, i)) ++i;
    while (i < chars.size()) {
        // Tested before the extender check, because the character after a ZWJ is usually an emoji,
        // which would end the loop there.
        if (chars[i - 1] == ZWJ && i >= 2) {  // the joined character belongs to the cluster
            ++i;
            continue;
        }
        if (!is_cluster_extender(chars[i])) break;
        ++i;
    }
    return i;
}

std::size_t prev_cluster_boundary(std::u32string_view chars, std::size_t i) {
    if (i > chars.size()) i = chars.size();
    if (i == 0) return 0;
    --i;
    while (i > 0) {
        if (is_cluster_extender(chars[i]) || chars[i - 1] == ZWJ || is_second_of_flag(chars, i)) {
            --i;
            continue;
        }
        break;
    }
    return i;
}

std::size_t snap_to_cluster(std::u32string_view chars, std::size_t i) {
    if (i >= chars.size()) return chars.size();
    while (i > 0 && (is_cluster_extender(chars[i]) || chars[i - 1] == ZWJ || is_second_of_flag(chars, i))) --i;
    return i;
}

WordClass word_class(char32_t c) {
    if (c < 0x80) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') return WordClass::Space;
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') return WordClass::Word;
        return WordClass::Punctuation;
    }
    if (text::is_whitespace(c)) return WordClass::Space;
    // ICU gives this mark the script Common, so none of the script tests below would match it.
    if (c == 0x30FC) return WordClass::Katakana;  // prolonged sound mark joins kana words
    UErrorCode err = U_ZERO_ERROR;
    UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &err);
    if (U_SUCCESS(err)) {
        if (script == USCRIPT_HAN) return WordClass::Han;
        if (script == USCRIPT_HIRAGANA) return WordClass::Hiragana;
        if (script == USCRIPT_KATAKANA) return WordClass::Katakana;
        if (script == USCRIPT_HANGUL) return WordClass::Hangul;
    }
    if (text::is_alphanumeric(c) || is_cluster_extender(c)) return WordClass::Word;
    return WordClass::Punctuation;
}

namespace {

// The class of the cluster that starts at i (extenders take their base's).
WordClass class_at(std::u32string_view chars, std::size_t i) { return word_class(chars[i]); }

}  // namespace

// From 0 in "ab, cd" the result is 2, since the comma is another class and no space comes before
// it; from 2 it is 4, past the comma and the space.
std::size_t word_right(std::u32string_view chars, std::size_t i) {
    std::size_t n = chars.size();
    if (i >= n) return n;
    WordClass cls = class_at(chars, i);
    if (cls != WordClass::Space) {
        while (i < n && class_at(chars, i) == cls) i = next_cluster_boundary(chars, i);
    }
    while (i < n && class_at(chars, i) == WordClass::Space) i = next_cluster_boundary(chars, i);
    return i;
}

std::size_t word_left(std::u32string_view chars, std::size_t i) {
    if (i > chars.size()) i = chars.size();
    while (i > 0) {
        std::size_t p = prev_cluster_boundary(chars, i);
        if (class_at(chars, p) != WordClass::Space) break;
        i = p;
    }
    // Only spaces, or nothing, lay before i; with empty text, going on would read chars[0] out of
    // range.
    if (i == 0) return 0;
    WordClass cls = class_at(chars, prev_cluster_boundary(chars, i));
    while (i > 0) {
        std::size_t p = prev_cluster_boundary(chars, i);
        if (class_at(chars, p) != cls) break;
        i = p;
    }
    return i;
}

std::pair<std::size_t, std::size_t> word_at(std::u32string_view chars, std::size_t i) {
    std::size_t n = chars.size();
    if (n == 0) return {0, 0};
    if (i >= n) i = prev_cluster_boundary(chars, n);
    // An index on a combining mark would otherwise take the mark's own class and start the run
    // inside a cluster.
    i = snap_to_cluster(chars, i);
    WordClass cls = class_at(chars, i);
    std::size_t start = i;
    while (start > 0) {
        std::size_t p = prev_cluster_boundary(chars, start);
        if (class_at(chars, p) != cls) break;
        start = p;
    }
    std::size_t end = i;
    while (end < n && class_at(chars, end) == cls) end = next_cluster_boundary(chars, end);
    return {start, end};
}

}  // namespace bw
