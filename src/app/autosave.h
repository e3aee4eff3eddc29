#pragma once
// When the open note's autosave is due: strictly more than AUTOSAVE_DELAY
// after the last edit, while the note is dirty.
//
//   if (autosave_due(app)) save_open_note(app);
//   if (auto at = autosave_wake_up(app)) request_repaint_after(*at - app.now());
#include <optional>

#include "app/app.h"

namespace bw {

bool autosave_due(const App& app);

// The time of the first frame that will find the autosave due; none while
// nothing is dirty. The event loop sleeps otherwise, so it needs a wake-up.
std::optional<Instant> autosave_wake_up(const App& app);

}  // namespace bw
