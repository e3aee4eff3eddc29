// The viewer's document laid out one screen at a time: blocks out of view
// stand in with guessed heights, a new width or text size lays out what is
// shown, and the text in view stays where it is while guesses are replaced.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "markdown/block_parser.h"
#include "support/ui_harness.h"
#include "theme/palette.h"
#include "ui/markdown/height_estimate.h"
#include "ui/markdown/markdown_render.h"

namespace bw {
namespace {

// Paragraphs of uneven length (one to six lines at 700 points) with a
// heading, a list and a code block now and then, each starting "Block N "
// so that its first line can be found on screen.
std::string uneven_document(int blocks) {
    std::string t;
    for (int i = 0; i < blocks; ++i) {
        const std::string tag = "Block " + std::to_string(i) + " ";
        if (i % 17 == 5) t += "## " + tag + "heading\n\n";
        else if (i % 13 == 7) t += "- " + tag + "item\n- second item\n- third item\n\n";
        else if (i % 29 == 11) t += "```\n" + tag + "code\nint x = 1;\n```\n\n";
        else {
            t += tag;
            for (int w = 0; w < 6 + (i * 37) % 60; ++w) t += "words ";
            t += "\n\n";
        }
    }
    return t;
}

class MarkdownViewLayout : public ::testing::Test {
protected:
    test::UiHarness ui;
    Palette palette = theme_palette(Theme::KeepLight);
    MarkdownCallbacks callbacks;
    std::vector<Block> doc;
    MarkdownViewCache cache;
    float width = 700, size = 16.5f;
    float scroll_to = -1;  // taken by the next frame
    std::uint64_t revision = 1;

