/*
 * Forwards ImGui's item callbacks to one process-wide observer table and decides whether a failed
 * ImGui check aborts or is ignored.
 */
#include "bw_item_hooks.h"
#include "imgui_internal.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {
std::atomic<bool> g_asserts_fatal{false};
}

void bw_set_imgui_asserts_fatal(bool fatal) { g_asserts_fatal.store(fatal); }

void bw_imgui_assert_failed(const char* expression, const char* file, int line) {
    // Returning resumes the caller just past its IM_ASSERT, with the condition still false.
    if (!g_asserts_fatal.load()) return;
    std::fprintf(stderr, "%s:%d: ImGui assertion failed: %s\n", file, line, expression);
    std::abort();
}

BwItemHooks& bw_item_hooks() {
    // Built on the first call with null pointers, so an event without an observer is dropped.
    static BwItemHooks hooks;
    return hooks;
}

void ImGuiTestEngineHook_ItemAdd(ImGuiContext* ctx, ImGuiID id, const ImRect& bb, const ImGuiLastItemData* item) {
    if (auto f = bw_item_hooks().item_add) f(ctx, id, bb, item);
}

void ImGuiTestEngineHook_ItemInfo(ImGuiContext* ctx, ImGuiID id, const char* label, ImGuiItemStatusFlags flags) {
    if (auto f = bw_item_hooks().item_info) f(ctx, id, label, flags);
}

// ImGui's test engine build references these symbols, so they need definitions to link.
void ImGuiTestEngineHook_Log(ImGuiContext*, const char*, ...) {}

const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID) { return nullptr; }
