/*
 * Draws the logo on a floating-point canvas three times as wide and high as the output, then
 * averages it down to bytes. render_logo picks a band height and render_logo_in_bands runs the
 * drawing passes and downsample for each band, all on one canvas. Positions and sizes derive from
 * the centre c and sphere radius R, in canvas pixels. The random passes depend on the exact order
 * of generator calls and on the depth sort, so changing either changes the picture.
 */
#include "logo/logo.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>

namespace bw {

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 2.0f * PI;

// 32-bit xorshift; each random pass of the logo has its own seed.
std::uint32_t xorshift_next(std::uint32_t x) {
    // Zero maps to itself, so a seed must be nonzero.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// The unit value of a generator state, in [0, 1).
float unit_value(std::uint32_t x) {
    // The top 24 bits convert to float exactly, so the largest result is 16777215 / 16777216;
    // converting all 32 could round up to 1.
    return static_cast<float>(x >> 8) * (1.0f / 16777216.0f);
}

// `number` is the index before sorting; kind and colour come from it, so the sort does not change
// them.
struct Point3 {
    float x, y, z;
    int number;
};

void draw_halo(FloatCanvas& canvas, float c, float R) {
    soft_brush(canvas, {0.28f, 0.36f, 0.85f}, c, c, 1.45f * R, 0.3f, 2.6f);
    soft_brush(canvas, {0.45f, 0.52f, 1.0f}, c, c, 1.15f * R, 0.2f, 2.0f);
}

void draw_sphere(FloatCanvas& canvas, float c, float R) {
    const std::int64_t W = canvas.width;
    // The two-pixel margin leaves room for the soft edge. Rows are further clipped to the current
    // band below.
    std::int64_t begin = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(c - R - 2.0f)));
    std::int64_t end = std::min<std::int64_t>(W, static_cast<std::int64_t>(std::ceil(c + R + 2.0f)));
    const float edge = 1.0f + 1.5f / R;
    const std::int64_t row_begin = std::max(begin, canvas.first_row);
    const std::int64_t row_end = std::min(end, canvas.row_end());
    for (std::int64_t y = row_begin; y < row_end; ++y) {
        // Pixel centres in units of the radius, so the sphere's outline lies at distance 1.
        float ny = (static_cast<float>(y) + 0.5f - c) / R;
        for (std::int64_t x = begin; x < end; ++x) {
            float nx = (static_cast<float>(x) + 0.5f - c) / R;
            float d = std::sqrt(nx * nx + ny * ny);
            if (d > edge) continue;
            // The height of the unit sphere towards the viewer, which together with nx and ny
            // forms the surface normal. The clamp covers edge pixels just outside the outline,
            // where the root would be of a negative number.
            float nz = std::sqrt(std::max(0.0f, 1.0f - (nx * nx + ny * ny)));
            // Diffuse light: the normal's dot product with a unit vector pointing up and to the
            // left, as canvas y grows downwards.
            float D = std::pow(
                std::max(0.0f, nz * 0.7465366f + (nx * -0.41806048f + ny * -0.5175987f)), 0.85f);
            // The highlight uses the direction halfway between the light and the viewer; the high
            // power keeps it small.
            float S = std::pow(
                std::max(0.0f, nz * 0.9344883f + (nx * -0.22368419f + ny * -0.2769423f)), 26.0f);
            // Grows from 0 at the centre to 1 at the outline, giving a rim glow that the weights
            // below make mostly blue.
            float T = std::pow(1.0f - nz, 3.4f);
            LogoColor col{
                std::min(1.0f, T * 0.3f * 0.55f + std::min(1.0f, D * 0.14f + 0.02f + S * 0.55f)),
                std::min(1.0f, T * 0.4f * 0.55f + std::min(1.0f, D * 0.16f + 0.03f + S * 0.6f)),
                std::min(1.0f, T * 0.95f * 0.75f + std::min(1.0f, D * 0.32f + 0.08f + S * 0.85f)),
            };
            // Coverage falls from 1 to 0 over 1.5 canvas pixels and is one half on the outline. It
            // reaches 0 at 0.75 pixels outside, so the `edge` test skips only pixels that would
            // add nothing.
            float k = std::min(1.0f, std::max(0.0f, (1.0f - d) * R / 1.5f + 0.5f));
            composite_over(canvas.at(x, y), k, col);
        }
    }
}

// Far points first; equal depths keep their numbering order.
void sort_by_depth(Point3* begin, Point3* end) {
    std::stable_sort(begin, end, [](const Point3& a, const Point3& b) { return a.z < b.z; });
}

