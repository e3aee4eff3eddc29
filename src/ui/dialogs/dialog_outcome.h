#pragma once
// What happens after a dialog was drawn: the body's choices of one frame
// applied to the App. Kept apart from the drawing so every row of the table
// can be checked without a GUI.
//
//   Dialog before = app.dialog;
//   Dialog edited = before;  DialogChoice choice;
//   …draw the body over `edited`, setting choice.confirm / cancel / window_open…
//   apply_dialog_outcome(app, before, std::move(edited), choice);
//
// A body that stored another dialog while it was drawn wins: the outcome is
// then skipped (the Settings and Print bodies open the printers window so).
#include <string_view>

#include "app/app.h"

namespace bw {

struct DialogChoice {
    bool window_open = true;  // false: the title bar's close button was used
    bool confirm = false;     // Create, Delete, Rename, Move, Print, "Save and close"
    bool cancel = false;      // Cancel, or the printers window's own close
    bool printers = false;    // the Print dialog's button for the printers window
    bool overwrite = false;   // the export's "Overwrite" (its Save and Close are confirm and cancel)
    bool to_print = false;    // the export's way to the Print dialog
};

void apply_dialog_outcome(App& app, const Dialog& before, Dialog edited, const DialogChoice& choice);

// The window title of a dialog, through tr (empty for None).
std::string_view dialog_title(const Dialog& dialog);

// Writes the settings when a dialog closes with them; a failure is shown as
// "Save failed: {e}" instead of passing as saved.
void save_settings_from_dialog(App& app);

}  // namespace bw
