#pragma once
// The names and one-line descriptions of the themes and font pairings, in
// the current interface language (shaped for display).
#include <string_view>

#include "config/config.h"

namespace bw {

std::string_view theme_name(Theme theme);
std::string_view theme_description(Theme theme);
std::string_view font_pairing_name(FontPairing pairing);
std::string_view font_pairing_description(FontPairing pairing);

}  // namespace bw
