#pragma once
// Finds characters drawn without a glyph. Every font's fallback is pointed
// at a marker glyph whose texture coordinates no real glyph has, so a
// character the atlas lacks leaves them in the frame's vertices.
//
//   static ImFontGlyph marker = bw::test::missing_glyph_marker();
//   bw::test::point_fallbacks_at(ImGui::GetIO().Fonts, marker);  // after each atlas rebuild
//   … draw a frame …
//   int missing = bw::test::count_missing_glyphs(ImGui::GetDrawData());
#include "imgui.h"

namespace bw::test {

inline constexpr float MISSING_UV = -7.0f;

inline ImFontGlyph missing_glyph_marker() {
    ImFontGlyph g{};
    g.Visible = 1;
    g.X0 = 1, g.Y0 = 1, g.X1 = 6, g.Y1 = 12;
    g.U0 = g.V0 = g.U1 = g.V1 = MISSING_UV;
    return g;
}

// `marker` must outlive the fonts' use of it.
inline void point_fallbacks_at(ImFontAtlas* atlas, ImFontGlyph& marker) {
    for (ImFont* font : atlas->Fonts) {
        marker.AdvanceX = font->FallbackAdvanceX;
        font->FallbackGlyph = &marker;
    }
}

// Whether a vertex is a corner of a marker glyph's quad (four in a row).
inline bool is_missing_glyph_vertex(const ImDrawVert& v) { return v.uv.x == MISSING_UV; }

inline int count_missing_glyphs(const ImDrawData* data) {
    int n = 0;
    if (!data) return 0;
    for (const ImDrawList* list : data->CmdLists)
        for (int i = 0; i < list->VtxBuffer.Size; ++i)
            if (is_missing_glyph_vertex(list->VtxBuffer[i])) {
                ++n;
                i += 3;  // the rest of this glyph's quad
            }
    return n;
}

}  // namespace bw::test
