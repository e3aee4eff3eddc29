// Reading settings documents: strict types, aliases, the array form and the
// language code rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "config/config.h"
#include "i18n/languages.h"
#include "temp_home.h"

namespace bw {
namespace {

// Feeds JSON text to parse_config and checks either that no value comes back or that the Config
// equals an expected one. Several tests compare whole records, so a field changed by mistake shows
// up as well. The language test also calls language_choice_from_stored and language_choice_stored,
// the two directions between stored codes and choices. Some defaults depend on HOME, so each test
// runs on a fixture whose member points HOME at a fresh folder before the test body starts.
class ConfigRecord : public ::testing::Test {
protected:
    test::TempHome home;  // default_workspace_dir looks at HOME
};

// One fault gives no Config at all, not one with the faulty field left at its default. Some cases
// lie just past accepted input: 4294967296 is one more than the largest max_tokens, the `print`
// array has five elements for four fields, and the long top-level array has a 31st element for 30
// fields. A repeated known key fails even when both values agree, and max_tokens refuses 200.0 and
// 1e3 although both are whole numbers.
TEST_F(ConfigRecord, DocumentsWithAnyFaultFailWhole) {
    const char* cases[] = {
        R"({"theme": "Keep-Light"})",
        R"({"theme": "dark", "theme": "dark"})",
        R"({"print": {"paper": "A4", "paper": "A4"}})",
        R"({"ignore_dirs": null})",
        R"({"language": null})",
        R"({"language": 1})",
        R"({"max_tokens": -1})",
        R"({"max_tokens": 5000.5})",
        R"({"max_tokens": 200.0})",
        R"({"max_tokens": 1e3})",
        R"({"max_tokens": 4294967296})",
        R"({"pane": {"edit": 1}})",
        R"({"pane": {"edit": null, "split": null}})",
        R"({"font_size": 1e400})",
        R"({"font_size": "14"})",
        R"({"show_thinking": 1})",
        R"({"pinned_languages": ["en", 3]})",
        R"({"last_open": 5})",
        R"({"print": ["A4", false, "Medium", true, 1]})",
        R"({"print": "A4"})",
        R"({"print": {"paper": {"A4": null, "x": {}}}})",
        R"({"pinned_languages": [[["en"]]]})",
        R"({"unknown": [1, 2,]})",
        R"(["/ws", "auto", [], true, "keep-light", "auto", 14, 15, 260, 0.5, null, "split", [],
            "anthropic-api", "", "m", "", "m", "u", "", "", "", "", 32768, "medium", false, false,
            {}, "Html", null, "extra"])",
        "3",
        "\"text\"",
        "null",
        "",
        "{} x",
        "{}{}",
        "\xEF\xBB\xBF{}",
        "{\"api_key\": \"\xFF\"}",
        R"({"api_key": "\ud800"})",
    };
    // Prints the document on failure, since one loop serves all the cases and the line alone would
    // not tell which one was accepted.
    for (const char* doc : cases) EXPECT_FALSE(parse_config(doc).has_value()) << doc;
}

