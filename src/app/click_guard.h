#pragma once
// Clicks that change the screen under the pointer: the first click of a
// double-click on a card opens the note, and the second must not then press
// whatever the note view shows at that spot.
//
//   guard_click_sequence(app);               // first thing in the frame
//   const ScreenKey before = screen_key(app);
//   …panels, dialogs, actions…
//   guard_if_screen_changed(app, before);    // after the action queue
//
// A screen that knows what its double-click means (a card: open the viewer)
// arms the guard itself (App::click_guard) with that action.
#include <filesystem>
#include <optional>

#include "app/app.h"

namespace bw {

// What decides which screen is under the pointer.
struct ScreenKey {
    bool note_view_shown = false;
    std::filesystem::path note;
    bool dialog_open = false;
    bool operator==(const ScreenKey&) const = default;
};

ScreenKey screen_key(const App& app);

// Arms the guard when the screen changed since `before` in a frame where the
// left button was clicked, released or held (unless a screen armed it).
void guard_if_screen_changed(App& app, const ScreenKey& before);

// Claims the left button for the rest of a guarded sequence, so no widget
// sees it, and queues the guard's double-click action when the next press
// is the second of a double-click (io.MouseClickedCount, which the window
// times by the clicks themselves); any next press ends the guard.
void guard_click_sequence(App& app);

}  // namespace bw
