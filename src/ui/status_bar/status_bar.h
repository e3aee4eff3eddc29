#pragma once
// The bottom bar: counts and the save state.
//
// Called by App::update inside its panel, after the panel's fill and inner
// margins are set: draw at the cursor, read the App, edit only view state,
// and queue Actions for everything else.
#include "app/app.h"

namespace bw {

void status_bar(App& app);

}  // namespace bw
