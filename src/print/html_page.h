#pragma once
// The self-contained page made from a note: served to the default browser for
// printing, written to disk as an HTML export, or handed to the headless
// browser that prints it into a PDF. The page loads nothing from anywhere:
// its policy forbids every fetch and allows only the inline style (and, on the
// print page, the inline script) that carry the page's nonce.
//
//   auto blocks = parse_markdown(editor_text);
//   PageLabels labels{.title = title, .path = rel_path, .date_line = "Printed: 2024-05-01 09:30",
//                     .button = "Print", .hint = "…", .empty_text = "(Nothing written yet)", .lang = "en"};
//   std::string nonce = random_hex(16).value();
//   std::string page = build_html_page(blocks, labels, config.print, nonce, PageKind::PrintPage);
//   std::string csp = page_csp(PageKind::PrintPage, nonce);   // the server's header
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "markdown/document.h"

namespace bw {

enum class PageKind : unsigned char {
    PrintPage,   // toolbar, nonce'd auto-print script, no generator meta
    ExportFile,  // generator meta, no toolbar, scripts forbidden
};

// The texts a page needs besides the blocks, already in the interface
// language (unshaped) where they are words. Borrowed.
struct PageLabels {
    std::string_view title;       // document title and header heading
    std::string_view path;        // first half of the header's meta line
    std::string_view date_line;   // second half, e.g. "Printed: 2024-05-01 09:30"
    std::string_view button;      // print page only
    std::string_view hint;        // print page only
    std::string_view empty_text;  // the paragraph of a note without blocks
    std::string_view lang;        // the html element's lang attribute
};

// The value of `size` in the @page rule: "210mm 297mm"; landscape swaps the
// two lengths ("297mm 210mm").
std::string page_size_value(Paper paper, bool landscape);
// The root font size ("9.5pt", "11pt", "12.5pt").
std::string_view root_font_size(TextSize size);

std::string page_csp(PageKind kind, std::string_view nonce);
// The carried stylesheet with the paper and text size filled in; ends with a
// line feed.
std::string print_stylesheet(const PrintOptions& options);
// The whole document. Never fails, touches no file.
std::string build_html_page(const std::vector<Block>& blocks, const PageLabels& labels, const PrintOptions& options,
                            std::string_view nonce, PageKind kind);

}  // namespace bw
