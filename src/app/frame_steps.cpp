#include "app/frame_steps.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/autosave.h"
#include "app/note_lifecycle.h"
#include "app/outside_version.h"
#include "llm/worker/ai_job.h"
#include "shape/display_text.h"
#include "print/export/export_dialog.h"
#include "print/export/save_picker.h"
#include "print/printer_settings.h"
#include "print/printers.h"
#include "storage/scan.h"

namespace bw {

namespace {

using namespace std::chrono_literals;

constexpr auto ASSISTANT_REPAINT = 80ms;
constexpr auto TOAST_REPAINT = 100ms;
// The toast fades over the last half second of its life (toast_opacity);
// before that it stands still.
constexpr auto TOAST_FADE = 500ms;

// When the toast next looks different: at once when no frame has drawn it
// yet, at the start of its fade, in steps through the fade, and the first
// instant after STATUS_DURATION, whose frame takes it away.
AppClock::duration toast_changes_in(const StatusMessage& status, Instant now) {
    if (!status.drawn) return AppClock::duration::zero();
    const AppClock::duration age = std::max(now - status.set_at, AppClock::duration::zero());
    const AppClock::duration fade_start = STATUS_DURATION - TOAST_FADE;
    if (age < fade_start) return fade_start - age;
    const AppClock::duration gone = STATUS_DURATION + AppClock::duration(1) - age;
    return std::clamp<AppClock::duration>(gone, AppClock::duration::zero(), TOAST_REPAINT);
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

void take_one_shot_replies(App& app) {
    take_picker_reply(app.export_dialog);
    take_export_reply(app.export_dialog, app.config);
    take_printer_list_reply(app.printers);
    if (auto status = take_printer_action_reply(app.printer_action_rx)) set_status(app, std::move(*status));
    if (auto opener = app.opener_reports.second.try_recv(); opener.status == RecvStatus::Value)
        set_status(app, std::move(*opener.value));
}

void drain_job_replies(App& app) {
    // Timed on the App's clock; a channel closed without a final event fails the run.
    drain_ai_events(app.assistant, app.now());
    take_one_shot_replies(app);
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
    take_scan(app, scan_workspace(app.scanned_workspace, app.config.ignore_dirs));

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
    app.status->drawn = true;
    return toast_opacity(t);
}

std::optional<AppClock::duration> next_frame_in(const App& app) {
    std::optional<AppClock::duration> next;
    auto want = [&](AppClock::duration d) {
        if (!next || d < *next) next = d;
    };
    if (app.assistant.status == AssistantStatus::Running) want(ASSISTANT_REPAINT);
    if (app.status) want(toast_changes_in(*app.status, app.now()));
    // A wake-up already past means this frame tried and failed; the next frame
    // that comes for another reason tries again (no busy loop).
    if (auto wake = autosave_wake_up(app); wake && *wake > app.now()) want(*wake - app.now());
    return next;
}

}  // namespace bw
