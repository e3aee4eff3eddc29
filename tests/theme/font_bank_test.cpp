// The fonts inside a headless ImGui context: every size tier draws the
// interface icons and each script, missing characters are loaded at the next
// rebuild, and characters no font has never cause another one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <cstdio>

#include "font_fixture.h"
#include "fonts/icons/icon_codes.h"
#include "fonts/install/font_bank.h"
#include "fonts/install/font_install.h"
#include "i18n/languages.h"
#include "i18n/unicode.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "misc/cpp/imgui_stdlib.h"
#include "fonts/script_fonts.h"
#include "shape/shaping.h"
#include "support/ui_harness.h"
#include "theme/apply_theme.h"
#include "theme/theme_text.h"

namespace bw {
namespace {

struct ScriptSample {
    Script script;
    const char* text;
};
// Samples of every script; the complex ones are drawn in their shaped form.
const ScriptSample SAMPLES[] = {
    {Script::Latin, "Ağıt Ærø"},        {Script::Cyrillic, "Сохранить"},  {Script::Greek, "Αποθήκευση"},
    {Script::Arabic, "حفظ الملاحظة"},    {Script::Hebrew, "שמירת פתק"},    {Script::Devanagari, "क्षमा हिन्दी"},
    {Script::Bengali, "বাংলা লিপি"},      {Script::Tamil, "தமிழ் எழுத்து"}, {Script::Telugu, "తెలుగు లిపి"},
    {Script::Thai, "ภาษาไทย น้ำ"},      {Script::Myanmar, "မြန်မာစာ"},     {Script::Ethiopic, "ሰላም ዓለም"},
    {Script::Japanese, "日本語のメモ"}, {Script::HanSimplified, "简体中文"}, {Script::HanTraditional, "繁體中文"},
    {Script::Hangul, "한국어 메모"},
};

std::string drawn_form(const ScriptSample& s) {
    return needs_shaping(s.text) ? shape_text(s.text, is_rtl_script(s.script)) : std::string(s.text);
}

std::vector<char32_t> code_points(std::string_view text) {
    std::vector<char32_t> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = text::decode_next(text, pos);
        if (c != U' ') out.push_back(c);
    }
    return out;
}

// One of the registered shaping faces' private-use glyph characters.
bool shaped_glyph(char32_t c) {
    ShapeFacesReader reader;
    return std::any_of(reader.faces().begin(), reader.faces().end(), [&](const ShapeFace& f) { return f.owns(c); });
}

class FontBankTest : public ::testing::Test {
protected:
    FontBankTest() : ui(options()) {
        apply_theme(ui.context(), Theme::KeepLight, 15.0f);
        bank().set_rebuild_interval(0.5);
        install_fonts(ui.context(), FontPairing::Gothic, Script::Japanese, test::test_fonts());
    }
    ~FontBankTest() override { destroy_font_bank(ui.context()); }

    static test::HarnessOptions options() {
        test::HarnessOptions o;
        o.own_atlas = true;
        return o;
    }
    FontBank& bank() { return font_bank(ui.context()); }
    // One frame with the bank updated before it at `now`; true when it rebuilt.
    bool frame_at(double now, std::function<void()> draw = [] {}) {
        bool rebuilt = false;
        ui.set_before_frame([&] { rebuilt = bank().update(now); });
        ui.frame([&] {
            ImGui::Begin("fonts");
            draw();
            ImGui::End();
        });
        return rebuilt;
    }

    test::UiHarness ui;
};

TEST_F(FontBankTest, IconsAndEveryScriptHaveRealGlyphsAtEveryTier) {
    for (const ScriptSample& s : SAMPLES) bank().want_text(FontFamily::Proportional, drawn_form(s));
    ASSERT_TRUE(frame_at(0.0));
    const std::vector<float> tiers = bank().tier_sizes(FontFamily::Proportional);
    ASSERT_EQ(tiers, (std::vector<float>{13.0f, 15.0f, 21.0f}));
    for (float size : tiers) {
        SCOPED_TRACE(size);
        ImFont* font = bank().font_for(FontFamily::Proportional, size).font;
        ASSERT_NE(font, nullptr);
        // ImGui's lookup tables reach the highest code point baked: shaped
        // glyphs kept out of planes 15 and 16 and the icons drawn from their
        // stand-ins keep them below U+FFFF (8 bytes a code point).
        EXPECT_LT(font->IndexLookup.Size, 0x10000) << "lookup tables up to U+" << std::hex << font->IndexLookup.Size;
        for (char32_t c : interface_icon_code_points())
            EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(icon_display_code(c))), nullptr)
                << std::hex << unsigned(c);
        for (const ScriptSample& s : SAMPLES) {
            const std::string drawn = drawn_form(s);
            if (s.script >= Script::Arabic && s.script <= Script::Myanmar) {
                // Shaped into the private-use glyphs of the script's font.
                ASSERT_TRUE(shaped_glyph(code_points(drawn).front())) << script_name(s.script);
            }
            for (char32_t c : code_points(drawn))
                EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
                    << script_name(s.script) << " U+" << std::hex << unsigned(c);
        }
    }
    // The monospace family draws the icons too.
    ImFont* mono = bank().text_style(TextStyle::Monospace).font;
    for (char32_t c : interface_icon_code_points())
        EXPECT_NE(mono->FindGlyphNoFallback(static_cast<ImWchar>(icon_display_code(c))), nullptr)
            << std::hex << unsigned(c);
    EXPECT_LT(mono->IndexLookup.Size, 0x10000) << "lookup tables up to U+" << std::hex << mono->IndexLookup.Size;
}

