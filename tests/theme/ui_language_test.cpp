/*
 * Checks how the interface language is chosen, from a raw locale name to a row of the languages
 * table. Tags are parsed on their own first, then the environment is read into an ordered list of
 * candidates, then both are combined with the program's override variable. The environment is a
 * map passed in as a reader function, so the machine's real locale has no influence. The last
 * tests cover which languages can be shown with a given set of script fonts, and the font name
 * hint for each script.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "i18n/languages.h"
#include "i18n/ui_language.h"

namespace bw {
namespace {

// Only for codes known to be in the table: the lookup result is dereferenced unchecked.
std::uint8_t row_of(std::string_view code) { return *language_row_by_code(code); }

TEST(ParseLanguageTag, TagsAndLocaleNames) {
    struct Case {
        const char* tag;
        const char* code;  // nullptr: no row
    };
    // An explicit script beats the region, so "zh-Hans-HK" stays Simplified while "zh-HK" becomes
    // Traditional. Older and three-letter codes map to the current row ("iw" to "he", "ger" to
    // "de"), but not all are known: "por" finds nothing although "pt" does.
    const Case cases[] = {
        {"pt_BR.UTF-8", "pt"},   {"pt-BR", "pt"},          {"en_US.UTF-8", "en"},    {"  EN ", "en"},
        {"de_DE.UTF-8@euro", "de"}, {"sr-Latn-RS", "sr"},  {"nn_NO", "nn"},          {"no", "nb"},
        {"zh", "zh-Hans"},       {"zh_CN", "zh-Hans"},     {"zh-CN", "zh-Hans"},     {"zh-Hans-HK", "zh-Hans"},
        {"zh-Hant-TW", "zh-Hant"}, {"zh_TW", "zh-Hant"},   {"zh-HK", "zh-Hant"},     {"zh-MO", "zh-Hant"},
        {"zho", "zh-Hans"},      {"chi_TW", "zh-Hant"},    {"iw_IL", "he"},          {"in", "id"},
        {"mo", "ro"},            {"tl", "fil"},            {"fil_PH", "fil"},        {"jpn", "ja"},
        {"eng", "en"},           {"ger", "de"},            {"spa", "es"},            {"fre", "fr"},
        {"ja-JP", "ja"},         {"C", nullptr},           {"POSIX", nullptr},       {"posix", nullptr},
        {"C.UTF-8", nullptr},    {"", nullptr},            {"  ", nullptr},          {"-_.@", nullptr},
        {"por", nullptr},        {"xx", nullptr},          {"gsw-CH", nullptr},
        // White space is Unicode white space, not only ASCII.
        {"\u3000ja\u00A0", "ja"},  {"\tde_DE\n", "de"},    {"\u00A0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const std::optional<std::uint8_t> row = parse_language_tag(c.tag);
        if (c.code == nullptr) {
            EXPECT_FALSE(row.has_value());
        } else {
            // ASSERT rather than EXPECT, because the next line dereferences the row.
            ASSERT_TRUE(row.has_value());
            EXPECT_EQ(LANGUAGES[*row].code, c.code);
        }
    }
}

// The returned reader owns its copy of the map, so it may outlive the argument. A missing name
// gives nullopt but a name set to "" gives an empty string, which lets the tests tell unset from
// empty.
EnvReader fake_env(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(PreferredSystemLanguages, LanguageEntriesThenFirstSetLocale) {
    // The empty entry between the two colons is dropped. LC_ALL is set but empty and so is passed
    // over, LC_MESSAGES supplies the one locale, and LANG is not added after it.
    EXPECT_EQ(preferred_system_languages(fake_env({{"LANGUAGE", "fr:de::it"},
                                                   {"LC_ALL", ""},
                                                   {"LC_MESSAGES", "es_ES.UTF-8"},
                                                   {"LANG", "ja_JP.UTF-8"}})),
              (std::vector<std::string>{"fr", "de", "it", "es_ES.UTF-8"}));
    EXPECT_EQ(preferred_system_languages(fake_env({{"LANG", "ja_JP.UTF-8"}})),
              (std::vector<std::string>{"ja_JP.UTF-8"}));
    // "C" is kept in the list as it stands and still hides LANG; it is detect_ui_language that
    // turns this into English.
    EXPECT_EQ(preferred_system_languages(fake_env({{"LC_ALL", "C"}, {"LANG", "ja_JP.UTF-8"}})),
              (std::vector<std::string>{"C"}));
    EXPECT_TRUE(preferred_system_languages(fake_env({})).empty());
}

TEST(DetectUiLanguage, OverrideThenSystemListThenEnglish) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
        const char* code;
    };
    // Two kinds of bad entry behave differently: an unknown but well-formed one ("gsw-CH") is
    // skipped and the next is tried, while invalid UTF-8 in the list ends the search with English,
    // even with "de" following. In the override variable, invalid UTF-8 only defers to the system
    // list.
    const Case cases[] = {
        {"override wins", {{"BRINDLE_WICK_LANG", "de_DE.UTF-8"}, {"LANGUAGE", "ja"}}, "de"},
        {"unknown override defers", {{"BRINDLE_WICK_LANG", "xx"}, {"LANGUAGE", "ja"}}, "ja"},
        {"empty override defers", {{"BRINDLE_WICK_LANG", ""}, {"LANG", "ko_KR.UTF-8"}}, "ko"},
        {"invalid UTF-8 override defers", {{"BRINDLE_WICK_LANG", "\xff\xfe"}, {"LANG", "fr_FR"}}, "fr"},
        {"first entry decides", {{"LANGUAGE", "en-JP:ja-JP"}}, "en"},
        {"first entry decides 2", {{"LANGUAGE", "ja-JP:en-US"}}, "ja"},
        {"unknown entry skipped", {{"LANGUAGE", "gsw-CH:fr-CH"}}, "fr"},
        {"LANGUAGE before LANG", {{"LANGUAGE", "it"}, {"LANG", "de_DE.UTF-8"}}, "it"},
        {"LC_ALL before LANG", {{"LC_ALL", "pt_BR.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "pt"},
        {"C locale gives English", {{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, "en"},
        {"POSIX gives English", {{"LANG", "POSIX"}}, "en"},
        {"invalid entry ends the search", {{"LANGUAGE", "\xff:de"}}, "en"},
        {"nothing set", {}, "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is used as an index directly, since detection falls back to English instead
        // of returning an empty value.
        EXPECT_EQ(LANGUAGES[detect_ui_language(fake_env(c.env))].code, c.code);
    }
}

// Russian, Greek and English pass even with an empty font list, while the other languages here
// need their own script in it.
TEST(UiLanguageDisplayable, ScriptsWithoutFontsAlwaysPass) {
    const std::vector<Script> none;
    EXPECT_TRUE(ui_language_displayable(row_of("ru"), none));
    EXPECT_TRUE(ui_language_displayable(row_of("el"), none));
    EXPECT_TRUE(ui_language_displayable(ENGLISH_ROW, none));
    EXPECT_FALSE(ui_language_displayable(JAPANESE_ROW, none));
    EXPECT_FALSE(ui_language_displayable(row_of("ar"), {Script::Hebrew, Script::Japanese}));
    EXPECT_TRUE(ui_language_displayable(row_of("ar"), {Script::Hebrew, Script::Arabic}));
    EXPECT_TRUE(ui_language_displayable(row_of("zh-Hant"), {Script::HanTraditional}));
    // The two Han scripts don't stand in for each other, although they share many characters.
    EXPECT_FALSE(ui_language_displayable(row_of("zh-Hant"), {Script::HanSimplified}));
}

// The table is indexed by the numeric value of Script, so reordering or extending that enum means
// changing this array and the bound of 16 with it. The first three scripts have an empty hint.
TEST(ScriptFontHint, EveryScript) {
    const char* hints[] = {"",      "",     "",        "Arabic", "Hebrew", "Devanagari", "Bengali", "Tamil",
                           "Telugu", "Thai", "Myanmar", "Ethiopic", "CJK JP", "CJK SC", "CJK TC", "CJK KR"};
    for (int s = 0; s < 16; ++s) EXPECT_EQ(script_font_hint(static_cast<Script>(s)), hints[s]) << s;
}

}  // namespace
}  // namespace bw
