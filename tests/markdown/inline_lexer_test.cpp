#include "markdown/inline_lexer.h"

#include <gtest/gtest.h>

#include "dump.h"
#include "i18n/unicode.h"

namespace bw {
namespace {

using test::dump_spans;

// No empty Text span and no two Text spans side by side, at any level.
void expect_well_formed(const std::vector<Span>& spans, const std::string& input) {
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (spans[i].kind == SpanKind::Text) {
            EXPECT_FALSE(spans[i].text.empty()) << input;
            if (i + 1 < spans.size()) {
                EXPECT_NE(spans[i + 1].kind, SpanKind::Text) << input;
            }
        }
        expect_well_formed(spans[i].children, input);
    }
}

struct Case {
    std::string input;
    std::string expected;
};

// ASCII-only texts are lexed over their bytes, any other over decoded
// characters; each case runs again with " é" appended (no delimiter in it, and
// a bare address ends at the space) so both paths must give the same spans.
void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        auto spans = lex_inline_text(c.input);
        EXPECT_EQ(dump_spans(spans), c.expected) << c.input;
        expect_well_formed(spans, c.input);

        if (c.input.ends_with('\\')) continue;  // the backslash would escape the space
        const std::string suffixed = c.input + " é";
        std::string expected = c.expected;
        if (!spans.empty() && spans.back().kind == SpanKind::Text)
            expected.insert(expected.size() - 1, " é");
        else
            expected += (expected.empty() ? "' é'" : ", ' é'");
        auto wide = lex_inline_text(suffixed);
        EXPECT_EQ(dump_spans(wide), expected) << suffixed;
        expect_well_formed(wide, suffixed);
    }
}

TEST(InlineLexer, EscapesAndEmphasis) {
    run_cases({
        {"\\*a\\*", "'*a*'"},
        {"\\q", "'q'"},
        {"end\\", "'end\\'"},
        {"**a**", "strong('a')"},
        {"***a***", "strong(em('a'))"},
        {"**a*", "'*', em('a')"},
        {"****", "'****'"},
        {"** **", "strong(' ')"},
        {"*a *", "'*a *'"},
        {"* a*", "'* a*'"},
        {"*a*b", "em('a'), 'b'"},
        {"**x *y* z**", "strong('x ', em('y'), ' z')"},
        {"snake_case_name", "'snake_case_name'"},
        {"_a_", "em('a')"},
        {"__a__", "'__a__'"},
        {"語_a_", "'語_a_'"},
        {"(_a_)", "'(', em('a'), ')'"},
        {"~~a~~", "del('a')"},
        {"~a~", "'~a~'"},
        {"==a==", "mark('a')"},
        {"a ==== b", "'a ', mark(), ' b'"},
        {"**a\\**", "'*', em('a*')"},
    });
}

TEST(InlineLexer, CodeSpans) {
    run_cases({
        {"`a`", "code'a'"},
        {"`` a ``", "code'a'"},
        {"`a\\`b`", "code'a\\`b'"},
        {"``", "'``'"},
        {"`a``b`", "code'a', code'b'"},
        {"``a`", "'`', code'a'"},
        {"`*x*`", "code'*x*'"},
        {"日本`語`", "'日本', code'語'"},
    });
}