TEST_F(FontBankTest, TextWithIconsIsMeasuredAndDrawnWithTheIconGlyphs) {
    // Texts keep the real icon characters; they reach the font at the
    // stand-ins, through ImGui's widgets and the program's own drawing alike.
    ASSERT_TRUE(frame_at(0.0));
    for (TextStyle style : {TextStyle::Body, TextStyle::Monospace}) {
        SCOPED_TRACE(static_cast<int>(style));
        const FontRef ref = bank().text_style(style);
        for (char32_t icon : astral_icons()) {
            const ImFontGlyph* glyph = ref.font->FindGlyphNoFallback(static_cast<ImWchar>(icon_display_code(icon)));
            ASSERT_NE(glyph, nullptr) << std::hex << unsigned(icon);
            ASSERT_NE(glyph, ref.font->FallbackGlyph);
            std::string text;
            text::append_utf8(text, icon);
            const float scale = ref.size / ref.font->FontSize;
            // Measured as the icon, not as the fallback glyph.
            EXPECT_FLOAT_EQ(ref.font->CalcTextSizeA(ref.size, FLT_MAX, 0.0f, text.c_str()).x, glyph->AdvanceX * scale);
            // Drawn with the icon's place in the atlas.
            ImDrawList list(ImGui::GetDrawListSharedData());
            list._ResetForNewFrame();
            list.PushClipRectFullScreen();
            list.PushTextureID(ImGui::GetIO().Fonts->TexID);
            list.AddText(ref.font, ref.size, ImVec2(0, 0), IM_COL32_WHITE, text.c_str());
            ASSERT_EQ(list.VtxBuffer.Size, 4) << std::hex << unsigned(icon);
            EXPECT_FLOAT_EQ(list.VtxBuffer[0].uv.x, glyph->U0);
            EXPECT_FLOAT_EQ(list.VtxBuffer[0].uv.y, glyph->V0);
        }
    }
    // Where measuring stops inside a text with icons is a place in that text.
    const FontRef body = bank().text_style(TextStyle::Body);
    const std::string text = "📌📌📌 pinned";
    const char* stop = nullptr;
    const float two = body.font->CalcTextSizeA(body.size, FLT_MAX, 0.0f, "📌📌").x;
    body.font->CalcTextSizeA(body.size, two + 0.5f, 0.0f, text.data(), text.data() + text.size(), &stop);
    EXPECT_EQ(stop, text.data() + 8);
}

