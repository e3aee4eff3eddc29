/*
 * Answers questions about UTF-8 text in byte offsets while ICU works in UTF-16 units: the text is
 * converted along with a table of byte offsets, ICU runs on the units, and its results are mapped
 * back through the table. Direction queries first try a cheap scan that lets plain left-to-right
 * text skip ICU. Break queries share one helper, and line breaks are then thinned out by grapheme
 * clusters and the forbidden-character rules. The ICU objects are reused within a thread and point
 * at buffers local to one call, so nothing may be read from them after that call returns.
 */
#include "text_flow/unicode_text.h"

#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <memory>
#include <string>

#include "i18n/unicode.h"
#include "text_flow/line_breaks.h"

namespace bw::flow {

namespace {

// UTF-16 for ICU, with the byte offset of every unit (and one past the end).
struct Utf16 {
    std::u16string units;
    std::vector<std::uint32_t> byte_at;
};

// Keeps byte_at one entry longer than units, so unit i covers bytes byte_at[i] up to byte_at[i +
// 1]. For "aあ" (1 + 3 bytes) byte_at is {0, 1, 4}. UTF-8 never takes fewer bytes than UTF-16 takes
// units, so the reserved sizes suffice.
Utf16 to_utf16(std::string_view text) {
    Utf16 u;
    u.units.reserve(text.size());
    u.byte_at.reserve(text.size() + 1);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto at = static_cast<std::uint32_t>(pos);
        const char32_t c = text::decode_next(text, pos);
        if (c >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give 0xD83D and its low ten bits
            // 0x200 give 0xDE00.
            u.units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            u.units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            // Both halves get the character's start, so the first spans zero bytes and the second
            // all four. bidi_levels relies on this to handle each character once.
            u.byte_at.push_back(at);
            u.byte_at.push_back(at);
        } else {
            u.units.push_back(static_cast<char16_t>(c));
            u.byte_at.push_back(at);
        }
    }
    u.byte_at.push_back(static_cast<std::uint32_t>(text.size()));
    return u;
}

struct BidiClose {
    void operator()(UBiDi* b) const { ubidi_close(b); }
};
struct BreakClose {
    void operator()(UBreakIterator* b) const { ubrk_close(b); }
};

// One of each per thread: opening a break iterator loads its rules, far
// dearer than handing it a new text.
UBiDi* bidi_object() {
    thread_local std::unique_ptr<UBiDi, BidiClose> bidi(ubidi_open());
    return bidi.get();
}

// The first call on a thread opens both iterators, whichever kind is asked for. A failed open
// stays null for the life of the thread, and callers must check for it.
UBreakIterator* break_iterator(UBreakIteratorType type) {
    auto open = [](UBreakIteratorType t) {
        UErrorCode err = U_ZERO_ERROR;
        UBreakIterator* it = ubrk_open(t, "", nullptr, 0, &err);
        return std::unique_ptr<UBreakIterator, BreakClose>(U_SUCCESS(err) ? it : nullptr);
    };
    thread_local std::unique_ptr<UBreakIterator, BreakClose> line = open(UBRK_LINE);
    thread_local std::unique_ptr<UBreakIterator, BreakClose> character = open(UBRK_CHARACTER);
    return type == UBRK_LINE ? line.get() : character.get();
}

// Characters that make a paragraph need the algorithm at a left-to-right
// base: right-to-left letters, Arabic digits, and the direction controls.
bool needs_bidi(std::string_view text) {
    // U+0590 is encoded as D6 90, and continuation bytes stay below 0xC0, so text with no byte
    // from 0xD6 up holds nothing the loop below looks for. The cast matters where char is signed:
    // such bytes would compare as negative.
    if (std::none_of(text.begin(), text.end(), [](char b) { return static_cast<unsigned char>(b) >= 0xD6; }))
        return false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = text::decode_next(text, pos);
        if (c < 0x0590) continue;
        switch (u_charDirection(static_cast<UChar32>(c))) {
        case U_RIGHT_TO_LEFT: case U_RIGHT_TO_LEFT_ARABIC: case U_ARABIC_NUMBER:
        case U_LEFT_TO_RIGHT_EMBEDDING: case U_LEFT_TO_RIGHT_OVERRIDE: case U_RIGHT_TO_LEFT_EMBEDDING:
        case U_RIGHT_TO_LEFT_OVERRIDE: case U_POP_DIRECTIONAL_FORMAT: case U_LEFT_TO_RIGHT_ISOLATE:
        case U_RIGHT_TO_LEFT_ISOLATE: case U_FIRST_STRONG_ISOLATE: case U_POP_DIRECTIONAL_ISOLATE:
            return true;
        default:
            break;
        }
    }
    return false;
}

