// Line assembly across arbitrary chunk boundaries, as both the event stream
// and the command-line output arrive.
#include <gtest/gtest.h>

#include "llm/line_assembler.h"

namespace bw {
namespace {

std::vector<std::string> split_feed(std::string_view bytes, std::size_t cut) {
    LineAssembler lines;
    std::vector<std::string> out;
    auto take = [&](std::string l) {
        out.push_back(std::move(l));
        return true;
    };
    lines.feed(bytes.substr(0, cut), take);
    lines.feed(bytes.substr(cut), take);
    if (auto last = lines.finish()) out.push_back(*last);
    return out;
}

TEST(LineAssembler, EverySplitPositionGivesTheSameLines) {
    // CRLF and LF endings, an empty line, a multi-byte character that any cut
    // may divide, and a last line without a line feed.
    const std::string bytes = "event: x\r\ndata: {\"t\":\"日本\"}\n\n: c\r\ndata: end";
    const std::vector<std::string> expected = {"event: x", "data: {\"t\":\"日本\"}", "", ": c", "data: end"};
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) EXPECT_EQ(split_feed(bytes, cut), expected) << cut;
}

TEST(LineAssembler, InvalidBytesAreReplacedAndReadingGoesOn) {
    const std::string bytes = "ok\n\xFF\xFEx\nnext\n";
    const std::vector<std::string> expected = {"ok", "\xEF\xBF\xBD\xEF\xBF\xBDx", "next"};
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) EXPECT_EQ(split_feed(bytes, cut), expected) << cut;
}

TEST(LineAssembler, StopsWhenTheHandlerSaysSo) {
    LineAssembler lines;
    std::vector<std::string> seen;
    bool more = lines.feed("a\nb\nc\n", [&](std::string l) {
        seen.push_back(l);
        return l != "b";
    });
    EXPECT_FALSE(more);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace bw
