/*
 * Draws soft blobs, filled polygons and stars on a float canvas that may hold only some of its
 * rows. Shapes are computed in whole-canvas coordinates and only the row loops are cut to the held
 * band, so moving the band does not shift a shape. Every drawn pixel goes through composite_over,
 * which makes the order of drawing calls part of the result. To draw in bands, call start_band and
 * then repeat the same drawing calls in the same order for each band.
 */
#include "logo/canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace bw {

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 2.0f * PI;

// Float to a pixel index without undefined behaviour for values far off
// the canvas (they only need to stay outside it).
std::int64_t to_index(float v) {
    // The negated comparison also catches NaN, which lands far to the left or above instead of
    // reaching the cast.
    if (!(v > -1e15f)) return -1'000'000'000'000'000;
    if (v > 1e15f) return 1'000'000'000'000'000;
    return static_cast<std::int64_t>(v);
}

struct Span1 {
    std::int64_t begin, end;
};

// Pixels whose square of half-side `radius` around `centre` touches the
// canvas: floor(centre - radius) up to ceil(centre + radius) + 1, clipped.
Span1 brush_range(float centre, float radius, std::int64_t limit) {
    // Centre 10.5 with radius 2 gives begin 8 and end 14, slightly generous because the callers
    // test the exact distance. A brush beyond the far edge gives begin > end, which the loops
    // treat as empty.
    std::int64_t b = std::max<std::int64_t>(0, to_index(std::floor(centre - radius)));
    std::int64_t e = std::min<std::int64_t>(
        limit, std::max<std::int64_t>(0, to_index(std::ceil(centre + radius) + 1.0f)));
    return {b, e};
}

// Narrows a row range of the whole canvas to the rows the canvas holds.
Span1 held_rows(const FloatCanvas& canvas, Span1 r) {
    return {std::max(r.begin, canvas.first_row), std::min(r.end, canvas.row_end())};
}

// With this argument order a NaN becomes 0, since std::max keeps its first argument when the
// comparison fails.
float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Even points lie at `outer` and odd ones at `inner`, so `count` must be even for tips and notches
// to alternate across the closing edge, and at most 10 to fit `pts`. Rows grow downwards, so the
// quarter turn subtracted from the angle puts the first tip straight up at phase 0.
void fill_star_shape(FloatCanvas& canvas, const StarSpec& s, int count, float turns,
                     float outer, float inner) {
    float theta = s.phase * turns * TWO_PI - PI / 2.0f;
    float step = TWO_PI / static_cast<float>(count);
    CanvasPoint pts[10];
    for (int i = 0; i < count; ++i) {
        float angle = theta + static_cast<float>(i) * step;
        float dist = (i % 2 == 0) ? outer : inner;
        pts[i] = {s.x + std::cos(angle) * dist, s.y + std::sin(angle) * dist};
    }
    fill_polygon(canvas, std::span<const CanvasPoint>(pts, static_cast<std::size_t>(count)),
                 s.color, s.alpha);
}

void draw_dot(FloatCanvas& canvas, const StarSpec& s) {
    float r = 0.42f * s.size;
    if (!(r > 0.0f) || !(s.alpha > 0.0f)) return;
    // The soft edge lies outside r and is at least one pixel wide. For size 50, r = 21 and e =
    // 2.52: coverage is full up to d = 21, half at 22.26 and zero at 23.52.
    float e = std::max(0.12f * r, 1.0f);
    float ro = r + e;
    Span1 cols = brush_range(s.x, ro, canvas.width);
    Span1 rows = held_rows(canvas, brush_range(s.y, ro, canvas.height));
    for (std::int64_t y = rows.begin; y < rows.end; ++y) {
        float dy = static_cast<float>(y) + 0.5f - s.y;
        for (std::int64_t x = cols.begin; x < cols.end; ++x) {
            float dx = static_cast<float>(x) + 0.5f - s.x;
            float d = std::sqrt(dx * dx + dy * dy);
            if (!(d < ro)) continue;
            float k = clamp01(clamp01((ro - d) / e) * s.alpha);
            composite_over(canvas.at(x, y), k, s.color);
        }
    }
}

