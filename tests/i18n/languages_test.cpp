/*
 * Pins the language table and the helpers that read it: row positions, codes, scripts, native
 * names, the current interface language and search folding. Row numbers are written out as
 * literals, so adding or moving a language means updating them together with the table. The
 * UiLanguage test writes the process-wide UI_LANGUAGE and puts English back at its end.
 */
#include "i18n/languages.h"

#include <gtest/gtest.h>

#include <set>

using namespace bw;

TEST(LanguageTable, RowsAreWhereTheProgramExpectsThem) {
    EXPECT_EQ(LANGUAGES[ENGLISH_ROW].code, "en");
    EXPECT_EQ(LANGUAGES[JAPANESE_ROW].code, "ja");
    EXPECT_EQ(LANGUAGES[9].code, "zh-Hans");
    EXPECT_EQ(LANGUAGES[56].code, "vi");
    EXPECT_EQ(LANGUAGES[38].script, Script::Arabic);

    // insert() reports false in .second for a code already in the set, which is how a duplicate
    // shows up.
    std::set<std::string_view> codes;
    std::size_t needs_font = 0;
    for (const auto& row : LANGUAGES) {
        EXPECT_TRUE(codes.insert(row.code).second) << "duplicate code " << row.code;
        EXPECT_LE(row.code.size(), 7u);
        if (script_needs_font(row.script)) ++needs_font;
    }
    EXPECT_EQ(needs_font, 16u);
}

// Rows are numbered by their place in English-name order; a row out of order
// shifts every number after it, English and Japanese included.
TEST(LanguageTable, RowsFollowEnglishNamesAndCodesAreLowerCase) {
    // Starts at 1 because each row is compared with the one before it; the strict comparison also
    // rejects two equal names.
    for (std::size_t row = 1; row < LANGUAGES.size(); ++row)
        EXPECT_LT(LANGUAGES[row - 1].english, LANGUAGES[row].english) << "row " << row;
    for (const auto& row : LANGUAGES) {
        bool capitals = row.code.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string_view::npos;
        EXPECT_EQ(capitals, row.code == "zh-Hans" || row.code == "zh-Hant") << row.code;
    }
}

TEST(LanguageTable, RowByCode) {
    EXPECT_EQ(language_row_by_code("fr"), 19);
    // The exact lookup refuses "zh-hans" since the table spells it "zh-Hans"; only the
    // case-ignoring lookup finds row 9.
    EXPECT_EQ(language_row_by_code("zh-hans"), std::nullopt);
    EXPECT_EQ(language_row_by_code_ignoring_case("zh-hans"), 9);
    EXPECT_EQ(language_row_by_code_ignoring_case("ZH-HANT"), 10);
    EXPECT_EQ(language_row_by_code("xx"), std::nullopt);
}

TEST(LanguageTable, ScriptsAndNames) {
    EXPECT_EQ(script_name(static_cast<Script>(13)), "HanSimplified");
    EXPECT_EQ(script_name(Script::Hangul), "Hangul");
    EXPECT_TRUE(is_rtl_script(Script::Hebrew));
    EXPECT_FALSE(is_rtl_script(Script::Thai));
    EXPECT_FALSE(script_needs_font(Script::Greek));
    EXPECT_TRUE(script_needs_font(Script::Ethiopic));
    EXPECT_EQ(language_native_name(29), "日本語");
}

TEST(LanguageTableDeathTest, NativeNameOfRowPastTheTableEndsTheProcess) {
    EXPECT_DEATH(language_native_name(57), "");
}

TEST(UiLanguage, OutOfRangeValueReadsAsEnglish) {
    UI_LANGUAGE.store(200);
    EXPECT_EQ(ui_language_row(), ENGLISH_ROW);
    UI_LANGUAGE.store(JAPANESE_ROW);
    EXPECT_EQ(ui_language_row(), JAPANESE_ROW);
    UI_LANGUAGE.store(ENGLISH_ROW);
}

// Greek keeps its accent, and "İ" becomes a plain i followed by the combining dot U+0307, the
// bytes CC 87.
TEST(FoldForSearch, FoldsAccentsAndDropsApostrophes) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Oʻzbekcha", "ozbekcha"},   {"Tiếng Việt", "tieng viet"}, {"Norsk bokmål", "norsk bokmal"},
        {"Español", "espanol"},      {"日本語", "日本語"},          {"Straße", "strase"},
        {"Æble", "able"},            {"L’Été", "lete"},            {"ĞÜŞ", "gus"},
        {"Ελληνικά", "ελληνικά"},    {"İstanbul", "i\xCC\x87stanbul"},
        {"ĐØŁÞƏ", "dolte"},
    };
    for (const auto& c : cases) EXPECT_EQ(fold_for_search(c.in), c.out) << c.in;
}
