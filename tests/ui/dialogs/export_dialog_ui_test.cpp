// The Save as HTML / PDF dialog in a headless GUI drawn by the real frame
// (App::update) over a temporary export folder: the proposed path, the
// format switch, the overwrite question, Browse… through a fake save panel,
// progress while a (fake) browser works, the result's buttons, errors; and
// one PDF made by the real browser through the dialog.
#include <gtest/gtest.h>

#include <string>

#include "dialog_fixture.h"
#include "i18n/unicode.h"
#include "imgui.h"
#include "platform/process.h"
#include "platform/programs.h"
#include "support/fake_programs.h"
#include "support/ui_harness.h"
#include "ui/dialogs/export_dialog.h"

namespace bw::test {
namespace {

using namespace std::chrono_literals;

// A fake browser printing the served page into the PDF it is asked for;
// with `hold` it first waits for the file "go".
std::string fake_browser(bool hold) {
    std::string body =
        "for a; do case \"$a\" in --print-to-pdf=*) out=\"${a#--print-to-pdf=}\";; esac; url=\"$a\"; done\n";
    if (hold) body += "while [ ! -e \"$OUT/go\" ]; do sleep 0.01; done\n";
    body += "/usr/bin/curl -s -o /dev/null \"$url\" && printf '%%PDF-1.4 fake\\n' > \"$out\"";
    return body;
}

class ExportUi : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        export_dir = f.path("exports");
        std::filesystem::create_directories(export_dir);
        app->config.export_dir = export_dir;
        programs.add("xdg-open", "printf '%s\\n' \"$@\" >> \"$OUT/opened\"");
        app->seams.program_folders = programs.folders();
        app->seams.pdf_browsers = std::vector<PdfBrowser>{{"Fake Browser", programs.add("browser", fake_browser(false))}};
        ui.set_ui([this] { app->update(); });
    }
    // OpenExport as the note menu queues it, with the note open.
    void open_dialog() {
        open_and_edit("idea.md", "# Idea\n\nwritten in the dialog test\n");
        app->actions.push_back(act::OpenExport{});
        ui.frames(3);
        ASSERT_EQ(app->dialog, Dialog(dlg::Export{}));
    }
    ExportDialogState& state() { return app->export_dialog; }
    bool enabled(std::string_view label) const {
        auto item = ui.find_item(label);
        return item && !item->disabled;
    }
    // Clicks Browse… and waits for the save panel's answer to be taken.
    void browse() {
        ASSERT_TRUE(ui.click("Browse…"));
        ASSERT_TRUE(eventually([&] {
            ui.frame();
            return !state().picker;
        }));
        ui.frames(2);
    }
    void until_done() {
        ASSERT_TRUE(eventually([&] {
            ui.frame();
            return !state().job;
        }, 60s));
        ui.frames(2);
    }
    std::string opened() const {
        return std::filesystem::exists(programs.file("opened")) ? read_file(programs.file("opened")) : "";
    }

    std::filesystem::path export_dir;
    FakePrograms programs;
    UiHarness ui;
};

TEST(ExportDialogLogic, FormatSwitchRewritesTheExtensionAndClearsTheOutcome) {
    ExportDialogState s;
    s.path_text = "/tmp/x/Trip.html";
    s.ask_overwrite = true;
    s.error = "boom";
    s.saved_path = "/tmp/x/Trip.html";
    choose_export_format(s, ExportFormat::Pdf);
    EXPECT_EQ(s.path_text, "/tmp/x/Trip.pdf");
    EXPECT_FALSE(s.ask_overwrite);
    EXPECT_FALSE(s.error);
    EXPECT_FALSE(s.saved_path);
    s.error = "kept";
    choose_export_format(s, ExportFormat::Pdf);  // the same format: nothing
    EXPECT_EQ(s.error, "kept");
    choose_export_format(s, ExportFormat::Html);
    EXPECT_EQ(s.path_text, "/tmp/x/Trip.html");
}

