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
};

BwItemHooks& bw_item_hooks();
