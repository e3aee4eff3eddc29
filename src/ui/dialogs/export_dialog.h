#pragma once
// The Save as HTML / PDF dialog over the App's export_dialog state: format,
// the print options it shares with the Print dialog, the target path typed
// or picked with Browse…, the question before replacing a file, progress
// while the export job runs, and the saved file's "Open file" and "Show in
// folder". The job itself and the path rules are the printing library's.
//
//   DialogChoice c;   // confirm = Save, cancel = Cancel/Close, overwrite, to_print
//   export_dialog_body(app, pal, c);
//   apply_export_outcome(app, c);        // after the window
//
// A job keeps writing into the state while the dialog is closed by Escape;
// its reply still lands there.
#include <string>

#include "app/app.h"
#include "theme/palette.h"
#include "ui/dialogs/dialog_outcome.h"

namespace bw {

// Switches the format from the chips: the path's extension follows and a
// shown question, error or saved result goes away. The same format again
// changes nothing.
void choose_export_format(ExportDialogState& state, ExportFormat format);

// Whether "Save" can be clicked.
bool export_save_enabled(const ExportDialogState& state, bool note_open, bool path_valid);

// Whether the typed path would be accepted for the dialog's format.
bool export_path_valid(const ExportDialogState& state);

void export_dialog_body(App& app, const Palette& palette, DialogChoice& choice);

// After the window: starts the export (or asks about overwriting), leaves
// for the Print dialog, or closes remembering the format; nothing closes
// while an export runs.
void apply_export_outcome(App& app, const DialogChoice& choice);

}  // namespace bw
