// The settings window's pure parts: the language filter and its row texts,
// pinned languages, the AI connection choices and texts, the field texts of
// the workspace section, the scroll height and the font report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "config/config.h"
#include "fonts/font_setup.h"
#include "shape/display_text.h"
#include "i18n/languages.h"
#include "ui/settings/ai_choices.h"
#include "ui/settings/form_values.h"
#include "ui/settings/language_list.h"

namespace bw {
namespace {

std::uint8_t row_of(std::string_view code) { return *language_row_by_code(code); }

// Restores the interface language after a test that changes it.
struct UiLanguage {
    explicit UiLanguage(std::uint8_t row) { UI_LANGUAGE.store(row); }
    ~UiLanguage() { UI_LANGUAGE.store(ENGLISH_ROW); }
};

std::vector<std::string> codes(const std::vector<LanguageChoice>& list) {
    std::vector<std::string> out;
    for (LanguageChoice c : list) out.emplace_back(c.is_system() ? "system" : LANGUAGES[c.row].code);
    return out;
}

TEST(LanguageFilter, MatchesNamesCodesAndFoldedAccents) {
    UiLanguage en(ENGLISH_ROW);
    const std::vector<LanguageChoice> all = filter_languages("  ");
    ASSERT_EQ(all.size(), LANGUAGE_COUNT + 1);
    EXPECT_TRUE(all[0].is_system());
    for (std::uint8_t i = 0; i < LANGUAGE_COUNT; ++i) EXPECT_EQ(all[i + 1], LanguageChoice::fixed(i));

    struct Case {
        const char* query;
        std::vector<std::string> first;  // the leading entries
        int count;                       // -1: any
        const char* among = nullptr;     // found somewhere in the list
    };
    const Case cases[] = {
        {"OS", {"system"}, 1},            // only the System entry's own words
        {"sys", {"system"}, 1},
        {"Kanji", {}, 0},
        {"fr", {"af"}, -1},               // Afrikaans comes first: "Afrikaans" holds "fr"
        {"fre", {"fr"}, 1},
        {"deu", {"de"}, 1},               // by the native name "Deutsch"
        {"日本", {"ja"}, 1},              // by the Japanese name
        {"ドイツ", {"de"}, 1},
        {"francais", {"fr"}, 1},          // "Français" with its accent folded
        {"PORTUGUÊS", {"pt"}, 1},
        {"pt", {}, -1, "pt"},             // by its code, among others
        {" ar ", {}, -1, "ar"},           // trimmed
    };
    for (const Case& c : cases) {
        const std::vector<std::string> got = codes(filter_languages(c.query));
        ASSERT_GE(got.size(), c.first.size()) << c.query;
        for (std::size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(got[i], c.first[i]) << c.query;
        if (c.count >= 0) {
            EXPECT_EQ(got.size(), static_cast<std::size_t>(c.count)) << c.query;
        }
        if (c.among) {
            EXPECT_NE(std::ranges::find(got, c.among), got.end()) << c.query;
        }
    }
}

TEST(LanguageFilter, SystemAnswersToItsLabelInTheInterfaceLanguage) {
    {
        UiLanguage ja(JAPANESE_ROW);
        EXPECT_EQ(codes(filter_languages("設定")), std::vector<std::string>{"system"});
        EXPECT_EQ(codes(filter_languages("自動")), std::vector<std::string>{"system"});
    }
    UiLanguage en(ENGLISH_ROW);
    EXPECT_TRUE(filter_languages("設定").empty());
    EXPECT_EQ(codes(filter_languages("setting")), std::vector<std::string>{"system"});
}

TEST(LanguageRows, MainAndSecondaryTextsFollowTheInterfaceAndTheFonts) {
    std::vector<Script> all;
    for (const Language& l : LANGUAGES) all.push_back(l.script);
    const std::vector<Script> latin_only = {Script::Latin, Script::Cyrillic, Script::Greek};
    struct Case {
        std::uint8_t ui;
        const std::vector<Script>* covered;
        const char* code;
        std::string main, secondary;
        bool no_font;
    };
    const Case cases[] = {
        {ENGLISH_ROW, &all, "de", "Deutsch", "German", false},
        {JAPANESE_ROW, &all, "de", "Deutsch", "ドイツ語", false},
        {ENGLISH_ROW, &all, "en", "English", "", false},     // native and English names equal
        {JAPANESE_ROW, &all, "ja", "日本語", "", false},     // native and Japanese names equal
        {ENGLISH_ROW, &all, "ja", "日本語", "Japanese", false},
        // Without a font for its script: the English name, and the English
        // name again as the secondary text (it differs from the native one).
        {ENGLISH_ROW, &latin_only, "ar", "Arabic", "Arabic", true},
        {ENGLISH_ROW, &latin_only, "ru", "Русский", "Russian", false},
    };
    for (const Case& c : cases) {
        UiLanguage ui(c.ui);
        const LanguageRowTexts t = language_row_texts(*c.covered, LanguageChoice::fixed(row_of(c.code)));
        EXPECT_EQ(t.main, c.main) << c.code;
        EXPECT_EQ(t.secondary, c.secondary) << c.code;
        EXPECT_EQ(t.no_font, c.no_font) << c.code;
    }
    UiLanguage en(ENGLISH_ROW);
    setenv("BRINDLE_WICK_LANG", "de", 1);
    const LanguageRowTexts sys = language_row_texts(all, LanguageChoice::system());
    unsetenv("BRINDLE_WICK_LANG");
    EXPECT_EQ(sys.main, "System setting (OS language)");
    EXPECT_EQ(sys.secondary, "Deutsch");  // the language the system asks for now
}

TEST(PinnedLanguages, RowsToggleAndTheMajorList) {
    EXPECT_EQ(pinned_language_rows({" EN ", "xx", "ja", "ja", "zh-hans"}),
              (std::vector<std::uint8_t>{ENGLISH_ROW, JAPANESE_ROW, JAPANESE_ROW, row_of("zh-Hans")}));
    // Rows compare untrimmed entries, chips trimmed ones.
    EXPECT_TRUE(language_is_pinned({"EN"}, ENGLISH_ROW));
    EXPECT_FALSE(language_is_pinned({" en "}, ENGLISH_ROW));

    std::vector<std::string> pinned(MAJOR_LANGUAGES.begin(), MAJOR_LANGUAGES.end());
    EXPECT_TRUE(pinned_are_major(pinned));
    toggle_pinned_language(pinned, JAPANESE_ROW);
    EXPECT_EQ(pinned, (std::vector<std::string>{"en", "zh-Hans", "es", "fr", "de", "pt", "ru"}));
    EXPECT_FALSE(pinned_are_major(pinned));
    toggle_pinned_language(pinned, JAPANESE_ROW);  // back, but at the end
    EXPECT_EQ(pinned.back(), "ja");
    EXPECT_FALSE(pinned_are_major(pinned));

    std::vector<std::string> odd = {"ZH-HANS", " en "};
    toggle_pinned_language(odd, row_of("zh-Hans"));  // removed ignoring case
    toggle_pinned_language(odd, ENGLISH_ROW);        // " en " doesn't count: a second entry
    EXPECT_EQ(odd, (std::vector<std::string>{" en ", "en"}));
    EXPECT_FALSE(pinned_are_major({"EN", "zh-Hans", "es", "fr", "de", "ja", "pt", "ru"}));  // byte for byte
}

TEST(AiChoices, ClosedTextsOfTheCombos) {
    UiLanguage en(ENGLISH_ROW);
    EXPECT_EQ(model_closed_text(" claude-sonnet-5 ", ANTHROPIC_MODELS), "Claude Sonnet 5 (balanced)");
    EXPECT_EQ(model_closed_text("my-model ", ANTHROPIC_MODELS), "my-model ");  // as stored
    EXPECT_EQ(model_closed_text("", CLAUDE_CODE_MODELS), "Claude Code default");
    EXPECT_EQ(model_closed_text("  ", CODEX_MODELS), "Codex default");
    EXPECT_EQ(CODEX_MODELS.size(), 1u);
    EXPECT_EQ(effort_closed_text("xhigh"), "xhigh (deeper)");
    EXPECT_EQ(effort_closed_text("extreme"), "medium (standard)");
    UiLanguage ja(JAPANESE_ROW);
    EXPECT_EQ(model_closed_text("gpt-5.6-luna", OPENAI_MODELS), "GPT-5.6 Luna（低コスト）");
}

TEST(AiChoices, MaxTokensSnapToTheStepAndStayInRange) {
    const std::map<float, std::uint32_t> cases = {
        {4096.0f, 4096}, {5000.0f, 5120}, {4600.0f, 4096}, {32768.0f, 32768}, {127999.0f, 128000},
        {128000.0f, 128000}, {-5.0f, 4096}, {1e12f, 128000}, {NAN, 4096}, {INFINITY, 4096}};
    for (auto [in, want] : cases) EXPECT_EQ(max_tokens_from_slider(in), want) << in;
}

TEST(AiChoices, KeyLineUnderAnEmptyKeyField) {
    std::map<std::string, std::string> env;
    SystemView sys;
    sys.env = [&](const char* name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
    UiLanguage en(ENGLISH_ROW);
    EXPECT_FALSE(api_key_line("sk-ant-1", "ANTHROPIC_API_KEY", sys));
    auto missing = api_key_line("  ", "ANTHROPIC_API_KEY", sys);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->from_env);
    EXPECT_EQ(missing->text, "Enter a key or set the ANTHROPIC_API_KEY environment variable");
    env["ANTHROPIC_API_KEY"] = "   ";
    EXPECT_FALSE(api_key_line("", "ANTHROPIC_API_KEY", sys)->from_env);
    env["ANTHROPIC_API_KEY"] = "\xff\xfe";  // not valid Unicode
    EXPECT_FALSE(api_key_line("", "ANTHROPIC_API_KEY", sys)->from_env);
    env["OPENAI_API_KEY"] = " sk-x ";
    auto from_env = api_key_line("", "OPENAI_API_KEY", sys);
    EXPECT_TRUE(from_env->from_env);
    EXPECT_EQ(from_env->text, "✔ Using the OPENAI_API_KEY environment variable");
}

TEST(AiChoices, SetupStepsNumberFromTheReadingSide) {
    EXPECT_EQ(setup_step_text(1, "Install", false), "1. Install");
    EXPECT_EQ(setup_step_text(3, "Press", true), "Press .3");
}

TEST(FormValues, ExcludedFoldersSplitTrimmedAndJoined) {
    const std::map<std::string, std::vector<std::string>> cases = {
        {"archive, tmp", {"archive", "tmp"}},
        {" a ,, b , ", {"a", "b"}},
        {"", {}},
        {",", {}},
        {"Drafts,drafts, 下書き ", {"Drafts", "drafts", "下書き"}},  // case and repeats kept
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(split_trimmed(text, ','), want) << text;
    EXPECT_EQ(join_excluded_folders({"archive", "tmp"}), "archive, tmp");
    EXPECT_EQ(join_excluded_folders({}), "");
}

TEST(FormValues, ScrollHeightAndLanguageHeading) {
    EXPECT_EQ(settings_scroll_height(300.0f), 240.0f);
    EXPECT_EQ(settings_scroll_height(1000.0f), 810.0f);
    EXPECT_EQ(settings_scroll_height(NAN), 240.0f);
    EXPECT_EQ(settings_scroll_height(1000.0f, 300.0f), 640.0f);  // a taller rest of the window
    EXPECT_EQ(settings_scroll_height(400.0f, 300.0f), 240.0f);
    {
        UiLanguage en(ENGLISH_ROW);
        EXPECT_EQ(language_heading(), "Language");
    }
    {
        UiLanguage ja(JAPANESE_ROW);
        EXPECT_EQ(language_heading(), "言語 / Language");
    }
    UiLanguage ar(row_of("ar"));  // the translated word, then the English one
    EXPECT_EQ(language_heading(), std::string(tr("言語", "Language")) + " / Language");
    EXPECT_NE(language_heading(), "Language / Language");
}

TEST(FontReport, FourLinesWithAJapaneseFontElseTheWarning) {
    FontSetup none;
    none.covered_scripts = {Script::Latin};
    const FontReport warn = font_report(none);
    EXPECT_FALSE(warn.cjk_found);
    EXPECT_TRUE(warn.lines.empty());
    EXPECT_EQ(warn.warning, "⚠ No CJK font found (install Noto Sans CJK or similar)");

    FontSetup s;
    s.covered_scripts = {Script::Latin, Script::Japanese};
    s.ui_font = "/fonts/NotoSansCJK-Regular.ttc";
    s.latin_font = "/fonts/Inter.ttf";
    const FontReport empty_others = font_report(s);
    EXPECT_EQ(empty_others.lines, (std::vector<std::string>{"UI: Inter.ttf + NotoSansCJK-Regular.ttc",
                                                            "Monospace: (not found)", "CJK fallback: (not found)",
                                                            "Other scripts: "}));
    s.fallback_fonts = {{Script::Arabic, "/f/NotoNaskhArabic.ttf"}, {Script::Hebrew, "/f/NotoSansHebrew.ttf"}};
    s.mono_font = "/f/DejaVuSansMono.ttf";
    const FontReport full = font_report(s);
    EXPECT_EQ(full.lines[1], "Monospace: DejaVuSansMono.ttf");
    EXPECT_EQ(full.lines[3], "Other scripts: Arabic NotoNaskhArabic.ttf, Hebrew NotoSansHebrew.ttf");
}

}  // namespace
}  // namespace bw
