// Right-to-left list items and quotes in the viewer, headless: the mark, the
// nesting indent and the quote's margin are at the right, next to the text;
// left-to-right items keep theirs at the left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "imgui.h"
#include "markdown/block_parser.h"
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
            ImGui::SetNextWindowSize({700, 880});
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

}  // namespace
}  // namespace bw
