/*
 * Pins the look of the six themes: palette colours, note fills, recommended font pairings, text
 * sizes, shadows and translated names. Expected colours stand in tables as hexadecimal text, and
 * the tests turn the computed colours into the same form, so a failure shows readable values. Both
 * tables go by position, so their columns have to follow NoteColor and the slot list in the
 * palette test. The last test switches the global UI_LANGUAGE and puts it back itself.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "theme/apply_theme.h"
#include "theme/palette.h"
#include "theme/text_styles.h"

namespace bw {
namespace {

// Channels are printed as red, green, blue, alpha with two digits each: black with alpha 40 gives
// #00000028. Nine characters and the terminator fit in the 16 bytes.
std::string hex(Rgba c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
    return buf;
}

// The pairing test reads its expected list by the same index, so a change of order here must be
// made there too.
constexpr std::array<Theme, 6> THEMES = {Theme::KeepLight, Theme::KeepDark, Theme::Paper,
                                         Theme::Nord,      Theme::Solarized, Theme::Terminal};

// Expected fill of every note colour (Default first) under every theme, as
// #RRGGBBAA. Rows of the blending themes were computed independently in C
// single precision with lroundf; the entries marked * are exact halves that
// round-half-to-even would get wrong.
struct NoteColorRow {
    Theme theme;
    std::array<const char*, 12> colors;
};
const NoteColorRow NOTE_COLOR_TABLE[] = {
    {Theme::KeepLight,
     {"#FFFFFFFF", "#FAAFA8FF", "#F39F76FF", "#FFF8B8FF", "#E2F6D3FF", "#B4DDD3FF", "#D4E4EDFF", "#AECCDCFF",
      "#D3BFDBFF", "#F6E2DDFF", "#E9E3D4FF", "#EFEFF1FF"}},
    {Theme::KeepDark,
     {"#282A2DFF", "#77172EFF", "#692B17FF", "#7C4A03FF", "#264D3BFF", "#0C625DFF", "#256377FF", "#284255FF",
      "#472E5BFF", "#6C394FFF", "#4B443AFF", "#232427FF"}},
    {Theme::Paper,
     {"#FFFDF7FF", "#FBDBD4FF", "#F8D8BEFF", "#FCEEB9FF", "#D7F0D6FF", "#C5E7DFFF" /* * */, "#CAE4EDFF" /* * */,
      "#C9D8E4FF", "#E1D2EDFF" /* * */, "#F8D6DFFF", "#E7DECDFF", "#E1E1DFFF"}},
    {Theme::Nord,
     {"#3B4252FF", "#67545EFF", "#65524CFF", "#686348FF", "#4A655FFF", "#3B5E66FF", "#405A71FF", "#3F516AFF",
      "#524D71FF", "#655067FF", "#575658FF", "#525966FF"}},
    {Theme::Solarized,
     {"#FFFBF0FF", "#FBD9CFFF", "#F8D7B9FF", "#FCECB4FF", "#D7EFD1FF", "#C5E6DAFF" /* * */, "#CAE2E8FF",
      "#C9D7DFFF", "#E1D1E8FF", "#F8D5DAFF", "#E7DCC8FF", "#E1E0DAFF"}},
    {Theme::Terminal,
     {"#161B22FF", "#4B3639FF", "#483428FF", "#4C4523FF", "#2E473BFF", "#1F4042FF", "#233D4DFF", "#233446FF",
      "#362F4DFF", "#483242FF", "#3B3833FF", "#363B42FF"}},
};

TEST(NoteColor, EveryColourUnderEveryTheme) {
    for (const NoteColorRow& row : NOTE_COLOR_TABLE) {
        const Palette palette = theme_palette(row.theme);
        for (std::size_t i = 0; i < row.colors.size(); ++i) {
            SCOPED_TRACE("theme " + std::to_string(static_cast<int>(row.theme)) + " colour " + std::to_string(i));
            EXPECT_EQ(hex(note_color32(static_cast<NoteColor>(i), palette)), row.colors[i]);
        }
    }
}