TEST(ExportDialogLogic, SaveNeedsANoteAValidPathNoJobAndABrowserForPdf) {
    struct Case {
        const char* name;
        bool note, valid, running, picking;
        ExportFormat format;
        bool browser, enabled;
    };
    const Case cases[] = {
        {"html ready", true, true, false, false, ExportFormat::Html, false, true},
        {"pdf with browser", true, true, false, false, ExportFormat::Pdf, true, true},
        {"pdf without browser", true, true, false, false, ExportFormat::Pdf, false, false},
        {"no note", false, true, false, false, ExportFormat::Html, true, false},
        {"bad path", true, false, false, false, ExportFormat::Html, true, false},
        {"running", true, true, true, false, ExportFormat::Html, true, false},
        {"picking", true, true, false, true, ExportFormat::Html, true, false},
    };
    for (const Case& c : cases) {
        ExportDialogState s;
        s.format = c.format;
        if (c.browser) s.pdf_browser = "Chromium";
        if (c.running) s.job = make_channel<ExportReply>().second;
        if (c.picking) s.picker = make_channel<PickerReply>().second;
        EXPECT_EQ(export_save_enabled(s, c.note, c.valid), c.enabled) << c.name;
    }
}

TEST_F(ExportUi, ProposesTheNoteNameInTheExportFolderAndFollowsTheFormat) {
    open_dialog();
    EXPECT_EQ(state().path_text, (export_dir / "Idea.html").string());
    EXPECT_TRUE(ui.saw_text("Idea"));
    EXPECT_TRUE(enabled("Save"));
    ASSERT_TRUE(ui.click("PDF"));
    EXPECT_EQ(state().path_text, (export_dir / "Idea.pdf").string());
    EXPECT_TRUE(ui.saw_text("Browser used for the PDF: Fake Browser"));
    ASSERT_TRUE(ui.click("HTML"));
    EXPECT_EQ(state().path_text, (export_dir / "Idea.html").string());

    // An invalid path: the warning, and Save is disabled; empty: no warning.
    ASSERT_TRUE(ui.replace_text("###bw-export-path", "relative/Idea.html"));
    ui.frames(2);
    EXPECT_TRUE(ui.saw_text("Check the location"));
    EXPECT_FALSE(enabled("Save"));
    ASSERT_TRUE(ui.replace_text("###bw-export-path", ""));
    ui.press(ImGuiKey_Backspace);
    ui.frames(2);
    EXPECT_TRUE(state().path_text.empty());
    EXPECT_FALSE(ui.saw_text("Check the location"));
    EXPECT_FALSE(enabled("Save"));

    // Cancel remembers the chosen format in the settings file.
    ASSERT_TRUE(ui.click("PDF"));
    ASSERT_TRUE(ui.click("Cancel"));
    EXPECT_EQ(app->dialog, Dialog(dlg::None{}));
    EXPECT_EQ(load_config().export_format, ExportFormat::Pdf);
}

// A title starting with a dot is not proposed as a hidden file, and
// direction controls typed or pasted into the path never reach it: the field
// shows the path that is written, and the file gets exactly that name.
TEST_F(ExportUi, TheWrittenNameIsTheOneShown) {
    write_note_file(ws() / "dotnet.md", ".NET notes", "x\n");
    reload_workspace(*app);
    open_and_edit("dotnet.md", "written in the dialog test\n");
    app->actions.push_back(act::OpenExport{});
    ui.frames(3);
    ASSERT_EQ(app->dialog, Dialog(dlg::Export{}));
    EXPECT_EQ(state().path_text, (export_dir / "NET notes.html").string());

    const std::string typed = (export_dir / "report\u202Elmth.exe\u200F.html").string();
    ASSERT_TRUE(ui.replace_text("###bw-export-path", typed));
    ui.frames(2);
    const auto shown = export_dir / "reportlmth.exe.html";
    EXPECT_EQ(state().path_text, shown.string());
    EXPECT_FALSE(ui.saw_text("Check the location"));
    ASSERT_TRUE(enabled("Save"));
    // Typing goes on where the caret was, after the dropped controls.
    ui.type_text("\u202Ex");
    EXPECT_EQ(state().path_text, shown.string() + "x");
    ui.press(ImGuiKey_Backspace);
    ui.frames(2);
    ASSERT_TRUE(ui.click("Save"));
    until_done();
    EXPECT_EQ(state().saved_path, shown);
    EXPECT_NE(read_file(shown).find("written in the dialog test"), std::string::npos);
    EXPECT_EQ(list_names(export_dir), std::vector<std::string>{"reportlmth.exe.html"});
}

