/*
 * Covers the names and places an export is given before anything is written. A note's title
 * becomes a proposed file name, the dialog joins it to a folder, and validate_export_path judges
 * whatever path the user ends up with, so the proposal has to pass that same check. The rest finds
 * a temporary name beside the target, a browser for PDFs and a default folder. Most tests are
 * tables of input and expected result, with real temporary folders where the answer depends on
 * what exists.
 */
#include "print/export/export_paths.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <regex>

#include "../config/temp_home.h"
#include "i18n/unicode.h"
#include "print/export/export_dialog.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

// A right-to-left override in a title would make "…‮fdp.exe.html" show as
// "…lmth.exe.pdf": export names drop the bidirectional controls and marks.
TEST(DefaultExportFileName, DropsBidirectionalControls) {
    struct Case {
        std::string title;
        std::string name;
    };
    // Direction controls vanish without a substitute, unlike forbidden characters, which become
    // underscores. A title made of nothing else leaves an empty name and falls back to "note".
    const Case cases[] = {
        {"Hostile \u202Efdp.exe", "Hostile fdp.exe.html"},
        {"\u2066a\u2067b\u2068c\u2069 \u202Ad\u202Be\u202C\u202D", "abc de.html"},
        {"\u202E\u202E", "note.html"},
        {"a\u200Fb\u200Ec\u061Cd\u200Be", "abcde.html"},  // marks are not drawn either
    };
    for (const auto& c : cases) EXPECT_EQ(default_export_file_name(c.title, ExportFormat::Html), c.name) << c.title;
}

TEST(DefaultExportFileName, MakesTitlesSafeFileNames) {
    struct Case {
        std::string title;
        ExportFormat format;
        std::string name;
    };
    // Each forbidden character becomes one underscore, so "a/b: c?" gives "a_b_ c_"; a title with
    // nothing but dots, spaces or underscores gives "note". Windows reserves device names whatever
    // their case and even with an extension, so "con.txt" and "COM1" get an underscore in front,
    // while "COM10" and "CONSOLE" only begin like one and stay.
    const Case cases[] = {
        {"a/b: c?", ExportFormat::Html, "a_b_ c_.html"},
        {"a/b:c?", ExportFormat::Pdf, "a_b_c_.pdf"},
        {"  ...  ", ExportFormat::Html, "note.html"},
        {"___", ExportFormat::Html, "note.html"},
        {"", ExportFormat::Pdf, "note.pdf"},
        {"con.txt", ExportFormat::Html, "_con.txt.html"},
        {"COM1", ExportFormat::Html, "_COM1.html"},
        {"COM10", ExportFormat::Html, "COM10.html"},
        {"CONSOLE", ExportFormat::Html, "CONSOLE.html"},
        {"LPT0", ExportFormat::Pdf, "_LPT0.pdf"},
        {"plan. ", ExportFormat::Html, "plan.html"},
        {"tab\there\x7f", ExportFormat::Html, "tab_here_.html"},
        {"back\\slash \"q\" <x> |*", ExportFormat::Html, "back_slash _q_ _x_ __.html"},
        {"会議メモ", ExportFormat::Pdf, "会議メモ.pdf"},
        {std::string(200, 'a'), ExportFormat::Html, std::string(150, 'a') + ".html"},
    };
    for (const auto& c : cases) EXPECT_EQ(default_export_file_name(c.title, c.format), c.name) << c.title;

    // The limit counts bytes, not characters: 60 characters make 180 bytes, which are cut to 150.
    std::string kanji;
    for (int i = 0; i < 60; ++i) kanji += "漢";
    std::string cut = default_export_file_name(kanji, ExportFormat::Html);
    EXPECT_EQ(cut.size(), 150u + 5u);  // 50 characters of three bytes
    // 152 bytes are cut to 150, which leaves the dot at the end. It is gone from the result, so
    // trailing dots have to be trimmed after the cut and not only before it.
    std::string long_with_dots = std::string(149, 'b') + ". x";
    EXPECT_EQ(default_export_file_name(long_with_dots, ExportFormat::Html), std::string(149, 'b') + ".html");
}

// A leading dot would make the proposed file hidden; it goes, as it does
// from a note's file name, with the spaces it leaves.
TEST(DefaultExportFileName, DropsLeadingDots) {
    struct Case {
        std::string title;
        std::string name;
    };
    // The order of the steps shows here: in the override case the control has to go before the dot
    // behind it counts as leading, and ".con" has to lose its dot before "con" is recognised as a
    // device name. Dots inside a name, as in "v1.2", stay.
    const Case cases[] = {
        {".NET notes", "NET notes.html"},
        {"...hidden", "hidden.html"},
        {" . spaced", "spaced.html"},
        {".con", "_con.html"},
        {"\u202E.rtl", "rtl.html"},
        {". . .", "note.html"},
        {". .hidden", "hidden.html"},
        {"v1.2 notes.", "v1.2 notes.html"},
    };
    for (const auto& c : cases) EXPECT_EQ(default_export_file_name(c.title, ExportFormat::Html), c.name) << c.title;
}

