/*
 * Draws the notes of the selected folder as a header row and a scrolling masonry grid. card_grid
 * gets a GridPlan, which deals note indices into CardStack columns, and masonry_columns draws the
 * cards in view and writes their measured heights back into the plan. The plan and the card cache
 * live in screen_caches() between frames, so an unchanged list at an unchanged width is not dealt
 * again. The cache's begin_frame has to run before cards are looked up, because it drops
 * measurements made in another style.
 */
#include "ui/grid/card_grid.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "app/note_lifecycle.h"
#include "imgui_internal.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
#include "i18n/unicode.h"
#include "ui/central/central_frame.h"
#include "ui/grid/grid_layout.h"
#include "ui/grid/height_cache.h"
#include "ui/grid/note_card.h"
#include "ui/widgets/fit_line.h"
#include "ui/widgets/kit.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/screen_layout.h"

namespace bw {

namespace {

// Places title, count and button at absolute positions on one row, then claims the row as a single
// block for the layout.
void folder_header(App& app, std::size_t note_count) {
    const Palette& p = app.palette;
    const float left = ImGui::GetCursorScreenPos().x;
    const float top = ImGui::GetCursorScreenPos().y;
    const float right = left + ImGui::GetContentRegionAvail().x;
    constexpr float BUTTON = 32.0f;
    // An unset folder and an empty one both get the "All notes" title.
    const bool folder = app.selected_folder && !app.selected_folder->empty();
    const std::string_view all_notes = tr("すべてのノート", "All notes");
    const std::string count =
        tr_count("count", note_count, TextPair{"{count} 件", "{count} note"}, TextPair{"{count} 件", "{count} notes"});
    const ImVec2 count_size = label_size(count, 12.0f);
    // The title gives way to the count and the button on a narrow window:
    // cut with "…", not mid-letter.
    const float room = right - BUTTON - count_size.x - 12.0f - left;
    const auto width = [](std::string_view s) { return label_size(s, 18.0f, true).x; };
    // A folder's name is cut as read, between its clusters.
    const std::string title =
        folder ? fit_logical_line(*app.selected_folder, room, [](std::string_view s) { return shape_text(s, false); },
                                  width)
               : fit_line(all_notes, room, ui_is_right_to_left(), width);
    const ImVec2 title_size = label_size(title, 18.0f, true);
    // The row is as tall as its tallest part, and the three parts are centred on mid.
    const float row_h = std::max({BUTTON, title_size.y, count_size.y});
    const float mid = top + row_h * 0.5f;
    draw_label(title, ImVec2(left, mid - title_size.y * 0.5f), 18.0f, im_color(p.text), true);
    // The count follows the title by 6 points but stops 6 points before the button; those two gaps
    // are the 12 taken off room. On a row 400 wide with a count 40 wide, room is 316, the count
    // starts at 322 at the latest and ends at 362, and the button starts at 368.
    const float count_x = std::min(left + title_size.x + 6.0f, right - BUTTON - count_size.x - 6.0f);
    draw_label(count, ImVec2(count_x, mid - count_size.y * 0.5f + 1.0f), 12.0f, im_color(p.muted));
    ImGui::SetCursorScreenPos(ImVec2(right - BUTTON, mid - BUTTON * 0.5f));
    if (round_icon_button(p.hover, p.text, "+", BUTTON, tr("新規ノート  (Ctrl+N)", "New note  (Ctrl+N)")).clicked)
        app.actions.push_back(act::NewNote{current_folder(app)});
    // The button moved the cursor, so it goes back to the row's corner and the Dummy reserves the
    // full height; what follows starts below the row.
    ImGui::SetCursorScreenPos(ImVec2(left, top));
    ImGui::Dummy(ImVec2(right - left, row_h));
}

// The plan's columns for `indices`: the i-th index goes to column
// i mod n, whatever the card heights; heights start from the cache or an
// estimate.
std::vector<CardStack> deal(const App& app, std::span<const std::size_t> indices, const GridColumns& grid,
                            HeightCache& cache) {
    std::vector<CardStack> columns(grid.count, CardStack(GRID_GAP));
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const std::size_t index = indices[i];
        const float h = cache.known_height(index, app.notes[index], grid.card_width)
                            .value_or(estimate_card_height(app.notes[index], grid.card_width));
        // Seven notes in three columns land as 0, 3, 6, then 1, 4, then 2, 5. Since heights play
        // no part, a card measured later never jumps to another column.
        columns[i % grid.count].push(index, h);
    }
    return columns;
}

// Returns the kept plan while notes, folder, columns, card width and style are all unchanged, and
// deals a new one otherwise. The reference points into screen_caches(), so heights set by
// masonry_columns are still there next frame.
GridPlan& grid_plan(App& app, const GridColumns& grid, std::uint64_t style, HeightCache& cache) {
    GridPlan& plan = screen_caches().grid;
    if (plan.valid && plan.notes_revision == app.notes_revision && plan.folder == app.selected_folder &&
        plan.columns == grid.count && plan.card_width == grid.card_width && plan.style == style)
        return plan;
    const std::vector<std::size_t> indices = folder_note_indices(app);
    auto [pinned, others] = split_pinned(app.notes, indices);
    plan.pinned = deal(app, pinned, grid, cache);
    plan.others = deal(app, others, grid, cache);
    plan.count = indices.size();
    plan.notes_revision = app.notes_revision;
    plan.folder = app.selected_folder;
    plan.columns = grid.count;
    plan.card_width = grid.card_width;
    plan.style = style;
    plan.valid = true;
    return plan;
}

// The columns side by side, 14 points apart, top-aligned; only the cards in
// view are drawn (and measured), the rest take their planned space.
void masonry_columns(App& app, std::vector<CardStack>& columns, const GridColumns& grid, HeightCache& cache) {
    bool any = false;
    for (const CardStack& c : columns) any = any || c.size() > 0;
    // An empty group takes no space at all, not even a zero-height item with its spacing.
    if (!any) return;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImRect clip = ImGui::GetCurrentWindow()->ClipRect;
    const std::uint64_t revision = app.notes_revision;
    float bottom = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        CardStack& col = columns[c];
        const float x = origin.x + static_cast<float>(c) * (grid.card_width + GRID_GAP);
        // The clip rectangle is in screen coordinates and the stack counts from its own top, so
        // the origin is taken off both ends.
        auto [first, last] = col.visible(clip.Min.y - origin.y, clip.Max.y - origin.y);
        for (std::size_t k = first; k < last && k < col.size(); ++k) {
            const std::size_t index = col.item(k);
            // The plan holds indices, not notes; should the list shrink while cards are being
            // drawn, this keeps a stale index from reading past its end.
            if (index >= app.notes.size()) continue;
            ImGui::SetCursorScreenPos(ImVec2(x, origin.y + col.top(k)));
            CachedCard& cached = cache.entry(index, app.notes[index], grid.card_width);
            // The real height replaces the planned one at once, so top(k) of the next card already
            // allows for it and the two do not overlap. The visible range is worked out afresh
            // next frame.
            col.set_height(k, note_card(app, index, grid.card_width, cached));
            if (app.notes_revision != revision) break;  // a click changed the list; next frame re-plans
        }
        // Covers the cards out of view too, with their planned heights, so the scroll range fits
        // the whole column.
        bottom = std::max(bottom, col.total_height());
    }
    ImGui::SetCursorScreenPos(origin);
    const float n = static_cast<float>(grid.count);
    // Claims the area of all columns, as tall as the longest: three cards 324 wide with two gaps
    // of 14 make 1000.
    ImGui::Dummy(ImVec2(n * grid.card_width + (n - 1) * GRID_GAP, bottom));
}

