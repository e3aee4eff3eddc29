#pragma once
// The colour themes: each theme's palette, its recommended font pairing and
// the fill colours of the twelve note colours. Plain constant data, free of
// any GUI code.
#include <cstdint>

#include "config/config.h"
#include "storage/note.h"

namespace bw {

// Four 8-bit channels, straight alpha.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// A theme's colours by role; screens read them from the App's copy by name.
struct Palette {
    bool dark = false;
    bool pastel_notes = false;
    Rgba background;     // the central area
    Rgba panel;          // side, top and bottom panels; non-interactive widgets
    Rgba card;           // default note cards, windows and dialogs
    Rgba subtle;         // idle widgets, chips, text fields, faint backgrounds
    Rgba hover;          // hovered widgets, circular icon buttons
    Rgba border;         // panel, window and frame borders, rules
    Rgba border_strong;  // hovered outlines, colour swatches, faint icons
    Rgba text;
    Rgba muted;          // small labels, hints, captions
    Rgba accent;         // selection outlines, pressed borders, primary buttons
    Rgba on_accent;      // text on accent-filled buttons
    Rgba accent_soft;    // selected chips and rows, pressed widgets
    Rgba selection;      // background of selected text
    Rgba code_bg;        // code spans and blocks, framed text areas
    Rgba link;
    Rgba warn;           // warning and error text
    Rgba highlight;      // background of highlighted search matches
};

// A copy of the theme's palette.
Palette theme_palette(Theme theme);

// The pairing that suits the theme; never FontPairing::Auto.
FontPairing recommended_pairing(Theme theme);

// The pairing fonts are chosen for: Auto stands for the theme's recommendation.
FontPairing effective_pairing(FontPairing pairing, Theme theme);

// The fill of a note card (and its swatch) of this colour under the palette.
// Called for every visible card each frame: no allocation.
Rgba note_color32(NoteColor color, const Palette& palette);

// Drop shadow under windows and popups; ImGui draws none itself, so the
// dialog and menu code paints it from these values.
struct WindowShadow {
    float offset_x = 0, offset_y = 4, blur = 16, spread = 0;
    Rgba color;
};
WindowShadow theme_shadow(const Palette& palette);

}  // namespace bw
