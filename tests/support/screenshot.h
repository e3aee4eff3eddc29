#pragma once
// Screenshots of the real window for smoke tests and review (needs a display;
// tests run under Xvfb). Not for pixel-exact comparisons: Mesa and FreeType
// versions change pixels.
//
//   bw::test::ScreenshotOptions opts;
//   auto image = bw::test::capture_window(opts, [] { ImGui::Button("OK"); });
//   ASSERT_TRUE(image) << image.error();
//   auto written = bw::test::write_review_png("ok", *image);  // build/test-output/ok.png
//   ASSERT_TRUE(written) << written.error();
//   EXPECT_GT(bw::test::distinct_colours(*image, 2), 1u);
//
// The program's own fonts and the App's real frame: support/program_screenshot.h.
#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "app/runner.h"

namespace bw::test {

struct ScreenshotOptions {
    WindowOptions window;
    int frames = 3;                  // frames drawn; the last one is captured
    bool test_fonts = true;          // DejaVu Sans + Japanese at font_size before the first frame
    float font_size = 16.0f;
    std::function<void()> before_frame;  // runs before every frame, after the test fonts
    std::function<void()> on_exit;       // once after the capture, while the window's context lives
};

// Opens the window through the runner, draws `draw` in every frame, returns
// the pixels of the last frame and closes the window.
std::expected<RgbaImage, std::string> capture_window(const ScreenshotOptions& options, std::function<void()> draw);

// Writes 8-bit RGBA PNG.
std::expected<void, std::string> write_png(const std::string& path, const RgbaImage& image);

// Writes `image` as <test output folder>/<name>.png, where the screenshots
// are looked at for review; makes the folder when missing.
std::expected<void, std::string> write_review_png(std::string_view name, const RgbaImage& image);

// A parameter's text as a test name ("keep-light" → "keep_light").
std::string test_name(std::string_view text);

// Number of distinct RGB colours, counting stops at `stop_at`.
std::size_t distinct_colours(const RgbaImage& image, std::size_t stop_at = SIZE_MAX);

}  // namespace bw::test
