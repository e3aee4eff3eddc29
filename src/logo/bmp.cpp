/*
 * Paints a gradient with the logo over it, and turns RGB pixels into the bytes of a BMP file. The
 * painter returns packed top-down rows without padding, the layout the encoder takes, so its
 * result can be passed on with the same width and height. Row order, channel order and padding
 * change only in the encoder. Neither function keeps state between calls.
 */
#include "logo/bmp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "logo/logo.h"

namespace bw {

namespace {

constexpr std::uint32_t HEADER_SIZE = 54;
constexpr std::uint32_t PIXELS_PER_METRE = 2835;  // 72 dots per inch

// Shifting writes the low byte first whatever the byte order of the host, so 54 as 32 bits becomes
// 54, 0, 0, 0.
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The clamp comes before the cast because converting an out-of-range float to an integer is
// undefined.
std::uint8_t round_channel(float v) {
    return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f));
}

}  // namespace

std::vector<std::uint8_t> encode_bmp24(std::span<const std::uint8_t> rgb, std::uint32_t width,
                                       std::uint32_t height) {
    // Rounds the row up to a multiple of 4 bytes: width 5 gives (15 + 3) / 4 * 4 = 16. Widening
    // first keeps width * 3 from wrapping in 32 bits.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * 3 + 3) / 4 * 4;
    const std::uint64_t image_size = stride * height;
    // The format stores width and height as signed 32-bit numbers. Those two limits also keep
    // stride * height within 64 bits, so the size test sees the true product.
    const bool fits = width <= 0x7FFFFFFFu && height <= 0x7FFFFFFFu &&
                      image_size <= 0xFFFFFFFFu - HEADER_SIZE;
    // Division drops a remainder, so without the modulo test 13 bytes would pass for a 2 × 2
    // picture.
    if (!fits || rgb.size() % 3 != 0 ||
        rgb.size() / 3 != static_cast<std::uint64_t>(width) * height) {
        std::abort();
    }
    std::vector<std::uint8_t> out;
    out.reserve(HEADER_SIZE + static_cast<std::size_t>(image_size));
    out.push_back('B');
    out.push_back('M');
    put_u32(out, static_cast<std::uint32_t>(HEADER_SIZE + image_size));
    put_u32(out, 0);
    put_u32(out, HEADER_SIZE);
    // The info header counts its own 40 bytes; the 14 written before it complete HEADER_SIZE.
    put_u32(out, 40);
    put_u32(out, width);
    put_u32(out, height);  // positive: rows stored bottom-up
    put_u16(out, 1);
    put_u16(out, 24);
    put_u32(out, 0);
    put_u32(out, static_cast<std::uint32_t>(image_size));
    put_u32(out, PIXELS_PER_METRE);
    put_u32(out, PIXELS_PER_METRE);
    put_u32(out, 0);
    put_u32(out, 0);

    const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
    const std::size_t padding = static_cast<std::size_t>(stride) - row_bytes;
    // Testing before decrementing lets the unsigned counter reach row 0 without wrapping, and
    // height 0 writes no rows.
    for (std::size_t y = height; y-- > 0;) {
        const std::uint8_t* row = rgb.data() + y * row_bytes;
        for (std::size_t x = 0; x < row_bytes; x += 3) {
            out.push_back(row[x + 2]);
            out.push_back(row[x + 1]);
            out.push_back(row[x]);
        }
        out.insert(out.end(), padding, 0);
    }
    return out;
}

std::vector<std::uint8_t> paint_installer_bitmap(std::uint32_t width, std::uint32_t height,
                                                 Rgb8 top, Rgb8 bottom, std::uint32_t logo_size,
                                                 std::int32_t logo_centre_x,
                                                 std::int32_t logo_centre_y) {
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> out(row_bytes * height);
    if (out.empty()) return out;

    for (std::uint32_t y = 0; y < height; ++y) {
        // A one-row picture takes the top colour instead of dividing by zero.
        float t = height > 1 ? static_cast<float>(y) / static_cast<float>(height - 1) : 0.0f;
        // The difference is taken as int so that a falling channel works: from 200 to 100 at t =
        // 0.25 gives 175.
        auto mix = [t](std::uint8_t a, std::uint8_t b) {
            return round_channel(static_cast<float>(a) + t * static_cast<float>(int{b} - int{a}));
        };
        const std::uint8_t row_color[3] = {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b)};
        std::uint8_t* row = out.data() + y * row_bytes;
        for (std::size_t x = 0; x < row_bytes; x += 3) std::copy(row_color, row_color + 3, row + x);
    }

    const std::vector<std::uint8_t> logo = render_logo(logo_size);
    // The loops index the logo as n × n four-byte pixels, so this minimum of 16 must agree with
    // the side render_logo produces.
    const std::int64_t n = std::max<std::int64_t>(logo_size, 16);
    // Signed 64-bit positions may lie outside the picture: centre 3 with n = 16 gives left = -5,
    // and the first five logo columns are skipped.
    const std::int64_t left = std::int64_t{logo_centre_x} - n / 2;
    const std::int64_t top_row = std::int64_t{logo_centre_y} - n / 2;
    for (std::int64_t ly = 0; ly < n; ++ly) {
        const std::int64_t y = top_row + ly;
        if (y < 0 || y >= height) continue;
        for (std::int64_t lx = 0; lx < n; ++lx) {
            const std::int64_t x = left + lx;
            if (x < 0 || x >= width) continue;
            const std::uint8_t* src = logo.data() + static_cast<std::size_t>(ly * n + lx) * 4;
            const float a = static_cast<float>(src[3]) / 255.0f;
            if (!(a > 0.0f)) continue;
            std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * row_bytes +
                                static_cast<std::size_t>(x) * 3;
            for (int ch = 0; ch < 3; ++ch) {
                // The background is opaque, so no division by a resulting alpha is needed: 200 at
                // alpha 51 over 100 gives 120.
                dst[ch] = round_channel(static_cast<float>(dst[ch]) * (1.0f - a) +
                                        static_cast<float>(src[ch]) * a);
            }
        }
    }
    return out;
}

}  // namespace bw
