#pragma once
// The right side panel, shown while the llm_panel_open setting is true: the assistant.
//
// Called by App::update inside its panel, after the panel's fill and inner
// margins are set: draw at the cursor, read the App, edit only view state,
// and queue Actions for everything else.
#include "app/app.h"

namespace bw {

void assistant_panel(App& app);

// What the last frame's result view cost: bytes of the answer parsed again,
// and blocks (rendered) or lines (raw, with their bytes) laid out. A long
// answer costs about what a short one does: the part in view and what was
// added since.
struct AssistantViewWork {
    std::size_t parsed_bytes = 0;
    std::size_t laid_out = 0;
    std::size_t laid_out_bytes = 0;  // of text laid out for the first time
    std::size_t drawn_bytes = 0;     // raw: of all text laid out in the frame
};
AssistantViewWork assistant_view_work();

}  // namespace bw
