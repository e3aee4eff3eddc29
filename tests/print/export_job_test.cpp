/*
 * Follows an export from the dialog's state to the file on disk. start_export checks the path and
 * starts a job, run_export_job writes the page or has a browser print it to PDF, and
 * take_export_reply brings the result back into the dialog and the settings. The reply travels
 * through a channel whose receiving end is state.job, so a set job means an export is still under
 * way. Most tests also check what is left behind: no temporary file, no browser profile and no
 * changed setting after a failure.
 */
#include "print/export/export_job.h"

#include <gtest/gtest.h>

#include <atomic>

#include "../config/temp_home.h"
#include "config/config.h"
#include "print/export/export_dialog.h"
#include "support/fake_programs.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

// The middle of a temporary name is random, so the fixed ".part-" is what to look for.
bool has_part_file(const std::filesystem::path& dir) {
    for (const auto& name : test::list_names(dir))
        if (name.find(".part-") != std::string::npos) return true;
    return false;
}

// Waits for the dialog's job to reply and takes it as the frame would.
void finish(ExportDialogState& state, Config& config) {
    // A failed ASSERT_TRUE in a helper returns from the helper alone: after a time-out the calling
    // test still goes on to its own checks.
    ASSERT_TRUE(test::eventually([&] {
        take_export_reply(state, config);
        return !state.job;
    }, 60s));
}

TEST(StartExport, AsksBeforeOverwritingAndWritesTheHtmlAtomically) {
    test::TempHome home;
    test::TempDir dir;
    Config config;
    ExportDialogState state;
    state.format = ExportFormat::Html;
    // The spaces around the path are deliberate: the saved path below comes out without them.
    state.path_text = " " + (dir / "Note.html").string() + " ";
    test::write_file(dir / "Note.html", "old");
    std::atomic<int> repaints = 0;
    auto repaint = [&] { ++repaints; };
    NoteForPage note{"Title <1>", "notes/n.md", "unsaved **text**"};

    // The fourth argument says whether overwriting was agreed to. Without it an existing file only
    // raises the question, and its contents stay as they were.
    start_export(state, note, config.print, false, repaint);
    EXPECT_TRUE(state.ask_overwrite);
    EXPECT_FALSE(state.job);
    EXPECT_EQ(test::read_file(dir / "Note.html"), "old");

    start_export(state, note, config.print, true, repaint);
    EXPECT_FALSE(state.ask_overwrite);
    ASSERT_TRUE(state.job);
    start_export(state, note, config.print, true, repaint);  // one job at a time
    finish(state, config);
    EXPECT_EQ(state.error, std::nullopt);
    EXPECT_EQ(state.saved_path, dir / "Note.html");
    // The repeated start_export launched nothing, so a single repaint was asked for.
    EXPECT_EQ(repaints.load(), 1);
    std::string html = test::read_file(dir / "Note.html");
    // The text given in the note is rendered as Markdown, while the angle brackets in its title
    // are escaped.
    EXPECT_NE(html.find("<strong>text</strong>"), std::string::npos);
    EXPECT_NE(html.find("<title>Title &lt;1&gt;</title>"), std::string::npos);
    EXPECT_NE(html.find("notes/n.md \u00B7 Created: "), std::string::npos);
    EXPECT_NE(html.find("script-src 'none'"), std::string::npos);
    EXPECT_FALSE(has_part_file(dir.path()));
    // The folder and format are remembered, and saved.
    EXPECT_EQ(config.export_dir, dir.path());
    EXPECT_EQ(config.export_format, ExportFormat::Html);
    EXPECT_EQ(load_config().export_dir, dir.path());

    // A path the picker confirmed needs no question; a bad path no job.
    state.confirmed_path = (dir / "Note.html").string();
    start_export(state, note, config.print, false, repaint);
    EXPECT_FALSE(state.ask_overwrite);
    finish(state, config);
    // The path is refused before a job starts, but the message of an earlier export is still
    // cleared.
    state.path_text = "relative.html";
    state.error = "stale";
    start_export(state, note, config.print, false, repaint);
    EXPECT_FALSE(state.job);
    EXPECT_FALSE(state.error);
}

TEST(RunExportJob, AFailedRenameLeavesNoTemporaryFile) {
    test::TempDir dir;
    // A file cannot be renamed over a folder, so the export fails at its last step, when the
    // temporary file is already written.
    test::write_file(dir / "taken.html" / "inside", "x");  // a non-empty folder as the target
    auto [tx, rx] = make_channel<ExportReply>();
    run_export_job({std::move(tx), "<p>x</p>", "", dir / "taken.html", nullptr, false, {}});
    // run_export_job has sent its reply by the time it returns, so no waiting is needed.
    auto got = rx.try_recv();
    ASSERT_EQ(got.status, RecvStatus::Value);
    ASSERT_FALSE(*got.value);
    EXPECT_NE(got.value->error().find("os error"), std::string::npos) << got.value->error();
    EXPECT_EQ(test::list_names(dir.path()), std::vector<std::string>{"taken.html"});
}

