// The viewer's document: only the blocks in the visible area are laid out
// and drawn; the others are stepped over with the heights measured when last
// drawn, or guessed from their text.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "ui/markdown/height_estimate.h"
#include "ui/markdown/render_detail.h"

namespace bw {

namespace {

// What a draw list held before a block, so that a block drawn only to be
// measured leaves no vertices behind.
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
    if (!cache.keep_pending && cache.window != 0 && old_count > 0 && cache.tops_valid &&
        cache.tops.size() == old_count + 1) {
        const auto it = std::upper_bound(cache.tops.begin(), cache.tops.end(), cache.view_top);
        const auto i = static_cast<std::size_t>(it - cache.tops.begin());
        cache.kept_block = std::min(i > 0 ? i - 1 : 0, old_count - 1);
        cache.kept_at = cache.tops[cache.kept_block] - cache.view_top;
        cache.keep_pending = true;
    }
    // Only a block below every changed one can be kept: nothing above one
    // in front moved, and one among the changed is gone.
    if (cache.keep_pending && cache.kept_block >= old_count - same.back && cache.kept_block < old_count)
        cache.kept_block = cache.kept_block - old_count + count;
    else cache.keep_pending = false;
    cache.estimates.resize(old_count, -1.0f);
    cache.guessed.resize(old_count, 0);
    std::vector<float> heights(count, -1.0f), estimates(count, -1.0f);
    std::vector<std::uint8_t> guessed(count, 0);
    const auto back = static_cast<std::ptrdiff_t>(same.back);
    std::copy_n(cache.heights.begin(), same.front, heights.begin());
    std::copy_n(cache.heights.end() - back, same.back, heights.end() - back);
    std::copy_n(cache.estimates.begin(), same.front, estimates.begin());
    std::copy_n(cache.estimates.end() - back, same.back, estimates.end() - back);
    std::copy_n(cache.guessed.begin(), same.front, guessed.begin());
    std::copy_n(cache.guessed.end() - back, same.back, guessed.end() - back);
    // The last block has no gap below it and the others do: a block that
    // was last, or becomes last, is measured again.
    if (same.back == 0 && same.front == old_count && same.front > 0) heights[same.front - 1] = -1.0f;
    if (same.back == 0 && same.front == count && count > 0) heights[count - 1] = -1.0f;
    cache.heights = std::move(heights);
    cache.estimates = std::move(estimates);
    cache.guessed = std::move(guessed);
    cache.unmeasured = static_cast<std::size_t>(std::count_if(cache.heights.begin(), cache.heights.end(),
                                                              [](float h) { return h < 0; }));
    cache.revision = revision;
    cache.tops_valid = false;
}

namespace {

float height_in_use(const MarkdownViewCache& cache, std::size_t i) {
    return cache.heights[i] >= 0 ? cache.heights[i] : std::max(0.0f, cache.estimates[i]);
}

void update_tops(MarkdownViewCache& cache) {
    if (cache.tops_valid) return;
    const std::size_t n = cache.heights.size();
    cache.tops.resize(n + 1);
    cache.tops[0] = 0;
    for (std::size_t i = 0; i < n; ++i) cache.tops[i + 1] = cache.tops[i] + height_in_use(cache, i);
    cache.tops_valid = true;
}

// The block at `y` (points from the document's top) and how far into it.
std::pair<std::size_t, float> block_at(const MarkdownViewCache& cache, float y) {
    const std::size_t n = cache.heights.size();
    if (n == 0) return {0, 0};
    auto it = std::upper_bound(cache.tops.begin(), cache.tops.end(), y);
    std::size_t i = static_cast<std::size_t>(it - cache.tops.begin());
    i = std::min(i > 0 ? i - 1 : 0, n - 1);
    return {i, y - cache.tops[i]};
}

EstimateLayout layout_of(const MarkdownViewCache& cache) {
    return {cache.width, cache.size, cache.code_size, cache.item_spacing};
}

}  // namespace

void render_markdown_view(MarkdownViewCache& cache, std::uint64_t revision, std::span<const Block> blocks,
                          const Palette& palette, const MarkdownCallbacks& callbacks, float size, float code_size,
                          float gap) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float width = ImGui::GetContentRegionAvail().x;
    const float origin = window->DC.CursorPos.y;
    const float x = window->DC.CursorPos.x;
    const float visible_top = window->ClipRect.Min.y, visible_bottom = window->ClipRect.Max.y;
    const std::size_t n = blocks.size();
    // New fonts (another pairing, other size tiers, another scale) or
    // spacing change every height, also of the blocks out of view. Glyphs
    // added to the same tiers do not: a block drawn before with a character
    // missing is measured again when it is next drawn.
    const int font_metrics = font_bank(ImGui::GetCurrentContext()).metrics_generation();
    const ImGuiStyle& style = ImGui::GetStyle();
    // When the layout changes: the block whose top is to stay where the
    // view shows it, and that place (points below the view's top).
    std::optional<std::pair<std::size_t, float>> keep;
    std::optional<float> share;  // how far into the kept block, when it reaches over the top
    // Remembers the view's place before the heights of blocks change: the
    // first block starting in view, else the one reaching over its top.
    // Another window (the viewer moved to another layout) takes the place
    // the last one showed.
    const bool other_window = cache.window != 0 && cache.window != window->ID && cache.heights.size() == n;
    const auto remember_place = [&](bool measured_first) {
        update_tops(cache);
        const float view_top = other_window ? cache.view_top : visible_top - origin;
        if (n == 0) return;
        if (view_top <= 0) {
            if (other_window) keep = {0, -view_top};
            return;
        }
        const auto [i, into] = block_at(cache, view_top);
        // What the user was looking at: the first block in view measured.
        for (std::size_t k = i; measured_first && k < n && cache.tops[k] - view_top < visible_bottom - visible_top; ++k)
            if (cache.heights[k] >= 0) {
                keep = {k, cache.tops[k] - view_top};
                return;
            }
        const float h = height_in_use(cache, i);
        if (into <= 0) keep = {i, -into};
        else if (i + 1 < n && cache.tops[i + 1] - view_top < visible_bottom - visible_top)
            keep = {i + 1, cache.tops[i + 1] - view_top};
        else keep = {i, 0}, share = h > 0 ? into / h : 0.0f;
    };
    cache.guessed.resize(n, 0);
    cache.estimates.resize(n, -1.0f);
    if (cache.revision != revision || cache.heights.size() != n) {
        // Other blocks: all guessed from their text.
        cache.heights.assign(n, -1.0f);
        cache.estimates.assign(n, -1.0f);
        cache.guessed.assign(n, 0);
        cache.unmeasured = n;
        cache.tops_valid = false;
    } else if (cache.width != width || cache.size != size || cache.code_size != code_size ||
               cache.font_metrics != font_metrics || cache.item_spacing != style.ItemSpacing.y ||
               cache.frame_padding != style.FramePadding.y) {
        // The same blocks in another layout: what was measured becomes a
        // guess for the new one.
        remember_place(false);
        const EstimateLayout from = layout_of(cache);
        const EstimateLayout to{width, size, code_size, style.ItemSpacing.y};
        for (std::size_t i = 0; i < n; ++i) {
            const float used = cache.heights[i] >= 0 ? cache.heights[i] : cache.estimates[i];
            cache.estimates[i] = used >= 0 ? rescaled_height(used, from, to) : -1.0f;
            cache.heights[i] = -1.0f;
            cache.guessed[i] = 0;
        }
        cache.unmeasured = n;
        cache.tops_valid = false;
        // The fonts may be others: how their text measures is learnt anew.
        cache.guess_measured = cache.guess_text = 0;
    } else if (cache.guess_scale_changed || other_window) {
        // The guesses from the text turned out too tall or too short on the
        // whole, or the view is drawn in another window: the guesses are
        // made again and the view takes its place.
        remember_place(true);
        for (std::size_t i = 0; i < n; ++i)
            if (cache.guessed[i] && cache.heights[i] < 0) cache.estimates[i] = -1.0f;
        cache.tops_valid = false;
    }
    if (cache.keep_pending && !keep && cache.revision == revision && cache.kept_block < n)
        keep = {cache.kept_block, cache.kept_at};
    cache.keep_pending = false;
    cache.guess_scale_changed = false;
    cache.revision = revision;
    cache.width = width;
    cache.size = size;
    cache.code_size = code_size;
    cache.font_metrics = font_metrics;
    cache.item_spacing = style.ItemSpacing.y;
    cache.frame_padding = style.FramePadding.y;
    const EstimateLayout layout = layout_of(cache);
    // Guesses for the blocks that have none, from their text.
    if (cache.unmeasured > 0) {
        for (std::size_t i = 0; i < n; ++i)
            if (cache.heights[i] < 0 && cache.estimates[i] < 0) {
                cache.estimates[i] =
                    std::round(estimated_block_height(blocks[i], layout) * cache.guess_scale) + (i + 1 < n ? gap : 0);
                cache.guessed[i] = 1;
                cache.tops_valid = false;
            }
    }
    update_tops(cache);
    // A block taller than the view: as far into it in proportion.
    if (share) keep->second = -*share * height_in_use(cache, keep->first);
    cache.drawn = 0;
    const ImVec2 max_before = window->DC.CursorMaxPos;
    float widest = max_before.x;
    // The view is drawn as if already scrolled `moved` further down; the
    // window's scroll position follows at the end of the frame.
    float moved = 0;
    if (keep) moved = origin + cache.tops[keep->first] - (visible_top + keep->second);
    const auto screen_top = [&](std::size_t i) { return origin - moved + cache.tops[i]; };
    const md_render::Ctx ctx{palette, callbacks, size, code_size};
    // Draws block i with its top at y: its height as measured now, and the
    // height the view had used for it.
    const auto draw = [&](std::size_t i, float y) {
        const float used = height_in_use(cache, i);
        window->DC.CursorPos = ImVec2(x, y);
        window->DC.IsSameLine = false;
        // Blocks read the bottom of what they drew from the window's
        // furthest cursor: one drawn above a block drawn before it must not
        // see that one's bottom.
        widest = std::max(widest, window->DC.CursorMaxPos.x);
        window->DC.CursorMaxPos = ImVec2(x, y);
        ImGui::PushID(static_cast<int>(i));
        md_render::block(blocks[i], ctx, width);
        ImGui::PopID();
        if (i + 1 < n) md_render::advance(gap);
        const float h = window->DC.CursorPos.y - y;
        widest = std::max(widest, window->DC.CursorMaxPos.x);
        if (cache.guessed[i] && cache.heights[i] < 0) {
            // How the text's guesses compare with what it measures.
            cache.guess_text += estimated_block_height(blocks[i], layout);
            cache.guess_measured += h - (i + 1 < n ? gap : 0);
            cache.guessed[i] = 0;
        }
        if (cache.heights[i] != h) {
            if (cache.heights[i] < 0) --cache.unmeasured;
            cache.heights[i] = h;
            cache.tops_valid = false;
        }
        return std::pair{h, used};
    };
    // The height of block i, laid out (and its drawing dropped) when it has
    // not been measured in this layout yet.
    const auto measure = [&](std::size_t i, float y) {
        if (cache.heights[i] >= 0) return std::pair{cache.heights[i], cache.heights[i]};
        const DrawMark mark(window->DrawList);
        const auto measured = draw(i, y);
        mark.rewind(window->DrawList);
        return measured;
    };

