#pragma once
// Uncompressed 24-bit BMP files and the setup wizard's pictures: a vertical
// two-colour gradient with the logo composited on it.
#include <cstdint>
#include <span>
#include <vector>

namespace bw {

struct Rgb8 {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

// The BMP file of `rgb` (width × height pixels of red, green, blue bytes,
// rows top to bottom): a 54-byte header, then the rows bottom-up as blue,
// green, red, each padded with zeros to a multiple of 4 bytes. The byte
// count must equal width × height × 3 (and the file must fit the format's
// 32-bit fields); anything else is a programming error that ends the process.
std::vector<std::uint8_t> encode_bmp24(std::span<const std::uint8_t> rgb, std::uint32_t width,
                                       std::uint32_t height);

// Width × height RGB8 pixels, rows from the top: each row the colour between
// `top` (row 0) and `bottom` (last row), then the logo of `logo_size` pixels
// composited over it with its top-left corner at (centre - size / 2), clipped
// to the picture.
std::vector<std::uint8_t> paint_installer_bitmap(std::uint32_t width, std::uint32_t height,
                                                 Rgb8 top, Rgb8 bottom, std::uint32_t logo_size,
                                                 std::int32_t logo_centre_x,
                                                 std::int32_t logo_centre_y);

}  // namespace bw
