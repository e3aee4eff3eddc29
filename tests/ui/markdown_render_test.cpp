// The Markdown renderer: pure parts (column widths, right-to-left order, link
// checks) and, headless, task toggles, code copy, links and every block kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "../theme/font_fixture.h"
#include "fonts/install/font_bank.h"
#include "fonts/install/font_install.h"
#include "fonts/script_fonts.h"
#include "i18n/unicode.h"
#include "markdown/block_parser.h"
#include "support/ui_harness.h"
#include "theme/apply_theme.h"
#include "theme/palette.h"
#include "ui/markdown/markdown_render.h"

namespace bw {
namespace {

TEST(MarkdownTableWidths, FitTheAvailableWidth) {
    struct Case {
        std::vector<float> natural;
        float available;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {{80, 56, 100}, 500, {168.8f, 118.2f, 211.0f}},  // stretched in proportion
        {{400, 100}, 302, {222.7f, 77.3f}},              // shrunk by their excess over the minimum
        {std::vector<float>(10, 80), 300, std::vector<float>(10, 56)},  // never under the minimum
    };
    for (const Case& c : cases) {
        const std::vector<float> w = table_column_widths(c.natural, c.available);
        ASSERT_EQ(w.size(), c.expected.size());
        for (std::size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i], c.expected[i], 0.1f) << i;
    }
}

TEST(MarkdownLinks, OnlySafeLinksAreHandedToTheOpener) {
    std::vector<std::string> opened;
    const LinkOpener opener = [&](std::string_view url) { opened.emplace_back(url); };
    EXPECT_FALSE(open_link(opener, "javascript:alert(1)"));
    EXPECT_FALSE(open_link(opener, "file:///etc/passwd"));
    EXPECT_TRUE(open_link(opener, "  https://example.com/a  "));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/a"});
    EXPECT_EQ(link_hover_text("https://example.com"), "https://example.com");
    EXPECT_NE(link_hover_text("javascript:alert(1)").find("\nNot opened for safety"), std::string::npos);
}

class MarkdownRender : public ::testing::Test {
protected:
    void show(const std::string& text) {
        doc = parse_markdown(text);
        ui.frame([this] {
            ImGui::SetNextWindowPos({0, 0});
            ImGui::SetNextWindowSize({700, 880});
            ImGui::Begin("viewer", nullptr, ImGuiWindowFlags_NoDecoration);
            for (const Block& b : doc) render_block(b, palette, callbacks, 16.5f, 15.5f);
            ImGui::End();
        });
    }
    test::UiHarness ui;
    Palette palette = theme_palette(Theme::KeepDark);
    std::vector<Block> doc;
    std::vector<std::tuple<std::string, bool, std::uint32_t>> toggles;
    std::vector<std::string> opened;
    MarkdownCallbacks callbacks{
        [this](std::string_view text, bool done, std::uint32_t line) { toggles.emplace_back(text, done, line); },
        [this](std::string_view url) { opened.emplace_back(url); }};
};

TEST_F(MarkdownRender, TaskClickReportsTheItemTextNewStateAndLine) {
    show("# Shop\n\n- [ ] buy milk\n- [x] buy milk\n");
    const auto boxes = ui.find_items("##bw-task-buy milk");
    ASSERT_EQ(boxes.size(), 2u);
    ui.click_at(boxes[0].rect.center());
    ASSERT_EQ(toggles.size(), 1u);
    EXPECT_EQ(toggles[0], std::make_tuple(std::string("buy milk"), true, 2u));
    ui.click_at(boxes[1].rect.center());
    ASSERT_EQ(toggles.size(), 2u);
    EXPECT_EQ(toggles[1], std::make_tuple(std::string("buy milk"), false, 3u));
    // The box shows the parsed state until the caller changes the note.
    EXPECT_FALSE(ui.find_item("##bw-task-buy milk")->status_flags & ImGuiItemStatusFlags_Checked);
}

TEST_F(MarkdownRender, CopyButtonPutsTheCodeOnTheClipboard) {
    show("```sh\necho 1\necho 2\n```\n");
    ASSERT_TRUE(ui.click("###bw-copy-code"));
    EXPECT_STREQ(ImGui::GetClipboardText(), "echo 1\necho 2");
    ASSERT_TRUE(ui.hover("###bw-copy-code"));
    ui.advance(1.0f);
    ui.frame();
    const auto tips = ui.tooltip_texts();
    ASSERT_FALSE(tips.empty());
    EXPECT_EQ(tips[0], "Copy code to clipboard");
}

TEST_F(MarkdownRender, UnsafeLinksAreShownButNeverOpened) {
    show("[bad](javascript:alert(1)) and [good](https://example.com) ![logo](https://example.com/l.png)\n");
    ASSERT_TRUE(ui.click("link:bad"));
    EXPECT_TRUE(opened.empty());
    ui.advance(1.0f);
    ui.frame();
    bool warned = false;
    for (const auto& t : ui.tooltip_texts()) warned |= t.find("Not opened for safety") != std::string::npos;
    EXPECT_TRUE(warned);
    EXPECT_NE(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);
    ASSERT_TRUE(ui.click("link:good"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com"});
    EXPECT_TRUE(ui.saw_text("\U0001F5BC logo"));
    ASSERT_TRUE(ui.click("link:\U0001F5BC logo"));
    EXPECT_EQ(opened.back(), "https://example.com/l.png");
}

TEST_F(MarkdownRender, HoverUnderlinesOnlyLinksOfLeftToRightRows) {
    // Vertices of the viewer with the mouse away and over each label: the
    // underline is the only thing a hover adds to the viewer's own list.
    const std::string text = "[good](https://example.com) ![logo](https://example.com/l.png)\n";
    int vertices = 0;
    doc = parse_markdown(text);
    ui.frame([&] {
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({700, 880});
        ImGui::Begin("viewer", nullptr, ImGuiWindowFlags_NoDecoration);
        for (const Block& b : doc) render_block(b, palette, callbacks, 16.5f, 15.5f);
        vertices = ImGui::GetWindowDrawList()->VtxBuffer.Size;
        ImGui::End();
    });
    ui.mouse_move({650, 850});
    const int idle = vertices;
    ASSERT_TRUE(ui.hover("link:good"));
    EXPECT_GT(vertices, idle);  // underlined
    ASSERT_TRUE(ui.hover("link:\U0001F5BC logo"));
    EXPECT_EQ(vertices, idle);  // an image label is never underlined
    // Nor are the link words of a right-to-left line.
    doc = parse_markdown("שלום [rtl](https://example.com)\n");
    ui.mouse_move({650, 850});
    const int rtl_idle = vertices;
    ASSERT_TRUE(ui.hover("link:rtl"));
    EXPECT_EQ(vertices, rtl_idle);
}

TEST_F(MarkdownRender, EveryBlockKindDraws) {
    std::string text = "---\ntitle: T\n---\n# H1\n## H2\n###### H6\n#\n\npara **b** *i* ~~s~~ ==m== `c`\n\n"
                       "> q\n> - in quote\n\n1. one\n2. two\n   - deep\n     - deeper\n\n---\n\n"
                       "| a | b |\n|:-|-:|\n| 1 | 2 | 3 |\n| x |\n\nمرحبا **بالعالم** `code`\n";
    text += std::string(64, '>') + " deep quote\n\n";
    std::string head = "|", rule = "|", row = "|";
    for (int i = 0; i < 200; ++i) {
        head += " h" + std::to_string(i) + " |";
        rule += "---|";
        row += " " + std::to_string(i) + " |";
    }
    text += head + "\n" + rule + "\n" + row + "\n";
    show(text);
    ui.frames(2);  // no assertion failure inside ImGui
    EXPECT_TRUE(ui.saw_text("deep quote"));
    EXPECT_TRUE(ui.saw_text("Front matter"));
    EXPECT_TRUE(ui.saw_text("h0"));
    // A row longer than the header widens the table: "3" has a cell.
    EXPECT_TRUE(ui.saw_text("3"));
}

// Myanmar syllables stack marks above and below the letters: its wrapped
// lines stand further apart than Latin ones, which keep their close pitch.
TEST_F(MarkdownRender, PrivateUseCharactersOfShapedGlyphsShowAsReplacement) {
    // A note's own private-use character (an icon font's symbol) where a
    // shaping face keeps a glyph: the viewer shows a replacement box, in a
    // heading, a paragraph and beside shaped text alike.
    script_fonts_once(test::test_fonts());
    char32_t owned = 0;
    {
        ShapeFacesReader reader;
        ASSERT_FALSE(reader.faces().empty());
        owned = reader.faces().front().pua_base + 1;
    }
    std::string icon;
    text::append_utf8(icon, owned);
    std::string replacement;
    text::append_utf8(replacement, text::REPLACEMENT_CHARACTER);
    show("# Title " + icon + "\n\nicon " + icon + " here\n\nหน้า " + icon + "\n");
    int replaced = 0;
    for (const test::DrawnText& t : ui.drawn_texts()) {
        EXPECT_EQ(t.text.find(icon), std::string::npos) << t.text;
        if (t.text.find(replacement) != std::string::npos) ++replaced;
    }
    EXPECT_GE(replaced, 3);
}

TEST_F(MarkdownRender, MyanmarLinesLeaveRoomForStackedMarks) {
    struct Case {
        const char* word;
        float min_pitch, max_pitch;  // in body sizes
    };
    const Case cases[] = {
        {"မြန်မာစာ", 1.5f, 2.0f},
        {"ကျွန်ုပ်", 1.5f, 2.0f},
        {"lighthouse", 1.0f, 1.3f},
    };
    for (const Case& c : cases) {
        std::string paragraph;
        for (int i = 0; i < 80; ++i) paragraph += std::string(c.word) + " ";
        show(paragraph + "\n");
        ui.frames(2);
        std::vector<float> ys;
        for (const test::DrawnText& t : ui.drawn_texts())
            if (t.window == "viewer" && !t.in_tooltip) ys.push_back(t.pos.y);
        std::sort(ys.begin(), ys.end());
        ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
        ASSERT_GE(ys.size(), 3u) << c.word << ": the paragraph wraps";
        const float pitch = ys[1] - ys[0];
        EXPECT_GE(pitch, c.min_pitch * 16.5f) << c.word;
        EXPECT_LE(pitch, c.max_pitch * 16.5f) << c.word;
        EXPECT_NEAR(ys[2] - ys[1], pitch, 0.5f) << c.word;
    }
}

TEST_F(MarkdownRender, ViewerDrawsOnlyTheVisibleBlocks) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "Paragraph " + std::to_string(i) + " with some words to wrap.\n\n";
    doc = parse_markdown(text);
    MarkdownViewCache cache;
    float scroll = 0;
    ui.frame([&] {
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({700, 800});
        ImGui::Begin("viewer", nullptr, ImGuiWindowFlags_NoDecoration);
        if (scroll > 0) ImGui::SetScrollY(scroll);
        render_markdown_view(cache, 1, doc, palette, callbacks, 16.5f, 15.5f);
        ImGui::End();
    });
    EXPECT_LT(cache.drawn, 60u);  // the first frame lays out what it shows, the rest is guessed
    ui.frame();
    EXPECT_LT(cache.drawn, 60u);
    const float total = cache.tops.back();
    scroll = total / 2;
    ui.frames(2);
    EXPECT_LT(cache.drawn, 60u);
    EXPECT_TRUE(ui.saw_text("1000"));  // the middle of the document is on screen
    EXPECT_FALSE(ui.saw_text("Paragraph 0 "));
}

TEST_F(MarkdownRender, AnEditMeasuresOnlyTheChangedBlocksAndEndsAsAFreshMeasure) {
    // A long note edited in the middle: the blocks around the edit keep their
    // heights (also a list moved down by a new line), the edited one is
    // measured again, and the result is what measuring everything gives.
    auto text_with = [](const std::string& middle) {
        std::string t;
        for (int i = 0; i < 1500; ++i) {
            if (i == 700) t += middle;
            t += "Paragraph " + std::to_string(i) + " with some words to wrap.\n\n- item " + std::to_string(i) + "\n\n";
        }
        return t;
    };
    struct Case {
        const char* name;
        std::string before, after;
    } cases[] = {
        {"a word typed", text_with("Edited here.\n\n"), text_with("Edited here, and longer than it was before so "
                                                                   "that it wraps onto another line of the view.\n\n")},
        {"lines added", text_with("Edited here.\n\n"), text_with("Edited\nhere.\n\nA new paragraph.\n\n")},
        {"a block removed", text_with("Edited here.\n\n"), text_with("")},
    };
    for (const Case& c : cases) {
        std::vector<Block> blocks = parse_markdown(c.before);
        std::uint64_t revision = 1;
        MarkdownViewCache cache;
        auto view = [&](MarkdownViewCache& k, std::uint64_t rev) {
            return [&, rev] {
                ImGui::SetNextWindowPos({0, 0});
                ImGui::SetNextWindowSize({700, 800});
                ImGui::Begin("viewer", nullptr, ImGuiWindowFlags_NoDecoration);
                render_markdown_view(k, rev, blocks, palette, callbacks, 16.5f, 15.5f);
                ImGui::End();
            };
        };
        ui.frame(view(cache, revision));
        ui.frames(2);

        std::vector<Block> after = parse_markdown(c.after);
        const UnchangedEnds same = unchanged_ends(blocks, after);
        EXPECT_GE(same.front, 1400u) << c.name;
        EXPECT_GE(same.back, 1500u) << c.name;
        blocks = std::move(after);
        markdown_view_replace(cache, ++revision, blocks.size(), same);
        ui.frame(view(cache, revision));
        EXPECT_LT(cache.drawn, 60u) << c.name;  // the edit and the view, not the note
        ui.frame();
        EXPECT_LT(cache.drawn, 60u) << c.name;

        MarkdownViewCache fresh;
        ui.frame(view(fresh, revision));
        ui.frames(2);
        ASSERT_EQ(cache.heights.size(), fresh.heights.size()) << c.name;
        for (std::size_t i = 0; i < fresh.heights.size(); ++i)
            ASSERT_FLOAT_EQ(cache.heights[i], fresh.heights[i]) << c.name << " block " << i;
    }
}

TEST(MarkdownViewReplace, KeepsOnlyHeightsThatCanStillBeRight) {
    auto cache_of = [](std::vector<float> heights) {
        MarkdownViewCache c;
        c.heights = std::move(heights);
        return c;
    };
    // Text added after the last block: the old last one gets a gap below it now.
    MarkdownViewCache grown = cache_of({10, 20, 30});
    markdown_view_replace(grown, 7, 4, {3, 0});
    EXPECT_EQ(grown.heights, (std::vector<float>{10, 20, -1, -1}));
    EXPECT_EQ(grown.unmeasured, 2u);
    EXPECT_EQ(grown.revision, 7u);
    // The last block removed: the new last one loses its gap.
    MarkdownViewCache shrunk = cache_of({10, 20, 30});
    markdown_view_replace(shrunk, 2, 2, {2, 0});
    EXPECT_EQ(shrunk.heights, (std::vector<float>{10, -1}));
    // Both ends kept around an edited middle.
    MarkdownViewCache middle = cache_of({10, 20, 30, 40});
    markdown_view_replace(middle, 2, 5, {1, 2});
    EXPECT_EQ(middle.heights, (std::vector<float>{10, -1, -1, 30, 40}));
    // Ends that don't fit the cache (measured against other blocks) keep nothing.
    MarkdownViewCache other = cache_of({10, 20});
    markdown_view_replace(other, 2, 5, {2, 2});
    EXPECT_EQ(other.heights, std::vector<float>(5, -1));
}


TEST(MarkdownViewFonts, HeightsAreMeasuredAgainWhenTheFontsChange) {
    // Wider letters wrap the same text into more lines: after the fonts
    // change, no block keeps its old height once it is drawn again.
    test::HarnessOptions o;
    o.own_atlas = true;
    test::UiHarness ui(o);
    apply_theme(ui.context(), Theme::KeepLight, 15.0f);
    FontBank& bank = font_bank(ui.context());
    bank.set_rebuild_interval(0.0);
    install_fonts(ui.context(), FontPairing::Gothic, Script::Japanese, test::test_fonts());
    double now = 0;
    ui.set_before_frame([&] { bank.update(now += 1.0); });
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "Paragraph " + std::to_string(i) + " has enough words in it to wrap onto a second line here.\n\n";
    const std::vector<Block> doc = parse_markdown(text);
    const Palette palette = theme_palette(Theme::KeepLight);
    const MarkdownCallbacks callbacks;
    // Every block drawn once, from the top to the end.
    float scroll = -1;
    auto scroll_through = [&](MarkdownViewCache& cache) {
        for (float y = 0; y <= cache.tops.back(); y += 400) {
            scroll = y;
            ui.frames(2);
        }
        scroll = -1;
    };
    auto view = [&](MarkdownViewCache& cache) {
        return [&] {
            ImGui::SetNextWindowPos({0, 0});
            ImGui::SetNextWindowSize({520, 600});
            if (scroll >= 0) ImGui::SetNextWindowScroll(ImVec2(0, scroll));
            ImGui::Begin("viewer", nullptr, ImGuiWindowFlags_NoDecoration);
            render_markdown_view(cache, 1, doc, palette, callbacks, 15.5f, 14.5f);
            ImGui::End();
        };
    };
    MarkdownViewCache cache;
    ui.frame(view(cache));
    ui.frames(3);
    scroll_through(cache);
    ASSERT_EQ(cache.unmeasured, 0u);
    const float before = cache.tops.back();
    install_fonts(ui.context(), FontPairing::Mono, Script::Japanese, test::test_fonts());
    ui.frames(3);
    MarkdownViewCache fresh;
    ui.frame(view(fresh));
    ui.frames(2);
    scroll_through(fresh);
    ASSERT_NE(fresh.tops.back(), before) << "the monospace fonts should change the heights";
    ui.frame(view(cache));
    ui.frames(2);
    scroll_through(cache);
    ASSERT_EQ(cache.unmeasured, 0u);
    EXPECT_FLOAT_EQ(cache.tops.back(), fresh.tops.back());
    destroy_font_bank(ui.context());
}

}  // namespace
}  // namespace bw