TEST_F(FontBankTest, TextBeingEditedIsDrawnWhereTheFieldPutsItsCaret) {
    // ImGui's text field places its caret, selection and clicks by each
    // character's advance in the font's lookup table, not through the text
    // measuring that sees icons at their stand-ins: the text it edits must be
    // drawn with those same widths, or the caret lands inside an icon.
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {{"plain", "ab"}, {"icon", "a📌b"}, {"two icons", "📁📌b"}, {"C1 control", "a\xC2\x85" "b"}};
    ASSERT_TRUE(frame_at(0.0));
    ui.set_before_frame([this] { bank().update(0.0); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string value = c.text;
        float caret_x = -1, drawn_end_x = -1;
        ImGuiID id = 0;
        auto draw = [&](bool focus) {
            if (focus) ImGui::SetKeyboardFocusHere();
            ImGui::SetNextItemWidth(400);
            ImGui::InputText("###bw-edited", &value);
            id = ImGui::GetItemID();
            // The caret: where ImGui tells the input method it is.
            caret_x = GImGui->PlatformImeData.InputPos.x + 1.0f;
            // Where the drawn text ends: after the last glyph, a 'b'.
            ImFont* font = ImGui::GetFont();
            const float scale = ImGui::GetFontSize() / font->FontSize;
            const ImFontGlyph* b = font->FindGlyph('b');
            const ImDrawList* list = ImGui::GetWindowDrawList();
            drawn_end_x = -1;
            for (int i = list->VtxBuffer.Size - 4; i >= 0; --i)
                if (list->VtxBuffer[i].uv.x == b->U0 && list->VtxBuffer[i].uv.y == b->V0) {
                    drawn_end_x = list->VtxBuffer[i].pos.x - b->X0 * scale + b->AdvanceX * scale;
                    break;
                }
        };
        bool focus = true;
        ui.frame([&] {
            ImGui::SetNextWindowSize(ImVec2(600, 200));
            ImGui::Begin("fonts");
            draw(std::exchange(focus, false));
            ImGui::End();
        });
        ui.press(ImGuiKey_End);
        ui.frame();
        ASSERT_EQ(GImGui->ActiveId, id) << "the field is not being edited";
        ASSERT_GE(drawn_end_x, 0.0f) << "the text was not drawn";
        EXPECT_NEAR(caret_x, drawn_end_x, 1.0f);
        ui.press(ImGuiKey_Escape);
        ui.frame([] {});  // drops the UI above, which refers to this case's text
    }
}

TEST_F(FontBankTest, EveryTierDrawsFromOneSharedCopyOfEachFontFile) {
    // Copies made per tier and family were most of the program's memory:
    // with a CJK collection of 20 MB in both families, hundreds of MB.
    ASSERT_TRUE(frame_at(0.0));
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    auto sources_of = [&](const ImFont* font) {
        std::vector<const void*> data;
        for (const ImFontConfig& cfg : atlas->ConfigData)
            if (cfg.DstFont == font) data.push_back(cfg.FontData);
        return data;
    };
    for (const ImFontConfig& cfg : atlas->ConfigData)
        EXPECT_FALSE(cfg.FontDataOwnedByAtlas) << cfg.Name << ": the atlas would free bytes the bank shares";
    const std::vector<const void*> body = sources_of(bank().text_style(TextStyle::Body).font);
    ASSERT_GT(body.size(), 3u);
    for (TextStyle style : {TextStyle::Heading, TextStyle::Small})
        EXPECT_EQ(sources_of(bank().text_style(style).font), body) << "a tier draws from its own copies";
    // The other family shares them too: its CJK font is the proportional one's.
    const std::vector<const void*> mono = sources_of(bank().text_style(TextStyle::Monospace).font);
    const std::size_t shared = std::count_if(mono.begin(), mono.end(), [&](const void* d) {
        return std::find(body.begin(), body.end(), d) != body.end();
    });
    EXPECT_GE(shared, mono.size() - 1) << "only the monospace font itself is the monospace family's own";

    // A rebuild for a missing character draws from the same bytes again.
    const std::string text = "憂鬱";
    frame_at(0.1, [&] {
        bank().want_text(ImGui::GetFont(), text);
        ImGui::TextUnformatted(text.c_str());
    });
    ASSERT_TRUE(frame_at(1.0));
    EXPECT_EQ(sources_of(bank().text_style(TextStyle::Body).font), body);
}

TEST_F(FontBankTest, ShapedLanguageNamesAreBakedOnlyWhereTheyAreDrawn) {
    // Shaped glyphs that land in planes 15 and 16 make a font's lookup
    // tables reach that far, 8 MB a tier. The language picker draws the
    // names in the interface's body text.
    ASSERT_TRUE(frame_at(0.0));
    const Language& arabic = LANGUAGES[*language_row_by_code("ar")];
    const std::string name = shape_text(arabic.native, true);
    ASSERT_TRUE(shaped_glyph(code_points(name).front()));
    ImFont* body = bank().text_style(TextStyle::Body).font;
    for (char32_t c : code_points(name)) EXPECT_NE(body->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr);
    for (TextStyle style : {TextStyle::Heading, TextStyle::Small, TextStyle::Monospace}) {
        const ImFont* font = bank().text_style(style).font;
        EXPECT_LT(static_cast<char32_t>(font->IndexLookup.Size), PUA_PLANE15_START)
            << "style " << static_cast<int>(style) << " carries lookup tables up to the private-use planes";
    }
    // Drawn in another style, the name is baked there at the next rebuild.
    auto draw_small = [&] {
        FontScope small(TextStyle::Small);
        bank().want_text(ImGui::GetFont(), name);
        ImGui::TextUnformatted(name.c_str());
    };
    frame_at(0.1, draw_small);
    ASSERT_TRUE(frame_at(1.0, draw_small));
    ImFont* small = bank().text_style(TextStyle::Small).font;
    for (char32_t c : code_points(name)) EXPECT_NE(small->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr);

    // A size of a screen's own (the picker lists the names at one) has them
    // from its first bake, so the list never shows them missing.
    auto draw_own_size = [&] {
        FontScope own(FontFamily::Proportional, 13.5f);
        ImGui::TextUnformatted("list");
    };
    frame_at(2.0, draw_own_size);
    ASSERT_TRUE(frame_at(3.0, draw_own_size));
    const std::vector<float> tiers = bank().tier_sizes(FontFamily::Proportional);
    ASSERT_NE(std::find(tiers.begin(), tiers.end(), 13.5f), tiers.end());
    ImFont* own = bank().font_for(FontFamily::Proportional, 13.5f).font;
    for (char32_t c : code_points(name)) EXPECT_NE(own->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr);
}

TEST_F(FontBankTest, TextWantedAheadIsBakedShapedAtTheNextUpdate) {
    // A note just opened: its complex scripts are drawn as shaped glyphs,
    // which must be there in the first frame that draws it, not half a
    // second later.
    ASSERT_TRUE(frame_at(0.0));
    const std::string note = "Thai: ภาษาไทย น้ำ\nTamil: தமிழ் எழுத்து\nMyanmar: မြန်မာစာ\n";
    bank().want_ahead(FontFamily::Proportional, note);
    ASSERT_EQ(bank().rebuild_due_in(0.1), 0.0);
    ASSERT_TRUE(frame_at(0.1)) << "waited for the rebuild interval";
    ImFont* body = bank().text_style(TextStyle::Body).font;
    for (char32_t c : code_points(shape_text(note, false)))
        if (c != U'\n') EXPECT_NE(body->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr) << std::hex << unsigned(c);
    // Wanted again, nothing new: no rebuild.
    bank().want_ahead(FontFamily::Proportional, note);
    EXPECT_FALSE(bank().rebuild_due_in(0.2).has_value());
    EXPECT_FALSE(frame_at(0.2));
}

TEST_F(FontBankTest, CharactersWantedAheadRightAfterARebuildAreBakedAtOnce) {
    // A note opened just after another one rebuilt the atlas: its own
    // characters, not only its shaped glyphs, are there in its first frame.
    ASSERT_TRUE(frame_at(0.0));
    const std::string note = "日記: 鬱蒼とした森の龍 Ωμέγα";
    ImFont* body = bank().text_style(TextStyle::Body).font;
    ASSERT_EQ(body->FindGlyphNoFallback(static_cast<ImWchar>(U'鬱')), nullptr) << "baked before it was wanted";
    bank().want_ahead(FontFamily::Proportional, note);
    ASSERT_EQ(bank().rebuild_due_in(0.05), 0.0);
    ASSERT_TRUE(frame_at(0.05)) << "waited for the rebuild interval";
    body = bank().text_style(TextStyle::Body).font;
    for (char32_t c : code_points(note))
        if (!bank().known_absent(FontFamily::Proportional, c))
            EXPECT_NE(body->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr) << std::hex << unsigned(c);
    EXPECT_NE(body->FindGlyphNoFallback(static_cast<ImWchar>(U'鬱')), nullptr);
}

TEST_F(FontBankTest, ShapedGlyphsComeFromTheirScriptFontNotFromAnEarlierFont) {
    // The embedded fonts map private-use characters of their own: DejaVu
    // Sans U+EF00–U+EF19, U+F000–U+F003, U+F400–U+F441, Symbola a few in
    // plane 15. They fall where the shaped glyphs of the script fonts lie.
    const std::string shaped = shape_text("بالعالم، ٣ தமிழ் எழுத்து తెలుగు లిపి ภาษาไทย น้ำ", false);
    bank().want_text(FontFamily::Proportional, shaped);
    ASSERT_TRUE(frame_at(0.0));
    const float size = 15.0f;
    ImFont* font = bank().font_for(FontFamily::Proportional, size).font;
    ASSERT_NE(font, nullptr);
    ShapeFacesReader reader;
    int checked = 0;
    for (char32_t c : code_points(shaped)) {
        const ShapeFace* owner = nullptr;
        for (const ShapeFace& f : reader.faces())
            if (f.owns(c)) owner = &f;
        ASSERT_NE(owner, nullptr) << std::hex << unsigned(c);
        const ImFontGlyph* glyph = font->FindGlyphNoFallback(static_cast<ImWchar>(c));
        ASSERT_NE(glyph, nullptr) << std::hex << unsigned(c);
        // The script font's own advance for the glyph, in pixels of the tier.
        int x_scale = 0, y_scale = 0;
        hb_font_get_scale(owner->font, &x_scale, &y_scale);
        const float expected = static_cast<float>(hb_font_get_glyph_h_advance(owner->font, c - owner->pua_base)) /
                               static_cast<float>(x_scale) * size;
        EXPECT_NEAR(glyph->AdvanceX, expected, 1.5f) << "U+" << std::hex << unsigned(c);
        ++checked;
    }
    EXPECT_GT(checked, 3);
}

// A Japanese interface in a context of its own, with the Gothic pairing.
class JapaneseInterface : public ::testing::Test {
protected:
    JapaneseInterface() : saved_(UI_LANGUAGE.load()), ui(options()) {
        UI_LANGUAGE.store(JAPANESE_ROW);
        apply_theme(ui.context(), Theme::KeepLight, 15.0f);
        install_fonts(ui.context(), FontPairing::Gothic, Script::Japanese, test::test_fonts());
    }
    ~JapaneseInterface() override {
        destroy_font_bank(ui.context());
        UI_LANGUAGE.store(saved_);
    }
    static test::HarnessOptions options() {
        test::HarnessOptions o;
        o.own_atlas = true;
        return o;
    }

private:
    std::uint8_t saved_;

protected:
    test::UiHarness ui;
};

TEST_F(JapaneseInterface, InterfaceTextsNeedNoMissFirst) {
    // ImGui's own widgets can't report a character they lack, so a Japanese
    // interface holds the characters of the Japanese texts from the start.
    ASSERT_TRUE(font_bank(ui.context()).update(0.0));
    for (TextStyle style : {TextStyle::Small, TextStyle::Body, TextStyle::Heading}) {
        ImFont* font = font_bank(ui.context()).text_style(style).font;
        for (int t = 0; t < 6; ++t)
            for (std::string_view text : {theme_description(static_cast<Theme>(t)), theme_name(static_cast<Theme>(t))})
                for (char32_t c : code_points(text))
                    EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr) << std::hex << unsigned(c);
    }
}

