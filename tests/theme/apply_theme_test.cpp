/*
 * Applies themes to a headless ImGui context and reads the live style back, comparing it with the
 * theme's palette and with fixed sizes. The colour test walks six themes in one context, so each
 * apply must replace what the one before left. The size test applies one theme at several body
 * sizes and scales, where later checks depend on the latest call.
 */
#include <gtest/gtest.h>

#include "imgui.h"
#include "support/ui_harness.h"
#include "theme/apply_theme.h"

namespace bw {
namespace {

// Byte channels become 0 to 1 floats, so 51 gives 0.2. Alpha is fixed at 1, so a role compared
// with this must be opaque.
ImVec4 vec(Rgba c) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f); }

// The tolerance is far below one byte step (1/255, about 0.0039), so a channel off by one fails.
void expect_color(const ImVec4& got, const ImVec4& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-6) << what;
    EXPECT_NEAR(got.y, want.y, 1e-6) << what;
    EXPECT_NEAR(got.z, want.z, 1e-6) << what;
    EXPECT_NEAR(got.w, want.w, 1e-6) << what;
}

TEST(ApplyTheme, StartsFromLightOrDarkDefaultsAndSetsThePaletteRoles) {
    test::UiHarness ui;
    // Filled through pointers, these references leave the context's own style alone.
    ImGuiStyle light, dark;
    ImGui::StyleColorsLight(&light);
    ImGui::StyleColorsDark(&dark);
    for (Theme theme : {Theme::KeepLight, Theme::KeepDark, Theme::Paper, Theme::Nord, Theme::Solarized,
                        Theme::Terminal}) {
        SCOPED_TRACE(static_cast<int>(theme));
        const Palette p = theme_palette(theme);
        apply_theme(ui.context(), theme, 15.0f);
        const ImGuiStyle& s = ImGui::GetStyle();
        // Colours the theme does not name keep the toolkit's default.
        expect_color(s.Colors[ImGuiCol_CheckMark], (p.dark ? dark : light).Colors[ImGuiCol_CheckMark], "check mark");
        expect_color(s.Colors[ImGuiCol_Text], vec(p.text), "text");
        expect_color(s.Colors[ImGuiCol_WindowBg], vec(p.card), "window");
        expect_color(s.Colors[ImGuiCol_Border], vec(p.border), "border");
        expect_color(s.Colors[ImGuiCol_TextSelectedBg], vec(p.selection), "selection");
        expect_color(s.Colors[ImGuiCol_FrameBg], vec(p.subtle), "well");
        expect_color(s.Colors[ImGuiCol_Button], vec(p.subtle), "idle");
        expect_color(s.Colors[ImGuiCol_ButtonHovered], vec(p.hover), "hovered");
        expect_color(s.Colors[ImGuiCol_ButtonActive], vec(p.accent_soft), "pressed");
        // Zero alpha hides the scrollbar track whatever its colour.
        EXPECT_EQ(s.Colors[ImGuiCol_ScrollbarBg].w, 0.0f);
    }
}

TEST(ApplyTheme, SpacingRoundingAndWidgetHeight) {
    test::UiHarness ui;
    ImGui::GetStyle().HoverFlagsForTooltipMouse = 0;  // a harness setting survives
    apply_theme(ui.context(), Theme::Nord, 15.0f);
    const ImGuiStyle& s = ImGui::GetStyle();
    EXPECT_EQ(s.WindowRounding, 12.0f);
    EXPECT_EQ(s.PopupRounding, 8.0f);
    EXPECT_EQ(s.FrameRounding, 8.0f);
    EXPECT_EQ(s.WindowBorderSize, 1.0f);
    EXPECT_EQ(s.FrameBorderSize, 0.0f);
    EXPECT_EQ(s.WindowPadding.x, 14.0f);
    EXPECT_EQ(s.ItemSpacing.y, 8.0f);
    EXPECT_EQ(s.FramePadding.x, 10.0f);
    // A 15-point body: 15 + 2 × 6.5 = 28 high.
    EXPECT_EQ(15.0f + 2 * s.FramePadding.y, 28.0f);
    EXPECT_EQ(s.ScrollbarSize, 9.0f);
    EXPECT_EQ(s.GrabMinSize, 12.0f);
    // ImGui's own default here is nonzero, so replacing the whole style would fail this.
    EXPECT_EQ(s.HoverFlagsForTooltipMouse, 0);
    // A large body keeps at least 6 around the text.
    apply_theme(ui.context(), Theme::Nord, 24.0f);
    // Reaching 28 would leave only (28 - 24) / 2 = 2, so the minimum wins and the widget grows to
    // 36.
    EXPECT_EQ(ImGui::GetStyle().FramePadding.y, 6.0f);
    EXPECT_FLOAT_EQ(current_text_style_font(TextStyle::Heading).size, 30.0f);
    // HiDPI: every size doubles.
    apply_theme(ui.context(), Theme::Nord, 15.0f, 2.0f);
    EXPECT_EQ(ImGui::GetStyle().WindowRounding, 24.0f);
    EXPECT_EQ(ImGui::GetStyle().ItemSpacing.x, 16.0f);
}

}  // namespace
}  // namespace bw
