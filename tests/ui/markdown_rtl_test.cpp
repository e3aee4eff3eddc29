// Right-to-left list items and quotes in the viewer, headless: the mark, the
// nesting indent and the quote's margin are at the right, next to the text;
// left-to-right items keep theirs at the left. Wrapped paragraphs that mix
// directions keep their reading order from row to row.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "i18n/unicode.h"
#include "imgui.h"
#include "markdown/block_parser.h"
#include "shape/shaping.h"
#include "support/ui_harness.h"
#include "theme/palette.h"
#include "ui/markdown/markdown_render.h"

namespace bw {
namespace {

constexpr float SIZE = 16.5f;

class MarkdownRtlList : public ::testing::Test {
protected:
    void show(const std::string& text) {
        doc = parse_markdown(text);
        ui.frame([this] {
            ImGui::SetNextWindowPos({0, 0});
            ImGui::SetNextWindowSize({window_width, 880});
            ImGui::Begin("viewer", nullptr, ImGuiWindowFlags_NoDecoration);
            right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
            left = ImGui::GetCursorScreenPos().x;
            for (const Block& b : doc) render_block(b, palette, callbacks, SIZE, 15.5f);
            ImGui::End();
        });
    }
    // The drawn texts of the row at `y` (within half a line).
    std::vector<test::DrawnText> row_at(float y) const {
        std::vector<test::DrawnText> out;
        for (const auto& t : ui.drawn_texts())
            if (std::fabs(t.pos.y - y) < SIZE * 0.5f) out.push_back(t);
        return out;
    }
    std::optional<test::DrawnText> text(std::string_view s) const {
        for (const auto& t : ui.drawn_texts())
            if (t.text == s) return t;
        return std::nullopt;
    }
    // The left and right ends of the words drawn on the row of `word`,
    // leaving out `except`.
    std::pair<float, float> words_span(const test::DrawnText& word, std::string_view except = {}) const {
        float lo = 1e9f, hi = -1e9f;
        for (const auto& t : row_at(word.pos.y)) {
            if (t.text == except) continue;
            lo = std::min(lo, t.pos.x);
            hi = std::max(hi, t.pos.x + t.width);
        }
        return {lo, hi};
    }

