/*
 * Turns the language table, a search query, the pinned codes and the scripts covered by fonts into
 * what a language picker shows. Languages are passed around as row numbers of LANGUAGES, whereas
 * the pinned list holds code strings that are looked up on each use. Searching folds both query
 * and names, so they compare in the same form.
 */
#include "ui/settings/language_list.h"

#include <algorithm>
#include <array>

#include "i18n/lookup.h"
#include "i18n/ui_language.h"
#include "i18n/unicode.h"
#include "shape/display_text.h"
#include "shape/shaping.h"

namespace bw {

namespace {

// The entry, untrimmed, is the row's code ignoring ASCII case.
bool names_row(std::string_view entry, std::uint8_t row) { return language_row_by_code_ignoring_case(entry) == row; }

// Only the text is folded here; the query must already be folded or matches will be missed.
bool contains_folded(std::string_view text, const std::string& folded_query) {
    return fold_for_search(text).find(folded_query) != std::string::npos;
}

bool system_matches(const std::string& q) {
    if (q.empty()) return true;
    // The first name follows the interface language; the rest are fixed, so "auto" or "自動" finds
    // the system entry in any interface.
    const std::array<std::string_view, 6> names = {
        lookup_translation(ui_language_row(), "システム設定（OS 言語）", "System setting (OS language)"), "system", "auto", "os", "システム", "自動"};
    return std::ranges::any_of(names, [&](std::string_view n) { return contains_folded(n, q); });
}

}  // namespace

std::vector<LanguageChoice> filter_languages(std::string_view query) {
    const std::string q = fold_for_search(text::trim(query));
    std::vector<LanguageChoice> out;
    if (system_matches(q)) out.push_back(LanguageChoice::system());
    // The 8-bit counter requires LANGUAGE_COUNT to be at most 255; at 256 it would wrap to 0 and
    // never end.
    for (std::uint8_t row = 0; row < LANGUAGE_COUNT; ++row) {
        const Language& l = LANGUAGES[row];
        if (q.empty() || contains_folded(l.native, q) || contains_folded(l.english, q) ||
            contains_folded(l.japanese, q) || contains_folded(l.code, q))
            out.push_back(LanguageChoice::fixed(row));
    }
    return out;
}

// A script that needs no special font never counts as lacking one. A row outside the table throws.
bool language_lacks_font(const std::vector<Script>& covered, std::uint8_t row) {
    const Script s = LANGUAGES.at(row).script;
    return script_needs_font(s) && std::ranges::find(covered, s) == covered.end();
}

std::string language_display_name(const std::vector<Script>& covered, std::uint8_t row) {
    if (row >= LANGUAGE_COUNT) broken_invariant("language row out of range");
    // Without a font the native name could not be drawn, so the English one stands in.
    if (language_lacks_font(covered, row)) return std::string(LANGUAGES[row].english);
    // The direction is that of the interface language, not of the language being named.
    const bool rtl = is_rtl_script(LANGUAGES[ui_language_row()].script);
    return shape_text(LANGUAGES[row].native, rtl);
}

LanguageRowTexts language_row_texts(const std::vector<Script>& covered, LanguageChoice entry) {
    LanguageRowTexts t;
    if (entry.is_system()) {
        t.main = std::string(tr("システム設定（OS 言語）", "System setting (OS language)"));
        // The system entry shows which language detection currently picks.
        t.secondary = language_display_name(covered, detect_ui_language());
        return t;
    }
    const Language& l = LANGUAGES.at(entry.row);
    t.no_font = language_lacks_font(covered, entry.row);
    t.main = language_display_name(covered, entry.row);
    const std::string_view second = ui_language_row() == JAPANESE_ROW ? l.japanese : l.english;
    // Left empty when it would repeat the native name, as for English in an English interface.
    if (second != l.native) t.secondary = std::string(second);
    return t;
}

// Keeps the order and any duplicates of the pinned list, and skips codes that match no language.
std::vector<std::uint8_t> pinned_language_rows(const std::vector<std::string>& pinned) {
    std::vector<std::uint8_t> rows;
    for (const std::string& entry : pinned)
        if (auto row = language_row_by_code_ignoring_case(text::trim(entry))) rows.push_back(*row);
    return rows;
}

bool language_is_pinned(const std::vector<std::string>& pinned, std::uint8_t row) {
    return std::ranges::any_of(pinned, [&](const std::string& e) { return names_row(e, row); });
}

// Unpinning erases the first matching entry; pinning appends the table's own spelling of the code
// at the end.
void toggle_pinned_language(std::vector<std::string>& pinned, std::uint8_t row) {
    auto it = std::ranges::find_if(pinned, [&](const std::string& e) { return names_row(e, row); });
    if (it != pinned.end()) pinned.erase(it);
    else pinned.emplace_back(LANGUAGES.at(row).code);
}

// Order, length and exact spelling all count, so the same codes in another order give false.
bool pinned_are_major(const std::vector<std::string>& pinned) {
    return std::ranges::equal(pinned, MAJOR_LANGUAGES);
}

}  // namespace bw
