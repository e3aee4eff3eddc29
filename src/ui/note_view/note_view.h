#pragma once
// The note view: the open note's header and tags, the editing toolbar, and
// the editor, the viewer or both side by side with a draggable divider.
//
//   if (app.note_view_shown && app.current_note) note_view_panel(app);  // central_panel
//
// Draws at the cursor over the rest of the current window; reads the App,
// edits the editor text, selection, dirty state and split ratio in place,
// and queues Actions for everything else.
#include "app/app.h"

namespace bw {

void note_view_panel(App& app);

}  // namespace bw
