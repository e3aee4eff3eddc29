#pragma once
// Making the settings' interface language current, with the fonts it needs.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "config/config.h"
#include "fonts/font_setup.h"
#include "i18n/ui_language.h"

struct ImGuiContext;

namespace bw {

using FontInstaller = std::function<FontSetup(FontPairing pairing, Script script)>;

// The settings' fixed language, or the detected one for System. Installs the
// fonts for it (the pairing, Auto meaning the theme's) and makes it the
// interface language when its script needs no font or the fonts cover it.
// Otherwise the interface becomes English, the fonts are installed again for
// Latin, and the notice telling which font to install comes back with that
// second FontSetup. The settings are not changed.
std::pair<FontSetup, std::optional<std::string>> apply_ui_language(ImGuiContext* ctx, const Config& config);
std::pair<FontSetup, std::optional<std::string>> apply_ui_language(const Config& config, const FontInstaller& install,
                                                                   const EnvReader& env);

// True when the current interface language is written right to left
// (Arabic or Hebrew): texts are shaped with a right-to-left base and
// direction-aware rows place from the right.
bool ui_is_right_to_left();

}  // namespace bw
