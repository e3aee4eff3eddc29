#pragma once
// The left side panel: the workspace's name with the new-folder and new-note
// buttons, then the folder tree: "All notes", the folders with their note
// counts (expandable), and the notes under their folders.
//
//   sidebar(app);   // by App::update inside the left panel
//
// Rows take their widget ids from the folder key or the note path, never
// from the name shown, so alike-named folders in different parents stay
// apart. The panel's width is written back to the settings in memory.
#include "app/app.h"

namespace bw {

void sidebar(App& app);

}  // namespace bw
