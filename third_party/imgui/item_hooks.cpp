#include "bw_item_hooks.h"
#include "imgui_internal.h"

BwItemHooks& bw_item_hooks() {
    static BwItemHooks hooks;
    return hooks;
}

void ImGuiTestEngineHook_ItemAdd(ImGuiContext* ctx, ImGuiID id, const ImRect& bb, const ImGuiLastItemData* item) {
    if (auto f = bw_item_hooks().item_add) f(ctx, id, bb, item);
}

void ImGuiTestEngineHook_ItemInfo(ImGuiContext* ctx, ImGuiID id, const char* label, ImGuiItemStatusFlags flags) {
    if (auto f = bw_item_hooks().item_info) f(ctx, id, label, flags);
}

void ImGuiTestEngineHook_Log(ImGuiContext*, const char*, ...) {}

const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID) { return nullptr; }
