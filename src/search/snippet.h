#pragma once
// The short piece of a note's body shown under a search result, and the
// byte ranges of it to highlight.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bw {

// Half-open byte offsets [first, second) into a snippet.
using ByteRange = std::pair<std::size_t, std::size_t>;

inline constexpr std::size_t SNIPPET_CHARS_BEFORE = 40;
inline constexpr std::size_t SNIPPET_BYTES = 220;
// Range collection ends a term's scan once more than this many are held.
inline constexpr std::size_t RANGE_LIMIT = 200;
inline constexpr std::string_view ELLIPSIS = "\u2026";

// Cuts the snippet around `match` (a byte offset found in the lower-cased
// copy of `body`; it is clamped and moved down to a character boundary of
// `body` itself, since lower-casing can change lengths). Both cuts fall on
// grapheme cluster boundaries of `body` (a letter keeps its marks); runs of
// tab/LF/CR/space become one space.
std::string make_snippet(std::string_view body, std::size_t match);

struct RangeWork {
    std::size_t occurrences = 0;  // occurrences looked at, usable or not
};

// Occurrences of `terms` in the lower-cased snippet that start and end on
// character boundaries of `snippet`, sorted by start and merged where they
// overlap or touch.
std::vector<ByteRange> highlight_ranges(std::string_view snippet, std::span<const std::string> terms,
                                        RangeWork* work = nullptr);

}  // namespace bw
