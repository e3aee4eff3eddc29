// An edit anywhere in a parsed text, parsed again only around the edit, must
// give exactly the blocks of a whole parse of the edited text: compared here
// with parse_markdown after edits at every position of a note that has every
// kind of block, and along a long chain of random edits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "markdown/block_parser.h"
#include "markdown/growing_parse.h"

namespace bw {
namespace {

const std::string NOTE =
    "---\n"
    "title: Harbor\n"
    "---\n"
    "# Harbor log\n"
    "\n"
    "The keeper counts **gulls** and *terns*.\n"
    "A second line with `code` and [a link](https://example.com).\n"
    "\n"
    "Setext title\n"
    "------------\n"
    "\n"
    "- [ ] buy rope\n"
    "  - nested item\n"
    "- [x] paint the door\n"
    "1. first\n"
    "2. second\n"
    "\n"
    "| Name | Count |\n"
    "|:-----|------:|\n"
    "| gull | 12 |\n"
    "| tern | 3 |\n"
    "\n"
    "```cpp\n"
    "int main() {\n"
    "- [ ] not a task\n"
    "}\n"
    "```\n"
    "\n"
    "> quoted line\n"
    "> > nested **quote**\n"
    "> - [ ] task in a quote\n"
    "\n"
    "***\n"
    "灯台の記録。 هذه ملاحظة\n"
    "\n"
    "~~~\n"
    "tilde fence\n"
    "~~~\n"
    "last paragraph\n"
    "- [ ] last task\n";

GrowingParse parsed(const std::string& text) {
    GrowingParse g;
    grow_markdown(g, text);
    return g;
}

// Everything the incremental step keeps must be what a fresh parse makes.
void expect_like_whole_parse(const GrowingParse& g, const std::string& expected_text, const std::string& what) {
    ASSERT_EQ(g.text, expected_text) << what;
    const GrowingParse fresh = parsed(expected_text);
    ASSERT_EQ(g.blocks.size(), fresh.blocks.size()) << what << "\n" << expected_text;
    for (std::size_t i = 0; i < g.blocks.size(); ++i)
        ASSERT_EQ(g.blocks[i], fresh.blocks[i]) << what << ": block " << i << "\n" << expected_text;
    EXPECT_EQ(g.block_lines, fresh.block_lines) << what;
    EXPECT_EQ(g.line_starts, fresh.line_starts) << what;
}

// The pieces that change what the blocks around them are.
const std::vector<std::string> INSERTIONS = {"x", "\n", "\n\n", "```\n", "~~~", "---\n", "- ", "- [ ] ",
                                             "> ", "# ", "|", "| a | b |\n|---|---|\n", "===\n", "...\n",
                                             "1. ", "    ", "\r\n", "\xE3\x81"};

TEST(EditMarkdown, InsertionsAtEveryPositionParseLikeTheWholeText) {
    for (const std::string& piece : INSERTIONS) {
        for (std::size_t at = 0; at <= NOTE.size(); ++at) {
            GrowingParse g = parsed(NOTE);
            const ReparseStep step = edit_markdown(g, at, 0, piece);
            ASSERT_TRUE(step.done);
            std::string expected = NOTE;
            expected.insert(at, piece);
            expect_like_whole_parse(g, expected, "insert \"" + piece + "\" at " + std::to_string(at));
            if (HasFatalFailure()) return;
        }
    }
}

TEST(EditMarkdown, DeletionsAtEveryPositionParseLikeTheWholeText) {
    for (std::size_t length : {1, 2, 4, 7, 30}) {
        for (std::size_t at = 0; at + length <= NOTE.size(); ++at) {
            GrowingParse g = parsed(NOTE);
            ASSERT_TRUE(edit_markdown(g, at, length, "").done);
            std::string expected = NOTE;
            expected.erase(at, length);
            expect_like_whole_parse(g, expected, "delete " + std::to_string(length) + " at " + std::to_string(at));
            if (HasFatalFailure()) return;
        }
    }
}

// A long run of edits on the same state: each step starts from what the last
// one left (line numbers moved, blocks spliced), not from a fresh parse.
TEST(EditMarkdown, AChainOfRandomEditsStaysLikeTheWholeText) {
    std::string text;
    for (int i = 0; i < 6; ++i) text += NOTE.substr(i == 0 ? 0 : 16);  // front matter only at the top
    GrowingParse g = parsed(text);
    std::uint64_t seed = 7;
    auto next = [&](std::size_t below) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::size_t>(seed >> 33) % below;
    };
    for (int step = 0; step < 1500; ++step) {
        const std::size_t at = next(text.size() + 1);
        const std::size_t removed = next(4) == 0 ? std::min<std::size_t>(next(40), text.size() - at) : 0;
        const std::string& piece = next(3) == 0 ? std::string() : INSERTIONS[next(INSERTIONS.size())];
        ASSERT_TRUE(edit_markdown(g, at, removed, piece).done);
        text.replace(at, removed, piece);
        expect_like_whole_parse(g, text, "step " + std::to_string(step));
        if (HasFatalFailure()) return;
    }
}

// Typing in a paragraph of a long text parses a few lines, and keeps every
// other block as it was; the blocks below move their task lines along.
TEST(EditMarkdown, AnEditParsesOnlyAroundItAndKeepsTheRest) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "Paragraph " + std::to_string(i) + " about gulls.\n\n- [ ] task " + std::to_string(i) + "\n\n";
    GrowingParse g = parsed(text);
    const std::size_t blocks = g.blocks.size();
    const std::size_t at = text.find("Paragraph 100 ") + 10;
    const ReparseStep step = edit_markdown(g, at, 0, "\nnew line\n\n");
    ASSERT_TRUE(step.done);
    text.insert(at, "\nnew line\n\n");
    expect_like_whole_parse(g, text, "insert lines");
    EXPECT_LT(step.parsed_bytes, 400u);
    EXPECT_GE(step.front, 198u);
    EXPECT_GE(step.back, blocks - 203);
}

