/*
 * Wraps the caller's hooks around capture_window so that an ImGui context's font bank follows the
 * window. Each frame goes through scale, one-time setup, the caller's before_frame and then the
 * bank's update, so fonts that these steps ask for can be built before drawing.
 */
#include "support/program_screenshot.h"

#include <chrono>
#include <utility>

#include "fonts/install/font_bank.h"
#include "imgui.h"

namespace bw::test {

std::expected<RgbaImage, std::string> capture_with_program_fonts(ScreenshotOptions options,
                                                                 std::function<void()> setup,
                                                                 std::function<void()> draw, int* rebuilds) {
    bool set_up = false;
    options.test_fonts = false;
    // The caller's hook moves into the lambda before the assignment replaces it.
    options.before_frame = [&, each = std::move(options.before_frame)] {
        FontBank& bank = font_bank(ImGui::GetCurrentContext());
        bank.set_content_scale(content_scale());
        if (!set_up) {
            bank.set_rebuild_interval(0.0);
            if (setup) setup();
            set_up = true;
        }
        if (each) each();
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        if (bank.update(now)) {
            if (rebuilds) ++*rebuilds;
            font_atlas_changed();
        }
    };
    options.on_exit = [previous = std::move(options.on_exit)] {
        // The caller's exit hook goes first, while the bank still exists.
        if (previous) previous();
        destroy_font_bank(ImGui::GetCurrentContext());
    };
    return capture_window(options, std::move(draw));
}

}  // namespace bw::test
