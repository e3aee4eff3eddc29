/*
 * Checks the installer picture path from both ends: encode_bmp24, which turns top-down RGB bytes
 * into a 24-bit BMP, and paint_installer_bitmap, which lays the logo over a vertical gradient.
 * Encoded files are read back by byte offset with le16 and le32. Painted pictures are sampled with
 * at() and compared with values worked out here from render_logo's RGBA pixels, so a change in the
 * logo's drawing doesn't break the placement tests.
 */
#include "logo/bmp.h"

#include <gtest/gtest.h>

#include <cmath>

#include "decoders.h"
#include "logo/logo.h"

namespace bw {
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of Rgb8.
// The int conversions print channels as numbers; a stream would write a uint8_t as a character.
void PrintTo(const Rgb8& c, std::ostream* os) { *os << "(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ")"; }
}  // namespace bw

using namespace bw;
using namespace bw::test;

TEST(EncodeBmp24, OneRedPixelIsAFiftyEightByteFile) {
    // 58 = 14 + 40 header bytes + one row of 4: three colour bytes padded to a multiple of four.
    // The bytes 0x13, 0x0B are 2835 in little-endian order.
    const Bytes expected = {
        'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
        40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0,
        0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x00, 0x00, 0xFF, 0x00,  // blue, green, red, padding
    };
    EXPECT_EQ(encode_bmp24(Bytes{255, 0, 0}, 1, 1), expected);
}

TEST(EncodeBmp24, HeaderFieldsPaddingAndBottomUpRows) {
    struct Case {
        // The stride is 3 * w rounded up to a multiple of 4: width 5 needs 15 bytes and takes 16,
        // while width 4 needs exactly 12 and has no padding.
        std::uint32_t w, h, stride;
    } cases[] = {{4, 3, 12}, {5, 2, 16}, {7, 4, 24}, {2, 5, 8}, {3, 1, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        Bytes rgb(std::size_t{c.w} * c.h * 3);
        // 7 is odd and the largest picture has 84 bytes, so no two bytes of a picture are equal
        // even after wrapping at 256. A swapped channel, column or row therefore shows up.
        for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7 + 1);
        Bytes bmp = encode_bmp24(rgb, c.w, c.h);
        // ASSERT, since the reads below index into the file by these sizes.
        ASSERT_EQ(bmp.size(), 54u + c.stride * c.h);
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        // Pairs of byte offset and expected value. The height at 22 is positive, which in a BMP
        // means the rows are stored from the bottom up.
        const std::pair<std::size_t, std::uint32_t> fields32[] = {
            {2, 54 + c.stride * c.h}, {6, 0}, {10, 54}, {14, 40}, {18, c.w}, {22, c.h},
            {30, 0}, {34, c.stride * c.h}, {38, 2835}, {42, 2835}, {46, 0}, {50, 0}};
        for (auto [at, value] : fields32) EXPECT_EQ(le32(bmp, at), value) << "offset " << at;
        EXPECT_EQ(le16(bmp, 26), 1);
        EXPECT_EQ(le16(bmp, 28), 24);
        for (std::uint32_t file_row = 0; file_row < c.h; ++file_row) {
            std::uint32_t y = c.h - 1 - file_row;  // the first stored row is the bottom one
            const std::uint8_t* row = bmp.data() + 54 + file_row * c.stride;
            for (std::uint32_t x = 0; x < c.w; ++x) {
                const std::uint8_t* src = rgb.data() + (std::size_t{y} * c.w + x) * 3;
                EXPECT_EQ(row[x * 3], src[2]);
                EXPECT_EQ(row[x * 3 + 1], src[1]);
                EXPECT_EQ(row[x * 3 + 2], src[0]);
            }
            for (std::uint32_t p = c.w * 3; p < c.stride; ++p) EXPECT_EQ(row[p], 0);
        }
    }
}

// A 1 x 2 picture needs 6 bytes and gets 5. The empty pattern accepts whatever the dying process
// prints.
TEST(EncodeBmp24DeathTest, WrongByteCountEndsTheProcess) {
    EXPECT_DEATH(encode_bmp24(Bytes(5), 1, 2), "");
}

namespace {

// Reads a pixel of a tightly packed RGB picture, with row 0 at the top. The caller keeps x and y
// in range.
Rgb8 at(const Bytes& rgb, std::uint32_t w, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = rgb.data() + (std::size_t{y} * w + x) * 3;
    return {p[0], p[1], p[2]};
}

}  // namespace

