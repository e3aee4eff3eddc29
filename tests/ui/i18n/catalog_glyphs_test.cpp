// Every interface text of every translated language, in the form the screens
// show it (shaped for the complex scripts), against the fonts the program
// installs for that language: each text must shape completely (a segment
// the shaping font can't take falls back to unjoined letters) and every
// character must have a glyph in some font of the interface family. This
// covers texts no screen test happens to open (errors, the assistant's
// messages, dialogs).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fonts/install/apply_ui_language.h"
#include "fonts/install/font_bank.h"
#include "i18n/catalog.h"
#include "i18n/languages.h"
#include "language_screens_fixture.h"
#include "shape/shaping.h"
#include "support/ui_harness.h"
#include "i18n/unicode.h"

namespace bw::test {
namespace {

std::vector<std::uint8_t> translated_rows() {
    std::vector<std::uint8_t> rows;
    for (std::uint8_t row = 0; row < LANGUAGE_COUNT; ++row)
        if (!catalog_text(row).empty()) rows.push_back(row);
    return rows;
}

std::string code_point(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

class CatalogGlyphs : public ::testing::TestWithParam<std::uint8_t> {
protected:
    void TearDown() override { destroy_font_bank(ui.context()); }
    UiHarness ui{HarnessOptions{.own_atlas = true}};
};

TEST_P(CatalogGlyphs, EveryTextShapesAndHasAGlyph) {
    const std::uint8_t row = GetParam();
    Config config;
    config.language = LanguageChoice::fixed(row);
    apply_ui_language(ui.context(), config);
    ASSERT_EQ(ui_language_row(), row) << "no font for " << LANGUAGES[row].english;
    FontBank& bank = font_bank(ui.context());
    bank.update(1.0);  // bakes the catalog's characters, learns which no font has

    const bool rtl = is_rtl_script(LANGUAGES[row].script);
    int faults = 0;
    for (const auto& [key, value] : catalog_map(row)) {
        const std::string shown = needs_shaping(value) ? shape_text(value, rtl) : std::string(value);
        if (needs_shaping(shown)) {
            ADD_FAILURE() << LANGUAGES[row].english << " \"" << key << "\": left partly unshaped: " << value;
            ++faults;
        }
        std::string missing;
        for (std::size_t pos = 0; pos < shown.size();) {
            const char32_t c = text::decode_next(shown, pos);
            if (c != U'\n' && bank.known_absent(FontFamily::Proportional, c)) missing += " " + code_point(c);
        }
        if (!missing.empty()) {
            ADD_FAILURE() << LANGUAGES[row].english << " \"" << key << "\": no glyph for" << missing << " in " << value;
            ++faults;
        }
        if (faults >= 10) break;  // the rest would say the same
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, CatalogGlyphs, ::testing::ValuesIn(translated_rows()),
                         [](const ::testing::TestParamInfo<std::uint8_t>& info) { return test_name_of(info.param); });

}  // namespace
}  // namespace bw::test
