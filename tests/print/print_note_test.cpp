/*
 * Runs print_note with a fake xdg-open, so no real browser starts, and calls build_note_page
 * directly where the nonce and date must be fixed. The fake opener stores what it fetched as
 * files, and the test reads them after a marker file appears. UI_LANGUAGE is global state that
 * picks the wording, so the fixture sets it back to English after each test.
 */
#include "print/print_note.h"

#include <gtest/gtest.h>

#include "i18n/languages.h"
#include "print/html_page.h"
#include "support/fake_programs.h"

namespace bw {
namespace {

// A fake desktop opener that fetches the page the way a browser would, then
// tries once more.
void add_fetching_opener(const test::FakePrograms& fake) {
    // The marker file is written last, so whoever waits for it finds the page, the headers and the
    // second status complete.
    fake.add("xdg-open",
             "/usr/bin/curl -s -D \"$OUT/head\" -o \"$OUT/page\" \"$1\"\n"
             "/usr/bin/curl -s -o \"$OUT/second\" -w '%{http_code}' \"$1\" > \"$OUT/second-status\"\n"
             "touch \"$OUT/done\"");
}

class PrintNote : public ::testing::Test {
protected:
    void TearDown() override { UI_LANGUAGE = ENGLISH_ROW; }
};

TEST_F(PrintNote, TheBrowserGetsThePrintPageOfTheEditorTextOnce) {
    test::FakePrograms fake;
    add_fetching_opener(fake);
    UI_LANGUAGE = JAPANESE_ROW;
    std::string status = print_note(NoteForPage{"Plan", "work/plan.md", "# Plan\n\nunsaved *edit*\n"}, {}, fake.folders());
    EXPECT_EQ(status, "印刷用のページをブラウザで開きました");
    ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(fake.file("done")); }));

    std::string page = test::read_file(fake.file("page"));
    EXPECT_NE(page.find("<em>edit</em>"), std::string::npos);
    EXPECT_NE(page.find("<html lang=\"ja\">"), std::string::npos);
    EXPECT_NE(page.find("work/plan.md \u00B7 印刷日時: "), std::string::npos);
    EXPECT_NE(page.find("id=\"print\">印刷</button>"), std::string::npos);
    // The hint names this platform's key only.
    EXPECT_NE(page.find("Ctrl+P"), std::string::npos);
    EXPECT_EQ(page.find("⌘"), std::string::npos);
    EXPECT_EQ(page.find("macOS"), std::string::npos);
    std::string head = test::read_file(fake.file("head"));
    EXPECT_TRUE(head.starts_with("HTTP/1.1 200 OK\r\n"));
    // The header's policy is the page's own.
    auto at = head.find("Content-Security-Policy: ");
    // "Content-Security-Policy: " is 25 characters long, so the value starts at + 25 and runs up
    // to the line end. It is then searched for in the page's meta element, since the nonce differs
    // from run to run.
    std::string policy = head.substr(at + 25, head.find("\r\n", at) - at - 25);
    EXPECT_NE(page.find("content=\"" + policy + "\""), std::string::npos);
    EXPECT_NE(policy.find("script-src 'nonce-"), std::string::npos);
    // The first fetch used the page up, so the second one is told it is gone.
    EXPECT_EQ(test::read_file(fake.file("second-status")), "410");
}

TEST_F(PrintNote, ReportsWhatStoppedIt) {
    test::FakePrograms fake;
    // No opener exists yet, but the missing note is reported first; the next call has a note and
    // so gets as far as the search for xdg-open.
    EXPECT_EQ(print_note(std::nullopt, {}, fake.folders()), "Open a note first");
    EXPECT_EQ(print_note(NoteForPage{"T", "t.md", ""}, {}, fake.folders()),
              "Couldn't open the print page: xdg-open not found");
    // The opener ran but its browser could not start: never "Opened".
    fake.add("xdg-open", "exit 4");
    EXPECT_EQ(print_note(NoteForPage{"T", "t.md", ""}, {}, fake.folders()),
              "Couldn't open the print page: xdg-open: exit status: 4");
    // This script fetches nothing, so success is judged by the opener's exit status and not by
    // whether the page was collected.
    fake.add("xdg-open", "exit 0");
    EXPECT_EQ(print_note(NoteForPage{"T", "t.md", ""}, {}, fake.folders()), "Opened the print page in your browser");
}

TEST_F(PrintNote, AnEmptyNoteSaysSoInTheInterfaceLanguage) {
    auto row = language_row_by_code("de");
    ASSERT_TRUE(row);
    UI_LANGUAGE = *row;
    // The text is empty, so the page must hold the empty note. For German only its presence is
    // checked; the English wording is compared exactly below.
    std::string page = build_note_page({"T", "t.md", ""}, {}, "00", "2024-01-01 10:00", PageKind::PrintPage);
    EXPECT_NE(page.find("<html lang=\"de\">"), std::string::npos);
    EXPECT_NE(page.find("<p class=\"empty\">"), std::string::npos);
    UI_LANGUAGE = ENGLISH_ROW;
    page = build_note_page({"T", "t.md", ""}, {}, "00", "2024-01-01 10:00", PageKind::PrintPage);
    EXPECT_NE(page.find("<p class=\"empty\">(Nothing written yet)</p>"), std::string::npos);
    EXPECT_NE(page.find("t.md \u00B7 Printed: 2024-01-01 10:00"), std::string::npos);
}

}  // namespace
}  // namespace bw
