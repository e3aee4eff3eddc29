// The viewer's document: only the blocks in the visible area are drawn; the
// others are stepped over with the heights measured when last drawn.
#include <algorithm>
#include <cstddef>

#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "ui/markdown/render_detail.h"

namespace bw {

namespace {

// What a draw list held before a block, so that a block drawn only to be
// measured (outside the view) leaves no vertices behind: a long note would
// otherwise fill the list on the frame that measures it.
struct DrawMark {
    int vtx, idx, cmds;
    unsigned int elem_count, vtx_current;
    explicit DrawMark(const ImDrawList* dl)
        : vtx(dl->VtxBuffer.Size), idx(dl->IdxBuffer.Size), cmds(dl->CmdBuffer.Size),
          elem_count(dl->CmdBuffer.Size ? dl->CmdBuffer.back().ElemCount : 0), vtx_current(dl->_VtxCurrentIdx) {}
    void rewind(ImDrawList* dl) const {
        if (dl->CmdBuffer.Size < cmds || cmds == 0) return;
        dl->CmdBuffer.resize(cmds);
        dl->CmdBuffer.back().ElemCount = elem_count;
        dl->VtxBuffer.resize(vtx);
        dl->IdxBuffer.resize(idx);
        dl->_VtxCurrentIdx = vtx_current;
        dl->_VtxWritePtr = dl->VtxBuffer.Data + vtx;
        dl->_IdxWritePtr = dl->IdxBuffer.Data + idx;
    }
};

// Equal as drawn: ListItem::source_line only says where an item stands in
// the text, which every line added above it changes.
bool same_item(const ListItem& a, const ListItem& b) {
    return a.kind == b.kind && a.done == b.done && a.number == b.number && a.depth == b.depth && a.spans == b.spans;
}

bool same_look(const Block& a, const Block& b) {
    if (a.kind != b.kind || a.level != b.level || a.items.size() != b.items.size() ||
        a.blocks.size() != b.blocks.size() || a.text != b.text || a.lang != b.lang || a.spans != b.spans ||
        a.lines != b.lines || a.header != b.header || a.aligns != b.aligns || a.rows != b.rows)
        return false;
    for (std::size_t i = 0; i < a.items.size(); ++i)
        if (!same_item(a.items[i], b.items[i])) return false;
    for (std::size_t i = 0; i < a.blocks.size(); ++i)
        if (!same_look(a.blocks[i], b.blocks[i])) return false;
    return true;
}

}  // namespace

UnchangedEnds unchanged_ends(std::span<const Block> before, std::span<const Block> after) {
    UnchangedEnds same;
    const std::size_t n = std::min(before.size(), after.size());
    while (same.front < n && same_look(before[same.front], after[same.front])) ++same.front;
    while (same.back < n - same.front &&
           same_look(before[before.size() - 1 - same.back], after[after.size() - 1 - same.back]))
        ++same.back;
    return same;
}

void markdown_view_replace(MarkdownViewCache& cache, std::uint64_t revision, std::size_t count, UnchangedEnds same) {
    const std::size_t old_count = cache.heights.size();
    if (same.front + same.back > std::min(old_count, count)) same = {};
    std::vector<float> heights(count, -1.0f);
    std::copy_n(cache.heights.begin(), same.front, heights.begin());
    std::copy_n(cache.heights.end() - static_cast<std::ptrdiff_t>(same.back), same.back,
                heights.end() - static_cast<std::ptrdiff_t>(same.back));
    // The last block has no gap below it and the others do: a block that
    // was last, or becomes last, is measured again.
    if (same.back == 0 && same.front == old_count && same.front > 0) heights[same.front - 1] = -1.0f;
    if (same.back == 0 && same.front == count && count > 0) heights[count - 1] = -1.0f;
    cache.heights = std::move(heights);
    cache.unmeasured = static_cast<std::size_t>(std::count_if(cache.heights.begin(), cache.heights.end(),
                                                              [](float h) { return h < 0; }));
    cache.revision = revision;
    cache.tops_valid = false;
}

void render_markdown_view(MarkdownViewCache& cache, std::uint64_t revision, std::span<const Block> blocks,
                          const Palette& palette, const MarkdownCallbacks& callbacks, float size, float code_size,
                          float gap) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float width = ImGui::GetContentRegionAvail().x;
    // New fonts (another pairing, other size tiers, another scale) or
    // spacing change every height, also of the blocks out of view. Glyphs
    // added to the same tiers do not: a block drawn before with a character
    // missing is measured again when it is next drawn.
    const int font_metrics = font_bank(ImGui::GetCurrentContext()).metrics_generation();
    const ImGuiStyle& style = ImGui::GetStyle();
    if (cache.revision != revision || cache.width != width || cache.size != size || cache.code_size != code_size ||
        cache.font_metrics != font_metrics || cache.item_spacing != style.ItemSpacing.y ||
        cache.frame_padding != style.FramePadding.y || cache.heights.size() != blocks.size()) {
        cache.revision = revision;
        cache.width = width;
        cache.size = size;
        cache.code_size = code_size;
        cache.font_metrics = font_metrics;
        cache.item_spacing = style.ItemSpacing.y;
        cache.frame_padding = style.FramePadding.y;
        cache.heights.assign(blocks.size(), -1.0f);
        cache.unmeasured = blocks.size();
        cache.tops_valid = false;
    }
    const bool measured = cache.unmeasured == 0;
    if (measured && !cache.tops_valid) {
        cache.tops.resize(blocks.size() + 1);
        cache.tops[0] = 0;
        for (std::size_t i = 0; i < blocks.size(); ++i) cache.tops[i + 1] = cache.tops[i] + cache.heights[i];
        cache.tops_valid = true;
    }
    const md_render::Ctx ctx{palette, callbacks, size, code_size};
    const float origin = window->DC.CursorPos.y;
    const float x = window->DC.CursorPos.x;
    const float visible_top = window->ClipRect.Min.y, visible_bottom = window->ClipRect.Max.y;
    std::size_t first = 0;
    if (measured) {
        // The first block reaching into the view.
        first = static_cast<std::size_t>(
            std::upper_bound(cache.tops.begin(), cache.tops.end(), visible_top - origin) - cache.tops.begin());
        first = first > 0 ? first - 1 : 0;
        first = std::min(first, blocks.size());
        window->DC.CursorPos.y = origin + (first < blocks.size() ? cache.tops[first] : cache.tops.back());
    }
    cache.drawn = 0;
    bool changed = false;
    std::size_t i = first;
    for (; i < blocks.size(); ++i) {
        const float top = window->DC.CursorPos.y;
        if (measured && top > visible_bottom) break;
        // Some blocks still to be measured (an edit in the middle): the
        // measured ones out of view are stepped over.
        const float known = cache.heights[i];
        if (!measured && known >= 0 && (top > visible_bottom || top + known < visible_top)) {
            window->DC.CursorPos = ImVec2(x, top + known);
            continue;
        }
        const DrawMark mark(window->DrawList);
        ImGui::PushID(static_cast<int>(i));
        md_render::block(blocks[i], ctx, width);
        ImGui::PopID();
        if (i + 1 < blocks.size()) md_render::advance(gap);
        const float h = window->DC.CursorPos.y - top;
        if (top > visible_bottom || top + h < visible_top) mark.rewind(window->DrawList);
        if (known != h) {
            if (known < 0) --cache.unmeasured;
            cache.heights[i] = h;
            changed = true;
        }
        ++cache.drawn;
    }
    if (changed) cache.tops_valid = false;
    if (measured && i < blocks.size()) {
        // Step over the rest.
        window->DC.CursorPos = ImVec2(x, origin + cache.tops.back());
    }
    window->DC.CursorMaxPos.y = std::max(window->DC.CursorMaxPos.y, window->DC.CursorPos.y);
}

}  // namespace bw
