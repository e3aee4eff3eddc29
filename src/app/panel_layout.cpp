#include "app/panel_layout.h"

#include <algorithm>
#include <utility>

namespace bw {

float clamp_sidebar_width(float w) { return std::clamp(w, SIDEBAR_MIN_WIDTH, SIDEBAR_MAX_WIDTH); }
float clamp_assistant_width(float w) { return std::clamp(w, ASSISTANT_MIN_WIDTH, ASSISTANT_MAX_WIDTH); }

PanelLayout layout_panels(PanelRect window, float sidebar_width, std::optional<float> assistant_width) {
    PanelLayout l;
    const float top_h = std::min(TOP_BAR_HEIGHT, window.h);
    l.top = {window.x, window.y, window.w, top_h};

    const float body_y = window.y + top_h;
    const float body_h = window.h - top_h;
    // The side panels give way to the central area: the sidebar first, down
    // to its minimum, then the assistant down to its default width (what its
    // labels are made to fit in every language).
    float left_w = clamp_sidebar_width(sidebar_width);
    float right_w = assistant_width ? clamp_assistant_width(*assistant_width) : 0.0f;
    float short_by = CENTRAL_MIN_WIDTH - (window.w - left_w - right_w);
    for (auto [w, min] : {std::pair{&left_w, SIDEBAR_MIN_WIDTH}, std::pair{&right_w, ASSISTANT_DEFAULT_WIDTH}}) {
        if (short_by <= 0.0f || *w <= min) continue;
        const float give = std::min(short_by, *w - min);
        *w -= give;
        short_by -= give;
    }
    left_w = std::min(left_w, window.w);
    l.left = {window.x, body_y, left_w, body_h};

    float inner_right = window.right();
    if (assistant_width) {
        right_w = std::min(right_w, window.w - left_w);
        l.right = PanelRect{window.right() - right_w, body_y, right_w, body_h};
        inner_right = l.right->x;
    }

    const float between = std::max(0.0f, inner_right - l.left.right());
    const float bottom_h = std::min(STATUS_BAR_HEIGHT, body_h);
    l.bottom = {l.left.right(), window.bottom() - bottom_h, between, bottom_h};
    l.central = {l.left.right(), body_y, between, std::max(0.0f, body_h - bottom_h)};
    return l;
}

}  // namespace bw
