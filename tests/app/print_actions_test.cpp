// The print, printer and export actions through the dispatcher, and the
// frame's one-shot reply steps: a fake desktop opener fetches the print page
// from the real loopback server; printer-settings failures come back through
// the frame as a status; the export dialog opens with its proposed target.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>
#include <vector>

#include "app/dispatch.h"
#include "app/frame_steps.h"
#include "app_fixture.h"
#include "platform/programs.h"
#include "support/fake_programs.h"

namespace bw {
namespace {

using test::AppFixture;
using test::write_note_file;

struct PrintActions : ::testing::Test {
    AppFixture f;
    test::FakePrograms fake;
    std::unique_ptr<App> app;
    void SetUp() override {
        write_note_file(ws("work/plan.md"), "a/b:c?", "# Plan\n\nsaved text\n");
        f.write_settings();
        app = f.make();
        app->seams.program_folders = fake.folders();
        app->seams.pdf_browsers = std::vector<PdfBrowser>{};
        app->actions.clear();
        app->status.reset();
    }
    std::filesystem::path ws(const std::string& rel) const { return f.workspace() / rel; }
    void run(Action a) { apply_action(*app, std::move(a)); }
    void open_plan() {
        run(act::OpenPath{ws("work/plan.md"), OpenMode::Editor});
        ASSERT_TRUE(app->current_note);
        app->status.reset();
    }
    std::string status() const { return app->status ? app->status->text : std::string(); }
    // The print page is opened off the window's thread: its outcome arrives
    // in a later frame.
    std::string reported_status() {
        EXPECT_TRUE(test::eventually([&] {
            take_one_shot_replies(*app);
            return app->status.has_value();
        }));
        return status();
    }
};

// A fake desktop opener that fetches the page the way a browser would.
void add_fetching_opener(const test::FakePrograms& fake) {
    fake.add("xdg-open",
             "/usr/bin/curl -s -o \"$OUT/page\" -w '%{http_code}' \"$1\" > \"$OUT/status\"\n"
             "touch \"$OUT/done\"");
}

TEST_F(PrintActions, PrintServesTheEditorTextToTheBrowserAndLeavesTheNoteUnsaved) {
    add_fetching_opener(fake);
    open_plan();
    app->editor_text = "# Plan\n\nunsaved *edit*\n";
    app->dirty = true;
    run(act::Print{});
    EXPECT_EQ(reported_status(), "Opened the print page in your browser");
    ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(fake.file("done")); }));
    EXPECT_EQ(test::read_file(fake.file("status")), "200");
    const std::string page = test::read_file(fake.file("page"));
    EXPECT_NE(page.find("<em>edit</em>"), std::string::npos) << page;
    EXPECT_EQ(page.find("saved text"), std::string::npos);
    EXPECT_NE(page.find("work/plan.md"), std::string::npos);
    EXPECT_NE(page.find("<html lang=\"en\">"), std::string::npos);
    EXPECT_TRUE(app->dirty);
    EXPECT_NE(test::read_file(ws("work/plan.md")).find("saved text"), std::string::npos);
}

TEST_F(PrintActions, PrintWithoutAnOpenerSaysWhy) {
    open_plan();
    run(act::Print{});
    EXPECT_EQ(reported_status(), "Couldn't open the print page: xdg-open not found");
}

// An opener that keeps running (a browser started in the foreground) is
// watched off the window's thread: the action returns at once, and only the
// watch's end says "Opened".
TEST_F(PrintActions, PrintNeverHoldsTheWindowWhileTheOpenerIsWatched) {
    fake.add("xdg-open", "exec sleep 5");
    open_plan();
    const auto before = std::chrono::steady_clock::now();
    run(act::Print{});
    // Waiting for the opener would take its whole watch; not waiting takes
    // a small part of it, also on a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - before, OPENER_SETTLE);
    EXPECT_EQ(status(), "");
    EXPECT_EQ(reported_status(), "Opened the print page in your browser");
}

TEST_F(PrintActions, PrintAndExportNeedAnOpenNote) {
    add_fetching_opener(fake);
    for (Action a : {Action(act::Print{}), Action(act::OpenExport{})}) {
        app->status.reset();
        app->export_dialog.path_text = "/kept.html";
        run(a);
        EXPECT_EQ(status(), "Open a note first");
        EXPECT_TRUE(std::holds_alternative<dlg::None>(app->dialog));
        EXPECT_EQ(app->export_dialog.path_text, "/kept.html");
    }
    EXPECT_FALSE(std::filesystem::exists(fake.file("done")));  // no page was offered
}

