#pragma once
// The Workspace section of the settings window (the folder, its Reload
// button and warning, the excluded folders) and the Print section (a note
// and the button to the printers window).
//
//   workspace_section(app, palette);
//   print_section(app, palette);
//
// Typing a folder only edits the settings record: the notes keep coming
// from App::scanned_workspace until "Reload" (or the next start) takes the
// typed folder, so a half-typed path is never scanned.
#include "app/app.h"

namespace bw {

void workspace_section(App& app, const Palette& palette);
void print_section(App& app, const Palette& palette);

// "Reload": creates the typed folder when it is missing (errors ignored),
// writes the settings, queues Reload.
void reload_from_settings(App& app);

}  // namespace bw