// The name proposed for a title is one the dialog accepts as it stands: the
// characters a typed name is refused for (line and paragraph separators
// among them) are left out of it.
TEST(DefaultExportFileName, IsAcceptedAsProposed) {
    test::TempDir dir;
    // "del\x7f" and "ete" are separate literals because the e would otherwise be read as another
    // hex digit of the escape.
    const std::string titles[] = {"line\u2028break", "para\u2029graph", "del\x7f" "ete", "next\u0085line",
                                  "c1\u0080\u009F", "Hostile \u202Efdp.exe", ".NET notes"};
    for (const auto& title : titles) {
        SCOPED_TRACE(title);
        for (ExportFormat format : {ExportFormat::Html, ExportFormat::Pdf}) {
            const std::string name = default_export_file_name(title, format);
            EXPECT_EQ(text::without_name_invisibles(name), name);
            // The file does not exist yet; the check needs only its folder to be there.
            EXPECT_TRUE(validate_export_path((dir.path() / name).string(), format == ExportFormat::Pdf)) << name;
        }
    }
}

TEST(SetExportExtension, FollowsTheFormat) {
    struct Case {
        std::string text;
        bool pdf;
        std::string result;
    };
    // An html, htm or pdf ending is replaced whatever its case. Another ending is taken as part of
    // the name, so "Note.md" becomes "Note.md.pdf", and blank text stays as it is, with no
    // extension added.
    const Case cases[] = {
        {"Note.HTML", true, "Note.pdf"}, {"Note.md", true, "Note.md.pdf"}, {"  ", true, "  "},
        {"", false, ""},                 {"a.PDF", false, "a.html"},       {"a.htm", false, "a.html"},
        {"/x/report", true, "/x/report.pdf"}, {".pdf", false, ".html"},    {"ÄÖ.Pdf", true, "ÄÖ.pdf"},
    };
    for (const auto& c : cases) EXPECT_EQ(set_export_extension(c.text, c.pdf), c.result) << c.text;
}

TEST(ValidateExportPath, ChecksInOrderAndReturnsTheTrimmedPath) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "taken.pdf");
    const std::string d = dir.path().string();
    struct Case {
        std::string text;
        bool pdf;
        std::string result;  // the path, or the message
    };
    // Either extension case passes, and htm counts as HTML. A control character such as the tab
    // makes the whole path invalid, while characters like | and ? are blamed on the file name. The
    // last two cases have faultless names and fail only on what is on disk.
    const Case cases[] = {
        {"  " + d + "/x.PDF  ", true, d + "/x.PDF"},
        {d + "/x.htm", false, d + "/x.htm"},
        {d + "/x.htm", true, "wrong extension"},
        {d + "/x.html", true, "wrong extension"},
        {"   ", true, "empty or invalid path"},
        {d + "/a\tb.pdf", true, "empty or invalid path"},
        {"relative.pdf", true, "not an absolute path"},
        {"/", true, "no file name"},
        {d + "/..", true, "no file name"},
        {d + "/.pdf", true, "invalid file name"},
        {d + "/a|b.pdf", true, "invalid file name"},
        {d + "/a?.pdf", true, "invalid file name"},
        // A name holding direction controls or separators would be listed
        // reversed or broken ("\u202Efdp.exe" reads as "exe.pdf").
        {d + "/report\u202Efdp.exe.pdf", true, "invalid file name"},
        {d + "/a\u200Fb.html", false, "invalid file name"},
        {d + "/line\u2028break.pdf", true, "invalid file name"},
        {"/nonexistent-bw/x.pdf", true, "folder does not exist"},
        {d + "/taken.pdf", true, "a folder has that name"},
    };
    for (const auto& c : cases) {
        auto r = validate_export_path(c.text, c.pdf);
        EXPECT_EQ(r ? r->string() : r.error(), c.result) << c.text;
    }
}

