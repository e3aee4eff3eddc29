/*
 * Registers a rectangle as an ImGui item, reports whether it was clicked and outlines it under the
 * mouse. A rectangle that ItemAdd rejects returns early with both flags false.
 */
#include "ui/grid/card_item.h"

#include <string>

#include "bw_item_hooks.h"

namespace bw {

CardItem card_item(const ImRect& rect, const char* id, std::string_view test_prefix, std::string_view test_name,
                   ImU32 hover_outline, float rounding) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiID item_id = window->GetID(id);
    CardItem out;
    if (!ImGui::ItemAdd(rect, item_id)) return out;
    out.added = true;
    ImGuiContext& g = *GImGui;
    if (g.TestEngineHookItems) {  // the name is built only when a test listens
        const std::string label = std::string(test_prefix) + std::string(test_name);
        IMGUI_TEST_ENGINE_ITEM_INFO(item_id, label.c_str(), 0);
    }
    bool hovered = false, held = false;
    out.clicked = ImGui::ButtonBehavior(rect, item_id, &hovered, &held);
    // Tests the rectangle instead of using hovered, which is false while a button inside the card
    // has the mouse; the outline stays on there.
    if (ImGui::IsWindowHovered() && ImGui::IsMouseHoveringRect(rect.Min, rect.Max))
        window->DrawList->AddRect(rect.Min, rect.Max, hover_outline, rounding, 0, 1.0f);
    return out;
}

}  // namespace bw