TEST(NoteColor, BlendsIntoTheGivenPaletteNotTheTheme) {
    // A screen may hand in a modified copy: the card colour it holds is used.
    Palette p = theme_palette(Theme::Paper);
    // Only the card is replaced, so Paper's weight of 0.3 still applies to the blend below.
    p.card = Rgba{0, 0, 0, 255};
    EXPECT_EQ(hex(note_color32(NoteColor::Default, p)), "#000000FF");
    // 0 + (0xF2 − 0) × 0.3 = 72.6 → 73; 0x8B × 0.3 = 41.7 → 42; 0x82 × 0.3 = 39.
    EXPECT_EQ(hex(note_color32(NoteColor::Coral, p)), "#492A27FF");
}

// One row per theme: dark, pastel, and the 17 colours in slot order.
struct PaletteRow {
    Theme theme;
    bool dark, pastel;
    // Written without # or alpha; the test adds both and expects FF, so each of these palette
    // colours must be opaque.
    std::array<const char*, 17> slots;
};
const PaletteRow PALETTE_TABLE[] = {
    {Theme::KeepLight, false, true,
     {"FFFFFF", "FFFFFF", "FFFFFF", "F1F3F4", "E8EAED", "E0E0E0", "BDC1C6", "202124", "5F6368", "FBBC04", "202124",
      "FEEFC3", "FEEFC3", "F6F8FA", "1A73E8", "D93025", "FFE082"}},
    {Theme::KeepDark, true, true,
     {"202124", "202124", "282A2D", "52555A", "5F6368", "5F6368", "80868B", "E8EAED", "B0B6BC", "FDD663", "202124",
      "413306", "5B470A", "17181A", "8AB4F8", "F28B82", "7C4A03"}},
    {Theme::Paper, false, false,
     {"F7F2E7", "FAF6EE", "FFFDF7", "EEE6D6", "E5DAC5", "E0D6C2", "B5A384", "342C23", "6E604C", "A36A28", "FFFDF7",
      "F0E0C2", "ECDAB6", "F2EADA", "7A4A1C", "9C3324", "F2D896"}},
    {Theme::Nord, true, false,
     {"2E3440", "2E3440", "3B4252", "434C5E", "4C566A", "4C566A", "707D96", "ECEFF4", "B4BECE", "88C0D0", "2E3440",
      "3F5362", "435A6B", "262B35", "9CC9C8", "D07A82", "5E81AC"}},
    {Theme::Solarized, false, false,
     {"FDF6E3", "FDF6E3", "FFFBF0", "EEE8D5", "E3DCC4", "E0DAC6", "ABA48C", "073642", "556B73", "1E76B5", "FFFFFF",
      "DAE7F2", "DCE6EE", "F4EEDB", "1F7A74", "C22B28", "EAD98A"}},
    {Theme::Terminal, true, false,
     {"0D1117", "0D1117", "161B22", "21262D", "30363D", "30363D", "5A636E", "E6EDF3", "9DA7B1", "3FD85C", "060A0F",
      "12351D", "163E24", "010409", "6CB2FF", "F85149", "2D4A1E"}},
};

TEST(Palette, EveryThemeInSlotOrder) {
    for (const PaletteRow& row : PALETTE_TABLE) {
        SCOPED_TRACE(static_cast<int>(row.theme));
        const Palette p = theme_palette(row.theme);
        EXPECT_EQ(p.dark, row.dark);
        EXPECT_EQ(p.pastel_notes, row.pastel);
        // This order must match the columns of PALETTE_TABLE. Only the Paper row can tell
        // background from panel, since the two are equal in the other five.
        const Rgba slots[17] = {p.background, p.panel,     p.card,        p.subtle,    p.hover,   p.border,
                                p.border_strong, p.text,   p.muted,       p.accent,    p.on_accent, p.accent_soft,
                                p.selection, p.code_bg,   p.link,        p.warn,      p.highlight};
        for (int i = 0; i < 17; ++i)
            EXPECT_EQ(hex(slots[i]), std::string("#") + row.slots[i] + "FF") << "slot " << i;
    }
}

