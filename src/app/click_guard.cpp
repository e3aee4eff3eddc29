#include "app/click_guard.h"

#include "imgui.h"
#include "imgui_internal.h"

namespace bw {

namespace {

// Owner of the left button while a guarded sequence lasts; no widget has it.
ImGuiID guard_owner() {
    static const ImGuiID id = ImHashStr("bw-click-guard");
    return id;
}

void claim_left_button() {
    ImGui::SetKeyOwner(ImGuiKey_MouseLeft, guard_owner(), ImGuiInputFlags_LockUntilRelease);
}

}  // namespace

ScreenKey screen_key(const App& app) {
    ScreenKey key;
    key.note_view_shown = app.note_view_shown;
    if (app.current_note) key.note = app.current_note->path;
    key.dialog_open = dialog_open(app.dialog);
    return key;
}

void guard_if_screen_changed(App& app, const ScreenKey& before) {
    if (app.click_guard && app.click_guard->armed_at == ImGui::GetTime()) return;  // armed by the screen itself
    if (screen_key(app) == before) return;
    const ImGuiIO& io = ImGui::GetIO();
    const int left = ImGuiMouseButton_Left;
    if (io.MouseClicked[left] || io.MouseReleased[left] || io.MouseDown[left])
        app.click_guard = App::ClickGuard{ImGui::GetTime(), io.MouseDown[left], std::nullopt,
                                          io.MouseClickedPos[left].x, io.MouseClickedPos[left].y};
}

void guard_click_sequence(App& app) {
    if (!app.click_guard) return;
    App::ClickGuard& guard = *app.click_guard;
    const ImGuiIO& io = ImGui::GetIO();
    const int left = ImGuiMouseButton_Left;
    if (guard.button_held) {
        // A press or drag that began on the old screen ends unseen.
        if (io.MouseDown[left] && !io.MouseClicked[left]) {
            claim_left_button();
            return;
        }
        guard.button_held = false;
    }
    // The double-click time runs from when the new screen reached the
    // display: the frames that build and draw it can take longer than that
    // time on their own, and ImGui then counts the second click as a first
    // one. Until the window says when it was drawn, the start of its first
    // frame stands for it.
    if (!guard.shown_at && ImGui::GetTime() > guard.armed_at) guard.shown_at = ImGui::GetTime();
    const double since = ImGui::GetTime() - guard.shown_at.value_or(guard.armed_at);
    const bool in_time = since <= io.MouseDoubleClickTime;
    if (io.MouseClicked[left]) {
        const ImVec2 d(io.MouseClickedPos[left].x - guard.click_x, io.MouseClickedPos[left].y - guard.click_y);
        const bool same_spot = d.x * d.x + d.y * d.y <= io.MouseDoubleClickMaxDist * io.MouseDoubleClickMaxDist;
        if (io.MouseClickedCount[left] >= 2 || (in_time && same_spot)) {
            claim_left_button();
            if (guard.on_double_click) app.actions.push_back(std::move(*guard.on_double_click));
        }
        app.click_guard.reset();
        return;
    }
    if (!in_time && !io.MouseDown[left]) app.click_guard.reset();
}

void click_guard_frame_drawn(App& app, double frame_seconds) {
    // Every frame after the first counts too: glyphs the note's first frame
    // found missing are baked in the next, which on a busy machine takes far
    // longer than the double-click time while the second click waits queued.
    if (!app.click_guard || !app.click_guard->shown_at) return;
    app.click_guard->shown_at = *app.click_guard->shown_at + frame_seconds;
}

}  // namespace bw
