/*
 * Turns a note into a page and, for printing, gets it into the browser. print_note draws a nonce,
 * builds the page, starts the server and only then opens its address; the first step to fail ends
 * the run, and each outcome comes back as status text. build_note_page is the part shared with
 * exports: it picks the labels for the page kind, parses the text and leaves the markup to
 * build_html_page.
 */
#include "print/print_note.h"

#include <time.h>

#include "i18n/languages.h"
#include "i18n/lookup.h"
#include "markdown/block_parser.h"
#include "platform/random.h"
#include "shape/display_text.h"

namespace bw {

std::string page_time_text() {
    time_t now = ::time(nullptr);
    tm local{};
    ::localtime_r(&now, &local);
    char buf[64];
    // strftime returns the length written, or 0 if the buffer is too small; "2024-05-01 09:30"
    // needs 16 characters plus the terminator.
    std::size_t n = ::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local);
    return std::string(buf, n);
}

std::string build_note_page(const NoteForPage& note, const PrintOptions& options, std::string_view nonce,
                            std::string_view date, PageKind kind) {
    // Read once, so the texts and the lang attribute agree within a page.
    const std::uint8_t row = ui_language_row();
    const bool print = kind == PageKind::PrintPage;
    // Kept in a named string because PageLabels only borrows it; a temporary would be gone before
    // build_html_page reads the view.
    std::string date_line = fill_placeholders(print ? lookup_translation(row, "印刷日時: {date}", "Printed: {date}")
                                                    : lookup_translation(row, "作成日時: {date}", "Created: {date}"),
                                              {{"date", std::string(date)}});
    PageLabels labels{
        .title = note.title,
        .path = note.rel_path,
        .date_line = date_line,
        .button = print ? lookup_translation(row, "印刷", "Print") : std::string_view{},
        .hint = print ? lookup_translation(row, "印刷のダイアログが開かないときは Ctrl+P を押してください。",
                                           "If the print dialog doesn't open, press Ctrl+P.")
                      : std::string_view{},
        .empty_text = lookup_translation(row, "（まだ何も書かれていません）", "(Nothing written yet)"),
        .lang = LANGUAGES[row].code,
    };
    return build_html_page(parse_markdown(note.text), labels, options, nonce, kind);
}

std::string print_note(const std::optional<NoteForPage>& note, const PrintOptions& options,
                       const ProgramFolders& folders, const PrintServerLimits& limits) {
    if (!note) return std::string(tr("先にノートを開いてください", "Open a note first"));
    auto failed = [](const std::string& error) {
        return tr_fmt("印刷用のページを開けませんでした: {error}", "Couldn't open the print page: {error}",
                      {{"error", error}});
    };
    auto nonce = random_hex(16);
    if (!nonce) return failed(nonce.error());
    std::string page = build_note_page(*note, options, *nonce, page_time_text(), PageKind::PrintPage);
    // The header's policy is built from the same nonce and page kind as the page's own meta
    // policy. Browsers enforce both, so a different nonce here would block the style and script.
    auto server = start_print_server(std::move(page), page_csp(PageKind::PrintPage, *nonce), limits);
    if (!server) return failed(server.error());
    // The address exists only once the server has started, hence this order.
    if (auto opened = open_url(server->url, folders); !opened) return failed(opened.error());
    return std::string(tr("印刷用のページをブラウザで開きました", "Opened the print page in your browser"));
}

}  // namespace bw
