#pragma once
// The block parser: a note's text → blocks. A pure function that never fails;
// malformed Markdown reads as text and invalid UTF-8 as U+FFFD.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/document.h"

namespace bw {

// The whole document at depth 0. Lines are split at "\n" (a "\r" before it
// is dropped; a final "\n" makes no empty last line).
std::vector<Block> parse_markdown(std::string_view text);

// The same for the rest of a longer text, from the start of its line
// `first_line` on (front matter only when that is line 0): line numbers
// count from there, and `block_lines` receives the first line of each
// top-level block (growing_parse.h builds on it).
std::vector<Block> parse_markdown_from(std::string_view text, std::uint32_t first_line,
                                       std::vector<std::uint32_t>& block_lines);

// One line of the source: its text (borrowed) and its index in the text
// given to parse_markdown, carried into ListItem::source_line.
struct SourceLine {
    std::string_view text;
    std::uint32_t number = 0;
};

// The block parser over a sequence of lines; recursive for quotes. The
// lines must be valid UTF-8 (parse_markdown ensures it).
std::vector<Block> parse_blocks(std::span<const SourceLine> lines, std::size_t depth);

// The work one parse did, counted in units rather than time so that tests can
// show it stays linear in the input on any machine.
struct ParseWork {
    std::uint64_t line_steps = 0;        // lines looked at by the block loops, every depth
    std::uint64_t inline_texts = 0;      // texts given to the inline lexer
    std::uint64_t inline_budget = 0;     // sum of their budgets
    std::uint64_t inline_spent = 0;      // budget actually used
    std::size_t max_block_depth = 0;     // deepest parse_blocks call
    std::size_t max_inline_depth = 0;    // deepest lex_inline call
};
// parse_markdown that also reports its work.
std::vector<Block> parse_markdown_counted(std::string_view text, ParseWork& work);

bool is_list_item_start(std::string_view line);
bool is_thematic_break(std::string_view text);
bool is_table_start(std::string_view line, std::string_view next_line);
std::vector<std::string> split_table_row(std::string_view line);

}  // namespace bw
