/*
 * Picks the text of one language for a Japanese–English pair, fills named values into templates,
 * and selects among per-language entries. lookup_translation settles the two languages the pair
 * itself holds and sends other rows to a catalog keyed by the English text, so that text is both
 * key and fallback. The lookups return views without copying, so a result must not outlive the
 * pair, entry or catalog it points into; fill_placeholders builds a new string.
 */
#include "i18n/lookup.h"

#include "i18n/catalog.h"
#include "i18n/languages.h"

namespace bw {

std::string_view lookup_translation(std::uint8_t row, std::string_view ja, std::string_view en) {
    if (row == ENGLISH_ROW) return en;
    if (row == JAPANESE_ROW) return ja;
    // Checked before catalog_map, so a row outside the table never reaches it.
    if (row >= LANGUAGE_COUNT) broken_invariant("language row out of range");
    return lookup_in_catalog(catalog_map(row), en);
}

std::string_view lookup_in_catalog(const CatalogMap& catalog, std::string_view en) {
    auto it = catalog.find(en);
    if (it == catalog.end() || it->second.empty()) return en;
    return it->second;
}

std::string fill_placeholders(std::string_view tmpl, std::span<const PlaceholderArg> args) {
    std::string out;
    out.reserve(tmpl.size() + 16);
    std::size_t i = 0;
    while (i < tmpl.size()) {
        std::size_t next = tmpl.find_first_of("{}", i);
        if (next == std::string_view::npos) {
            out.append(tmpl.substr(i));
            break;
        }
        out.append(tmpl.substr(i, next - i));
        char brace = tmpl[next];
        // Doubled braces are tested first and paired from the left: "{{{n}" gives "{" and then the
        // value of n.
        if (next + 1 < tmpl.size() && tmpl[next + 1] == brace) {
            out.push_back(brace);
            i = next + 2;
            continue;
        }
        if (brace == '}') {
            out.push_back('}');
            i = next + 1;
            continue;
        }
        std::size_t close = tmpl.find('}', next + 1);
        if (close == std::string_view::npos) {
            out.push_back('{');
            i = next + 1;
            continue;
        }
        // The name runs to the nearest "}", so "{a{b}" asks for an argument called "a{b".
        std::string_view name = tmpl.substr(next + 1, close - next - 1);
        const PlaceholderArg* match = nullptr;
        for (const auto& arg : args)
            if (arg.name == name) {
                match = &arg;
                break;
            }
        if (match)
            out.append(match->value);
        else
            out.append(tmpl.substr(next, close - next + 1));
        i = close + 1;
    }
    return out;
}

std::string_view pick_localized(std::span<const LocalizedEntry> entries) {
    if (entries.empty()) broken_invariant("pick_localized without entries");
    // ui_language_row() reads an out-of-range value as English, which keeps this index inside the
    // table.
    std::string_view code = LANGUAGES[ui_language_row()].code;
    for (const auto& [entry_code, text] : entries)
        if (entry_code == code) return text;
    for (const auto& [entry_code, text] : entries)
        if (entry_code == "en") return text;
    return entries.front().second;
}

}  // namespace bw
