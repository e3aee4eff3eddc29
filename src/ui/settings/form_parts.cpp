/*
 * Wraps ImGui's labels, text input and combo so that the settings sections share one look and one
 * way of reporting edits. The helpers keep no state of their own: text and options belong to the
 * caller, and every pushed style is popped before returning.
 */
#include "ui/settings/form_parts.h"

#include "fonts/install/font_bank.h"
#include "bw_item_hooks.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "misc/cpp/imgui_stdlib.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/widgets/kit.h"
#include "ui/widgets/rich_text.h"

namespace bw {

void section_heading(std::string_view text) { wrapping_label(text, ImGui::GetColorU32(ImGuiCol_Text), 12.5f); }

void sub_heading(std::string_view text) { wrapping_label(text, ImGui::GetColorU32(ImGuiCol_Text), 12.0f); }

void muted_note(const Palette& palette, std::string_view text) { small_label_str(palette.muted, text); }

void section_break(float before, float after) {
    vspace(before);
    ImGui::Separator();
    vspace(after);
}

FieldResult settings_field(std::string_view id, std::string_view hint, std::string& text, const FieldOptions& options) {
    const ImVec2 style_pad = ImGui::GetStyle().FramePadding;
    const ImVec2 pad(options.pad_x < 0 ? style_pad.x : options.pad_x, options.pad_y < 0 ? style_pad.y : options.pad_y);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, pad);
    ImGui::SetNextItemWidth(options.width);
    // Typed and pasted characters need glyphs (a password field shows only '*').
    if (!options.password) font_bank(ImGui::GetCurrentContext()).want_text(ImGui::GetFont(), text);
    // The hint needs glyphs even for a password field, since it is shown as plain text.
    font_bank(ImGui::GetCurrentContext()).want_text(ImGui::GetFont(), hint);
    ImGuiInputTextFlags flags = 0;
    if (options.password) flags |= ImGuiInputTextFlags_Password;
    if (options.enter_returns) flags |= ImGuiInputTextFlags_EnterReturnsTrue;
    // A hint longer than the field ends with "…" rather than a cut letter.
    const std::string label(id);
    // The text area is the width less both margins: 300 with a margin of 8 leaves 284 for the
    // hint.
    const std::string hint_text = fit_to_width(hint, options.width - pad.x * 2.0f);
    FieldResult r;
    const bool result = ImGui::InputTextWithHint(label.c_str(), hint_text.c_str(), &text, flags);
    // With EnterReturnsTrue, ImGui returns true only for Enter, so typing has to be read from the
    // item's edited state. That query concerns the last item and must directly follow the input.
    r.changed = options.enter_returns ? ImGui::IsItemEdited() : result;
    r.entered = options.enter_returns && result;
    ImGui::PopStyleVar();
    return r;
}

// As with ImGui's own combo, call EndCombo only when this returns true.
bool begin_settings_combo(const char* label, const char* preview) {
    // The ID is taken before BeginCombo because an open combo makes its popup the current window,
    // where the same label would hash differently.
    const ImGuiID id = ImGui::GetCurrentWindow()->GetID(label);
    const bool open = ImGui::BeginCombo(label, preview);
    [[maybe_unused]] ImGuiContext& g = *GImGui;  // for the test hook
    IMGUI_TEST_ENGINE_ITEM_INFO(id, label, 0);
    return open;
}

}  // namespace bw
