/*
 * Remembers card heights between frames and decides when they no longer hold. Each entry belongs
 * to a position in the note list and is checked by path and note_stamp, so a reordered or edited
 * list resets just the entries that differ. screen_caches() keeps one set of caches per ImGui
 * context.
 */
#include "ui/grid/height_cache.h"

#include <functional>
#include <memory>
#include <unordered_map>

#include "i18n/languages.h"
#include "imgui.h"
#include "imgui_internal.h"

namespace bw {

namespace {

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

std::unordered_map<ImGuiContext*, std::unique_ptr<ScreenCaches>>& all_caches() {
    static std::unordered_map<ImGuiContext*, std::unique_ptr<ScreenCaches>> caches;
    return caches;
}

void forget_context(ImGuiContext* ctx, ImGuiContextHook*) { all_caches().erase(ctx); }

}  // namespace

// Uses sizes in place of contents, so the cost does not grow with the body; an edit that keeps all
// lengths shows only through the modification time.
std::uint64_t note_stamp(const Note& note) {
    std::uint64_t h = 0;
    if (note.modified) h = mix(h, static_cast<std::uint64_t>(note.modified->time_since_epoch().count()));
    h = mix(h, note.size);
    h = mix(h, note.body.size());
    h = mix(h, note.title.size());
    h = mix(h, note.front_matter.tags.size());
    for (const std::string& t : note.front_matter.tags) h = mix(h, t.size());
    h = mix(h, note.front_matter.pinned ? 1 : 0);
    return h;
}

std::uint64_t card_style_key(const Config& config) {
    std::uint64_t h = std::hash<float>{}(config.font_size);
    h = h * 31 + static_cast<std::uint64_t>(config.theme);
    h = h * 31 + static_cast<std::uint64_t>(config.font_pairing);
    return h * 31 + ui_language_row();
}

void HeightCache::begin_frame(std::uint64_t style_key) {
    drawn = 0;
    if (style_key == style_key_) return;
    style_key_ = style_key;
    // Heights stay as guesses for the plan; clearing measured marks them as due for measuring.
    for (CachedCard& c : entries_) c.measured = false;
}

CachedCard& HeightCache::entry(std::size_t index, const Note& note, float width) {
    // Growing may move the entries, so use the returned reference before asking for another one.
    if (index >= entries_.size()) entries_.resize(index + 1);
    CachedCard& c = entries_[index];
    const std::uint64_t stamp = note_stamp(note);
    // Another note at this position, or a changed one, makes texts and height useless.
    if (c.stamp != stamp || c.path != note.path.native()) {
        c.path = note.path.native();
        c.stamp = stamp;
        c.measured = false;
        c.texts_ready = false;
        c.height = 0;
        c.width = width;
    } else if (c.width != width) {
        // A new width leaves the prepared texts valid, so just the measurement is dropped.
        c.width = width;
        c.measured = false;
    }
    return c;
}

std::optional<float> HeightCache::known_height(std::size_t index, const Note& note, float width) const {
    if (index >= entries_.size()) return std::nullopt;
    const CachedCard& c = entries_[index];
    if (c.stamp != note_stamp(note) || c.path != note.path.native()) return std::nullopt;
    // What entry() would leave: a measurement at another width is kept as a
    // better guess than the estimate; a reset entry (height 0) has none.
    if ((c.measured && c.width == width) || c.height > 0) return c.height;
    return std::nullopt;
}

ScreenCaches& screen_caches() {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    auto& caches = all_caches();
    auto it = caches.find(ctx);
    if (it != caches.end()) return *it->second;
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Callback = forget_context;
    // Reached once per context; ImGui copies the hook, so a local one will do. At shutdown it
    // erases the entry, and a later context at the same address starts empty.
    ImGui::AddContextHook(ctx, &hook);
    return *caches.emplace(ctx, std::make_unique<ScreenCaches>()).first->second;
}

}  // namespace bw
