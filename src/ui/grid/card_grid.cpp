#include "ui/grid/card_grid.h"

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/note_lifecycle.h"
#include "i18n/languages.h"
#include "imgui_internal.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
#include "ui/grid/grid_layout.h"
#include "ui/grid/height_cache.h"
#include "ui/grid/note_card.h"
#include "ui/widgets/kit.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/screen_layout.h"

namespace bw {

namespace {

constexpr float FRAME_X = 18.0f, FRAME_Y = 14.0f;

// What the card heights depend on besides the note and the width.
std::uint64_t card_style_key(const App& app) {
    std::uint64_t h = std::hash<float>{}(app.config.font_size);
    h = h * 31 + static_cast<std::uint64_t>(app.config.theme);
    h = h * 31 + static_cast<std::uint64_t>(app.config.font_pairing);
    h = h * 31 + ui_language_row();
    return h;
}

void folder_header(App& app) {
    const Palette& p = app.palette;
    const float left = ImGui::GetCursorScreenPos().x;
    const float top = ImGui::GetCursorScreenPos().y;
    const float right = left + ImGui::GetContentRegionAvail().x;
    constexpr float BUTTON = 32.0f;
    const std::string title = app.selected_folder && !app.selected_folder->empty()
                                  ? shape_text(*app.selected_folder, false)
                                  : std::string(tr("すべてのノート", "All notes"));
    const std::string count = tr_fmt("{count} 件", "{count} notes",
                                     {{"count", std::to_string(folder_note_indices(app).size())}});
    const ImVec2 title_size = label_size(title, 18.0f, true);
    const ImVec2 count_size = label_size(count, 12.0f);
    const float row_h = std::max({BUTTON, title_size.y, count_size.y});
    const float mid = top + row_h * 0.5f;
    // The title gives way to the count and the button on a narrow window.
    {
        ImGui::PushClipRect(ImVec2(left, top), ImVec2(right - BUTTON - count_size.x - 12.0f, top + row_h), true);
        draw_label(title, ImVec2(left, mid - title_size.y * 0.5f), 18.0f, im_color(p.text), true);
        ImGui::PopClipRect();
    }
    const float count_x = std::min(left + title_size.x + 6.0f, right - BUTTON - count_size.x - 6.0f);
    draw_label(count, ImVec2(count_x, mid - count_size.y * 0.5f + 1.0f), 12.0f, im_color(p.muted));
    ImGui::SetCursorScreenPos(ImVec2(right - BUTTON, mid - BUTTON * 0.5f));
    if (round_icon_button(p.hover, p.text, "+", BUTTON, tr("新規ノート  (Ctrl+N)", "New note  (Ctrl+N)")).clicked)
        app.actions.push_back(act::NewNote{current_folder(app)});
    ImGui::SetCursorScreenPos(ImVec2(left, top));
    ImGui::Dummy(ImVec2(right - left, row_h));
}

// The cards of `indices` dealt into columns (the i-th to column i mod n),
// each column a stack 14 points apart. Cards out of view are not drawn.
void masonry_columns(App& app, std::span<const std::size_t> indices, const GridColumns& grid, HeightCache& cache) {
    if (indices.empty()) return;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImRect clip = ImGui::GetCurrentWindow()->ClipRect;
    const std::size_t n = grid.count;
    const float w = grid.card_width;
    float bottom = origin.y;
    for (std::size_t c = 0; c < n && c < indices.size(); ++c) {
        const float x = origin.x + static_cast<float>(c) * (w + GRID_GAP);
        float y = origin.y;
        for (std::size_t k = c; k < indices.size(); k += n) {
            const std::size_t index = indices[k];
            CachedCard& cached = cache.entry(index, app.notes[index], w);
            float h = cached.measured ? cached.height
                                      : (cached.height > 0 ? cached.height : estimate_card_height(app.notes[index], w));
            if (y + h >= clip.Min.y && y <= clip.Max.y) {
                ImGui::SetCursorScreenPos(ImVec2(x, y));
                h = note_card(app, index, w, cached);
            }
            y += h + GRID_GAP;
        }
        bottom = std::max(bottom, y - GRID_GAP);
    }
    ImGui::SetCursorScreenPos(origin);
    const float width = static_cast<float>(n) * w + static_cast<float>(n - 1) * GRID_GAP;
    ImGui::Dummy(ImVec2(width, bottom - origin.y));
}

}  // namespace

void section_label(Rgba color, std::string_view text) {
    wrapping_label(text, im_color(color), 11.0f, true);
    ImGui::Dummy(ImVec2(0, 6));
}

void card_grid(App& app) {
    const Palette& p = app.palette;
    const ImVec2 area_min = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float right = area_min.x + avail.x - FRAME_X;
    const float bottom = area_min.y + avail.y - FRAME_Y;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGui::SetCursorScreenPos(ImVec2(area_min.x + FRAME_X, area_min.y + FRAME_Y));
    ImGui::BeginGroup();
    {
        ContentRight narrow(right);
        folder_header(app);
        ImGui::Dummy(ImVec2(0, 8));
        const std::vector<std::size_t> indices = folder_note_indices(app);
        if (indices.empty()) {
            empty_state(p, "📝", tr("このフォルダにはまだノートがありません", "No notes in this folder yet"),
                        tr("左上の + か Ctrl+N で最初のノートを作りましょう",
                           "Create your first note with + (top left) or Ctrl+N"));
        } else {
            const ImVec2 at = ImGui::GetCursorScreenPos();
            const ImVec2 size(std::max(1.0f, right - at.x), std::max(1.0f, bottom - at.y));
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
            ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));
            // The scroll bar is always there, so the width (and the column
            // count) does not change when the content grows past the view.
            ImGui::BeginChild("bw-grid-scroll", size, ImGuiChildFlags_None, ImGuiWindowFlags_AlwaysVerticalScrollbar);
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
            const GridColumns grid = grid_columns(ImGui::GetContentRegionAvail().x);
            HeightCache& cache = screen_caches().cards;
            cache.begin_frame(card_style_key(app));
            auto [pinned, others] = split_pinned(app.notes, indices);
            if (!pinned.empty()) {
                section_label(p.muted, tr("ピン留め", "Pinned"));
                masonry_columns(app, pinned, grid, cache);
                ImGui::Dummy(ImVec2(0, 16));
                if (!others.empty()) section_label(p.muted, tr("その他", "Others"));
            }
            masonry_columns(app, others, grid, cache);
            ImGui::Dummy(ImVec2(0, 30));
            ImGui::PopStyleVar();
            ImGui::EndChild();
            ImGui::PopStyleColor();
            ImGui::PopStyleVar();
        }
    }
    ImGui::EndGroup();
    ImGui::PopStyleVar();
}

}  // namespace bw
