// The shortcuts' ImGui side: this frame's presses in, taken keys locked.
#include "app/shortcuts.h"

#include <utility>

#include "imgui.h"
#include "imgui_internal.h"

namespace bw {

namespace {

struct KeyMap {
    Key key;
    ImGuiKey imgui;
};

constexpr KeyMap KEYS[] = {
    {Key::S, ImGuiKey_S},       {Key::N, ImGuiKey_N},         {Key::R, ImGuiKey_R},
    {Key::F, ImGuiKey_F},       {Key::Comma, ImGuiKey_Comma}, {Key::F1, ImGuiKey_F1},
    {Key::P, ImGuiKey_P},       {Key::E, ImGuiKey_E},         {Key::B, ImGuiKey_B},
    {Key::I, ImGuiKey_I},       {Key::K, ImGuiKey_K},         {Key::L, ImGuiKey_L},
    {Key::GraveAccent, ImGuiKey_GraveAccent},                 {Key::Num1, ImGuiKey_1},
    {Key::Num2, ImGuiKey_2},    {Key::Num3, ImGuiKey_3},      {Key::Escape, ImGuiKey_Escape},
};

const ImGuiID SHORTCUTS_OWNER = ImHashStr("bw-shortcuts");

// Escape over an open popup or menu closes the topmost one and does nothing
// else: the dialog, the search or the note under it waits for the next
// Escape. Only a popup the last frame drew counts (one whose owner has gone
// from the screen is not in the user's way). True when it closed one.
bool escape_closes_topmost_popup() {
    if (!ImGui::IsKeyPressed(ImGuiKey_Escape, true)) return false;
    ImGuiContext& g = *GImGui;
    for (int level = g.OpenPopupStack.Size - 1; level >= 0; --level) {
        const ImGuiWindow* popup = g.OpenPopupStack[level].Window;
        if (!popup || !popup->WasActive) continue;
        ImGui::ClosePopupToLevel(level, true);
        ImGui::SetKeyOwner(ImGuiKey_Escape, SHORTCUTS_OWNER, ImGuiInputFlags_LockThisFrame);
        return true;
    }
    return false;
}

// A field that cancels its typing on Escape (the tag field) names itself
// each frame it has the keyboard: a press then is the field's alone, and
// only the next one, once the field has let go, runs the chain. Fields that
// pass Escape on (the editor, the search, a dialog's) don't name themselves.
bool escape_is_the_active_fields(App& app) {
    const ImGuiID field = std::exchange(app.escape_cancels_field, 0);
    return field != 0 && field == GImGui->ActiveId;
}

}  // namespace

void handle_shortcuts_imgui(App& app) {
    const ImGuiIO& io = ImGui::GetIO();
    const Modifiers mods{io.KeyCtrl, io.KeyShift, io.KeyAlt, io.KeySuper};
    const bool field_has_escape = escape_is_the_active_fields(app);
    const bool escape_used = escape_closes_topmost_popup() || field_has_escape;
    std::vector<KeyPress> presses;
    std::vector<ImGuiKey> keys;
    for (const KeyMap& k : KEYS) {
        if (k.key == Key::Escape && escape_used) continue;
        if (!ImGui::IsKeyPressed(k.imgui, true)) continue;
        presses.push_back({k.key, mods});
        keys.push_back(k.imgui);
    }
    if (presses.empty()) return;
    const std::vector<bool> taken = handle_shortcuts(app, presses);
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (taken[i]) ImGui::SetKeyOwner(keys[i], SHORTCUTS_OWNER, ImGuiInputFlags_LockThisFrame);
}

}  // namespace bw
