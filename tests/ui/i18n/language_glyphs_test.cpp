// The interface switched to one language of each script, drawn headless
// through the real frame (App::update) with the fonts the program installs:
// the card grid, a note open in split view and the Settings window. Once the
// font bank has baked what the screens asked for, no character may be drawn
// with the missing-glyph box.
//
// How a missing glyph is seen: ImGui draws a character its font lacks with
// the font's fallback glyph. After every atlas build the test points each
// font's fallback at a glyph of its own with impossible texture coordinates,
// so every such character leaves vertices the test can find in the frame's
// draw data, with their place on screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/note_lifecycle.h"
#include "fonts/install/apply_ui_language.h"
#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "language_screens_fixture.h"
#include "translated_app_fixture.h"
#include "support/missing_glyphs.h"
#include "support/ui_harness.h"
#include "theme/apply_theme.h"

namespace bw::test {
namespace {

// Where the last frame drew a marker glyph (one entry per glyph), with the
// labels of the widgets there, to tell which text it was.
std::vector<std::string> missing_glyphs(const UiHarness& ui) {
    std::vector<std::string> out;
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data) return {"no draw data"};
    for (const ImDrawList* list : data->CmdLists) {
        for (int i = 0; i + 3 < list->VtxBuffer.Size; ++i) {
            const ImDrawVert& v = list->VtxBuffer[i];
            if (!is_missing_glyph_vertex(v)) continue;
            std::string where = "glyph at (" + std::to_string(int(v.pos.x)) + "," + std::to_string(int(v.pos.y)) + ")";
            for (const ItemRecord& item : ui.items())
                if (v.pos.x >= item.rect.min.x && v.pos.x <= item.rect.max.x && v.pos.y >= item.rect.min.y &&
                    v.pos.y <= item.rect.max.y)
                    where += " in \"" + item.label + "\"";
            for (const DrawnText& t : ui.drawn_texts())
                if (t.pos.y <= v.pos.y && v.pos.y <= t.pos.y + 40 && t.pos.x <= v.pos.x) where += " near \"" + t.text + "\"";
            out.push_back(where);
            i += 3;  // the rest of this glyph's quad
        }
    }
    return out;
}

class LanguageGlyphs : public TranslatedApp, public ::testing::WithParamInterface<std::uint8_t> {
protected:
    std::uint8_t row() const override { return GetParam(); }
    void SetUp() override {
        marker = missing_glyph_marker();
        after_rebuild = [this] { point_fallbacks_at(ImGui::GetIO().Fonts, marker); };
        TranslatedApp::SetUp();
    }

    // Where the settled screen drew the missing-glyph box.
    std::vector<std::string> settle_and_find_missing(const char* screen) {
        settle(screen);
        return missing_glyphs(ui);
    }
    void expect_every_glyph(const char* screen) {
        const std::vector<std::string> missing = settle_and_find_missing(screen);
        EXPECT_TRUE(missing.empty()) << screen << " in " << LANGUAGES[row()].english << ": " << missing.size()
                                     << " characters drawn without a glyph, first: " << missing.front();
    }

    ImFontGlyph marker{};
};

TEST_P(LanguageGlyphs, GridNoteAndSettingsDrawEveryCharacter) {
    expect_every_glyph("the card grid");

    const auto note = find_note_index(*app, fx.workspace() / OPENED_NOTE);
    ASSERT_TRUE(note.has_value());
    ASSERT_TRUE(open_note(*app, app->notes[*note], Pane::Split));
    expect_every_glyph("the note in split view");

    app->dialog = dlg::Settings{};
    expect_every_glyph("the Settings window");
    EXPECT_EQ(app->dialog, Dialog(dlg::Settings{}));
}

// The probe itself: a note title with a character no font has (a private-use
// code point) must be reported once the bank has given up on it.
class MissingGlyphProbe : public LanguageGlyphs {
protected:
    std::uint8_t row() const override { return ENGLISH_ROW; }
};

TEST_F(MissingGlyphProbe, SeesACharacterNoFontHas) {
    write_file(fx.workspace() / "odd.md", "---\ntitle: Odd \xF4\x8F\xBF\xBD mark\n---\nbody\n");
    start_app();
    const std::vector<std::string> missing = settle_and_find_missing("the card grid");
    ASSERT_FALSE(missing.empty());
    EXPECT_NE(missing.front().find("Odd"), std::string::npos) << missing.front();
}

INSTANTIATE_TEST_SUITE_P(Scripts, LanguageGlyphs, ::testing::ValuesIn(one_language_per_script()),
                         [](const ::testing::TestParamInfo<std::uint8_t>& info) { return test_name_of(info.param); });

}  // namespace
}  // namespace bw::test
