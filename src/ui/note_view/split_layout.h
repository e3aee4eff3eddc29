#pragma once
// Where the editor, the divider and the viewer go in the split layout.
// Pure arithmetic, no GUI.
//
//   SplitLayout s = split_layout(left, width, height, config.split_ratio);
//   if (!s.split) editor_pane(width);          // too small to split
//   ratio = dragged_split_ratio(left, width, s.divider_x + dx);
#include <optional>

namespace bw {

inline constexpr float SPLIT_DIVIDER_WIDTH = 9.0f;
inline constexpr float SPLIT_MIN_WIDTH = 200.0f;
inline constexpr float SPLIT_MIN_HEIGHT = 40.0f;
inline constexpr float SPLIT_RATIO_MIN = 0.2f;
inline constexpr float SPLIT_RATIO_MAX = 0.8f;

struct SplitLayout {
    bool split = false;     // false: the editor alone fills the place
    float divider_x = 0;    // left edge of the divider
    float editor_width = 0;
    float viewer_x = 0;     // left edge of the viewer
    float viewer_width = 0;
};

SplitLayout split_layout(float left, float width, float height, float ratio);

// The ratio that puts the divider's left edge at `x`, kept in 0.2–0.8.
float dragged_split_ratio(float left, float width, float x);

}  // namespace bw
