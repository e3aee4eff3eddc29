#include "app/panel_layout.h"

#include <algorithm>

namespace bw {

float clamp_sidebar_width(float w) { return std::clamp(w, SIDEBAR_MIN_WIDTH, SIDEBAR_MAX_WIDTH); }
float clamp_assistant_width(float w) { return std::clamp(w, ASSISTANT_MIN_WIDTH, ASSISTANT_MAX_WIDTH); }

PanelLayout layout_panels(PanelRect window, float sidebar_width, std::optional<float> assistant_width) {
    PanelLayout l;
    const float top_h = std::min(TOP_BAR_HEIGHT, window.h);
    l.top = {window.x, window.y, window.w, top_h};

    const float body_y = window.y + top_h;
    const float body_h = window.h - top_h;
    const float left_w = std::min(clamp_sidebar_width(sidebar_width), window.w);
    l.left = {window.x, body_y, left_w, body_h};

    float inner_right = window.right();
    if (assistant_width) {
        const float right_w = std::min(clamp_assistant_width(*assistant_width), window.w - left_w);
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
