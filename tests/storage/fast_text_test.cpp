// The fast UTF-8 check and lower-casing agree with the shared Unicode helpers.
#include <gtest/gtest.h>

#include <random>

#include "i18n/unicode.h"
#include "storage/fast_text.h"

namespace bw {
namespace {

TEST(FastText, LowerMatchesFullMapping) {
    const char* cases[] = {
        "", "Plain ASCII Text 123", "日本語のテキストＡＢＣ", "İstanbul", "ΟΔΟΣ ΟΔΟΣ.", "ΣΑΣ aΣb", "Straße ẞ",
        "ÀÉÎÕÜ àéîõü", "Ǆ ǅ ǆ", "𐐀𐐁 Deseret", "Kelvin \u212A", "mixed 漢字 ΑΒΓ Ω end", "bad \xFF byte", "\xE3\x81",
        "tab\tand\nnew lines\r\n",
    };
    for (const char* c : cases) EXPECT_EQ(storage_detail::fast_lower(c), text::to_lower(c)) << c;
}

// A text whose lower case differs from it only in A-Z keeps no lower-case
// copy; the decision must never be "yes" for a text whose other characters
// change (or that is not valid UTF-8), or matching would miss them.
TEST(FastText, AsciiFoldIsChosenOnlyWhereItGivesTheFullLowerCase) {
    const struct {
        const char* text;
        bool folds;
    } cases[] = {
        {"", true}, {"Plain ASCII Text 123 @[`{", true}, {"日本語のテキスト ABC", true}, {"한국어 Text", true},
        {"straße ß", true}, {"already lower é ü", true}, {"tab\tand\nNEW lines\r\n", true},
        {"Straße ẞ", false}, {"İstanbul", false}, {"ΟΔΟΣ", false}, {"École", false}, {"ＡＢＣ fullwidth", false},
        {"Kelvin \u212A", false}, {"𐐀 Deseret", false}, {"bad \xFF byte", false}, {"cut \xE3\x81", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(storage_detail::lowers_by_ascii_fold(c.text), c.folds) << c.text;
        if (c.folds) EXPECT_EQ(storage_detail::ascii_folded(c.text), text::to_lower(c.text)) << c.text;
    }
}

TEST(FastText, ValidityMatchesOnRandomBytes) {
    std::mt19937 rng(7);
    const std::string pieces[] = {"a", "Z", "é", "あ", "😀", "\x80", "\xC0\xAF", "\xE0\x80\x80", "\xED\xA0\x80",
                                  "\xF4\x90\x80\x80", "\xF0\x9F", "\xC3", "abcdefgh", "Σ", "ẞ", "İ"};
    for (int round = 0; round < 2000; ++round) {
        std::string s;
        for (int k = 0, n = static_cast<int>(rng() % 12); k < n; ++k) s += pieces[rng() % std::size(pieces)];
        ASSERT_EQ(storage_detail::fast_valid_utf8(s), text::is_valid_utf8(s)) << s;
        ASSERT_EQ(storage_detail::fast_lower(s), text::to_lower(s)) << s;
        auto checked = storage_detail::fast_lower_valid(s);
        ASSERT_EQ(checked.has_value(), text::is_valid_utf8(s)) << s;
        if (checked) {
            ASSERT_EQ(*checked, text::to_lower(s)) << s;
        }
    }
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

TEST(FastText, CaselessBlocksHaveNoLowerCase) {
    // fast_lower copies these blocks without asking the Unicode data.
    for (char32_t c = 0x3000; c <= 0x9FFF; ++c) {
        std::string s;
        text::append_utf8(s, c);
        ASSERT_EQ(text::to_lower(s), s) << static_cast<uint32_t>(c);
    }
    for (char32_t c = 0xAC00; c <= 0xD7A3; ++c) {
        std::string s;
        text::append_utf8(s, c);
        ASSERT_EQ(text::to_lower(s), s) << static_cast<uint32_t>(c);
    }
}

}  // namespace
}  // namespace bw
