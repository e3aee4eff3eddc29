// The main window and the Settings window in translated interfaces, drawn
// by the real frame (App::update) in a real window (Xvfb) with the
// program's own fonts, written as PNG files to check by eye that no
// translation is cut off or runs out of its widget. A language without a
// catalog yet is skipped.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/app_window.h"
#include "app/runner.h"
#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "language_screens_fixture.h"
#include "support/screenshot.h"

namespace bw::test {
namespace {

constexpr const char* CODES[] = {"zh-Hans", "ko", "ru", "de", "fr", "ar", "he", "hi", "bn", "ta", "th", "my", "am"};

double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void capture(std::uint8_t row, bool settings) {
    AppFixture fx;
    write_language_workspace(fx);
    fx.write_settings([&](Config& c) { c.language = LanguageChoice::fixed(row); });
    std::unique_ptr<App> app;
    ScreenshotOptions options;
    options.test_fonts = false;
    options.frames = 12;
    options.before_frame = [&] {
        ImGuiContext* ctx = ImGui::GetCurrentContext();
        FontBank& bank = font_bank(ctx);
        if (!app) {
            bank.set_rebuild_interval(0.0);
            bank.set_content_scale(content_scale());
            app = make_app(StartupArgs{}, gui_app_seams(ctx));
            app->expanded_folders = {"Projects"};
            if (settings) app->dialog = dlg::Settings{};
        }
        app->before_frame();
        if (bank.update(seconds_now())) font_atlas_changed();
    };
    auto image = capture_window(options, [&] { app->update(); });
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(ui_language_row(), row);
    app.reset();
    const std::string path = std::string(BW_TEST_OUTPUT_DIR) + "/i18n-" + std::string(LANGUAGES[row].code) +
                             (settings ? "-settings.png" : "-main.png");
    ASSERT_TRUE(write_png(path, *image)) << path;
    EXPECT_GT(distinct_colours(*image, 64), 20u);
}

class LanguageScreenshots : public ::testing::TestWithParam<const char*> {};

TEST_P(LanguageScreenshots, MainWindowAndSettings) {
    const auto row = language_row_by_code(GetParam());
    ASSERT_TRUE(row.has_value()) << GetParam();
    if (catalog_text(*row).empty()) GTEST_SKIP() << "no catalog for " << GetParam() << " yet";
    capture(*row, false);
    capture(*row, true);
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageScreenshots, ::testing::ValuesIn(CODES),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace bw::test
