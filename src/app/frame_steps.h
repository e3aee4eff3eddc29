#pragma once
// The steps of the frame that need no GUI: font and theme rebuild requests,
// the replies of background jobs, autosave, the outside-change check and the
// status toast's life. App::update runs them in its order; tests call them
// one by one with a fake clock.
//
//   rebuild_fonts_and_theme(app);      // before NewFrame
//   drain_job_replies(app);            // the assistant, then take_one_shot_replies
//   autosave_step(app);
//   check_outside_changes(app);
//   if (auto alpha = status_toast_alpha(app)) …draw the toast…
#include <cstdint>
#include <optional>

#include "app/app.h"

namespace bw {

// Step 1: carries out rebuild_fonts (the language and its fonts again, then
// the theme) and reapply_theme, clearing both. Nothing when neither is set.
void rebuild_fonts_and_theme(App& app);

// At most one reply each, in this order, of the save-location picker, the
// export, the printer list and the printer-settings jobs. The picker goes
// before the export so an export failure arriving in the same frame is not
// wiped by the picker's fresh path.
void take_one_shot_replies(App& app);

// Steps 3–7: the assistant's events up to a final one (a channel closed
// without one fails the run), then take_one_shot_replies.
void drain_job_replies(App& app);

// Step 9: saves the open note once its last edit is more than AUTOSAVE_DELAY old.
void autosave_step(App& app);

// Step 10: at least CHANGE_CHECK_INTERVAL after the last check, compares the
// workspace signature and rescans on a difference, keeping the open note (and
// its unsaved text). True when it rescanned.
bool check_outside_changes(App& app);

// Background opacity of the toast `seconds` after it was set (0–235).
std::uint8_t toast_opacity(double seconds);

// Step 14's timing: the toast's background opacity now, or none when there is
// no message or it has expired (an expired message is dropped). The caller
// draws it: the message counts as drawn from now on.
std::optional<std::uint8_t> status_toast_alpha(App& app);

// Frames the App needs without input: while the assistant runs (80 ms); for
// a toast, at once when it has not been drawn yet, then none while it stands
// still, every 100 ms while it fades and one just after it is due to go; and
// when a dirty note's autosave falls due. None when idle.
std::optional<AppClock::duration> next_frame_in(const App& app);

}  // namespace bw
