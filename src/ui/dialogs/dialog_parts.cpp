#include "ui/dialogs/dialog_parts.h"

#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "misc/cpp/imgui_stdlib.h"
#include "shape/display_text.h"

namespace bw {

std::string with_id(std::string_view visible, std::string_view id) {
    return std::string(visible) + "###" + std::string(id);
}

void fix_content_width(float width) {
    ImGui::Dummy({width, 0.0f});
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y);
}

void vspace(float points) {
    // A zero-size item at the spot, so the gap also counts at the end of a
    // group or window (ImGui only extends them by items).
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() - 2 * spacing + points);
    ImGui::Dummy({0.0f, 0.0f});
}

bool dialog_text_field(std::string_view id, std::string_view hint, std::string& text, float width) {
    // Not while a button is held or pressed: its click must still land.
    if (!ImGui::IsAnyItemActive() && !ImGui::IsAnyMouseDown()) ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(width);
    const std::string label(id), hint_text(hint);
    font_bank(ImGui::GetCurrentContext()).want_text(ImGui::GetFont(), text);  // typed characters get glyphs
    return ImGui::InputTextWithHint(label.c_str(), hint_text.c_str(), &text, ImGuiInputTextFlags_EnterReturnsTrue);
}

void button_row(const Palette&, std::string_view confirm, std::string_view confirm_id, bool& confirmed,
                bool& cancelled) {
    const std::string confirm_label = with_id(confirm, confirm_id);
    if (ImGui::Button(confirm_label.c_str())) confirmed = true;
    ImGui::SameLine();
    const std::string cancel_label = with_id(tr("キャンセル", "Cancel"), "bw-cancel");
    if (ImGui::Button(cancel_label.c_str())) cancelled = true;
}

}  // namespace bw
