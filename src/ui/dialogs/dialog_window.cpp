#include "ui/dialogs/dialog_window.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "fonts/install/apply_ui_language.h"
#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "ui/widgets/rich_text.h"

namespace bw {

namespace {

constexpr float TITLE_SIZE = 15.0f;
constexpr ImGuiWindowFlags DIALOG_FLAGS = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                                          ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize |
                                          ImGuiWindowFlags_NoSavedSettings;
// The shadow covers the window just under the dialog and takes the mouse:
// what lies behind an open dialog is neither hovered (no hover texts over
// the dialog) nor clicked (no pin or colour changed behind it). The status
// bar stays free: its Help and About replace whatever dialog is open.
constexpr ImGuiWindowFlags SHADOW_FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoFocusOnAppearing |
                                          ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav |
                                          ImGuiWindowFlags_NoSavedSettings;

// What begin_dialog_window leaves for end_dialog_window in the same frame.
struct Open {
    ImGuiWindow* window = nullptr;
    float max_height = 0.0f;
    float title_scale = 1.0f;
    bool title_pushed = false;
};
Open g_open;

// A dialog sizes itself after what it held in the frame before. In the
// frames after it opens that is not yet what it holds: a new window's first
// frame has no width to wrap its texts at, so they come out a letter a line
// and the next frame would draw the dialog at the whole window's height with
// its lower half empty. Until its contents fit the size it was drawn at, it
// stays off screen (the window draws again at once while a window is sizing
// itself), for a few frames at most, so a dialog whose contents keep
// changing is still shown.
constexpr int MEASURING_FRAMES = 4;
struct Measuring {
    ImGuiID window = 0;
    int frames_left = 0;
};
Measuring g_measuring;

// What the window held this frame differs from what its size was made for.
bool unfitted(const ImGuiWindow& w) {
    const ImVec2 held(IM_TRUNC(ImMax(w.DC.CursorMaxPos.x, w.DC.IdealMaxPos.x) - w.DC.CursorStartPos.x),
                      IM_TRUNC(ImMax(w.DC.CursorMaxPos.y, w.DC.IdealMaxPos.y) - w.DC.CursorStartPos.y));
    return held.x != w.ContentSizeIdeal.x || held.y != w.ContentSizeIdeal.y;
}

// Keeps a dialog that is still measuring itself off screen this frame.
void hide_while_measuring(ImGuiWindow& w) {
    if (w.Appearing) g_measuring = {w.ID, MEASURING_FRAMES};
    if (g_measuring.window != w.ID || g_measuring.frames_left <= 0) return;
    --g_measuring.frames_left;
    if (unfitted(w)) w.Hidden = true;
    else g_measuring.frames_left = 0;
}

// The title's font: the 15-point tier of the interface font, pushed around
// Begin so the title bar is drawn with it.
FontRef title_font() { return font_bank(ImGui::GetCurrentContext()).font_for(FontFamily::Proportional, TITLE_SIZE); }

// `drawn`: the dialog is drawn this frame. While it is not (it is still
// measuring itself) the shadow draws nothing but still takes the mouse, so
// a click then does not reach what lies behind the dialog.
void paint_shadow(const Palette& palette, ImGuiWindow* dialog, ImVec2 min, ImVec2 max, bool drawn) {
    const WindowShadow s = theme_shadow(palette);
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    float bottom = vp->Pos.y + vp->Size.y;
    if (const ImGuiWindow* status = ImGui::FindWindowByName("###bw-status-bar"); status && status->Active)
        bottom = std::clamp(status->Pos.y, vp->Pos.y, bottom);
    ImGui::SetNextWindowPos(vp->Pos);
    ImGui::SetNextWindowSize({vp->Size.x, bottom - vp->Pos.y});
    ImGui::Begin("###bw-dialog-shadow", nullptr, SHADOW_FLAGS);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PushClipRectFullScreen();
    // A blur as rings of falling opacity around the offset rectangle.
    constexpr int STEPS = 8;
    const ImVec2 off(s.offset_x, s.offset_y);
    for (int i = drawn ? STEPS : 0; i >= 1; --i) {
        const float grow = s.spread + s.blur * static_cast<float>(i) / STEPS * 0.5f;
        const float t = 1.0f - static_cast<float>(i - 1) / STEPS;
        const auto alpha = static_cast<int>(s.color.a * t * t / STEPS * 2.0f);
        dl->AddRectFilled({min.x + off.x - grow, min.y + off.y - grow}, {max.x + off.x + grow, max.y + off.y + grow},
                          IM_COL32(s.color.r, s.color.g, s.color.b, std::clamp(alpha, 0, 255)), 12.0f + grow);
    }
    dl->PopClipRect();
    ImGuiWindow* shadow = ImGui::GetCurrentWindow();
    ImGui::End();
    // Under the dialog, above the panels.
    ImGui::BringWindowToDisplayFront(shadow);
    // A click beside the dialog focuses the shadow: the keyboard goes back
    // to the dialog.
    if (GImGui->NavWindow == shadow) ImGui::FocusWindow(dialog);
}

// ImGui fills the title bar and the body as two rounded shapes whose
// anti-aliased edges meet on one pixel row, so whatever lies behind the
// dialog showed through that row. The rows are filled again, opaque, with
// a hairline in the border colour where the title bar ends.
void close_title_seam(ImGuiWindow& window, const DialogWindow& w) {
    const float edge = window.InnerRect.Min.y;
    const float left = window.Pos.x + window.WindowBorderSize;
    const float right = window.Pos.x + window.Size.x - window.WindowBorderSize;
    const float line = std::floor(edge);
    ImDrawList* dl = window.DrawList;
    dl->PushClipRect(window.Pos, {window.Pos.x + window.Size.x, window.Pos.y + window.Size.y}, false);
    dl->AddRectFilled({left, std::floor(edge - 0.5f)}, {right, std::ceil(edge + 0.5f)}, im_color(w.fill));
    dl->AddRectFilled({left, line}, {right, line + 1.0f}, im_color(w.border));
    dl->PopClipRect();
}

}  // namespace

float top_anchor_offset(float window_height) { return std::clamp(0.08f * window_height, 24.0f, 90.0f); }

float dialog_room_below_cursor() {
    const ImGuiWindow* window = g_open.window;
    if (!window) return FLT_MAX;
    return g_open.max_height - (ImGui::GetCursorScreenPos().y - window->Pos.y) - window->WindowPadding.y;
}

bool begin_dialog_window(const DialogWindow& w, const Palette& palette, bool* open) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    if (w.anchor == DialogAnchor::TopCentre)
        ImGui::SetNextWindowPos({vp->WorkPos.x + vp->WorkSize.x * 0.5f, vp->WorkPos.y + top_anchor_offset(vp->WorkSize.y)},
                                ImGuiCond_Always, {0.5f, 0.0f});
    else
        ImGui::SetNextWindowPos({vp->WorkPos.x + vp->WorkSize.x * 0.5f, vp->WorkPos.y + vp->WorkSize.y * 0.5f - 20.0f},
                                ImGuiCond_Always, {0.5f, 0.5f});
    // Never taller than the program's window leaves it below its anchor, so
    // the title bar stays in view (tall bodies scroll inside).
    const float below = w.anchor == DialogAnchor::TopCentre ? vp->WorkSize.y - top_anchor_offset(vp->WorkSize.y) - 4.0f
                                                            : vp->WorkSize.y - 2.0f * 24.0f;
    const float max_height = std::floor(std::max(100.0f, below));
    // ImGui cuts a constrained size down to whole pixels, and the title bar
    // is rarely a whole number of pixels tall: the window would come out a
    // fraction shorter than its contents and show a scroll bar for nothing.
    // Rounded up instead.
    ImGui::SetNextWindowSizeConstraints({0.0f, 0.0f}, {FLT_MAX, max_height}, [](ImGuiSizeCallbackData* size) {
        size->DesiredSize.x = std::ceil(size->DesiredSize.x);
        size->DesiredSize.y = std::ceil(size->DesiredSize.y);
    });
    // A newly opened dialog takes the keyboard: focusing it also ends the
    // editing of any field behind it (the note editor included).
    if (w.appearing) ImGui::SetNextWindowFocus();

    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {18.0f, 18.0f});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 12.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    // A right-to-left title starts at the right, beside the close button.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowTitleAlign, {ui_is_right_to_left() ? 1.0f : 0.0f, 0.5f});
    ImGui::PushStyleColor(ImGuiCol_WindowBg, im_color(w.fill));
    ImGui::PushStyleColor(ImGuiCol_Border, im_color(w.border));
    // The title bar is part of the card, not a coloured strip.
    ImGui::PushStyleColor(ImGuiCol_TitleBg, im_color(w.fill));
    ImGui::PushStyleColor(ImGuiCol_TitleBgActive, im_color(w.fill));
    ImGui::PushStyleColor(ImGuiCol_TitleBgCollapsed, im_color(w.fill));
    ImGui::PushStyleColor(ImGuiCol_Text, im_color(palette.text));

    // The title bar is drawn by Begin with the font pushed before it; the
    // body gets the interface font back (pushed inside the window, popped
    // before its End, so each draw list's font stack stays balanced).
    ImFont* body_font = ImGui::GetFont();
    const FontRef title = title_font();
    g_open.title_pushed = title.font != nullptr;
    if (title.font) ImGui::PushFont(title.font);
    const std::string label = std::string(w.title) + "###" + std::string(w.id);
    const bool visible = ImGui::Begin(label.c_str(), open, DIALOG_FLAGS);
    g_open.window = ImGui::GetCurrentWindow();
    if (visible) close_title_seam(*g_open.window, w);
    g_open.max_height = max_height;
    g_open.title_scale = title.font ? title.size / (title.font->FontSize * title.font->Scale) : 1.0f;
    ImGui::PushFont(body_font);
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopStyleColor(6);
    ImGui::PopStyleVar(4);
    ImGui::PushStyleColor(ImGuiCol_Text, im_color(palette.text));
    return visible;
}

void end_dialog_window(const Palette& palette) {
    ImGui::PopStyleColor();
    ImGuiWindow* window = g_open.window;
    ImGui::PopFont();
    // The title bar reads the window's scale at the next Begin.
    ImGui::SetWindowFontScale(g_open.title_scale);
    ImGui::End();
    if (g_open.title_pushed) ImGui::PopFont();
    g_open = {};
    if (!window) return;
    if (window->Active) hide_while_measuring(*window);
    if (window->Active)
        paint_shadow(palette, window, window->Pos, {window->Pos.x + window->Size.x, window->Pos.y + window->Size.y},
                     !window->Hidden);
    ImGui::BringWindowToDisplayFront(window);
    // What the dialog opened stays in front of it: its combo lists and
    // other popups, and hover texts.
    ImGuiContext& g = *GImGui;
    for (const ImGuiPopupData& popup : g.OpenPopupStack)
        if (popup.Window && popup.Window->Active) ImGui::BringWindowToDisplayFront(popup.Window);
    for (ImGuiWindow* w : g.Windows)
        if (w->Active && (w->Flags & ImGuiWindowFlags_Tooltip)) ImGui::BringWindowToDisplayFront(w);
}

}  // namespace bw