TEST(InlineLexer, LinksImagesAndAddresses) {
    run_cases({
        {"[t](u \"title\")", "link<u>('t')"},
        {"[x]( b )", "link<b>('x')"},
        {"[x] (b)", "'[x] (b)'"},
        {"[a [b] c](u)", "link<u>('a [b] c')"},
        {"[x](a(b)c)", "link<a(b)c>('x')"},
        {"[a\\]b](u)", "link<u>('a]b')"},
        {"[t](u\\)v)", "link<u\\)v>('t')"},
        {"[t](u 'x')", "link<u 'x'>('t')"},
        {"[**b**](u)", "link<u>(strong('b'))"},
        {"[l](javascript:x)", "link<javascript:x>('l')"},
        {"[unclosed](u", "'[unclosed](u'"},
        {"![cat](c.jpg)", "img<c.jpg>'cat'"},
        {"![*a*](u)", "img<u>'*a*'"},
        {"!x", "'!x'"},
        {"<https://a.b/c>", "link<https://a.b/c>('https://a.b/c')"},
        {"<HTTP://a.b>", "link<HTTP://a.b>('HTTP://a.b')"},
        {"<ftp://x>", "'<ftp://x>'"},
        {"<http://a.b", "'<', link<http://a.b>('http://a.b')"},
        {"see http://a.bc/x.", "'see ', link<http://a.bc/x>('http://a.bc/x'), '.'"},
        {"http://a", "'http://a'"},
        {"(http://a.bc)", "'(', link<http://a.bc>('http://a.bc'), ')'"},
        {"xhttp://a.bc", "'x', link<http://a.bc>('http://a.bc')"},
        {"http://a.bc」です", "link<http://a.bc>('http://a.bc'), '」です'"},
        {"https://例え.jp/パス。", "link<https://例え.jp/パス>('https://例え.jp/パス'), '。'"},
        {"HTTPS://A.B,.", "link<HTTPS://A.B>('HTTPS://A.B'), ',.'"},
        {"[http://a.bc](http://a.bc)", "link<http://a.bc>(link<http://a.bc>('http://a.bc'))"},
    });
}

// Plain runs are skipped many bytes at a time: every rule must still be found
// wherever it sits in a long line (across each 16-byte step), after ASCII or
// decoded characters, and a lone "h" or "ht" must not end the text early.
TEST(InlineLexer, RulesAreFoundAtEveryPositionOfALongLine) {
    struct Rule {
        std::string text;
        std::string dumped;  // its spans
    };
    const std::vector<Rule> rules = {
        {"*e*", "em('e')"},
        {"**s**", "strong('s')"},
        {"***t***", "strong(em('t'))"},
        {"_u_", "em('u')"},
        {"~~d~~", "del('d')"},
        {"==m==", "mark('m')"},
        {"`c`", "code'c'"},
        {"[l](u)", "link<u>('l')"},
        {"![i](u)", "img<u>'i'"},
        {"<https://a.b>", "link<https://a.b>('https://a.b')"},
        {"https://a.bc/d", "link<https://a.bc/d>('https://a.bc/d')"},
        {"HTtp://A.BC/D", "link<HTtp://A.BC/D>('HTtp://A.BC/D')"},
        {"\\*", ""},                // an escape: plain text "*"
        {"h ht htt hT Http:/", ""},  // no rule at all
    };
    for (const std::string filler : {"x", "é"}) {
        for (std::size_t before = 0; before <= 40; ++before) {
            std::string pre, post;
            for (std::size_t k = 0; k < before; ++k) pre += filler;
            for (std::size_t k = before; k < 40; ++k) post += filler;
            for (const Rule& r : rules) {
                const std::string input = pre + " " + r.text + " " + post;
                const std::string plain = r.text == "\\*" ? "*" : r.text;
                const std::string expected = r.dumped.empty() ? "'" + pre + " " + plain + " " + post + "'"
                                                              : "'" + pre + " ', " + r.dumped + ", ' " + post + "'";
                EXPECT_EQ(dump_spans(lex_inline_text(input)), expected) << input;
            }
        }
    }
}

TEST(InlineLexer, NestingStopsAtTheDepthLimit) {
    // Seventeen links nested in each other's labels: the sixteenth label is
    // plain text showing the seventeenth as typed.
    std::string text;
    for (int i = 0; i < 17; ++i) text += "[";
    text += "x";
    for (int i = 0; i < 17; ++i) text += "](u)";
    auto spans = lex_inline_text(text);
    const std::vector<Span>* level = &spans;
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(level->size(), 1u) << i;
        ASSERT_EQ((*level)[0].kind, SpanKind::Link) << i;
        level = &(*level)[0].children;
    }
    EXPECT_EQ(dump_spans(*level), "'[x](u)'");

    std::uint64_t budget = 1000;
    EXPECT_EQ(dump_spans(lex_inline("**a**", MAX_MARKDOWN_DEPTH, budget)), "'**a**'");
    EXPECT_EQ(budget, 1000u);  // nothing lexed, nothing spent
}