// Dropping a direction control leaves the field's editing sound: the caret
// stays after multi-byte text pasted with it, and undo takes back what was
// typed without eating a neighbouring character.
TEST_F(ExportUi, DroppedControlsLeaveCaretAndUndoSound) {
    write_note_file(ws() / "plan.md", "Plan", "x\n");
    reload_workspace(*app);
    open_and_edit("plan.md", "body\n");
    app->actions.push_back(act::OpenExport{});
    ui.frames(3);
    ASSERT_EQ(app->dialog, Dialog(dlg::Export{}));
    const std::string base = (export_dir / "ab").string();
    ASSERT_TRUE(ui.replace_text("###bw-export-path", base));
    ui.frames(2);
    ui.press(ImGuiKey_LeftArrow);  // between "a" and "b"
    ui.frames(1);
    ui.type_text("\u00e9\u202E\u65e5\u2028");
    ui.frames(1);
    EXPECT_EQ(state().path_text, (export_dir / "a\u00e9\u65e5b").string());
    ui.type_text("z");
    EXPECT_EQ(state().path_text, (export_dir / "a\u00e9\u65e5zb").string());
    ui.press(ImGuiMod_Ctrl | ImGuiKey_Z);
    ui.frames(1);
    const std::string undone = state().path_text;
    // Undo never leaves text that was never in the field.
    EXPECT_TRUE(undone == (export_dir / "a\u00e9\u65e5b").string() || undone == base) << undone;
    EXPECT_EQ(text::without_name_invisibles(undone), undone);
}

// Only the file name is kept clear of invisible characters: a folder that
// holds one, saved as the export folder or picked with Browse…, keeps its
// name through typing, and the file is written into it.
TEST_F(ExportUi, AFolderHoldingInvisiblesKeepsItsName) {
    const auto folder = export_dir / "Notes\u200Fold";
    std::filesystem::create_directories(folder);
    struct Case {
        const char* name;
        bool picked;
    };
    for (const Case c : {Case{"saved export folder", false}, Case{"picked folder", true}}) {
        SCOPED_TRACE(c.name);
        const std::string file = c.picked ? "Picked.html" : "Idea.html";
        const auto target = folder / file;
        if (c.picked) {
            programs.add("zenity", "echo '" + target.string() + "'");
        } else {
            app->config.export_dir = folder;
        }
        open_dialog();
        if (c.picked) {
            ASSERT_NO_FATAL_FAILURE(browse());
        }
        ASSERT_EQ(state().path_text, target.string());
        // A control typed at the end goes; the folder's mark stays.
        ASSERT_TRUE(ui.type_into("###bw-export-path", "\u202E"));
        EXPECT_EQ(state().path_text, target.string());
        // The caret stays at the end of the name, after the folder's mark.
        ui.press(ImGuiKey_LeftArrow);
        ui.frames(1);
        ui.type_text("\u00e9\u2028");
        EXPECT_EQ(state().path_text, (folder / (file.substr(0, file.size() - 1) + "\u00e9l")).string());
        ui.press(ImGuiKey_Backspace);
        ui.frames(2);
        ASSERT_EQ(state().path_text, target.string());
        ASSERT_TRUE(ui.click("Save"));
        until_done();
        EXPECT_EQ(state().saved_path, target) << state().error.value_or("");
        EXPECT_NE(read_file(target).find("written in the dialog test"), std::string::npos);
        EXPECT_EQ(list_names(export_dir), std::vector<std::string>{"Notes\u200Fold"});
        ASSERT_TRUE(ui.click("Close"));
        ASSERT_EQ(app->dialog, Dialog(dlg::None{}));
    }
    EXPECT_EQ(list_names(folder), (std::vector<std::string>{"Idea.html", "Picked.html"}));
}

