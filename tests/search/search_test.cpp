#include "search/search.h"

#include <gtest/gtest.h>

#include "i18n/unicode.h"
#include "note_fixture.h"

using namespace bw;
using bw::testing::make_note;
using bw::testing::NoteFields;
using bw::testing::repeat;

namespace {

std::vector<std::size_t> hit_notes(const SearchResults& r) {
    std::vector<std::size_t> out;
    for (const auto& h : r.hits) out.push_back(h.note);
    return out;
}

}  // namespace

TEST(RunSearch, MatchesEachTermKindAgainstItsField) {
    // Each word lives in exactly one field, so a kind that looks in the wrong
    // field finds nothing.
    std::vector<Note> notes = {make_note({"Alpha Title", "dir/bravo-path.md", "charlie body", {"Delta-Tag", "İstanbul"}})};
    struct Case {
        std::string query;
        bool matches;
    } cases[] = {
        {"alpha", true},          {"bravo", true},        {"charlie", true},      {"delta", true},
        {"title:alpha", true},    {"title:bravo", false}, {"title:charlie", false}, {"title:delta", false},
        {"path:bravo", true},     {"file:DIR/", true},    {"path:alpha", false},  {"path:charlie", false},
        {"path:delta", false},    {"tag:delta", true},    {"tag:a-t", true},      {"tag:alpha", false},
        {"tag:charlie", false},   {"tag:bravo", false},   {"tag:İstanbul", true}, {"tag:istanbul", false},
        {"missing", false},       {"-missing", true},     {"-charlie", false},    {"-tag:delta", false},
        {"-title:delta", true},   {"alpha -charlie", false}, {"alpha -echo", true}, {"alpha echo", false},
        {"\"charlie body\"", true}, {"\"body charlie\"", false}, {"-\"charlie body\"", false},
        {"tag:", false},          {"\"\"", false},        {"   ", false},
    };
    for (const auto& c : cases) {
        SearchResults r = run_search(c.query, notes);
        EXPECT_EQ(r.hits.size(), c.matches ? 1u : 0u) << c.query;
    }
}

TEST(RunSearch, BlankAndUnusableQueriesGiveEmptyLists) {
    std::vector<Note> notes = {make_note({"Tag", "tag.md", "tag: text"})};
    for (const char* q : {"", "  \u3000", "tag:", "\"\"", "-title:"}) {
        SearchResults r = run_search(q, notes);
        EXPECT_TRUE(r.terms.empty()) << q;
        EXPECT_TRUE(r.highlight_terms.empty()) << q;
        EXPECT_TRUE(r.hits.empty()) << q;
    }
    SearchResults r = run_search("Garden -tag:x", notes);
    ASSERT_EQ(r.terms.size(), 2u);
    EXPECT_EQ(r.highlight_terms, std::vector<std::string>{"garden"});
}

TEST(RunSearch, ScoresAddUpPerTerm) {
    const std::string plan_body = "We plan. The plan is a plan.";
    struct Case {
        const char* name;
        NoteFields note;
        std::string query;
        int64_t score;
        std::size_t hits;
        bool title_match, path_match;
    } cases[] = {
        // title starts with it +140, path +25, body 3 x 5, length 4
        {"title start", {"Plan for May", "notes/plan.md", plan_body, {"work"}}, "plan", 184, 3, true, true},
        {"pinned", {"Plan for May", "notes/plan.md", plan_body, {"work"}, true}, "plan", 214, 3, true, true},
        // title contains it later +100, tag +60 once for two tags
        {"title inside, two tags", {"My plan", "a.md", "", {"plans", "Planning"}}, "plan", 100 + 60 + 4, 0, true, false},
        {"25 body hits capped at 20", {"x", "a.md", repeat("ab ", 25)}, "ab", 100 + 2, 25, false, false},
        {"5000 body hits counted to 1001", {"x", "a.md", repeat("ab ", 5000)}, "ab", 100 + 2, 1001, false, false},
        {"exactly 1000", {"x", "a.md", repeat("ab ", 1000)}, "ab", 100 + 2, 1000, false, false},
        {"overlapping occurrences are not counted", {"x", "a.md", "aaaa"}, "aa", 10 + 2, 2, false, false},
        // both terms in the title: each earns its own title bonus
        {"two terms in title", {"Garden plan", "g.md", ""}, "garden plan", 140 + 6 + 100 + 4, 0, true, false},
        // filter terms earn the same bonuses once they match
        {"tag filter", {"Pro tips", "t.md", "pro pro", {"Project"}}, "tag:pro", 140 + 60 + 10 + 3, 2, true, false},
        {"path filter", {"Notes", "2024/pro.md", "2024/"}, "file:2024/", 25 + 5 + 5, 1, false, true},
        // negated terms add nothing; length counts characters, not bytes
        {"negation adds nothing", {"日本", "j.md", "日本語 日本"}, "日本 -english", 140 + 10 + 2, 2, true, false},
        {"only negations", {"x", "a.md", "body", {}, true}, "-archive", 30, 0, false, false},
    };
    for (const auto& c : cases) {
        std::vector<Note> notes = {make_note(c.note)};
        SearchResults r = run_search(c.query, notes);
        ASSERT_EQ(r.hits.size(), 1u) << c.name;
        EXPECT_EQ(r.hits[0].score, c.score) << c.name;
        EXPECT_EQ(r.hits[0].hits, c.hits) << c.name;
        EXPECT_EQ(r.hits[0].title_match, c.title_match) << c.name;
        EXPECT_EQ(r.hits[0].path_match, c.path_match) << c.name;
    }
}

