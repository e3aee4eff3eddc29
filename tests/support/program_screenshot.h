#pragma once
// Screenshots drawn with the program's own fonts: the window's font bank is
// kept in step before every frame as the program's window keeps it (but
// without throttling rebuilds, so glyphs first wanted in one frame are drawn
// in the next) and destroyed with the window, so a later window in the same
// test never finds it.
//
//   ScreenshotOptions options;
//   options.frames = 6;
//   auto image = bw::test::capture_with_program_fonts(options,
//       [] { apply_theme(ctx, theme, 16, content_scale());      // once, before the first frame
//            install_fonts(ctx, FontPairing::Gothic, Script::Japanese, fonts); },
//       [] { ImGui::Begin("###viewer"); …; ImGui::End(); });     // every frame
//
// options.test_fonts is ignored; options.before_frame runs before every
// frame after `setup`, before the bank's update.
#include <expected>
#include <functional>
#include <string>

#include "support/screenshot.h"

namespace bw::test {

// `rebuilds`, when given, counts the frames in which the bank rebuilt its fonts.
std::expected<RgbaImage, std::string> capture_with_program_fonts(ScreenshotOptions options,
                                                                 std::function<void()> setup,
                                                                 std::function<void()> draw, int* rebuilds = nullptr);

}  // namespace bw::test