TEST(PaintInstallerBitmap, WizardGradientRunsFromTopToBottomColour) {
    const Bytes rgb = paint_installer_bitmap(164, 314, {27, 34, 74}, {7, 10, 24}, 132, 82, 118);
    ASSERT_EQ(rgb.size(), 164u * 314u * 3u);
    // The logo covers rows 52 to 183 and columns 16 to 147; column 0 and
    // the end rows show the gradient alone.
    for (std::uint32_t x = 0; x < 164; ++x) {
        EXPECT_EQ(at(rgb, 164, x, 0), (Rgb8{27, 34, 74})) << x;
        EXPECT_EQ(at(rgb, 164, x, 313), (Rgb8{7, 10, 24})) << x;
    }
    // Row 157: t = 157 / 313; 27 - 10.03, 34 - 12.04, 74 - 25.08 rounded.
    EXPECT_EQ(at(rgb, 164, 0, 157), (Rgb8{17, 22, 49}));
    // Rows only darken towards the bottom.
    for (std::uint32_t y = 1; y < 314; ++y) EXPECT_LE(at(rgb, 164, 0, y).b, at(rgb, 164, 0, y - 1).b);
}

TEST(PaintInstallerBitmap, LogoPlacedAtCentreMinusHalfAndClipped) {
    // An odd size shows the integer halves: 17 at (10, 10) starts at (2, 2).
    const auto logo = render_logo(17);
    // Equal top and bottom colours make the gradient flat, so the expected blend can start from
    // 100 everywhere.
    const Bytes rgb = paint_installer_bitmap(30, 20, {100, 100, 100}, {100, 100, 100}, 17, 10, 10);
    for (std::uint32_t ly = 0; ly < 17; ++ly) {
        for (std::uint32_t lx = 0; lx < 17; ++lx) {
            const std::uint8_t* l = logo.data() + (std::size_t{ly} * 17 + lx) * 4;
            float a = l[3] / 255.0f;
            Rgb8 want{static_cast<std::uint8_t>(std::lround(100 * (1 - a) + l[0] * a)),
                      static_cast<std::uint8_t>(std::lround(100 * (1 - a) + l[1] * a)),
                      static_cast<std::uint8_t>(std::lround(100 * (1 - a) + l[2] * a))};
            EXPECT_EQ(at(rgb, 30, 2 + lx, 2 + ly), want) << lx << "," << ly;
        }
    }
    // The logo's columns are 2 to 18, so 19 is the first one past its right side.
    EXPECT_EQ(at(rgb, 30, 19, 10), (Rgb8{100, 100, 100}));

    // A logo hanging over every edge of a small picture: its middle lands on it.
    const auto big = render_logo(40);
    const Bytes small = paint_installer_bitmap(6, 4, {0, 0, 0}, {0, 0, 0}, 40, 3, 2);
    // The logo starts at 3 - 20 = -17 and 2 - 20 = -18, so its pixel (17, 18) is the first one on
    // the picture.
    const std::uint8_t* mid = big.data() + (std::size_t{18} * 40 + 17) * 4;  // lands at (0, 0)
    ASSERT_EQ(mid[3], 255);
    EXPECT_EQ(at(small, 6, 0, 0), (Rgb8{mid[0], mid[1], mid[2]}));
}

TEST(PaintInstallerBitmap, HeaderLogoStaysBetweenColumns97And146) {
    // Size 50 around (122, 28) starts at 122 - 25 = 97 and 28 - 25 = 3, and so ends at column 146
    // and row 52.
    const Bytes rgb = paint_installer_bitmap(150, 57, {255, 255, 255}, {255, 255, 255}, 50, 122, 28);
    // Starts as an inverted range, so the first pixel that isn't white sets both ends.
    std::uint32_t min_x = 150, max_x = 0;
    for (std::uint32_t y = 0; y < 57; ++y) {
        for (std::uint32_t x = 0; x < 150; ++x) {
            if (at(rgb, 150, x, y) == Rgb8{255, 255, 255}) continue;
            min_x = std::min(min_x, x);
            max_x = std::max(max_x, x);
            EXPECT_GE(y, 3u);
            EXPECT_LE(y, 52u);
        }
    }
    EXPECT_GE(min_x, 97u);
    EXPECT_LE(max_x, 146u);
    // The sphere's opaque middle shows the logo's own colour.
    const auto logo = render_logo(50);
    const std::uint8_t* centre = logo.data() + (std::size_t{25} * 50 + 25) * 4;
    // With full alpha the background has no share, so the painted pixel can be compared with the
    // logo's directly.
    ASSERT_EQ(centre[3], 255);
    EXPECT_EQ(at(rgb, 150, 122, 28), (Rgb8{centre[0], centre[1], centre[2]}));
}

// With one row there is no distance between top and bottom to divide by, and the top colour must
// win. The logo's centre at (-100, -100) keeps it wholly off the picture.
TEST(PaintInstallerBitmap, SingleRowTakesTheTopColour) {
    const Bytes rgb = paint_installer_bitmap(3, 1, {9, 8, 7}, {200, 100, 50}, 16, -100, -100);
    EXPECT_EQ(rgb, (Bytes{9, 8, 7, 9, 8, 7, 9, 8, 7}));
}
