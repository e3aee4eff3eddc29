#pragma once
// The Language section of the settings window: the heading, the search row,
// the pinned languages, the framed list of "System setting" and the 57
// languages with their pin buttons, and the note below.
//
//   language_section(app, palette);   // inside the settings form
//
// A click on a row or chip, or Enter in the search field, queues SetLanguage
// in the same frame when the choice differs from the stored one; a pin
// button changes pinned_languages and writes the settings at once.
#include "app/app.h"

namespace bw {

void language_section(App& app, const Palette& palette);

}  // namespace bw
