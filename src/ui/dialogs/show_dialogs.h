#pragma once
// The open dialog: drawn once per frame after the five panels, and its
// outcome applied (closing it, keeping its edits, saving settings, creating
// a folder, moving a note to the trash, queueing an Action).
//
//   app.dialog = dlg::Help{};   // any screen opens a dialog like this
//   show_dialogs(app);          // App::update, after the panels
//
// At most one dialog is open. It is an ordinary window over the main window,
// focused when it opens; while it is open no field behind it keeps the
// keyboard (the note editor gives it up). Escape and F1 are handled with the
// shortcuts, before this runs.
#include <string_view>
#include <vector>

#include "app/app.h"

namespace bw {

void show_dialogs(App& app);

// The long texts a dialog shows besides its interface texts (the user
// guide, the licence and the notices): what the fonts must hold before its
// first frame is drawn.
std::vector<std::string_view> dialog_documents(const Dialog& dialog);

}  // namespace bw