TEST_F(PrintActions, OpenExportProposesATargetAndDropsPendingReplies) {
    test::TempDir out("bw-export-dir");
    test::TempDir browsers("bw-browsers");
    test::write_file(browsers / "chromium", "");
    app->seams.pdf_browsers = std::vector<PdfBrowser>{{"Google Chrome", browsers / "chrome"},
                                                      {"Chromium", browsers / "chromium"}};
    app->config.export_dir = out.path();
    app->config.export_format = ExportFormat::Pdf;
    open_plan();

    auto [jtx, jrx] = make_channel<ExportReply>();
    auto [ptx, prx] = make_channel<PickerReply>();
    ExportDialogState& ex = app->export_dialog;
    ex.job = std::move(jrx);
    ex.picker = std::move(prx);
    ex.error = "old error";
    ex.confirmed_path = "/old.pdf";
    ex.saved_path = "/old.pdf";
    ex.ask_overwrite = true;

    run(act::OpenExport{});
    EXPECT_TRUE(std::holds_alternative<dlg::Export>(app->dialog));
    EXPECT_FALSE(app->status);
    EXPECT_EQ(ex.path_text, (out / "a_b_c_.pdf").string());
    EXPECT_EQ(ex.format, ExportFormat::Pdf);
    EXPECT_EQ(ex.pdf_browser, std::optional<std::string>("Chromium"));
    EXPECT_FALSE(ex.job);
    EXPECT_FALSE(ex.picker);
    EXPECT_FALSE(ex.error);
    EXPECT_FALSE(ex.confirmed_path);
    EXPECT_FALSE(ex.saved_path);
    EXPECT_FALSE(ex.ask_overwrite);
    // The earlier jobs' replies now go nowhere.
    EXPECT_FALSE(jtx.send(std::filesystem::path("/late.pdf")));
    EXPECT_FALSE(ptx.send(std::optional<std::string>("/late.pdf")));

    // A folder that no longer exists: the default folder is proposed instead,
    // and without a browser none is named.
    app->config.export_dir = out / "gone";
    app->config.export_format = ExportFormat::Html;
    app->seams.pdf_browsers = std::vector<PdfBrowser>{};
    run(act::OpenExport{});
    EXPECT_EQ(ex.path_text, (default_export_dir() / "a_b_c_.html").string());
    EXPECT_FALSE(ex.pdf_browser);
}

// Takes the frame's replies until a status shows (the worker thread answers
// at its own pace); the status, or empty after the deadline.
std::string next_status(App& app) {
    app.status.reset();
    test::eventually([&] {
        take_one_shot_replies(app);
        return app.status.has_value();
    });
    return app.status ? app.status->text : std::string();
}

TEST_F(PrintActions, PrinterSettingsFailuresArriveThroughTheFrame) {
    struct Case {
        PrinterSettingsTarget target;
        const char* status;
    };
    const Case cases[] = {
        {PrinterSettingsTarget::InstalledDrivers, "Couldn't open the OS window: Windows only"},
        {PrinterSettingsTarget::GnomeSettings, "Couldn't open the OS window: gnome-control-center not found"},
        {PrinterSettingsTarget::KdeSettings, "Couldn't open the OS window: KDE printer settings not found"},
        {PrinterSettingsTarget::CupsAdminPage, "Couldn't open the OS window: xdg-open not found"},
    };
    for (const Case& c : cases) {
        app->status.reset();
        run(act::PrinterAction{c.target});
        EXPECT_FALSE(app->status);  // the dispatcher does not wait
        EXPECT_EQ(next_status(*app), c.status);
    }
}

TEST_F(PrintActions, PrinterSettingsSuccessIsSilentAndTwoRequestsRunTogether) {
    fake.add("gnome-control-center", "printf '%s' \"$*\" > \"$OUT/gnome.tmp\"; mv \"$OUT/gnome.tmp\" \"$OUT/gnome\"");
    run(act::PrinterAction{PrinterSettingsTarget::GnomeSettings});
    ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(fake.file("gnome")); }));
    EXPECT_EQ(test::read_file(fake.file("gnome")), "printers");
    take_one_shot_replies(*app);
    EXPECT_FALSE(app->status);

    // Two requests in one frame: two threads, two messages over two frames.
    app->actions.push_back(act::PrinterAction{PrinterSettingsTarget::WindowsSettings});
    app->actions.push_back(act::PrinterAction{PrinterSettingsTarget::KdeSettings});
    run_action_queue(*app);
    std::multiset<std::string> seen{next_status(*app), next_status(*app)};
    EXPECT_EQ(seen, (std::multiset<std::string>{"Couldn't open the OS window: Windows only",
                                                "Couldn't open the OS window: KDE printer settings not found"}));
}