TEST(InlineLexer, BudgetCostsAreCountedInCharacters) {
    struct Cost {
        std::string input;
        std::uint64_t cost;
    };
    for (const Cost& c : std::vector<Cost>{
             {"abc", 3},
             {"日本語", 3},            // characters, not bytes
             {"`a`", 3 + 1 + 2},       // entry, opening run, two positions searched
             {"**a**", 5 + 2 + 1},     // entry, search, nested entry
             {"[a](u)", 6 + 3 + 3 + 1},  // entry, label scan, destination scan, nested label
             {"http://a.bc x", 13 + 11},  // entry, address scan
             {"\\*", 2},
         }) {
        std::uint64_t budget = 1000;
        lex_inline(c.input, 0, budget);
        EXPECT_EQ(1000 - budget, c.cost) << c.input;
    }
    EXPECT_EQ(inline_budget(""), 4096u);
    EXPECT_EQ(inline_budget(std::string(1000, 'a')), 24000u);

    // Once the budget is gone the rest is text.
    std::uint64_t budget = 5;
    EXPECT_EQ(dump_spans(lex_inline("*aaa*", 0, budget)), "'*aaa*'");
    EXPECT_EQ(budget, 0u);
}

TEST(InlineLexer, UnclosedBracketsStopAtTheBudget) {
    const std::string text(100000, '[');
    std::uint64_t budget = inline_budget(text);
    EXPECT_EQ(budget, 2400000u);
    auto spans = lex_inline(text, 0, budget);
    EXPECT_EQ(budget, 0u);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].text, text);
}

// Text lexed directly (not through the parser, which repairs it first) is
// decoded as the lossy decoder does: broken sequences become U+FFFD.
TEST(InlineLexer, DecodesLikeTheLossyDecoder) {
    for (std::string s : {std::string("é日本😀 مرحبا ꯀ"), std::string("a\xE3\x81"), std::string("\xC2"),
                          std::string("\xE1\x80"), std::string("\xED\xA0\x80x"), std::string("\xE0\x80\x80"),
                          std::string("\xC1\xBF"), std::string("\xE3\x81\x82\xFF\xE3"), std::string("\x80\x80")}) {
        std::uint64_t budget = 1000;
        auto spans = lex_inline(s, 0, budget);
        ASSERT_EQ(spans.size(), 1u) << s;
        EXPECT_EQ(spans[0].text, text::decode_utf8_lossy(s)) << s;
    }
}

TEST(InlineLexer, PlainText) {
    std::vector<Span> spans = lex_inline_text("a **b** `c` [d *e*](u) ![f](g) ~~h~~ ==i==");
    EXPECT_EQ(spans_plain_text(spans), "a b c d e f h i");
    EXPECT_EQ(dump_spans(lex_inline_text("")), "");
}

TEST(InlineLexer, HelpersOnCharacters) {
    std::uint64_t budget = 100;
    EXPECT_EQ(find_closing(U"a\\*b*", 0, U"*", budget), std::optional<std::size_t>(4));
    EXPECT_EQ(find_closing(U"abc", 3, U"*", budget), std::nullopt);
    EXPECT_EQ(find_closing(U"abc", 0, U"", budget), std::nullopt);
    std::uint64_t none = 0;
    EXPECT_EQ(find_closing(U"**", 0, U"*", none), std::nullopt);
    EXPECT_EQ(split_link_title(U"u \"t\" x"), U"u");
    EXPECT_EQ(split_link_title(U"u\"t\""), U"u\"t\"");
    auto link = parse_link(U"x[a](b)y", 1, budget);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->label, U"a");
    EXPECT_EQ(link->destination, U"b");
    EXPECT_EQ(link->next, 7u);
}

}  // namespace
}  // namespace bw
