#include "logo/logo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

using namespace bw;

namespace {

struct Pixel {
    int r, g, b, a;
};

Pixel pixel_at(const std::vector<std::uint8_t>& px, int n, int x, int y) {
    const std::uint8_t* p = px.data() + (static_cast<std::size_t>(y) * n + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

double centre_distance(int n, int x, int y) {
    double dx = x + 0.5 - n / 2.0, dy = y + 0.5 - n / 2.0;
    return std::sqrt(dx * dx + dy * dy) / n;
}

// The bare sphere's colour at an output pixel, from the shading model in
// double precision: the mean of the 3 × 3 supersamples, all opaque.
Pixel bare_sphere(int n, int X, int Y) {
    const double W = 3.0 * n, c = W / 2, R = 0.325 * W;
    double sum[3] = {0, 0, 0};
    for (int dy = 0; dy < 3; ++dy) {
        for (int dx = 0; dx < 3; ++dx) {
            double nx = (3 * X + dx + 0.5 - c) / R, ny = (3 * Y + dy + 0.5 - c) / R;
            double nz = std::sqrt(std::max(0.0, 1 - (nx * nx + ny * ny)));
            // Diffuse and specular light from the upper left, a blue rim.
            double D = std::pow(std::max(0.0, nz * 0.7465366 - nx * 0.41806048 - ny * 0.5175987), 0.85);
            double S = std::pow(std::max(0.0, nz * 0.9344883 - nx * 0.22368419 - ny * 0.2769423), 26);
            double T = std::pow(1 - nz, 3.4);
            sum[0] += std::min(1.0, T * 0.165 + std::min(1.0, D * 0.14 + 0.02 + S * 0.55));
            sum[1] += std::min(1.0, T * 0.22 + std::min(1.0, D * 0.16 + 0.03 + S * 0.6));
            sum[2] += std::min(1.0, T * 0.7125 + std::min(1.0, D * 0.32 + 0.08 + S * 0.85));
        }
    }
    auto byte = [](double v) { return static_cast<int>(std::lround(v / 9 * 255)); };
    return {byte(sum[0]), byte(sum[1]), byte(sum[2]), 255};
}

}  // namespace

TEST(RenderLogo, SizeIsAtLeastSixteenAndTheOutputDeterministic) {
    const auto sixteen = render_logo(16);
    ASSERT_EQ(sixteen.size(), 16u * 16u * 4u);
    EXPECT_EQ(render_logo(0), sixteen);
    EXPECT_EQ(render_logo(1), sixteen);
    EXPECT_EQ(render_logo(17).size(), 17u * 17u * 4u);
    EXPECT_EQ(render_logo(100), render_logo(100));
}

TEST(RenderLogo, SizeTooLargeToCountFailsAsMemoryExhaustion) {
    // 2^32 - 1 pixels a side: the byte count overflows 64 bits.
    EXPECT_THROW(render_logo(0xFFFFFFFFu), std::bad_alloc);
}

TEST(RenderLogo, DrawingStaysInsideItsDiscWithAnOpaqueSphere) {
    // The halo, the rays and their stars reach at most 0.47 × the canvas
    // from the centre; the sphere (radius 0.325) is opaque everywhere.
    for (int n : {16, 17, 64, 128, 256}) {
        SCOPED_TRACE(n);
        const auto px = render_logo(static_cast<std::uint32_t>(n));
        int translucent = 0;
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                Pixel p = pixel_at(px, n, x, y);
                double d = centre_distance(n, x, y);
                if (d > 0.48 + 1.0 / n) {
                    ASSERT_TRUE(p.r == 0 && p.g == 0 && p.b == 0 && p.a == 0) << x << "," << y;
                } else if (d < 0.32 - 1.0 / n) {
                    ASSERT_EQ(p.a, 255) << x << "," << y;
                } else if (p.a > 0 && p.a < 255) {
                    ++translucent;
                }
            }
        }
        EXPECT_GT(translucent, 0);  // the soft halo and the sphere's antialiased edge
        Pixel corner = pixel_at(px, n, 0, 0);
        EXPECT_TRUE(corner.r == 0 && corner.g == 0 && corner.b == 0 && corner.a == 0);
        EXPECT_EQ(pixel_at(px, n, n / 2, n / 2).a, 255);
    }
}

TEST(RenderLogo, SphereAndHaloColoursAtFixedPoints) {
    // Points no star reaches: shading and halo alone decide these pixels.
    struct Case {
        int n, x, y;
    } sphere_points[] = {
        {64, 24, 24}, {64, 40, 32},                          // lit upper left, shaded right
        {256, 96, 96}, {256, 80, 80}, {256, 160, 128}, {256, 176, 128},
    };
    for (const Case& c : sphere_points) {
        const auto px = render_logo(static_cast<std::uint32_t>(c.n));
        Pixel got = pixel_at(px, c.n, c.x, c.y), want = bare_sphere(c.n, c.x, c.y);
        EXPECT_NEAR(got.r, want.r, 2) << c.n << " " << c.x << "," << c.y;
        EXPECT_NEAR(got.g, want.g, 2) << c.n << " " << c.x << "," << c.y;
        EXPECT_NEAR(got.b, want.b, 2) << c.n << " " << c.x << "," << c.y;
        EXPECT_EQ(got.a, 255);
    }
    // Lit side bright, far side dark blue.
    const auto px = render_logo(256);
    Pixel lit = pixel_at(px, 256, 96, 96), dark = pixel_at(px, 256, 176, 128);
    EXPECT_GT(lit.b, 200);
    EXPECT_LT(dark.r + dark.g + dark.b, 120);
    EXPECT_GT(dark.b, dark.r + dark.g);

    // The faint blue halo just outside the sphere, above it.
    Pixel halo = pixel_at(px, 256, 132, 40);
    EXPECT_NEAR(halo.r, 77, 2);
    EXPECT_NEAR(halo.g, 97, 2);
    EXPECT_NEAR(halo.b, 222, 2);
    EXPECT_NEAR(halo.a, 3, 1);
}

