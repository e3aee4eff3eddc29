#pragma once
// A byte buffer with a movable gap at the last edit, so that typing in the
// middle of a long note moves only the bytes between two edit points instead
// of the whole tail on every key.
//
//   GapText t;  gap_assign(t, "hello world");
//   gap_replace(t, 5, 11, ", you");           // "hello, you"
//   std::string_view w = gap_view(t, 0, 5);    // "hello" (contiguous)
//   const std::string& all = gap_joined(t);    // the whole text, built once per change
#include <cstddef>
#include <string>
#include <string_view>

namespace bw {

struct GapText {
    // [0, gap_at) text, [gap_at, gap_at + gap_len) gap, then the rest of
    // the text. Views only read, but may move the gap out of their range.
    mutable std::string buf;
    mutable std::size_t gap_at = 0;
    mutable std::size_t gap_len = 0;
    // The whole text in one string, for callers that need a std::string.
    mutable std::string joined;
    mutable bool joined_current = false;
};

void gap_assign(GapText& t, std::string_view text);
std::size_t gap_size(const GapText& t);
// Bytes [from, from + count) in one piece (clamped to the text).
std::string_view gap_view(const GapText& t, std::size_t from, std::size_t count);
std::string gap_copy(const GapText& t, std::size_t from, std::size_t count);
char gap_byte(const GapText& t, std::size_t at);
// Replaces bytes [from, to) (from <= to <= size) by text.
void gap_replace(GapText& t, std::size_t from, std::size_t to, std::string_view text);
const std::string& gap_joined(const GapText& t);

}  // namespace bw