TEST(RunSearch, OrdersByScoreThenNewestThenNoteOrder) {
    // Every note scores the same for "plan" except `best`, whose title adds 140.
    std::vector<Note> notes = {
        make_note({"a", "a.md", "plan", {}, false, std::nullopt}),  // 0: no time
        make_note({"b", "b.md", "plan", {}, false, 365}),           // 1: last year
        make_note({"c", "c.md", "plan", {}, false, std::nullopt}),  // 2: no time
        make_note({"d", "d.md", "plan", {}, false, 1}),             // 3: yesterday
        make_note({"e", "e.md", "nothing"}),                        // 4: no match
        make_note({"plan", "f.md", "plan", {}, false, 9999}),       // 5: best, oldest
        make_note({"g", "g.md", "plan", {}, false, 365}),           // 6: tie with 1
    };
    SearchResults r = run_search("plan", notes);
    EXPECT_EQ(hit_notes(r), (std::vector<std::size_t>{5, 3, 1, 6, 0, 2}));

    // Pinning breaks a tie the other way.
    notes[2].front_matter.pinned = true;
    r = run_search("plan", notes);
    EXPECT_EQ(hit_notes(r), (std::vector<std::size_t>{5, 2, 3, 1, 6, 0}));
}

TEST(RunSearch, NegationOnlyListsEveryOtherNoteWithSnippetFromTheStart) {
    std::vector<Note> notes = {
        make_note({"one", "1.md", "  first\n\nnote  body "}),
        make_note({"two", "2.md", "has archive in it"}),
        make_note({"three", "3.md", "third", {"Archive"}}),
        make_note({"four", "4.md", "fourth", {}, true}),
    };
    SearchResults r = run_search("-archive", notes);
    EXPECT_TRUE(r.highlight_terms.empty());
    EXPECT_EQ(hit_notes(r), (std::vector<std::size_t>{3, 0}));
    EXPECT_EQ(r.hits[0].score, 30);
    EXPECT_EQ(r.hits[1].score, 0);
    EXPECT_EQ(r.hits[1].snippet, "first note body");
    EXPECT_TRUE(r.hits[1].ranges.empty());
}

TEST(RunSearch, SnippetStartsAtTheEarliestHighlightTermInTheBody) {
    std::string body = repeat("x", 300) + " beta " + repeat("y", 300) + " alpha " + repeat("z", 300);
    std::vector<Note> notes = {make_note({"Beta Title", "t.md", body})};
    // "alpha" comes first in the query, "beta" first in the body; a title:
    // term is highlighted too and counts when it is in the body.
    for (const char* q : {"alpha beta", "alpha title:beta", "title:beta"}) {
        SearchResults r = run_search(q, notes);
        ASSERT_EQ(r.hits.size(), 1u) << q;
        const SearchHit& h = r.hits[0];
        std::string expected = "\u2026" + repeat("x", 39) + " beta " + repeat("y", 220 - 45) + "\u2026";
        EXPECT_EQ(h.snippet, expected) << q;
        std::size_t beta = h.snippet.find("beta");
        ASSERT_EQ(h.ranges.size(), 1u) << q;
        EXPECT_EQ(h.ranges[0], (ByteRange{beta, beta + 4})) << q;
    }
    // Path and tag filters never move the snippet.
    SearchResults r = run_search("path:t.md", notes);
    ASSERT_EQ(r.hits.size(), 1u);
    EXPECT_EQ(r.hits[0].snippet.substr(0, 3), "xxx");
}