TEST_F(FontBankTest, MissingCharacterDrawsAfterTheNextRebuild) {
    ASSERT_TRUE(frame_at(0.0));
    const std::string text = "憂鬱な薔薇";
    auto draw = [&] {
        bank().want_text(ImGui::GetFont(), text);
        ImGui::TextUnformatted(text.c_str());
    };
    EXPECT_EQ(bank().rebuild_due_in(0.05), std::nullopt);
    EXPECT_FALSE(frame_at(0.1, draw));  // the miss is recorded in this frame
    EXPECT_EQ(ImGui::GetIO().FontDefault->FindGlyphNoFallback(U'鬱'), nullptr);
    // The loop is told when to come back, so the text appears even if no
    // input brings another frame.
    ASSERT_TRUE(bank().rebuild_due_in(0.1).has_value());
    EXPECT_NEAR(*bank().rebuild_due_in(0.1), 0.4, 1e-9);
    EXPECT_FALSE(frame_at(0.2, draw));  // throttled: the last rebuild is too recent
    EXPECT_EQ(bank().rebuild_due_in(0.7), 0.0);
    EXPECT_TRUE(frame_at(0.6, draw));
    ImFont* body = bank().text_style(TextStyle::Body).font;
    for (char32_t c : code_points(text)) EXPECT_NE(body->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr);
    // Steady frames draw the same text without rebuilding.
    const int rebuilds = bank().rebuild_count();
    for (double t = 1.0; t < 3.0; t += 0.25) EXPECT_FALSE(frame_at(t, draw));
    EXPECT_EQ(bank().rebuild_count(), rebuilds);
    EXPECT_EQ(bank().rebuild_due_in(3.0), std::nullopt);
}

