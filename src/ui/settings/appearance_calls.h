#pragma once
// The appearance pieces the settings form places in its Design theme and
// Text size sections: theme tiles, font-pairing chips, sample lines and the
// two text-size sliders (shared with the top bar's theme menu).
//
//   settings_theme_tiles(app, palette);    // three rows of two tiles
//   settings_pairing_chips(app, palette);  // the five chips
//   settings_samples(app, palette);
//   settings_size_sliders(app, palette);   // sets reapply_theme on a body size change
#include "app/app.h"

namespace bw {

void settings_theme_tiles(App& app, const Palette& palette);
void settings_pairing_chips(App& app, const Palette& palette);
void settings_samples(App& app, const Palette& palette);
void settings_size_sliders(App& app, const Palette& palette);

}  // namespace bw