    void draw() {
        ui.frame([this] {
            ImGui::SetNextWindowPos({0, 0});
            ImGui::SetNextWindowSize({width, 800});
            if (scroll_to >= 0) ImGui::SetNextWindowScroll(ImVec2(0, scroll_to));
            scroll_to = -1;
            ImGui::Begin("viewer", nullptr, ImGuiWindowFlags_NoDecoration);
            render_markdown_view(cache, revision, doc, palette, callbacks, size, size - 1);
            ImGui::End();
        });
    }
    float scroll() const { return ImGui::FindWindowByName("viewer")->Scroll.y; }
    float view_height() const { return ImGui::FindWindowByName("viewer")->InnerRect.GetHeight(); }
    // Where each block's first line ("Block N ...") was drawn, by N.
    std::map<int, float> block_lines() {
        std::map<int, float> at;
        for (const test::DrawnText& t : ui.drawn_texts()) {
            if (t.window != "viewer" || t.text.rfind("Block ", 0) != 0) continue;
            const int n = std::atoi(t.text.c_str() + 6);
            at[n] = t.pos.y;  // the last: a block measured before it is drawn is drawn twice
        }
        return at;
    }
    // The note's text becomes `text`, as an edit in the editor replaces it.
    void edit(const std::string& text) {
        std::vector<Block> next = parse_markdown(text);
        markdown_view_replace(cache, ++revision, next.size(), unchanged_ends(doc, next));
        doc = std::move(next);
    }
    // Scrolls from the top to the end, so that every block is drawn once.
    void scroll_through() {
        for (float y = 0;; y += view_height() * 0.75f) {
            scroll_to = y;
            draw();
            draw();
            if (cache.unmeasured == 0 || y > cache.tops.back()) break;
        }
    }
};

TEST_F(MarkdownViewLayout, ANoteOpensLayingOutOneScreen) {
    doc = parse_markdown(uneven_document(3000));
    draw();
    EXPECT_LT(cache.drawn, 60u);
    EXPECT_GT(cache.unmeasured, 2900u);
    EXPECT_TRUE(ui.saw_text("Block 0 "));
    // The guesses still make a document as long as the note, to be scrolled.
    EXPECT_GT(cache.tops.back(), 3000 * 40.0f);
}

TEST_F(MarkdownViewLayout, ANewWidthOrSizeLaysOutOneScreenAndKeepsTheTopBlockInPlace) {
    struct Case {
        const char* name;
        float width, size;
    } cases[] = {
        {"narrower", 480, 16.5f},
        {"wider", 1100, 16.5f},
        {"larger text", 700, 20.5f},
    };
    for (const Case& c : cases) {
        doc = parse_markdown(uneven_document(3000));
        cache = {};
        width = 700;
        size = 16.5f;
        draw();
        // Block 1500 a third of a line below the top of the view.
        scroll_to = cache.tops[1500] - 6;
        draw();
        draw();
        scroll_to = cache.tops[1500] - 6;
        draw();
        draw();
        const auto before = block_lines();
        ASSERT_TRUE(before.count(1500)) << c.name;
        const float kept_at = before.at(1500);

        width = c.width;
        size = c.size;
        draw();
        EXPECT_LT(cache.drawn, 60u) << c.name << ": one screen laid out, not the note";
        auto after = block_lines();
        ASSERT_TRUE(after.count(1500)) << c.name;
        EXPECT_NEAR(after.at(1500), kept_at, 1.0f) << c.name;
        // The frames after it replace more guesses, never moving the text.
        for (int i = 0; i < 3; ++i) {
            draw();
            after = block_lines();
            ASSERT_TRUE(after.count(1500)) << c.name;
            EXPECT_NEAR(after.at(1500), kept_at, 1.0f) << c.name << " frame " << i;
        }
    }
}

TEST_F(MarkdownViewLayout, ScrollingThroughGuessedBlocksMovesTheTextByTheScrollAlone) {
    // Upwards the blocks coming into view at the top were guessed: each is
    // measured as it comes, and what was already on screen must move by the
    // scroll step, not by what the guesses missed by.
    struct Case {
        const char* name;
        float step;
    } cases[] = {{"up", -37}, {"down", 37}, {"up a screen at a time", -700}};
    for (const Case& c : cases) {
        doc = parse_markdown(uneven_document(1200));
        cache = {};
        draw();
        scroll_to = cache.tops[600];
        draw();
        draw();
        for (int i = 0; i < 20; ++i) {
            const auto before = block_lines();
            const float from = scroll();
            scroll_to = from + c.step;
            draw();
            // The scroll the frame began with (the top of the note stops
            // it), without what the view added to keep its place.
            const float step = scroll() - cache.scroll_moved - from;
            const auto after = block_lines();
            int shared = 0;
            for (const auto& [n, y] : after) {
                if (!before.count(n)) continue;
                ++shared;
                // Text rows stand on whole pixels.
                EXPECT_NEAR(y, before.at(n) - step, 1.0f) << c.name << ", step " << i << ", block " << n;
            }
            if (std::abs(c.step) < 100) {
                EXPECT_GT(shared, 3) << c.name;
            }
        }
    }
}

TEST_F(MarkdownViewLayout, AnEditAboveTheViewLeavesTheTextInViewInPlace) {
    // Typing in the editor beside the viewer changes a block far above what
    // the viewer shows; that block is not laid out again (it is out of
    // view), and the guess standing in for it must not move the text read.
    const std::string text = uneven_document(1200);
    const std::string marker = "Block 42 ";
    const std::size_t at = text.find(marker) + marker.size();
    struct Case {
        const char* name;
        std::string edited;
    } cases[] = {
        {"a letter typed", text.substr(0, at) + "x" + text.substr(at)},
        {"a paragraph added", text.substr(0, at - marker.size()) + "Inserted " + std::string(900, 'w') + "\n\n" +
                                  text.substr(at - marker.size())},
        {"a paragraph removed",
         text.substr(0, at - marker.size()) + text.substr(text.find("Block 43 "))},
        {"a heading made a paragraph", [&] {
             std::string t = text;
             t.erase(t.find("## Block 22 "), 3);
             return t;
         }()},
    };
    for (const Case& c : cases) {
        doc = parse_markdown(text);
        cache = {};
        draw();
        scroll_to = cache.tops[600] - 6;
        draw();
        draw();
        const auto before = block_lines();
        ASSERT_TRUE(before.count(600)) << c.name;
        const float was = before.at(600);
        edit(c.edited);
        for (int i = 0; i < 3; ++i) {
            draw();
            const auto after = block_lines();
            ASSERT_TRUE(after.count(600)) << c.name << " frame " << i;
            EXPECT_NEAR(after.at(600), was, 1.0f) << c.name << " frame " << i;
        }
    }
}

TEST_F(MarkdownViewLayout, GuessedHeightsComeCloseToTheMeasuredOnes) {
    // A scroll bar that shrinks or grows by half as the note is read would
    // be no guide: the guesses of every kind of block stay near the truth.
    auto repeat = [](const std::string& block, int n) {
        std::string t;
        for (int i = 0; i < n; ++i) t += block;
        return t;
    };
    const std::string words = repeat("a few words of running text ", 9);
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"short paragraphs", repeat("One line.\n\n", 200)},
        {"long paragraphs", repeat(words + "\n\n", 200)},
        {"Japanese paragraphs", repeat(repeat("日本語の文章を書きます。", 12) + "\n\n", 200)},
        {"headings", repeat("# Title\n\n## Section\n\n#### Small\n\n", 60)},
        {"lists", repeat("- one\n- two items here\n  - nested " + words + "\n\n", 100)},
        {"code", repeat("```\nline one\nline two\nline three\n```\n\n", 100)},
        {"tables", repeat("| a | b |\n|---|---|\n| one | two |\n| three | four |\n\n", 100)},
        {"quotes", repeat("> quoted " + words + "\n\n", 150)},
    };
    for (const Case& c : cases) {
        doc = parse_markdown(c.text);
        cache = {};
        // What the view holds once it has drawn its first screen.
        draw();
        draw();
        const float guessed = cache.tops.back();
        scroll_through();
        ASSERT_EQ(cache.unmeasured, 0u) << c.name;
        const float measured = cache.tops.back();
        EXPECT_GT(guessed, measured * 0.7f) << c.name;
        EXPECT_LT(guessed, measured * 1.3f) << c.name;
    }
}

TEST(HeightEstimate, FollowsTheWidthTheTextAndTheSize) {
    const std::vector<Block> doc = parse_markdown(std::string(2000, 'x') + " end\n\nshort\n");
    const EstimateLayout wide{900, 16, 15, 6}, narrow{450, 16, 15, 6}, large{900, 24, 23, 6};
    EXPECT_GT(estimated_block_height(doc[0], narrow), 1.8f * estimated_block_height(doc[0], wide));
    EXPECT_GT(estimated_block_height(doc[0], large), estimated_block_height(doc[0], wide));
    EXPECT_GT(estimated_block_height(doc[0], wide), 5 * estimated_block_height(doc[1], wide));
    // One line stays one line however wide.
    EXPECT_FLOAT_EQ(estimated_block_height(doc[1], narrow), estimated_block_height(doc[1], wide));
    // A measured height carried to another layout.
    EXPECT_NEAR(rescaled_height(400, wide, narrow), 800, 1);
    EXPECT_NEAR(rescaled_height(400, narrow, wide), 200, 1);
    EXPECT_GT(rescaled_height(20, narrow, wide), 18);  // a line never shrinks below a line
    EXPECT_NEAR(rescaled_height(400, wide, large), 600, 1);
}

}  // namespace
}  // namespace bw
