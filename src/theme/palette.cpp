/*
 * Holds the constant colours of the themes and notes and derives note fills and window shadows
 * from them. Enum values index the tables directly, so rows must keep the order of their enum; a
 * theme out of range falls back to the first row. Callers get a palette by value and hand it back
 * to the note and shadow functions, which read its dark and pastel_notes flags rather than the
 * theme. There is no mutable state.
 */
#include "theme/palette.h"

#include <array>
#include <cmath>

namespace bw {
namespace {

// Takes 0xRRGGBB; each cast keeps the low 8 bits after the shift, so 0xFBBC04 becomes 0xFB, 0xBC,
// 0x04, fully opaque.
constexpr Rgba hex(std::uint32_t rgb) {
    return Rgba{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb), 255};
}

// Field order: dark, pastel_notes, background, panel, card, subtle, hover,
// border, border_strong, text, muted, accent, on_accent, accent_soft,
// selection, code_bg, link, warn, highlight.
constexpr std::array<Palette, THEME_COUNT> PALETTES = {{
    // KeepLight
    {false, true, hex(0xFFFFFF), hex(0xFFFFFF), hex(0xFFFFFF), hex(0xF1F3F4), hex(0xE8EAED), hex(0xE0E0E0),
     hex(0xBDC1C6), hex(0x202124), hex(0x5F6368), hex(0xFBBC04), hex(0x202124), hex(0xFEEFC3), hex(0xFEEFC3),
     hex(0xF6F8FA), hex(0x1A73E8), hex(0xD93025), hex(0xFFE082)},
    // KeepDark
    {true, true, hex(0x202124), hex(0x202124), hex(0x282A2D), hex(0x52555A), hex(0x5F6368), hex(0x5F6368),
     hex(0x80868B), hex(0xE8EAED), hex(0xB0B6BC), hex(0xFDD663), hex(0x202124), hex(0x413306), hex(0x5B470A),
     hex(0x17181A), hex(0x8AB4F8), hex(0xF28B82), hex(0x7C4A03)},
    // Paper
    {false, false, hex(0xF7F2E7), hex(0xFAF6EE), hex(0xFFFDF7), hex(0xEEE6D6), hex(0xE5DAC5), hex(0xE0D6C2),
     hex(0xB5A384), hex(0x342C23), hex(0x6E604C), hex(0xA36A28), hex(0xFFFDF7), hex(0xF0E0C2), hex(0xECDAB6),
     hex(0xF2EADA), hex(0x7A4A1C), hex(0x9C3324), hex(0xF2D896)},
    // Nord
    {true, false, hex(0x2E3440), hex(0x2E3440), hex(0x3B4252), hex(0x434C5E), hex(0x4C566A), hex(0x4C566A),
     hex(0x707D96), hex(0xECEFF4), hex(0xB4BECE), hex(0x88C0D0), hex(0x2E3440), hex(0x3F5362), hex(0x435A6B),
     hex(0x262B35), hex(0x9CC9C8), hex(0xD07A82), hex(0x5E81AC)},
    // Solarized
    {false, false, hex(0xFDF6E3), hex(0xFDF6E3), hex(0xFFFBF0), hex(0xEEE8D5), hex(0xE3DCC4), hex(0xE0DAC6),
     hex(0xABA48C), hex(0x073642), hex(0x556B73), hex(0x1E76B5), hex(0xFFFFFF), hex(0xDAE7F2), hex(0xDCE6EE),
     hex(0xF4EEDB), hex(0x1F7A74), hex(0xC22B28), hex(0xEAD98A)},
    // Terminal
    {true, false, hex(0x0D1117), hex(0x0D1117), hex(0x161B22), hex(0x21262D), hex(0x30363D), hex(0x30363D),
     hex(0x5A636E), hex(0xE6EDF3), hex(0x9DA7B1), hex(0x3FD85C), hex(0x060A0F), hex(0x12351D), hex(0x163E24),
     hex(0x010409), hex(0x6CB2FF), hex(0xF85149), hex(0x2D4A1E)},
}};

// Same row order as PALETTES. Auto must not appear here, because effective_pairing returns these
// entries without resolving them again.
constexpr std::array<FontPairing, THEME_COUNT> RECOMMENDED = {
    FontPairing::Gothic, FontPairing::Gothic, FontPairing::Mincho,
    FontPairing::Gothic, FontPairing::LatinFirst, FontPairing::Mono,
};

// Indexed by NoteColor; entry 0 (Default) is unused: it is the card colour.
struct NoteShades {
    // The two pastels are used as they stand, by palettes with pastel_notes set; vivid is only the
    // blending source for the others.
    Rgba vivid, light_pastel, dark_pastel;
};
constexpr std::array<NoteShades, NOTE_COLOR_COUNT> NOTE_SHADES = {{
    {},
    {hex(0xF28B82), hex(0xFAAFA8), hex(0x77172E)},  // Coral
    {hex(0xE8833A), hex(0xF39F76), hex(0x692B17)},  // Peach
    {hex(0xF5CA28), hex(0xFFF8B8), hex(0x7C4A03)},  // Sand
    {hex(0x7BD389), hex(0xE2F6D3), hex(0x264D3B)},  // Mint
    {hex(0x3CB5A6), hex(0xB4DDD3), hex(0x0C625D)},  // Sage
    {hex(0x4EA8D4), hex(0xD4E4ED), hex(0x256377)},  // Fog
    {hex(0x4B82B8), hex(0xAECCDC), hex(0x284255)},  // Storm
    {hex(0x9B6FD4), hex(0xD3BFDB), hex(0x472E5B)},  // Dusk
    {hex(0xE87CA8), hex(0xF6E2DD), hex(0x6C394F)},  // Blossom
    {hex(0xB0956A), hex(0xE9E3D4), hex(0x4B443A)},  // Clay
    {hex(0x9AA0A6), hex(0xEFEFF1), hex(0x232427)},  // Chalk
}};

// card + (vivid − card) × t in single precision, halves rounded away from
// zero (lroundf): the stored colours were computed this way, and rounding
// half to even would change several of them by one.
std::uint8_t blend_channel(std::uint8_t card, std::uint8_t vivid, float t) {
    const float c = static_cast<float>(card);
    const float v = static_cast<float>(vivid);
    // Nord's card red 59 with Coral's vivid red 242 at t = 0.24 gives 59 + 183 × 0.24 = 102.92,
    // stored as 103.
    const float mixed = c + (v - c) * t;
    long rounded = std::lroundf(mixed);
    // For t from 0 to 1 the mix stays between its two inputs; the clamp keeps any other t from
    // wrapping in the cast.
    if (rounded < 0) rounded = 0;
    if (rounded > 255) rounded = 255;
    return static_cast<std::uint8_t>(rounded);
}

std::size_t theme_index(Theme theme) {
    const auto i = static_cast<std::size_t>(theme);
    return i < PALETTES.size() ? i : 0;
}

}  // namespace