// A small caption (11 points) followed by 6 points of space.
void section_label(Rgba color, std::string_view text) {
    wrapping_label(text, im_color(color), 11.0f, true);
    ImGui::Dummy(ImVec2(0, 6));
}

}  // namespace

void card_grid(App& app) {
    const Palette& p = app.palette;
    CentralFrame frame;
    const std::uint64_t style = card_style_key(app.config);
    // The count comes from the plan of the last frame's width when it is
    // still about the same notes; otherwise from the list itself.
    const GridPlan& last = screen_caches().grid;
    // Width and style are left out on purpose, as they do not change how many notes there are. The
    // header comes before the scroll area, whose inner width is not known yet.
    const bool plan_current = last.valid && last.notes_revision == app.notes_revision &&
                              last.folder == app.selected_folder;
    const std::size_t count = plan_current ? last.count : folder_note_indices(app).size();
    folder_header(app, count);
    ImGui::Dummy(ImVec2(0, 8));
    if (count == 0) {
        empty_state(p, "📝", tr("このフォルダにはまだノートがありません", "No notes in this folder yet"),
                    tr("左上の + か Ctrl+N で最初のノートを作りましょう",
                       "Create your first note with + (top left) or Ctrl+N"));
    } else {
        begin_scroll_area("bw-grid-scroll", frame.right(), frame.bottom());
        // Measured inside the scroll area, since that is the width the cards have to share.
        const GridColumns grid = grid_columns(ImGui::GetContentRegionAvail().x);
        HeightCache& cache = screen_caches().cards;
        cache.begin_frame(style);
        GridPlan& plan = grid_plan(app, grid, style, cache);
        bool has_pinned = false, has_others = false;
        // A plan has its columns even when a group has no notes, so the cards are what must be
        // looked for.
        for (const CardStack& c : plan.pinned) has_pinned = has_pinned || c.size() > 0;
        for (const CardStack& c : plan.others) has_others = has_others || c.size() > 0;
        if (has_pinned) {
            section_label(p.muted, tr("ピン留め", "Pinned"));
            masonry_columns(app, plan.pinned, grid, cache);
            ImGui::Dummy(ImVec2(0, 16));
            // The second caption serves to separate the groups; without pinned notes the cards
            // start with no caption.
            if (has_others) section_label(p.muted, tr("その他", "Others"));
        }
        masonry_columns(app, plan.others, grid, cache);
        ImGui::Dummy(ImVec2(0, 30));
        end_scroll_area();
    }
}

}  // namespace bw