// The first keys typed into a text just parsed copy none of it: it was given
// room for them when parsed (a long note's first key was drawn late while
// the text was copied into a larger buffer).
TEST(EditMarkdown, TheFirstKeysIntoATextJustParsedCopyNoneOfIt) {
    for (const int paragraphs : {0, 3, 40000}) {
        SCOPED_TRACE(paragraphs);
        std::string text;
        for (int i = 0; i < paragraphs; ++i) text += "Paragraph " + std::to_string(i) + " about gulls.\n\n";
        GrowingParse g = parsed(text);
        const char* buffer = g.text.data();
        std::size_t at = text.size() / 2;
        for (int key = 0; key < 64; ++key, ++at) {
            ASSERT_TRUE(edit_markdown(g, at, 0, "k").done);
            text.insert(at, "k");
        }
        EXPECT_EQ(g.text.data(), buffer) << "the text was copied to make room for the keys";
        expect_like_whole_parse(g, text, "64 keys");
    }
}

// Past the bytes it may parse, the step changes nothing: an opened code
// fence turns everything below it into code.
TEST(EditMarkdown, GivesUpUntouchedWhenTheEditReachesTooFar) {
    std::string text;
    for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + "\n\n";
    GrowingParse g = parsed(text);
    const GrowingParse before = g;
    const ReparseStep step = edit_markdown(g, text.find("line 10\n"), 0, "```\n", 512);
    EXPECT_FALSE(step.done);
    EXPECT_EQ(g.text, before.text);
    EXPECT_EQ(g.blocks, before.blocks);
    EXPECT_EQ(g.block_lines, before.block_lines);
    EXPECT_EQ(g.line_starts, before.line_starts);
    // Without the bound it parses to the end and is right.
    ASSERT_TRUE(edit_markdown(g, text.find("line 10\n"), 0, "```\n").done);
    text.insert(text.find("line 10\n"), "```\n");
    expect_like_whole_parse(g, text, "fence opened");
}

}  // namespace
}  // namespace bw
