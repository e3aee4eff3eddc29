#pragma once
// Which interface language the user wants: language tags and locale names,
// the BRINDLE_WICK_LANG override and the system's preferred languages.
// Installing the fonts for the choice (and falling back to English when no
// font can show it) is apply_ui_language in fonts/install.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/languages.h"

namespace bw {

// Reads one environment variable; nullopt when it is not set.
using EnvReader = std::function<std::optional<std::string>(const char* name)>;

// The process environment.
std::optional<std::string> read_process_env(const char* name);

// The language-table row a language tag or locale name stands for:
// "pt_BR.UTF-8" and "pt-BR" → Portuguese, "zh_TW" → Traditional Chinese,
// "iw" → Hebrew; "C", "POSIX" and unknown languages → nullopt.
std::optional<std::uint8_t> parse_language_tag(std::string_view tag);

// The user's preferred languages in order, as Linux lists them: the
// colon-separated entries of LANGUAGE, then the first of LC_ALL, LC_MESSAGES
// and LANG that is set and not empty. Empty entries are left out.
std::vector<std::string> preferred_system_languages(const EnvReader& env);

// BRINDLE_WICK_LANG when it names a row, else the first preferred language
// that names one, else English. Reads the environment anew on every call.
std::uint8_t detect_ui_language(const EnvReader& env);
std::uint8_t detect_ui_language();

// The font to suggest when a script can't be shown: "Arabic" … "CJK KR";
// empty for Latin, Cyrillic and Greek, which never need one.
std::string_view script_font_hint(Script script);

// Whether the interface can be shown in this row with fonts that cover
// `covered_scripts`: always for Latin, Cyrillic and Greek.
bool ui_language_displayable(std::uint8_t row, const std::vector<Script>& covered_scripts);

}  // namespace bw
