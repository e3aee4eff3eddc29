#include "search/query.h"

#include <gtest/gtest.h>

using namespace bw;

namespace {

SearchTerm any(std::string t, bool neg = false) { return {std::move(t), neg, TermKind::Any}; }
SearchTerm of(TermKind k, std::string t, bool neg = false) { return {std::move(t), neg, k}; }

std::string describe(const std::vector<SearchTerm>& terms) {
    std::string s;
    for (const auto& t : terms)
        s += "(" + t.text + "," + (t.negated ? "neg" : "pos") + "," + std::to_string(static_cast<int>(t.kind)) + ")";
    return s;
}

}  // namespace

TEST(ParseQuery, Grammar) {
    struct Case {
        std::string query;
        std::vector<SearchTerm> terms;
        std::vector<std::string> highlights;
    } cases[] = {
        {"Garden  plan", {any("garden"), any("plan")}, {"garden", "plan"}},
        {"garden\u3000plan", {any("garden"), any("plan")}, {"garden", "plan"}},
        {"garden\tplan\nnow", {any("garden"), any("plan"), any("now")}, {"garden", "plan", "now"}},
        // NBSP is not a separator: it stays inside the word.
        {"a\u00a0b", {any("a\u00a0b")}, {"a\u00a0b"}},
        {"\"release notes\" -archive", {any("release notes"), any("archive", true)}, {"release notes"}},
        {"ab\"cd ef\"", {any("abcd ef")}, {"abcd ef"}},
        {"\"ab\"cd", {any("ab"), any("cd")}, {"ab", "cd"}},  // a closing quote ends the token
        {"\"\"ab", {any("ab")}, {"ab"}},
        {"a \"\" b", {any("a"), any("b")}, {"a", "b"}},  // an empty pair between words gives nothing
        {"\"a\"\"b\"", {any("a"), any("b")}, {"a", "b"}},
        {"x\"y\"z", {any("xy"), any("z")}, {"xy", "z"}},
        // Quotes only group characters: a quoted "-" still negates.
        {"\"-foo\"", {any("foo", true)}, {}},
        {"\"open quote", {any("open quote")}, {"open quote"}},
        {"-\"foo bar\"", {any("foo bar", true)}, {}},
        {"\u201cfoo\u201d", {any("\u201cfoo\u201d")}, {"\u201cfoo\u201d"}},  // typographic quotes are plain text
        // Prefixes in any ASCII case, only at the start of the token.
        {"TAG:Work", {of(TermKind::Tag, "work")}, {}},
        {"Path:Notes/", {of(TermKind::Path, "notes/")}, {}},
        {"file:2024/", {of(TermKind::Path, "2024/")}, {}},
        {"FiLe:X", {of(TermKind::Path, "x")}, {}},
        {"PATH:x", {of(TermKind::Path, "x")}, {}},
        {"tItLe:\"meeting minutes\"", {of(TermKind::Title, "meeting minutes")}, {"meeting minutes"}},
        {"-tag:archive", {of(TermKind::Tag, "archive", true)}, {}},
        {"tag:-archive", {of(TermKind::Tag, "-archive")}, {}},
        {"-title:x", {of(TermKind::Title, "x", true)}, {}},
        {"xtag:y", {any("xtag:y")}, {"xtag:y"}},
        {"tag:title:x", {of(TermKind::Tag, "title:x")}, {}},  // only one prefix is taken
        // A lone "-" is a word; "--x" is a negated "-x".
        {"-", {any("-")}, {"-"}},
        {"--x", {any("-x", true)}, {}},
        // Repeats are kept in the highlight list.
        {"a A", {any("a"), any("a")}, {"a", "a"}},
        // Tokens that are only a prefix give nothing.
        {"tag:", {}, {}},
        {"-title:", {}, {}},
        {"\"\"", {}, {}},
        {"tag: plan", {any("plan")}, {"plan"}},
        // Blank queries: no search at all.
        {"", {}, {}},
        {"   ", {}, {}},
        {"\u00a0\u3000", {}, {}},
        // Full Unicode lower case: one character can become several.
        {"İstanbul", {any("i\u0307stanbul")}, {"i\u0307stanbul"}},
        {"ÉCOLE Straße", {any("école"), any("straße")}, {"école", "straße"}},
    };
    for (const auto& c : cases) {
        ParsedQuery q = parse_query(c.query);
        EXPECT_EQ(q.terms, c.terms) << c.query << " gave " << describe(q.terms);
        EXPECT_EQ(q.highlight_terms, c.highlights) << c.query;
    }
}

TEST(ParseQuery, BlankMeansNoSearchButUnusableIsNotBlank) {
    EXPECT_TRUE(is_blank_query(""));
    EXPECT_TRUE(is_blank_query(" \t\n\u3000\u00a0"));
    EXPECT_FALSE(is_blank_query("tag:"));
    EXPECT_FALSE(is_blank_query("\"\""));
}

TEST(ParseQuery, InvalidUtf8InTheQueryGivesValidTerms) {
    ParsedQuery q = parse_query("a\xff" "b");
    ASSERT_EQ(q.terms.size(), 1u);
    EXPECT_EQ(q.terms[0].text, "a\uFFFDb");
}
