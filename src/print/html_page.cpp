/*
 * Assembles a complete HTML document as one string. The blocks are rendered into a body buffer
 * first; then the head, toolbar, header, body and script are appended in document order, with the
 * page kind deciding on toolbar, script and generator tag. The print options fill the stylesheet's
 * placeholders and switch the header on or off. One nonce has to reach the policy, the style tag
 * and the script tag, and a policy sent as a server header must use the same one, or the browser
 * refuses the inline code. Labels are escaped on the way in, while the nonce is inserted as it is.
 */
#include "print/html_page.h"

#include <array>

#include "i18n/unicode.h"
#include "markdown/html_writer.h"
#include "markdown/inline_lexer.h"
#include "platform/embedded.h"

BW_DECLARE_EMBEDDED(bw_print_stylesheet);

namespace bw {

namespace {

constexpr std::string_view GENERATOR = "BrindleWick 1.0.0";

// Indexed by the numeric value of Paper, so the order must follow the enum. Each entry needs
// exactly one space between width and height, because page_size_value splits there.
constexpr std::array<std::string_view, PAPER_COUNT> PAPER_SIZES = {
    "210mm 297mm",  // A4
    "297mm 420mm",  // A3
    "182mm 257mm",  // B5: the JIS size, as Japanese printers mean it
    "8.5in 11in",   // Letter
    "8.5in 14in",   // Legal
};

// Indexed by the numeric value of TextSize, so the order must follow the enum.
constexpr std::array<std::string_view, TEXT_SIZE_COUNT> ROOT_FONT_SIZES = {"9.5pt", "11pt", "12.5pt"};

// Opens the print dialog 300 ms after loading, and again on each click of the button. The id
// looked up here must match the button written by build_html_page.
constexpr std::string_view PRINT_SCRIPT =
    "document.getElementById('print').addEventListener('click', function () { window.print(); });\n"
    "window.addEventListener('load', function () { setTimeout(function () { window.print(); }, 300); });\n";

std::string escaped(std::string_view text) {
    std::string out;
    escape_html(out, text);
    return out;
}

// The body already opens with the title when its first block is a level-1
// heading that reads the same; the header then shows only the meta line.
bool body_starts_with_title(const std::vector<Block>& blocks, std::string_view title) {
    if (blocks.empty()) return false;
    const Block& first = blocks.front();
    if (first.kind != BlockKind::Heading || first.level != 1) return false;
    return text::trim(spans_plain_text(first.spans)) == text::trim(title);
}

void replace_all(std::string& text, std::string_view token, std::string_view value) {
    // The search resumes after the inserted value, so a value that contains the token is not
    // replaced again and cannot loop forever.
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
}

}  // namespace

std::string page_size_value(Paper paper, bool landscape) {
    std::string_view value = PAPER_SIZES[static_cast<std::size_t>(paper)];
    if (!landscape) return std::string(value);
    // CSS takes either two lengths or a named size with an orientation;
    // "210mm 297mm landscape" is invalid and browsers drop it, printing
    // portrait. The long side goes first instead.
    auto space = value.find(' ');
    // For "210mm 297mm" the space is at index 5, so the part after it, "297mm", is put before
    // "210mm".
    return std::string(value.substr(space + 1)) + " " + std::string(value.substr(0, space));
}

std::string_view root_font_size(TextSize size) { return ROOT_FONT_SIZES[static_cast<std::size_t>(size)]; }

std::string page_csp(PageKind kind, std::string_view nonce) {
    std::string n(nonce);
    std::string script = kind == PageKind::PrintPage ? "script-src 'nonce-" + n + "'" : "script-src 'none'";
    // default-src is the fallback for fetches only; base-uri and form-action do not inherit from
    // it and have to be named to be forbidden.
    return "default-src 'none'; style-src 'nonce-" + n + "'; " + script +
           "; img-src 'none'; font-src 'none'; connect-src 'none'; media-src 'none'; object-src 'none'; "
           "frame-src 'none'; base-uri 'none'; form-action 'none'";
}

std::string print_stylesheet(const PrintOptions& options) {
    std::string css(embedded_text(bw_print_stylesheet, bw_print_stylesheet_end));
    replace_all(css, "{paper}", page_size_value(options.paper, options.landscape));
    replace_all(css, "{text_size}", root_font_size(options.text_size));
    // back() is undefined on an empty string, so emptiness is tested first. The line feed keeps
    // the closing style tag on its own line.
    if (css.empty() || css.back() != '\n') css += '\n';
    return css;
}

std::string build_html_page(const std::vector<Block>& blocks, const PageLabels& labels, const PrintOptions& options,
                            std::string_view nonce, PageKind kind) {
    std::string body;
    body.reserve(4096);
    if (blocks.empty()) {
        body += "<p class=\"empty\">";
        escape_html(body, labels.empty_text);
        body += "</p>\n";
    } else {
        for (const Block& block : blocks) write_block_html(body, block);
    }

    const bool print_page = kind == PageKind::PrintPage;
    std::string doc;
    // The body is built first so its size is known here. The extra 6000 bytes only save
    // reallocations; a longer page still works.
    doc.reserve(body.size() + 6000);
    doc += "<!DOCTYPE html>\n";
    doc += "<html lang=\"" + escaped(labels.lang) + "\">\n";
    doc += "<head>\n";
    doc += "<meta charset=\"utf-8\">\n";
    // A policy in a meta tag governs only what follows it, so it must precede the style and
    // script. Its keywords use single quotes, which fit inside the double-quoted attribute.
    doc += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + page_csp(kind, nonce) + "\">\n";
    if (!print_page) doc += "<meta name=\"generator\" content=\"" + std::string(GENERATOR) + "\">\n";
    doc += "<meta name=\"referrer\" content=\"no-referrer\">\n";
    doc += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    doc += "<title>" + escaped(labels.title) + "</title>\n";
    doc += "<style nonce=\"" + std::string(nonce) + "\">\n";
    doc += print_stylesheet(options);
    doc += "</style>\n";
    doc += "</head>\n";
    doc += "<body>\n";
    if (print_page) {
        doc += "<div class=\"bar screen-only\" role=\"toolbar\"><button type=\"button\" id=\"print\">" +
               escaped(labels.button) + "</button><span>" + escaped(labels.hint) + "</span></div>\n";
    }
    doc += "<main>\n";
    if (options.header) {
        // With dir="auto" the browser takes the direction from the text itself, so a right-to-left
        // title reads correctly whatever the interface language.
        doc += "<header class=\"doc-head\">";
        if (!body_starts_with_title(blocks, labels.title))
            doc += "<h1 class=\"doc-title\" dir=\"auto\">" + escaped(labels.title) + "</h1>";
        doc += "<p class=\"meta\" dir=\"auto\">" + escaped(labels.path) + " \u00B7 " + escaped(labels.date_line) +
               "</p></header>\n";
    }
    doc += body;
    doc += "</main>\n";
    if (print_page) {
        // Placed after the toolbar because the script looks up the button as soon as it runs; in
        // the head it would find nothing.
        doc += "<script nonce=\"" + std::string(nonce) + "\">\n";
        doc += PRINT_SCRIPT;
        doc += "</script>\n";
    }
    doc += "</body>\n";
    doc += "</html>\n";
    return doc;
}

}  // namespace bw
