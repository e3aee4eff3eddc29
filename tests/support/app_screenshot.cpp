/*
 * Builds and drives an App inside capture_with_program_fonts: its setup callback makes the App
 * once an ImGui context exists, its draw callback updates it. The callbacks work on one local
 * AppShot, which is returned with the picture after the window has closed.
 */
#include "support/app_screenshot.h"

#include "app/app_window.h"
#include "imgui.h"
#include "support/program_screenshot.h"

namespace bw::test {

std::expected<AppShot, std::string> capture_app(const AppShotOptions& options) {
    AppShot shot;
    int frame = 0;
    ScreenshotOptions window;
    window.window = options.window;
    window.frames = options.frames;
    // Setup runs earlier in the same first frame, so shot.app is already set here.
    window.before_frame = [&] { shot.app->before_frame(); };
    auto image = capture_with_program_fonts(
        window,
        [&] {
            AppSeams seams = gui_app_seams(ImGui::GetCurrentContext());
            if (options.seams) options.seams(seams);
            shot.app = make_app(StartupArgs{}, seams);
            if (options.prepare) options.prepare(*shot.app);
        },
        [&] {
            if (options.before_update) options.before_update(*shot.app, frame);
            ++frame;
            shot.app->update();
        });
    if (!image) return std::unexpected(image.error());
    shot.image = std::move(*image);
    return shot;
}

}  // namespace bw::test