    test::UiHarness ui;
    Palette palette = theme_palette(Theme::KeepLight);
    std::vector<Block> doc;
    float window_width = 700;
    float left = 0, right = 0;
    std::vector<std::tuple<std::string, bool, std::uint32_t>> toggles;
    MarkdownCallbacks callbacks{
        [this](std::string_view text, bool done, std::uint32_t line) { toggles.emplace_back(text, done, line); },
        [](std::string_view) {}};
};

TEST_F(MarkdownRtlList, NumbersStandRightOfTheirTextAndLeftToRightItemsStayLeft) {
    show("1. ראשון בתור\n2. שני בתור\n\n1. first in line\n");
    // Read right to left, the number comes first and its dot faces the text,
    // as "1." does in a left-to-right list; "1." here would put the digit
    // against the first word.
    for (const char* mark : {".1", ".2"}) {
        SCOPED_TRACE(mark);
        const auto number = text(mark);
        ASSERT_TRUE(number);
        const auto [lo, hi] = words_span(*number, mark);
        EXPECT_GE(number->pos.x, hi + 1.0f) << "the number is not right of its text";
        EXPECT_LE(number->pos.x - hi, 4.0f) << "the number stands away from its text";
        EXPECT_NEAR(number->pos.x + number->width, right - 6.0f, 1.0f) << "indented 6 points from the right edge";
    }
    // The left-to-right list: its number at the left edge, its text after it.
    std::optional<test::DrawnText> ltr_number;
    for (const auto& t : ui.drawn_texts())
        if (t.text == "1." && t.pos.x < 100.0f) ltr_number = t;
    ASSERT_TRUE(ltr_number) << "the left-to-right number moved";
    EXPECT_NEAR(ltr_number->pos.x, left + 6.0f, 1.0f);
    const auto line = text("first in line");
    ASSERT_TRUE(line);
    EXPECT_GT(line->pos.x, ltr_number->pos.x);
}

TEST_F(MarkdownRtlList, TaskBoxAtTheRightStillToggles) {
    show("- [ ] לקנות חלב\n");
    const auto box = ui.find_item("##bw-task-לקנות חלב");
    ASSERT_TRUE(box);
    ASSERT_FALSE(ui.drawn_texts().empty());
    float words_right = -1e9f;
    for (const auto& t : ui.drawn_texts()) words_right = std::max(words_right, t.pos.x + t.width);
    EXPECT_GE(box->rect.min.x, words_right) << "the box is not right of its text";
    EXPECT_NEAR(box->rect.max.x, right - 6.0f, 1.0f);
    ui.click_at(box->rect.center());
    ASSERT_EQ(toggles.size(), 1u);
    EXPECT_EQ(toggles[0], std::make_tuple(std::string("לקנות חלב"), true, 0u));
}

// Bullets leave room for the mark at the right, one more indent step per level.
TEST_F(MarkdownRtlList, BulletsAndNestingIndentFromTheRight) {
    show("- חיצוני\n  - פנימי\n");
    const float mark = 6 + 0.42f * SIZE + 2;  // the bullet's room and the gap before the text
    std::vector<float> ends;
    for (const auto& t : ui.drawn_texts()) ends.push_back(t.pos.x + t.width);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_NEAR(ends[0], right - 6.0f - mark, 1.0f);
    EXPECT_NEAR(ends[1], right - 6.0f - 18.0f - mark, 1.0f);
}

TEST_F(MarkdownRtlList, RightToLeftQuoteHasItsMarginAtTheRight) {
    show("> ציטוט קצר\n\n> a short quote\n");
    std::vector<test::DrawnText> texts = ui.drawn_texts();
    ASSERT_GE(texts.size(), 3u);
    float rtl_right = -1e9f;
    for (const auto& t : texts)
        if (t.text != "a short quote") rtl_right = std::max(rtl_right, t.pos.x + t.width);
    EXPECT_NEAR(rtl_right, right - 12.0f, 1.0f);
    const auto ltr = text("a short quote");
    ASSERT_TRUE(ltr);
    EXPECT_NEAR(ltr->pos.x, left + 12.0f, 1.0f);
}


// Paragraphs that wrap over several rows in a narrow viewer, read back word
// by word from the drawn texts: a word is never on an earlier row than the
// one before it, and on one row, neighbouring words of one direction stand
// in that direction's order. (A phrase against the paragraph's direction
// used to be ordered whole before the lines were broken: its end came first.)
TEST_F(MarkdownRtlList, WrappedPhrasesKeepTheirReadingOrderFromRowToRow) {
    const char* paragraphs[] = {
        // An English phrase over three rows of an Arabic paragraph.
        "هذه جملة عربية قصيرة ثم one two three four five six seven eight nine ten eleven twelve thirteen بعدها "
        "نكمل بالعربية",
        // An Arabic phrase over rows of an English one.
        "Start of this sentence then هذه جملة عربية طويلة جدا تمتد على أكثر من سطر واحد في العارض الضيق and a "
        "final end.",
        // Hebrew with bold and a link inside, in an English paragraph.
        "Some words at the start **מילים מודגשות כאן** and [קישור אל האתר](https://example.com) with more text "
        "to wrap onto another row here",
    };
    window_width = 300;
    for (const char* paragraph : paragraphs) {
        SCOPED_TRACE(paragraph);
        show(paragraph);
        std::vector<std::string> words;
        for (const std::string_view word : text::space_separated_words(paragraph)) {
            std::string w(word);
            std::erase_if(w, [](char c) { return c == '*' || c == '[' || c == ']'; });
            if (const std::size_t paren = w.find("](", 0); paren != std::string::npos) w.resize(paren);
            if (const std::size_t paren = w.find("(https"); paren != std::string::npos) w.resize(paren);
            words.push_back(w);
        }
        std::map<std::string, std::size_t> index_of;
        for (std::size_t i = 0; i < words.size(); ++i) {
            index_of[words[i]] = i;
            index_of[shape_text(words[i], false)] = i;
        }
        struct Place {
            float y = -1, x = 0;
        };
        std::vector<Place> at(words.size());
        for (const auto& t : ui.drawn_texts()) {
            // Words drawn together (a left-to-right stretch) read left to right.
            const std::vector<std::string_view> tokens = text::space_separated_words(t.text);
            for (std::size_t k = 0; k < tokens.size(); ++k)
                if (auto it = index_of.find(std::string(tokens[k])); it != index_of.end())
                    at[it->second] = {t.pos.y, t.pos.x + static_cast<float>(k)};
        }
        std::map<float, int> rows;
        for (std::size_t i = 0; i < words.size(); ++i) {
            ASSERT_GE(at[i].y, 0.0f) << "\"" << words[i] << "\" is not drawn as a word";
            rows[at[i].y] = 1;
        }
        EXPECT_GE(rows.size(), 3u) << "the paragraph does not wrap";
        for (std::size_t i = 0; i + 1 < words.size(); ++i) {
            const bool rtl = starts_right_to_left(words[i]), next_rtl = starts_right_to_left(words[i + 1]);
            EXPECT_LE(at[i].y, at[i + 1].y) << "\"" << words[i + 1] << "\" is on a row above \"" << words[i] << "\"";
            if (at[i].y != at[i + 1].y || rtl != next_rtl) continue;
            if (rtl) {
                EXPECT_GT(at[i].x, at[i + 1].x) << "\"" << words[i + 1] << "\" is right of \"" << words[i] << "\"";
            } else {
                EXPECT_LT(at[i].x, at[i + 1].x) << "\"" << words[i + 1] << "\" is left of \"" << words[i] << "\"";
            }
        }
    }
}

// A word wider than the viewer is cut over rows; its first row holds its
// start: the right end of a right-to-left word's display form, the left end
// of a left-to-right one.
TEST_F(MarkdownRtlList, AWordWiderThanTheViewerStartsOnItsFirstRow) {
    const std::string hebrew = "אבגדהוזחטיכלמנסעפצקרשת1אבגדהוזחטיכלמנסעפצקרשת2אבגדהוזחטיכלמנסעפצקרשת3";
    const std::string latin = "abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz0123456789";
    struct Case {
        std::string paragraph, word;
    };
    const Case cases[] = {
        {hebrew, hebrew},                        // a right-to-left paragraph
        {"Before " + hebrew + " after", hebrew}, // inside a left-to-right one
        {"שלום " + latin + " עולם", latin},       // an English word in a right-to-left paragraph
    };
    window_width = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paragraph);
        show(c.paragraph);
        const std::string shown = needs_shaping(c.word) ? shape_text(c.word, false) : c.word;
        std::optional<test::DrawnText> top;
        int pieces = 0;
        for (const auto& t : ui.drawn_texts()) {
            if (t.text.size() < 4 || shown.find(t.text) == std::string::npos) continue;
            ++pieces;
            if (!top || t.pos.y < top->pos.y) top = t;
        }
        ASSERT_GE(pieces, 2) << "the word is not cut";
        if (starts_right_to_left(c.word)) {
            EXPECT_TRUE(shown.ends_with(top->text)) << "the first row holds the word's end";
        } else {
            EXPECT_TRUE(shown.starts_with(top->text)) << "the first row holds the word's end";
        }
    }
}

