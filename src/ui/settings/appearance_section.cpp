// The appearance pieces (shared with the top bar's theme menu) as the
// settings form places them.
#include "ui/settings/appearance_calls.h"
#include "ui/settings/appearance.h"

namespace bw {

void settings_theme_tiles(App& app, const Palette& palette) { theme_grid(palette, app.config.theme, app.actions); }

void settings_pairing_chips(App& app, const Palette& palette) {
    font_pairing_chips(palette, app.config, app.actions, PairingCaption::Arrow, 5.0f);
}

void settings_samples(App& app, const Palette& palette) { sample_lines(palette, app.config); }

void settings_size_sliders(App& app, const Palette& palette) {
    if (text_size_sliders(palette, app.config)) app.reapply_theme = true;
}

}  // namespace bw
