// Wrapped labels in a right-to-left interface, headless: text that is not an
// interface text (an error message, a filled-in template) is set from the
// right edge, and its lines keep their order.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "i18n/languages.h"
#include "imgui.h"
#include "support/ui_harness.h"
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

}  // namespace
}  // namespace bw
