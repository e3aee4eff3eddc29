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

}  // namespace bw
