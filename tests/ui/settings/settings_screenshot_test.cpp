// The Settings window drawn by the real frame over the main window, in
// English, Japanese, Arabic and Hindi, in a light and a dark theme: one
// picture at the top (the language picker) and one scrolled to the end (the
// AI connection section), written as build/test-output/settings-*.png for
// review (needs a display: Xvfb). Arabic and Hindi show English texts until
// their catalogs exist; the pictures are for the layout.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/app_fixture.h"
#include "app/app_window.h"
#include "app/runner.h"
#include "fonts/install/font_bank.h"
#include "i18n/languages.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "support/screenshot.h"

namespace bw::test {
namespace {

constexpr const char* LANGS[] = {"en", "ja", "ar", "hi"};

struct ThemeCase {
    Theme theme;
    const char* name;
};
constexpr ThemeCase THEMES[] = {{Theme::KeepLight, "keep-light"}, {Theme::KeepDark, "keep-dark"}};

double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ImGuiWindow* settings_scroll_area() {
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (w->WasActive && std::string_view(w->Name).find("bw-settings-scroll") != std::string_view::npos) return w;
    return nullptr;
}

class SettingsScreens : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(SettingsScreens, OverTheMainWindow) {
    const std::string lang = LANGS[std::get<0>(GetParam())];
    const ThemeCase& theme = THEMES[std::get<1>(GetParam())];
    const bool scrolled = std::get<2>(GetParam());
    AppFixture f;
    write_note_file(f.workspace() / "idea.md", "Idea for the weekend", "first thoughts\n");
    f.write_settings([&](Config& c) {
        c.theme = theme.theme;
        c.language = LanguageChoice::fixed(*language_row_by_code(lang));
        c.provider = Provider::ClaudeSubscription;  // the set-up box shows the step numbering
        c.claude_cli = "/nowhere/claude";
        c.pinned_languages.push_back(lang == "en" ? "ar" : lang);
    });

    std::unique_ptr<App> app;
    ScreenshotOptions options;
    options.frames = 12;
    options.test_fonts = false;
    int frame = 0;
    options.before_frame = [&] {
        ImGuiContext* ctx = ImGui::GetCurrentContext();
        FontBank& bank = font_bank(ctx);
        if (!app) {
            bank.set_rebuild_interval(0.0);
            bank.set_content_scale(content_scale());
            app = make_app({}, gui_app_seams(ctx));
            app->dialog = dlg::Settings{};
        }
        app->before_frame();
        if (bank.update(seconds_now())) font_atlas_changed();
    };
    auto image = capture_window(options, [&] {
        if (scrolled && ++frame > 3)
            if (ImGuiWindow* w = settings_scroll_area()) ImGui::SetScrollY(w, w->ScrollMax.y);
        app->update();
    });
    ASSERT_TRUE(image) << image.error();
    const std::string path = std::string(BW_TEST_OUTPUT_DIR) + "/settings-" + lang + "-" + theme.name +
                             (scrolled ? "-ai" : "") + ".png";
    ASSERT_TRUE(write_png(path, *image)) << path;
    EXPECT_GT(distinct_colours(*image, 64), 20u);
    EXPECT_EQ(app->dialog, Dialog(dlg::Settings{})) << "the window closed by itself";
}

INSTANTIATE_TEST_SUITE_P(All, SettingsScreens,
                         ::testing::Combine(::testing::Range(0, int(std::size(LANGS))), ::testing::Range(0, 2),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             std::string name = std::string(LANGS[std::get<0>(info.param)]) + "_" +
                                                THEMES[std::get<1>(info.param)].name +
                                                (std::get<2>(info.param) ? "_ai" : "");
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace bw::test
