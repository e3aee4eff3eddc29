/*
 * Checks how a shown text is chosen and filled in: the pair itself serves Japanese and English,
 * placeholders take named arguments, and localized entries follow UI_LANGUAGE with fallbacks. That
 * setting is shared by the process, so the last test resets it to English.
 */
#include "i18n/lookup.h"

#include <gtest/gtest.h>

#include "i18n/languages.h"

using namespace bw;

TEST(LookupTranslation, JapaneseAndEnglishComeFromThePair) {
    EXPECT_EQ(lookup_translation(JAPANESE_ROW, "保存", "Save"), "保存");
    EXPECT_EQ(lookup_translation(ENGLISH_ROW, "保存", "Save"), "Save");
    EXPECT_EQ(lookup_translation(ENGLISH_ROW, TextPair{"保存", "Save"}), "Save");
}

TEST(FillPlaceholders, FillsNamedPlaceholdersInOnePass) {
    struct Case {
        const char* tmpl;
        const char* out;
    } cases[] = {
        {"Loaded {count} notes", "Loaded 12 notes"},
        {"{{count}}", "{count}"},
        {"{missing} and {}", "{missing} and {}"},
        {"50% {", "50% {"},
        {"a } b", "a } b"},
        {"}}{{", "}{"},
        {"{a}{b}", "x{a}"},  // values are not scanned again
        {"{{a}", "{a}"},
        {"{a{b}", "{a{b}"},  // the name is "a{b", which has no argument
        {"", ""},
    };
    // All cases share these three arguments; the value of b looks like a placeholder itself to
    // prove that filled-in values stay as they are.
    for (const auto& c : cases)
        EXPECT_EQ(fill_placeholders(c.tmpl, {{"count", "12"}, {"a", "x"}, {"b", "{a}"}}), c.out) << c.tmpl;
    EXPECT_EQ(fill_placeholders("Loaded {count} notes", {}), "Loaded {count} notes");
    EXPECT_EQ(fill_placeholders("{n}{n}", {{"n", "1"}, {"n", "2"}}), "11");  // the first argument wins
}

TEST(PickLocalized, PicksTheInterfaceLanguageElseEnglishElseFirst) {
    const LocalizedEntry docs[] = {{"ja", "日本語版"}, {"en", "English edition"}};
    UI_LANGUAGE.store(JAPANESE_ROW);
    EXPECT_EQ(pick_localized(docs), "日本語版");
    // Korean has no entry in docs, so English is picked; the single-entry list has neither, so its
    // first entry is.
    UI_LANGUAGE.store(*language_row_by_code("ko"));
    EXPECT_EQ(pick_localized(docs), "English edition");
    EXPECT_EQ(pick_localized({{"ja", "only"}}), "only");
    UI_LANGUAGE.store(ENGLISH_ROW);
}
