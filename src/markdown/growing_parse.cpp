#include "markdown/growing_parse.h"

#include <algorithm>
#include <cstring>

#include "markdown/block_parser.h"

namespace bw {

namespace {

void add_line_starts(GrowingParse& g, std::size_t from) {
    const char* data = g.text.data();
    const char* end = data + g.text.size();
    for (const char* p = data + from; p != end && (p = static_cast<const char*>(std::memchr(p, '\n', end - p)));)
        g.line_starts.push_back(static_cast<std::size_t>(++p - data));
}

// Parses g.text again from the first line of block `from` on.
void parse_from_block(GrowingParse& g, std::size_t from, GrowthStep& step) {
    const std::uint32_t line = from < g.block_lines.size() ? g.block_lines[from] : 0;
    const std::size_t offset = g.line_starts[line];
    g.blocks.resize(from);
    g.block_lines.resize(from);
    std::vector<std::uint32_t> lines;
    std::vector<Block> rest = parse_markdown_from(std::string_view(g.text).substr(offset), line, lines);
    g.blocks.insert(g.blocks.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    g.block_lines.insert(g.block_lines.end(), lines.begin(), lines.end());
    step.kept = from;
    step.parsed_bytes = g.text.size() - offset;
}

}  // namespace

GrowthStep grow_markdown(GrowingParse& g, std::string_view text) {
    GrowthStep step;
    const bool grows = text.size() >= g.text.size() && std::string_view(text).starts_with(g.text) && !g.line_starts.empty();
    if (grows && text.size() == g.text.size()) {
        step.kept = g.blocks.size();
        return step;
    }
    step.changed = true;
    if (!grows) {
        g.text.assign(text);
        g.blocks.clear();
        g.block_lines.clear();
        g.line_starts.assign(1, 0);
        add_line_starts(g, 0);
        parse_from_block(g, 0, step);
        return step;
    }
    // A block's extent and content depend on its own lines and at most the
    // two lines after its end (a blank line and what follows it, or a table's
    // delimiter row), and where the next block starts depends on the same
    // lines. So the blocks before block j stay as they are while the lines
    // up to the one after j's first line were complete (ended by "\n")
    // before this step: nothing added at the end can reach them. A text
    // opening with "---" may yet become front matter that swallows every
    // block below it, until its closing line came.
    const std::size_t complete = g.line_starts.size() - 1;  // lines ended by "\n" before this step
    std::size_t from = g.blocks.size();
    while (from > 0 && static_cast<std::size_t>(g.block_lines[from - 1]) + 1 >= complete) --from;
    if (from > 0) --from;  // the last settled block's own extent may still grow
    if (g.text.starts_with("---") && (g.blocks.empty() || g.blocks[0].kind != BlockKind::FrontMatter)) from = 0;
    const std::size_t old_size = g.text.size();
    g.text.append(text.substr(old_size));
    add_line_starts(g, old_size);
    parse_from_block(g, from, step);
    return step;
}

}  // namespace bw
