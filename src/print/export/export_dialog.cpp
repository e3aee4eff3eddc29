#include "print/export/export_dialog.h"

#include <sys/stat.h>

#include "i18n/languages.h"
#include "i18n/lookup.h"
#include "i18n/unicode.h"
#include "markdown/block_parser.h"
#include "platform/random.h"
#include "platform/threads.h"
#include "print/html_page.h"
#include "shape/display_text.h"

namespace bw {

namespace {

bool is_existing_folder(const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::expected<void, std::string> prepare_export_dialog(ExportDialogState& state, const Config& config,
                                                       const std::optional<std::string_view>& note_title,
                                                       const std::vector<PdfBrowser>& browsers) {
    if (!note_title) return std::unexpected(std::string(tr("先にノートを開いてください", "Open a note first")));
    std::filesystem::path folder = default_export_dir();
    if (config.export_dir && !config.export_dir->empty() && config.export_dir->string().starts_with("/") &&
        is_existing_folder(*config.export_dir))
        folder = *config.export_dir;
    auto target = folder / default_export_file_name(*note_title, config.export_format);

    ExportDialogState fresh;  // a pending job's or picker's reply is dropped unread
    fresh.path_text = text::decode_utf8_lossy(target.string());
    if (auto browser = find_pdf_browser(browsers)) fresh.pdf_browser = browser->name;
    fresh.format = config.export_format;
    state = std::move(fresh);
    return {};
}

std::string build_export_page(const NoteForPage& note, const PrintOptions& options, std::string_view nonce,
                              std::string_view date) {
    const std::uint8_t row = ui_language_row();
    std::string date_line =
        fill_placeholders(lookup_translation(row, "作成日時: {date}", "Created: {date}"), {{"date", std::string(date)}});
    PageLabels labels{
        .title = note.title,
        .path = note.rel_path,
        .date_line = date_line,
        .button = {},
        .hint = {},
        .empty_text = lookup_translation(row, "（まだ何も書かれていません）", "(Nothing written yet)"),
        .lang = LANGUAGES[row].code,
    };
    return build_html_page(parse_markdown(note.text), labels, options, nonce, PageKind::ExportFile);
}

void start_export(ExportDialogState& state, const NoteForPage& note, const PrintOptions& options,
                  bool overwrite_clicked, std::function<void()> repaint, const ExportSetup& setup) {
    auto nonce = random_hex(16);
    if (!nonce) {
        state.error = nonce.error();
        return;
    }
    std::string page = build_export_page(note, options, *nonce, page_time_text());
    if (state.job) return;

    const bool pdf = state.format == ExportFormat::Pdf;
    auto target = validate_export_path(state.path_text, pdf);
    if (!target) {
        state.error.reset();  // the dialog shows the validation message itself
        return;
    }
    bool confirmed = overwrite_clicked || (state.confirmed_path && *state.confirmed_path == text::trim(state.path_text));
    struct stat st {};
    if (::stat(target->c_str(), &st) == 0 && !confirmed) {
        state.ask_overwrite = true;
        state.saved_path.reset();
        state.error.reset();
        return;
    }
    state.ask_overwrite = false;
    state.error.reset();
    state.saved_path.reset();

    auto [tx, rx] = make_channel<ExportReply>();
    ExportJob job{std::move(tx), std::move(page), page_csp(PageKind::ExportFile, *nonce), *target,
                  std::move(repaint), pdf, setup};
    state.job = std::move(rx);
    auto started = start_named_thread("bw-export", [job = std::move(job)]() mutable { run_export_job(std::move(job)); });
    if (!started) {
        state.job.reset();
        state.error = started.error();
    }
}

void take_export_reply(ExportDialogState& state, Config& config) {
    if (!state.job) return;
    auto got = state.job->try_recv();
    if (got.status == RecvStatus::Empty) return;
    state.job.reset();
    if (got.status != RecvStatus::Value) return;
    ExportReply& reply = *got.value;
    if (!reply) {
        state.error = reply.error();
        return;
    }
    state.saved_path = *reply;
    if (reply->has_parent_path()) config.export_dir = reply->parent_path();
    else config.export_dir.reset();
    config.export_format = state.format;
    (void)save_config(config);
}

}  // namespace bw
