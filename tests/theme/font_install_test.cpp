/*
 * Checks how the interface fonts are chosen and loaded, then how the interface language depends on
 * them. The font tests go from the order of names in a family, through loading one file, to whole
 * plans made from the scanned test folder, and end with labels and the report. The language tests
 * load no real font: a recording installer reports chosen scripts as covered, and a made-up
 * environment supplies the language tags. Tests that set the global UI_LANGUAGE put the old value
 * back through a guard.
 */
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>

#include "font_fixture.h"
#include "fonts/install/apply_ui_language.h"
#include "fonts/install/font_bank.h"
#include "fonts/install/font_install.h"
#include "i18n/languages.h"
#include "imgui.h"
#include "shape/shaping.h"
#include "support/ui_harness.h"
#include "theme/apply_theme.h"

namespace bw {
namespace {

// Takes the value without checking that a row was found, so the code passed must be in the
// language table.
std::uint8_t row_of(std::string_view code) { return *language_row_by_code(code); }

// Restores the interface language after a test changes it.
struct LanguageGuard {
    // Read when the guard is built, so declare the guard before the test's first store. The
    // destructor also runs when a failed ASSERT leaves the test early.
    std::uint8_t saved = UI_LANGUAGE.load();
    ~LanguageGuard() { UI_LANGUAGE.store(saved); }
};

// ---- family order -----------------------------------------------------------

TEST(ArrangeFamilies, OrderAroundTheDefaults) {
    // The expected lists are compared whole, so both order and absence count. In proportional,
    // DejaVuSans and Symbola come before cjk and the script fonts, and Hack closes the list; in
    // monospace Hack comes ahead of DejaVuSans. When cjk is missing, as in the third case, ui
    // takes its place in monospace, still before script0.
    struct Case {
        const char* name;
        RegisteredFonts registered;
        std::vector<std::string> scripts;
        std::vector<std::string> proportional, monospace;
    };
    const Case cases[] = {
        {"everything",
         {true, true, true, true},
         {"script0", "script1"},
         {"latin", "ui", "DejaVuSans", "Symbola", "cjk", "script0", "script1", "Hack"},
         {"mono", "Hack", "DejaVuSans", "Symbola", "cjk", "script0", "script1"}},
        {"CJK interface under Gothic: no latin font",
         {false, true, true, true},
         {},
         {"ui", "DejaVuSans", "Symbola", "cjk", "Hack"},
         {"mono", "Hack", "DejaVuSans", "Symbola", "cjk"}},
        {"no cjk font: monospace falls back to ui",
         {true, true, false, false},
         {"script0"},
         {"latin", "ui", "DejaVuSans", "Symbola", "script0", "Hack"},
         {"Hack", "DejaVuSans", "Symbola", "ui", "script0"}},
        {"nothing found", {}, {}, {"DejaVuSans", "Symbola", "Hack"}, {"Hack", "DejaVuSans", "Symbola"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FontDefinitions defs = default_font_definitions();
        arrange_families(defs, c.registered, c.scripts);
        EXPECT_EQ(defs.proportional, c.proportional);
        EXPECT_EQ(defs.monospace, c.monospace);
    }
}

TEST(ArrangeFamilies, HackAlreadyProportionalIsNotRepeated) {
    FontDefinitions defs = default_font_definitions();
    defs.proportional.push_back("Hack");
    arrange_families(defs, {}, {"script0"});
    EXPECT_EQ(std::count(defs.proportional.begin(), defs.proportional.end(), "Hack"), 1);
    EXPECT_EQ(std::count(defs.monospace.begin(), defs.monospace.end(), "Hack"), 1);
}

// ---- installing fonts (file work) -------------------------------------------

TEST(InstallFont, ProbesCjkScriptsInOrderAndSkipsWhatCantBeRead) {
    // Registering and covering are separate results: DejaVuSans is registered, yet none of the CJK
    // scripts is reported for it. The order inside covered matters, because the lists are compared
    // whole. face picks one font inside a collection file.
    struct Case {
        const char* path;
        std::uint32_t face;
        bool registered;
        std::vector<Script> covered;
    };
    const Case cases[] = {
        // IPA P Gothic has kana and 漢 but not the simplified 汉, nor Hangul.
        {"/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf", 0, true, {Script::Japanese, Script::HanTraditional}},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2, true,
         {Script::Japanese, Script::HanSimplified, Script::HanTraditional, Script::Hangul}},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, true, {}},
        {"/nonexistent/font.ttf", 0, false, {}},
        {"/usr/share/fonts", 0, false, {}},  // a folder, not a file
        {"/etc/hostname", 0, false, {}},     // not a font: the rasterizer couldn't load it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FontDefinitions defs;
        std::vector<Script> covered;
        EXPECT_EQ(install_font(covered, defs, "ui", FontFile{c.path, c.face}), c.registered);
        EXPECT_EQ(covered, c.covered);
        // A refused file must leave no entry under the name, or a family could list a font that
        // has no data.
        EXPECT_EQ(defs.font_data.count("ui"), c.registered ? 1u : 0u);
    }
    FontDefinitions defs;
    std::vector<Script> covered;
    EXPECT_FALSE(install_font(covered, defs, "ui", std::nullopt));
}

TEST(InstallFont, FontBytesAreNotCopiedOntoTheHeap) {
    // A CJK collection is 20 MB: a copy of it was most of the heap of an
    // empty start. System font files are mapped, the program's own fonts
    // read where they lie in the executable.
    // Large blocks are mappings of their own, outside the arena.
    auto heap_in_use = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    // 1 MiB leaves room for bookkeeping while staying well under 4 MB and 20 MB, so even a single
    // copy of either would exceed it.
    constexpr std::size_t MOST = 1 << 20;
    const std::size_t before = heap_in_use();
    // Kept in a named object so that whatever it holds is still counted when the heap is read
    // again.
    const FontDefinitions own = default_font_definitions();
    EXPECT_LT(heap_in_use() - before, MOST) << "the program's own fonts (4 MB)";

    FontDefinitions defs;
    std::vector<Script> covered;
    const std::size_t before_cjk = heap_in_use();
    // Asserted, because a refused font would also use little heap and the limit below would then
    // prove nothing.
    ASSERT_TRUE(install_font(covered, defs, "cjk", FontFile{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0}));
    EXPECT_LT(heap_in_use() - before_cjk, MOST) << "the CJK collection (20 MB)";
    EXPECT_EQ(covered.size(), 4u) << "and it is read all the same";
}

TEST(PlanFonts, CoversCjkAndShapedScriptsAndNamesTheScriptFonts) {
    const InstalledFonts fonts = test::test_fonts();
    auto [defs, setup] = plan_fonts(fonts, FontPairing::Gothic, Script::Japanese);
    // Gothic with a CJK interface: no Latin font, the proportional family
    // starts with the pairing's CJK font.
    EXPECT_FALSE(setup.latin_font.has_value());
    ASSERT_FALSE(defs.proportional.empty());
    EXPECT_EQ(defs.proportional.front(), "ui");
    EXPECT_EQ(defs.proportional.back(), "Hack");
    // Four of these thirteen scripts come from the CJK collection and the other nine from one font
    // each, which is why nine fallback entries and the names script0 to script8 are expected
    // below.
    for (Script s : {Script::Japanese, Script::HanSimplified, Script::HanTraditional, Script::Hangul, Script::Arabic,
                     Script::Hebrew, Script::Devanagari, Script::Bengali, Script::Tamil, Script::Telugu, Script::Thai,
                     Script::Myanmar, Script::Ethiopic})
        EXPECT_NE(std::find(setup.covered_scripts.begin(), setup.covered_scripts.end(), s), setup.covered_scripts.end())
            << script_name(s);
    // One fallback entry per script, script fonts registered as script0…
    ASSERT_EQ(setup.fallback_fonts.size(), 9u);
    EXPECT_EQ(setup.fallback_fonts.front().first, Script::Arabic);
    EXPECT_EQ(setup.fallback_fonts.front().second.filename(), "NotoSansArabic-Regular.ttf");
    EXPECT_TRUE(defs.font_data.count("script0"));
    EXPECT_TRUE(defs.font_data.count("script8"));

    // A second installation with another pairing reuses the same script fonts.
    auto [defs2, setup2] = plan_fonts(fonts, FontPairing::Mincho, Script::Latin);
    // The pairing and the interface script both differ from the first plan, yet the fallback list
    // and the sampled script3 must stay equal. The Latin and CJK choices do change: Mincho takes
    // the serif files.
    EXPECT_EQ(setup2.fallback_fonts, setup.fallback_fonts);
    EXPECT_EQ(defs2.font_data.at("script3").bytes, defs.font_data.at("script3").bytes);
    ASSERT_TRUE(setup2.latin_font.has_value());
    EXPECT_EQ(setup2.latin_font->filename(), "NotoSerif-Regular.ttf");
    EXPECT_EQ(setup2.ui_font->filename(), "NotoSerifCJK-Regular.ttc");
}

TEST(PlanFonts, UnreadableLatinFontKeepsItsPathForTheLabel) {
    LanguageGuard guard;
    UI_LANGUAGE.store(ENGLISH_ROW);
    InstalledFonts fonts = test::test_fonts();
    // The key is NotoSans-Regular in lower case without its hyphen. Pointing it at a missing file
    // makes the choice succeed and the loading fail, so the two can be told apart: no latin data
    // or family name, but the path is still in setup for the label.
    fonts["notosansregular"] = test::test_font_dir() / "missing" / "NotoSans-Regular.ttf";
    auto [defs, setup] = plan_fonts(fonts, FontPairing::LatinFirst, Script::Latin);
    EXPECT_EQ(defs.font_data.count("latin"), 0u);
    EXPECT_EQ(std::count(defs.proportional.begin(), defs.proportional.end(), "latin"), 0);
    EXPECT_EQ(ui_font_label(setup), "NotoSans-Regular.ttf + NotoSansCJK-Regular.ttc");
}

TEST(DiscoverFonts, ChosenPathsAndOneFallbackPerScript) {
    const InstalledFonts fonts = test::test_fonts();
    const FontSetup setup = discover_fonts(fonts, FontPairing::Mono, Script::Latin);
    // Discovery picks paths without filling in coverage; plan_fonts, given the same fonts, returns
    // a setup that has it.
    EXPECT_TRUE(setup.covered_scripts.empty());
    ASSERT_TRUE(setup.latin_font && setup.mono_font && setup.ui_font && setup.cjk_font);
    EXPECT_EQ(setup.latin_font->filename(), "Hack-Regular.ttf");
    EXPECT_EQ(setup.cjk_font->filename(), "NotoSansCJK-Regular.ttc");
    ASSERT_EQ(setup.fallback_fonts.size(), 9u);
    EXPECT_EQ(setup.fallback_fonts[8].first, Script::Ethiopic);
    EXPECT_EQ(setup.fallback_fonts[8].second.filename(), "NotoSansEthiopic-Regular.ttf");
}

TEST(FontLabels, NamesPathsAndNotFound) {
    LanguageGuard guard;
    UI_LANGUAGE.store(ENGLISH_ROW);
    EXPECT_EQ(font_file_label(std::nullopt), "(not found)");
    EXPECT_EQ(font_file_label(std::filesystem::path("/usr/share/fonts/a/Font.ttc")), "Font.ttc");
    // These two paths have no usable last part: the root has no file name, and the file name of
    // fonts/.. is just two dots. The label then shows the whole path.
    EXPECT_EQ(font_file_label(std::filesystem::path("/")), "/");
    EXPECT_EQ(font_file_label(std::filesystem::path("fonts/..")), "fonts/..");
    // The byte FF is never valid in UTF-8, so the label carries U+FFFD, encoded as EF BF BD, in
    // its place.
    EXPECT_EQ(font_file_label(std::filesystem::path("/x/bad\xff.ttf")), "bad\xEF\xBF\xBD.ttf");
    FontSetup setup;
    EXPECT_EQ(ui_font_label(setup), "(not found)");
    setup.ui_font = "/f/ui.ttc";
    EXPECT_EQ(ui_font_label(setup), "ui.ttc");
    setup.latin_font = "/f/latin.ttf";
    EXPECT_EQ(ui_font_label(setup), "latin.ttf + ui.ttc");
    EXPECT_EQ(script_font_labels({{Script::Thai, "/f/thai.ttf"}, {Script::Arabic, "/g/ar.ttf"}}),
              (std::vector<std::pair<Script, std::string>>{{Script::Thai, "thai.ttf"}, {Script::Arabic, "ar.ttf"}}));
    UI_LANGUAGE.store(JAPANESE_ROW);
    EXPECT_EQ(ui_font_label(FontSetup{}), "（見つかりません）");
}

TEST(FontsReport, HeadingsPairingsAndScriptLines) {
    LanguageGuard guard;
    UI_LANGUAGE.store(ENGLISH_ROW);
    const std::string report = fonts_report_text(test::test_fonts(), Script::Latin);
    // rfind with position 0 can only match at the start, so this is a starts-with test; the find
    // checks below accept their text anywhere.
    EXPECT_EQ(report.rfind("Recommended font pairing per theme:\n\n  Keep Light → Sans\n", 0), 0u) << report;
    EXPECT_NE(report.find("  Solarized → Latin first\n  Terminal → Monospace\n\nFonts actually selected for each "
                          "pairing:\n\n  [Sans]\n    UI    : NotoSans-Regular.ttf + NotoSansCJK-Regular.ttc\n"
                          "    Mono    : Hack-Regular.ttf\n    Japanese: NotoSansCJK-Regular.ttc\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("\nFonts for other scripts:\n  Arabic     : NotoSansArabic-Regular.ttf\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("  Devanagari : NotoSansDevanagari-Regular.ttf\n"), std::string::npos);
    UI_LANGUAGE.store(JAPANESE_ROW);
    const std::string ja = fonts_report_text(test::test_fonts(), Script::Japanese);
    EXPECT_EQ(ja.rfind("テーマごとの推奨フォント:\n\n  Keep ライト → ゴシック\n", 0), 0u) << ja;
    EXPECT_NE(ja.find("    等幅  : "), std::string::npos);
    EXPECT_NE(ja.find("    日本語: "), std::string::npos);
}

// ---- interface language with the font check ----------------------------------

struct RecordingInstaller {
    std::vector<std::pair<FontPairing, Script>> calls;
    std::vector<Script> covered;
    // The returned function keeps a pointer to this recorder, so the recorder must outlive it.
    // covered is read when the function is called, so a test may set it at any time before that.
    FontInstaller installer() {
        return [this](FontPairing p, Script s) {
            calls.emplace_back(p, s);
            FontSetup setup;
            setup.covered_scripts = covered;
            // The call has already been recorded, so the size is 1 during the first one. The file
            // name then tells a test which installation supplied the setup it got back.
            setup.ui_font = std::filesystem::path(calls.size() == 1 ? "first-setup.ttf" : "second-setup.ttf");
            return setup;
        };
    }
};

// LANG is fixed to Spanish and names other than these two read as unset, so a result shows whether
// the override or the system setting decided. The tag is captured by value, so the reader can be
// used after this function returns.
EnvReader env_with(std::optional<std::string> override_tag) {
    return [override_tag](const char* name) -> std::optional<std::string> {
        if (std::string_view(name) == "BRINDLE_WICK_LANG") return override_tag;
        if (std::string_view(name) == "LANG") return std::string("es_ES.UTF-8");
        return std::nullopt;
    };
}

TEST(ApplyUiLanguage, UncoveredScriptFallsBackToEnglishWithNotice) {
    LanguageGuard guard;
    Config config;
    config.language = LanguageChoice::fixed(JAPANESE_ROW);
    RecordingInstaller rec;  // covers nothing
    // The recorder reports Japanese as not covered, so a second installation for Latin must
    // follow, and its setup is the one returned. The pairing stays Gothic in both calls; only the
    // script changes.
    auto [setup, notice] = apply_ui_language(config, rec.installer(), env_with(std::nullopt));
    EXPECT_EQ(UI_LANGUAGE.load(), ENGLISH_ROW);
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[0], std::make_pair(FontPairing::Gothic, Script::Japanese));
    EXPECT_EQ(rec.calls[1], std::make_pair(FontPairing::Gothic, Script::Latin));
    EXPECT_EQ(setup.ui_font, std::filesystem::path("second-setup.ttf"));
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(*notice,
              "No font for Japanese was found, so the interface is shown in English. Install one (e.g. Noto Sans CJK "
              "JP) and restart.");
    EXPECT_EQ(config.language, LanguageChoice::fixed(JAPANESE_ROW));  // the choice stays saved

    RecordingInstaller arabic;
    config.language = LanguageChoice::fixed(row_of("ar"));
    // Covering some other script is no help: Arabic is wanted and only Japanese reported, so the
    // fallback and its notice must still come.
    arabic.covered = {Script::Japanese};
    auto [setup2, notice2] = apply_ui_language(config, arabic.installer(), env_with(std::nullopt));
    ASSERT_TRUE(notice2.has_value());
    EXPECT_EQ(*notice2,
              "No font for Arabic was found, so the interface is shown in English. Install one (e.g. Noto Sans "
              "Arabic) and restart.");
}

TEST(ApplyUiLanguage, CoveredOrFontlessScriptsBecomeCurrent) {
    LanguageGuard guard;
    struct Case {
        const char* name;
        LanguageChoice choice;
        std::optional<std::string> override_tag;
        Theme theme;
        FontPairing pairing;
        std::vector<Script> covered;
        const char* expected_code;
        FontPairing expected_pairing;
    };
    // covered is empty for ru, fr, de and es, yet they become current, so these languages are
    // accepted without coverage. In the system rows de_DE.UTF-8 comes down to de, while xx matches
    // no language, so LANG with es_ES.UTF-8 gives es. An explicit LatinFirst wins over the theme,
    // while Auto takes the theme's own pairing, such as Mincho for Paper.
    const Case cases[] = {
        {"Russian never needs a font", LanguageChoice::fixed(row_of("ru")), std::nullopt, Theme::KeepLight,
         FontPairing::Auto, {}, "ru", FontPairing::Gothic},
        {"covered Japanese", LanguageChoice::fixed(JAPANESE_ROW), std::nullopt, Theme::Paper, FontPairing::Auto,
         {Script::Japanese}, "ja", FontPairing::Mincho},
        {"fixed setting ignores the override", LanguageChoice::fixed(row_of("fr")), std::string("de"),
         Theme::Terminal, FontPairing::Auto, {}, "fr", FontPairing::Mono},
        {"system: override decides", LanguageChoice::system(), std::string("de_DE.UTF-8"), Theme::KeepLight,
         FontPairing::LatinFirst, {}, "de", FontPairing::LatinFirst},
        {"system: unknown override, LANG decides", LanguageChoice::system(), std::string("xx"), Theme::Solarized,
         FontPairing::Auto, {}, "es", FontPairing::LatinFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Config config;
        config.language = c.choice;
        config.theme = c.theme;
        config.font_pairing = c.pairing;
        RecordingInstaller rec;
        rec.covered = c.covered;
        auto [setup, notice] = apply_ui_language(config, rec.installer(), env_with(c.override_tag));
        EXPECT_FALSE(notice.has_value());
        EXPECT_EQ(LANGUAGES[UI_LANGUAGE.load()].code, c.expected_code);
        // A single call shows that no fallback took place, and the assert keeps the index below in
        // range.
        ASSERT_EQ(rec.calls.size(), 1u);
        EXPECT_EQ(rec.calls[0].first, c.expected_pairing);
        EXPECT_EQ(setup.ui_font, std::filesystem::path("first-setup.ttf"));
    }
}

TEST(UiRightToLeft, FollowsTheInterfaceScript) {
    LanguageGuard guard;
    UI_LANGUAGE.store(row_of("he"));
    EXPECT_TRUE(ui_is_right_to_left());
    UI_LANGUAGE.store(row_of("ar"));
    EXPECT_TRUE(ui_is_right_to_left());
    UI_LANGUAGE.store(JAPANESE_ROW);
    EXPECT_FALSE(ui_is_right_to_left());
}

}  // namespace
}  // namespace bw
