/*
 * Checks the strings that page_csp, print_stylesheet and build_html_page return, either whole or
 * by searching for fragments. The page tests pass Markdown blocks, labels, options and a fixed
 * nonce to build_html_page and search the HTML it gives back, so no browser or server takes part.
 * The labels helper gives them the same path, date and button text, which lets the expected
 * fragments be written out literally.
 */
#include "print/html_page.h"

#include <gtest/gtest.h>

#include "markdown/block_parser.h"

namespace bw {
namespace {

// A fixed nonce makes the output repeatable and lets a test count the places it reaches. The
// second nonce used further down has the same length, 32 characters, because its replacement loop
// takes the length from here.
constexpr std::string_view NONCE = "0123456789abcdef0123456789abcdef";

PageLabels labels(std::string_view title = "Title") {
    return {title, "notes/a.md", "Printed: 2024-05-01 09:30", "Print", "Press Ctrl+P", "(Nothing written yet)", "en"};
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" in "aaa"
// gives 2.
std::size_t count(std::string_view hay, std::string_view needle) {
    std::size_t n = 0;
    for (auto at = hay.find(needle); at != std::string_view::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
}

TEST(PageCsp, ForbidsEveryFetchAndAllowsOnlyTheNoncedStyleAndPrintScript) {
    // The whole policy is compared, so an added, missing or reordered directive fails here. The
    // two kinds differ in script-src alone: the export file runs no script, the print page runs
    // the one that carries the nonce.
    EXPECT_EQ(page_csp(PageKind::ExportFile, "ab"),
              "default-src 'none'; style-src 'nonce-ab'; script-src 'none'; img-src 'none'; font-src 'none'; "
              "connect-src 'none'; media-src 'none'; object-src 'none'; frame-src 'none'; base-uri 'none'; "
              "form-action 'none'");
    EXPECT_EQ(page_csp(PageKind::PrintPage, "ab"),
              "default-src 'none'; style-src 'nonce-ab'; script-src 'nonce-ab'; img-src 'none'; font-src 'none'; "
              "connect-src 'none'; media-src 'none'; object-src 'none'; frame-src 'none'; base-uri 'none'; "
              "form-action 'none'");
}

TEST(PrintStylesheet, FillsPaperAndTextSize) {
    struct Case {
        PrintOptions options;
        std::string_view size, font;
    };
    // The second option turns the sheet. Letter is 8.5in by 11in upright, so true must give "11in
    // 8.5in", width first; A3 likewise becomes 420mm by 297mm.
    const Case cases[] = {
        {{Paper::A4, false, TextSize::Medium, true}, "size: 210mm 297mm;", "font-size: 11pt;"},
        {{Paper::Letter, true, TextSize::Small, true}, "size: 11in 8.5in;", "font-size: 9.5pt;"},
        {{Paper::B5, false, TextSize::Large, true}, "size: 182mm 257mm;", "font-size: 12.5pt;"},
        {{Paper::A3, true, TextSize::Medium, true}, "size: 420mm 297mm;", "font-size: 11pt;"},
        {{Paper::Legal, false, TextSize::Medium, true}, "size: 8.5in 14in;", "font-size: 11pt;"},
    };
    for (const auto& c : cases) {
        std::string css = print_stylesheet(c.options);
        EXPECT_NE(css.find("@page { " + std::string(c.size)), std::string::npos) << css.substr(0, 80);
        EXPECT_NE(css.find("html { " + std::string(c.font)), std::string::npos);
        // A leftover "{paper}" would be a template slot that was not filled in.
        EXPECT_EQ(css.find('{' + std::string("paper}")), std::string::npos);
        EXPECT_EQ(css.back(), '\n');
    }
    std::string css = print_stylesheet({});
    EXPECT_NE(css.find(".screen-only { display: none !important; }"), std::string::npos);
    EXPECT_NE(css.find("a.ext::after { content: \" (\" attr(href) \")\";"), std::string::npos);
    // Nothing in the stylesheet may end the style element or the attribute it sits near.
    EXPECT_EQ(css.find('<'), std::string::npos);
    EXPECT_EQ(css.find('&'), std::string::npos);
}

TEST(BuildHtmlPage, PrintPageAndExportFileDifferInToolbarScriptAndGenerator) {
    auto blocks = parse_markdown("Hello **world**\n");
    std::string print = build_html_page(blocks, labels(), {}, NONCE, PageKind::PrintPage);
    std::string file = build_html_page(blocks, labels(), {}, NONCE, PageKind::ExportFile);

    EXPECT_TRUE(print.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"));
    EXPECT_EQ(count(print, NONCE), 4u);  // policy twice, style, script
    EXPECT_EQ(count(file, NONCE), 2u);   // policy, style
    EXPECT_EQ(count(print, "<meta name=\"generator\""), 0u);
    EXPECT_NE(file.find("<meta name=\"generator\" content=\"BrindleWick 1.0.0\">\n"), std::string::npos);
    EXPECT_NE(print.find("<div class=\"bar screen-only\" role=\"toolbar\"><button type=\"button\" id=\"print\">Print"
                         "</button><span>Press Ctrl+P</span></div>\n<main>\n"),
              std::string::npos);
    EXPECT_NE(print.find("setTimeout(function () { window.print(); }, 300);"), std::string::npos);
    // The exported file has no script element at all, which is what lets its policy say script-src
    // 'none'.
    EXPECT_EQ(file.find("<script"), std::string::npos);
    EXPECT_EQ(file.find("class=\"bar"), std::string::npos);
    EXPECT_NE(file.find("script-src 'none'"), std::string::npos);
    EXPECT_NE(file.find("<strong>world</strong>"), std::string::npos);
    EXPECT_TRUE(file.ends_with("</main>\n</body>\n</html>\n"));
    EXPECT_TRUE(print.ends_with("</script>\n</body>\n</html>\n"));

    // Builds the same page with another nonce and swaps it back. Equal results show that nothing
    // else varies from one build to the next. The loop ends because the replacement text does not
    // contain the nonce searched for.
    std::string other = build_html_page(blocks, labels(), {}, "fedcba9876543210fedcba9876543210", PageKind::PrintPage);
    std::string replaced = other;
    for (auto at = replaced.find("fedcba9876543210fedcba9876543210"); at != std::string::npos;
         at = replaced.find("fedcba9876543210fedcba9876543210"))
        replaced.replace(at, NONCE.size(), NONCE);
    EXPECT_EQ(replaced, print);
}

TEST(BuildHtmlPage, HeaderLeavesOutTheTitleWhenTheBodyOpensWithIt) {
    struct Case {
        std::string_view text;
        std::string_view title;
        bool header;
        bool title_in_header;
    };
    // The title is left out of the header just when the body opens with a level-one heading of the
    // same text. Blanks around the title do not count, so "  Title  " matches "# Title", while "##
    // Title" or "# Other" keeps it. The last row turns the header off, so neither the header nor
    // its title appears.
    const Case cases[] = {
        {"# Title\n\nbody\n", "  Title  ", true, false},
        {"## Title\n\nbody\n", "Title", true, true},
        {"# Other\n", "Title", true, true},
        {"body\n", "Title", true, true},
        {"# Title\n", "Title", false, false},
    };
    for (const auto& c : cases) {
        std::string page = build_html_page(parse_markdown(c.text), labels(c.title), {Paper::A4, false, TextSize::Medium, c.header},
                                           NONCE, PageKind::ExportFile);
        EXPECT_EQ(page.find("<h1 class=\"doc-title\"") != std::string::npos, c.title_in_header) << c.text;
        EXPECT_EQ(page.find("<header class=\"doc-head\">") != std::string::npos, c.header) << c.text;
        // With the header on, the path and date line must close it even when the title is left
        // out. With it off, the note's own heading has to follow the main tag directly.
        if (c.header)
            EXPECT_NE(page.find("<p class=\"meta\" dir=\"auto\">notes/a.md \u00B7 Printed: 2024-05-01 09:30</p></header>\n"),
                      std::string::npos);
        else
            EXPECT_NE(page.find("<main>\n<h1"), std::string::npos);
    }
}

TEST(BuildHtmlPage, EscapesLabelsAndShowsTheEmptyNote) {
    // The title holds a less-than sign, an ampersand and both kinds of quotes, and the empty list
    // of blocks brings up the empty note, whose text must be escaped as well.
    PageLabels l = labels("a<b & \"c\" 'd'");
    l.empty_text = "<nothing>";
    std::string page = build_html_page({}, l, {}, NONCE, PageKind::PrintPage);
    EXPECT_NE(page.find("<title>a&lt;b &amp; &quot;c&quot; &#39;d&#39;</title>"), std::string::npos) << page.substr(0, 600);
    EXPECT_NE(page.find("dir=\"auto\">a&lt;b &amp; &quot;c&quot; &#39;d&#39;</h1>"), std::string::npos);
    EXPECT_NE(page.find("</header>\n<p class=\"empty\">&lt;nothing&gt;</p>\n</main>\n"), std::string::npos);
    // The title is written in two places, the title element and the heading, so this looks for a
    // raw copy anywhere in the page.
    EXPECT_EQ(page.find("a<b"), std::string::npos);
}

}  // namespace
}  // namespace bw