TEST_F(FontBankTest, CharacterNoFontHasCausesNoFurtherRebuild) {
    ASSERT_TRUE(frame_at(0.0));
    // U+0378 is unassigned; U+10FFFD lies past every private-use block in use.
    const std::string text = "a\u0378b\U0010FFFD";
    auto draw = [&] { bank().want_text(ImGui::GetFont(), text); };
    frame_at(0.1, draw);
    EXPECT_TRUE(frame_at(1.0, draw));  // one rebuild finds out nobody has them
    EXPECT_TRUE(bank().known_absent(FontFamily::Proportional, 0x378));
    const int rebuilds = bank().rebuild_count();
    for (double t = 2.0; t < 6.0; t += 0.5) EXPECT_FALSE(frame_at(t, draw));
    EXPECT_EQ(bank().rebuild_count(), rebuilds);
    EXPECT_EQ(bank().rebuild_due_in(6.0), std::nullopt);  // no wake-up asked for either
}

// Text a screen asks for ahead (a note's text, each letter as it is typed)
// whose characters every tier already has costs no rebuild; a character the
// tiers lack still gets one.
TEST_F(FontBankTest, WantedTextTheTiersAlreadyHaveCausesNoRebuild) {
    ASSERT_TRUE(frame_at(0.0));
    const int rebuilds = bank().rebuild_count();
    double t = 1.0;
    for (std::string_view typed : {"h", "a", "r", "harbor lights, café", "Straße"}) {
        for (FontFamily family : {FontFamily::Proportional, FontFamily::Monospace}) bank().want_text(family, typed);
        EXPECT_EQ(bank().rebuild_due_in(t), std::nullopt) << typed;
        EXPECT_FALSE(frame_at(t)) << typed;
        t += 1.0;
    }
    EXPECT_EQ(bank().rebuild_count(), rebuilds);
    bank().want_text(FontFamily::Proportional, "鬱");
    EXPECT_TRUE(frame_at(t + 1.0));
}

TEST_F(FontBankTest, NewSizeIsBakedAndTextStyleChangeRebuilds) {
    ASSERT_TRUE(frame_at(0.0));
    FontRef scaled;
    EXPECT_FALSE(frame_at(0.1, [&] { scaled = bank().font_for(FontFamily::Proportional, 40.0f); }));
    // Until it is baked, 40 is drawn from the largest tier, scaled up.
    EXPECT_FLOAT_EQ(scaled.size / scaled.font->FontSize, 40.0f / 21.0f);
    EXPECT_TRUE(frame_at(1.0, [&] { bank().font_for(FontFamily::Proportional, 40.0f); }));
    FontRef exact = bank().font_for(FontFamily::Proportional, 40.0f);
    EXPECT_FLOAT_EQ(exact.size, exact.font->FontSize);
    // Sizes are em sizes: a full-width kana is one em (40 px) wide, although
    // ImGui's builder sizes faces by ascender − descender (1.448 em for
    // Noto Sans CJK, which would give 28 px).
    EXPECT_NEAR(exact.font->GetCharAdvance(U'あ'), 40.0f, 1.0f);

    apply_theme(ui.context(), Theme::KeepLight, 18.0f);
    EXPECT_TRUE(frame_at(1.1));  // style sizes changed: rebuilt at once
    EXPECT_EQ(bank().tier_sizes(FontFamily::Monospace), (std::vector<float>{17.5f}));
    EXPECT_FLOAT_EQ(ImGui::GetIO().FontDefault->FontSize, bank().text_style(TextStyle::Body).size);
}

TEST_F(FontBankTest, SizeCrowdedOutOfTheTiersCausesNoRebuildEveryFrame) {
    // A frame asking for a large size first and then for more small sizes
    // than the tiers hold: the large one never fits, and the bank must not
    // bake the same tiers again at every later frame.
    ASSERT_TRUE(frame_at(0.0));
    auto sizes = [&] {
        bank().font_for(FontFamily::Proportional, 40.0f);
        for (float s = 9.0f; s < 15.0f; s += 0.5f) bank().font_for(FontFamily::Proportional, s);
    };
    frame_at(1.0, sizes);
    frame_at(2.0, sizes);
    const int rebuilds = bank().rebuild_count();
    for (double t = 3.0; t < 6.0; t += 1.0) EXPECT_FALSE(frame_at(t, sizes)) << "rebuilt again at " << t;
    EXPECT_EQ(bank().rebuild_count(), rebuilds);
    EXPECT_FALSE(bank().rebuild_wanted());
}