// All four jobs answer before one frame: each reply is taken in that frame,
// in order (the picker's fresh path first, so the export's failure that came
// with it stays visible), and the channels are let go so nothing is taken twice.
TEST_F(PrintActions, OneShotRepliesAreTakenInOrderAndOnlyOnce) {
    ExportDialogState& ex = app->export_dialog;
    ex.format = ExportFormat::Html;
    auto [ptx, prx] = make_channel<PickerReply>();
    auto [etx, erx] = make_channel<ExportReply>();
    auto [ltx, lrx] = make_channel<PrinterListReply>();
    ex.picker = std::move(prx);
    ex.job = std::move(erx);
    app->printers.receiver = std::move(lrx);
    app->printers.loading = true;
    ASSERT_TRUE(ptx.send(std::optional<std::string>("/tmp/out/Chosen.html")));
    ASSERT_TRUE(etx.send(std::unexpected(std::string("the browser did not write the PDF"))));
    ASSERT_TRUE(ltx.send(std::vector<Printer>{{"Zebra", true}}));
    ASSERT_TRUE(app->printer_action_tx.send("Windows only"));
    ASSERT_TRUE(app->printer_action_tx.send("KDE printer settings not found"));

    take_one_shot_replies(*app);
    EXPECT_EQ(ex.path_text, "/tmp/out/Chosen.html");
    EXPECT_EQ(ex.confirmed_path, std::optional<std::string>("/tmp/out/Chosen.html"));
    EXPECT_EQ(ex.error, std::optional<std::string>("the browser did not write the PDF"));
    EXPECT_FALSE(ex.picker);
    EXPECT_FALSE(ex.job);
    EXPECT_FALSE(app->printers.loading);
    EXPECT_FALSE(app->printers.receiver);
    ASSERT_TRUE(app->printers.result && *app->printers.result);
    EXPECT_EQ(**app->printers.result, (std::vector<Printer>{{"Zebra", true}}));
    EXPECT_EQ(status(), "Couldn't open the OS window: Windows only");

    // Taken once: the one-shot channels are closed, and the printer-action
    // channel gives its second text to the next frame only.
    EXPECT_FALSE(ptx.send(std::optional<std::string>("/tmp/out/Again.html")));
    EXPECT_FALSE(etx.send(std::filesystem::path("/tmp/out/Again.html")));
    EXPECT_FALSE(ltx.send(std::vector<Printer>{}));
    app->status.reset();
    take_one_shot_replies(*app);
    EXPECT_EQ(status(), "Couldn't open the OS window: KDE printer settings not found");
    app->status.reset();
    take_one_shot_replies(*app);
    EXPECT_FALSE(app->status);
}

// The picker confirmed the name the user typed; when the format's extension
// had to be added, the file it names was never shown, so replacing it asks.
TEST_F(PrintActions, PickedPathCountsAsConfirmedOnlyWithItsOwnExtension) {
    struct Case {
        const char* picked;
        ExportFormat format;
        const char* path;
        bool confirmed;
    };
    const Case cases[] = {
        {"/tmp/out/report.pdf", ExportFormat::Pdf, "/tmp/out/report.pdf", true},
        {"/tmp/out/report", ExportFormat::Pdf, "/tmp/out/report.pdf", false},
        {"/tmp/out/report.HTML", ExportFormat::Pdf, "/tmp/out/report.pdf", false},
    };
    for (const Case& c : cases) {
        ExportDialogState& ex = app->export_dialog;
        ex = ExportDialogState{};
        ex.format = c.format;
        ex.ask_overwrite = true;
        auto [tx, rx] = make_channel<PickerReply>();
        ex.picker = std::move(rx);
        tx.send(std::optional<std::string>(c.picked));
        take_one_shot_replies(*app);
        EXPECT_EQ(ex.path_text, c.path) << c.picked;
        EXPECT_EQ(ex.confirmed_path.has_value(), c.confirmed) << c.picked;
        EXPECT_FALSE(ex.ask_overwrite);
    }
}

}  // namespace
}  // namespace bw
