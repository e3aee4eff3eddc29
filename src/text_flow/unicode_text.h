#pragma once
// The Unicode algorithms running text is laid out by, through ICU: the
// bidirectional levels of a paragraph and the order they give a line, where
// a line may break, and where grapheme clusters end. Pure (no GUI).
//
//   const flow::BidiLevels bidi = flow::bidi_levels(text, flow::BaseDirection::Auto);
//   // bidi.levels[b]: the level of the character at byte b (odd: right to left)
//   std::vector<std::int32_t> order = flow::visual_order(piece_levels);  // logical index per visual slot
//   for (std::uint32_t b : flow::line_break_opportunities(text)) … a line may end before byte b …
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace bw::flow {

enum class BaseDirection : std::uint8_t { Auto, LeftToRight, RightToLeft };

struct BidiLevels {
    // The resolved level of each byte's character (every byte of a character
    // carries it). Explicit direction marks and other characters the
    // algorithm removes carry the level of the character before them.
    std::vector<std::uint8_t> levels;
    // Per byte: the algorithm removes this character (embedding controls,
    // zero-width joiners and the like); it has no level of its own.
    std::vector<bool> removed;
    std::uint8_t paragraph_level = 0;
    bool all_at_paragraph_level = true;  // nothing to reorder
};

// The paragraph direction Auto takes: from the first strong character
// (left to right when there is none).
bool first_strong_is_right_to_left(std::string_view text);

// Levels of `text` as one paragraph per "\n"-separated part, every part at
// the paragraph level `base` gives (Auto: from the text's first strong
// character). Trailing white space of each part takes the paragraph level.
// Invalid UTF-8 is read as U+FFFD per bad byte. Text without any
// right-to-left character or direction control, at a left-to-right base,
// is answered without running the algorithm.
BidiLevels bidi_levels(std::string_view text, BaseDirection base);

// The visual order of items with the given levels, as a line is reordered:
// from the highest level down to the lowest odd one, every stretch at that
// level or above is reversed. order[k] is the logical index of the item
// shown k-th from the left.
std::vector<std::int32_t> visual_order(std::span<const std::uint8_t> levels);

// Byte offsets b (0 < b < size) where a line may break before byte b: the
// Unicode line breaking rules (with the dictionaries for Thai, Lao, Khmer and
// Myanmar), never inside a grapheme cluster, and, where no white space
// stands before it, never before a character that may not start a Japanese
// or Chinese line nor after one that may not end it (see line_breaks.h).
std::vector<std::uint32_t> line_break_opportunities(std::string_view text);
// ICU's line breaks alone (the Unicode rules, with the dictionaries).
std::vector<std::uint32_t> unicode_line_breaks(std::string_view text);

// Byte offsets of the grapheme cluster boundaries inside `text` (0 < b < size).
std::vector<std::uint32_t> grapheme_boundaries(std::string_view text);

// The last grapheme cluster boundary at or before byte `at` (0 and
// text.size() count as boundaries): where a text cut by a count of
// characters or bytes may end without splitting a letter from its marks.
std::size_t grapheme_floor(std::string_view text, std::size_t at);

}  // namespace bw::flow
