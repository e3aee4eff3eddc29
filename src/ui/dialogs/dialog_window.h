#pragma once
// The window every dialog is drawn in: an ordinary top-level window over the
// main window (not an ImGui modal, so the panels stay usable and F1 or the
// status bar can replace the dialog), sized after its content, anchored and
// not movable, with a close button in its title bar.
//
//   bool open = true;
//   DialogWindow w{tr("新しいフォルダ", "New folder"), "bw-dialog-new-folder", pal.card, pal.border};
//   if (begin_dialog_window(w, app.palette, &open)) { …body… }
//   end_dialog_window(app.palette);
//   if (!open) …the close button was used…
#include <string>
#include <string_view>

#include "theme/palette.h"

namespace bw {

enum class DialogAnchor { Centre, TopCentre };

struct DialogWindow {
    std::string_view title;  // shown (already through tr)
    std::string_view id;     // stable across languages, e.g. "bw-dialog-help"
    Rgba fill, border;
    DialogAnchor anchor = DialogAnchor::Centre;
    bool appearing = false;   // first frame of this dialog: it takes the keyboard
};

// How far below the top of the program's window a top-anchored dialog sits:
// 8 % of the window's height, kept within 24–90 points.
float top_anchor_offset(float window_height);

// Inside the body: how much height the dialog has left below the cursor
// before it reaches the most the program's window lets it have. A body's
// scroll area takes at most this, so a short window never cuts the dialog.
float dialog_room_below_cursor();

// Begins the window (call end_dialog_window whatever it returns). True when
// the body should be drawn. The close button clears *open.
bool begin_dialog_window(const DialogWindow& window, const Palette& palette, bool* open);
// Ends it and paints the theme's drop shadow under it.
void end_dialog_window(const Palette& palette);

}  // namespace bw
