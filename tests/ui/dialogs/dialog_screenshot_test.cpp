// Every dialog of the switch drawn by the real frame over the main window,
// in a light and a dark theme, written as build/test-output/dialog-*.png for
// review (needs a display: Xvfb).
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "app/app_fixture.h"
#include "support/app_screenshot.h"
#include "support/screenshot.h"

namespace bw::test {
namespace {

// `dialog` is a function and not a finished value because some payloads hold paths in the
// workspace, which exists only once a test runs. `name` becomes part of both the picture's file
// name and the test's name.
struct Shot {
    const char* name;
    std::function<Dialog(const std::filesystem::path& ws)> dialog;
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

// The parameters are an index into SHOTS and the theme to draw with.
class DialogScreens : public ::testing::TestWithParam<std::tuple<int, Theme>> {};

TEST_P(DialogScreens, OverTheMainWindow) {
    const Shot& shot = SHOTS[std::get<0>(GetParam())];
    const Theme theme = std::get<1>(GetParam());
    AppFixture f;
    write_note_file(f.workspace() / "idea.md", "Idea for the weekend", "first thoughts\n");
    std::filesystem::create_directories(f.workspace() / "a" / "b");
    std::filesystem::create_directories(f.workspace() / "c");
    f.write_settings([&](Config& c) { c.theme = theme; });

    AppShotOptions options;
    // Several frames, because an auto-sized window has to measure itself before it is drawn at its
    // final size.
    options.frames = 8;
    options.prepare = [&](App& app) { app.dialog = shot.dialog(f.workspace()); };
    auto taken = capture_app(options);
    ASSERT_TRUE(taken) << taken.error();
    auto written =
        write_review_png(std::string("dialog-") + shot.name + "-" + std::string(stored_name(theme)), taken->image);
    ASSERT_TRUE(written) << written.error();
    // An empty or single-coloured picture would have too few colours to pass.
    EXPECT_GT(distinct_colours(taken->image, 64), 20u);
    EXPECT_TRUE(dialog_open(taken->app->dialog)) << "the dialog closed by itself";
}

// Seven shots in two themes give 14 tests. The range follows the size of SHOTS, so an added row is
// covered without a change here.
INSTANTIATE_TEST_SUITE_P(All, DialogScreens,
                         ::testing::Combine(::testing::Range(0, int(std::size(SHOTS))),
                                            ::testing::Values(Theme::KeepLight, Theme::KeepDark)),
                         [](const auto& info) {
                             // GoogleTest doesn't accept a hyphen in these names, and
                             // "about-notices" has one, so the text goes through test_name first.
                             return test_name(std::string(SHOTS[std::get<0>(info.param)].name) + "_" +
                                              std::string(stored_name(std::get<1>(info.param))));
                         });

}  // namespace
}  // namespace bw::test
