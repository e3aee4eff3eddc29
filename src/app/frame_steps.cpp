#include "app/frame_steps.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <utility>

#include "app/autosave.h"
#include "app/note_lifecycle.h"
#include "app/outside_version.h"
#include "llm/worker/ai_job.h"
#include "shape/display_text.h"
#include "storage/scan.h"

namespace bw {

namespace {

using namespace std::chrono_literals;

constexpr auto ASSISTANT_REPAINT = 80ms;
constexpr auto TOAST_REPAINT = 100ms;

// Assistant events: the engine's drain, timed on the App's clock. A channel
// that closes without a final event ends the run as failed.
void drain_assistant(App& app) { drain_ai_events(app.assistant, app.now()); }

// The save-location picker's reply gets the extension of the dialog's format.
// TODO(print): use set_export_extension from the export paths once it lands.
std::string with_export_extension(std::string text, ExportFormat format) {
    const std::string ext = format == ExportFormat::Pdf ? ".pdf" : ".html";
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (std::string_view old : {".html", ".htm", ".pdf"}) {
        if (lower.ends_with(old)) return text.substr(0, text.size() - old.size()) + ext;
    }
    if (text.find_first_not_of(" \t") == std::string::npos) return text;
    return text + ext;
}

void drain_picker(App& app) {
    ExportDialogState& ex = app.export_dialog;
    if (!ex.picker) return;
    RecvResult<PickerReply> r = ex.picker->try_recv();
    if (r.status == RecvStatus::Empty) return;
    ex.picker.reset();
    if (!r.value) return;  // the job ended without a reply: nothing to show
    if (!*r.value) {
        ex.error = r.value->error();
    } else if (const std::optional<std::string>& path = **r.value) {
        ex.path_text = with_export_extension(*path, ex.format);
        ex.confirmed_path = ex.path_text;
        ex.ask_overwrite = false;
        ex.error.reset();
        ex.saved_path.reset();
    }
}

void drain_export(App& app) {
    ExportDialogState& ex = app.export_dialog;
    if (!ex.job) return;
    RecvResult<ExportReply> r = ex.job->try_recv();
    if (r.status == RecvStatus::Empty) return;
    ex.job.reset();
    if (!r.value) return;
    if (!*r.value) {
        ex.error = r.value->error();
        return;
    }
    const std::filesystem::path& written = **r.value;
    ex.saved_path = written;
    if (written.has_parent_path()) app.config.export_dir = written.parent_path().string();
    else if (!written.empty()) app.config.export_dir = std::string();
    app.config.export_format = ex.format;
    (void)save_config(app.config);  // the export itself succeeded
}

void drain_printer_list(App& app) {
    PrinterListState& p = app.printers;
    if (!p.receiver) return;
    RecvResult<PrinterListReply> r = p.receiver->try_recv();
    if (r.status == RecvStatus::Empty) return;
    p.receiver.reset();
    p.loading = false;
    if (r.value) p.result = std::move(*r.value);
}

void drain_printer_action(App& app) {
    RecvResult<std::string> r = app.printer_action_rx.try_recv();
    if (r.status != RecvStatus::Value) return;
    set_status(app, tr_fmt("OS の画面を開けませんでした: {error}", "Couldn't open the OS window: {error}",
                           {{"error", *r.value}}));
}

}  // namespace

void rebuild_fonts_and_theme(App& app) {
    if (app.rebuild_fonts) {
        // The notice about a missing font is not shown here: it was shown
        // when the language was chosen.
        app.font_setup = apply_language(app.seams, app.config).first;
        app.rebuild_fonts = false;
        app.reapply_theme = true;
    }
    if (app.reapply_theme) {
        if (app.seams.apply_theme) app.seams.apply_theme(app.config.theme, app.config.font_size);
        app.reapply_theme = false;
    }
}

void drain_job_replies(App& app) {
    drain_assistant(app);
    drain_picker(app);
    drain_export(app);
    drain_printer_list(app);
    drain_printer_action(app);
}

void autosave_step(App& app) {
    if (autosave_due(app)) save_open_note(app);
}

bool check_outside_changes(App& app) {
    const Instant now = app.now();
    if (std::chrono::duration_cast<std::chrono::seconds>(now - app.last_change_check) < CHANGE_CHECK_INTERVAL)
        return false;
    app.last_change_check = now;
    const WorkspaceSignature sig = workspace_signature(app.scanned_workspace, app.config.ignore_dirs);
    if (sig == app.signature) return false;
    app.signature = sig;

    WorkspaceScan scan = scan_workspace(app.scanned_workspace, app.config.ignore_dirs);
    app.tree = std::move(scan.root);
    app.notes = std::move(scan.notes);
    ++app.notes_revision;
    app.unreadable = scan.unreadable;
    app.truncated = scan.truncated;

    if (app.current_note) {
        if (auto i = find_note_index(app, app.current_note->path)) {
            const Note& fresh = app.notes[*i];
            if (app.dirty) {
                // Our unsaved text stays; the other program's version is kept
                // in .trash before the next save replaces it.
                app.current_note->modified = fresh.modified;
            } else {
                app.current_note = fresh;
                app.editor_text = fresh.body;
                ++app.editor_generation;
                remember_disk_stamp(app);
            }
        }
    }
    rerun_search(app);
    return true;
}

std::uint8_t toast_opacity(double t) {
    const double f = std::min(1.0, std::max(0.0, (3.0 - t) * 2.0));
    return static_cast<std::uint8_t>(235.0 * f);
}

std::optional<std::uint8_t> status_toast_alpha(App& app) {
    if (!app.status) return std::nullopt;
    const auto since = app.now() - app.status->set_at;
    const double t = since.count() < 0 ? 0.0 : std::chrono::duration<double>(since).count();
    if (t > std::chrono::duration<double>(STATUS_DURATION).count()) {
        app.status.reset();
        return std::nullopt;
    }
    return toast_opacity(t);
}

std::optional<AppClock::duration> next_frame_in(const App& app) {
    std::optional<AppClock::duration> next;
    auto want = [&](AppClock::duration d) {
        if (!next || d < *next) next = d;
    };
    if (app.assistant.status == AssistantStatus::Running) want(ASSISTANT_REPAINT);
    if (app.status) want(TOAST_REPAINT);
    // A wake-up already past means this frame tried and failed; the next frame
    // that comes for another reason tries again (no busy loop).
    if (auto wake = autosave_wake_up(app); wake && *wake > app.now()) want(*wake - app.now());
    return next;
}

}  // namespace bw