void draw_inner_stars(FloatCanvas& canvas, float c, float R) {
    std::uint32_t s = 30322701u;
    Point3 points[40];
    int accepted = 0;
    while (accepted < 40) {
        s = xorshift_next(s);
        float x = unit_value(s) * 2.0f - 1.0f;
        s = xorshift_next(s);
        float y = unit_value(s) * 2.0f - 1.0f;
        s = xorshift_next(s);
        float z = unit_value(s) * 2.0f - 1.0f;
        // Points of the cube outside the unit ball are thrown away, which leaves an even spread in
        // the ball. Each try uses three generator steps, accepted or not.
        if (x * x + y * y + z * z <= 1.0f) {
            points[accepted] = {x, y, z, accepted};
            ++accepted;
        }
    }
    sort_by_depth(points, points + 40);
    for (const Point3& p : points) {
        int i = p.number;
        // Depth from 0 at the back to 1 at the front; star size thus grows from 0.018 R to 0.06 R,
        // and opacity from 0.18 to 0.73.
        float w = (p.z + 1.0f) * 0.5f;
        StarSpec star;
        star.kind = static_cast<StarKind>((i + 2) % 3);
        star.color = LOGO_COLORS[static_cast<std::size_t>((5 * i + 1) % 10)];
        star.x = c + p.x * R * 0.88f;
        // The points' y axis points up and the canvas's down, hence the minus.
        star.y = c - p.y * R * 0.88f;
        star.size = (w * 0.042f * w + 0.018f) * R;
        star.alpha = w * 0.55f + 0.18f;
        s = xorshift_next(s);
        star.phase = unit_value(s);
        draw_star(canvas, star);
    }
}

void draw_surface_points(FloatCanvas& canvas, float c, float R) {
    Point3 points[54];
    for (int j = 0; j < 54; ++j) {
        // Turning by the golden angle while z falls in equal steps from 1 (j = 0) to -1 (j = 53)
        // spreads the points evenly over the sphere without visible rows.
        float a = static_cast<float>(j) * 2.3999631f;
        float z = (static_cast<float>(j) / -53.0f) * 2.0f + 1.0f;
        float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        points[j] = {std::cos(a) * r, std::sin(a) * r, z, j};
    }
    sort_by_depth(points, points + 54);
    std::uint32_t s = 1592594997u;
    for (const Point3& p : points) {
        // Points well round the back are skipped before any generator step, so moving this limit
        // would also alter the random sizes and phases of the points that remain.
        if (p.z < -0.25f) continue;
        int j = p.number;
        float w = (p.z + 1.0f) * 0.5f;
        StarSpec star;
        s = xorshift_next(s);
        star.size = (unit_value(s) * 0.45f + 0.8f) * ((w * 0.09f * w + 0.03f) * R);
        star.x = c + p.x * R * 0.94f;
        star.y = c - p.y * R * 0.94f;
        star.color = LOGO_COLORS[static_cast<std::size_t>((7 * j + 3) % 10)];
        star.alpha = std::min(1.0f, w * 0.72f + 0.28f);
        s = xorshift_next(s);
        star.phase = unit_value(s);
        star.kind = static_cast<StarKind>(j % 3);
        draw_star(canvas, star);
    }
}

void draw_rays(FloatCanvas& canvas, float c, float R, float W) {
    std::uint32_t s = 3237998081u;
    // The farthest a ray may reach from the centre, leaving 3% of the width free at each side.
    const float lmax = 0.47f * W;
    for (int k = 0; k < 13; ++k) {
        std::uint32_t r1 = xorshift_next(s);
        std::uint32_t r2 = xorshift_next(r1);
        std::uint32_t r3 = xorshift_next(r2);
        std::uint32_t r4 = xorshift_next(r3);
        std::uint32_t r5 = xorshift_next(r4);
        s = r5;
        float w = (unit_value(r2) * 0.038f + 0.03f) * R;
        // The head lies 1.18 to 1.48 R out, capped to leave room for its star. lmax is about 1.446
        // R here, so the cap falls between about 1.27 R and 1.37 R, depending on w.
        float h = std::min((unit_value(r4) * 0.3f + 1.18f) * R, std::max(lmax - w * 2.6f, 1.08f * R));
        // The tail is shortened where needed so that h + t stays within lmax.
        float t = std::min((unit_value(r3) * 2.6f + 3.2f) * w, std::max(0.0f, lmax - h));
        // Rays are spaced by about 0.483 radians, more than the largest random shift of 0.45, so
        // they keep their order round the sphere.
        float a = unit_value(r1) * 0.45f + (static_cast<float>(k) / 13.0f) * TWO_PI;
        CanvasPoint head{c + std::cos(a) * h, c + std::sin(a) * h};
        // Heads farther out are fainter: 1 at 1.18 R, falling towards 0.55 at 1.48 R.
        float e = 1.0f - std::min(1.0f, std::max(0.0f, (h / R - 1.18f) / 0.3f)) * 0.45f;
        float ux = c - head.x, uy = c - head.y;
        float len = std::max(std::sqrt(ux * ux + uy * uy), 0.001f);
        ux /= len;
        uy /= len;
        // A vector at right angles to the ray, 0.3 w long; the tail's base extends this far to
        // both sides of the head.
        float px = -uy * (w * 0.3f), py = ux * (w * 0.3f);
        LogoColor color = LOGO_COLORS[static_cast<std::size_t>((3 * k + 1) % 10)];
        // The tail's tip points away from the sphere.
        const CanvasPoint tail[3] = {
            {head.x + px, head.y + py},
            {head.x - px, head.y - py},
            {head.x - t * ux, head.y - t * uy},
        };
        fill_polygon(canvas, tail, color, e * 0.34f);
        StarSpec star;
        star.kind = static_cast<StarKind>(k % 3);
        star.x = head.x;
        star.y = head.y;
        star.size = w;
        star.color = color;
        star.alpha = e * 0.95f;
        star.phase = unit_value(r5);
        draw_star(canvas, star);
    }
}

