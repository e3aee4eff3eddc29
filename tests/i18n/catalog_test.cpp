#include "i18n/catalog.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "i18n/languages.h"
#include "i18n/lookup.h"
#include "text_pair_scanner.h"

using namespace bw;

TEST(ParseCatalog, AcceptsOnlyAnObjectOfStrings) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view text;
        std::size_t entries;
    } cases[] = {
        {R"({"Save": "Sauver", "Open": "Ouvrir"})", 2},
        {" \n{\"Save\": \"Sauver\"}\n\t ", 1},
        {R"({"Save": "Sauver"}x)", 0},  // trailing character
        {"{\"Save\": \"Sauver\"}\0x"sv, 0},  // trailing characters behind a NUL byte
        {"{\"Save\": \"Sauver\"}\0"sv, 0},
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
        auto g = tr("ダッシュ", "A \u2014 B\x21\101");
        auto h = tr(R"(生)", R"x(Raw "quoted" (text))x");
        auto i = lookup_translation(pick(',', "(", ")"), "行", "Row");
    )cpp");
    ASSERT_EQ(pairs.size(), 9u);
    EXPECT_EQ(pairs[0].en, "Save");
    EXPECT_EQ(pairs[1].en, "Loaded {count} notes");
    EXPECT_EQ(pairs[2].ja, "無題");
    EXPECT_EQ(pairs[3].en, "Line \"one\"\n");
    EXPECT_EQ(pairs[4].ja, "ab");
    EXPECT_EQ(pairs[4].en, "cd");
    EXPECT_EQ(pairs[5].en, "Open");
    EXPECT_EQ(pairs[6].en, "A — B!A");
    EXPECT_EQ(pairs[7].ja, "生");
    EXPECT_EQ(pairs[7].en, "Raw \"quoted\" (text)");
    EXPECT_EQ(pairs[8].en, "Row");
}

// Usage examples in comments and texts that merely mention a call are not
// texts of the program.
TEST(TextPairScanner, IgnoresCommentsAndStringContents) {
    auto pairs = bw::test::scan_text_pairs(R"cpp(
        // tr("例", "Example in a line comment")
        /* tr("例", "Example in a block comment") */
        const char* doc = "call tr(\"例\", \"Inside a string\") here";
        const char* raw = R"(tr("例", "Inside a raw string"))";
        char quote = '"'; auto k = tr("本物", "Real");
    )cpp");
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].en, "Real");
}

// A text handed to tr through anything but literals in place never reaches
// the catalogs and shows in English in every language; the scanner must say
// so rather than pass over it.
TEST(TextPairScanner, ReportsCallsItCannotRead) {
    struct Case {
        const char* source;
        std::vector<std::string> unread;  // names of the unread calls, in order
    } cases[] = {
        {R"cpp(tr("保存", "Save"); tr_fmt("{n} 件", "{n} notes", {{"n", n}});)cpp", {}},
        {R"cpp(void say(std::string_view ja, std::string_view en) { set(tr_fmt(ja, en, {{"e", e}})); })cpp",
         {"tr_fmt"}},
        {R"cpp(auto a = tr(label, "Save");)cpp", {"tr"}},
        {R"cpp(auto a = tr("保存", english);)cpp", {"tr"}},
        {R"cpp(lookup_translation(row, ja, en);)cpp", {"lookup_translation"}},
        {R"cpp(TextPair p{ja, en}; TextPair empty{};)cpp", {"TextPair"}},
        {R"cpp(tr(row.label.ja, row.label.en); tr(m->name.ja, m->name.en); tr(p.ja, p.en);)cpp", {}},
        {R"cpp(tr(a.ja, b.en);)cpp", {"tr"}},
        {R"cpp(// tr(ja, en) in a comment
               const char* s = "tr(ja, en)"; parser.tr(x); ok->tr(y);)cpp", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        for (const auto& call : bw::test::find_unread_calls(c.source)) names.push_back(call.name);
        EXPECT_EQ(names, c.unread) << c.source;
    }
    auto calls = bw::test::find_unread_calls("tr(\"保存\", \"Save\");\n\n  tr(x, y);\n");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].line, 3u);
}

// Outside the translation mechanism itself, every shown text is written where
// the scanner reads it.
TEST(CatalogKeys, EveryShownTextIsReadableByTheScanner) {
    const std::set<std::filesystem::path> mechanism = {"shape/display_text.h", "shape/display_text.cpp",
                                                       "i18n/lookup.h", "i18n/lookup.cpp"};
    for (const auto& call :
         bw::test::find_unread_calls_under(std::filesystem::path(BW_SOURCE_DIR) / "src", mechanism))
        ADD_FAILURE() << call.file << ":" << call.line << ": " << call.name
                      << " with texts the catalog check cannot read; write the pair as literals in the call";
}

