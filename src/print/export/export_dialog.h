#pragma once
// The Save as HTML / PDF dialog's work on its state: opening it with a
// proposed path (the OpenExport action), starting an export, and taking the
// export's reply once per frame. The App-level pieces are thin wrappers:
//
//   case ActionKind::OpenExport: {
//       std::optional<std::string_view> title;
//       if (app.current_note) title = app.current_note->title;
//       if (auto r = prepare_export_dialog(app.export_dialog, app.config, title)) app.dialog = Dialog::Export;
//       else app.set_status(r.error());                       // "Open a note first"
//       break;
//   }
//   // dialog switch, when Save or the overwrite confirmation was clicked:
//   start_export(app.export_dialog, NoteForPage{n.title, n.rel_path, app.editor_text}, app.config.print,
//                overwrite_clicked, [ctx] { ctx.request_repaint(); });
//   // App::update, every frame:
//   take_export_reply(app.export_dialog, app.config);
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/config.h"
#include "print/export/export_job.h"
#include "print/print_note.h"
#include "print/print_types.h"

namespace bw {

// Resets the dialog state with the proposed target (the export_dir setting
// when it is an existing absolute folder, else default_export_dir, joined
// with the note's file name). Without a note the error is the status text
// "Open a note first" (shaped) and nothing changes.
std::expected<void, std::string> prepare_export_dialog(ExportDialogState& state, const Config& config,
                                                       const std::optional<std::string_view>& note_title,
                                                       const std::vector<PdfBrowser>& browsers = pdf_browser_candidates());

// Starts the "bw-export" job for the typed path, or asks about overwriting
// an existing file first. `overwrite_clicked`: this click confirmed it.
void start_export(ExportDialogState& state, const NoteForPage& note, const PrintOptions& options,
                  bool overwrite_clicked, std::function<void()> repaint, const ExportSetup& setup = {});

// Takes the job's reply: a failure goes to `error`; a success sets
// `saved_path` and remembers the folder and format in the settings (saved;
// a failed save is ignored).
void take_export_reply(ExportDialogState& state, Config& config);

}  // namespace bw
