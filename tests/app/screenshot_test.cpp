// Smoke test of real rendering: the window under Xvfb with Mesa's software
// GL, captured to a PNG in the test output folder for review.
#include "support/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "imgui.h"

namespace bw::test {
namespace {

// Distinct colours inside a rectangle of the image.
std::size_t colours_in(const RgbaImage& image, ImVec2 min, ImVec2 max) {
    // The set keeps a colour once however many pixels share it, so its size is the count.
    std::set<uint32_t> seen;
    // Bounds are cut to whole pixels, with max exclusive and clipped to the image; min is not
    // clipped, so it must not be negative.
    for (int y = int(min.y); y < int(max.y) && y < image.height; ++y)
        for (int x = int(min.x); x < int(max.x) && x < image.width; ++x) {
            // Rows lie one after another at four bytes a pixel: in an image 10 wide, pixel (3, 2)
            // starts at byte (2 * 10 + 3) * 4 = 92.
            const uint8_t* p = &image.rgba[(std::size_t(y) * image.width + x) * 4];
            // Alpha is left out, so pixels differing only in alpha count as one colour.
            seen.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    return seen.size();
}

TEST(Screenshot, WindowWithButtonAndJapaneseTextIsNotBlank) {
    ImVec2 text_min, text_max;
    bool has_japanese_glyphs = false;
    ScreenshotOptions options;
    auto image = capture_window(options, [&] {
        const ImGuiViewport* viewport = ImGui::GetMainViewport();
        ImGui::SetNextWindowPos(viewport->WorkPos);
        ImGui::SetNextWindowSize(viewport->WorkSize);
        ImGui::Begin("###bw-host", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBringToFrontOnFocus);
        ImGui::SetCursorPos({40, 40});
        ImGui::Button("OK", {120, 36});
        ImGui::SetCursorPosX(40);
        ImGui::TextUnformatted("日本語のテキスト — BrindleWick");
        // These return the rectangle of the last submitted item, so nothing may come between them
        // and the text.
        text_min = ImGui::GetItemRectMin();
        text_max = ImGui::GetItemRectMax();
        // A lookup without fallback gives null for a missing glyph; the drawn pixels alone could
        // not tell a substitute glyph from the real one.
        has_japanese_glyphs = ImGui::GetFont()->FindGlyphNoFallback(U'語') != nullptr;
        ImGui::End();
    });
    ASSERT_TRUE(image) << image.error();
    EXPECT_GT(image->width, 0);
    EXPECT_GT(image->height, 0);

    auto written = write_review_png("window_smoke", *image);
    ASSERT_TRUE(written) << written.error();
    EXPECT_GT(std::filesystem::file_size(std::filesystem::path(BW_TEST_OUTPUT_DIR) / "window_smoke.png"), 0u);

    EXPECT_GT(distinct_colours(*image, 2), 1u) << "blank capture";
    EXPECT_TRUE(has_japanese_glyphs);
    // The text line itself was drawn (anti-aliased glyphs, not one flat colour).
    EXPECT_GT(colours_in(*image, text_min, text_max), 2u);
}

TEST(Screenshot, WritePngRejectsABadImageAndAnUnwritablePath) {
    // A 2 by 2 image needs 16 bytes; this one carries 3.
    RgbaImage wrong_size{2, 2, std::vector<uint8_t>(3)};
    EXPECT_FALSE(write_png(std::string(BW_TEST_OUTPUT_DIR) + "/never.png", wrong_size));
    RgbaImage ok{1, 1, {1, 2, 3, 255}};
    auto r = write_png("/nonexistent-dir/x.png", ok);
    // Stops here on success, because the next line reads the error.
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("/nonexistent-dir/x.png"), std::string::npos);
}

}  // namespace
}  // namespace bw::test
