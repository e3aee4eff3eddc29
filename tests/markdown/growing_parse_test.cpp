// A text parsed piece by piece as it grows gives exactly the blocks of a
// whole parse after every piece, and reparses only its end.
#include "markdown/growing_parse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dump.h"
#include "markdown/block_parser.h"

namespace bw {
namespace {

// Every rule whose outcome depends on lines further down: lists that go on
// after a blank line, a paragraph that a table or a setext underline takes
// over, quotes with lazy lines, fences closed late, front matter closed late.
const std::string TRICKY =
    "---\ntitle: x\n---\n"
    "# Head\n\nSome text\nmore text\n| a | b |\n|---|:-:|\n| 1 | 2 |\n\n"
    "- one\n- two\n\n- three after a blank\n  continued\n\n1. first\n\n2. second\n10) tenth\n\n"
    "Title\n=====\n\nSub\n---\n\n> quoted\nlazy line\n> > nested\n\n"
    "```cpp\nint x;\n\n- not a list\n```\n\n~~~\nunclosed until here\n~~~\n\n"
    "- [ ] task\n- [x] done\n***\n___\ntext *em* **strong** `code` [l](https://e.x) ![i](p.png)\n"
    "مرحبا بالعالم\n日本語の段落\n\n| x |\n| - |\n";

const std::string RULE_THEN_LATE_CLOSE = "---\nnot yet front matter\n\n- a\n\n- b\n\n---\nafter\n";

// A deterministic soup of the lines above, so that every kind meets every
// other kind as its neighbour.
std::string line_soup(std::size_t lines, std::uint32_t seed) {
    static const char* const KINDS[] = {
        "",  "",          "- item",  "1. item", "  indented", "> quote", "lazy words", "# h", "===", "---",
        "| c | d |", "|---|---|", "```", "~~~ js", "plain *words*", "* star", "- [ ] t", "    code?", "+",
        "2)", "text | pipe", "> ", "***", "\t- tab item",
    };
    std::string out;
    std::uint32_t x = seed;
    for (std::size_t i = 0; i < lines; ++i) {
        x = x * 1664525u + 1013904223u;
        out += KINDS[(x >> 16) % std::size(KINDS)];
        out += '\n';
    }
    return out;
}

// Feeds `text` in pieces of `piece` bytes; true when every step matched.
::testing::AssertionResult matches_whole_parse(const std::string& text, std::size_t piece) {
    GrowingParse g;
    for (std::size_t end = 0;; end = std::min(text.size(), end + piece)) {
        const std::string_view prefix(text.data(), end);
        grow_markdown(g, prefix);
        const std::vector<Block> whole = parse_markdown(prefix);
        if (g.blocks != whole)
            return ::testing::AssertionFailure()
                   << "after " << end << " bytes in pieces of " << piece << ":\n  grown: " << test::dump_blocks(g.blocks)
                   << "\n  whole: " << test::dump_blocks(whole);
        if (end == text.size()) break;
    }
    return ::testing::AssertionSuccess();
}

TEST(GrowingParse, EveryStepEqualsAWholeParse) {
    for (std::size_t piece : {1u, 2u, 5u, 13u, 64u}) {
        EXPECT_TRUE(matches_whole_parse(TRICKY, piece));
        EXPECT_TRUE(matches_whole_parse(RULE_THEN_LATE_CLOSE, piece));
    }
    for (std::uint32_t seed = 1; seed <= 12; ++seed)
        for (std::size_t piece : {1u, 7u}) EXPECT_TRUE(matches_whole_parse(line_soup(300, seed), piece)) << seed;
}

// List items parsed again from the middle still carry their line in the
// whole text (a task box is ticked by it).
TEST(GrowingParse, ListItemsKeepTheirLineInTheWholeText) {
    GrowingParse g;
    std::string text;
    for (int i = 0; i < 50; ++i) {
        text += "para " + std::to_string(i) + "\n\n- [ ] task " + std::to_string(i) + "\n\n";
        grow_markdown(g, text);
    }
    ASSERT_FALSE(g.blocks.empty());
    ASSERT_EQ(g.blocks.back().kind, BlockKind::List);
    EXPECT_EQ(g.blocks.back().items.at(0).source_line, 49u * 4 + 2);
}

// Streaming a long answer reparses only its end: the work per piece stays
// the same whether 10 KB or 1 MB came before it.
TEST(GrowingParse, APieceReparsesOnlyTheEnd) {
    std::string section;
    for (int i = 0; i < 8; ++i) section += "## Part\n\nA paragraph with **bold** words.\n\n- item\n- item\n\n";
    GrowingParse g;
    std::string text;
    std::size_t worst = 0;
    while (text.size() < (1u << 20)) {
        for (std::size_t at = 0; at < section.size(); at += 37) {
            text.append(section, at, 37);
            const GrowthStep step = grow_markdown(g, text);
            EXPECT_TRUE(step.changed);
            if (text.size() > 4096) worst = std::max(worst, step.parsed_bytes);
        }
    }
    EXPECT_LE(worst, 200u) << "bytes parsed again for a 37-byte piece";
    EXPECT_EQ(g.blocks, parse_markdown(text));

    // The same text again is no step; another text is parsed whole.
    EXPECT_FALSE(grow_markdown(g, text).changed);
    const GrowthStep other = grow_markdown(g, "# other\n");
    EXPECT_EQ(other.kept, 0u);
    EXPECT_EQ(test::dump_blocks(g.blocks), test::dump_blocks(parse_markdown("# other\n")));
}

}  // namespace
}  // namespace bw
