#pragma once
// The left side panel: the workspace's folder tree and its note rows.
//
// Called by App::update inside its panel, after the panel's fill and inner
// margins are set: draw at the cursor, read the App, edit only view state,
// and queue Actions for everything else.
#include "app/app.h"

namespace bw {

void sidebar(App& app);

}  // namespace bw
