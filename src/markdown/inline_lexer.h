#pragma once
// The inline lexer: turns the text of one heading, paragraph line, list item,
// continuation line or table cell into spans. Each opening delimiter searches
// forward for its closing one and the text between is lexed one level deeper.
// A work budget shared by every nested call, and the depth limit, bound the
// cost on hostile input; past either limit the rest stays plain text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/document.h"

namespace bw {

// max(4096, 24 × the text's length in bytes), saturating.
std::uint64_t inline_budget(std::string_view text);

// `budget` is shared by reference by every nested call of one run; costs are
// counted in characters (Unicode scalar values) and stop at 0. Never returns
// an empty Text span nor two Text spans side by side.
std::vector<Span> lex_inline(std::string_view text, std::size_t depth, std::uint64_t& budget);
std::vector<Span> lex_inline_chars(std::u32string_view chars, std::size_t depth, std::uint64_t& budget);

// lex_inline at depth 0 with a fresh budget of inline_budget(text): the way
// the block parser lexes each of its texts.
std::vector<Span> lex_inline_text(std::string_view text);

// The closing search shared by every delimiter: the first position at or
// after `start` where `delimiter` occurs, a backslash skipping the character
// after it. Each position examined costs 1.
std::optional<std::size_t> find_closing(std::u32string_view chars, std::size_t start,
                                        std::u32string_view delimiter, std::uint64_t& budget);

struct ParsedLink {
    std::u32string_view label;        // between the brackets, unchanged
    std::u32string_view destination;  // between the parentheses, title dropped, trimmed
    std::size_t next = 0;             // the position after ")"
};
// A link "[label](destination)" starting at `start` (which must be "[").
std::optional<ParsedLink> parse_link(std::u32string_view chars, std::size_t start, std::uint64_t& budget);

// The destination up to the first space followed by a double quote.
std::u32string_view split_link_title(std::u32string_view destination);

// The visible text: Text and Code texts, Image alternative texts and the
// children of containers, concatenated without separators.
std::string spans_plain_text(const std::vector<Span>& spans);
// The same, appended to `out`.
void append_spans_plain_text(std::string& out, const std::vector<Span>& spans);

}  // namespace bw
