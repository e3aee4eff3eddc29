#pragma once
// The Rename dialog: a new title for the open note. Confirming queues the
// Rename action with the title as typed; the dispatcher trims it, renames
// the file and rewrites the front-matter title.
//
//   rename_note_body(pal, title, confirm, cancel);
#include <string>

#include "theme/palette.h"

namespace bw {

void rename_note_body(const Palette& palette, std::string& title, bool& confirm, bool& cancel);

}  // namespace bw
