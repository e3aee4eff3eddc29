#pragma once
// Character, word and line-feed counts of a text that add up over pieces
// cut right after line feeds, so an edited text can be counted again over
// the lines an edit touched instead of as a whole.
//
//   TextCounts all = count_text("abc def\nghi");  // 11 chars: 11 ascii, 3 words, 1 line feed
//   all += count_text(added_lines); all -= count_text(removed_lines);
#include <cstddef>
#include <string_view>

namespace bw {

struct TextCounts {
    std::size_t ascii = 0;
    std::size_t other = 0;  // characters outside ASCII, and invalid bytes
    std::size_t line_feeds = 0;
    std::size_t words = 0;  // runs of non-white-space characters
    TextCounts& operator+=(const TextCounts& o);
    TextCounts& operator-=(const TextCounts& o);
    bool operator==(const TextCounts&) const = default;
};

// Counts from the start of a line (or of the text): a word never runs across
// a line feed, so counts of pieces cut after line feeds simply add up.
TextCounts count_text(std::string_view text);

}  // namespace bw
