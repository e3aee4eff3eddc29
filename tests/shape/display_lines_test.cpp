// Wrapping text that may read right to left: lines are broken in reading
// order, then each is put into display order. No shaping face is registered
// in this program, so right-to-left words come out as their letters
// reversed; every character measures 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "i18n/unicode.h"
#include "shape/display_lines.h"
#include "shape/shaping.h"

namespace bw {
namespace {

float count_chars(std::string_view s) {
    float n = 0;
    for (std::size_t pos = 0; pos < s.size(); ++n) text::decode_next(s, pos);
    return n;
}

std::vector<DisplayLine> wrap(std::string_view text, bool rtl_base, float width) {
    return wrap_display_lines(text, rtl_base, width, count_chars);
}

struct Case {
    const char* name;
    const char* text;
    bool rtl_base;
    float width;
    std::vector<const char*> lines;  // logical order of each expected line
    bool right_to_left;              // of every line
};

TEST(DisplayLines, BreakInReadingOrderThenReorderEachLine) {
    const Case cases[] = {
        // Hebrew: the first line holds the first two words, the second the rest.
        {"hebrew", "אחת שתיים שלוש ארבע", false, 10, {"אחת שתיים", "שלוש ארבע"}, true},
        // Arabic and Hebrew words mixed, as in a card title.
        {"arabic and hebrew", "مرحبا שלום عالم עולם", false, 11, {"مرحبا שלום", "عالم עולם"}, true},
        // An interface text in a right-to-left language that starts with a
        // Latin word still reads right to left, on every line.
        {"rtl interface, latin first", "Markdown קבצים בתיקייה אחת", true, 15, {"Markdown קבצים", "בתיקייה אחת"}, true},
        // A left-to-right paragraph keeps its order and its left edge.
        {"latin", "one two three four", false, 8, {"one two", "three", "four"}, false},
        // Runs of spaces are one gap; a word wider than a line stands alone.
        {"long word", "אבגדהוזחטיכ  לם", false, 5, {"אבגדהוזחטיכ", "לם"}, true},
        {"no wrapping", "אחת שתיים", false, 0, {"אחת שתיים"}, true},
        // A no-break space is no break: "10 ק״ג" stays on one line, as written.
        {"no-break space", "אחת 10\u00A0ק״ג שתיים", false, 8, {"אחת", "10\u00A0ק״ג", "שתיים"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<DisplayLine> got = wrap(c.text, c.rtl_base, c.width);
        ASSERT_EQ(got.size(), c.lines.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, shape_text(c.lines[i], c.right_to_left)) << "line " << i;
            EXPECT_EQ(got[i].right_to_left, c.right_to_left) << "line " << i;
        }
    }
}

// What the reader sees: the first word of a right-to-left paragraph stands at
// the right end of the first line (its letters reversed here), the last word
// at the left end of the last line.
TEST(DisplayLines, FirstLineHoldsTheStartOfARightToLeftParagraph) {
    const std::vector<DisplayLine> lines = wrap("ראשון שני שלישי רביעי אחרון", false, 12);
    ASSERT_EQ(lines.size(), 3u);
    const std::string first = shape_text("ראשון", true), last = shape_text("אחרון", true);
    EXPECT_TRUE(lines.front().text.ends_with(first)) << lines.front().text;
    EXPECT_TRUE(lines.back().text.starts_with(last)) << lines.back().text;
}

TEST(DisplayLines, ParagraphsAndEmptyLinesKeepTheirPlaces) {
    const std::vector<DisplayLine> lines = wrap("Title\n\nשלום עולם\r\nEnd", false, 40);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "Title");
    EXPECT_FALSE(lines[0].right_to_left);
    EXPECT_EQ(lines[1].text, "");
    EXPECT_EQ(lines[2].text, shape_text("שלום עולם", true));
    EXPECT_TRUE(lines[2].right_to_left);
    EXPECT_EQ(lines[3].text, "End");
    EXPECT_FALSE(lines[3].right_to_left);
}

}  // namespace
}  // namespace bw
