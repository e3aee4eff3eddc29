#pragma once
// Texts of the interface are written in the code as Japanese–English pairs.
// This turns a pair into the text of one language, unshaped: use it for texts
// that are stored (titles, file stems, inserted editor text, prompts). Texts
// for the screen go through tr()/tr_fmt(), which shape them for display.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace bw {

// Write pairs as literals in tr(…), tr_fmt(…), lookup_translation(row, …)
// or TextPair{"…", "…"} (also inside tables): the test that keeps the
// catalogs' keys equal to the code's English texts finds them in these forms.
struct TextPair {
    std::string_view ja;
    std::string_view en;
};

// English and Japanese come from the pair; other rows from their catalog by
// the exact English text, falling back to English when the entry is missing
// or empty. A row of 57 or more ends the process.
std::string_view lookup_translation(std::uint8_t row, std::string_view ja, std::string_view en);
inline std::string_view lookup_translation(std::uint8_t row, TextPair pair) {
    return lookup_translation(row, pair.ja, pair.en);
}

// A named placeholder value, already written as text.
struct PlaceholderArg {
    std::string_view name;
    std::string value;
};

// Fills "{name}" placeholders left to right; "{{" and "}}" are literal braces;
// a placeholder with no argument stays as written; values are not rescanned.
std::string fill_placeholders(std::string_view tmpl, std::span<const PlaceholderArg> args);
inline std::string fill_placeholders(std::string_view tmpl, std::initializer_list<PlaceholderArg> args) {
    return fill_placeholders(tmpl, std::span<const PlaceholderArg>(args.begin(), args.size()));
}

// The entry for the current interface language's code, else the "en" entry,
// else the first. `entries` must not be empty.
using LocalizedEntry = std::pair<std::string_view, std::string_view>;
std::string_view pick_localized(std::span<const LocalizedEntry> entries);
inline std::string_view pick_localized(std::initializer_list<LocalizedEntry> entries) {
    return pick_localized(std::span<const LocalizedEntry>(entries.begin(), entries.size()));
}

}  // namespace bw
