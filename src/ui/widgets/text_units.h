#pragma once
// The units the caret moves by: user-perceived characters (a base
// character with its combining marks, variation selectors, emoji modifiers,
// zero-width-joiner sequences, and flags made of two regional indicators)
// and words (runs of one character class; CJK runs split where the script
// changes). All indices are into one paragraph's characters.
#include <cstddef>
#include <string_view>
#include <utility>

namespace bw {

// True for characters that attach to the one before them.
bool is_cluster_extender(char32_t c);
std::size_t next_cluster_boundary(std::u32string_view chars, std::size_t i);
std::size_t prev_cluster_boundary(std::u32string_view chars, std::size_t i);
// i itself when it is a boundary, else the boundary before it.
std::size_t snap_to_cluster(std::u32string_view chars, std::size_t i);

enum class WordClass { Space, Word, Han, Hiragana, Katakana, Hangul, Punctuation };
WordClass word_class(char32_t c);

// Ctrl+Right: past the current word (or punctuation run), then past the
// spaces after it. Returns chars.size() at the end.
std::size_t word_right(std::u32string_view chars, std::size_t i);
// Ctrl+Left: back over spaces, then to the start of the word before.
std::size_t word_left(std::u32string_view chars, std::size_t i);
// The run of one class around i (a double-click selects it).
std::pair<std::size_t, std::size_t> word_at(std::u32string_view chars, std::size_t i);

}  // namespace bw