// A screen drawing more sizes than the tiers hold: a size shown for the
// first time later (a small mark beside a title once the note is edited)
// must not take the tier of a size still drawn, which would build the atlas
// again and change how all text at that size measures.
TEST_F(FontBankTest, SizeStillDrawnKeepsItsTierWhenAnotherIsAskedForLater) {
    ASSERT_TRUE(frame_at(0.0));  // the text styles: 13, 15, 21
    std::vector<float> drawn = {11.0f, 12.0f, 14.0f, 16.0f, 17.0f};
    auto sizes = [&] {
        for (float s : drawn) bank().font_for(FontFamily::Proportional, s);
    };
    frame_at(1.0, sizes);
    EXPECT_TRUE(frame_at(2.0, sizes));
    const std::vector<float> full = {11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f, 17.0f, 21.0f};
    ASSERT_EQ(bank().tier_sizes(FontFamily::Proportional), full);
    const int rebuilds = bank().rebuild_count();
    const int metrics = bank().metrics_generation();

    drawn.push_back(10.0f);  // smaller than every tier: it would have come first
    for (double t = 3.0; t < 6.0; t += 1.0) EXPECT_FALSE(frame_at(t, sizes)) << "rebuilt at " << t;
    EXPECT_EQ(bank().rebuild_count(), rebuilds);
    EXPECT_EQ(bank().metrics_generation(), metrics);
    EXPECT_EQ(bank().tier_sizes(FontFamily::Proportional), full);
    EXPECT_EQ(bank().rebuild_due_in(6.0), std::nullopt);
    // Until then it is drawn from the next larger tier.
    const FontRef ten = bank().font_for(FontFamily::Proportional, 10.0f);
    EXPECT_FLOAT_EQ(ten.size / ten.font->FontSize, 10.0f / 11.0f);
}

// What a layout measured with a tier: its line height and the advance of
// every glyph it has.
struct TierMeasure {
    float font_size = 0, ascent = 0, descent = 0;
    std::map<ImWchar, float> advances;
    bool operator==(const TierMeasure&) const = default;
};

std::map<float, TierMeasure> measures(FontBank& bank) {
    std::map<float, TierMeasure> out;
    for (FontFamily family : {FontFamily::Proportional, FontFamily::Monospace})
        for (float size : bank.tier_sizes(family)) {
            const ImFont* font = bank.font_for(family, size).font;
            TierMeasure& m = out[size + (family == FontFamily::Monospace ? 1000.0f : 0.0f)];
            m.font_size = font->FontSize;
            m.ascent = font->Ascent;
            m.descent = font->Descent;
            for (const ImFontGlyph& g : font->Glyphs) m.advances[static_cast<ImWchar>(g.Codepoint)] = g.AdvanceX;
        }
    return out;
}

// Layouts kept across frames (the viewer's block heights) are measured again
// only when the bank says text may measure differently. A rebuild that only
// adds characters to the same tiers keeps every glyph's advance and every
// tier's line height, with the real fonts of every script: it keeps the
// generation. Other tiers, another scale or other fonts change it.
TEST_F(FontBankTest, OnlyARebuildThatChangesHowTextMeasuresChangesTheMetricsGeneration) {
    struct Case {
        const char* name;
        std::function<void(FontBank&)> change;
        bool same_metrics;
    };
    const Case cases[] = {
        {"a new CJK character", [](FontBank& b) { b.want_text(FontFamily::Proportional, "鬱"); }, true},
        {"new characters of several scripts in both families",
         [](FontBank& b) {
             for (FontFamily f : {FontFamily::Proportional, FontFamily::Monospace})
                 b.want_text(f, "ᚠᚢᚦ Ꮳ ሰላም 한국어 ∮ ⌘ " + shape_text("ภาษาไทย", false));
         },
         true},
        {"a new size", [](FontBank& b) { b.font_for(FontFamily::Proportional, 40.0f); }, false},
        {"another content scale", [](FontBank& b) { b.set_content_scale(2.0f); }, false},
        {"the fonts installed again",
         [this](FontBank&) { install_fonts(ui.context(), FontPairing::Gothic, Script::Japanese, test::test_fonts()); },
         false},
    };
    double t = 100.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bank().set_content_scale(1.0f);
        frame_at(t += 1.0);
        ASSERT_FALSE(frame_at(t += 1.0));
        const int generation = bank().metrics_generation();
        const std::map<float, TierMeasure> before = measures(bank());
        frame_at(t += 1.0, [&] { c.change(bank()); });
        ASSERT_TRUE(frame_at(t += 1.0)) << "nothing was built";
        EXPECT_EQ(bank().metrics_generation() == generation, c.same_metrics);
        if (!c.same_metrics) continue;
        const std::map<float, TierMeasure> after = measures(bank());
        ASSERT_EQ(after.size(), before.size());
        std::size_t glyphs_before = 0, glyphs_after = 0;
        for (const auto& [tier, was] : before) {
            SCOPED_TRACE(tier);
            const TierMeasure& now = after.at(tier);
            EXPECT_EQ(now.font_size, was.font_size);
            EXPECT_EQ(now.ascent, was.ascent);
            EXPECT_EQ(now.descent, was.descent);
            glyphs_before += was.advances.size();
            glyphs_after += now.advances.size();
            for (const auto& [c, advance] : was.advances) EXPECT_EQ(now.advances.at(c), advance) << "U+" << std::hex << c;
        }
        EXPECT_GT(glyphs_after, glyphs_before) << "no glyph was added";
    }
}

