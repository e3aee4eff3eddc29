// The Settings window drawn by the real frame over the main window, in
// English, Japanese, Arabic and Hindi, in a light and a dark theme: one
// picture at the top (the language picker) and one scrolled to the end (the
// AI connection section), written as build/test-output/settings-*.png for
// review (needs a display: Xvfb). Arabic and Hindi show English texts until
// their catalogs exist; the pictures are for the layout.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "app/app_fixture.h"
#include "i18n/languages.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "support/app_screenshot.h"
#include "support/screenshot.h"

namespace bw::test {
namespace {

constexpr const char* LANGS[] = {"en", "ja", "ar", "hi"};

ImGuiWindow* settings_scroll_area() {
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (w->WasActive && std::string_view(w->Name).find("bw-settings-scroll") != std::string_view::npos) return w;
    return nullptr;
}

class SettingsScreens : public ::testing::TestWithParam<std::tuple<int, Theme, bool>> {};

TEST_P(SettingsScreens, OverTheMainWindow) {
    const std::string lang = LANGS[std::get<0>(GetParam())];
    const Theme theme = std::get<1>(GetParam());
    const bool scrolled = std::get<2>(GetParam());
    AppFixture f;
    write_note_file(f.workspace() / "idea.md", "Idea for the weekend", "first thoughts\n");
    f.write_settings([&](Config& c) {
        c.theme = theme;
        c.language = LanguageChoice::fixed(*language_row_by_code(lang));
        c.provider = Provider::ClaudeSubscription;  // the set-up box shows the step numbering
        c.claude_cli = "/nowhere/claude";
        c.pinned_languages.push_back(lang == "en" ? "ar" : lang);
    });

    AppShotOptions options;
    options.frames = 12;
    options.prepare = [](App& app) { app.dialog = dlg::Settings{}; };
    if (scrolled)
        options.before_update = [](App&, int frame) {
            if (frame < 3) return;
            if (ImGuiWindow* w = settings_scroll_area()) ImGui::SetScrollY(w, w->ScrollMax.y);
        };
    auto taken = capture_app(options);
    ASSERT_TRUE(taken) << taken.error();
    auto written = write_review_png("settings-" + lang + "-" + std::string(stored_name(theme)) + (scrolled ? "-ai" : ""),
                                    taken->image);
    ASSERT_TRUE(written) << written.error();
    EXPECT_GT(distinct_colours(taken->image, 64), 20u);
    EXPECT_EQ(taken->app->dialog, Dialog(dlg::Settings{})) << "the window closed by itself";
}

INSTANTIATE_TEST_SUITE_P(All, SettingsScreens,
                         ::testing::Combine(::testing::Range(0, int(std::size(LANGS))),
                                            ::testing::Values(Theme::KeepLight, Theme::KeepDark), ::testing::Bool()),
                         [](const auto& info) {
                             return test_name(std::string(LANGS[std::get<0>(info.param)]) + "_" +
                                              std::string(stored_name(std::get<1>(info.param))) +
                                              (std::get<2>(info.param) ? "_ai" : ""));
                         });

}  // namespace
}  // namespace bw::test