// White space and punctuation at the edges of a right-to-left phrase in a
// left-to-right line stay on their side: the space after a code span before
// the Arabic words that follow it, brackets and a full stop around a Hebrew
// phrase.
TEST_F(MarkdownRtlList, SpaceAndPunctuationStayAtTheEdgesOfAPhrase) {
    show("- `code` في بداية العنصر\n");
    const auto code = text("code");
    ASSERT_TRUE(code);
    float words_left = 1e9f;
    for (const auto& t : row_at(code->pos.y))
        if (t.text != "code" && has_rtl_glyphs(t.text)) words_left = std::min(words_left, t.pos.x);
    EXPECT_GE(words_left - (code->pos.x + code->width), 3.0f) << "no space between the code and the words after it";

    show("see (שלום עולם). ok\n");
    float lo = 1e9f, hi = -1e9f;
    std::optional<test::DrawnText> open, close;
    for (const auto& t : ui.drawn_texts()) {
        if (has_rtl_glyphs(t.text)) {
            lo = std::min(lo, t.pos.x);
            hi = std::max(hi, t.pos.x + t.width);
        }
        if (t.text.find('(') != std::string::npos) open = t;
        if (t.text.find(')') != std::string::npos) close = t;
    }
    ASSERT_TRUE(open && close);
    EXPECT_LE(open->pos.x + open->width, lo + 0.5f) << "\"(\" is not left of the phrase";
    EXPECT_GE(close->pos.x, hi - 0.5f) << "\")\" is not right of the phrase";
    EXPECT_NE(close->text.find("ok"), std::string::npos) << "the full stop left the words after it";
}