TEST_F(FontBankTest, FaceTheRasterizerCantLoadIsLeftOutOfTheAtlas) {
    // One face FreeType can't open would make ImGui's whole atlas build fail.
    FontDefinitions defs = default_font_definitions();
    const std::string junk = "this is not a font file";
    defs.font_data.insert_or_assign(
        "broken", FontData{std::make_shared<const ReadOnlyBytes>(ReadOnlyBytes::copy_of({junk.begin(), junk.end()})), 0});
    defs.proportional.insert(defs.proportional.begin(), "broken");
    defs.monospace.push_back("broken");
    bank().set_definitions(std::move(defs), Script::Latin);
    ASSERT_TRUE(frame_at(0.0));
    for (FontFamily family : {FontFamily::Proportional, FontFamily::Monospace}) {
        ImFont* font = bank().font_for(family, 15.0f).font;
        ASSERT_NE(font, nullptr);
        EXPECT_NE(font->FindGlyphNoFallback(U'A'), nullptr);
    }
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, 4);  // the two families' tiers, nothing else
}

TEST_F(FontBankTest, ContentScaleBakesEveryTierAtMorePixels) {
    ASSERT_TRUE(frame_at(0.0));
    const FontRef before = bank().text_style(TextStyle::Body);
    // A full-width kana is one em: the 15-point body at scale 1.
    EXPECT_NEAR(before.font->GetCharAdvance(U'あ') * before.size / before.font->FontSize, 15.0f, 1.0f);
    bank().set_content_scale(2.0f);
    EXPECT_EQ(bank().rebuild_due_in(0.1), 0.0);
    EXPECT_TRUE(frame_at(0.1));  // not throttled: the whole interface changes size
    const FontRef after = bank().text_style(TextStyle::Body);
    EXPECT_EQ(bank().tier_sizes(FontFamily::Proportional), (std::vector<float>{13.0f, 15.0f, 21.0f}));
    EXPECT_NEAR(after.size, 2.0f * before.size, 1.0f);
    EXPECT_NEAR(after.font->GetCharAdvance(U'あ') * after.size / after.font->FontSize, 30.0f, 1.0f);
}

TEST_F(JapaneseInterface, NotesKeepTheAtlasSmallAndSteadyFramesNeverRebuild) {
    // A Japanese user: Japanese interface, a note of ordinary prose (about
    // 300 distinct characters) drawn in the body, heading and small styles
    // and at a size of its own, as a note view does every frame.
    FontBank& bank = font_bank(ui.context());
    bank.set_rebuild_interval(0.5);
    const std::string note =
        "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所でニャーニャー泣いて"
        "いた事だけは記憶している。吾輩はここで始めて人間というものを見た。しかもあとで聞くとそれは書生という人間中で"
        "一番獰悪な種族であったそうだ。この書生というのは時々我々を捕えて煮て食うという話である。しかしその当時は何と"
        "いう考もなかったから別段恐しいとも思わなかった。ただ彼の掌に載せられてスーと持ち上げられた時何だかフワフワ"
        "した感じがあったばかりである。掌の上で少し落ちついて書生の顔を見たのがいわゆる人間というものの見始であろう。"
        "会議の議事録、買い物リスト、旅行の計画、読書メモ、料理の手順、週次の振り返り、来月の予定表。";
    auto draw = [&] {
        ImGui::Begin("note");
        for (TextStyle style : {TextStyle::Heading, TextStyle::Body, TextStyle::Small}) {
            FontScope scope(style);
            bank.want_text(ImGui::GetFont(), note);
            ImGui::TextWrapped("%s", note.c_str());
        }
        {
            FontScope scope(FontFamily::Proportional, 27.5f);  // a Markdown heading size
            bank.want_text(ImGui::GetFont(), note);
            ImGui::TextUnformatted(note.c_str());
        }
        ImGui::End();
    };
    double now = 0.0;
    int rebuilds = 0;
    ui.set_before_frame([&] { rebuilds += bank.update(now) ? 1 : 0; });
    ui.set_ui(draw);
    // Settle: the first frames find the note's characters and the new size.
    for (int i = 0; i < 6; ++i, now += 0.6) ui.frame();
    EXPECT_GE(rebuilds, 2);
    ImFont* body = bank.text_style(TextStyle::Body).font;
    for (char32_t c : code_points(note)) EXPECT_NE(body->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr);

    const int settled = rebuilds;
    for (int i = 0; i < 30; ++i, now += 0.6) ui.frame();
    EXPECT_EQ(rebuilds, settled) << "a steady frame rebuilt the atlas";
    EXPECT_EQ(bank.rebuild_due_in(now), std::nullopt);

    const int w = bank.atlas_width(), h = bank.atlas_height();
    const std::vector<float> tiers = bank.tier_sizes(FontFamily::Proportional);
    std::printf("[ atlas ] Japanese interface and note: %d x %d pixels (%.2f MB as alpha), %zu proportional tiers\n", w,
                h, w * h / 1048576.0, tiers.size());
    RecordProperty("atlas_width", w);
    RecordProperty("atlas_height", h);
    EXPECT_LE(static_cast<long>(w) * h, 2048L * 2048L);
}

// What a bank's atlas draws: for each tier of both families, each sample
// character's glyph box, advance and pixels.
struct DrawnGlyph {
    char32_t c = 0;
    bool present = false;
    float advance = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::vector<unsigned char> pixels;
    bool operator==(const DrawnGlyph&) const = default;
};

using DrawnTiers = std::map<std::pair<FontFamily, float>, std::vector<DrawnGlyph>>;

