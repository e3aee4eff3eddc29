/*
 * Checks the UTF-8 helpers against literal inputs: lossy decoding, removal of direction marks,
 * splitting at spaces, conversion between character and byte offsets, case mapping and character
 * classes. Most tests run a small table through one function and print the input when a row fails.
 * They share no state, so their order does not matter.
 */
#include "i18n/unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace bw::text;

TEST(Utf8Lossy, ReplacesOnlyInvalidBytes) {
    // The members own their bytes, and the NUL row passes its length of 3, because a plain literal
    // would end at the NUL.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"abc", "abc"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},  // NUL survives
        {"\xff", "\xEF\xBF\xBD"},
        {"\xC3", "\xEF\xBF\xBD"},                        // truncated lead byte
        {"\xE3\x81z", "\xEF\xBF\xBD\xEF\xBF\xBDz"},      // broken sequence keeps the next char
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},        // overlong
        {"日本\xF0\x9F\x98\x80", "日本\xF0\x9F\x98\x80"},
    };
    // Here each rejected byte gives its own U+FFFD: ED A0 80 becomes three of them, and E3 81
    // before z becomes two.
    for (const auto& c : cases) {
        EXPECT_EQ(decode_utf8_lossy(c.in), c.out) << c.in;
        EXPECT_TRUE(is_valid_utf8(decode_utf8_lossy(c.in)));
    }
    EXPECT_FALSE(is_valid_utf8("\xff"));
    EXPECT_TRUE(is_valid_utf8("\xEF\xBF\xBD"));
}

// Names made from typed text lose their invisible direction marks and come
// out as valid UTF-8, whatever bytes went in.
TEST(WithoutBidiControls, DropsTheMarksAndReplacesInvalidBytes) {
    // Only the marks go: the Hebrew letters of the last row stay. E9 opens a three-byte sequence,
    // but the mark's first byte cannot continue it, so E9 alone is replaced.
    const std::pair<std::string, std::string> cases[] = {
        {"\u202Eevil\u202C.md", "evil.md"},
        {"a\u200Fb\u2066c\u2069\u061C", "abc"},
        {"\u200B", ""},
        {"caf\xe9\u200E", "caf\xEF\xBF\xBD"},
        {"\u05E9\u05DC\u05D5\u05DD", "\u05E9\u05DC\u05D5\u05DD"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(without_bidi_controls(in), out) << in;
        EXPECT_TRUE(is_valid_utf8(without_bidi_controls(in)));
    }
}

TEST(SpaceSeparatedWords, RunsOfSpacesGiveNoEmptyWords) {
    // Only U+0020 separates words, so the tab stays inside "a\tb".
    const std::pair<std::string_view, std::vector<std::string_view>> cases[] = {
        {"", {}}, {"   ", {}}, {"one", {"one"}}, {" one  two ", {"one", "two"}}, {"a\tb c", {"a\tb", "c"}},
    };
    for (const auto& [in, words] : cases) EXPECT_EQ(space_separated_words(in), words) << "[" << in << "]";
}

TEST(CharIndex, ConvertsAcrossMultiByteCharacters) {
    std::string s = "aé日😀b";  // 1 + 2 + 3 + 4 + 1 bytes
    EXPECT_EQ(char_count(s), 5u);
    // Index 5 is the end of the text, byte 11, and index 6 is clamped to it.
    const std::size_t bytes[] = {0, 1, 3, 6, 10, 11, 11};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(char_to_byte(s, i), bytes[i]) << i;
    EXPECT_EQ(byte_to_char(s, 6), 3u);
    EXPECT_EQ(byte_to_char(s, 100), 5u);
    EXPECT_FALSE(is_char_boundary(s, 2));
    EXPECT_TRUE(is_char_boundary(s, 3));
}

TEST(CaseMapping, UsesFullUnicodeMappings) {
    EXPECT_EQ(to_lower("HeLLo"), "hello");
    EXPECT_EQ(to_lower("İ"), "i\xCC\x87");  // one char becomes two
    EXPECT_EQ(to_lower("ΣΑΣ"), "σας");       // final sigma
    EXPECT_EQ(to_lower("ÄÖÜ日本"), "äöü日本");
    // The lowered text can be longer than its source, so offsets do not carry over.
    EXPECT_EQ(lower_char(U'İ').size(), 2u);
    EXPECT_EQ(to_upper("straße"), "STRASSE");
}

TEST(CharacterProperties, ClassifyScripts) {
    EXPECT_TRUE(is_cjk(U'日'));
    EXPECT_TRUE(is_cjk(U'あ'));
    EXPECT_TRUE(is_cjk(U'。'));
    EXPECT_FALSE(is_cjk(U'a'));
    EXPECT_TRUE(is_whitespace(U'\u3000'));
    EXPECT_TRUE(is_alphanumeric(U'é'));
    EXPECT_FALSE(is_alphanumeric(U'-'));
}
