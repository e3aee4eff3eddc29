#include "logo/canvas.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace bw;

namespace {

constexpr LogoColor RED{1, 0, 0};
constexpr LogoColor BLUE{0, 0, 1};

bool untouched(const FloatCanvas& c, std::int64_t x, std::int64_t y) {
    const float* p = c.at(x, y);
    return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0;
}

float alpha(const FloatCanvas& c, std::int64_t x, std::int64_t y) { return c.at(x, y)[3]; }

}  // namespace

TEST(CompositeOver, MixesStraightColoursByCoverage) {
    struct Case {
        float start[4];
        float k;
        LogoColor color;
        float expect[4];
    } cases[] = {
        {{0, 0, 0, 0}, 0.5f, RED, {1, 0, 0, 0.5f}},            // onto nothing: the colour itself
        {{0, 0, 1, 1}, 0.25f, RED, {0.25f, 0, 0.75f, 1}},      // onto opaque: a plain mix
        {{0, 0, 1, 0.5f}, 0.5f, RED, {2 / 3.0f, 0, 1 / 3.0f, 0.75f}},  // weights by the old alpha
        {{0, 0, 1, 0.5f}, 0.0f, RED, {0, 0, 1, 0.5f}},         // no coverage: unchanged
        {{0, 0, 1, 0.5f}, -1.0f, RED, {0, 0, 1, 0.5f}},
        {{0, 0, 1, 0.5f}, 1.0f, RED, {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        float p[4] = {c.start[0], c.start[1], c.start[2], c.start[3]};
        composite_over(p, c.k, c.color);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(p[i], c.expect[i], 1e-6f) << "k " << c.k << " channel " << i;
    }
}

TEST(SoftBrush, IsSymmetricAndStaysInsideItsRadius) {
    FloatCanvas canvas(16, 16);
    soft_brush(canvas, RED, 8.0f, 8.0f, 6.0f, 0.8f, 2.0f);
    for (std::int64_t y = 0; y < 16; ++y) {
        for (std::int64_t x = 0; x < 16; ++x) {
            float dx = x + 0.5f - 8.0f, dy = y + 0.5f - 8.0f;
            float d = std::sqrt(dx * dx + dy * dy) / 6.0f;
            if (d >= 1.0f) {
                EXPECT_TRUE(untouched(canvas, x, y)) << x << "," << y;
            } else {
                EXPECT_NEAR(alpha(canvas, x, y), std::pow(1.0f - d, 2.0f) * 0.8f, 1e-6f) << x << "," << y;
            }
            EXPECT_EQ(alpha(canvas, x, y), alpha(canvas, 15 - x, y));
            EXPECT_EQ(alpha(canvas, x, y), alpha(canvas, x, 15 - y));
        }
    }
    // The last row and column inside the radius are reached.
    EXPECT_GT(alpha(canvas, 13, 8), 0.0f);
    EXPECT_GT(alpha(canvas, 8, 13), 0.0f);
}

TEST(SoftBrush, ClipsAtEveryEdgeAndIgnoresEmptyBrushes) {
    FloatCanvas canvas(8, 6);
    soft_brush(canvas, RED, 0.0f, 0.0f, 50.0f, 1.0f, 1.0f);
    soft_brush(canvas, RED, 8.0f, 6.0f, 3.0f, 1.0f, 1.0f);
    soft_brush(canvas, RED, -100.0f, 300.0f, 3.0f, 1.0f, 1.0f);
    EXPECT_GT(alpha(canvas, 7, 5), 0.0f);

    FloatCanvas empty(8, 6);
    soft_brush(empty, RED, 4, 3, 0.0f, 1.0f, 1.0f);
    soft_brush(empty, RED, 4, 3, 3.0f, 0.0f, 1.0f);
    soft_brush(empty, RED, 4, 3, -3.0f, 1.0f, 1.0f);
    for (std::int64_t y = 0; y < 6; ++y)
        for (std::int64_t x = 0; x < 8; ++x) EXPECT_TRUE(untouched(empty, x, y));
}

TEST(FillPolygon, FillsPixelCentresBetweenRoundedCrossings) {
    // A rectangle from x 2.2 to 6.7 and y 1 to 4: rows 1..3 (the centre of
    // row 4 lies on the closing edge), columns round(2.2) .. round(6.7) - 1.
    const CanvasPoint rect[] = {{2.2f, 1.0f}, {6.7f, 1.0f}, {6.7f, 4.0f}, {2.2f, 4.0f}};
    struct Case {
        float opacity;
        float expect_alpha;
    } cases[] = {{0.25f, 0.25f}, {1.0f, 1.0f}, {3.0f, 1.0f}};
    for (const Case& c : cases) {
        FloatCanvas canvas(10, 6);
        fill_polygon(canvas, rect, BLUE, c.opacity);
        for (std::int64_t y = 0; y < 6; ++y) {
            for (std::int64_t x = 0; x < 10; ++x) {
                bool inside = y >= 1 && y <= 3 && x >= 2 && x <= 6;
                if (inside) {
                    EXPECT_EQ(alpha(canvas, x, y), c.expect_alpha) << x << "," << y;
                    EXPECT_EQ(canvas.at(x, y)[2], 1.0f);
                } else {
                    EXPECT_TRUE(untouched(canvas, x, y)) << x << "," << y;
                }
            }
        }
    }
}

TEST(FillPolygon, EmptyRowsDegenerateShapesAndClipping) {
    FloatCanvas canvas(16, 16);
    // A flat polygon has no crossings; zero opacity draws nothing.
    const CanvasPoint flat[] = {{1, 2.5f}, {12, 2.5f}, {6, 2.5f}};
    fill_polygon(canvas, flat, RED, 1.0f);
    const CanvasPoint square[] = {{1, 1}, {9, 1}, {9, 9}, {1, 9}};
    fill_polygon(canvas, square, RED, 0.0f);
    fill_polygon(canvas, square, RED, -2.0f);
    for (std::int64_t y = 0; y < 16; ++y)
        for (std::int64_t x = 0; x < 16; ++x) ASSERT_TRUE(untouched(canvas, x, y));

    // Far past every edge: only the part on the canvas is filled.
    const CanvasPoint wide[] = {{-40, -30}, {5, -30}, {5, 100}, {-40, 100}};
    fill_polygon(canvas, wide, RED, 1.0f);
    const CanvasPoint beyond[] = {{20, 2}, {30, 2}, {30, 8}};
    fill_polygon(canvas, beyond, RED, 1.0f);
    const CanvasPoint right[] = {{12, 3}, {400, 3}, {400, 5}, {12, 5}};
    fill_polygon(canvas, right, RED, 1.0f);
    for (std::int64_t y = 0; y < 16; ++y) {
        for (std::int64_t x = 0; x < 16; ++x) {
            bool filled = x < 5 || (x >= 12 && y >= 3 && y <= 4);
            EXPECT_EQ(alpha(canvas, x, y), filled ? 1.0f : 0.0f) << x << "," << y;
        }
    }
}

TEST(DrawStar, ShapesPointUpwardAtPhaseZero) {
    // 64 × 64, star of size 20 at the centre: sample points outside the
    // white core (radius 11), where only the shape makes a pixel opaque.
    struct Case {
        StarKind kind;
        int opaque[2][2];       // pixels the shape covers
        int translucent[2][2];  // pixels only the halo reaches
    } cases[] = {
        // Five points: a tip straight up; straight down is an inner corner.
        {StarKind::FivePointStar, {{32, 14}, {31, 14}}, {{32, 47}, {31, 47}}},
        // Sparkle: long rays up, down, left and right, none on the diagonals.
        {StarKind::Sparkle, {{32, 50}, {13, 32}}, {{48, 48}, {15, 15}}},
        // Dot: a disc of radius 8.4 with a soft edge out to 10.4.
        {StarKind::Dot, {{32, 24}, {39, 32}}, {{32, 21}, {43, 32}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        FloatCanvas canvas(64, 64);
        draw_star(canvas, StarSpec{c.kind, 32.0f, 32.0f, 20.0f, BLUE, 1.0f, 0.0f});
        for (const auto& p : c.opaque) EXPECT_EQ(alpha(canvas, p[0], p[1]), 1.0f) << p[0] << "," << p[1];
        for (const auto& p : c.translucent) {
            EXPECT_GT(alpha(canvas, p[0], p[1]), 0.0f) << p[0] << "," << p[1];
            EXPECT_LT(alpha(canvas, p[0], p[1]), 0.5f) << p[0] << "," << p[1];
        }
        // The halo reaches 2.6 × size: the corners (distance 45) are inside it,
        // a canvas far larger would not be touched beyond 52.
        EXPECT_GT(alpha(canvas, 0, 0), 0.0f);
        // The core turns the centre nearly white.
        EXPECT_GT(canvas.at(32, 32)[0], 0.75f);
    }
}

TEST(DrawStar, StarsAcrossTheEdgesAreClipped) {
    for (StarKind kind : {StarKind::FivePointStar, StarKind::Sparkle, StarKind::Dot}) {
        FloatCanvas canvas(20, 12);
        const float spots[][2] = {{-3, -3}, {21, 5}, {10, 13}, {-50, 40}, {0, 12}};
        for (const auto& s : spots) draw_star(canvas, StarSpec{kind, s[0], s[1], 6.0f, RED, 0.9f, 0.37f});
        EXPECT_GT(alpha(canvas, 0, 0), 0.0f);
        EXPECT_GT(alpha(canvas, 19, 5), 0.0f);
    }
}
