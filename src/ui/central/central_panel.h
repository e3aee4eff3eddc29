#pragma once
// The central area: the card grid, the search results or the note view.
//
// Called by App::update inside its panel, after the panel's fill and inner
// margins are set: draw at the cursor, read the App, edit only view state,
// and queue Actions for everything else.
#include "app/app.h"

namespace bw {

void central_panel(App& app);

}  // namespace bw