TEST(Palette, RecommendedPairingAndAuto) {
    const FontPairing expected[] = {FontPairing::Gothic, FontPairing::Gothic,     FontPairing::Mincho,
                                    FontPairing::Gothic, FontPairing::LatinFirst, FontPairing::Mono};
    for (std::size_t i = 0; i < THEMES.size(); ++i) {
        EXPECT_EQ(recommended_pairing(THEMES[i]), expected[i]);
        EXPECT_EQ(effective_pairing(FontPairing::Auto, THEMES[i]), expected[i]);
        // An explicit pairing wins whatever the theme recommends; only Auto asks the theme.
        EXPECT_EQ(effective_pairing(FontPairing::Mono, THEMES[i]), FontPairing::Mono);
    }
    EXPECT_EQ(effective_pairing(FontPairing::Auto, Theme::Paper), FontPairing::Mincho);
}

TEST(TextStyles, SizesFollowTheBodySize) {
    struct Case {
        TextStyle style;
        FontFamily family;
        float size;
    };
    const Case cases[] = {{TextStyle::Heading, FontFamily::Proportional, 21.0f},
                          {TextStyle::Body, FontFamily::Proportional, 15.0f},
                          {TextStyle::Button, FontFamily::Proportional, 15.0f},
                          {TextStyle::Small, FontFamily::Proportional, 13.0f},
                          {TextStyle::Monospace, FontFamily::Monospace, 14.5f}};
    for (const Case& c : cases) {
        // 15 is the body size passed in, which Body and Button return unchanged; the other three
        // styles get a size of their own from it.
        const StyleFont f = text_style_font(c.style, 15.0f);
        EXPECT_EQ(f.family, c.family);
        EXPECT_FLOAT_EQ(f.size, c.size);
    }
}

TEST(Shadow, AlphaFollowsDarkness) {
    // Paper is a light palette and Nord a dark one. The shadow is black for both, and its alpha
    // rises from 40 to 140.
    EXPECT_EQ(theme_shadow(theme_palette(Theme::Paper)).color, (Rgba{0, 0, 0, 40}));
    EXPECT_EQ(theme_shadow(theme_palette(Theme::Nord)).color, (Rgba{0, 0, 0, 140}));
    const WindowShadow s = theme_shadow(theme_palette(Theme::KeepLight));
    EXPECT_EQ(s.offset_y, 4.0f);
    EXPECT_EQ(s.blur, 16.0f);
}

}  // namespace
}  // namespace bw

#include "i18n/languages.h"
#include "theme/theme_text.h"

namespace bw {
namespace {

TEST(ThemeText, NamesAndDescriptionsFollowTheEnumerationsAndLanguage) {
    // Restored by hand at the end. That works because the checks are EXPECTs, which go on after a
    // failure; an ASSERT would return before the restore and leave the language changed for later
    // tests.
    const std::uint8_t saved = UI_LANGUAGE.load();
    UI_LANGUAGE.store(ENGLISH_ROW);
    EXPECT_EQ(theme_name(Theme::Solarized), "Solarized");
    EXPECT_EQ(theme_description(Theme::Paper), "Warm paper-like background, serif type for long reads");
    EXPECT_EQ(theme_description(Theme::Terminal), "High contrast on black, monospace UI like a terminal");
    EXPECT_EQ(font_pairing_name(FontPairing::Auto), "Match theme");
    EXPECT_EQ(font_pairing_name(FontPairing::LatinFirst), "Latin first");
    EXPECT_EQ(font_pairing_description(FontPairing::Mincho), "Serif for both text and UI — for calm long-form reading");
    // The same functions now return Japanese, so the text depends on the language at the time of
    // the call and goes stale if kept across a change.
    UI_LANGUAGE.store(JAPANESE_ROW);
    EXPECT_EQ(theme_name(Theme::KeepDark), "Keep ダーク");
    EXPECT_EQ(font_pairing_name(FontPairing::Mono), "等幅");
    EXPECT_EQ(font_pairing_description(FontPairing::Gothic), "画面上でいちばん読みやすい標準的な組み合わせ");
    UI_LANGUAGE.store(saved);
}

}  // namespace
}  // namespace bw
