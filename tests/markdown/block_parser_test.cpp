/*
 * Pins down how Markdown text is split into blocks. Tables of cases go through run_cases, which
 * parses each input, flattens the resulting tree into a short string with dump_blocks and compares
 * that with the expected string. What such a string leaves out or cannot isolate is checked
 * directly: the source line of list items, the predicates that classify single lines, the
 * splitting of table rows and the repair of broken UTF-8. The test code keeps no state from one
 * test to the next, so a new rule usually needs only a new row.
 */
#include "markdown/block_parser.h"

#include <gtest/gtest.h>

#include "dump.h"
#include "i18n/unicode.h"
#include "markdown/md_text.h"

namespace bw {
namespace {

using test::dump_blocks;

struct Case {
    const char* name;
    std::string input;
    std::string expected;
};

// A mismatch is reported with EXPECT_EQ, so the remaining rows still run, and the appended name
// tells which row failed.
void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(dump_blocks(parse_markdown(c.input)), c.expected) << c.name;
}

// Front matter needs its opening fence on the very first line, with nothing before the dashes, and
// a closing fence further down. Otherwise the dashes fall back to other rules: in " ---\na\n---"
// the first line is a rule, and the last one then underlines "a" as an h2. A quote's content has a
// first line of its own, so front matter is found there too.
TEST(BlockParser, LinesAndFrontMatter) {
    run_cases({
        {"empty", "", ""},
        {"only line feeds", "\n\n", ""},
        {"crlf", "a\r\nb", "p('a' / 'b')"},
        {"final cr without lf stays (and is trimmed away)", "a\r", "p('a')"},
        {"front matter", "---\ntitle: x\n---\nBody", "fm'title: x' ; p('Body')"},
        {"front matter closed by dots, inner lines untrimmed", "---\n  a: 1\n...\n", "fm'  a: 1'"},
        {"trailing spaces on the fences", "--- \nk: v\n---\t\nB", "fm'k: v' ; p('B')"},
        {"unclosed front matter is a rule", "---\nBody", "rule ; p('Body')"},
        {"leading space prevents front matter", " ---\na\n---", "rule ; h2('a')"},
        {"front matter inside a quote", "> ---\n> a: 1\n> ---", "quote{fm'a: 1'}"},
    });
}

// An opening fence takes exactly three characters and leaves the rest as the label. So "````js"
// has the label "`js" and is closed by three backquotes. A closing fence must use the same
// character and carry no label, but may be longer than the opening one.
TEST(BlockParser, FencedCode) {
    run_cases({
        {"lang and body", "```js\ncode\n```", "code[js]'code'"},
        {"four backquotes close three", "```\na\n````", "code[]'a'"},
        {"a fence with a label does not close", "```\na\n```js\nb\n```", "code[]'a\n```js\nb'"},
        {"unclosed runs to the end", "```\na\n\n  b", "code[]'a\n\n  b'"},
        {"indentation inside stays", "~~~\n  x\n\ty\n~~~", "code[]'  x\n\ty'"},
        {"tilde fence is not closed by backquotes", "~~~\na\n```\n~~~", "code[]'a\n```'"},
        {"four backquotes then js", "````js\nx\n```", "code[`js]'x'"},
        {"indented fence", "   ```py \nx\n   ```", "code[py]'x'"},
        {"two backquotes are no fence", "``\nx", "p('``' / 'x')"},
    });
}

// Two characters are enough for a setext underline, while a rule needs three. The underline counts
// only directly below a paragraph's first line: after "a\nb", "===" stays text and "---" becomes a
// rule.
TEST(BlockParser, HeadingsAndRules) {
    run_cases({
        {"lone hash", "#", "h1()"},
        {"no space", "#x", "p('#x')"},
        {"tab is not a space", "#\tx", "p('#\tx')"},
        {"seven hashes", "####### x", "p('####### x')"},
        {"closing hash kept", "# Title #", "h1('Title #')"},
        {"level 6, text trimmed", "######   six  ", "h6('six')"},
        {"setext 1", "Title\n==", "h1('Title')"},
        {"setext 2", "Title\n---", "h2('Title')"},
        {"single equals is a paragraph", "Title\n=", "p('Title' / '=')"},
        {"list item is no setext text", "- a\n--", "list{B0:'a'} ; p('--')"},
        {"setext only under the first line", "a\nb\n===", "p('a' / 'b' / '===')"},
        {"dashes under a later line are a rule", "a\nb\n---", "p('a' / 'b') ; rule"},
        {"setext before quote", "> a\n==", "h1('> a')"},
        {"spaced rules", "- - -\n* * *\n___", "rule ; rule ; rule"},
        {"two dashes are text", "--", "p('--')"},
        {"mixed rule characters are text", "-*-", "p('-*-')"},
    });
}

// Where two rules could read the same lines, the earlier one in the loop wins.
TEST(BlockParser, RuleOrder) {
    // Two rows depend on more than the order. In "- \n-x\n==" the line "-x" has no space after its
    // dash, so it ends the list and is free to become heading text. In "> a|b\n-|-" the second
    // line joins the quote as a lazy line, and the table is then found inside the quote.
    run_cases({
        {"fence before rule", "~~~\n---", "code[]'---'"},
        {"rule before setext", "***\n==", "rule ; p('==')"},
        {"atx before setext", "# a\n==", "h1('a') ; p('==')"},
        {"setext before table", "a|b\n--", "h2('a|b')"},
        {"a dash that opens no item can be setext text", "- \n-x\n==", "list{B0:} ; h1('-x')"},
        {"quote before table", "> a|b\n-|-", "quote{table{'a'|'b' ; LL}}"},
        {"table before list", "- a|b\n-|-", "table{'- a'|'b' ; LL}"},
        {"list item text is not a setext heading", "1. a\n==", "list{O0#1:'a'} ; p('==')"},
        {"empty front matter", "---\n---\nx", "fm'' ; p('x')"},
        {"rule, not front matter, below the first line", "x\n\n---\na\n---", "p('x') ; rule ; h2('a')"},
    });
}

TEST(BlockParser, Quotes) {
    run_cases({
        {"lazy continuation until blank", "> a\nb\n\nc", "quote{p('a' / 'b')} ; p('c')"},
        {"content parsed as blocks", "> # T\n> - x\n>\n> y", "quote{h1('T') ; list{B0:'x'} ; p('y')}"},
        {"one space removed", ">  two", "quote{p('two')}"},
        {"nested", "> > a", "quote{quote{p('a')}}"},
    });
    // Seventeen levels: the innermost ">" stays text at depth 16.
    std::string deep;
    // Builds 17 markers before the "x", one more than the 16 levels that become quotes, so the
    // last "> " is left over as paragraph text.
    for (int i = 0; i < 17; ++i) deep += "> ";
    deep += "x";
    std::string expected = "p('> x')";
    // Wraps from the inside out, one quote for each level that is opened.
    for (int i = 0; i < 16; ++i) expected = "quote{" + expected + "}";
    EXPECT_EQ(dump_blocks(parse_markdown(deep)), expected);

    // At the limit a ">" line no longer interrupts a paragraph either.
    std::string at_limit, inner = "p('a' / '> b')";
    for (int i = 0; i < 16; ++i) at_limit += "> ";
    // The right-hand side is evaluated before the append, so substr copies the 32 bytes of the
    // first line's 16 markers. The second line therefore carries a 17th marker, which must read as
    // text and not start a new block.
    at_limit += "a\n" + at_limit.substr(0, 32) + "> b";
    for (int i = 0; i < 16; ++i) inner = "quote{" + inner + "}";
    EXPECT_EQ(dump_blocks(parse_markdown(at_limit)), inner);
}

// The splitter consumes backslash escapes before the cell text is lexed. That is why "\\*a\\*"
// arrives as "*a*" and turns into emphasis, unlike an escape the lexer sees itself. Rows are not
// padded or cut to the header's width: "1|" gives one cell and "1||3|" gives three, the middle one
// empty.
TEST(BlockParser, Tables) {
    run_cases({
        {"aligns", "| a | b |\n|:--|--:|\n| 1 | 2 |", "table{'a'|'b' ; LR ; '1'|'2'}"},
        {"center, plain and empty delimiter cells", "a|b|c|d\n:-:|---|:--|", "table{'a'|'b'|'c'|'d' ; CLL}"},
        {"delimiter of one bar", "a|b\n|", "table{'a'|'b' ; L}"},
        {"escaped bar", "a \\| b|c\n-|-", "table{'a | b'|'c' ; LL}"},
        {"escapes reach the lexer consumed", "x|y\n-|-\n\\*a\\*|b", "table{'x'|'y' ; LL ; em('a')|'b'}"},
        {"rows end at a line without bar", "a|b\n-|-\n1|2\nafter", "table{'a'|'b' ; LL ; '1'|'2'} ; p('after')"},
        {"uneven rows kept as written", "a|b\n-|-\n1|\n1||3|", "table{'a'|'b' ; LL ; '1' ; '1'||'3'}"},
        {"no dash is no table", "a|b\n:|:", "p('a|b' / ':|:')"},
        {"paragraph stops before a table", "intro\na|b\n-|-", "p('intro') ; table{'a'|'b' ; LL}"},
    });
}

// Two spaces make one level of depth and a tab counts as a whole level. Eight spaces give depth 4,
// while fourteen, which would be 7, give 6. An ordered number that is too long to open a list is
// still accepted once a list is open, and one that overflows reads as 1. Likewise "* * *" is a
// rule on its own but an item inside a list.
TEST(BlockParser, Lists) {
    run_cases({
        {"blank line between items and depth", "1. a\n  2. b\n\n3. c", "list{O0#1:'a', O1#2:'b', O0#3:'c'}"},
        {"blank then text ends the list", "1. a\n\nx", "list{O0#1:'a'} ; p('x')"},
        {"tasks", "- [ ] a\n- [X] b\n- [x] c\n- [ ]\n- [ ]x",
         "list{T0:'a', T0x:'b', T0x:'c', T0:, B0:'[ ]x'}"},
        {"continuation", "- a\n  more", "list{B0:'a more'}"},
        {"continuation keeps markup", "- a\n\t*b*", "list{B0:'a ', em('b')}"},
        {"no continuation without indent", "- a\nmore", "list{B0:'a'} ; p('more')"},
        {"lone markers", "-\t\n1.\t\n+", "list{B0:, O0#1:, B0:}"},
        {"paren delimiter", "3) x", "list{O0#3:'x'}"},
        {"ten digits open no list", "12345678901. x", "p('12345678901. x')"},
        {"long number inside a list", "1. a\n12345678901. x", "list{O0#1:'a', O0#12345678901:'x'}"},
        {"number overflow reads 1", "1. a\n99999999999999999999. b", "list{O0#1:'a', O0#1:'b'}"},
        {"tab depth", "- a\n\t\t- x", "list{B0:'a', B2:'x'}"},
        {"eight and fourteen spaces", "- a\n        - b\n              - c", "list{B0:'a', B4:'b', B6:'c'}"},
        // Indentation is measured in bytes: an ideographic space is three.
        {"wide space indent counts bytes", "- a\n\u3000- b\n\u3000\u3000- c", "list{B0:'a', B1:'b', B3:'c'}"},
        {"star rule inside a list is an item", "- a\n* * *", "list{B0:'a', B0:'* *'}"},
        {"digits without marker end the list", "- a\n12x", "list{B0:'a'} ; p('12x')"},
        {"list interrupts a paragraph", "text\n- a", "p('text') ; list{B0:'a'}"},
    });
}

// Every lexed text gets a budget of its own: a line that exhausts its budget
// leaves the next line, item, continuation or cell fully lexed.
TEST(BlockParser, EachTextHasItsOwnBudget) {
    const std::string hostile(300, '[');  // spends far more than its budget
    // Brackets that never form a link come back as one plain text span, so the expected dump is
    // the same 300 characters in quotes.
    const std::string plain = "'" + hostile + "'";
    // The continuation row cuts the closing quote off the plain text and adds " '" instead,
    // because the space that joins the two lines belongs to the text span before the emphasis.
    run_cases({
        {"paragraph lines", hostile + "\n*a*", "p(" + plain + " / em('a'))"},
        {"heading then paragraph", "# " + hostile + "\n*a*", "h1(" + plain + ") ; p(em('a'))"},
        {"list items", "- " + hostile + "\n- *a*", "list{B0:" + plain + ", B0:em('a')}"},
        {"continuation line", "- " + hostile + "\n  *a*", "list{B0:" + plain.substr(0, plain.size() - 1) + " ', em('a')}"},
        {"table cells", hostile + "|*a*\n-|-\n*b*|" + hostile,
         "table{" + plain + "|em('a') ; LL ; em('b')|" + plain + "}"},
    });
}

// In the first four rows a block ends the paragraph without a blank line between them. The last
// row is the contrast: a line indented by a tab is neither code nor a new block, so it stays in
// the paragraph.
TEST(BlockParser, ParagraphInterruptions) {
    run_cases({
        {"heading", "a\n# h", "p('a') ; h1('h')"},
        {"quote", "a\n> q", "p('a') ; quote{p('q')}"},
        {"fence", "a\n```\nc\n```", "p('a') ; code[]'c'"},
        {"rule", "a\n***", "p('a') ; rule"},
        {"each line trimmed", "  a  \n\tb", "p('a' / 'b')"},
    });
}

TEST(BlockParser, ListItemsRememberTheirSourceLine) {
    // The body lines are counted from 0 across the whole text, also inside quotes.
    auto blocks = parse_markdown("# t\n\n- [ ] same\n- [ ] same\n\n> - [x] q");
    // Stops here on a wrong block count, since the checks below index into the vector.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[1].items[0].source_line, 2u);
    EXPECT_EQ(blocks[1].items[1].source_line, 3u);
    EXPECT_EQ(blocks[2].blocks[0].items[0].source_line, 5u);
}

TEST(BlockParser, Predicates) {
    struct P {
        const char* line;
        bool list;
        bool rule;
    };
    // Each line is put to both predicates, and none of these satisfies both. Nine digits may start
    // an item but ten may not, and a marker needs a space or the end of the line after it. Wide
    // spaces between rule characters are allowed.
    for (P p : std::vector<P>{{"-", true, false},
                              {"- x", true, false},
                              {"123456789. x", true, false},
                              {"1234567890. x", false, false},
                              {"1)", true, false},
                              {"1.x", false, false},
                              {"---", false, true},
                              {"_ _ _", false, true},
                              {"--", false, false},
                              {"-\u3000-\u3000-", false, true}}) {
        EXPECT_EQ(is_list_item_start(p.line), p.list) << p.line;
        EXPECT_EQ(is_thematic_break(p.line), p.rule) << p.line;
    }
    // Blank delimiter cells are accepted without a dash, but both lines need a bar and any other
    // character rules the table out.
    EXPECT_TRUE(is_table_start("a|b", "| |"));
    EXPECT_TRUE(is_table_start("a|b", "||"));
    EXPECT_FALSE(is_table_start("a b", "-|-"));
    EXPECT_FALSE(is_table_start("a|b", "-|x"));
    // Splitting an empty line yields one empty cell, not an empty vector. Outer bars add no cells,
    // a lone backslash at the end is dropped, and an escaped multi-byte character is kept whole.
    EXPECT_EQ(split_table_row(""), std::vector<std::string>{""});
    EXPECT_EQ(split_table_row("a||b"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(split_table_row("| a |  b  |"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(split_table_row("x\\"), std::vector<std::string>{"x"});
    EXPECT_EQ(split_table_row("\\é|b"), (std::vector<std::string>{"é", "b"}));
}

// The parser's own UTF-8 check must agree byte for byte with the lossy
// decoder it falls back to, or broken text would slip through unrepaired.
TEST(BlockParser, Utf8CheckAgreesWithTheLossyDecoder) {
    // Literals such as "\x80" "abc" are split because a hex escape would otherwise swallow the
    // letters a to f that follow it.
    for (std::string s : {std::string("plain ascii text"), std::string("é日本😀 مرحبا"),
                          std::string("\xEF\xBF\xBD"),          // U+FFFD itself is valid
                          std::string("\xC0\x80"),              // overlong NUL
                          std::string("\xE0\x80\x80"),          // overlong three-byte form
                          std::string("\xE0\xA0\x80"),          // smallest three-byte character
                          std::string("\xED\xA0\x80"),          // surrogate
                          std::string("\xED\x9F\xBF"),          // last character before the surrogates
                          std::string("\xF0\x8F\xBF\xBF"),      // overlong four-byte form
                          std::string("\xF4\x8F\xBF\xBF"),      // U+10FFFF
                          std::string("\xF4\x90\x80\x80"),      // past U+10FFFF
                          std::string("\xF5\x80\x80\x80"), std::string("abcdefgh\xE3\x81"),  // truncated at the end
                          std::string("\x80" "abc"), std::string("a\xFF" "b"), std::string("\xE3\x81\x82\xE3\x81")}) {
        std::string storage;
        EXPECT_EQ(std::string(md::valid_utf8(s, storage)), text::decode_utf8_lossy(s)) << s;
    }
}

TEST(BlockParser, InvalidUtf8AndNulReadAsText) {
    // The explicit length of 7 keeps the NUL and the "c" after it, as a plain C string would end
    // at the NUL. Each of the two invalid bytes becomes its own U+FFFD of three bytes, which makes
    // the expected dump 16 bytes long.
    auto blocks = parse_markdown(std::string("a\xff\xfe b\0c", 7));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(test::dump_blocks(blocks), std::string("p('a\uFFFD\uFFFD b\0c')", 16));
}

}  // namespace
}  // namespace bw