    if (n > 0) {
        const std::size_t first = block_at(cache, visible_top - (origin - moved)).first;
        // The block that stays in place: the one kept through new heights,
        // else the first one in view measured before (what the user was
        // looking at), else the first below the top. The blocks above it
        // take their measured heights upwards from its top, and the scroll
        // position moves with what they grew or shrank by.
        std::size_t anchor = keep ? keep->first : n;
        for (std::size_t i = first; anchor == n && i < n && screen_top(i) <= visible_bottom; ++i)
            if (cache.heights[i] >= 0) anchor = i;
        if (anchor == n)
            anchor = screen_top(first) < visible_top && first + 1 < n && screen_top(first + 1) <= visible_bottom
                         ? first + 1
                         : first;
        const float anchor_top = screen_top(anchor);
        float top = anchor_top;
        for (std::size_t j = anchor; j > 0 && top > visible_top;) {
            --j;
            const auto [h, guess] = measure(j, top - height_in_use(cache, j));
            draw(j, top - h);
            ++cache.drawn;
            moved += h - guess;
            top -= h;
        }
        float y = anchor_top;
        for (std::size_t i = anchor; i < n && y <= visible_bottom; ++i) {
            y += draw(i, y).first;
            ++cache.drawn;
        }
    }
    if (cache.guess_text > 0) {
        const float scale = static_cast<float>(cache.guess_measured / cache.guess_text);
        if (std::abs(scale / cache.guess_scale - 1.0f) > 0.05f) {
            cache.guess_scale = scale;
            cache.guess_scale_changed = true;
        }
    }
    update_tops(cache);
    // The window scrolls by what the view moved, and what follows in this
    // frame (the content's size, a scroll to the end) reads it as scrolled
    // already, as the view was drawn.
    moved = std::max(moved, -window->Scroll.y);
    window->Scroll.y += moved;
    window->DC.CursorStartPos.y -= moved;
    // The document ends where its heights say, wherever it was drawn.
    const float end = origin - moved + (n > 0 ? cache.tops.back() : 0);
    window->DC.CursorMaxPos = ImVec2(widest, std::max(max_before.y - moved, end));
    window->DC.CursorPos = ImVec2(x, end);
    window->DC.CursorPosPrevLine = ImVec2(x, end);
    window->DC.PrevLineSize = ImVec2(0, 0);
    window->DC.IsSameLine = false;
    cache.scroll_moved = moved;
    cache.window = window->ID;
    cache.view_top = visible_top - (origin - moved);
}

}  // namespace bw
