#pragma once
// The card grid of the selected folder (all notes when none): a title row
// with the note count and a new-note button, then the notes as cards in
// masonry columns, pinned ones first under their own caption.
//
//   card_grid(app);   // inside the central panel, at its top-left corner
//
// Only the cards in view are laid out and drawn; the others are stepped over
// with their remembered (or estimated) heights, so a folder of 20,000 notes
// draws about as fast as one of 200.
#include "app/app.h"

namespace bw {

void card_grid(App& app);

}  // namespace bw
