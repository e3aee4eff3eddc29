#pragma once
// The top bar: the logo, the search box and the main commands.
//
// Called by App::update inside its panel, after the panel's fill and inner
// margins are set: draw at the cursor, read the App, edit only view state,
// and queue Actions for everything else.
#include "app/app.h"

namespace bw {

void top_bar_panel(App& app);

}  // namespace bw