// A left-to-right line that fits on one row is drawn as the bidi algorithm
// orders it: its drawn texts, left to right, spell the display form of the
// whole line. Right-to-left words that hold a break opportunity (a hyphen,
// CJK or an emoji right after the letters) or that change style inside
// must not come apart and swap their pieces.
TEST_F(MarkdownRtlList, AOneRowLineReadsAsTheBidiAlgorithmOrdersIt) {
    struct Case {
        const char* markdown;
        const char* plain;
    };
    const Case cases[] = {
        {"Fly with אל-על today", "Fly with אל-על today"},
        {"Read אל/על now", "Read אל/על now"},
        {"Text العربية中文 end", "Text العربية中文 end"},
        {"Say שלום😀 there", "Say שלום😀 there"},
        {"See (שלום). ok", "See (שלום). ok"},
        {"Item שלום123 here", "Item שלום123 here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markdown);
        show(std::string(c.markdown) + "\n");
        std::vector<test::DrawnText> row = ui.drawn_texts();
        ASSERT_FALSE(row.empty());
        for (const auto& t : row) ASSERT_LT(std::fabs(t.pos.y - row.front().pos.y), SIZE * 0.5f) << "wraps: " << t.text;
        std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.pos.x < b.pos.x; });
        std::string drawn;
        for (const auto& t : row) drawn += t.text;
        std::string expected = shape_text(c.plain, false);
        std::erase(drawn, ' ');
        std::erase(expected, ' ');
        EXPECT_EQ(drawn, expected);
    }
}

// In a right-to-left paragraph a neutral word between two English words
// ("Ctrl + S", "A - B", "x = 1") belongs to the English phrase: the phrase
// reads left to right as a whole, the neutral word in its middle.
TEST_F(MarkdownRtlList, ANeutralWordInsideAnEnglishPhraseKeepsThePhraseInOrder) {
    struct Case {
        const char* paragraph;
        const char *first, *middle, *last;
    };
    const Case cases[] = {
        {"اضغط Ctrl + S للحفظ", "Ctrl", "+", "S"},
        {"ראו את Alpha - Beta כאן", "Alpha", "-", "Beta"},
        {"القيمة x = 1 هنا", "x", "=", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paragraph);
        show(std::string(c.paragraph) + "\n");
        const auto first = text(c.first), middle = text(c.middle), last = text(c.last);
        ASSERT_TRUE(first && middle && last) << "not drawn word by word";
        EXPECT_LT(first->pos.x, middle->pos.x) << c.first << " is not left of " << c.middle;
        EXPECT_LT(middle->pos.x, last->pos.x) << c.middle << " is not left of " << c.last;
    }
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// The drawn texts of the one row the paragraph takes, left to right.
std::vector<test::DrawnText> one_row(const test::UiHarness& ui) {
    std::vector<test::DrawnText> row = ui.drawn_texts();
    std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.pos.x < b.pos.x; });
    return row;
}

