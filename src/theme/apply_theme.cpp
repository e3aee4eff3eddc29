#include "theme/apply_theme.h"

#include <algorithm>

#include "imgui.h"

namespace bw {
namespace {

float g_body_size = 14.0f;

ImVec4 col(Rgba c, float alpha = 1.0f) {
    return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f * alpha);
}

void set_colors(ImGuiStyle& s, const Palette& p) {
    ImVec4* c = s.Colors;
    c[ImGuiCol_Text] = col(p.text);
    // Panels are child regions that push their own fill; windows, dialogs
    // and menus take the card colour.
    c[ImGuiCol_WindowBg] = col(p.card);
    c[ImGuiCol_PopupBg] = col(p.card);
    c[ImGuiCol_MenuBarBg] = col(p.panel);
    c[ImGuiCol_Border] = col(p.border);
    c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_Separator] = col(p.border);
    c[ImGuiCol_TextSelectedBg] = col(p.selection);

    // Text fields and similar wells, and the stripes of striped tables.
    c[ImGuiCol_FrameBg] = col(p.subtle);
    c[ImGuiCol_TableRowBgAlt] = col(p.subtle);
    c[ImGuiCol_FrameBgHovered] = col(p.hover);
    c[ImGuiCol_FrameBgActive] = col(p.accent_soft);

    // Widget states: idle, hovered, pressed.
    c[ImGuiCol_Button] = col(p.subtle);
    c[ImGuiCol_ButtonHovered] = col(p.hover);
    c[ImGuiCol_ButtonActive] = col(p.accent_soft);
    c[ImGuiCol_Header] = col(p.subtle);
    c[ImGuiCol_HeaderHovered] = col(p.hover);
    c[ImGuiCol_HeaderActive] = col(p.accent_soft);
    c[ImGuiCol_Tab] = col(p.subtle);
    c[ImGuiCol_TabHovered] = col(p.hover);
    c[ImGuiCol_TabActive] = col(p.accent_soft);

    // Solid scroll bars: no track of their own, the handle in a widget fill
    // rather than the text colour, more opaque while it is being used.
    c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_ScrollbarGrab] = col(p.border_strong, 0.6f);
    c[ImGuiCol_ScrollbarGrabHovered] = col(p.border_strong, 1.0f);
    c[ImGuiCol_ScrollbarGrabActive] = col(p.border_strong, 1.0f);
}

void set_sizes(ImGuiStyle& s, float body_size) {
    s.WindowBorderSize = 1.0f;
    s.PopupBorderSize = 1.0f;
    s.WindowRounding = 12.0f;
    s.PopupRounding = 8.0f;
    s.FrameRounding = 8.0f;
    s.GrabRounding = 8.0f;
    s.TabRounding = 8.0f;
    // Idle widgets have no border; the hovered and pressed outlines are drawn
    // by the widget kit, because ImGui has one frame border for all states.
    s.FrameBorderSize = 0.0f;

    s.WindowPadding = ImVec2(14.0f, 14.0f);
    s.ItemSpacing = ImVec2(8.0f, 8.0f);
    // ImGui's frame height is the font size plus twice the vertical padding:
    // keep 6 around the text and grow it so interactive widgets are 28 high.
    s.FramePadding = ImVec2(10.0f, std::max(6.0f, (28.0f - body_size) * 0.5f));

    s.ScrollbarSize = 9.0f;
    s.GrabMinSize = 12.0f;
}

}  // namespace

void apply_theme(ImGuiContext* ctx, Theme theme, float body_size, float content_scale) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(ctx);

    const Palette palette = theme_palette(theme);
    ImGuiStyle style;  // the toolkit's default sizes
    // Hover timing is behaviour, not looks: keep what the caller set.
    const ImGuiStyle& old = ImGui::GetStyle();
    style.HoverStationaryDelay = old.HoverStationaryDelay;
    style.HoverDelayShort = old.HoverDelayShort;
    style.HoverDelayNormal = old.HoverDelayNormal;
    style.HoverFlagsForTooltipMouse = old.HoverFlagsForTooltipMouse;
    style.HoverFlagsForTooltipNav = old.HoverFlagsForTooltipNav;
    if (palette.dark)
        ImGui::StyleColorsDark(&style);
    else
        ImGui::StyleColorsLight(&style);
    set_colors(style, palette);
    set_sizes(style, body_size);
    if (content_scale > 0.0f && content_scale != 1.0f) style.ScaleAllSizes(content_scale);
    ImGui::GetStyle() = style;
    g_body_size = body_size;

    ImGui::SetCurrentContext(previous);
}

StyleFont current_text_style_font(TextStyle style) { return text_style_font(style, g_body_size); }

float current_body_size() { return g_body_size; }

}  // namespace bw
