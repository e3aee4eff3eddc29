#pragma once
// The program's logo, drawn procedurally: a shaded blue sphere in a soft
// halo, small stars inside it, star points on its surface and thirteen rays
// with comet heads. The drawing is deterministic: a size always gives the
// same pixels.
#include <array>
#include <cstdint>
#include <vector>

#include "logo/canvas.h"

namespace bw {

inline constexpr std::array<LogoColor, 10> LOGO_COLORS = {{
    {1.0f, 0.38f, 0.40f},
    {1.0f, 0.66f, 0.22f},
    {1.0f, 0.85f, 0.30f},
    {0.55f, 0.96f, 0.45f},
    {0.05f, 0.92f, 0.64f},
    {0.25f, 0.88f, 0.85f},
    {0.30f, 0.68f, 1.0f},
    {0.70f, 0.50f, 1.0f},
    {1.0f, 0.48f, 0.74f},
    {1.0f, 1.0f, 1.0f},
}};

// The logo as N × N RGBA8 pixels (row-major from the top, straight alpha),
// N = max(size, 16). Only memory exhaustion can make it fail (it throws
// std::bad_alloc). The logo is drawn 3× supersampled (144 × N² bytes of
// canvas in all), in horizontal bands of at most about 64 MiB each, so that
// even 4096 pixels need no more than that at a time.
std::vector<std::uint8_t> render_logo(std::uint32_t size);

// render_logo drawn in bands of `band_rows` output rows (at least 1). The
// pixels are the same for every band height.
std::vector<std::uint8_t> render_logo_in_bands(std::uint32_t size, std::uint32_t band_rows);

}  // namespace bw
