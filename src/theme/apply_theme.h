#pragma once
// Installs a theme into Dear ImGui's style. GUI thread only.
#include "theme/palette.h"
#include "theme/text_styles.h"

struct ImGuiContext;

namespace bw {

// Sets the context's style from the theme's palette: default dark or light
// colours, overridden by the palette's roles, with the theme's spacing,
// rounding and scroll bars, scaled by `content_scale` (HiDPI). `body_size`
// (points, the settings' font_size) sets the text styles that
// current_text_style_font() answers from now on. Applies from the next frame.
void apply_theme(ImGuiContext* ctx, Theme theme, float body_size, float content_scale = 1.0f);

// The text styles of the last apply_theme (body size 14 before any).
StyleFont current_text_style_font(TextStyle style);
float current_body_size();

}  // namespace bw
