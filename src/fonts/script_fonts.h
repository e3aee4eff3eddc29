#pragma once
// Script fallback fonts and glyph patching. The GUI draws characters, not
// glyphs; so each fallback font that serves a script we shape gets a copy
// whose character map also maps a private-use block one-to-one onto all its
// glyphs (glyph g at pua_base + g). The shaper's glyph ids are then written
// into display text as those private-use characters, and the GUI draws them
// from the same patched bytes.
#include <hb.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <vector>

#include "fonts/discovery.h"
#include "fonts/opentype.h"
#include "i18n/languages.h"

namespace bw {

// One fallback font group: a file and face found for one or more of the
// scripts Arabic..Ethiopic.
struct ScriptFont {
    std::vector<Script> scripts;  // in Script order
    std::filesystem::path path;
    SharedFontBytes bytes;        // the patched copy when it has a ShapeFace; lives
                                  // until the process ends
    std::uint32_t face_index = 0;
};

// One registered shaping face over a group's patched bytes.
struct ShapeFace {
    hb_face_t* face = nullptr;    // lives until the process ends
    hb_font_t* font = nullptr;    // immutable; shared by all threads
    std::vector<Script> scripts;  // the group's scripts without Ethiopic
    std::uint32_t pua_base = 0;
    std::uint32_t glyph_count = 0;

    bool serves(Script script) const;
    // True when c is one of this face's private-use glyph characters.
    bool owns(char32_t c) const { return c >= pua_base && c - pua_base < glyph_count; }
};

// The private-use blocks: the Basic Multilingual Plane's first, then planes
// 15 and 16. ImGui's glyph lookup is a table up to a font's highest code
// point (8 bytes each), so glyphs kept below U+F900 cost a font well under
// a megabyte, and glyphs in plane 15 or 16 about 8 MB.
inline constexpr char32_t PUA_BMP_START = 0xE000;
inline constexpr char32_t PUA_BMP_END = 0xF8FF;
inline constexpr char32_t PUA_PLANE15_START = 0xF0000;
inline constexpr char32_t PUA_PLANE15_END = 0xFFFFD;
inline constexpr char32_t PUA_PLANE16_START = 0x100000;
inline constexpr char32_t PUA_PLANE16_END = 0x10FFFD;

// Places a block for `glyph_count` glyphs (rounded up to 256 code points) at
// the cursor, moving on to plane 15 when it would reach past the Basic
// Multilingual Plane's private-use area, and to plane 16 past plane 15's end.
// Returns the block's first code point and advances the cursor; nothing,
// with the cursor unchanged, when the private-use space is used up.
std::optional<char32_t> allocate_pua_block(char32_t& cursor, std::uint32_t glyph_count);

// A copy of the font whose face `face_index` has a new character map: the
// old encoding records and subtables, plus a (3,10) format-12 subtable that
// maps everything the face mapped before and pua_base + g to glyph g for
// every glyph. Nothing when the file's structure does not allow the patch or
// the face's own mappings cannot be read.
std::optional<std::vector<std::uint8_t>> patch_cmap(FontBytes file, std::uint32_t face_index, std::uint32_t pua_base,
                                                     std::uint32_t glyph_count);

// A HarfBuzz face and font over `bytes` (kept alive for the process).
// Nothing when HarfBuzz finds no glyphs there.
std::optional<ShapeFace> make_shape_face(SharedFontBytes bytes, std::uint32_t face_index,
                                         std::vector<Script> scripts, std::uint32_t pua_base,
                                         std::uint32_t glyph_count);

// Finds the fallback fonts of Arabic..Ethiopic in `fonts`, groups the
// scripts by (file, face), patches the groups that serve a shaped script and
// registers their shaping faces. Called once per process, through
// script_fonts_once(); tests may call it directly.
std::vector<ScriptFont> build_script_fonts(const InstalledFonts& fonts);

// The process's script fallback fonts: built from `fonts` on the first call
// (later callers wait for it), then the same list for the process's life,
// whatever they pass.
const std::vector<ScriptFont>& script_fonts_once(const InstalledFonts& fonts);
// The list when it has been built, else nullptr.
const std::vector<ScriptFont>* script_fonts_if_built();

// The registry of shaping faces: appended to only while the script fonts
// are built, read under a shared lock afterwards.
class ShapeFacesReader {
public:
    ShapeFacesReader();
    const std::vector<ShapeFace>& faces() const { return *faces_; }

private:
    std::shared_lock<std::shared_mutex> lock_;
    const std::vector<ShapeFace>* faces_;
};
void register_shape_face(ShapeFace face);
bool has_shape_faces();
// How many faces are registered: what was shaped with fewer may be shaped
// differently now.
std::size_t shape_face_count();
// True when some registered face shapes `script`.
bool shape_faces_serve(Script script);

}  // namespace bw