TEST_F(ExportUi, AnExistingFileIsReplacedOnlyAfterTheQuestion) {
    const auto target = export_dir / "Idea.html";
    write_file(target, "old contents");
    open_dialog();
    ASSERT_TRUE(ui.click("Save"));
    ui.frames(2);
    EXPECT_TRUE(state().ask_overwrite);
    EXPECT_TRUE(ui.saw_text("This file already exists. Overwrite it?"));
    EXPECT_FALSE(state().job);
    // "Cancel" of the question hides it and writes nothing.
    ASSERT_TRUE(ui.click("###bw-export-overwrite-cancel"));
    EXPECT_FALSE(state().ask_overwrite);
    // Typing into the path also takes the question away.
    ASSERT_TRUE(ui.click("Save"));
    ui.frames(2);
    ASSERT_TRUE(state().ask_overwrite);
    ASSERT_TRUE(ui.type_into("###bw-export-path", "x"));
    EXPECT_FALSE(state().ask_overwrite);
    ui.press(ImGuiKey_Backspace);
    ui.frames(2);
    EXPECT_EQ(read_file(target), "old contents");

    ASSERT_TRUE(ui.click("Save"));
    ui.frames(2);
    ASSERT_TRUE(ui.click("Overwrite"));
    until_done();
    EXPECT_NE(read_file(target).find("written in the dialog test"), std::string::npos);
    EXPECT_EQ(state().saved_path, target);
    EXPECT_TRUE(ui.saw_text("✔ Saved"));
    EXPECT_TRUE(ui.find_item("Close"));
    EXPECT_FALSE(ui.find_item("###bw-export-overwrite"));
    EXPECT_EQ(load_config().export_dir, export_dir);  // the folder is remembered
}

TEST_F(ExportUi, ProgressWhileTheBrowserWorksThenOpenAndShowTheFile) {
    app->seams.pdf_browsers = std::vector<PdfBrowser>{{"Fake Browser", programs.add("browser", fake_browser(true))}};
    open_dialog();
    ASSERT_TRUE(ui.click("PDF"));
    ASSERT_TRUE(ui.click("Save"));
    ui.frames(2);
    ASSERT_TRUE(state().job);
    EXPECT_TRUE(ui.saw_text("Creating the PDF…"));
    EXPECT_FALSE(enabled("Save"));
    EXPECT_FALSE(enabled("Cancel"));
    EXPECT_FALSE(enabled("###bw-export-path"));
    EXPECT_FALSE(enabled("HTML"));
    // Neither Cancel nor the title bar's close button closes it now.
    DialogChoice closing;
    closing.window_open = false;
    closing.cancel = true;
    apply_export_outcome(*app, closing);
    EXPECT_EQ(app->dialog, Dialog(dlg::Export{}));

    write_file(programs.file("go"), "");
    until_done();
    const auto pdf = export_dir / "Idea.pdf";
    ASSERT_EQ(state().saved_path, pdf) << state().error.value_or("");
    EXPECT_EQ(load_config().export_format, ExportFormat::Pdf);

    ASSERT_TRUE(ui.click("Open file"));
    EXPECT_TRUE(eventually([&] { return opened() == pdf.string() + "\n"; })) << opened();
    EXPECT_EQ(status(), "");
    // No file manager answers on the bus (gdbus fails): the folder opens.
    programs.add("gdbus", "exit 1");
    ASSERT_TRUE(ui.click("Show in folder"));
    EXPECT_TRUE(eventually([&] { return opened().ends_with(export_dir.string() + "\n"); })) << opened();

    // The file went away: the failure comes back as a status message.
    std::filesystem::remove(pdf);
    ASSERT_TRUE(ui.click("Show in folder"));
    ASSERT_TRUE(eventually([&] {
        ui.frame();
        return !status().empty();
    }));
    EXPECT_EQ(status(), "Couldn't open the OS window: not an exported file");
    ASSERT_TRUE(ui.click("Close"));
    EXPECT_EQ(app->dialog, Dialog(dlg::None{}));
}

