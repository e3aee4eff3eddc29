#pragma once
// A text that only grows at its end (an answer streaming in), parsed again
// only from near its end: the blocks that the added text cannot change are
// kept, so each step costs the last blocks rather than the whole text.
//
//   GrowingParse g;
//   for (…each piece…) {
//       answer += piece;
//       const GrowthStep step = grow_markdown(g, answer);   // g.blocks == parse_markdown(answer)
//       // the first step.kept blocks are the ones g held before the step
//   }
//
// Any other change (a shorter or different text) parses the whole text.
//
// An edit anywhere (a key typed in the middle of a long note) is parsed
// again from the block before the edited one until the new blocks meet the
// old ones again past the edit; the blocks after that are kept, their list
// items' line numbers moved by the lines the edit added or removed:
//
//   ReparseStep step = edit_markdown(g, from, removed, inserted, 128 << 10);
//   if (!step.done) …parse the whole text elsewhere; g is as it was…
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/document.h"

namespace bw {

struct GrowingParse {
    std::string text;                         // the text parsed
    std::vector<Block> blocks;                // parse_markdown(text)
    std::vector<std::uint32_t> block_lines;   // each block's first line
    std::vector<std::size_t> line_starts;     // byte offset of each line of `text`
};

struct GrowthStep {
    bool changed = false;         // the text differed from the one parsed
    std::size_t kept = 0;         // leading blocks kept as they were
    std::size_t parsed_bytes = 0; // bytes given to the parser in this step
};

GrowthStep grow_markdown(GrowingParse& parse, std::string_view text);

struct ReparseStep {
    bool done = false;            // false: more than `max_parse_bytes` to parse; nothing changed
    std::size_t front = 0;        // leading blocks kept as they were
    std::size_t back = 0;         // trailing blocks kept (only their lines moved)
    std::size_t parsed_bytes = 0; // bytes given to the parser in this step
};

// Bytes [from, from + removed) of parse.text were replaced by `inserted`;
// afterwards parse.blocks == parse_markdown(parse.text) again. Gives up,
// leaving `parse` untouched, when that would parse more than
// `max_parse_bytes` (an opened code fence can change everything below it).
ReparseStep edit_markdown(GrowingParse& parse, std::size_t from, std::size_t removed, std::string_view inserted,
                       std::size_t max_parse_bytes = static_cast<std::size_t>(-1));

}  // namespace bw
