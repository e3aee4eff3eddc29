#pragma once
// ImGui reports every item it adds to these hooks when the context's
// TestEngineHookItems flag is set. The product leaves the flag off; the
// headless test harness installs its observers here to find widgets by label.
#include "imgui.h"

struct ImGuiLastItemData;
struct ImRect;

struct BwItemHooks {
    void (*item_add)(ImGuiContext* ctx, ImGuiID id, const ImRect& bb, const ImGuiLastItemData* item) = nullptr;
    void (*item_info)(ImGuiContext* ctx, ImGuiID id, const char* label, int flags) = nullptr;
    // Text drawn by our own drawing code (not through ImGui's widgets), so a
    // test can read what a screen shows.
    // `width` is the drawn text's advance when the drawing code knows it, else negative.
    void (*text_drawn)(ImGuiContext* ctx, const char* text_begin, const char* text_end, ImVec2 pos,
                       float width) = nullptr;
    // Every text given to ImDrawList::AddText, by ImGui's widgets or the
    // program, as the caller wrote it (icon_text.cpp sees each call first).
    void (*text_painted)(ImDrawList* list, const ImFont* font, float size, const ImVec2& pos, ImU32 col,
                         const char* text_begin, const char* text_end, float wrap_width, const ImVec4* clip) = nullptr;
};

BwItemHooks& bw_item_hooks();

// Called by custom text drawing; costs one branch when no observer is set.
inline void bw_report_drawn_text(const char* begin, const char* end, ImVec2 pos, float width = -1.0f) {
    if (auto f = bw_item_hooks().text_drawn) f(ImGui::GetCurrentContext(), begin, end, pos, width);
}
