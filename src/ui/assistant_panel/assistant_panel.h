#pragma once
// The right side panel, shown while the llm_panel_open setting is true: the assistant.
//
// Called by App::update inside its panel, after the panel's fill and inner
// margins are set: draw at the cursor, read the App, edit only view state,
// and queue Actions for everything else.
#include "app/app.h"

namespace bw {

void assistant_panel(App& app);

}  // namespace bw
