#pragma once
// The supersampled float canvas the logo is drawn on, and its three
// drawing operations. Every operation composites with the one "over" rule.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace bw {

struct LogoColor {
    float r = 0, g = 0, b = 0;
};

struct CanvasPoint {
    float x = 0, y = 0;
};

// Width × height pixels of four floats (red, green, blue, alpha), row-major
// from the top-left, straight alpha; every pixel starts as 0, 0, 0, 0.
struct FloatCanvas {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<float> pixels;

    FloatCanvas(std::int64_t w, std::int64_t h);
    float* at(std::int64_t x, std::int64_t y) {
        return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x)) * 4;
    }
    const float* at(std::int64_t x, std::int64_t y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x)) * 4;
    }
};

enum class StarKind { FivePointStar = 0, Sparkle = 1, Dot = 2 };

struct StarSpec {
    StarKind kind = StarKind::FivePointStar;
    float x = 0, y = 0;   // centre, canvas pixels
    float size = 0;
    LogoColor color;
    float alpha = 0;
    float phase = 0;      // in [0, 1): turns the shape
};

// Composites colour `c` with coverage `k` over one pixel.
void composite_over(float* pixel, float k, LogoColor c);

// A round soft blob: coverage (1 - d)^power × strength, d the distance from
// the centre divided by the radius.
void soft_brush(FloatCanvas& canvas, LogoColor color, float cx, float cy, float radius,
                float strength, float power);

// A closed polygon filled with uniform coverage min(1, opacity), scanned at
// pixel-centre rows with even-odd pairing of the edge crossings.
void fill_polygon(FloatCanvas& canvas, std::span<const CanvasPoint> points, LogoColor color,
                  float opacity);

// One star: soft halo, the shape of its kind, and a white core.
void draw_star(FloatCanvas& canvas, const StarSpec& star);

}  // namespace bw
