#pragma once
// Small pieces the dialog bodies share: a fixed content width, exact
// vertical gaps, the name field that keeps the keyboard, and the button row.
//
//   fix_content_width(380);
//   vspace(6);
//   if (dialog_text_field("###bw-new-folder-name", tr(…"Folder name"), name, 360)) create = true;
//   button_row(pal, tr(…"Create"), "bw-create", create, cancel);
#include <string>
#include <string_view>

#include "theme/palette.h"

namespace bw {

// "visible###id": a widget label whose id stays the same in every language.
std::string with_id(std::string_view visible, std::string_view id);

// Makes the body exactly `width` points wide (the window sizes itself after it).
void fix_content_width(float width);

// A gap of `points` between the previous item and the next (instead of the
// style's item spacing).
void vspace(float points);

// A single-line field with a hint. It takes the keyboard when the dialog
// opens and takes it back whenever nothing else is being used, so typing
// always lands in it. True when Enter was pressed in it.
bool dialog_text_field(std::string_view id, std::string_view hint, std::string& text, float width);

// "{confirm}" and "Cancel" side by side, plain buttons.
void button_row(const Palette& palette, std::string_view confirm, std::string_view confirm_id, bool& confirmed,
                bool& cancelled);

}  // namespace bw
