/*
 * Drives an export from the dialog's state. Opening the dialog proposes a path; starting checks
 * the path, asks before replacing a file, builds the page and passes it to a worker thread; a
 * later call per frame collects the reply. The receiving end in `state.job` links these steps:
 * while it is set, an export is running and another can't start.
 */
#include "print/export/export_dialog.h"

#include <sys/stat.h>

#include "i18n/unicode.h"
#include "platform/random.h"
#include "platform/threads.h"
#include "print/html_page.h"
#include "shape/display_text.h"

namespace bw {

std::expected<void, std::string> prepare_export_dialog(ExportDialogState& state, const Config& config,
                                                       const std::optional<std::string_view>& note_title,
                                                       const std::vector<PdfBrowser>& browsers) {
    if (!note_title) return std::unexpected(std::string(tr("先にノートを開いてください", "Open a note first")));
    std::filesystem::path folder = default_export_dir();
    std::error_code ec;
    if (config.export_dir && config.export_dir->string().starts_with("/") &&
        std::filesystem::is_directory(*config.export_dir, ec))
        folder = *config.export_dir;
    auto target = folder / default_export_file_name(*note_title, config.export_format);

    ExportDialogState fresh;  // a pending job's or picker's reply is dropped unread
    fresh.path_text = text::decode_utf8_lossy(target.string());
    if (auto browser = find_pdf_browser(browsers)) fresh.pdf_browser = browser->name;
    fresh.format = config.export_format;
    // The state is replaced only here, so the early error return above leaves the dialog as it
    // was.
    state = std::move(fresh);
    return {};
}

void start_export(ExportDialogState& state, const NoteForPage& note, const PrintOptions& options,
                  bool overwrite_clicked, std::function<void()> repaint, const ExportSetup& setup) {
    if (state.job) return;
    const bool pdf = state.format == ExportFormat::Pdf;
    auto target = validate_export_path(state.path_text, pdf);
    if (!target) {
        state.error.reset();  // the dialog shows the validation message itself
        return;
    }
    // An earlier confirmation counts only for the same trimmed text, so editing the path
    // afterwards brings the question back if the new target exists.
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

    // The page is made only once the job starts: a refused path or the
    // overwrite question needs none.
    auto nonce = random_hex(16);
    if (!nonce) {
        state.error = nonce.error();
        return;
    }
    // The page is built before the thread starts, so the worker never reads the note or the
    // options. The page and its policy must carry the same nonce, or the browser would block what
    // the nonce is meant to allow.
    std::string page = build_note_page(note, options, *nonce, page_time_text(), PageKind::ExportFile);
    auto [tx, rx] = make_channel<ExportReply>();
    ExportJob job{std::move(tx), std::move(page), page_csp(PageKind::ExportFile, *nonce), *target,
                  std::move(repaint), pdf, setup};
    // The receiver is stored before the thread starts and dropped again if that fails; left in
    // place, it would block each later export at the first check.
    state.job = std::move(rx);
    auto started = start_named_thread("bw-export", [job = std::move(job)]() mutable { run_export_job(std::move(job)); });
    if (!started) {
        state.job.reset();
        state.error = started.error();
    }
}

void take_export_reply(ExportDialogState& state, Config& config) {
    std::optional<ExportReply> reply = take_job_reply(state.job);
    if (!reply) return;
    // Two layers: the optional says whether a reply has come, the expected inside it whether the
    // export worked. A failure leaves the remembered folder and format alone.
    if (!*reply) {
        state.error = reply->error();
        return;
    }
    const std::filesystem::path& written = **reply;
    state.saved_path = written;
    if (written.has_parent_path()) config.export_dir = written.parent_path();
    else config.export_dir.reset();
    config.export_format = state.format;
    (void)save_config(config);
}

}  // namespace bw
