#pragma once
// The Settings window's content: a scrolling form with the sections
// Language, Workspace, Design theme, Text size, Print and AI connection, the
// fonts in use below it, and "Save and close" / "Copy settings file path".
//
//   bool save_requested = false;
//   settings_window_body(app, palette, save_requested);   // inside the dialog window
//   // the dialog switch writes the settings and closes when save_requested
//   // is set or the window's close button was used
//
// The form edits app.config in place every frame; the file is written when
// the window closes with saving, by the few controls that write at once,
// and by the actions the form queues (language, theme, pairing, reload).
#include "app/app.h"

namespace bw {

void settings_window_body(App& app, const Palette& palette, bool& save_requested);
// The six sections, in a column 524 points wide.
void settings_form(App& app, const Palette& palette);

}  // namespace bw
