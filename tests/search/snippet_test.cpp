#include "search/snippet.h"

#include <gtest/gtest.h>

#include "i18n/unicode.h"
#include "note_fixture.h"
#include "search/matcher.h"

using namespace bw;
using bw::testing::repeat;

namespace {
const std::string E = "\u2026";
}

TEST(Snippet, CutsAroundTheMatch) {
    std::string ascii500 = repeat("abcdefghij", 50);
    std::string jp = repeat("日", 200);  // 3 bytes each
    std::string mixed = repeat("é日😀", 20) + "needle" + repeat("😀", 100);
    struct Case {
        const char* name;
        std::string body;
        std::size_t match;
        std::string expected;
    } cases[] = {
        {"early match: first 220 bytes, no leading cut", ascii500, 10, ascii500.substr(0, 220) + E},
        {"late match: 40 characters back", repeat("a", 1000) + repeat("b", 1000), 1000,
         E + repeat("a", 40) + repeat("b", 180) + E},
        {"match near the end: no trailing cut", repeat("a", 300), 290, E + repeat("a", 50)},
        {"short body", "hello", 0, "hello"},
        {"empty body", "", 0, ""},
        // 40 characters back from byte 300 is byte 180; 180 + 220 = 400 is
        // inside a character, so the end moves forward to 402.
        {"multi-byte at both cuts", jp, 300, E + jp.substr(180, 222) + E},
        // A match offset inside a character moves down to its start.
        {"offset inside a character", jp, 301, E + jp.substr(180, 222) + E},
        {"offset past the end clamps", "abc", 99, "abc"},
        {"4-byte characters", repeat("😀", 100), 200, E + repeat("😀", 55) + E},
        // Mixed widths (2, 3 and 4 bytes): 40 characters back from byte 180
        // is byte 59; 59 + 220 = 279 falls inside the 4-byte character at 278.
        {"mixed widths at both cuts", mixed, 180, E + mixed.substr(59, 282 - 59) + E},
        {"white space collapsed and trimmed", " \t a\r\n\n b\u3000c\u00a0 ", 0, "a b\u3000c"},
        {"leading ellipsis even when nothing is left", repeat(" ", 300) + "x", 300, E + repeat("", 0) + "x"},
        {"only white space after the cut", repeat("a", 100) + repeat(" ", 300), 100, E + repeat("a", 40) + E},
    };
    for (const auto& c : cases) {
        std::string s = make_snippet(c.body, c.match);
        EXPECT_EQ(s, c.expected) << c.name;
        EXPECT_TRUE(text::is_valid_utf8(s)) << c.name;
    }
    // Ellipsis with nothing between: the text around the cut is all space.
    EXPECT_EQ(make_snippet(repeat(" ", 100) + repeat(" ", 300) + "x", 100), E + E);
}

TEST(HighlightRanges, FindsMergesAndStaysOnBoundaries) {
    struct Case {
        const char* name;
        std::string snippet;
        std::vector<std::string> terms;
        std::vector<ByteRange> expected;
    } cases[] = {
        {"separate", "foo foo", {"foo"}, {{0, 3}, {4, 7}}},
        {"touching merge", "foofoo", {"foo"}, {{0, 6}}},
        {"no overlap within a term", "aaa", {"aa"}, {{0, 2}}},
        {"overlap across terms merges", "abcd", {"bcd", "ab"}, {{0, 4}}},
        {"sorted by start", "x y z", {"z", "x", "y"}, {{0, 1}, {2, 3}, {4, 5}}},
        {"case folded", "Foo FOO", {"foo"}, {{0, 3}, {4, 7}}},
        {"ellipsis included", E + "go" + E, {"go"}, {{3, 5}}},
        {"multi-byte", "日本語と日本", {"日本"}, {{0, 6}, {12, 18}}},
        // "İ" (2 bytes) lower-cases to "i̇" (3 bytes): offsets after it are
        // displaced, and ones that fall inside a character or past the end are
        // dropped instead of cutting a character in two.
        {"displaced past the end", "İx", {"x"}, {}},
        {"displaced into a character", "aİb", {"i"}, {}},
        {"before the growth is exact", "xİ", {"x"}, {{0, 1}}},
        // The Kelvin sign (3 bytes) lower-cases to "k" (1 byte): the offset
        // of "x" lands inside the first sign and is dropped.
        {"displaced by shrinking", "\u212A\u212Ax", {"x"}, {}},
        // Displaced onto boundaries it is kept, even though it then marks
        // other letters: the ranges stay valid, which is what matters.
        {"displaced onto a boundary is kept", "İİabcd", {"b"}, {{7, 8}}},
        {"no terms", "abc", {}, {}},
        // The snippet is folded exactly like the terms, final sigma included.
        {"final sigma", "ΟΔΟΣ ΟΔΟΣ.", {text::to_lower("ΟΔΟΣ")}, {{0, 8}, {9, 17}}},
        {"non-ASCII letters", "Straße ÜNÏcode", {"straße", "ünï"}, {{0, 7}, {8, 13}}},
    };
    for (const auto& c : cases) {
        auto ranges = highlight_ranges(c.snippet, c.terms);
        EXPECT_EQ(ranges, c.expected) << c.name;
        for (const auto& r : ranges) {
            EXPECT_TRUE(text::is_char_boundary(c.snippet, r.first)) << c.name;
            EXPECT_TRUE(text::is_char_boundary(c.snippet, r.second)) << c.name;
        }
    }
}