// A canvas too large to count in size_t is as impossible as one too large
// for memory, and fails the same way instead of wrapping to a small buffer.
std::size_t float_count(std::int64_t w, std::int64_t h) {
    const std::size_t limit = std::numeric_limits<std::size_t>::max() / sizeof(float) / 4;
    std::size_t uw = static_cast<std::size_t>(std::max<std::int64_t>(0, w));
    std::size_t uh = static_cast<std::size_t>(std::max<std::int64_t>(0, h));
    // Dividing the limit avoids a product that could itself wrap; the zero test protects that
    // division.
    if (uw != 0 && uh > limit / uw) throw std::bad_alloc();
    return uw * uh * 4;
}

}  // namespace

FloatCanvas::FloatCanvas(std::int64_t w, std::int64_t h) : FloatCanvas(w, h, 0, h) {}

// Members are initialised in their declaration order, and each step reads the ones before it, so
// that order in the struct must stay. Height 100 with first 90 and count 20 holds 10 rows.
FloatCanvas::FloatCanvas(std::int64_t w, std::int64_t h, std::int64_t first, std::int64_t count)
    : width(std::max<std::int64_t>(0, w)),
      height(std::max<std::int64_t>(0, h)),
      first_row(std::clamp<std::int64_t>(first, 0, height)),
      rows(std::clamp<std::int64_t>(count, 0, height - first_row)),
      pixels(float_count(width, rows), 0.0f) {}

void FloatCanvas::start_band(std::int64_t first, std::int64_t count) {
    // Capacity comes from the buffer, not from `rows`, because a band cut short at the bottom must
    // not shrink later ones. The buffer is never resized here, so pointers into it stay valid but
    // now stand for other rows.
    const std::int64_t capacity = width > 0 ? static_cast<std::int64_t>(pixels.size() / 4) / width : 0;
    first_row = std::clamp<std::int64_t>(first, 0, height);
    rows = std::clamp<std::int64_t>(count, 0, std::min(capacity, height - first_row));
    std::fill(pixels.begin(), pixels.end(), 0.0f);
}

void composite_over(float* p, float k, LogoColor c) {
    if (!(k > 0.0f)) return;
    float a = p[3];
    // Colours are stored unmultiplied, so the old colour is weighted by its alpha and the sum
    // divided by the new alpha. Coverage 0.5 on an empty pixel stores c itself with alpha 0.5;
    // another 0.5 raises alpha to 0.75.
    float na = (1.0f - k) * a + k;
    if (!(na > 0.0f)) return;
    p[0] = ((1.0f - k) * (a * p[0]) + k * c.r) / na;
    p[1] = ((1.0f - k) * (a * p[1]) + k * c.g) / na;
    p[2] = ((1.0f - k) * (a * p[2]) + k * c.b) / na;
    p[3] = na;
}

void soft_brush(FloatCanvas& canvas, LogoColor color, float cx, float cy, float radius,
                float strength, float power) {
    if (!(radius > 0.0f) || !(strength > 0.0f)) return;
    Span1 cols = brush_range(cx, radius, canvas.width);
    Span1 rows = held_rows(canvas, brush_range(cy, radius, canvas.height));
    for (std::int64_t y = rows.begin; y < rows.end; ++y) {
        float dy = static_cast<float>(y) + 0.5f - cy;
        for (std::int64_t x = cols.begin; x < cols.end; ++x) {
            float dx = static_cast<float>(x) + 0.5f - cx;
            float d = std::sqrt(dx * dx + dy * dy) / radius;
            // Beyond the radius 1 - d is negative, and pow with a fractional power would give NaN.
            // Inside, d = 0.5 with power 2 and strength 0.8 gives coverage 0.2.
            if (d >= 1.0f) continue;
            float k = std::min(1.0f, std::max(0.0f, std::pow(1.0f - d, power) * strength));
            composite_over(canvas.at(x, y), k, color);
        }
    }
}

