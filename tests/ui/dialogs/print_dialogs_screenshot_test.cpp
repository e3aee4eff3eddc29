// The Print dialog, the printers window and the Save as HTML / PDF dialog in
// its states, drawn by the real frame over the main window in a light and a
// dark theme, written as build/test-output/dialog-*.png for review (needs a
// display: Xvfb).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/app_fixture.h"
#include "app/app_window.h"
#include "app/note_lifecycle.h"
#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "print/export/export_dialog.h"
#include "support/fake_programs.h"
#include "support/screenshot.h"

namespace bw::test {
namespace {

struct ShotPlaces {
    const std::filesystem::path& ws;
    const std::filesystem::path& out;  // an export folder
};

// Puts the App into the state a picture shows.
struct Shot {
    const char* name;
    std::function<void(App&, const ShotPlaces&)> prepare;
};

std::vector<Printer> two_printers() {
    return {{"Office_Laser_Color_MFP", true}, {"Home", false}, {"Studio_Plotter", false}};
}

void open_export(App& app, const ShotPlaces& s) {
    ASSERT_TRUE(open_note(app, app.notes.front(), std::nullopt));
    ASSERT_TRUE(prepare_export_dialog(app.export_dialog, app.config, app.current_note->title,
                                      {PdfBrowser{"Chromium", "/bin/sh"}}));
    app.export_dialog.path_text = (s.out / "Idea for the weekend.pdf").string();
    app.export_dialog.format = ExportFormat::Pdf;
    app.dialog = dlg::Export{};
}

const Shot SHOTS[] = {
    {"print",
     [](App& app, const ShotPlaces&) {
         ASSERT_TRUE(open_note(app, app.notes.front(), std::nullopt));
         app.printers.result = two_printers();
         app.config.print.landscape = true;
         app.dialog = dlg::Print{};
     }},
    {"printers",
     [](App& app, const ShotPlaces&) {
         app.printers.result = two_printers();
         app.dialog = dlg::Printers{};
     }},
    {"export-ready", [](App& app, const ShotPlaces& s) { open_export(app, s); }},
    {"export-overwrite",
     [](App& app, const ShotPlaces& s) {
         open_export(app, s);
         write_file(s.out / "Idea for the weekend.pdf", "%PDF-1.4\n");
         app.export_dialog.ask_overwrite = true;
     }},
    {"export-saved",
     [](App& app, const ShotPlaces& s) {
         open_export(app, s);
         write_file(s.out / "Idea for the weekend.pdf", "%PDF-1.4\n");
         app.export_dialog.saved_path = s.out / "Idea for the weekend.pdf";
     }},
};

struct ThemeCase {
    Theme theme;
    const char* name;
};
constexpr ThemeCase THEMES[] = {{Theme::KeepLight, "keep-light"}, {Theme::KeepDark, "keep-dark"}};

double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class PrintDialogScreens : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(PrintDialogScreens, OverTheMainWindow) {
    const Shot& shot = SHOTS[std::get<0>(GetParam())];
    const ThemeCase& theme = THEMES[std::get<1>(GetParam())];
    AppFixture f;
    write_note_file(f.workspace() / "notes" / "idea.md", "Idea for the weekend", "first thoughts\n");
    const std::filesystem::path out = f.path("exports");
    std::filesystem::create_directories(out);
    f.write_settings([&](Config& c) { c.theme = theme.theme; });
    // The printer tools and openers are fakes: the window lists what it finds.
    FakePrograms programs;
    programs.add("system-config-printer", "exit 0");
    programs.add("gnome-control-center", "exit 0");
    programs.add("lpstat", "exit 0");
    programs.add("zenity", "exit 1");

    std::unique_ptr<App> app;
    ScreenshotOptions options;
    options.frames = 8;
    options.test_fonts = false;
    options.before_frame = [&] {
        ImGuiContext* ctx = ImGui::GetCurrentContext();
        FontBank& bank = font_bank(ctx);
        if (!app) {
            bank.set_rebuild_interval(0.0);
            bank.set_content_scale(content_scale());
            AppSeams seams = gui_app_seams(ctx);
            seams.program_folders = programs.folders();
            app = make_app({}, seams);
            shot.prepare(*app, ShotPlaces{f.workspace(), out});
        }
        app->before_frame();
        if (bank.update(seconds_now())) font_atlas_changed();
    };
    auto image = capture_window(options, [&] { app->update(); });
    ASSERT_TRUE(image) << image.error();
    const std::string path = std::string(BW_TEST_OUTPUT_DIR) + "/dialog-" + shot.name + "-" + theme.name + ".png";
    ASSERT_TRUE(write_png(path, *image)) << path;
    EXPECT_GT(distinct_colours(*image, 64), 20u);
    EXPECT_TRUE(dialog_open(app->dialog)) << "the dialog closed by itself";
}

INSTANTIATE_TEST_SUITE_P(All, PrintDialogScreens,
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
