// Wrapped labels in a right-to-left interface, headless: text that is not an
// interface text (an error message, a filled-in template) is set from the
// right edge, and its lines keep their order; a word too wide for its row
// (a card title) starts on the first row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "i18n/languages.h"
#include "imgui.h"
#include "shape/shaping.h"
#include "support/ui_harness.h"
#include "ui/widgets/kit.h"
#include "ui/widgets/reading_order.h"
#include "ui/widgets/rich_text.h"

namespace bw {
namespace {

struct InterfaceLanguage {
    explicit InterfaceLanguage(std::string_view code) { UI_LANGUAGE.store(*language_row_by_code(code)); }
    ~InterfaceLanguage() { UI_LANGUAGE.store(ENGLISH_ROW); }
};

TEST(WrappedLabelRtl, EachLineOfAShapedTextKeepsItsPlace) {
    InterfaceLanguage hebrew("he");
    test::UiHarness ui;
    float right = 0;
    ui.frame([&] {
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({500, 300});
        ImGui::Begin("label", nullptr, ImGuiWindowFlags_NoDecoration);
        right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
        wrapping_label("אלף בית\r\nגימל דלת\nהא", IM_COL32(0, 0, 0, 255), 14.0f);
        ImGui::End();
    });
    auto at = [&](std::string_view word) -> std::optional<test::DrawnText> {
        for (const auto& t : ui.drawn_texts())
            if (t.text == word) return t;
        return std::nullopt;
    };
    const auto a = at("אלף"), b = at("בית"), c = at("גימל"), d = at("דלת"), e = at("הא");
    ASSERT_TRUE(a && b && c && d && e) << "a line's words are not drawn one by one";
    EXPECT_FLOAT_EQ(a->pos.y, b->pos.y);
    EXPECT_FLOAT_EQ(c->pos.y, d->pos.y);
    EXPECT_LT(a->pos.y, c->pos.y) << "the first line is not above the second";
    EXPECT_LT(c->pos.y, e->pos.y) << "the second line is not above the third";
    // The text is taken as display order: each line's last word stands at the right edge.
    for (const auto& last : {b, d, e}) EXPECT_NEAR(last->pos.x + last->width, right, 1.0f) << last->text;
}

// Drawn texts of one label in a narrow window, top row first.
std::vector<test::DrawnText> drawn_narrow(test::UiHarness& ui, const std::function<void()>& label) {
    ui.frame([&] {
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({160, 400});
        ImGui::Begin("narrow", nullptr, ImGuiWindowFlags_NoDecoration);
        label();
        ImGui::End();
    });
    std::vector<test::DrawnText> texts = ui.drawn_texts();
    std::stable_sort(texts.begin(), texts.end(),
                     [](const test::DrawnText& a, const test::DrawnText& b) { return a.pos.y < b.pos.y; });
    return texts;
}

// A right-to-left word wider than a card is cut over rows from its start,
// the right end of its display form; in a title's left-to-right paragraph
// too. A row of display text without right-to-left glyphs set from the right
// edge wraps with its first words on its first row.
TEST(WrappedLabelRtl, WrappedRowsStartWithTheTextsStart) {
    const std::string word = "אבגדהוזחטיכלמנסעפצקרשת1אבגדהוזחטיכלמנסעפצקרשת2";
    test::UiHarness ui;
    for (const std::string& title : {word, "Title " + word}) {
        SCOPED_TRACE(title);
        const auto texts = drawn_narrow(ui, [&] { paragraph_label(title, Rgba{}, true, 13.0f); });
        const std::string shown = shape_text(word, true);
        // Each row's drawn texts, left to right (a digit inside the word is
        // a piece of its own).
        std::vector<std::string> pieces;
        std::vector<test::DrawnText> row;
        auto flush = [&] {
            std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.pos.x < b.pos.x; });
            std::string joined;
            for (const auto& t : row) joined += t.text;
            if (joined.size() > 4 && shown.find(joined) != std::string::npos) pieces.push_back(joined);
            row.clear();
        };
        for (const auto& t : texts) {
            if (!row.empty() && std::fabs(row.back().pos.y - t.pos.y) > 1.0f) flush();
            row.push_back(t);
        }
        flush();
        ASSERT_GE(pieces.size(), 2u) << "the word is not cut";
        EXPECT_TRUE(shown.ends_with(pieces.front())) << "the first row holds the word's end";
        EXPECT_TRUE(shown.starts_with(pieces.back())) << "the last row holds the word's start";
    }
    const auto texts = drawn_narrow(ui, [] {
        right_aligned_row("alpha bravo charlie delta echo foxtrot golf", flow_style(FontFamily::Proportional, 14.0f, 0));
    });
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts.front().text.substr(0, 5), "alpha") << "the row's end is drawn above its start";
    EXPECT_EQ(texts.back().text.substr(texts.back().text.size() - 4), "golf");
}

// A left-to-right line without spaces is not always one right-to-left word:
// Chinese and Japanese sentences have no spaces, paths none either. When it
// fits, its drawn pieces read left to right as its display form.
TEST(WrappedLabelRtl, ALineWithoutSpacesHoldingAHebrewNameKeepsItsOrder) {
    const char* texts[] = {
        "ノート「שלום」を削除します",
        "删除笔记《עולם》吗",
        "notes/שלום/todo.md",
    };
    test::UiHarness ui;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ui.frame([&] {
            ImGui::SetNextWindowPos({0, 0});
            ImGui::SetNextWindowSize({600, 300});
            ImGui::Begin("wide", nullptr, ImGuiWindowFlags_NoDecoration);
            reading_order_label(text, false, IM_COL32(0, 0, 0, 255), 14.0f);
            ImGui::End();
        });
        std::vector<test::DrawnText> row = ui.drawn_texts();
        ASSERT_FALSE(row.empty());
        for (const auto& t : row) ASSERT_LT(std::fabs(t.pos.y - row.front().pos.y), 7.0f) << "wraps: " << t.text;
        std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.pos.x < b.pos.x; });
        std::string drawn;
        for (const auto& t : row) drawn += t.text;
        EXPECT_EQ(drawn, shape_text(text, false));
    }
}

}  // namespace
}  // namespace bw
