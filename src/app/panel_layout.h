#pragma once
// Where the five panels of the main window go, built in a fixed order: the
// top bar across the whole width, the side panels over the full height left
// below it, the status bar between the side panels, and the central area in
// what remains. Pure geometry, so it is testable without a GUI.
//
//   PanelLayout l = layout_panels({0, 0, 1380, 900}, app.sidebar_panel_width,
//                                 app.config.llm_panel_open ? std::optional(app.assistant_panel_width) : std::nullopt);
//   draw_panel(l.top, …); …
#include <optional>

namespace bw {

inline constexpr float TOP_BAR_HEIGHT = 60.0f;
inline constexpr float STATUS_BAR_HEIGHT = 26.0f;
inline constexpr float SIDEBAR_MIN_WIDTH = 190.0f;
inline constexpr float SIDEBAR_MAX_WIDTH = 520.0f;
inline constexpr float ASSISTANT_MIN_WIDTH = 300.0f;
inline constexpr float ASSISTANT_MAX_WIDTH = 720.0f;
inline constexpr float ASSISTANT_DEFAULT_WIDTH = 370.0f;
// The width the central area keeps while the side panels can give way: the
// note's header (back button, title, menu) in one row.
inline constexpr float CENTRAL_MIN_WIDTH = 420.0f;

struct PanelRect {
    float x = 0, y = 0, w = 0, h = 0;
    float right() const { return x + w; }
    float bottom() const { return y + h; }
    bool operator==(const PanelRect&) const = default;
};

struct PanelLayout {
    PanelRect top, left;
    std::optional<PanelRect> right;  // only while the assistant panel is open
    PanelRect bottom, central;
};

// Side widths are clamped to their ranges; on a narrow window they give way
// (the sidebar down to its minimum, then the assistant down to its default
// width) until the central area has CENTRAL_MIN_WIDTH, then are cut so it
// never gets a negative width.
PanelLayout layout_panels(PanelRect window, float sidebar_width, std::optional<float> assistant_width);

float clamp_sidebar_width(float w);
float clamp_assistant_width(float w);

}  // namespace bw
