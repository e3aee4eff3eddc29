#pragma once
// The named text styles and their sizes for a body size K (points).
#include <cstdint>

namespace bw {

enum class FontFamily : std::uint8_t { Proportional, Monospace };

enum class TextStyle : std::uint8_t { Heading, Body, Button, Small, Monospace };
inline constexpr int TEXT_STYLE_COUNT = 5;

struct StyleFont {
    FontFamily family;
    float size;  // points
};

// Heading K + 6, Body K, Button K, Small K − 2 (proportional); Monospace
// K − 0.5 (monospace).
StyleFont text_style_font(TextStyle style, float body_size);

}  // namespace bw
