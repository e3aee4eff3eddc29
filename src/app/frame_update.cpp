// One frame of the App, in its fixed order: rebuilds (before NewFrame), job
// replies, autosave, the outside-change check, shortcuts, the five panels,
// the dialog, the status toast, and last the action queue.
#include <algorithm>

#include "app/click_guard.h"
#include "app/dispatch.h"
#include "app/frame_steps.h"
#include "app/panel_layout.h"
#include "app/shortcuts.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "theme/palette.h"
#include "ui/assistant_panel/assistant_panel.h"
#include "ui/central/central_panel.h"
#include "ui/dialogs/show_dialogs.h"
#include "ui/sidebar/sidebar.h"
#include "ui/status_bar/status_bar.h"
#include "ui/top_bar/top_bar_panel.h"

namespace bw {

namespace {

constexpr float HANDLE_WIDTH = 5.0f;  // grab strip inside a side panel's inner edge
constexpr ImGuiWindowFlags PANEL_FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                         ImGuiWindowFlags_NoScrollWithMouse;

ImU32 col32(Rgba c, std::uint8_t alpha = 255) { return IM_COL32(c.r, c.g, c.b, alpha); }

struct Margins {
    float left, right, top, bottom;
};

// A fixed window over `r` with the fill and margins; `content` draws in it,
// then `edge` (the drag handle of a side panel) over the whole window.
// ImGui has one padding per axis, so the right and bottom margins are kept by
// the content region's size.
template <class Content, class Edge>
void panel(const char* id, PanelRect r, Margins m, Rgba fill, std::optional<Rgba> border, Content content, Edge edge) {
    ImGui::SetNextWindowPos({r.x, r.y});
    ImGui::SetNextWindowSize({r.w, r.h});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, border ? 1.0f : 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {m.left, m.top});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, {1.0f, 1.0f});
    ImGui::PushStyleColor(ImGuiCol_WindowBg, col32(fill));
    ImGui::PushStyleColor(ImGuiCol_Border, col32(border.value_or(fill)));
    ImGui::Begin(id, nullptr, PANEL_FLAGS);
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(4);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 size{std::max(0.0f, r.right() - m.right - origin.x), std::max(0.0f, r.bottom() - m.bottom - origin.y)};
    ImGui::PushClipRect(origin, {origin.x + size.x, origin.y + size.y}, true);
    ImGui::BeginGroup();
    content();
    ImGui::EndGroup();
    ImGui::PopClipRect();
    edge();
    ImGui::End();
}

void no_edge() {}

// The drag handle of a side panel: a strip inside its inner edge at `x0`.
// Moving it by dx changes `width` by dx * `grow` (+1 when dragging right
// widens the panel, -1 when it narrows it).
void drag_handle(PanelRect r, float x0, float grow, float& width, float (*clamp)(float)) {
    ImGui::PushClipRect({r.x, r.y}, {r.right(), r.bottom()}, false);
    ImGui::SetCursorScreenPos({x0, r.y});
    ImGui::InvisibleButton("###bw-panel-handle", {HANDLE_WIDTH, r.h});
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    if (ImGui::IsItemActive() && ImGui::GetIO().MouseDelta.x != 0.0f)
        width = clamp(width + grow * ImGui::GetIO().MouseDelta.x);
    ImGui::PopClipRect();
}

void draw_panels(App& app) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    const PanelRect window{vp->WorkPos.x, vp->WorkPos.y, vp->WorkSize.x, vp->WorkSize.y};
    const bool assistant_open = app.config.llm_panel_open;
    const PanelLayout l = layout_panels(window, app.sidebar_panel_width,
                                        assistant_open ? std::optional(app.assistant_panel_width) : std::nullopt);
    const Palette& p = app.palette;

    panel("###bw-top-bar", l.top, {14, 14, 0, 0}, p.panel, std::nullopt, [&] { top_bar_panel(app); }, no_edge);
    panel("###bw-sidebar", l.left, {8, 4, 6, 6}, p.panel, std::nullopt, [&] { sidebar(app); }, [&] {
        drag_handle(l.left, l.left.right() - HANDLE_WIDTH, 1.0f, app.sidebar_panel_width, clamp_sidebar_width);
    });
    if (l.right) {
        const PanelRect right = *l.right;
        panel("###bw-assistant", right, {12, 12, 10, 10}, p.panel, p.border, [&] { assistant_panel(app); }, [&] {
            drag_handle(right, right.x, -1.0f, app.assistant_panel_width, clamp_assistant_width);
        });
    }
    panel("###bw-status-bar", l.bottom, {14, 14, 0, 0}, p.panel, std::nullopt, [&] { status_bar(app); }, no_edge);
    panel("###bw-central", l.central, {0, 0, 0, 0}, p.background, std::nullopt, [&] { central_panel(app); }, no_edge);
}

void show_status_toast(App& app) {
    const std::optional<std::uint8_t> alpha = status_toast_alpha(app);
    if (!alpha) return;
    const bool dark = app.palette.dark;
    const ImU32 text = dark ? IM_COL32(0x20, 0x21, 0x24, 255) : IM_COL32(0xFF, 0xFF, 0xFF, 255);
    const ImU32 bg = dark ? IM_COL32(0xE8, 0xEA, 0xED, *alpha) : IM_COL32(0x32, 0x33, 0x38, *alpha);
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos({vp->WorkPos.x + 20.0f, vp->WorkPos.y + vp->WorkSize.y - 52.0f}, ImGuiCond_Always, {0, 1});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {16, 11});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 6.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, bg);
    ImGui::PushStyleColor(ImGuiCol_Text, text);
    constexpr ImGuiWindowFlags TOAST_FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                             ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing |
                                             ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoSavedSettings;
    ImGui::Begin("###bw-toast", nullptr, TOAST_FLAGS);
    ImGui::SetWindowFontScale(13.0f / ImGui::GetFontSize() * ImGui::GetCurrentWindow()->FontWindowScale);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    ImGui::TextUnformatted(app.status->text.c_str());
    ImGui::End();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(3);
}

}  // namespace

void App::before_frame() { rebuild_fonts_and_theme(*this); }

void App::update() {
    drain_job_replies(*this);
    autosave_step(*this);
    check_outside_changes(*this);
    guard_click_sequence(*this);
    const ScreenKey screen_before = screen_key(*this);
    handle_shortcuts_imgui(*this);
    draw_panels(*this);
    show_dialogs(*this);
    show_status_toast(*this);
    run_action_queue(*this);
    guard_if_screen_changed(*this, screen_before);
    // An action that opened or closed a dialog or a note ran after the
    // screens were drawn: the next frame shows it even when no input
    // comes to ask for one (an action queued by a job or a timer).
    if (screen_key(*this) != screen_before && seams.request_repaint) seams.request_repaint();
    if (auto next = next_frame_in(*this); next && seams.request_repaint_after) seams.request_repaint_after(*next);
}

}  // namespace bw