// Where `piece` is drawn (the left end of the first drawn text holding it).
float x_of(const std::vector<test::DrawnText>& row, std::string_view piece) {
    for (const auto& t : row)
        if (t.text.find(piece) != std::string::npos) return t.pos.x;
    ADD_FAILURE() << "\"" << piece << "\" is not drawn";
    return -1;
}

// A full stop after an English phrase or a number at the end of a
// right-to-left line stands at the far left, as the bidi algorithm puts it;
// numbers in Arabic text follow its Arabic-number rules ("%50",
// "01-05-2026"), as cards and search results draw them. Each row, left to
// right, spells the line's display form, and each listed piece stands left
// of the next.
TEST_F(MarkdownRtlList, FullStopsAndNumbersInRightToLeftLinesStandWhereTheBidiAlgorithmPutsThem) {
    struct Case {
        const char* markdown;
        std::vector<const char*> left_to_right;  // drawn pieces, in order from the left
    };
    const Case cases[] = {
        {"قرأت كتاب Harry Potter.", {".", "Harry", "Potter"}},
        {"קראתי את Harry Potter.", {".", "Harry", "Potter"}},
        {"قرأت كتاب **Harry Potter**.", {".", "Harry", "Potter"}},
        {"ورقم 3.14.", {".", "3.14"}},
        {"והמספר 3.14.", {".", "3.14"}},
        {"نسبة 50%", {"%", "50"}},
        {"التاريخ 2026-05-01 اليوم.", {".", "01", "05", "2026"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markdown);
        show(std::string(c.markdown) + "\n");
        const std::vector<test::DrawnText> row = one_row(ui);
        ASSERT_FALSE(row.empty());
        for (const auto& t : row) ASSERT_LT(std::fabs(t.pos.y - row.front().pos.y), SIZE * 0.5f) << "wraps: " << t.text;
        std::string drawn;
        for (const auto& t : row) drawn += t.text;
        std::string plain = c.markdown;
        std::erase(plain, '*');
        std::string expected = shape_text(plain, false);
        std::erase(drawn, ' ');
        std::erase(expected, ' ');
        EXPECT_EQ(drawn, expected);
        // The full stop at the far left; the pieces in their order.
        float last = -1;
        for (const char* piece : c.left_to_right) {
            std::vector<test::DrawnText> rest;
            for (const auto& t : row)
                if (t.pos.x > last) rest.push_back(t);
            const float x = x_of(rest, piece);
            EXPECT_GT(x, last) << piece;
            last = x;
        }
        if (std::string_view(c.left_to_right.front()) == ".") EXPECT_EQ(row.front().text.front(), '.');
        // The row ends at the right edge.
        EXPECT_NEAR(row.back().pos.x + row.back().width, right, 1.0f);
    }
}

// Words and phrases in a right-to-left line: an English phrase with a
// hyphen in it reads left to right as a whole ("end - ok"), and a code span
// joins the English words next to it.
TEST_F(MarkdownRtlList, LeftToRightRunsKeepTheirOrderInsideARightToLeftLine) {
    show("שלום New York `a b` עולם - end - ok\n");
    const std::vector<test::DrawnText> row = one_row(ui);
    const float end = x_of(row, "end"), ok = x_of(row, "ok"), york = x_of(row, "York"), news = x_of(row, "New"),
                code = x_of(row, "a b");
    EXPECT_LT(end, ok);
    EXPECT_LT(news, york);
    EXPECT_LT(york, code);
    EXPECT_LT(ok, news);  // "end - ok" is read last: it stands at the left
    std::string drawn;
    for (const auto& t : row) drawn += t.text;
    std::string expected = shape_text("שלום New York a b עולם - end - ok", false);
    std::erase(drawn, ' ');
    std::erase(expected, ' ');
    EXPECT_EQ(drawn, expected);
}

}  // namespace
}  // namespace bw