Palette theme_palette(Theme theme) { return PALETTES[theme_index(theme)]; }

FontPairing recommended_pairing(Theme theme) { return RECOMMENDED[theme_index(theme)]; }

FontPairing effective_pairing(FontPairing pairing, Theme theme) {
    return pairing == FontPairing::Auto ? recommended_pairing(theme) : pairing;
}

Rgba note_color32(NoteColor color, const Palette& palette) {
    const auto i = static_cast<std::size_t>(color);
    // Must come before the lookup: row 0 is filled with default colours, which are opaque black,
    // and would paint default notes black under a pastel palette.
    if (i == 0 || i >= NOTE_SHADES.size()) return palette.card;
    const NoteShades& shades = NOTE_SHADES[i];
    if (palette.pastel_notes) return palette.dark ? shades.dark_pastel : shades.light_pastel;
    // Dark cards take a smaller share of the vivid colour than light ones.
    const float t = palette.dark ? 0.24f : 0.3f;
    return Rgba{blend_channel(palette.card.r, shades.vivid.r, t), blend_channel(palette.card.g, shades.vivid.g, t),
                blend_channel(palette.card.b, shades.vivid.b, t), 255};
}

WindowShadow theme_shadow(const Palette& palette) {
    WindowShadow shadow;
    // Only the opacity depends on the palette, about 55% on dark and 16% on light; offsets and
    // blur keep the struct's defaults.
    shadow.color = Rgba{0, 0, 0, static_cast<std::uint8_t>(palette.dark ? 140 : 40)};
    return shadow;
}

}  // namespace bw