TEST_F(ConfigRecord, MissingKeysTakeDefaultsAndUnknownKeysAreSkipped) {
    // Taken inside the test body, after the fixture has set HOME, so that it agrees with the
    // defaults parse_config fills in.
    Config defaults = default_config();
    auto empty = parse_config("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, defaults);

    // `Theme` with a capital is a different key from `theme`; if case were ignored, its 7 would
    // make the whole document fail.
    auto unknown = parse_config(R"({"future": {"a": [1, {"b": null}]}, "Theme": 7})");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(*unknown, defaults);

    // A skipped value may hold any JSON, repeated keys and deep nesting
    // included, in the document and inside `print`.
    for (const char* doc : {R"({"future": {"a": 1, "a": 2}})", R"({"future": [{"x": [[{"y": [[]]}]]}]})",
                            R"({"print": {"margins": {"top": {"mm": [1, [2]]}, "top": 3}}})"}) {
        auto skipped = parse_config(doc);
        ASSERT_TRUE(skipped) << doc;
        EXPECT_EQ(*skipped, defaults) << doc;
    }

    // White space around the document is accepted, carriage returns and tabs included, while other
    // text behind it, as in `{} x`, is a fault.
    auto dark = parse_config(" \r\n\t{\"theme\": \"dark\"}\n  \n");
    ASSERT_TRUE(dark);
    Config expected = defaults;
    expected.theme = Theme::KeepDark;
    EXPECT_EQ(*dark, expected);
}

TEST_F(ConfigRecord, EnumerationsReadNamesAliasesAndSingleKeyObjects) {
    // `light` is an alias: it reads as KeepLight and is stored under the main name keep-light. An
    // object with a single key and the value null, as for `pane`, names the value by its key.
    auto c = parse_config(
        R"({"theme": "light", "pane": {"edit": null}, "font_pairing": "latin-first",
            "provider": "chat-gpt-subscription", "export_format": {"Pdf": null}})");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->theme, Theme::KeepLight);
    EXPECT_EQ(stored_name(c->theme), "keep-light");
    EXPECT_EQ(c->pane, Pane::Edit);
    EXPECT_EQ(c->font_pairing, FontPairing::LatinFirst);
    EXPECT_EQ(c->provider, Provider::ChatGptSubscription);
    EXPECT_EQ(c->export_format, ExportFormat::Pdf);
    EXPECT_FALSE(parse_config(R"({"paper": "a4"})") == std::nullopt);  // unknown top-level key: skipped
    // Case matters in names: A4 is a paper size and a4 is not. The fault sits inside `print` but
    // still fails the whole document.
    EXPECT_FALSE(parse_config(R"({"print": {"paper": "a4"}})"));
}

TEST_F(ConfigRecord, PrintOptionsFromObjectOrArray) {
    // Both forms may be partial. The object gives one field by name, the array below gives the
    // first two by position, and the fields left out keep false, Medium and true.
    auto obj = parse_config(R"({"print": {"paper": "Letter"}})");
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->print, (PrintOptions{Paper::Letter, false, TextSize::Medium, true}));
    auto arr = parse_config(R"({"print": ["A3", true]})");
    ASSERT_TRUE(arr);
    EXPECT_EQ(arr->print, (PrintOptions{Paper::A3, true, TextSize::Medium, true}));
}

TEST_F(ConfigRecord, NumbersKeepTheirRangeRules) {
    // 1e39 fits a double but not a float, whose largest value is about 3.4e38, so it becomes
    // infinity and is still accepted; 1e400 is too large even for a double and counts as a fault.
    // At the other end 1e-400 underflows to 0 and is accepted.
    auto c = parse_config(R"({"max_tokens": 500, "font_size": 1e39, "editor_font_size": 14.5, "sidebar_width": 300,
                              "split_ratio": 1e-400})");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->max_tokens, 500u);
    EXPECT_TRUE(std::isinf(c->font_size));
    EXPECT_EQ(c->editor_font_size, 14.5f);
    EXPECT_EQ(c->sidebar_width, 300.0f);
    EXPECT_EQ(c->split_ratio, 0.0f);
    // The largest 32-bit unsigned value; one more is among the failing documents.
    auto max = parse_config(R"({"max_tokens": 4294967295})");
    ASSERT_TRUE(max);
    EXPECT_EQ(max->max_tokens, 4294967295u);
}

