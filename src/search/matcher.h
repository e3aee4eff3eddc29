#pragma once
// Exact byte-substring search over lower-cased texts, with the capped
// occurrence count that keeps a common word in a huge note cheap.
#include <cstddef>
#include <string_view>

namespace bw {

// Counting stops once this many occurrences are found; one more found after
// that makes the count BODY_COUNT_LIMIT + 1 and ends the scan.
inline constexpr std::size_t BODY_COUNT_LIMIT = 1000;

// Offset of the first occurrence of `needle` in `hay` at or after `from`,
// or npos. An empty needle is found at `from` (callers never pass one).
std::size_t find_bytes(std::string_view hay, std::string_view needle, std::size_t from = 0);

inline bool contains_bytes(std::string_view hay, std::string_view needle) {
    return find_bytes(hay, needle) != std::string_view::npos;
}

struct OccurrenceCount {
    std::size_t count = 0;       // at most BODY_COUNT_LIMIT + 1
    std::size_t scanned_to = 0;  // how far into `hay` the scan had to look
};

// Leftmost non-overlapping occurrences of a non-empty `needle`, counted
// from the start up to the cap. `first` may give the offset of the first
// occurrence when the caller already knows it (npos: none).
OccurrenceCount count_occurrences(std::string_view hay, std::string_view needle);
OccurrenceCount count_occurrences_from(std::string_view hay, std::string_view needle, std::size_t first);

// The same over `hay` with A–Z read as a–z, for a `needle` already lower-cased
// (a text whose lower case differs from it only in those letters is searched
// without a lower-cased copy). Offsets are the same in both texts.
std::size_t find_bytes_folded(std::string_view hay, std::string_view needle, std::size_t from = 0);
OccurrenceCount count_occurrences_folded_from(std::string_view hay, std::string_view needle, std::size_t first);

}  // namespace bw