TEST(PartFilePath, SitsBesideTheTargetWithARandomMiddle) {
    // The target's extension is kept at the end, and .tmp is used where there is none. A name such
    // as ".profile" counts as having no extension, so its leading dot stays part of the name.
    // Being in the target's own folder lets the finished file be renamed into place.
    auto pdf = part_file_path("/tmp/report.pdf");
    ASSERT_TRUE(pdf);
    EXPECT_TRUE(std::regex_match(pdf->string(), std::regex("/tmp/report\\.part-[0-9a-f]{12}\\.pdf")));
    auto plain = part_file_path("/tmp/README");
    EXPECT_TRUE(std::regex_match(plain->string(), std::regex("/tmp/README\\.part-[0-9a-f]{12}\\.tmp")));
    auto dotted = part_file_path("/tmp/.profile");
    EXPECT_TRUE(std::regex_match(dotted->string(), std::regex("/tmp/\\.profile\\.part-[0-9a-f]{12}\\.tmp")));
    // A second call for the same target gives another name, so two exports do not share a
    // temporary file.
    EXPECT_NE(*part_file_path("/tmp/report.pdf"), *pdf);
    EXPECT_EQ(part_file_path("report.pdf").error(), "no folder");
}

TEST(FindPdfBrowser, TakesTheFirstExistingFileExecutableOrNot) {
    test::TempDir dir;
    test::write_file(dir / "edge", "");
    ::chmod((dir / "edge").c_str(), 0644);
    test::write_file(dir / "chromium", "");
    std::filesystem::create_directory(dir / "chrome-folder");
    // The first path does not exist and the second is a folder, so both are passed over. Edge is
    // an empty file without execute permission and still wins over Chromium, which comes later in
    // the list.
    std::vector<PdfBrowser> candidates = {{"Google Chrome", dir / "chrome"},
                                          {"Google Chrome", dir / "chrome-folder"},
                                          {"Microsoft Edge", dir / "edge"},
                                          {"Chromium", dir / "chromium"}};
    EXPECT_EQ(find_pdf_browser(candidates), (PdfBrowser{"Microsoft Edge", dir / "edge"}));
    EXPECT_EQ(find_pdf_browser({{"Brave", dir / "none"}}), std::nullopt);
    EXPECT_EQ(pdf_browser_candidates().front().name, "Google Chrome");
}

TEST(DefaultExportDir, PrefersDownloadsThenDocumentsThenHome) {
    test::TempHome home;
    // The folders are created in reverse order of preference, so each new one changes the answer.
    EXPECT_EQ(default_export_dir(), home.path());
    std::filesystem::create_directory(home.path() / "Documents");
    EXPECT_EQ(default_export_dir(), home.path() / "Documents");
    std::filesystem::create_directory(home.path() / "Downloads");
    EXPECT_EQ(default_export_dir(), home.path() / "Downloads");
}

TEST(PrepareExportDialog, ProposesTheRememberedFolderOnlyWhileItExists) {
    test::TempHome home;
    std::filesystem::create_directory(home.path() / "Downloads");
    test::TempDir kept;
    test::write_file(kept / "chromium", "");
    Config config;
    config.export_format = ExportFormat::Pdf;
    config.export_dir = kept.path();

    // The state is filled with leftovers of an earlier use, an error, an open question and a
    // running job, to show that preparing the dialog clears them.
    ExportDialogState state;
    state.error = "old";
    state.ask_overwrite = true;
    auto [tx, rx] = make_channel<ExportReply>();
    state.job = std::move(rx);
    ASSERT_TRUE(prepare_export_dialog(state, config, "a/b:c?", {{"Chromium", kept / "chromium"}}));
    EXPECT_EQ(state.path_text, (kept / "a_b_c_.pdf").string());
    EXPECT_EQ(state.pdf_browser, "Chromium");
    EXPECT_EQ(state.format, ExportFormat::Pdf);
    EXPECT_FALSE(state.job);
    EXPECT_FALSE(state.error);
    EXPECT_FALSE(state.ask_overwrite);
    EXPECT_FALSE(tx.send(ExportReply("/x")));  // the old job's reply is no longer received

    // A remembered folder that is gone, or that is not an absolute path, gives way to the default
    // one, here Downloads.
    for (auto dir : {std::filesystem::path(kept / "deleted"), std::filesystem::path("relative/dir")}) {
        config.export_dir = dir;
        ASSERT_TRUE(prepare_export_dialog(state, config, "Note", {}));
        EXPECT_EQ(state.path_text, (home.path() / "Downloads" / "Note.pdf").string());
        EXPECT_EQ(state.pdf_browser, std::nullopt);
    }

    // Without a title no note is open: the call fails and leaves the typed path alone.
    state.path_text = "unchanged";
    auto closed = prepare_export_dialog(state, config, std::nullopt, {});
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error(), "Open a note first");
    EXPECT_EQ(state.path_text, "unchanged");
}

}  // namespace
}  // namespace bw
