#pragma once
// The note view: header, tags, toolbar and the editor, viewer or both.
//
// Drawn by central_panel in the whole central area while a note is open and
// its view is shown.
#include "app/app.h"

namespace bw {

void note_view_panel(App& app);

}  // namespace bw
