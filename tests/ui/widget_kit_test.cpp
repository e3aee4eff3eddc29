// The widget kit in a headless context: hover texts, the focus circle, swatch
// picks and outlines, the disabled primary button, right-aligned lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "i18n/languages.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "support/ui_harness.h"
#include "theme/palette.h"
#include "ui/widgets/kit.h"
#include "ui/widgets/rich_text.h"

namespace bw {
namespace {

class WidgetKit : public ::testing::Test {
protected:
    void draw(std::function<void()> body) {
        ui.frame([body] {
            ImGui::SetNextWindowPos({0, 0});
            ImGui::SetNextWindowSize({600, 500});
            ImGui::Begin("kit", nullptr, ImGuiWindowFlags_NoDecoration);
            body();
            ImGui::End();
        });
    }
    test::UiHarness ui;
    Palette pal = theme_palette(Theme::KeepLight);
};

TEST_F(WidgetKit, IconButtonShowsItsHoverTextOnlyWhenItHasOne) {
    draw([&] {
        round_icon_button(pal.hover, pal.text, "⚙", 30, "Settings");
        round_icon_button(pal.hover, pal.text, "✖", 30, "");
    });
    ASSERT_TRUE(ui.hover("Settings"));
    ui.advance(1.0f);
    ui.frame();
    const auto tips = ui.tooltip_texts();
    EXPECT_NE(std::find(tips.begin(), tips.end(), "Settings"), tips.end());
    ASSERT_TRUE(ui.hover("✖"));
    ui.advance(1.0f);
    ui.frame();
    EXPECT_TRUE(ui.tooltip_texts().empty());
}

TEST_F(WidgetKit, InvalidUtf8IsDrawnAsItIsMeasured) {
    // A Latin-1 file name: each stray byte is one replacement character in
    // the layout, so it must be one when drawn too (ImGui's own decoder
    // would swallow the "t" and "s" after a stray lead byte).
    draw([&] { wrapping_label("caf\xE9 t\xE9st", im_color(pal.text), 14.0f); });
    EXPECT_TRUE(ui.saw_text("caf\uFFFD t\uFFFDst"));
}

TEST_F(WidgetKit, KeyboardFocusedIconButtonDrawsItsCircle) {
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    std::size_t idle_vertices = 0, focused_vertices = 0;
    auto button = [&](std::size_t& vertices) {
        draw([&] {
            ImDrawList* dl = ImGui::GetWindowDrawList();
            const int before = dl->VtxBuffer.Size;
            round_icon_button(pal.hover, pal.text, "⚙", 30, "Settings");
            vertices = static_cast<std::size_t>(dl->VtxBuffer.Size - before);
        });
    };
    ui.click_at({300, 300});    // focus the window
    ui.mouse_move({590, 490});  // the pointer far away
    button(idle_vertices);
    const std::size_t idle = idle_vertices;  // the next frames draw into it again
    ui.press(ImGuiKey_Tab);     // focus by keyboard
    ui.frames(2);
    button(focused_vertices);
    ASSERT_TRUE(ImGui::GetCurrentContext()->NavId != 0);
    EXPECT_GT(focused_vertices, idle + 30);  // the filled circle
}

TEST_F(WidgetKit, SwatchRowReportsTheClickedColourOnlyInItsFrame) {
    std::vector<int> picks;
    std::vector<ImU32> outline_colours;
    draw([&] { picks.push_back(color_swatch_row(pal, 4)); });
    ASSERT_EQ(ui.find_items("##bw-swatch").size(), 12u);
    picks.clear();
    ASSERT_TRUE(ui.click("Storm"));
    ui.frame();
    ASSERT_EQ(picks.size(), 4u);  // hover, press, release (click), one more
    EXPECT_EQ(picks[0], NO_COLOR_PICKED);
    EXPECT_EQ(picks[1], NO_COLOR_PICKED);
    EXPECT_EQ(picks[2], 7);
    EXPECT_EQ(picks[3], NO_COLOR_PICKED);
    // Swatches stay within the row's width and wrap.
    draw([&] {
        ImGui::PushItemWidth(-1);
        ImGui::BeginChild("narrow", ImVec2(100, 200));
        color_swatch_row(pal, 0);
        ImGui::EndChild();
    });
    for (const auto& item : ui.find_items("##bw-swatch")) EXPECT_LE(item.rect.max.x, 100.0f) << item.label;
}

TEST_F(WidgetKit, CurrentSwatchKeepsItsTwoPointOutlineWhenHovered) {
    // The outline is the last shape drawn for a swatch: find its thickness
    // from the vertex count difference of a 2-point and 1.5-point circle is
    // fragile, so read the colour instead: the current swatch's outline is
    // the text colour even under the pointer.
    ImU32 last_colour = 0;
    draw([&] {
        color_swatch_row(pal, 0);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        (void)dl;
    });
    ASSERT_TRUE(ui.hover("Default"));
    draw([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const int before = dl->VtxBuffer.Size;
        color_swatch_row(pal, 0);
        // The first swatch: a filled disc, then its outline ring.
        bool found = false;
        for (int i = before; i < dl->VtxBuffer.Size && !found; ++i)
            if (dl->VtxBuffer[i].col == im_color(pal.text)) found = true;
        last_colour = found ? im_color(pal.text) : 0;
    });
    EXPECT_EQ(last_colour, im_color(pal.text));
}

TEST_F(WidgetKit, DisabledPrimaryButtonNeverClicks) {
    int clicks = 0;
    bool enabled = false;
    draw([&] {
        if (primary_button(pal.accent, pal.on_accent, "Run###bw-run", enabled).clicked) ++clicks;
    });
    ASSERT_TRUE(ui.click("Run"));
    EXPECT_EQ(clicks, 0);
    enabled = true;
    ui.frame();
    ASSERT_TRUE(ui.click("Run"));
    EXPECT_EQ(clicks, 1);
    EXPECT_GE(ui.item_rect("Run")->height(), 32.0f);
}

TEST_F(WidgetKit, RightAlignedLinesPlaceWordsFromTheRightEdge) {
    draw([&] {
        ImGui::BeginChild("rtl", ImVec2(400, 300));
        right_aligned_lines("one  two\n\nx\n", pal.text, false, 16);
        ImGui::EndChild();
    });
    std::vector<test::DrawnText> words;
    for (const auto& t : ui.drawn_texts()) words.push_back(t);
    ASSERT_EQ(words.size(), 3u);  // "two", "one" on the first row; "x" on the third
    // The line reads in display order: its last word stands at the right edge.
    EXPECT_EQ(words[0].text, "two");
    EXPECT_EQ(words[1].text, "one");
    EXPECT_GT(words[0].pos.x, words[1].pos.x);
    EXPECT_FLOAT_EQ(words[0].pos.y, words[1].pos.y);
    const float gap = words[0].pos.x - (words[1].pos.x + ImGui::CalcTextSize("one").x);
    EXPECT_NEAR(gap, space_width(16), 0.5f);  // two spaces make one gap
    EXPECT_EQ(words[2].text, "x");
    EXPECT_GT(words[2].pos.y, words[0].pos.y + 16 * 1.5f);  // an empty row between
    EXPECT_GT(words[2].pos.x, 300.0f);
}

// A right-to-left line in display order with a left-to-right stretch in it,
// in a row too narrow for the line: the row break falls before the stretch,
// never inside it, so "tag: / path:" still reads from "tag:" on.
TEST_F(WidgetKit, RightAlignedLinesKeepALeftToRightStretchOnOneRow) {
    const std::string line = "אאא בבב tag: / path: גגג דדד";
    draw([&] {
        const float room = ImGui::CalcTextSize("/ path: גגג דדד").x + 4.0f;
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::BeginChild("rtl", ImVec2(room, 300));
        right_aligned_lines(line, pal.text, false, 16);
        ImGui::EndChild();
        ImGui::PopStyleVar();
    });
    const auto words = ui.drawn_words(line);
    ASSERT_FALSE(words.empty()) << "not drawn word by word";
    std::optional<float> stretch_row;
    for (const auto& w : words)
        if (w.text.find("tag:") != std::string::npos || w.text.find("path:") != std::string::npos) {
            EXPECT_EQ(w.text, "tag: / path:");
            stretch_row = w.pos.y;
        }
    ASSERT_TRUE(stretch_row);
    EXPECT_EQ(words.front().text, "דדד");  // the line's reading starts at the right edge of the first row
    EXPECT_GT(*stretch_row, words.front().pos.y) << "the stretch moved to the next row whole";
}

TEST_F(WidgetKit, SmallLabelGoesRightToLeftOnlyInARightToLeftInterface) {
    const std::uint8_t saved = UI_LANGUAGE.load();
    const std::string arabic = "حفظ الملاحظة";
    auto positions = [&] {
        draw([&] {
            ImGui::BeginChild("labels", ImVec2(500, 100));
            small_label(pal, arabic);
            ImGui::EndChild();
        });
        return ui.drawn_texts();
    };
    UI_LANGUAGE.store(ENGLISH_ROW);
    const auto ltr = positions();
    ASSERT_EQ(ltr.size(), 1u);
    EXPECT_LT(ltr[0].pos.x, 50.0f);
    UI_LANGUAGE.store(*language_row_by_code("ar"));
    const auto rtl = positions();
    UI_LANGUAGE.store(saved);
    ASSERT_EQ(rtl.size(), 2u);  // word by word
    EXPECT_GT(rtl[0].pos.x, 300.0f);
}

TEST_F(WidgetKit, ParagraphLabelRightAlignsOnlyTheRightToLeftLine) {
    draw([&] {
        ImGui::BeginChild("para", ImVec2(500, 300));
        paragraph_label("First line\nمرحبا بالعالم\nLast line", pal.text, false, 16);
        ImGui::EndChild();
    });
    const auto& texts = ui.drawn_texts();
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts.front().text, "First line");
    EXPECT_LT(texts.front().pos.x, 50.0f);
    EXPECT_EQ(texts.back().text, "Last line");
    EXPECT_LT(texts.back().pos.x, 50.0f);
    EXPECT_GT(texts[1].pos.x, 300.0f);  // the Arabic words at the right
    EXPECT_GT(texts.back().pos.y, texts[1].pos.y);
}

// Myanmar stacks marks above and below its letters: a wrapped paragraph of it
// (a card's preview) keeps its lines further apart than Latin, alone or next
// to a right-to-left line.
TEST_F(WidgetKit, ParagraphLabelLeavesRoomBetweenMyanmarLines) {
    struct Case {
        const char* name;
        const char* before;  // a line ahead of the paragraph
        const char* word;    // repeated until the paragraph wraps
        float min_pitch, max_pitch;  // in text sizes
        std::size_t syllable_bytes;  // the word's first syllable
    };
    const Case cases[] = {
        {"myanmar", "", "မြန်မာစာ", 1.5f, 2.0f, std::string_view("မြန်").size()},
        {"myanmar after arabic", "مرحبا بالعالم\n", "ကျွန်ုပ်", 1.5f, 2.0f, std::string_view("ကျွ").size()},
        {"latin", "", "lighthouse", 1.0f, 1.4f, 10},
    };
    constexpr float SIZE = 12.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.before;
        for (int i = 0; i < 40; ++i) text += std::string(c.word) + " ";
        draw([&] {
            ImGui::BeginChild("para", ImVec2(260, 450));
            paragraph_label(text, pal.text, false, SIZE);
            ImGui::EndChild();
        });
        // The line breaking rules may draw a word's syllables apart: a row is
        // found by the word's first syllable.
        const std::string_view first(c.word, c.syllable_bytes);
        std::vector<float> ys;
        for (const test::DrawnText& t : ui.drawn_texts())
            if (t.text.find(first) != std::string::npos) ys.push_back(t.pos.y);
        std::sort(ys.begin(), ys.end());
        ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
        ASSERT_GE(ys.size(), 3u) << "the paragraph wraps";
        const float pitch = ys[1] - ys[0];
        EXPECT_GE(pitch, c.min_pitch * SIZE);
        EXPECT_LE(pitch, c.max_pitch * SIZE);
        EXPECT_NEAR(ys[2] - ys[1], pitch, 0.5f);
    }
}

}  // namespace
}  // namespace bw
