#pragma once
// The pieces the note view is made of, each drawn at the cursor.
//
//   note_header(app);  tag_editor(app);
//   editor_pane(app, width);  viewer_pane(app, width);
#include "app/app.h"

namespace bw {

// The Markdown source in the editor widget; Enter, Tab and Shift+Tab queue
// the editing commands. Fills the rest of the current window's height.
void editor_pane(App& app, float width);
// The text drawn as Markdown; a ticked task box rewrites its line.
void viewer_pane(App& app, float width);

// Back button, title and path, and the note menu.
void note_header(App& app);
// The note's tags as removable chips and the "Add tag" field, wrapping.
void tag_editor(App& app);

}  // namespace bw