// A fake browser: records its arguments, then runs `behaviour` with $url,
// $out (the PDF to write) and $prof (the profile folder) set.
std::filesystem::path fake_browser(const test::FakePrograms& fake, std::string_view behaviour) {
    // The loop sets url on each pass, so it ends up as the last argument. The arguments are
    // recorded one per line for the test to search, and fetch loads a page as a browser would,
    // keeping its headers and body under $OUT.
    return fake.add("browser",
                    "for a; do case \"$a\" in --print-to-pdf=*) out=\"${a#--print-to-pdf=}\";; "
                    "--user-data-dir=*) prof=\"${a#--user-data-dir=}\";; esac; url=\"$a\"; done\n"
                    "printf '%s\\n' \"$@\" > \"$OUT/args\"\n"
                    "fetch() { /usr/bin/curl -s -D \"$OUT/head\" -o \"$OUT/page\" \"$1\"; }\n" +
                        std::string(behaviour));
}

TEST(RunExportJob, AcceptsOnlyARealPdfOfTheServedPage) {
    struct Case {
        std::string name;
        std::string behaviour;
        std::string reply;  // the saved path's file name, or the message
    };
    const Case cases[] = {
        {"exits 1 without output", "exit 1", "Fake could not create the PDF (exit status: 1)"},
        {"exits 0 without output", "exit 0", "the browser did not write the PDF"},
        {"seven bytes", "fetch \"$url\"; printf '%%PDF-1.' > \"$out\"", "the browser wrote an invalid PDF"},
        {"an html file", "fetch \"$url\"; echo '<html>not a pdf</html>' > \"$out\"", "the browser wrote an invalid PDF"},
        {"killed by a signal", "kill -9 $$", "Fake could not create the PDF (signal: 9 (SIGKILL))"},
        {"valid pdf, odd exit", "fetch \"$url\"; printf '%%PDF-1.4 fake\\n' > \"$out\"; exit 3", "out.pdf"},
        // Browsers print error pages too: a PDF of anything but our page is refused.
        {"pdf without the page", "printf '%%PDF-1.4 fake\\n' > \"$out\"", "the browser did not load the page"},
        {"pdf of an error page",
         "fetch \"$(echo \"$url\" | sed 's/127.0.0.1/localhost/')\"; printf '%%PDF-1.4 x\\n' > \"$out\"",
         "the browser did not load the page"},
        {"hangs", "sleep 30", "Fake did not finish the PDF in time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakePrograms fake;
        test::TempDir dir;
        ExportSetup setup;
        setup.browsers = {{"Fake", fake_browser(fake, c.behaviour)}};
        // Only the hanging browser may meet the limit: a busy machine must
        // not turn a quick fake into a time-out.
        setup.pdf_time_limit = c.name == "hangs" ? 2s : 60s;
        auto [tx, rx] = make_channel<ExportReply>();
        int repaints = 0;
        run_export_job({std::move(tx), "<p>page</p>", "default-src 'none'; script-src 'none'", dir / "out.pdf",
                        [&] { ++repaints; }, true, setup});
        auto got = rx.try_recv();
        ASSERT_EQ(got.status, RecvStatus::Value);
        // One string stands for either outcome: the saved file's name on success, the message on
        // failure.
        EXPECT_EQ(*got.value ? got.value->value().filename().string() : got.value->error(), c.reply);
        EXPECT_EQ(repaints, 1);
        EXPECT_FALSE(has_part_file(dir.path()));

        std::string args = test::read_file(fake.file("args"));
        auto prof_at = args.find("--user-data-dir=");
        ASSERT_NE(prof_at, std::string::npos);
        // 16 is the length of "--user-data-dir="; the folder's path runs from there to the end of
        // that line.
        std::filesystem::path profile = args.substr(prof_at + 16, args.find('\n', prof_at) - prof_at - 16);
        EXPECT_TRUE(profile.filename().string().starts_with("brindlewick-pdf-"));
        // The profile folder is gone in each case, also when the browser was killed or ran out of
        // time.
        EXPECT_FALSE(std::filesystem::exists(profile));
        EXPECT_TRUE(args.starts_with("--headless=new\n--disable-gpu\n"));
        // The newline in front shows that the address is an argument of its own and not part of
        // another.
        EXPECT_NE(args.find("\nhttp://127.0.0.1:"), std::string::npos);
    }
}

TEST(RunExportJob, WithoutABrowserTouchesNothing) {
    test::TempDir dir;
    ExportSetup setup;
    setup.browsers = {{"Google Chrome", dir / "none"}};
    auto [tx, rx] = make_channel<ExportReply>();
    run_export_job({std::move(tx), "<p>x</p>", "", dir / "out.pdf", nullptr, true, setup});
    EXPECT_EQ(rx.try_recv().value->error(), "No Chromium-based browser (Edge / Chrome / Chromium) was found");
    // Neither a PDF nor a temporary file is left in the target folder.
    EXPECT_TRUE(test::list_names(dir.path()).empty());
}

TEST(TakeExportReply, AFailureChangesNoSetting) {
    test::TempHome home;
    Config config;
    ExportDialogState state;
    auto [tx, rx] = make_channel<ExportReply>();
    state.job = std::move(rx);
    // An empty channel leaves the job in place, to be asked again on the next frame; a reply ends
    // it.
    take_export_reply(state, config);
    EXPECT_TRUE(state.job);  // nothing yet
    tx.send(std::unexpected(std::string("disk full")));
    take_export_reply(state, config);
    EXPECT_FALSE(state.job);
    EXPECT_EQ(state.error, "disk full");
    // The folder and format are remembered after a successful export only, so the settings still
    // equal the defaults and no settings file has been written.
    EXPECT_EQ(config, Config{});
    EXPECT_FALSE(std::filesystem::exists(home.settings_file()));
}

}  // namespace
}  // namespace bw
