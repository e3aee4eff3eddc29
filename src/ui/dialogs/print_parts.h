#pragma once
// Pieces shared by the print dialog, the printers window and the Save as
// HTML / PDF dialog: the line naming the open note, one-line labels for rows,
// the turning spinner of a job that runs, and a box with margins.
//
//   note_line(note_for_line(app), pal);            // title and path, or "Open a note first"
//   line_label(tr("既定", "Default"), pal.muted, 10.5f);  ImGui::SameLine();
//   busy_spinner(pal.accent);  keep_turning(app);  // the next frame comes by itself
//   busy_line(tr("読み込み中…", "Loading…"), pal.muted);
//   FramedBox box(panel_box_style(pal.subtle));
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "theme/palette.h"
#include "ui/widgets/kit.h"  // busy_spinner
#include "ui/widgets/screen_layout.h"

namespace bw {

// The open note as the dialogs name it.
struct NoteLine {
    std::string title;
    std::string rel_path;
};
std::optional<NoteLine> note_for_line(const App& app);

// Without a note "Open a note first" in the warning colour; with one its
// title (13.5 points) over its relative path (11 points, muted).
void note_line(const std::optional<NoteLine>& note, const Palette& palette);

// The size of body text in points (the labels of the toolkit's own widgets).
float body_text_size();


// One line of text at most `width` wide, cut with "…" when longer.
void one_line_label(std::string_view text, Rgba color, float size, float width, bool strong = false);

// The spinner (kit) with one line of text beside it, centred on the spinner.
void busy_line(std::string_view text, Rgba color);
// Asks the window for another frame soon, so a shown spinner keeps turning.
void keep_turning(const App& app);

// A rounded box filling the available width, with 10 × 8 point margins and
// a one-point outline when `border` is given.
BoxStyle panel_box_style(Rgba fill, std::optional<Rgba> border = std::nullopt);

// Moves the cursor down so that an item `height` high sits centred on a row
// `row_height` high that started at `row_top` (screen y).
void centre_in_row(float row_top, float row_height, float height);

}  // namespace bw