// The check behind CatalogKeys below, over a small fixture: it must notice a
// key the code lacks, a key the catalog lacks, placeholders that do not match
// and a catalog that does not parse, since data/ may carry no catalog yet.
TEST(CatalogKeyCheck, ReportsEveryDifferenceFromTheCode) {
    std::set<std::string> code_keys;
    for (auto& pair : bw::test::scan_text_pairs(R"cpp(
            tr("保存", "Save");
            tr_fmt("{count} 件", "Loaded {count} notes", {{"count", n}});
            tr_fmt("{e}", "Save failed: {e}", {{"e", error}});
        )cpp"))
        code_keys.insert(pair.en);

    using namespace std::string_view_literals;
    struct Case {
        const char* name;
        std::string_view catalog;
        bool parses;
        std::vector<std::string> missing = {}, extra = {}, placeholders = {};
    } cases[] = {
        {"complete",
         R"({"Save": "Sauver", "Loaded {count} notes": "{count} notes chargées", "Save failed: {e}": ""})", true},
        {"missing and extra",
         R"({"Save": "Sauver", "Loaded {count} notes": "{count} notes", "Saved": "Enregistré"})", true,
         {"Save failed: {e}"}, {"Saved"}},
        {"placeholder lost or renamed",
         R"({"Save": "Sauver", "Loaded {count} notes": "Notes chargées", "Save failed: {e}": "Échec : {error}"})",
         true, {}, {}, {"Loaded {count} notes", "Save failed: {e}"}},
        {"literal braces are not placeholders",
         R"({"Save": "{{Sauver}}", "Loaded {count} notes": "{count} {{notes}}", "Save failed: {e}": "{e}"})", true},
        {"not an object of strings", R"({"Save": 1})", false},
        {"trailing text", R"({"Save": "Sauver"} x)", false},
        {"trailing text behind a NUL byte", "{\"Save\": \"Sauver\"}\0 x"sv, false},
    };
    for (const auto& c : cases) {
        auto check = bw::test::check_catalog_keys(code_keys, c.catalog);
        EXPECT_EQ(check.parses, c.parses) << c.name;
        EXPECT_EQ(check.missing, c.missing) << c.name;
        EXPECT_EQ(check.extra, c.extra) << c.name;
        EXPECT_EQ(check.placeholder_mismatch, c.placeholders) << c.name;
        EXPECT_EQ(check.matches(), c.parses && c.missing.empty() && c.extra.empty() && c.placeholders.empty())
            << c.name;
    }
}

// Every catalog the program carries must have exactly the English texts that
// the code uses: a missing key shows English, an extra key is dead weight and
// usually a text the code has since reworded.
TEST(CatalogKeys, EveryCarriedCatalogMatchesTheCode) {
    auto code_keys = bw::test::scan_english_keys(std::filesystem::path(BW_SOURCE_DIR) / "src");
    ASSERT_FALSE(code_keys.empty()) << "no text pairs found in the sources";
    for (std::size_t row = 0; row < LANGUAGE_COUNT; ++row) {
        std::string_view text = catalog_text(static_cast<std::uint8_t>(row));
        if (text.empty()) continue;
        auto check = bw::test::check_catalog_keys(code_keys, text);
        const auto code = LANGUAGES[row].code;
        EXPECT_TRUE(check.parses) << code << " catalog is not a JSON object of strings";
        for (const auto& key : check.missing) ADD_FAILURE() << code << " lacks: " << key;
        for (const auto& key : check.extra) ADD_FAILURE() << code << " has unused: " << key;
        for (const auto& key : check.placeholder_mismatch) ADD_FAILURE() << code << " placeholders differ: " << key;
    }
}

// English and Japanese are the texts of the code; every other language of
// the table is carried translated, none left to fall back to English.
TEST(CatalogKeys, EveryOtherLanguageOfTheTableHasACatalog) {
    for (std::uint8_t row = 0; row < LANGUAGE_COUNT; ++row) {
        const bool own_texts = row == ENGLISH_ROW || row == JAPANESE_ROW;
        EXPECT_EQ(catalog_text(row).empty(), own_texts)
            << LANGUAGES[row].code << (own_texts ? " needs no catalog" : " has no catalog");
    }
}