// The isolate controls are left out on purpose of the rule: the algorithm gives them levels of
// their own, unlike embeddings and overrides.
bool removed_by_algorithm(UChar32 c) {
    switch (u_charDirection(c)) {
    case U_LEFT_TO_RIGHT_EMBEDDING: case U_LEFT_TO_RIGHT_OVERRIDE: case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_RIGHT_TO_LEFT_OVERRIDE: case U_POP_DIRECTIONAL_FORMAT: case U_BOUNDARY_NEUTRAL:
        return true;
    default:
        return false;
    }
}

// Needs at > 0, as at - 1 would wrap at zero. Steps back over continuation bytes: in "あb" with at
// = 3 it goes from byte 2 to byte 0 and decodes あ.
char32_t char_before(std::string_view text, std::size_t at) {
    std::size_t start = at - 1;
    while (start > 0 && !text::is_char_boundary(text, start)) --start;
    return text::decode_next(text, start);
}

}  // namespace

bool first_strong_is_right_to_left(std::string_view text) {
    if (!needs_bidi(text)) return false;
    const Utf16 u = to_utf16(text);
    UErrorCode err = U_ZERO_ERROR;
    UBiDi* bidi = bidi_object();
    ubidi_setPara(bidi, u.units.data(), static_cast<int32_t>(u.units.size()), UBIDI_DEFAULT_LTR, nullptr, &err);
    // Odd levels run right to left. With several paragraphs ICU reports the first one's level; a
    // failure counts as left to right.
    return U_SUCCESS(err) && (ubidi_getParaLevel(bidi) & 1) != 0;
}

BidiLevels bidi_levels(std::string_view text, BaseDirection base) {
    BidiLevels out;
    out.removed.assign(text.size(), false);
    const bool rtl_base = base == BaseDirection::RightToLeft;
    // A right-to-left base can't take this shortcut: even plain "abc" then resolves to level 2
    // inside a paragraph at level 1.
    if (!rtl_base && !needs_bidi(text)) {
        out.levels.assign(text.size(), 0);
        return out;
    }
    const Utf16 u = to_utf16(text);
    const auto n = static_cast<int32_t>(u.units.size());
    UErrorCode err = U_ZERO_ERROR;
    UBiDi* bidi = bidi_object();
    UBiDiLevel para_level = rtl_base ? 1 : 0;
    if (base == BaseDirection::Auto) {
        ubidi_setPara(bidi, u.units.data(), n, UBIDI_DEFAULT_LTR, nullptr, &err);
        // The first paragraph's direction holds for them all: a flow has one.
        para_level = U_SUCCESS(err) && n > 0 ? ubidi_getLevelAt(bidi, 0) : 0;
        // The level of unit 0 can differ from its paragraph's: a Hebrew sentence starting with a
        // digit has paragraph level 1 but the digit at level 2. So the paragraph itself is asked.
        int32_t start = 0, limit = 0;
        UBiDiLevel first = 0;
        if (U_SUCCESS(err) && n > 0) {
            ubidi_getParagraphByIndex(bidi, 0, &start, &limit, &first, &err);
            para_level = first;
        }
        // ICU calls do nothing when handed an earlier failure, so the code is cleared to let the
        // second pass run, at level 0 if detection failed.
        err = U_ZERO_ERROR;
    }
    ubidi_setPara(bidi, u.units.data(), n, para_level, nullptr, &err);
    out.paragraph_level = para_level;
    const UBiDiLevel* levels = U_SUCCESS(err) ? ubidi_getLevels(bidi, &err) : nullptr;
    // Filled before the results are checked, so a failure still returns one level per byte, with
    // nothing to reorder.
    out.levels.assign(text.size(), para_level);
    if (!levels || U_FAILURE(err)) return out;
    std::uint8_t last = para_level;
    for (int32_t i = 0; i < n; ++i) {
        const std::uint32_t b0 = u.byte_at[static_cast<std::size_t>(i)];
        const std::uint32_t b1 = u.byte_at[static_cast<std::size_t>(i) + 1];
        if (b1 == b0) continue;  // the first unit of a surrogate pair: the second carries it
        UChar32 c = u.units[static_cast<std::size_t>(i)];
        if (U16_IS_TRAIL(c) && i > 0) c = U16_GET_SUPPLEMENTARY(u.units[static_cast<std::size_t>(i) - 1], c);
        const bool removed = removed_by_algorithm(c);
        // A zero-width joiner after a letter at level 1 also gets 1, which keeps it in that
        // letter's run. Removed characters at the very start get the paragraph level.
        const std::uint8_t level = removed ? last : levels[i];
        for (std::uint32_t b = b0; b < b1; ++b) {
            out.levels[b] = level;
            out.removed[b] = removed;
        }
        if (!removed) last = level;
        if (level != para_level) out.all_at_paragraph_level = false;
    }
    return out;
}