TEST(RunSearch, RangesPointAtTheMatchInsideAMultiByteSnippet) {
    // 100 three-byte characters before "Plan": the snippet starts 40
    // characters (120 bytes) back, behind a 3-byte "…", so the mark sits at
    // byte 3 + 120 and covers the original-case word.
    std::string body = repeat("日", 100) + "Plan" + repeat("日", 100);
    std::vector<Note> notes = {make_note({"t", "t.md", body})};
    SearchResults r = run_search("PLAN", notes);
    ASSERT_EQ(r.hits.size(), 1u);
    const SearchHit& h = r.hits[0];
    EXPECT_EQ(h.snippet, "\u2026" + repeat("日", 40) + "Plan" + repeat("日", 32) + "\u2026");
    ASSERT_EQ(h.ranges, (std::vector<ByteRange>{{123, 127}}));
    EXPECT_EQ(h.snippet.substr(123, 4), "Plan");
}

TEST(RunSearch, HugeNoteOfOneRepeatedWordStaysBounded) {
    // 200,000 occurrences: the count stops at 1001, the score at 20 hits,
    // and the snippet and its ranges come from the first 220 bytes.
    std::vector<Note> notes = {make_note({"x", "x.md", repeat("word ", 200'000)})};
    SearchResults r = run_search("word word", notes);
    ASSERT_EQ(r.hits.size(), 1u);
    EXPECT_EQ(r.hits[0].hits, 2002u);
    EXPECT_EQ(r.hits[0].score, 2 * (100 + 4));
    EXPECT_EQ(r.hits[0].ranges.size(), 44u);
    EXPECT_LE(r.hits[0].snippet.size(), 220u + 3);

    // A one-letter term over a run of that letter: the range collection stops
    // after 201 occurrences, so the marked run ends there.
    notes = {make_note({"x", "x.md", repeat("a", 1'000'000)})};
    r = run_search("a", notes);
    ASSERT_EQ(r.hits.size(), 1u);
    EXPECT_EQ(r.hits[0].hits, 1001u);
    EXPECT_EQ(r.hits[0].snippet, repeat("a", 220) + "\u2026");
    EXPECT_EQ(r.hits[0].ranges, (std::vector<ByteRange>{{0, 201}}));
}

TEST(RunSearch, HitIndexesTheListThatWasPassed) {
    std::vector<Note> notes = {make_note({"a", "a.md", "x"}), make_note({"b", "b.md", "y"}),
                               make_note({"c", "c.md", "y"})};
    SearchResults r = run_search("y", std::span<const Note>(notes).subspan(1));
    EXPECT_EQ(hit_notes(r), (std::vector<std::size_t>{0, 1}));
}

TEST(RunSearch, LowerCasingThatGrowsTheTextNeverBreaksTheSnippet) {
    // Each "İ" is 2 bytes but lower-cases to 3, so offsets in body_lower run
    // past the body: the match offset is clamped and moved to a boundary.
    for (std::size_t n : {1u, 50u, 100u, 150u, 300u}) {
        std::string body = repeat("İ", n) + "needle" + repeat("é", n);
        std::vector<Note> notes = {make_note({"t", "t.md", body})};
        SearchResults r = run_search("needle", notes);
        ASSERT_EQ(r.hits.size(), 1u) << n;
        const SearchHit& h = r.hits[0];
        EXPECT_TRUE(text::is_valid_utf8(h.snippet)) << n;
        for (const ByteRange& range : h.ranges) {
            EXPECT_TRUE(text::is_char_boundary(h.snippet, range.first)) << n;
            EXPECT_TRUE(text::is_char_boundary(h.snippet, range.second)) << n;
            EXPECT_LE(range.second, h.snippet.size()) << n;
        }
    }
}
