#pragma once
// Checks a face with FreeType, the rasterizer the GUI uses: one face it
// cannot load makes the whole atlas build fail, so nothing unchecked is
// handed to it.
#include <cstdint>
#include <optional>
#include <span>

namespace bw {

struct FaceCheck {
    // The GUI's FreeType builder sizes a face by ascender − descender; this
    // is that height per em, so a source can be given the same em as the
    // others it is merged with.
    float height_per_em = 1.0f;
};

// Nothing when FreeType cannot open the face, it is not scalable, has no
// Unicode character map, or is a colour bitmap font.
std::optional<FaceCheck> check_face(std::span<const std::uint8_t> bytes, std::uint32_t face_index);

}  // namespace bw
