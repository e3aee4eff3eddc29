#pragma once
// Shaping faces over the installed Debian fonts, patched as the program
// patches them, and HarfBuzz's own output on the unpatched font to compare
// with.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "font_fixtures.h"
#include "fonts/script_fonts.h"
#include "i18n/unicode.h"

namespace bw::test {

struct TestFace {
    ShapeFace face;
    std::vector<std::uint8_t> original;
};

// A patched shaping face for `font`, its private-use block taken at `cursor`.
inline TestFace make_test_face(std::string_view font, std::vector<Script> scripts, char32_t& cursor) {
    TestFace out;
    out.original = read_all(system_font(font));
    auto face = parse_face(out.original, 0);
    EXPECT_TRUE(face) << font;
    if (!face) return out;
    auto base = allocate_pua_block(cursor, face->glyph_count);
    auto patched = patch_cmap(out.original, 0, *base, face->glyph_count);
    EXPECT_TRUE(patched) << font;
    auto shared = std::make_shared<const ReadOnlyBytes>(ReadOnlyBytes::copy_of(std::move(*patched)));
    auto shape_face = make_shape_face(shared, 0, std::move(scripts), *base, face->glyph_count);
    EXPECT_TRUE(shape_face) << font;
    if (shape_face) out.face = std::move(*shape_face);
    return out;
}

// HarfBuzz's glyphs for `text` on the unpatched font, in the given
// direction, written as the face's private-use characters. Zero-width
// joiners and the like leave no glyph, as in the program's shaping.
inline std::string reference_shaping(const TestFace& f, std::string_view text, bool rtl) {
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(f.original.data()),
                                     static_cast<unsigned>(f.original.size()), HB_MEMORY_MODE_READONLY, nullptr,
                                     nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_flags(buffer, HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES);
    hb_shape(font, buffer, nullptr, 0);
    unsigned n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
    std::string out;
    for (unsigned i = 0; i < n; ++i) {
        EXPECT_NE(info[i].codepoint, 0u) << "the font lacks a glyph of " << text;
        text::append_utf8(out, f.face.pua_base + info[i].codepoint);
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return out;
}

// Code points, for readable failure messages.
inline std::string code_points(std::string_view s) {
    std::string out;
    std::size_t pos = 0;
    char buf[16];
    while (pos < s.size()) {
        snprintf(buf, sizeof buf, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(text::decode_next(s, pos)));
        out += buf;
    }
    return out;
}

}  // namespace bw::test
