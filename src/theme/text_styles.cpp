/*
 * Derives each style's size from the body size k, so they all move together: k = 14 gives 20, 14,
 * 14, 12 and 13.5.
 */
#include "theme/text_styles.h"

namespace bw {

StyleFont text_style_font(TextStyle style, float k) {
    switch (style) {
        case TextStyle::Heading: return {FontFamily::Proportional, k + 6.0f};
        case TextStyle::Body: return {FontFamily::Proportional, k};
        case TextStyle::Button: return {FontFamily::Proportional, k};
        case TextStyle::Small: return {FontFamily::Proportional, k - 2.0f};
        case TextStyle::Monospace: return {FontFamily::Monospace, k - 0.5f};
    }
    // Reached only by values outside the enum.
    return {FontFamily::Proportional, k};
}

}  // namespace bw