TEST(HighlightRanges, CollectionIsCapped) {
    // 220 one-letter occurrences: the scan of the first term ends once more
    // than 200 are held; every later term then stops at its first occurrence.
    std::string snippet = repeat("a", 220);
    RangeWork work;
    auto ranges = highlight_ranges(snippet, std::vector<std::string>{"a", "a", "a"}, &work);
    EXPECT_EQ(work.occurrences, 201u + 1 + 1);
    EXPECT_EQ(ranges, (std::vector<ByteRange>{{0, 201}}));

    // A later term's first occurrence is still added when usable.
    snippet = repeat("a", 220) + "zq";
    ranges = highlight_ranges(snippet, std::vector<std::string>{"a", "q"});
    EXPECT_EQ(ranges, (std::vector<ByteRange>{{0, 201}, {221, 222}}));
}

TEST(CountOccurrences, StopsAfterTheCapWithoutScanningTheRest) {
    // One repeated word over 1 MB: the count ends at 1001 after looking at
    // about 5 KB, so a keystroke's cost does not grow with the note.
    std::string body = repeat("word ", 200'000);
    OccurrenceCount c = count_occurrences(body, "word");
    EXPECT_EQ(c.count, BODY_COUNT_LIMIT + 1);
    EXPECT_EQ(c.scanned_to, 1000u * 5 + 4);

    c = count_occurrences(repeat("word ", 1000), "word");
    EXPECT_EQ(c.count, 1000u);
    c = count_occurrences("wordword", "word");
    EXPECT_EQ(c.count, 2u);
    c = count_occurrences("aaaaa", "aa");
    EXPECT_EQ(c.count, 2u);
    c = count_occurrences("abc", "x");
    EXPECT_EQ(c.count, 0u);
    EXPECT_EQ(find_bytes("abc", "c", 3), std::string_view::npos);
    EXPECT_EQ(find_bytes("abc", "c", 9), std::string_view::npos);
}

TEST(FindBytes, AgreesWithAPlainSearchAcrossBlockEdges) {
    // Small alphabets make many near-misses; lengths straddle the 16-byte
    // blocks and the switch to memmem for long needles.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (int round = 0; round < 3000; ++round) {
        std::string hay, needle;
        std::size_t hay_len = next() % 90, needle_len = 1 + next() % 40;
        for (std::size_t i = 0; i < hay_len; ++i) hay.push_back("ab\xe6"[next() % 3]);
        for (std::size_t i = 0; i < needle_len; ++i) needle.push_back("ab\xe6"[next() % 3]);
        if (round % 3 == 0 && hay_len > 0) {  // plant the needle so it is found
            std::size_t at = next() % hay_len;
            hay = hay.substr(0, at) + needle + hay.substr(at);
        }
        std::size_t from = hay.empty() ? 0 : next() % (hay.size() + 2);
        std::size_t expected = from > hay.size() ? std::string_view::npos : std::string_view(hay).find(needle, from);
        ASSERT_EQ(find_bytes(hay, needle, from), expected) << "hay " << hay << " needle " << needle << " from " << from;
    }
}

// Matching in a text with A-Z folded on the fly finds exactly what a search
// of its folded copy finds, at the same offsets, counted alike: including
// the bytes next to the letters ("@[`{") and bytes from 0x80 whose low bits
// look like letters.
TEST(FindBytesFolded, AgreesWithASearchOfTheFoldedCopy) {
    uint32_t seed = 777;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    const std::string hay_bytes = "aAbBzZ@[`{\xC1\xE1";
    const std::string needle_bytes = "abz@[`{\xC1\xE1";
    auto folded = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    for (int round = 0; round < 4000; ++round) {
        std::string hay, needle;
        const std::size_t hay_len = next() % 90, needle_len = 1 + next() % 40;
        for (std::size_t i = 0; i < hay_len; ++i) hay.push_back(hay_bytes[next() % hay_bytes.size()]);
        for (std::size_t i = 0; i < needle_len; ++i) needle.push_back(needle_bytes[next() % needle_bytes.size()]);
        if (round % 3 == 0 && hay_len > 0) {  // plant the needle in mixed case so it is found
            std::string planted = needle;
            for (char& c : planted)
                if (c >= 'a' && c <= 'z' && next() % 2) c = static_cast<char>(c - 'a' + 'A');
            const std::size_t at = next() % hay_len;
            hay = hay.substr(0, at) + planted + hay.substr(at);
        }
        const std::string lower = folded(hay);
        const std::size_t from = hay.empty() ? 0 : next() % (hay.size() + 2);
        ASSERT_EQ(find_bytes_folded(hay, needle, from), find_bytes(lower, needle, from))
            << "hay " << hay << " needle " << needle << " from " << from;
        const std::size_t first = find_bytes(lower, needle);
        const OccurrenceCount want = count_occurrences_from(lower, needle, first);
        const OccurrenceCount got = count_occurrences_folded_from(hay, needle, first);
        ASSERT_EQ(got.count, want.count) << "hay " << hay << " needle " << needle;
        ASSERT_EQ(got.scanned_to, want.scanned_to) << "hay " << hay << " needle " << needle;
    }
}
