/*
 * Settles on a language-table row from environment values. detect_ui_language tries the override
 * variable, then walks the list from preferred_system_languages, and hands each readable candidate
 * to parse_language_tag, which lower-cases it, splits it and maps aliases before the table lookup.
 * A candidate that gives nullopt lets the search go on, and English is the last resort. The search
 * reads variables only through the EnvReader passed in, so a caller can supply its own values. The
 * two script functions at the end stand apart from this search.
 */
#include "i18n/ui_language.h"

#include <algorithm>
#include <cstdlib>

#include "i18n/unicode.h"

namespace bw {
namespace {

// Changes A–Z only, whatever the C locale; bytes of multi-byte characters pass through untouched.
std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The pieces are views into `s`, so its storage must outlive them. The loop runs one step past the
// last byte to close the final piece, and empty pieces are dropped: "pt_br.utf-8" gives "pt",
// "br", "utf", "8".
std::vector<std::string_view> split_tag(std::string_view s) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '-' || s[i] == '_' || s[i] == '.' || s[i] == '@') {
            if (i > start) pieces.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

// Needs at least one piece, because the search starts at the second. "hans" is asked first and so
// beats a region: "zh-hans-hk" is Simplified, "zh-hk" Traditional, and plain "zh" Simplified.
std::string_view chinese_code(const std::vector<std::string_view>& pieces) {
    const auto later = [&](std::string_view want) {
        return std::find(pieces.begin() + 1, pieces.end(), want) != pieces.end();
    };
    if (later("hans")) return "zh-Hans";
    if (later("tw") || later("hk") || later("mo") || later("hant")) return "zh-Hant";
    return "zh-Hans";
}

std::string_view primary_code(std::string_view first) {
    struct Alias {
        std::string_view from, to;
    };
    // Matched against the first piece only, already lower-cased. "mo" here is a language that
    // becomes "ro"; after "zh" the same letters are a region, handled in chinese_code.
    static constexpr Alias ALIASES[] = {
        {"tl", "fil"}, {"fil", "fil"}, {"iw", "he"},  {"in", "id"},  {"no", "nb"},  {"nb", "nb"},
        {"mo", "ro"},  {"jpn", "ja"},  {"eng", "en"}, {"deu", "de"}, {"ger", "de"}, {"spa", "es"},
        {"fra", "fr"}, {"fre", "fr"},
    };
    for (const Alias& a : ALIASES)
        if (a.from == first) return a.to;
    return first;
}

}  // namespace

std::optional<std::string> read_process_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::optional<std::uint8_t> parse_language_tag(std::string_view tag) {
    // Held in a named string because `pieces` and `first` are views into it.
    const std::string lower = ascii_lower(text::trim(tag));
    if (lower == "c" || lower == "posix") return std::nullopt;
    const std::vector<std::string_view> pieces = split_tag(lower);
    // Reached by an empty tag or one made of separators alone; front() below needs a piece.
    if (pieces.empty()) return std::nullopt;
    const std::string_view first = pieces.front();
    const std::string_view code =
        (first == "zh" || first == "zho" || first == "chi") ? chinese_code(pieces) : primary_code(first);
    return language_row_by_code_ignoring_case(code);
}

std::vector<std::string> preferred_system_languages(const EnvReader& env) {
    std::vector<std::string> out;
    if (std::optional<std::string> list = env("LANGUAGE")) {
        std::string_view rest = *list;
        while (true) {
            const std::size_t colon = rest.find(':');
            // Without a colon the count is npos and substr takes the whole rest. "de::fr" yields
            // "de" and "fr".
            const std::string_view entry = rest.substr(0, colon);
            if (!entry.empty()) out.emplace_back(entry);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::optional<std::string> value = env(name);
        // A variable set to the empty string counts as unset, so an empty LC_ALL still lets LANG
        // through.
        if (value && !value->empty()) {
            out.push_back(std::move(*value));
            break;
        }
    }
    return out;
}

std::uint8_t detect_ui_language(const EnvReader& env) {
    if (std::optional<std::string> forced = env("BRINDLE_WICK_LANG")) {
        // An override that is not valid UTF-8 or names no row is passed over, and the system's
        // list decides.
        if (text::is_valid_utf8(*forced))
            if (std::optional<std::uint8_t> row = parse_language_tag(*forced)) return *row;
    }
    for (const std::string& entry : preferred_system_languages(env)) {
        // An entry that is not text ends the search, as the system list would.
        if (!text::is_valid_utf8(entry)) break;
        if (std::optional<std::uint8_t> row = parse_language_tag(entry)) return *row;
    }
    return ENGLISH_ROW;
}

std::uint8_t detect_ui_language() { return detect_ui_language(read_process_env); }

std::string_view script_font_hint(Script script) {
    switch (script) {
        case Script::Arabic: return "Arabic";
        case Script::Hebrew: return "Hebrew";
        case Script::Devanagari: return "Devanagari";
        case Script::Bengali: return "Bengali";
        case Script::Tamil: return "Tamil";
        case Script::Telugu: return "Telugu";
        case Script::Thai: return "Thai";
        case Script::Myanmar: return "Myanmar";
        case Script::Ethiopic: return "Ethiopic";
        case Script::Japanese: return "CJK JP";
        case Script::HanSimplified: return "CJK SC";
        case Script::HanTraditional: return "CJK TC";
        case Script::Hangul: return "CJK KR";
        case Script::Latin:
        case Script::Cyrillic:
        case Script::Greek: return "";
    }
    return "";
}

bool ui_language_displayable(std::uint8_t row, const std::vector<Script>& covered_scripts) {
    // Must come before the table is indexed.
    if (row >= LANGUAGE_COUNT) broken_invariant("interface language row out of range");
    const Script script = LANGUAGES[row].script;
    if (!script_needs_font(script)) return true;
    return std::find(covered_scripts.begin(), covered_scripts.end(), script) != covered_scripts.end();
}

}  // namespace bw
