#pragma once
// What the settings window's language picker shows, without drawing it: the
// filtered list, each row's texts, the pinned languages and the pin toggle.
//
//   for (LanguageChoice c : filter_languages(app.language_search)) {
//       LanguageRowTexts t = language_row_texts(app.font_setup.covered_scripts, c);
//       …draw t.main, t.secondary, t.no_font…
//   }
//   if (pin_clicked) toggle_pinned_language(app.config.pinned_languages, row);
//
// Codes in `pinned_languages` are kept as the user (or an older file) wrote
// them; they are compared with the table ignoring ASCII letter case.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "i18n/languages.h"

namespace bw {

// The System entry (when it matches), then every table row whose native,
// English or Japanese name or code contains the query; the query is trimmed
// and both sides folded (lower case, Latin accents dropped). An empty query
// gives everything. The System entry also answers to its label in the
// interface language, "system", "auto", "os", "システム" and "自動".
std::vector<LanguageChoice> filter_languages(std::string_view query);

// A row whose script needs its own font and none of `covered` shows it.
bool language_lacks_font(const std::vector<Script>& covered, std::uint8_t row);

// The English name when the row lacks a font, else its native name shaped
// for display (right to left when the interface is).
std::string language_display_name(const std::vector<Script>& covered, std::uint8_t row);

struct LanguageRowTexts {
    std::string main;       // display form
    std::string secondary;  // empty: none
    bool no_font = false;
};
// System: its label and the language the system asks for now; a table row:
// its display name and its Japanese (Japanese interface) or English name,
// left out when it is the native name itself.
LanguageRowTexts language_row_texts(const std::vector<Script>& covered, LanguageChoice entry);

// Rows of the pinned entries in order: each entry trimmed and matched
// ignoring ASCII case; unknown entries skipped, repeats kept.
std::vector<std::uint8_t> pinned_language_rows(const std::vector<std::string>& pinned);
// Some entry, untrimmed, is the row's code ignoring ASCII case.
bool language_is_pinned(const std::vector<std::string>& pinned, std::uint8_t row);
// Removes the first entry that is the row's code (ignoring ASCII case), or
// appends the code as the table spells it.
void toggle_pinned_language(std::vector<std::string>& pinned, std::uint8_t row);
// Exactly the major languages, in their order and spelling.
bool pinned_are_major(const std::vector<std::string>& pinned);

}  // namespace bw