TEST(RenderLogo, ThirteenRaysOneInEachAngularSector) {
    // Ray k starts at angle k / 13 of a turn plus up to 0.45 radians, with
    // its head 1.08 to 1.48 sphere radii from the centre.
    const int n = 256;
    const auto px = render_logo(n);
    const double sector = 2 * std::numbers::pi / 13;
    int strongest[13] = {};
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            double d = centre_distance(n, x, y);
            if (d < 0.345 || d > 0.47) continue;
            double angle = std::atan2(y + 0.5 - n / 2.0, x + 0.5 - n / 2.0);
            if (angle < 0) angle += 2 * std::numbers::pi;
            int k = static_cast<int>(angle / sector);
            double within = angle - k * sector;
            // Only the part of the sector a head can take, with a margin
            // for the size of the head star.
            if (within < 0.03 || within > 0.42) continue;
            strongest[k] = std::max(strongest[k], pixel_at(px, n, x, y).a);
        }
    }
    for (int k = 0; k < 13; ++k) EXPECT_GT(strongest[k], 120) << "ray " << k;
}

TEST(RenderLogo, BandHeightDoesNotChangeThePixels) {
    // Band edges cut through the halo, the sphere, stars and ray tails; a
    // pixel clipped away or drawn twice at a seam changes the bytes.
    for (std::uint32_t n : {16u, 61u, 256u}) {
        const auto whole = render_logo_in_bands(n, n);
        for (std::uint32_t band : {1u, 2u, 7u, 64u}) {
            EXPECT_TRUE(render_logo_in_bands(n, band) == whole) << n << " in bands of " << band;
        }
        EXPECT_TRUE(render_logo_in_bands(n, 0) == whole);  // taken as 1
        EXPECT_TRUE(render_logo(n) == whole);
    }
}

TEST(RenderLogo, LargestSizeKeepsItsShape) {
    // 4096 pixels: 2.4 GB of supersampled canvas in all, far past 32-bit
    // byte offsets, drawn band by band. Reduced by four it must match the
    // 1024-pixel logo.
    const int big = 4096, small = 1024;
    const auto large = render_logo(big);
    ASSERT_EQ(large.size(), std::size_t{4096} * 4096 * 4);
    const auto reference = render_logo(small);
    double alpha_error = 0, colour_error = 0;
    for (int y = 0; y < small; ++y) {
        for (int x = 0; x < small; ++x) {
            double a = 0, premultiplied[3] = {0, 0, 0};
            for (int dy = 0; dy < 4; ++dy)
                for (int dx = 0; dx < 4; ++dx) {
                    Pixel p = pixel_at(large, big, 4 * x + dx, 4 * y + dy);
                    a += p.a;
                    premultiplied[0] += p.r * p.a / 255.0;
                    premultiplied[1] += p.g * p.a / 255.0;
                    premultiplied[2] += p.b * p.a / 255.0;
                }
            Pixel q = pixel_at(reference, small, x, y);
            alpha_error += std::abs(a / 16 - q.a);
            colour_error += std::abs(premultiplied[0] / 16 - q.r * q.a / 255.0) +
                            std::abs(premultiplied[1] / 16 - q.g * q.a / 255.0) +
                            std::abs(premultiplied[2] / 16 - q.b * q.a / 255.0);
        }
    }
    const double pixels = double(small) * small;
    EXPECT_LT(alpha_error / pixels, 1.0);
    EXPECT_LT(colour_error / pixels / 3, 1.0);
    // The bottom-right corner, the last bytes of the canvas, is empty.
    EXPECT_EQ(pixel_at(large, big, big - 1, big - 1).a, 0);
    EXPECT_EQ(pixel_at(large, big, big / 2, big - big / 4).a, 255);
}

TEST(RenderLogo, StarsAtFixedPoints) {
    // Stars at 256 pixels whose colour is far from the sphere's own blue
    // (where blue always exceeds red): their place, kind and colour come
    // from the seeded point sets.
    const auto px = render_logo(256);
    // Surface stars, drawn over everything inside the sphere.
    Pixel mint = pixel_at(px, 256, 150, 97);    // five-point star, colour 5
    Pixel red = pixel_at(px, 256, 111, 113);    // sparkle near the highlight, colour 0
    Pixel gold = pixel_at(px, 256, 104, 174);   // sparkle low on the left, colour 2
    Pixel white = pixel_at(px, 256, 180, 108);  // dot, colour 9
    EXPECT_TRUE(mint.g > mint.b && mint.b > mint.r + 40) << mint.r << " " << mint.g << " " << mint.b;
    EXPECT_TRUE(red.r > red.g + 30 && red.r > red.b + 30) << red.r << " " << red.g << " " << red.b;
    EXPECT_TRUE(gold.r > gold.b + 30 && gold.g > gold.b + 30) << gold.r << " " << gold.g << " " << gold.b;
    EXPECT_TRUE(white.r > 240 && white.g > 240 && white.b > 240);
    for (Pixel p : {mint, red, gold, white}) EXPECT_EQ(p.a, 255);
    // Inner stars in orange (colour 1): the largest dot, a five-point star
    // high up and a sparkle on the upper left.
    for (auto [x, y] : {std::pair{134, 118}, {144, 77}, {85, 89}}) {
        Pixel p = pixel_at(px, 256, x, y);
        EXPECT_GT(p.r, p.b + 40) << x << "," << y;
        EXPECT_GT(p.g, p.b) << x << "," << y;
    }
}
