// Arabic and Hebrew interfaces drawn through the real frame with the fonts
// the program installs: interface texts come out shaped with right-to-left
// glyphs, and the Settings window's explanations are set from the right edge,
// word by word, in reading order from the right.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "shape/display_text.h"
#include "shape/shaping.h"
#include "translated_app_fixture.h"

namespace bw::test {
namespace {

class RtlInterface : public TranslatedApp, public ::testing::WithParamInterface<const char*> {
protected:
    std::uint8_t row() const override { return *language_row_by_code(GetParam()); }
};

// Words of one label as drawn, row by row (rows by their top edge), each row
// in drawing order.
std::map<int, std::vector<DrawnText>> rows_of(const std::vector<DrawnText>& words) {
    std::map<int, std::vector<DrawnText>> rows;
    for (const DrawnText& w : words) rows[static_cast<int>(std::lround(w.pos.y))].push_back(w);
    return rows;
}

TEST_P(RtlInterface, SettingsExplanationsAreSetFromTheRightEdge) {
    EXPECT_TRUE(ui_is_right_to_left());
    EXPECT_TRUE(has_rtl_glyphs(tr("保存", "Save"))) << "interface texts shaped right to left";

    app->dialog = dlg::Settings{};
    settle("the Settings window");
    const std::string shown(
        tr("この中の .md をすべて読み込み、検索の対象にします。", "Every .md file inside is loaded and searchable."));
    ASSERT_TRUE(has_rtl_glyphs(shown)) << "no translation: " << shown;
    const std::vector<DrawnText> words = ui.drawn_words(shown);
    ASSERT_FALSE(words.empty()) << "the workspace explanation was not drawn word by word: " << shown;

    const auto window = ui.item_rect(words.front().window);
    ASSERT_TRUE(window.has_value()) << words.front().window;
    float right_edge = -1.0f;
    for (const auto& [y, row] : rows_of(words)) {
        // Placed from the right: each word left of the one drawn before it.
        for (std::size_t i = 1; i < row.size(); ++i)
            EXPECT_LT(row[i].pos.x + row[i].width, row[i - 1].pos.x + 0.5f) << "row at y " << y;
        ASSERT_GE(row.front().width, 0.0f) << "the drawing code reports widths";
        const float edge = row.front().pos.x + row.front().width;
        if (right_edge < 0) right_edge = edge;
        EXPECT_NEAR(edge, right_edge, 1.0f) << "every row ends at one right edge";
    }
    EXPECT_GT(right_edge, window->center().x);
    EXPECT_LE(right_edge, window->max.x);
    EXPECT_GT(rows_of(words).begin()->second.back().pos.x, window->min.x + 40.0f)
        << "a short explanation does not reach the left edge";
}

INSTANTIATE_TEST_SUITE_P(Languages, RtlInterface, ::testing::Values("ar", "he"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace bw::test
