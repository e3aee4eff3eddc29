#pragma once
// The appearance pieces shared by the top bar's theme menu and the settings
// window: theme tiles previewing each theme's colours, the font-pairing
// chips, the two sample lines and the text-size sliders.
//
//   if (theme_tile(pal, Theme::Paper, selected, width).clicked) actions.push_back(act::SetTheme{Theme::Paper});
//   theme_grid(pal, config.theme, actions);                  // the settings form's three rows
//   font_pairing_chips(pal, config, actions, PairingCaption::Arrow);
//   sample_lines(pal, config);
//   if (text_size_sliders(config)) app.reapply_theme = true;
//
// Theme and pairing changes are queued as actions (the dispatcher applies
// and saves them); the sliders write the sizes into the Config in place.
#include <array>
#include <string>
#include <vector>

#include "app/action.h"
#include "config/config.h"
#include "theme/palette.h"
#include "ui/widgets/kit.h"

namespace bw {

inline constexpr std::array<Theme, 6> THEME_ORDER = {Theme::KeepLight, Theme::KeepDark, Theme::Paper,
                                                     Theme::Nord,      Theme::Solarized, Theme::Terminal};
inline constexpr std::array<FontPairing, 5> PAIRING_ORDER = {FontPairing::Auto, FontPairing::Gothic,
                                                             FontPairing::Mincho, FontPairing::Mono,
                                                             FontPairing::LatinFirst};

// The first chip's caption: "Match theme → Serif" in the settings form,
// "Match theme (Serif)" in the top bar's menu.
enum class PairingCaption { Arrow, Parentheses };

// A chip's caption; `effective` names what Auto stands for.
std::string pairing_chip_caption(FontPairing pairing, FontPairing effective, PairingCaption style);
// A tile's hover text: the description and the recommended font.
std::string theme_tile_hover(Theme theme);

inline constexpr float THEME_TILE_HEIGHT = 50.0f;

// A clickable card `width` × 50 with the theme's swatch, name and
// description; filled in accent-soft when selected.
WidgetResponse theme_tile(const Palette& palette, Theme theme, bool selected, float width);
// Three rows of two tiles; a click queues SetTheme (also for the current one).
void theme_grid(const Palette& palette, Theme current, std::vector<Action>& actions);
// The five pairing chips in a wrapping row; a click queues SetFontPairing.
// The settings form adds the effective pairing's description below.
void font_pairing_chips(const Palette& palette, const Config& config, std::vector<Action>& actions,
                        PairingCaption style, float spacing);
// The body and code samples in the fonts and sizes now in use.
void sample_lines(const Palette& palette, const Config& config);
// "Body text size" and "Editor text size"; true when the body size changed
// (the theme must then be installed again with it).
bool text_size_sliders(const Palette& palette, Config& config);

}  // namespace bw
