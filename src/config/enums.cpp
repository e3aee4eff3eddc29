// Stored names of the settings enumerations and of the language choice.
#include "config/config.h"

#include "i18n/languages.h"
#include "i18n/unicode.h"

namespace bw {

namespace {

// The position of the match in the table becomes the enumerator, so each table must list its names
// in the order of the enum's numeric values. Matching is exact and case-sensitive, and an unknown
// name gives nullopt, which makes read_enum refuse the field.
template <class E, std::size_t N>
std::optional<E> find_name(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

// An index outside the table falls back to the first name, so a save still writes a name that the
// matching lookup accepts.
template <std::size_t N>
std::string_view name_at(const std::array<std::string_view, N>& names, uint8_t index) {
    return index < N ? names[index] : names[0];
}

// Changes only A to Z, whatever the locale; the bytes of multi-byte UTF-8 characters pass through
// untouched.
std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::string_view stored_name(Theme v) { return name_at(THEME_NAMES, static_cast<uint8_t>(v)); }
std::string_view stored_name(FontPairing v) { return name_at(FONT_PAIRING_NAMES, static_cast<uint8_t>(v)); }
std::string_view stored_name(Pane v) { return name_at(PANE_NAMES, static_cast<uint8_t>(v)); }
std::string_view stored_name(Provider v) { return name_at(PROVIDER_NAMES, static_cast<uint8_t>(v)); }
std::string_view stored_name(Paper v) { return name_at(PAPER_NAMES, static_cast<uint8_t>(v)); }
std::string_view stored_name(TextSize v) { return name_at(TEXT_SIZE_NAMES, static_cast<uint8_t>(v)); }
std::string_view stored_name(ExportFormat v) { return name_at(EXPORT_FORMAT_NAMES, static_cast<uint8_t>(v)); }

// "light" and "dark" are aliases accepted on reading. stored_name takes its text from THEME_NAMES,
// so a save writes the table's spelling instead.
std::optional<Theme> theme_from_name(std::string_view name) {
    if (name == "light") return Theme::KeepLight;
    if (name == "dark") return Theme::KeepDark;
    return find_name<Theme>(THEME_NAMES, name);
}
std::optional<FontPairing> font_pairing_from_name(std::string_view name) {
    return find_name<FontPairing>(FONT_PAIRING_NAMES, name);
}
std::optional<Pane> pane_from_name(std::string_view name) { return find_name<Pane>(PANE_NAMES, name); }
std::optional<Provider> provider_from_name(std::string_view name) {
    return find_name<Provider>(PROVIDER_NAMES, name);
}
std::optional<Paper> paper_from_name(std::string_view name) { return find_name<Paper>(PAPER_NAMES, name); }
std::optional<TextSize> text_size_from_name(std::string_view name) {
    return find_name<TextSize>(TEXT_SIZE_NAMES, name);
}
std::optional<ExportFormat> export_format_from_name(std::string_view name) {
    return find_name<ExportFormat>(EXPORT_FORMAT_NAMES, name);
}

// The row is checked before it indexes LANGUAGES; one outside the table is stored as "auto", just
// like the system choice.
std::string language_choice_stored(LanguageChoice choice) {
    if (choice.mode == LanguageMode::System || choice.row >= LANGUAGE_COUNT) return "auto";
    return ascii_lower(LANGUAGES[choice.row].code);
}

// Never fails: an unknown code becomes the system choice, so a language this build lacks does not
// make parse_config reject the whole document, as an unknown theme name would.
LanguageChoice language_choice_from_stored(std::string_view text) {
    // Trim Unicode white space at both ends.
    std::size_t begin = 0, end = text.size();
    while (begin < end) {
        std::size_t pos = begin;
        char32_t c = text::decode_next(text, pos);
        if (!text::is_whitespace(c)) break;
        begin = pos;
    }
    // UTF-8 can't be decoded backwards, so step back over continuation bytes (10xxxxxx) to a
    // possible first byte and decode forwards from there. With "ja" followed by U+3000 (E3 80 80),
    // start moves from 4 to 2, the decode ends at 5, and end becomes 2. If the decode does not
    // finish exactly at end, the bytes are not one whole character and trimming stops.
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t pos = start;
        char32_t c = text::decode_next(text, pos);
        if (pos != end || !text::is_whitespace(c)) break;
        end = start;
    }
    std::string code = ascii_lower(text.substr(begin, end - begin));
    if (code.empty() || code == "auto" || code == "system") return LanguageChoice::system();
    // A bare "zh" must be mapped before the search, which compares whole codes and does not match
    // prefixes.
    if (code == "zh") code = "zh-hans";
    for (std::size_t row = 0; row < LANGUAGE_COUNT; ++row) {
        std::string_view row_code = LANGUAGES[row].code;
        if (row_code.size() == code.size() && ascii_lower(row_code) == code)
            return LanguageChoice::fixed(static_cast<uint8_t>(row));
    }
    return LanguageChoice::system();
}

}  // namespace bw