DrawnTiers drawn_glyphs(FontBank& bank, ImFontAtlas* atlas, std::string_view sample) {
    unsigned char* tex = nullptr;
    int w = 0, h = 0;
    atlas->GetTexDataAsAlpha8(&tex, &w, &h);
    DrawnTiers tiers;
    for (FontFamily family : {FontFamily::Proportional, FontFamily::Monospace}) {
        for (float size : bank.tier_sizes(family)) {
            std::vector<DrawnGlyph>& out = tiers[{family, size}];
            ImFont* font = bank.font_for(family, size).font;
            for (char32_t c : code_points(sample)) {
                DrawnGlyph g;
                g.c = c;
                if (const ImFontGlyph* glyph = font ? font->FindGlyphNoFallback(static_cast<ImWchar>(c)) : nullptr) {
                    g = {c, true, glyph->AdvanceX, glyph->X0, glyph->Y0, glyph->X1, glyph->Y1, {}};
                    const int px0 = int(std::lround(glyph->U0 * w)), py0 = int(std::lround(glyph->V0 * h));
                    const int px1 = int(std::lround(glyph->U1 * w)), py1 = int(std::lround(glyph->V1 * h));
                    for (int y = py0; y < py1; ++y)
                        g.pixels.insert(g.pixels.end(), tex + y * w + px0, tex + y * w + px1);
                }
                out.push_back(std::move(g));
            }
        }
    }
    return tiers;
}

// An atlas built ahead (on another thread while the window opens) is taken
// only when it has every glyph the bank's own build would bake, at the same
// sizes; then it draws exactly what that build would have drawn, pixel for
// pixel. Otherwise the bank builds the text styles' sizes alone, as fast as
// it can, and the sizes only expected wait until a screen asks for them.
TEST_F(FontBankTest, AnAtlasBuiltAheadIsTakenOnlyWhenItDrawsWhatTheBankWouldBuild) {
    struct Case {
        const char* name;
        float ahead_body_size;  // the bank's is the theme's, 15
        float scale;            // the bank's content scale; the ahead one is 1
        const char* wanted;     // told to the bank only, before its build
        bool taken;
    };
    const Case cases[] = {
        {"same fonts, sizes and characters", 15.0f, 1.0f, "", true},
        {"body text at another size", 16.0f, 1.0f, "", false},
        {"another screen density", 15.0f, 2.0f, "", false},
        {"a character the atlas built ahead lacks", 15.0f, 1.0f, "Ꮳ ᚠᚢᚦ", false},
    };
    const FontDefinitions defs = plan_fonts(test::test_fonts(), FontPairing::Gothic, Script::Japanese).first;
    const std::string sample = "Aa Zz 09 ?! Ωж é → … 日本語 メモ 한국 Ꮳ ᚠᚢᚦ";
    auto want = [](FontBank& bank) {
        bank.expect_sizes(FontFamily::Proportional, {11.0f, 12.5f});
        bank.expect_sizes(FontFamily::Monospace, {16.0f});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each build in a context of its own, which owns its atlas as the
        // program's window does.
        auto build = [&](bool offer) {
            ImGuiContext* previous = ImGui::GetCurrentContext();
            ImGuiContext* ctx = ImGui::CreateContext();
            FontBank& bank = font_bank(ctx);
            bank.set_definitions(defs, Script::Japanese);
            bank.set_content_scale(c.scale);
            want(bank);
            bank.want_text(FontFamily::Proportional, c.wanted);
            if (offer) bank.offer_built_ahead(FontBank::build_ahead(defs, Script::Japanese, c.ahead_body_size, want));
            EXPECT_TRUE(bank.update(0.0));
            ImGui::SetCurrentContext(ctx);
            std::pair<int, DrawnTiers> result{bank.built_ahead_taken(), drawn_glyphs(bank, ImGui::GetIO().Fonts, sample)};
            EXPECT_EQ(bank.rebuild_count(), 1);
            const bool all_sizes = !offer || c.taken;
            const std::vector<float> sans = all_sizes ? std::vector<float>{11.0f, 12.5f, 13.0f, 15.0f, 21.0f}
                                                      : std::vector<float>{13.0f, 15.0f, 21.0f};
            const std::vector<float> mono = all_sizes ? std::vector<float>{14.5f, 16.0f} : std::vector<float>{14.5f};
            EXPECT_EQ(bank.tier_sizes(FontFamily::Proportional), sans);
            EXPECT_EQ(bank.tier_sizes(FontFamily::Monospace), mono);
            destroy_font_bank(ctx);
            ImGui::DestroyContext(ctx);
            ImGui::SetCurrentContext(previous);
            return result;
        };
        const auto [_, built] = build(false);
        const auto [taken, with_ahead] = build(true);
        EXPECT_EQ(taken, c.taken ? 1 : 0);
        int present = 0;
        for (const auto& [tier, glyphs] : with_ahead) {
            SCOPED_TRACE(tier.second);
            const auto same = built.find(tier);
            ASSERT_NE(same, built.end());
            ASSERT_EQ(glyphs.size(), same->second.size());
            for (std::size_t i = 0; i < glyphs.size(); ++i) {
                present += glyphs[i].present;
                EXPECT_TRUE(glyphs[i] == same->second[i]) << "U+" << std::hex << unsigned(glyphs[i].c);
            }
        }
        EXPECT_GT(present, 50);
    }
}

}  // namespace
}  // namespace bw