std::vector<std::int32_t> visual_order(std::span<const std::uint8_t> levels) {
    std::vector<std::int32_t> order(levels.size());
    if (levels.empty()) return order;
    // Levels {0, 1, 1, 0} give the order {0, 2, 1, 3}: the middle pair is swapped.
    ubidi_reorderVisual(levels.data(), static_cast<int32_t>(levels.size()), order.data());
    return order;
}

namespace {

// Byte offsets of the iterator's boundaries inside the text, the text's
// start and end left out.
std::vector<std::uint32_t> boundaries(std::string_view text, UBreakIteratorType kind) {
    std::vector<std::uint32_t> out;
    UBreakIterator* it = break_iterator(kind);
    if (!it || text.empty()) return out;
    const Utf16 u = to_utf16(text);
    const auto n = static_cast<int32_t>(u.units.size());
    UErrorCode err = U_ZERO_ERROR;
    ubrk_setText(it, u.units.data(), n, &err);
    if (U_FAILURE(err)) return out;
    // Starting after 0 drops the text's start, and b < n drops its end. Offsets come out
    // ascending, which the binary searches in line_break_opportunities and grapheme_floor need.
    for (int32_t b = ubrk_following(it, 0); b != UBRK_DONE && b < n; b = ubrk_next(it))
        out.push_back(u.byte_at[static_cast<std::size_t>(b)]);
    return out;
}

}  // namespace

std::vector<std::uint32_t> unicode_line_breaks(std::string_view text) { return boundaries(text, UBRK_LINE); }

std::vector<std::uint32_t> line_break_opportunities(std::string_view text) {
    std::vector<std::uint32_t> out = unicode_line_breaks(text);
    if (out.empty()) return out;
    // A line never ends inside a grapheme cluster (a letter and its marks,
    // an emoji and its modifier).
    const std::vector<std::uint32_t> clusters = grapheme_boundaries(text);
    std::erase_if(out, [&](std::uint32_t b) {
        // If no clusters could be found, this drops every break and the text is left unbroken.
        if (!std::binary_search(clusters.begin(), clusters.end(), b)) return true;
        const char32_t before = char_before(text, b);
        if (text::is_whitespace(before)) return false;
        std::size_t pos = b;
        const char32_t after = text::decode_next(text, pos);
        return forbidden_line_start(after) || forbidden_line_end(before);
    });
    return out;
}

std::vector<std::uint32_t> grapheme_boundaries(std::string_view text) { return boundaries(text, UBRK_CHARACTER); }

std::size_t grapheme_floor(std::string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    const std::vector<std::uint32_t> cuts = grapheme_boundaries(text);
    // Finds the first cut beyond at, then takes the one before it. For "e", a combining acute (2
    // bytes) and "x", cuts is {3}: at = 2 gives 0, at = 3 gives 3. The whole text is segmented on
    // each call, so avoid calling this in a loop over long text.
    const auto after = std::upper_bound(cuts.begin(), cuts.end(), static_cast<std::uint32_t>(at));
    return after == cuts.begin() ? 0 : *(after - 1);
}

}  // namespace bw::flow
