// The Print dialog and the printers window in a headless GUI drawn by the
// real frame (App::update), over a temporary workspace; the printer list,
// the printer tools and the desktop's opener are fake programs.
#include <gtest/gtest.h>

#include <string>

#include "dialog_fixture.h"
#include "i18n/unicode.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "print/http_client.h"
#include "support/fake_programs.h"
#include "support/ui_harness.h"
#include "ui/dialogs/print_dialog.h"

namespace bw::test {
namespace {

// lpstat answering with two printers, Office the default; "-e" waits for
// the file "go" when `hold` is set, so a test sees the listing running.
std::string fake_lpstat(bool hold) {
    std::string body = "case \"$1\" in\n-e) ";
    if (hold) body += "while [ ! -e \"$OUT/go\" ]; do sleep 0.01; done; ";
    body += "printf 'Home\\nOffice\\n';;\n-d) echo 'system default destination: Office';;\nesac";
    return body;
}

class PrintUi : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        programs.add("xdg-open", "printf '%s\\n' \"$1\" >> \"$OUT/opened\"");
        app->seams.program_folders = programs.folders();
        ui.set_ui([this] { app->update(); });
    }
    void open(Dialog d) {
        app->dialog = std::move(d);
        ui.frames(3);
    }
    // Draws frames until the printer listing has answered.
    void until_listed() {
        ASSERT_TRUE(eventually([&] {
            ui.frame();
            return app->printers.result.has_value();
        }));
        ui.frames(2);
    }
    bool enabled(std::string_view label) const {
        auto item = ui.find_item(label);
        return item && !item->disabled;
    }
    // The arguments the fake opener was started with, one a line.
    std::string opened() const {
        return std::filesystem::exists(programs.file("opened")) ? read_file(programs.file("opened")) : "";
    }

    FakePrograms programs;
    UiHarness ui;
};

TEST(PrinterSummary, ShowsTheDefaultElseTheFirstAndCountsTheOthers) {
    struct Case {
        const char* name;
        std::optional<PrinterListReply> result;
        PrinterSummary::Kind kind;
        std::string shown;
        bool is_default;
        std::size_t others;
    };
    using K = PrinterSummary::Kind;
    const Case cases[] = {
        {"not answered", std::nullopt, K::Waiting, "", false, 0},
        {"failed", std::unexpected(std::string("lpstat (CUPS) not found")), K::NoPrinters, "", false, 0},
        {"empty", std::vector<Printer>{}, K::NoPrinters, "", false, 0},
        {"default second", std::vector<Printer>{{"Home", false}, {"Office", true}}, K::Printer, "Office", true, 1},
        {"no default", std::vector<Printer>{{"A", false}, {"B", false}, {"C", false}}, K::Printer, "A", false, 2},
        {"one", std::vector<Printer>{{"Only", true}}, K::Printer, "Only", true, 0},
    };
    for (const Case& c : cases) {
        PrinterListState state;
        state.result = c.result;
        const PrinterSummary s = summarize_printers(state);
        EXPECT_EQ(s.kind, c.kind) << c.name;
        EXPECT_EQ(s.name, c.shown) << c.name;
        EXPECT_EQ(s.is_default, c.is_default) << c.name;
        EXPECT_EQ(s.others, c.others) << c.name;
    }
}

TEST_F(PrintUi, OptionsAreStoredAndPrintServesAPageWithThem) {
    programs.add("lpstat", fake_lpstat(false));
    open_and_edit("idea.md", "# Idea\n\nunsaved words\n");
    open(dlg::Print{});
    until_listed();
    // The summary: the default printer, its badge and the count of the others.
    EXPECT_TRUE(ui.saw_text("Installed printers"));
    EXPECT_TRUE(ui.saw_text("Office"));
    EXPECT_TRUE(ui.saw_text("Default"));
    EXPECT_TRUE(ui.saw_text("+1"));

    ASSERT_TRUE(ui.click("Letter"));
    ASSERT_TRUE(ui.click("Landscape"));
    ASSERT_TRUE(ui.click("Large"));
    ASSERT_TRUE(ui.click("Include the title and print date"));
    const PrintOptions chosen{Paper::Letter, true, TextSize::Large, false};
    EXPECT_EQ(app->config.print, chosen);
    ASSERT_TRUE(ui.click("Print…"));
    ui.frames(2);
    EXPECT_EQ(app->dialog, Dialog(dlg::None{}));
    EXPECT_EQ(load_config().print, chosen);  // written on the way out

    // The Print action opened a print page built with these options and the
    // editor's unsaved text.
    ASSERT_TRUE(eventually([&] { return !opened().empty(); })) << status();
    const Address at = parse_address(std::string(text::trim(opened())));
    auto response = http_exchange(at.port, "GET " + at.route + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                               std::to_string(at.port) + "\r\n\r\n");
    ASSERT_TRUE(response);
    const std::string page = body_of(*response);
    EXPECT_NE(page.find("11in 8.5in"), std::string::npos);
    EXPECT_NE(page.find("12.5pt"), std::string::npos);
    EXPECT_NE(page.find("unsaved words"), std::string::npos);
    EXPECT_EQ(page.find("<header class=\"doc-head\">"), std::string::npos);  // no title-and-date header
}