TEST_F(ConfigRecord, ArrayFormEqualsObjectForm) {
    // Elements are matched to fields by position, in the order the keys have in `obj`. Adding,
    // removing or moving a field shifts those behind it, so both literals have to change together,
    // and with them the 31-element array among the failing documents.
    std::string arr = R"(["/ws", "ja", ["en"], false, "nord", "mono", 16, 17, 300, 0.25, "a/b.md", "preview",
        ["Archive"], "open-ai-api", "k1", "m1", "k2", "m2", "https://x/v1", "c", "cm", "x", "xm", 2048,
        "high", true, true, {"paper": "B5"}, "Pdf", "/out"])";
    std::string obj = R"({"workspace": "/ws", "language": "ja", "pinned_languages": ["en"],
        "show_pinned_languages": false, "theme": "nord", "font_pairing": "mono", "font_size": 16,
        "editor_font_size": 17, "sidebar_width": 300, "split_ratio": 0.25, "last_open": "a/b.md",
        "pane": "preview", "ignore_dirs": ["Archive"], "provider": "open-ai-api", "api_key": "k1",
        "model": "m1", "openai_api_key": "k2", "openai_model": "m2", "openai_base_url": "https://x/v1",
        "claude_cli": "c", "claude_cli_model": "cm", "codex_cli": "x", "codex_model": "xm",
        "max_tokens": 2048, "effort": "high", "show_thinking": true, "llm_panel_open": true,
        "print": {"paper": "B5"}, "export_format": "Pdf", "export_dir": "/out"})";
    auto a = parse_config(arr);
    auto o = parse_config(obj);
    ASSERT_TRUE(a);
    ASSERT_TRUE(o);
    EXPECT_EQ(*a, *o);
    // The comparison above would also hold if both forms fell back to the same defaults; these
    // values show that they were really read.
    EXPECT_EQ(a->theme, Theme::Nord);
    ASSERT_TRUE(a->export_dir);
    EXPECT_EQ(*a->export_dir, "/out");
    // Keys that `print` does not have are skipped, whatever they hold, in the
    // array form as well.
    std::string skipping = arr;
    // 15 is the length of `{"paper": "B5"}`, so exactly that object is swapped and the elements
    // behind it keep their places.
    skipping.replace(skipping.find(R"({"paper": "B5"})"), 15,
                     R"({"paper": "B5", "margins": {"top": [[1]], "top": 2}})");
    auto s = parse_config(skipping);
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, *o);
    // A short array leaves the remaining fields at their defaults.
    auto short_arr = parse_config(R"(["/ws", "auto", [], true, "paper"])");
    ASSERT_TRUE(short_arr);
    EXPECT_EQ(short_arr->theme, Theme::Paper);
    EXPECT_EQ(short_arr->pane, Pane::Split);
}

TEST_F(ConfigRecord, LanguageCodesResolveToRows) {
    // The result is dereferenced unchecked, so only codes that have a row may be passed.
    auto row = [](std::string_view code) { return *language_row_by_code(code); };
    struct Case {
        const char* stored;
        LanguageChoice expected;
    } cases[] = {
        {"zh", LanguageChoice::fixed(row("zh-Hans"))},
        {"ZH", LanguageChoice::fixed(row("zh-Hans"))},
        {" ZH\u3000", LanguageChoice::fixed(row("zh-Hans"))},
        {"zh-HANT", LanguageChoice::fixed(row("zh-Hant"))},
        {"ja", LanguageChoice::fixed(JAPANESE_ROW)},
        {"JA", LanguageChoice::fixed(JAPANESE_ROW)},
        {"en", LanguageChoice::fixed(ENGLISH_ROW)},
        {"xx", LanguageChoice::system()},
        {"", LanguageChoice::system()},
        {"System", LanguageChoice::system()},
        {"auto", LanguageChoice::system()},
    };
    // Each code is resolved directly and then through a whole document. An unknown or empty code
    // means the system choice and does not fail the document, unlike null or a number.
    for (const auto& c : cases) {
        EXPECT_EQ(language_choice_from_stored(c.stored), c.expected) << c.stored;
        // The code is pasted between the quotes unescaped, so a new case must not contain a quote,
        // a backslash or a control character.
        auto parsed = parse_config(std::string(R"({"language": ")") + c.stored + "\"}");
        ASSERT_TRUE(parsed) << c.stored;
        EXPECT_EQ(parsed->language, c.expected) << c.stored;
    }
    // The stored form is lower case although the row is zh-Hans; it can be read back because case
    // is ignored in codes.
    EXPECT_EQ(language_choice_stored(LanguageChoice::fixed(row("zh-Hans"))), "zh-hans");
    EXPECT_EQ(language_choice_stored(LanguageChoice::system()), "auto");
}

TEST_F(ConfigRecord, DeeplyNestedSkippedValueDoesNotCrash) {
    // A reader that recursed once per level could exhaust the call stack at 200000 levels. The
    // `theme` behind the value shows that reading resumes at the right place.
    std::string doc = R"({"skip": )" + std::string(200000, '[') + std::string(200000, ']') + R"(, "theme": "dark"})";
    auto c = parse_config(doc);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->theme, Theme::KeepDark);
}

}  // namespace
}  // namespace bw
