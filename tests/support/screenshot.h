#pragma once
// Screenshots of the real window for smoke tests and review (needs a display;
// tests run under Xvfb). Not for pixel-exact comparisons: Mesa and FreeType
// versions change pixels.
//
//   bw::test::ScreenshotOptions opts;
//   auto image = bw::test::capture_window(opts, [] { ImGui::Button("OK"); });
//   ASSERT_TRUE(image) << image.error();
//   ASSERT_TRUE(bw::test::write_png(BW_TEST_OUTPUT_DIR "/ok.png", *image));
//   EXPECT_GT(bw::test::distinct_colours(*image, 2), 1u);
#include <cstddef>
#include <expected>
#include <functional>
#include <string>

#include "app/runner.h"

namespace bw::test {

struct ScreenshotOptions {
    WindowOptions window;
    int frames = 3;                  // frames drawn; the last one is captured
    bool test_fonts = true;          // DejaVu Sans + Japanese at font_size before the first frame
    float font_size = 16.0f;
    std::function<void()> before_frame;  // runs before every frame, after the test fonts
};

// Opens the window through the runner, draws `draw` in every frame, returns
// the pixels of the last frame and closes the window.
std::expected<RgbaImage, std::string> capture_window(const ScreenshotOptions& options, std::function<void()> draw);

// Writes 8-bit RGBA PNG.
std::expected<void, std::string> write_png(const std::string& path, const RgbaImage& image);

// Number of distinct RGB colours, counting stops at `stop_at`.
std::size_t distinct_colours(const RgbaImage& image, std::size_t stop_at = SIZE_MAX);

}  // namespace bw::test
