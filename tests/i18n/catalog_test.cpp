#include "i18n/catalog.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "i18n/languages.h"
#include "i18n/lookup.h"
#include "text_pair_scanner.h"

using namespace bw;

TEST(ParseCatalog, AcceptsOnlyAnObjectOfStrings) {
    struct Case {
        const char* text;
        std::size_t entries;
    } cases[] = {
        {R"({"Save": "Sauver", "Open": "Ouvrir"})", 2},
        {" \n{\"Save\": \"Sauver\"}\n\t ", 1},
        {R"({"Save": "Sauver"}x)", 0},  // trailing character
        {R"({"Save": 3})", 0},           // not a string
        {R"(["Save"])", 0},
        {R"({"Save": "Sauver")", 0},
        {"", 0},
        {"{}", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_catalog(c.text).size(), c.entries) << c.text;
}

TEST(ParseCatalog, RepeatedKeyTakesTheLaterValue) {
    auto map = parse_catalog(R"({"Save": "A", "Save": "B"})");
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at("Save"), "B");
}

TEST(LookupInCatalog, MissingOrEmptyEntriesFallBackToEnglish) {
    auto map = parse_catalog(R"({"Saved": "", "Open": "Ouvrir"})");
    EXPECT_EQ(lookup_in_catalog(map, "Saved"), "Saved");
    EXPECT_EQ(lookup_in_catalog(map, "Open"), "Ouvrir");
    EXPECT_EQ(lookup_in_catalog(map, "Close"), "Close");
    EXPECT_EQ(lookup_in_catalog(CatalogMap{}, "Close"), "Close");
}

TEST(CatalogMap, TwoThreadsParseOneCatalogOnce) {
    const std::uint8_t french = *language_row_by_code("fr");
    std::size_t before = catalog_parse_count();
    std::vector<std::thread> threads;
    std::vector<const CatalogMap*> seen(8);
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = &catalog_map(french); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(catalog_parse_count() - before, 1u);
    for (auto* map : seen) EXPECT_EQ(map, seen[0]);
    catalog_map(french);
    EXPECT_EQ(catalog_parse_count() - before, 1u);
}

TEST(CatalogMapDeathTest, RowPastTheTableEndsTheProcess) {
    EXPECT_DEATH(lookup_translation(57, "保存", "Save"), "");
}

TEST(TextPairScanner, FindsEveryFormOfPair) {
    auto pairs = bw::test::scan_text_pairs(R"cpp(
        auto a = tr("保存", "Save");
        auto b = tr_fmt("{count} 件", "Loaded {count} notes", {{"count", "3"}});
        auto c = lookup_translation(ui_language_row(), "無題", "Untitled");
        constexpr TextPair d{"改行\n", "Line \"one\"\n"};
        auto e = lookup_translation(f(1, 2), "a" "b", "c"
                                    "d");
        auto f = TextPair{"開く", "Open"};
        auto ignored = mytr("x", "y");  // another function
        tr(variable, "z");              // not a pair of literals
    )cpp");
    ASSERT_EQ(pairs.size(), 6u);
    EXPECT_EQ(pairs[0].en, "Save");
    EXPECT_EQ(pairs[1].en, "Loaded {count} notes");
    EXPECT_EQ(pairs[2].ja, "無題");
    EXPECT_EQ(pairs[3].en, "Line \"one\"\n");
    EXPECT_EQ(pairs[4].ja, "ab");
    EXPECT_EQ(pairs[4].en, "cd");
    EXPECT_EQ(pairs[5].en, "Open");
}

// Every catalog the program carries must have exactly the English texts that
// the code uses: a missing key shows English, an extra key is dead weight and
// usually a text the code has since reworded.
TEST(CatalogKeys, EveryCarriedCatalogMatchesTheCode) {
    auto code_keys = bw::test::scan_english_keys(std::filesystem::path(BW_SOURCE_DIR) / "src");
    for (std::size_t row = 0; row < LANGUAGE_COUNT; ++row) {
        std::string_view text = catalog_text(static_cast<std::uint8_t>(row));
        if (text.empty()) continue;
        auto doc = nlohmann::json::parse(text, nullptr, false);
        ASSERT_TRUE(doc.is_object()) << LANGUAGES[row].code << " catalog does not parse";
        std::set<std::string> catalog_keys;
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            ASSERT_TRUE(it.value().is_string()) << LANGUAGES[row].code << ": " << it.key();
            catalog_keys.insert(it.key());
        }
        for (const auto& key : code_keys) EXPECT_TRUE(catalog_keys.count(key)) << LANGUAGES[row].code << " lacks: " << key;
        for (const auto& key : catalog_keys) EXPECT_TRUE(code_keys.count(key)) << LANGUAGES[row].code << " has unused: " << key;
    }
}
