/*
 * Divides a strip of the given width into editor, divider and viewer, and turns a dragged divider
 * position back into the ratio the next layout takes.
 */
#include "ui/note_view/split_layout.h"

#include <algorithm>
#include <cmath>

namespace bw {

SplitLayout split_layout(float left, float width, float height, float ratio) {
    SplitLayout s;
    // The comparisons are negated so that a NaN size also counts as too small; std::max(0.0f, NaN)
    // then gives 0.
    if (!(width >= SPLIT_MIN_WIDTH) || !(height >= SPLIT_MIN_HEIGHT)) {
        s.editor_width = std::max(0.0f, width);
        return s;
    }
    // A ratio loaded from a hand-edited file may be anything.
    if (!std::isfinite(ratio)) ratio = 0.5f;
    ratio = std::clamp(ratio, SPLIT_RATIO_MIN, SPLIT_RATIO_MAX);
    const float inner = width - SPLIT_DIVIDER_WIDTH;
    s.split = true;
    s.divider_x = left + inner * ratio;
    s.editor_width = s.divider_x - left;
    s.viewer_x = s.divider_x + SPLIT_DIVIDER_WIDTH;
    s.viewer_width = left + width - s.viewer_x;
    return s;
}

float dragged_split_ratio(float left, float width, float x) {
    const float inner = width - SPLIT_DIVIDER_WIDTH;
    if (!(inner > 0)) return 0.5f;
    return std::clamp((x - left) / inner, SPLIT_RATIO_MIN, SPLIT_RATIO_MAX);
}

}  // namespace bw
