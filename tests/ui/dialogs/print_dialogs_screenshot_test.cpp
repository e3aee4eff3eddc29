// The Print dialog, the printers window and the Save as HTML / PDF dialog in
// its states, drawn by the real frame over the main window in a light and a
// dark theme, written as build/test-output/dialog-*.png for review (needs a
// display: Xvfb).
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "app/app_fixture.h"
#include "app/note_lifecycle.h"
#include "print/export/export_dialog.h"
#include "support/app_screenshot.h"
#include "support/fake_programs.h"
#include "support/screenshot.h"

namespace bw::test {
namespace {

// Holds references, not copies, so a prepare step must use the paths during its call and not keep
// them.
struct ShotPlaces {
    const std::filesystem::path& ws;
    const std::filesystem::path& out;  // an export folder
};

// Puts the App into the state a picture shows.
struct Shot {
    // Goes into both the picture's file name and the test's name, so each entry needs its own.
    const char* name;
    std::function<void(App&, const ShotPlaces&)> prepare;
};

// Three entries, with the flag true on the first alone; the shots assign the list straight to the
// App's printer result.
std::vector<Printer> two_printers() {
    return {{"Office_Laser_Color_MFP", true}, {"Home", false}, {"Studio_Plotter", false}};
}

// Common start of the export shots. It must return void because ASSERT_TRUE does a plain return,
// which leaves this helper but not the lambda calling it.
void open_export(App& app, const ShotPlaces& s) {
    ASSERT_TRUE(open_note(app, app.notes.front(), std::nullopt));
    // The note has to be opened first, since the title is read from current_note.
    ASSERT_TRUE(prepare_export_dialog(app.export_dialog, app.config, app.current_note->title,
                                      {PdfBrowser{"Chromium", "/bin/sh"}}));
    // Path and format are set directly, without choose_export_format and its extension rewrite, so
    // the ".pdf" ending and the format must be kept in step by hand.
    app.export_dialog.path_text = (s.out / "Idea for the weekend.pdf").string();
    app.export_dialog.format = ExportFormat::Pdf;
    app.dialog = dlg::Export{};
}

// The tests pick entries by index: five shots in two themes give ten tests, and a new entry is
// picked up without further changes.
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
         // Same name as in path_text, so the question is shown about a file that does exist.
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

class PrintDialogScreens : public ::testing::TestWithParam<std::tuple<int, Theme>> {};

TEST_P(PrintDialogScreens, OverTheMainWindow) {
    const Shot& shot = SHOTS[std::get<0>(GetParam())];
    const Theme theme = std::get<1>(GetParam());
    AppFixture f;
    write_note_file(f.workspace() / "notes" / "idea.md", "Idea for the weekend", "first thoughts\n");
    const std::filesystem::path out = f.path("exports");
    std::filesystem::create_directories(out);
    f.write_settings([&](Config& c) { c.theme = theme; });
    // The printer tools and openers are fakes: the window lists what it finds.
    FakePrograms programs;
    programs.add("system-config-printer", "exit 0");
    programs.add("gnome-control-center", "exit 0");
    programs.add("lpstat", "exit 0");
    programs.add("zenity", "exit 1");

    AppShotOptions options;
    options.frames = 8;
    options.seams = [&](AppSeams& seams) { seams.program_folders = programs.folders(); };
    options.prepare = [&](App& app) { shot.prepare(app, ShotPlaces{f.workspace(), out}); };
    // Declared after the fixture and the fake programs, so the App it holds is destroyed before
    // them.
    auto taken = capture_app(options);
    ASSERT_TRUE(taken) << taken.error();
    // Written before the checks below, so the picture is there to look at when one of them fails.
    auto written =
        write_review_png(std::string("dialog-") + shot.name + "-" + std::string(stored_name(theme)), taken->image);
    ASSERT_TRUE(written) << written.error();
    // Catches a blank picture; the main window alone could still pass, hence the dialog check that
    // follows.
    EXPECT_GT(distinct_colours(taken->image, 64), 20u);
    EXPECT_TRUE(dialog_open(taken->app->dialog)) << "the dialog closed by itself";
}

INSTANTIATE_TEST_SUITE_P(All, PrintDialogScreens,
                         ::testing::Combine(::testing::Range(0, int(std::size(SHOTS))),
                                            ::testing::Values(Theme::KeepLight, Theme::KeepDark)),
                         [](const auto& info) {
                             // GoogleTest wants unique names without characters such as the hyphen
                             // in "export-ready", so shot and theme are joined and passed through
                             // test_name.
                             return test_name(std::string(SHOTS[std::get<0>(info.param)].name) + "_" +
                                              std::string(stored_name(std::get<1>(info.param))));
                         });

}  // namespace
}  // namespace bw::test