TEST_F(PrintUi, ReturnPrintsOnlyWithANoteAndCancelStillSavesTheOptions) {
    programs.add("lpstat", fake_lpstat(false));
    open(dlg::Print{});
    EXPECT_TRUE(ui.saw_text("Open a note first"));
    EXPECT_FALSE(enabled("Print…"));
    ui.press(ImGuiKey_Enter);
    ui.frames(2);
    EXPECT_EQ(app->dialog, Dialog(dlg::Print{}));
    EXPECT_TRUE(app->actions.empty());
    ASSERT_TRUE(ui.click("A3"));
    ASSERT_TRUE(ui.click("Cancel"));
    EXPECT_EQ(app->dialog, Dialog(dlg::None{}));
    EXPECT_EQ(load_config().print.paper, Paper::A3);

    open_and_edit("idea.md", "first thoughts\n");
    open(dlg::Print{});
    ui.press(ImGuiKey_Enter);
    ui.frames(2);
    EXPECT_EQ(app->dialog, Dialog(dlg::None{}));
    ASSERT_TRUE(eventually([&] { return !opened().empty(); })) << status();
}

TEST_F(PrintUi, PrintersWindowListsDefaultFirstReloadsAndKeepsTheOldListMeanwhile) {
    programs.add("lpstat", fake_lpstat(true));
    open_and_edit("idea.md", "first thoughts\n");
    open(dlg::Print{});
    EXPECT_TRUE(app->printers.loading);
    ASSERT_TRUE(ui.click("Printers and drivers…"));
    ui.frames(2);
    EXPECT_EQ(app->dialog, Dialog(dlg::Printers{}));
    // Still listing: the spinner's words, Reload disabled.
    EXPECT_TRUE(ui.saw_text("Loading…"));
    EXPECT_FALSE(enabled("Reload"));

    write_file(programs.file("go"), "");
    until_listed();
    EXPECT_TRUE(enabled("Reload"));
    std::vector<std::string> names;
    for (const auto& t : ui.drawn_texts())
        if (t.text == "Office" || t.text == "Home") names.push_back(t.text);
    EXPECT_EQ(names, (std::vector<std::string>{"Office", "Home"}));
    EXPECT_TRUE(ui.saw_text("Default"));

    // Reload: the listing runs again and the old list stays on screen.
    std::filesystem::remove(programs.file("go"));
    ASSERT_TRUE(ui.click("Reload"));
    ui.frame();
    EXPECT_TRUE(app->printers.loading);
    EXPECT_FALSE(enabled("Reload"));
    EXPECT_TRUE(ui.saw_text("Office"));
    write_file(programs.file("go"), "");
    ASSERT_TRUE(eventually([&] {
        ui.frame();
        return !app->printers.loading;
    }));
    ASSERT_TRUE(ui.click("Close"));
    EXPECT_EQ(app->dialog, Dialog(dlg::None{}));
}

TEST_F(PrintUi, ToolRowsAreTheInstalledToolsAndTheCupsPageAndStartThem) {
    programs.add("lpstat", "exit 0");
    programs.add("system-config-printer", "touch \"$OUT/scp\"");
    programs.add("kcmshell5", "printf '%s\\n' \"$@\" > \"$OUT/kde\"");
    open(dlg::Printers{});
    until_listed();
    ASSERT_TRUE(app->printers.tools);
    EXPECT_EQ(*app->printers.tools,
              (std::vector<PrinterSettingsTarget>{PrinterSettingsTarget::PrinterConfigApp,
                                                  PrinterSettingsTarget::KdeSettings,
                                                  PrinterSettingsTarget::CupsAdminPage}));
    EXPECT_TRUE(ui.saw_text("No printers found"));
    EXPECT_FALSE(ui.find_item("Printers & Scanners (System Settings)"));
    EXPECT_FALSE(ui.saw_text("macOS"));

    ASSERT_TRUE(ui.click("Open system-config-printer"));
    ASSERT_TRUE(ui.click("Open KDE System Settings"));
    ASSERT_TRUE(ui.click("CUPS admin page (browser)"));
    EXPECT_TRUE(eventually([&] { return std::filesystem::exists(programs.file("scp")); }));
    // The shell creates the file before its printf writes to it: wait for the words.
    EXPECT_TRUE(eventually([&] { return read_file(programs.file("kde")) == "kcm_printer_manager\n"; }))
        << read_file(programs.file("kde"));
    EXPECT_TRUE(eventually([&] { return opened() == "http://localhost:631/admin\n"; })) << opened();
    EXPECT_EQ(app->dialog, Dialog(dlg::Printers{}));

    // The tool list stays as first found for the rest of the run.
    std::filesystem::remove(programs.folder() / "kcmshell5");
    app->dialog = dlg::None{};
    ui.frame();
    open(dlg::Printers{});
    EXPECT_TRUE(ui.find_item("Open KDE System Settings"));
}

TEST_F(PrintUi, AToolThatCannotStartIsReportedAsAStatus) {
    programs.add("lpstat", "exit 0");
    // The tool was found when the window opened but is gone when clicked.
    programs.add("gnome-control-center", "exit 0");
    open(dlg::Printers{});
    std::filesystem::remove(programs.folder() / "gnome-control-center");
    ASSERT_TRUE(ui.click("Open GNOME Settings"));
    ASSERT_TRUE(eventually([&] {
        ui.frame();
        return !status().empty();
    }));
    EXPECT_EQ(status(), "Couldn't open the OS window: gnome-control-center not found");
    EXPECT_EQ(app->dialog, Dialog(dlg::Printers{}));
}

}  // namespace
}  // namespace bw::test
