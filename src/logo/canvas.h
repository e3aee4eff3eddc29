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
//
// A canvas may hold only a band of its rows (first_row up to row_end()):
// drawing then touches only those rows, and each of them ends up exactly as
// on the whole canvas, because every pixel sees the same operations in the
// same order. Large pictures are drawn band by band to bound the memory.
struct FloatCanvas {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t first_row = 0;
    std::int64_t rows = 0;  // rows held, from first_row
    std::vector<float> pixels;

    FloatCanvas(std::int64_t w, std::int64_t h);
    // Rows first_row .. first_row + rows - 1 of a w × h canvas.
    FloatCanvas(std::int64_t w, std::int64_t h, std::int64_t first_row, std::int64_t rows);

    // Clears the canvas and makes it hold rows `first` .. `first + count - 1`
    // (no more rows than it was made with).
    void start_band(std::int64_t first, std::int64_t count);

    std::int64_t row_end() const { return first_row + rows; }
    float* at(std::int64_t x, std::int64_t y) {
        return pixels.data() + offset(x, y);
    }
    const float* at(std::int64_t x, std::int64_t y) const {
        return pixels.data() + offset(x, y);
    }

private:
    std::size_t offset(std::int64_t x, std::int64_t y) const {
        return (static_cast<std::size_t>(y - first_row) * static_cast<std::size_t>(width) +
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
