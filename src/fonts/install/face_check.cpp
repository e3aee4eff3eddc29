/*
 * Opens a face in memory, tests it and closes it again, returning only its height ratio.
 */
#include "fonts/install/face_check.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace bw {

std::optional<FaceCheck> check_face(std::span<const std::uint8_t> bytes, std::uint32_t face_index) {
    // Created on the first call and kept; if that fails, each later call returns nothing.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) return static_cast<FT_Library>(nullptr);
        return lib;
    }();
    if (library == nullptr || bytes.empty()) return std::nullopt;
    FT_Face face = nullptr;
    // FreeType reads `bytes` in place, so they must stay alive until FT_Done_Face.
    if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), static_cast<FT_Long>(face_index),
                           &face) != 0)
        return std::nullopt;
    std::optional<FaceCheck> result;
    const bool usable = FT_IS_SCALABLE(face) && !FT_HAS_COLOR(face) && face->units_per_EM > 0 &&
                        FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 && face->ascender - face->descender > 0;
    // Descender is normally negative: 1069 and -293 at 1000 units give 1.362.
    if (usable)
        result = FaceCheck{static_cast<float>(face->ascender - face->descender) / static_cast<float>(face->units_per_EM)};
    FT_Done_Face(face);
    return result;
}

}  // namespace bw
