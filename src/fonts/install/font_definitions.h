#pragma once
// The fonts a GUI context should draw with, as plain data: named font files
// (shared bytes and a face index) and the two families, each an ordered list
// of names where a character is drawn from the first font that has it.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/script_fonts.h"

namespace bw {

struct FontData {
    SharedFontBytes bytes;
    std::uint32_t face_index = 0;
    // A patched script font: the only kind whose private-use characters
    // (owned by its shaping face) are the shaper's glyphs. Other fonts may map a few
    // of those code points to glyphs of their own, which must not be drawn.
    bool shaped_glyphs = false;
};

struct FontDefinitions {
    std::map<std::string, FontData, std::less<>> font_data;  // inserting a name replaces it
    std::vector<std::string> proportional;
    std::vector<std::string> monospace;
};

// Names of the fonts compiled into the program.
inline constexpr std::string_view DEFAULT_SANS_FONT = "DejaVuSans";
inline constexpr std::string_view DEFAULT_SYMBOL_FONT = "Symbola";  // the interface's icons
inline constexpr std::string_view DEFAULT_MONO_FONT = "Hack";

// The program's own fonts, registered under the names above, with the
// families proportional = DejaVuSans, Symbola and monospace = Hack,
// DejaVuSans, Symbola.
FontDefinitions default_font_definitions();

// Orders the families around the defaults: proportional = "latin"?, "ui"?,
// defaults, "cjk"?, scripts…, "Hack" (when missing); monospace = "mono"?,
// defaults, "cjk"? (else "ui"?), scripts…. A flag says the font was
// registered.
struct RegisteredFonts {
    bool latin = false, ui = false, mono = false, cjk = false;
};
void arrange_families(FontDefinitions& defs, const RegisteredFonts& registered,
                      const std::vector<std::string>& script_font_names);

// The code points of the interface's icons and symbols; the symbol font is
// in every family so each of them has a glyph.
const std::vector<char32_t>& interface_icon_code_points();

}  // namespace bw
