#pragma once
// The AI connection section of the settings window: the four provider
// cards, the chosen provider's key or program path, model, set-up steps,
// the readiness line with "Test connection", effort, output limit and
// thinking summary.
//
//   ai_connection_section(app.config, app.actions, palette);
//
// Everything edits the Config in place. A provider card and "Test
// connection" write the settings at once (the card through SetProvider).
// API keys are only ever shown masked and go nowhere but the settings file.
#include <vector>

#include "app/action.h"
#include "config/config.h"
#include "theme/palette.h"

namespace bw {

void ai_connection_section(Config& config, std::vector<Action>& actions, const Palette& palette);

}  // namespace bw