TEST_F(ExportUi, BrowseTakesThePickedPathWhichNeedsNoQuestion) {
    const auto picked = f.path("picked") / "Chosen.html";
    std::filesystem::create_directories(picked.parent_path());
    write_file(picked, "old");
    programs.add("zenity", "printf '%s\\n' \"$@\" > \"$OUT/zenity\"; echo '" + picked.string() + "'");
    open_dialog();
    ASSERT_NO_FATAL_FAILURE(browse());
    EXPECT_EQ(state().path_text, picked.string());
    // The panel was offered the proposed file.
    EXPECT_NE(read_file(programs.file("zenity")).find((export_dir / "Idea.html").string()), std::string::npos);
    ASSERT_TRUE(ui.click("Save"));
    until_done();
    EXPECT_FALSE(state().ask_overwrite);
    EXPECT_NE(read_file(picked).find("written in the dialog test"), std::string::npos);
}

TEST_F(ExportUi, FailuresAreShownInTheDialog) {
    // The save panel fails.
    programs.add("zenity", "echo 'Gtk-WARNING: no display' >&2; echo 'cannot open display' >&2; exit 3");
    open_dialog();
    ASSERT_NO_FATAL_FAILURE(browse());
    EXPECT_TRUE(ui.saw_text("Save failed: zenity: cannot open display"));

    // The browser fails; the target stays as it was.
    app->seams.pdf_browsers = std::vector<PdfBrowser>{{"Fake Browser", programs.add("browser", "exit 1")}};
    app->export_dialog.pdf_browser = "Fake Browser";
    ASSERT_TRUE(ui.click("PDF"));
    EXPECT_FALSE(state().error);  // the format change cleared it
    ASSERT_TRUE(ui.click("Save"));
    until_done();
    EXPECT_TRUE(ui.saw_text("Save failed: Fake Browser could not create the PDF (exit status: 1)"));
    EXPECT_FALSE(std::filesystem::exists(export_dir / "Idea.pdf"));
    EXPECT_TRUE(ui.find_item("Cancel"));  // nothing saved: still Cancel
}

TEST_F(ExportUi, WithoutABrowserPdfLeadsToThePrintDialog) {
    app->seams.pdf_browsers = std::vector<PdfBrowser>{};
    programs.add("lpstat", "exit 0");
    open_dialog();
    ASSERT_TRUE(ui.click("PDF"));
    EXPECT_FALSE(enabled("Save"));
    EXPECT_TRUE(ui.saw_text("Creating a PDF needs"));
    ASSERT_TRUE(ui.click("Save as PDF from the print dialog…"));
    ui.frames(2);
    EXPECT_EQ(app->dialog, Dialog(dlg::Print{}));
    EXPECT_TRUE(std::filesystem::exists(f.settings_file()));
}

// The real browser, through the dialog: the open note becomes a PDF whose
// paper and text poppler reads back.
std::string run_tool(std::vector<std::string> argv) {
    SpawnOptions o;
    o.argv = std::move(argv);
    o.out = StdStream::Pipe;
    auto run = run_captured(o, 1 << 20, std::chrono::seconds(60));
    return run ? run->out : std::string();
}

TEST_F(ExportUi, RealBrowserWritesThePdfOfTheOpenNote) {
    app->seams.pdf_browsers.reset();
    if (!find_pdf_browser()) GTEST_SKIP() << "no Chromium-family browser installed";
    open_dialog();
    ASSERT_TRUE(ui.click("PDF"));
    ASSERT_TRUE(ui.click("Letter"));
    ASSERT_TRUE(ui.click("Landscape"));
    ASSERT_TRUE(ui.click("Save"));
    ASSERT_TRUE(state().job);
    ASSERT_TRUE(eventually([&] {
        ui.frame();
        return !state().job;
    }, 120s));
    ui.frames(2);
    const auto pdf = export_dir / "Idea.pdf";
    ASSERT_EQ(state().saved_path, pdf) << state().error.value_or("");
    EXPECT_TRUE(ui.saw_text("✔ Saved"));
    const std::string info = run_tool({"/usr/bin/pdfinfo", pdf.string()});
    EXPECT_NE(info.find("Page size:       792 x 612 pts (letter)"), std::string::npos) << info;
    const std::string text = run_tool({"/usr/bin/pdftotext", "-enc", "UTF-8", pdf.string(), "-"});
    EXPECT_NE(text.find("written in the dialog test"), std::string::npos) << text;
    EXPECT_NE(text.find("idea.md"), std::string::npos) << text;
}

}  // namespace
}  // namespace bw::test
