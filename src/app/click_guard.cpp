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
        app.click_guard = App::ClickGuard{ImGui::GetTime(), io.MouseDown[left], std::nullopt};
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
    // The next press decides: the second of a double-click (timed by the
    // clicks themselves, however long the frames that drew the new screen
    // took) is the guard's; any other is an ordinary click on what is there.
    if (!io.MouseClicked[left]) return;
    if (io.MouseClickedCount[left] >= 2) {
        claim_left_button();
        if (guard.on_double_click) app.actions.push_back(std::move(*guard.on_double_click));
    }
    app.click_guard.reset();
}

}  // namespace bw
