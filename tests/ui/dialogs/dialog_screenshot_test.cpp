// Every dialog of the switch drawn by the real frame over the main window,
// in a light and a dark theme, written as build/test-output/dialog-*.png for
// review (needs a display: Xvfb).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/app_fixture.h"
#include "app/app_window.h"
#include "app/runner.h"
#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "support/screenshot.h"

namespace bw::test {
namespace {

struct Shot {
    const char* name;
    std::function<Dialog(const std::filesystem::path& ws)> dialog;
    int frames = 8;
};

const Shot SHOTS[] = {
    {"new-folder", [](const auto& ws) { return Dialog(dlg::NewFolder{ws / "a", "Projects 2025"}); }},
    {"delete", [](const auto& ws) { return Dialog(dlg::Delete{ws / "idea.md", "Idea for the weekend"}); }},
    {"rename", [](const auto&) { return Dialog(dlg::Rename{"Idea for the weekend"}); }},
    {"move", [](const auto&) { return Dialog(dlg::Move{"a/b"}); }},
    {"help", [](const auto&) { return Dialog(dlg::Help{}); }},
    {"about", [](const auto&) { return Dialog(dlg::About{0}); }},
    {"about-notices", [](const auto&) { return Dialog(dlg::About{1}); }},
};

struct ThemeCase {
    Theme theme;
    const char* name;
};
constexpr ThemeCase THEMES[] = {{Theme::KeepLight, "keep-light"}, {Theme::KeepDark, "keep-dark"}};

double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class DialogScreens : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(DialogScreens, OverTheMainWindow) {
    const Shot& shot = SHOTS[std::get<0>(GetParam())];
    const ThemeCase& theme = THEMES[std::get<1>(GetParam())];
    AppFixture f;
    write_note_file(f.workspace() / "idea.md", "Idea for the weekend", "first thoughts\n");
    std::filesystem::create_directories(f.workspace() / "a" / "b");
    std::filesystem::create_directories(f.workspace() / "c");
    f.write_settings([&](Config& c) { c.theme = theme.theme; });

    std::unique_ptr<App> app;
    ScreenshotOptions options;
    options.frames = shot.frames;
    options.test_fonts = false;
    options.before_frame = [&] {
        ImGuiContext* ctx = ImGui::GetCurrentContext();
        FontBank& bank = font_bank(ctx);
        if (!app) {
            bank.set_rebuild_interval(0.0);
            bank.set_content_scale(content_scale());
            app = make_app({}, gui_app_seams(ctx));
            app->dialog = shot.dialog(f.workspace());
        }
        app->before_frame();
        if (bank.update(seconds_now())) font_atlas_changed();
    };
    auto image = capture_window(options, [&] { app->update(); });
    ASSERT_TRUE(image) << image.error();
    const std::string path =
        std::string(BW_TEST_OUTPUT_DIR) + "/dialog-" + shot.name + "-" + theme.name + ".png";
    ASSERT_TRUE(write_png(path, *image)) << path;
    EXPECT_GT(distinct_colours(*image, 64), 20u);
    EXPECT_TRUE(dialog_open(app->dialog)) << "the dialog closed by itself";
}

INSTANTIATE_TEST_SUITE_P(All, DialogScreens,
                         ::testing::Combine(::testing::Range(0, int(std::size(SHOTS))), ::testing::Range(0, 2)),
                         [](const auto& info) {
                             std::string name = std::string(SHOTS[std::get<0>(info.param)].name) + "_" +
                                                THEMES[std::get<1>(info.param)].name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace bw::test
