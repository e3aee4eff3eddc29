#pragma once
// One note card of the grid: the note's title with its pin badge, a preview
// of the body, up to six tag chips and the date, in the note's colour. A
// click opens the note, a double click opens it in the viewer, a secondary
// click opens the card's menu (open, colour, pin, copy, delete).
//
//   float h = note_card(app, index, card_width, cache.entry(index, app.notes[index], card_width));
//
// The menu's colour and pin entries carry the card's own path, so they change
// that note whichever note is open.
#include <cstddef>

#include "app/app.h"
#include "ui/grid/height_cache.h"

namespace bw {

// Draws the card of app.notes[index] at the cursor, `width` wide; the cursor
// ends below it. Returns the card's height and stores it in `cached`.
float note_card(App& app, std::size_t index, float width, CachedCard& cached);

// A height for a card that was never drawn at this width, from the note's
// sizes alone (cheap: called for cards out of view).
float estimate_card_height(const Note& note, float width);

}  // namespace bw
