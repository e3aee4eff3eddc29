#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_model_fixtures.h"
#include "i18n/unicode.h"
#include "ui/widgets/soft_wrap.h"
#include "ui/widgets/text_units.h"

namespace bw {
namespace {

using testing_support::fake_measure;

std::vector<std::string> wrap_lines(const std::string& text, float width) {
    std::vector<LineStart> starts;
    soft_wrap(text, width, fake_measure(), starts);
    std::vector<std::string> lines;
    std::uint32_t from = 0;
    for (const LineStart& s : starts) {
        lines.push_back(text.substr(from, s.byte - from));
        from = s.byte;
    }
    lines.push_back(text.substr(from));
    return lines;
}

TEST(SoftWrap, BreaksWhereTextAllows) {
    struct Case {
        std::string text;
        float width;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"hello world foo", 100, {"hello world foo"}},
        {"hello world foo", 11, {"hello world ", "foo"}},
        {"hello world foo", 8, {"hello ", "world ", "foo"}},
        {"hello   world", 7, {"hello   ", "world"}},          // spaces hang past the edge
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},            // a word longer than the line
        {"日本語の文章です", 6, {"日本語", "の文章", "です"}},      // between CJK characters
        {"これは。テスト", 6, {"これ", "は。テ", "スト"}},          // no line starts with 。
        {"「引用」です", 4, {"「引", "用」", "です"}},              // no line ends with 「
        {"abc 日本語", 7, {"abc 日", "本語"}},
        {"e\xCC\x81" "e\xCC\x81" "e\xCC\x81", 2, {"e\xCC\x81" "e\xCC\x81", "e\xCC\x81"}},  // marks stay with their base
        {"ab👍🏽cd", 3, {"ab", "👍🏽c", "d"}},
        {"ab🇯🇵cd", 3, {"ab", "🇯🇵", "cd"}},                       // a flag is two regional indicators
        {"", 5, {""}},
        {"x", 0, {"x"}},                                       // zero width: one character per line at least
        {"ab   \r", 3, {"ab   \r"}},                           // a CR after hanging spaces starts no line
    };
    for (const Case& c : cases) EXPECT_EQ(wrap_lines(c.text, c.width), c.lines) << c.text << " @" << c.width;
}

// A single unbroken word of 10,000 characters at several widths: every line
// but the last is full, and the offsets agree in bytes and characters.
TEST(SoftWrap, LongWordBreaksAtCharacterBoundaries) {
    std::string word;
    for (int i = 0; i < 10000; ++i) word += (i % 7 == 3) ? "é" : "a";
    std::u32string chars = text::to_u32(word);
    for (float width : {1.0f, 7.0f, 80.0f, 333.0f, 20000.0f}) {
        std::vector<LineStart> starts;
        soft_wrap(word, width, fake_measure(), starts);
        std::size_t expected = static_cast<std::size_t>((10000 + width - 1) / width) - 1;
        EXPECT_EQ(starts.size(), expected) << width;
        std::uint32_t prev = 0;
        for (const LineStart& s : starts) {
            EXPECT_EQ(s.chr - prev, static_cast<std::uint32_t>(width));
            EXPECT_EQ(text::char_count(std::string_view(word).substr(0, s.byte)), s.chr);
            EXPECT_TRUE(text::is_char_boundary(word, s.byte));
            prev = s.chr;
        }
    }
}

// Mixed Japanese and English text at many widths: no line is wider than the
// width unless it holds a single cluster, and no line starts with a mark.
TEST(SoftWrap, LinesFitAndNeverSplitACluster) {
    const std::string text =
        "BrindleWick は Markdown のノートを編集します。Soft wrapping keeps long lines readable, "
        "and e\xCC\x81t\xC3\xA9 👩‍💻 works too. 長い段落でも折り返しは文字の途中では起こりません。";
    std::u32string chars = text::to_u32(text);
    for (float width = 2; width <= 60; width += 1) {
        std::vector<LineStart> starts;
        soft_wrap(text, width, fake_measure(), starts);
        std::vector<std::size_t> bounds{0};
        for (const LineStart& s : starts) bounds.push_back(s.chr);
        bounds.push_back(chars.size());
        for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
            ASSERT_LT(bounds[i], bounds[i + 1]);
            ASSERT_FALSE(is_cluster_extender(chars[bounds[i]])) << "width " << width;
            float w = 0;
            std::size_t content_end = bounds[i + 1];
            while (content_end > bounds[i] && chars[content_end - 1] == U' ') --content_end;  // hanging spaces
            for (std::size_t k = bounds[i]; k < content_end; ++k) w += testing_support::fake_advance(nullptr, chars[k]);
            bool single_cluster = next_cluster_boundary(chars, bounds[i]) >= content_end;
            ASSERT_TRUE(w <= width || single_cluster) << "width " << width << " line " << i;
        }
    }
}

TEST(TextUnits, ClustersAndWords) {
    std::u32string s = U"ae\u0301👍🏽x👩\u200D💻";
    EXPECT_EQ(next_cluster_boundary(s, 0), 1u);
    EXPECT_EQ(next_cluster_boundary(s, 1), 3u);   // e + combining acute
    EXPECT_EQ(next_cluster_boundary(s, 3), 5u);   // thumbs up + skin tone
    EXPECT_EQ(next_cluster_boundary(s, 6), 9u);   // ZWJ sequence
    EXPECT_EQ(prev_cluster_boundary(s, 9), 6u);
    EXPECT_EQ(prev_cluster_boundary(s, 5), 3u);
    EXPECT_EQ(prev_cluster_boundary(s, 3), 1u);
    EXPECT_EQ(snap_to_cluster(s, 2), 1u);

    // Regional indicators pair up from the start of their run: 🇯🇵 then 🇺🇸.
    std::u32string flags = U"a🇯🇵🇺🇸b";
    EXPECT_EQ(next_cluster_boundary(flags, 1), 3u);
    EXPECT_EQ(next_cluster_boundary(flags, 3), 5u);
    EXPECT_EQ(prev_cluster_boundary(flags, 5), 3u);
    EXPECT_EQ(prev_cluster_boundary(flags, 3), 1u);
    EXPECT_EQ(snap_to_cluster(flags, 4), 3u);
    EXPECT_EQ(snap_to_cluster(flags, 3), 3u);

    struct Case {
        std::u32string text;
        std::size_t from, right, left;
    };
    const Case cases[] = {
        {U"hello world", 0, 6, 0},
        {U"hello world", 8, 11, 6},
        {U"hello, world", 5, 7, 0},     // punctuation is its own stop
        {U"日本語のテキスト", 0, 3, 0},   // script changes split CJK words
        {U"日本語のテキスト", 8, 8, 4},
        {U"  x", 0, 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(word_right(c.text, c.from), c.right) << text::to_utf8(c.text) << " from " << c.from;
        EXPECT_EQ(word_left(c.text, c.from), c.left) << text::to_utf8(c.text) << " from " << c.from;
    }
    EXPECT_EQ(word_at(U"say hello there", 6), (std::pair<std::size_t, std::size_t>{4, 9}));
    EXPECT_EQ(word_at(U"say hello there", 15), (std::pair<std::size_t, std::size_t>{10, 15}));
    EXPECT_EQ(word_at(U"漢字とかな", 1), (std::pair<std::size_t, std::size_t>{0, 2}));
}

}  // namespace
}  // namespace bw
