#pragma once
// When the open note's autosave is due: strictly more than AUTOSAVE_DELAY
// after the last edit, while the note is dirty. After a failed save it waits
// for App::save_retry (1 s, then twice as long each time up to 30 s), unless
// the note was edited since, which tries again at once.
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

// Records a failed save of the open note: the next retry waits SAVE_RETRY_FIRST,
// or twice the last wait (at most SAVE_RETRY_LONGEST).
void note_save_failed(App& app);

}  // namespace bw
