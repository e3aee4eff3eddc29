#include "editor/text_ops.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>

#include "i18n/languages.h"
#include "marked.h"

namespace bw {
namespace {

using test::parse_marked;
using test::show;

struct Case {
    const char* input;
    const char* expected;
};

void run(std::function<EditResult(const test::Marked&)> op, const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(show(op(parse_marked(c.input))), c.expected) << c.input;
}

constexpr std::array<std::string_view, 6> HEADINGS = {"# ", "## ", "### ", "#### ", "##### ", "###### "};

TEST(TextOps, ToggleLinePrefix) {
    run([](const test::Marked& m) { return toggle_line_prefix(m.text, m.start, m.end, "## ", HEADINGS); },
        {
            {"### Title‸", "## Title‸"},
            {"## Title‸", "Title‸"},
            {"日本😀‸", "## 日本😀‸"},
            {"⟨a\n⟩b", "## ⟨a\n## ⟩b"},        // a selection ending at a line start takes that line
            {"⟨a\n⟩", "## ⟨a\n## ⟩"},          // the empty last line gets the prefix too
            {"‸", "## ‸"},
            {"x\n‸## y", "x\n‸y"},             // a caret in removed text stays on its line
            {"  ## a‸", "  a‸"},               // indentation is kept
        });
    constexpr std::array<std::string_view, 1> bullet = {"- "};
    run([&](const test::Marked& m) { return toggle_line_prefix(m.text, m.start, m.end, "- ", bullet); },
        {
            {"  a‸", "  - a‸"},
            {"  - a‸", "  a‸"},
        });
}

TEST(TextOps, ToggleWrap) {
    auto bold = [](const test::Marked& m) { return toggle_wrap(m.text, m.start, m.end, "**", "**", "bold"); };
    run(bold, {
                  {"**‸**", "‸"},
                  {"**⟨word⟩**", "⟨word⟩"},
                  {"⟨**word**⟩", "⟨word⟩"},
                  {"⟨word⟩", "**⟨word⟩**"},
                  {"a‸b", "a**⟨bold⟩**b"},
                  {"日本⟨語⟩😀", "日本**⟨語⟩**😀"},
                  {"😀**⟨語⟩**", "😀⟨語⟩"},
                  {"⟨**⟩", "**⟨**⟩**"},  // too short to hold both markers
                  // Markers both outside and inside: the outer pair goes first.
                  {"**⟨**a**⟩**", "⟨**a**⟩"},
              });
    run([](const test::Marked& m) { return toggle_wrap(m.text, m.start, m.end, "*", "*", "italic"); },
        {{"**⟨word⟩**", "***⟨word⟩***"}, {"***⟨word⟩***", "**⟨word⟩**"}, {"*⟨word⟩*", "⟨word⟩"}});
    // Positions beyond the text count as its end.
    EXPECT_EQ(show(toggle_wrap("ab", 9, 9, "**", "**", "bold")), "ab**⟨bold⟩**");
    // Even at the top of the size range, where end + marker length wraps.
    const std::size_t top = std::numeric_limits<std::size_t>::max();
    for (std::size_t end : {top, top - 1}) {
        EXPECT_EQ(show(toggle_wrap("**ab**", 2, end, "**", "**", "bold")), "****⟨ab**⟩**") << end;
        EXPECT_EQ(show(toggle_wrap("x", end, end, "*", "*", "italic")), "x*⟨italic⟩*") << end;
    }
}

// Markers that share a character, or nest: each toggle applied and then
// applied again gives back the original bytes and selection, and never takes
// another marker's characters.
TEST(TextOps, ToggleWrapOverNestedMarkersRevertsToTheOriginal) {
    struct Marker {
        const char* name;
        const char* mark;
    };
    const Marker bold{"bold", "**"}, italic{"italic", "*"}, strike{"strike", "~~"}, mark{"mark", "=="},
        under_bold{"bold_", "__"}, under_italic{"italic_", "_"};
    struct Pair {
        const char* input;
        Marker marker;
        const char* once;  // after the first toggle
    };
    const Pair cases[] = {
        {"**⟨x⟩**", italic, "***⟨x⟩***"},
        {"⟨**x**⟩", italic, "*⟨**x**⟩*"},
        {"**‸**", italic, "***⟨italic⟩***"},
        {"*⟨x⟩*", bold, "***⟨x⟩***"},
        {"⟨*x*⟩", bold, "**⟨*x*⟩**"},
        {"***⟨x⟩***", italic, "**⟨x⟩**"},
        {"***⟨x⟩***", bold, "*⟨x⟩*"},
        {"a **b ⟨c⟩ d** e", italic, "a **b *⟨c⟩* d** e"},
        {"__⟨x⟩__", under_italic, "___⟨x⟩___"},
        {"_⟨x⟩_", under_bold, "___⟨x⟩___"},
        {"==⟨x⟩==", strike, "==~~⟨x⟩~~=="},
        {"~~⟨x⟩~~", mark, "~~==⟨x⟩==~~"},
        {"⟨==x==⟩", strike, "~~⟨==x==⟩~~"},
        {"~~**⟨x⟩**~~", italic, "~~***⟨x⟩***~~"},
        {"**~~⟨x⟩~~**", strike, "**⟨x⟩**"},
        // A selection that starts inside a marker run: the run is counted whole.
        {"*⟨*x*⟩*", italic, "**⟨*x*⟩**"},
        {"a **⟨*x*⟩** b", italic, "a *⟨*x*⟩* b"},
    };
    for (const Pair& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " + " + c.marker.name);
        auto toggle = [&](const EditResult& r) {
            return toggle_wrap(r.text, r.selection.start, r.selection.end, c.marker.mark, c.marker.mark, c.marker.name);
        };
        const test::Marked m = parse_marked(c.input);
        const EditResult original{m.text, {m.start, m.end}};
        const EditResult once = toggle(original);
        EXPECT_EQ(show(once), c.once);
        // A caret comes back as its placeholder, selected, in the original markers.
        EXPECT_EQ(show(toggle(once)), m.start == m.end ? "**⟨italic⟩**" : show(original));
    }
}

TEST(TextOps, InsertLink) {
    auto link = [](const test::Marked& m) { return insert_link(m.text, m.start, m.end, false, ENGLISH_ROW); };
    run(link, {
                  {"‸", "[link](‸)"},
                  {"⟨https://a.b⟩", "[link](⟨https://a.b⟩)"},
                  {"⟨http://a⟩", "[link](⟨http://a⟩)"},
                  {"⟨notes.md⟩", "[link](⟨notes.md⟩)"},
                  {"⟨./a⟩", "[link](⟨./a⟩)"},
                  {"⟨Read more⟩", "[Read more](‸)"},
                  {"⟨HTTP://X⟩", "[HTTP://X](‸)"},
                  {"⟨NOTES.MD⟩", "[NOTES.MD](‸)"},
                  {"日本語 ⟨https://x.y⟩ 😀", "日本語 [link](⟨https://x.y⟩) 😀"},
              });
    EXPECT_EQ(show(insert_link("", 0, 0, true, ENGLISH_ROW)), "![image](‸)");
    EXPECT_EQ(show(insert_link("", 0, 0, false, JAPANESE_ROW)), "[リンク](‸)");
    EXPECT_EQ(show(insert_link("x", 1, 1, true, JAPANESE_ROW)), "x![画像](‸)");
}

TEST(TextOps, IndentLines) {
    auto indent = [](const test::Marked& m) { return indent_lines(m.text, m.start, m.end, true); };
    auto outdent = [](const test::Marked& m) { return indent_lines(m.text, m.start, m.end, false); };
    run(indent, {
                    {"abc‸", "  abc‸"},
                    {"‸", "  ‸"},
                    {"a⟨b\nc\nd⟩e", "  a⟨b\n  c\n  d⟩e"},
                    {"語😀‸", "  語😀‸"},
                });
    run(outdent, {
                     {"  abc‸", "abc‸"},
                     {"\tabc‸", "abc‸"},
                     {" abc‸", "abc‸"},
                     {"   abc‸", " abc‸"},
                     {" \tabc‸", "\tabc‸"},
                     {"abc‸", "abc‸"},
                     {" ‸", "‸"},
                     {"x\n ‸ y", "x\n‸y"},  // a caret in removed indentation stays on its line
                     {"⟨  a\n  b⟩", "⟨a\nb⟩"},
                 });
}

TEST(TextOps, ReplaceSelectionAndBlocks) {
    EXPECT_EQ(show(replace_selection("日本語", 1, 2, "😀!")), "日😀!‸語");
    EXPECT_EQ(show(replace_selection("ab", 5, 7, "x")), "abx‸");  // never beyond the new text
    EXPECT_EQ(show(insert_block_after_line("ab\ncd", 1, "X\n")), "ab\nX\n‸\ncd");
    EXPECT_EQ(show(insert_block_after_line("", 0, "X\n")), "X\n‸");
    EXPECT_EQ(show(insert_block_after_line("\nab", 0, "X\n")), "X\n‸\nab");
    EXPECT_EQ(show(insert_block_after_line("日本\n語", 1, "X\n")), "日本\nX\n‸\n語");
    EXPECT_EQ(show(insert_block_after_line("ab", 99, "X")), "ab\nX‸");
    EXPECT_EQ(leading_digits("12. x"), "12");
    EXPECT_EQ(leading_digits("x1"), "");
    EXPECT_EQ(leading_digits("１2"), "");  // full-width digits are not ASCII digits
}

}  // namespace
}  // namespace bw