std::uint8_t to_byte(float v) {
    return static_cast<std::uint8_t>(std::min(1.0f, std::max(0.0f, v)) * 255.0f + 0.5f);
}

// Averages each 3 × 3 block of the canvas's band into output rows
// first_row / 3 onwards, weighting colours by their alpha.
void downsample(const FloatCanvas& canvas, std::int64_t n, std::vector<std::uint8_t>& out) {
    // Bands start and end on multiples of three canvas rows, so no block is split between two
    // bands.
    for (std::int64_t Y = canvas.first_row / 3; Y < canvas.row_end() / 3; ++Y) {
        for (std::int64_t X = 0; X < n; ++X) {
            float A = 0.0f;
            for (std::int64_t dy = 0; dy < 3; ++dy)
                for (std::int64_t dx = 0; dx < 3; ++dx) A += canvas.at(3 * X + dx, 3 * Y + dy)[3];
            std::uint8_t* o = out.data() + (static_cast<std::size_t>(Y) * static_cast<std::size_t>(n) +
                                            static_cast<std::size_t>(X)) * 4;
            // A fully transparent block keeps the zeros `out` was filled with, and the division by
            // A is avoided.
            if (A > 0.0f) {
                for (int ch = 0; ch < 3; ++ch) {
                    float sum = 0.0f;
                    for (std::int64_t dy = 0; dy < 3; ++dy)
                        for (std::int64_t dx = 0; dx < 3; ++dx) {
                            const float* p = canvas.at(3 * X + dx, 3 * Y + dy);
                            sum += p[ch] * p[3];
                        }
                    // Dividing by the alpha sum keeps edges from darkening: one opaque red pixel
                    // among eight empty ones stays full red, with alpha 1/9 stored as 28.
                    o[ch] = to_byte(sum / A);
                }
            }
            o[3] = to_byte(A / 9.0f);
        }
    }
}

// Output rows per band: the band's canvas stays within about 64 MiB.
std::uint32_t default_band_rows(std::int64_t n) {
    constexpr std::int64_t BAND_BYTES = std::int64_t{64} << 20;
    // Three canvas rows of 3n pixels with four floats each. For n = 1024 that is 147456 bytes,
    // giving bands of 455 rows.
    const std::int64_t bytes_per_output_row = 3 * (3 * n) * 4 * std::int64_t{sizeof(float)};
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(BAND_BYTES / bytes_per_output_row, 1, n));
}

}  // namespace

std::vector<std::uint8_t> render_logo_in_bands(std::uint32_t size, std::uint32_t band_rows) {
    const std::int64_t n = std::max<std::int64_t>(size, 16);
    const std::int64_t W = 3 * n;
    const std::int64_t band = std::clamp<std::int64_t>(band_rows, 1, n);
    // Past about 2^30 pixels a side the byte count no longer fits: fail as
    // for any picture too large for memory rather than wrap to a small buffer.
    const std::uint64_t pixels = static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(n);
    if (pixels > static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) / 4) throw std::bad_alloc();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(pixels) * 4, 0);
    const float w = static_cast<float>(W);
    const float c = 0.5f * w;
    const float R = 0.325f * w;
    FloatCanvas canvas(W, W, 0, 3 * band);
    for (std::int64_t first = 0; first < n; first += band) {
        // Every band draws the whole logo; the generators restart from
        // their seeds each time, so every band sees the same stars.
        canvas.start_band(3 * first, 3 * std::min(band, n - first));
        // The passes run from back to front, so later ones cover earlier ones.
        draw_halo(canvas, c, R);
        draw_sphere(canvas, c, R);
        draw_inner_stars(canvas, c, R);
        draw_surface_points(canvas, c, R);
        draw_rays(canvas, c, R, w);
        downsample(canvas, n, out);
    }
    return out;
}

std::vector<std::uint8_t> render_logo(std::uint32_t size) {
    // The same minimum of 16 as in render_logo_in_bands, so the band height is computed for the
    // size really drawn.
    return render_logo_in_bands(size, default_band_rows(std::max<std::int64_t>(size, 16)));
}

}  // namespace bw
