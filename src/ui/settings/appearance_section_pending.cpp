// PENDING: the theme tiles, pairing chips, samples and sliders are built
// with the top bar's theme menu; until they are merged these draw nothing.
#include "ui/settings/appearance_calls.h"

namespace bw {

void settings_theme_tiles(App&, const Palette&) {}
void settings_pairing_chips(App&, const Palette&) {}
void settings_samples(App&, const Palette&) {}
void settings_size_sliders(App&, const Palette&) {}

}  // namespace bw
