#pragma once
// Complex-script shaping for a GUI that draws characters left to right:
// each line is put into visual order (Unicode bidi), each stretch of one
// complex script is shaped by HarfBuzz with that script's registered face,
// and every glyph is written as the private-use character the patched font
// maps to it. What cannot be shaped is still put into visual order.
#include <optional>
#include <span>
#include <string>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "fonts/script_fonts.h"
#include "i18n/languages.h"

namespace bw {

// The shaping script of a character (Arabic..Myanmar), by fixed ranges.
std::optional<Script> shaping_script_of(char32_t c);
// Hebrew and Arabic characters, digits and punctuation included.
bool is_rtl_char(char32_t c);

// True when the text holds a Hebrew, Arabic, Devanagari, Bengali, Tamil,
// Telugu, Thai or Myanmar character. Cheap: most texts are answered from a
// byte scan without decoding.
bool needs_shaping(std::string_view text);

// True when the first strong character is right-to-left (Arabic digits and
// punctuation skipped); false at the first other letter or at the end.
bool starts_right_to_left(std::string_view text);

// True when the text holds a right-to-left character or a private-use glyph
// of a registered face that shapes Arabic or Hebrew: the direction test for
// text that shape_text has already turned into glyphs.
bool has_rtl_glyphs(std::string_view text);

// True when the text holds a private-use glyph of a registered face that
// shapes `script`: a script test for text shape_text has already turned
// into glyphs. Takes the faces' read lock once, only for such characters.
bool has_script_glyphs(std::string_view text, Script script);

// True when the text holds any private-use glyph of a registered face:
// text shape_text has already turned into glyphs.
bool has_any_shaped_glyph(std::string_view text);

// True for a private-use character that a registered face uses for one of
// its shaped glyphs. Such a character typed or pasted into a note (an icon
// font's symbol, say) must never be drawn as that unrelated glyph.
bool is_shaped_glyph_code(char32_t c);
// Raw text ready for shape_text: every character is_shaped_glyph_code()
// calls a shaped glyph becomes U+FFFD. Never give it shape_text's output.
std::string without_shaped_glyph_codes(std::string_view text);

// The text without bidi controls and invisible marks (the set of
// text::is_bidi_control).
std::string strip_bidi_controls(std::string_view text);

// The display form of the text, line by line ("\n" separates lines). Text
// that needs no shaping comes back as it is. `rtl_base`: right-to-left
// interface text (a line holding a right-to-left character is then laid out
// right to left); note content passes false. Holds the shaping faces' read
// lock for the whole call.
std::string shape_text(std::string_view text, bool rtl_base);

// The display form of text that reads one way (a run of one bidi level):
// each stretch of one complex script shaped in that direction, right-to-left
// text in display order with its brackets mirrored; no reordering between
// directions, no direction controls. `clusters`, when given, gets the byte
// ranges of the result that are one cluster of several glyphs (a letter and
// the vowel sign drawn before it), in order.
std::string shape_one_direction(std::string_view text, bool rtl,
                                std::vector<std::pair<std::uint32_t, std::uint32_t>>* clusters = nullptr);

// Appends the display form of one line (no "\n") to `out`, shaping with the
// first of `faces` that serves each script. Every bidi paragraph of the line
// is laid out in turn; a paragraph separator inside the line stays between
// them.
void shape_line(std::string_view line, bool rtl_base, std::span<const ShapeFace> faces, std::string& out);

}  // namespace bw
