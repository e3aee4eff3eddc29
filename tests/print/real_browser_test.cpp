// The PDF export against the real headless Chromium, checked with poppler's
// tools; also writes the review pictures of both export kinds.
#include <gtest/gtest.h>

#include <cstdio>

#include "../config/temp_home.h"
#include "print/export/export_dialog.h"
#include "print/export/export_job.h"
#include "platform/process.h"
#include "platform/programs.h"
#include "support/env_var.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

using namespace std::chrono_literals;
using test::run_tool;

// The note mixes Japanese and English with bold, task items, a table, code and a link, so one
// export covers them all. The PDF test looks for parts of this text, so change both together.
constexpr std::string_view NOTE_TEXT =
    "# 会議メモ Meeting notes\n\n"
    "今日の議題は**印刷**と書き出しです。\n\n"
    "- [x] Export as PDF\n- [ ] 日本語のテキストを確認する\n\n"
    "| Item | 値 |\n|---|---:|\n| Paper | A4 |\n\n"
    "```cpp\nint main() { return 0; }\n```\n\n"
    "> A quote with a [link](https://example.org/docs).\n";

class RealBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so the tests may dereference browser_
        // without checking it.
        browser_ = find_pdf_browser();
        if (!browser_) GTEST_SKIP() << "no Chromium-family browser installed";
    }
    std::optional<PdfBrowser> browser_;
};

TEST_F(RealBrowser, PdfExportHasThePaperSizeAndTheText) {
    test::TempHome home;
    test::TempDir dir;
    // A temporary folder of this test's own, so the profile check sees no
    // other test's job.
    test::TempDir tmp;
    test::EnvVar tmpdir{"TMPDIR", tmp.path().string()};
    struct Case {
        PrintOptions options;
        std::string page_size;  // as pdfinfo prints it
        std::string file;
    };
    // The Letter case sets the second option, which turns the page: 8.5 x 11 inches is 612 x 792
    // points, and 792 x 612 is expected. The match is on pdfinfo's exact text, column spacing
    // included.
    const Case cases[] = {
        {{Paper::A4, false, TextSize::Medium, true}, "Page size:       594.96 x 841.92 pts (A4)", "a4.pdf"},
        {{Paper::Letter, true, TextSize::Small, true}, "Page size:       792 x 612 pts (letter)", "letter.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Config config;
        config.print = c.options;
        ExportDialogState state;
        state.format = ExportFormat::Pdf;
        state.path_text = (dir / c.file).string();
        start_export(state, {"会議メモ Meeting notes", "work/meeting.md", NOTE_TEXT}, config.print, false, nullptr);
        ASSERT_TRUE(state.job);
        // Waits for the job to answer, so the PDF is finished before the tools open it. The status
        // comes first because only a Value reply has something to dereference; the inner check
        // then shows the export's own error.
        auto reply = state.job->recv();
        ASSERT_EQ(reply.status, RecvStatus::Value);
        ASSERT_TRUE(*reply.value) << reply.value->error();
        state.job.reset();

        std::string info = run_tool({"/usr/bin/pdfinfo", (dir / c.file).string()});
        EXPECT_NE(info.find(c.page_size), std::string::npos) << info;
        std::string text = run_tool({"/usr/bin/pdftotext", "-enc", "UTF-8", (dir / c.file).string(), "-"});
        // The second string has lost the ** around 印刷, so it matches rendered text and not the
        // Markdown source. The path is not in the note at all and can only come from the
        // start_export arguments.
        for (const char* expected : {"会議メモ Meeting notes", "今日の議題は印刷と書き出しです。", "Export as PDF",
                                     "work/meeting.md", "int main()", "(https://example.org/docs)"})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    // Runs after both exports while TMPDIR still points at tmp, so a profile folder left by either
    // one is reported by name.
    for (const auto& name : test::list_names(tmp.path())) EXPECT_FALSE(name.starts_with("brindlewick-pdf-")) << name;

    std::filesystem::path out = BW_TEST_OUTPUT_DIR;
    // Draws page one only. With -singlefile no page number is added, which gives exactly the
    // export-pdf.png checked below.
    run_tool({"/usr/bin/pdftoppm", "-png", "-r", "80", "-f", "1", "-l", "1", "-singlefile", (dir / "a4.pdf").string(),
              (out / "export-pdf").string()});
    EXPECT_TRUE(std::filesystem::exists(out / "export-pdf.png"));
}

TEST_F(RealBrowser, HtmlExportScreenshot) {
    test::TempHome home;
    test::TempDir dir;
    Config config;
    ExportDialogState state;
    state.format = ExportFormat::Html;
    state.path_text = (dir / "meeting.html").string();
    start_export(state, {"会議メモ Meeting notes", "work/meeting.md", NOTE_TEXT}, config.print, false, nullptr);
    ASSERT_TRUE(state.job);
    auto reply = state.job->recv();
    ASSERT_TRUE(*reply.value);

    std::filesystem::path shot = std::filesystem::path(BW_TEST_OUTPUT_DIR) / "export-html.png";
    // Removes the picture of an earlier run, so the final check can only pass on one taken now.
    std::filesystem::remove(shot);
    // A profile of its own keeps this browser apart from one the user already has open.
    test::TempDir profile;
    std::vector<std::string> argv = {browser_->path.string(), "--headless=new", "--disable-gpu", "--hide-scrollbars",
                                     "--user-data-dir=" + profile.path().string(), "--window-size=900,1100",
                                     "--screenshot=" + shot.string(), file_uri(dir / "meeting.html")};
    // Chromium refuses to start as root with its sandbox on. The flag goes in at index 1 because
    // argv[0] must stay the program.
    if (::geteuid() == 0) argv.insert(argv.begin() + 1, "--no-sandbox");
    SpawnOptions o;
    o.argv = argv;
    o.err = StdStream::Null;
    auto run = run_captured(o, 0, std::chrono::seconds(60));
    ASSERT_TRUE(run);
    EXPECT_TRUE(std::filesystem::exists(shot));
}

}  // namespace
}  // namespace bw
