#pragma once
// The interface's icons above U+FFFF, as they reach the font. ImGui's glyph
// lookup is a table up to a font's highest code point (8 bytes each), so a
// single icon in the emoji planes costs every baked size about a megabyte.
// The atlas therefore holds those icons at stand-in code points in the C1
// control range (U+0080–U+009F, which no text draws), and text is turned
// into that form only where it reaches the font: ImDrawList::AddText and
// ImFont::CalcTextSizeA see the stand-ins, while every stored, catalog and
// interface text keeps the real characters. A C1 control in the text itself
// is shown as U+FFFD, which no font bakes: ImGui's fallback glyph, as before.
//
//   std::string shown;
//   std::string_view drawn = icon_display_form(text, shown) ? std::string_view(shown) : text;
//   char32_t looked_up = icon_display_code(U'📌');  // for a per-character glyph lookup
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bw {

inline constexpr char32_t ICON_STAND_IN_FIRST = 0x80;
inline constexpr char32_t ICON_STAND_IN_LAST = 0x9F;

// The icons drawn at stand-ins, in code point order (at most 32).
std::span<const char32_t> astral_icons();

// The code point a character is looked up at in the atlas: a stand-in for
// an icon above U+FFFF, U+FFFD for a C1 control, else the character.
char32_t icon_display_code(char32_t c);
// The icon a stand-in code point draws, if any.
std::optional<char32_t> icon_of_stand_in(char32_t code);

// The form of `text` that is drawn: true with it in `out` when it differs
// (an icon or a C1 control in the text), false with `out` untouched.
// Cheap when false: a byte scan.
bool icon_display_form(std::string_view text, std::string& out);

// The byte offset in `text` of the character at `display_offset` in its
// display form (an offset past the end maps to the text's end).
std::size_t text_offset_of_display(std::string_view text, std::size_t display_offset);

}  // namespace bw