void fill_polygon(FloatCanvas& canvas, std::span<const CanvasPoint> points, LogoColor color,
                  float opacity) {
    if (!(opacity > 0.0f) || points.empty()) return;
    float k = std::min(1.0f, opacity);
    float lowest = points[0].y, highest = points[0].y;
    for (const CanvasPoint& p : points) {
        lowest = std::min(lowest, p.y);
        highest = std::max(highest, p.y);
    }
    std::int64_t row_begin = std::max<std::int64_t>(0, to_index(std::floor(lowest)));
    std::int64_t row_end = std::min<std::int64_t>(
        canvas.height, std::max<std::int64_t>(0, to_index(std::ceil(highest) + 1.0f)));
    row_begin = std::max(row_begin, canvas.first_row);
    row_end = std::min(row_end, canvas.row_end());
    std::vector<float> crossings;
    crossings.reserve(points.size());
    std::size_t n = points.size();
    for (std::int64_t row = row_begin; row < row_end; ++row) {
        float ys = static_cast<float>(row) + 0.5f;
        crossings.clear();
        for (std::size_t i = 0; i < n; ++i) {
            const CanvasPoint& a = points[i];
            const CanvasPoint& b = points[(i + 1) % n];
            // Half-open tests count a vertex on the scan line once where the outline passes
            // through it. Horizontal edges match neither test, so b.y - a.y is not zero in the
            // division.
            if ((ys >= a.y && ys < b.y) || (ys < a.y && ys >= b.y)) {
                crossings.push_back(a.x + (b.x - a.x) * ((ys - a.y) / (b.y - a.y)));
            }
        }
        if (crossings.size() < 2) continue;
        // Edges are met in outline order; pairing needs the crossings from left to right, so that
        // each pair encloses an inside stretch.
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Rounding picks the pixels whose centres lie inside: crossings 2.4 and 5.6 fill
            // columns 2 to 5.
            std::int64_t x_begin = to_index(std::round(std::max(0.0f, crossings[i])));
            std::int64_t x_end = to_index(std::round(std::min(crossings[i + 1],
                                                              static_cast<float>(canvas.width))));
            // A very large width can round up when converted to float, so the end is limited again
            // in integers.
            x_end = std::min(x_end, canvas.width);
            for (std::int64_t x = x_begin; x < x_end; ++x) {
                composite_over(canvas.at(x, row), k, color);
            }
        }
    }
}

void draw_star(FloatCanvas& canvas, const StarSpec& s) {
    // The halo goes first so that it stays under the shape, and the white core last so that it
    // brightens the middle. All sizes scale with s.size and all strengths with s.alpha, so a star
    // with either at zero draws nothing.
    soft_brush(canvas, s.color, s.x, s.y, 2.6f * s.size, 0.3f * s.alpha, 2.2f);
    switch (s.kind) {
    case StarKind::FivePointStar:
        // Ten points make five tips, which repeat every 0.2 turn; 1.2 turns are six such steps, so
        // the shape at phase 1 would match phase 0.
        fill_star_shape(canvas, s, 10, 1.2f, s.size, 0.44f * s.size);
        break;
    case StarKind::Sparkle:
        fill_star_shape(canvas, s, 8, 1.6f, 1.2f * s.size, 0.24f * s.size);
        break;
    case StarKind::Dot:
        draw_dot(canvas, s);
        break;
    }
    soft_brush(canvas, LogoColor{1.0f, 1.0f, 1.0f}, s.x, s.y, 0.55f * s.size, 0.9f * s.alpha,
               1.4f);
}

}  // namespace bw
