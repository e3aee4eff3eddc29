/*
 * Draws the sidebar: a header with the workspace name and two buttons, then a scrolling tree of
 * folders and notes. folder_node recurses through the tree, drawing each folder with tree_row and,
 * when it is expanded, its subfolders and then its notes through folder_note_rows. Expanding a
 * folder changes App at once, while opening, selecting, creating and deleting are queued as
 * actions. The tree is redrawn every frame, so cut labels and the note rows of each folder are
 * cached, and rows outside the view cost little more than their space.
 */
#include "ui/sidebar/sidebar.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/note_lifecycle.h"
#include "bw_item_hooks.h"
#include "fonts/install/font_bank.h"
#include "i18n/unicode.h"
#include "imgui_internal.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
#include "ui/grid/height_cache.h"
#include "ui/sidebar/folder_notes.h"
#include "ui/sidebar/row_label.h"
#include "ui/widgets/fit_line.h"
#include "ui/widgets/kit.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/screen_layout.h"

namespace bw {

namespace {

constexpr float PANEL_RIGHT_MARGIN = 4.0f;
constexpr float PANEL_BOTTOM_MARGIN = 6.0f;
constexpr float FOLDER_ROW_H = 32.0f;
// folder_note_rows divides by this to find the rows in view, so every note row must take exactly
// this height, with no spacing added.
constexpr float NOTE_ROW_H = 30.0f;

// What happened to a row this frame, for the caller to act on. A click on the arrow sets `toggled`
// and never `clicked` as well.
struct TreeRowResponse {
    bool clicked = false;
    bool toggled = false;
    bool new_note_here = false;
};

// Translucent washes over the panel colour: white on dark palettes, black on
// light ones.
ImU32 hover_wash(const Palette& p, std::uint8_t dark_alpha, std::uint8_t light_alpha) {
    // White needs far more alpha to show on dark than black does on light: a folder row uses 61 of
    // 255 (about 24 %) on dark palettes and 10 (about 4 %) on light ones.
    return p.dark ? IM_COL32(255, 255, 255, dark_alpha) : IM_COL32(0, 0, 0, light_alpha);
}

// One line of text at `size`, drawn with its left edge at x and centred on
// `mid`. Rows are all one height, so a label wider than `max_width` is cut
// with "…" (at its left end when it reads right to left) rather than
// wrapped over the rows below, between grapheme clusters of the text as
// read; true when it was cut, and the row then shows the whole name as its
// hover text. `logical` is the text unshaped, in reading order; `rtl_base`:
// an interface text of a right-to-left language.
bool row_text(std::string_view logical, bool rtl_base, float x, float mid, float max_width, float size, Rgba color) {
    // An interface text of a right-to-left language that has no such letters, a product name for
    // instance, is still laid out left to right. For stored names the direction at the start of
    // the text decides.
    const bool right_to_left = rtl_base ? has_rtl_glyphs(logical) : starts_right_to_left(logical);
    // Rows are drawn every frame: a row's cut is worked out once per text
    // and room (cutting shapes the text a few times over).
    struct Fitted {
        std::string shown;
        bool cut = false;
    };
    // Kept while the fonts measure as they did (the same context, faces and
    // atlas build).
    struct Measure {
        ImGuiContext* context = nullptr;
        std::size_t faces = 0;
        int build = -1;
        bool operator==(const Measure&) const = default;
    };
    thread_local std::unordered_map<std::string, Fitted> kept;
    thread_local Measure kept_with;
    ImGuiContext* context = ImGui::GetCurrentContext();
    const Measure now{context, shape_face_count(), font_bank(context).rebuild_count()};
    // Any change in the fonts makes every kept width wrong, so the whole map goes. It is also
    // emptied at 4096 entries, because dragging the panel's edge adds a new entry per label for
    // each width.
    if (now != kept_with || kept.size() >= 4096) {
        kept.clear();
        kept_with = now;
    }
    // The text is followed by nine bytes of fixed layout: the direction flag and the raw bytes of
    // both floats. As that tail always has the same length, two different texts can't produce the
    // same key. The colour is left out because it doesn't affect the cut.
    std::string key(logical);
    key.push_back(rtl_base ? '\1' : '\0');
    key.append(reinterpret_cast<const char*>(&max_width), sizeof max_width);
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    auto it = kept.find(key);
    if (it == kept.end()) {
        // The cut is made in the text as read but measured in its shaped form, since joined
        // letters can be narrower or wider than separate ones.
        const auto display = [rtl_base](std::string_view s) { return shape_text(s, rtl_base); };
        const auto width = [size](std::string_view s) { return label_size(s, size).x; };
        std::string shown = fit_logical_line(logical, max_width, display, width);
        // Compared with the shape of the whole text, so any shortening counts. This has to come
        // before `shown` is moved into the map.
        const bool cut = shown != display(logical);
        it = kept.emplace(std::move(key), Fitted{std::move(shown), cut}).first;
    }
    const std::string& fitted = it->second.shown;
    ImGuiFlowMetrics metrics;
    // A wrap of 0 means one line: the text has already been fitted, and wrapping it again could
    // break it.
    const RowLabel label =
        row_label(fitted, right_to_left, flow_style(FontFamily::Proportional, size, im_color(color)), 0.0f);
    const FlowLayout layout = layout_flow(label.runs, metrics, label.options);
    draw_flow(layout, label.runs, ImVec2(x, mid - layout.height * 0.5f));
    return it->second.cut;
}

// A row's caption: a stored name, shaped only when its row is in view, or an
// interface text that tr has already shaped.
struct RowCaption {
    // Only a view; the owner of the text must outlive the call to tree_row.
    std::string_view text;
    bool stored = true;
};

// One folder-like row. `caption` is shown; the row is named "folder:<key>"
// for tests, and its arrow "arrow:<key>".
TreeRowResponse tree_row(const Palette& p, int depth, std::string_view icon, RowCaption caption, std::string_view key,
                         std::size_t count, bool selected, bool has_arrow, bool expanded) {
    // Draws one row and reports what was done to it without changing any state. The caller must
    // have pushed an id of its own, because the context menu uses the same id in every row.
    TreeRowResponse r;
    const ImVec2 min = ImGui::GetCursorScreenPos();
    // At least 1, since ImGui asserts on an invisible button of zero width in a very narrow panel.
    const float width = std::max(1.0f, ImGui::GetContentRegionAvail().x);
    const ImVec2 max(min.x + width, min.y + FOLDER_ROW_H);
    if (!ImGui::IsRectVisible(min, max)) {  // out of view: only its space
        // The full height is still claimed, so the scroll range and the rows below stay put.
        // Nothing can have been clicked, and the response stays all false.
        ImGui::Dummy(ImVec2(width, FOLDER_ROW_H));
        return r;
    }
    // The caption as read: an interface text goes back to the text tr shaped.
    std::string_view logical = caption.text;
    bool rtl_base = false;
    if (!caption.stored) {
        if (const std::optional<LogicalText> l = logical_form(caption.text)) {
            logical = l->text;
            rtl_base = l->rtl_base;
        } else {
            // No unshaped form is known for this text, so it is used as it came, with the
            // interface's direction.
            rtl_base = ui_is_right_to_left();
        }
    }
    const std::string id_label = "folder:" + std::string(key);
    const float mid = min.y + FOLDER_ROW_H * 0.5f;
    // Each level moves the content 14 points to the right: depth 2 starts at 8 + 28 = 36 points.
    // The row's background and click area keep the full width.
    float x = min.x + 8.0f + 14.0f * static_cast<float>(depth);
    // The arrow goes first so that it, not the row, takes the click.
    bool arrow_hovered = false;
    if (has_arrow) {
        // A 16-point square centred on x + 7, the same centre the arrow glyph is drawn around
        // below.
        ImGui::SetCursorScreenPos(ImVec2(x + 7.0f - 8.0f, mid - 8.0f));
        const std::string arrow_label = "arrow:" + std::string(key);
        r.toggled = ImGui::InvisibleButton(arrow_label.c_str(), ImVec2(16, 16));
        arrow_hovered = ImGui::IsItemHovered();
    }
    // Back to the corner, so that the row button spans the whole row, the arrow included.
    ImGui::SetCursorScreenPos(min);
    const bool clicked = ImGui::InvisibleButton(id_label.c_str(), ImVec2(width, FOLDER_ROW_H));
    // With the pointer on the arrow the row button isn't hovered, yet the row should stay
    // highlighted.
    const bool hovered = ImGui::IsItemHovered() || arrow_hovered;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (selected) dl->AddRectFilled(min, max, im_color(p.accent_soft), 16.0f);
    else if (hovered) dl->AddRectFilled(min, max, hover_wash(p, 61, 10), 16.0f);
    if (has_arrow) {
        const std::string_view arrow = expanded ? "▼" : "▶";
        const ImVec2 s = label_size(arrow, 11.0f);
        draw_label(arrow, ImVec2(x + 7.0f - s.x * 0.5f, mid - s.y * 0.5f), 11.0f, im_color(p.muted));
        x += 18.0f;
    } else {
        x += 4.0f;
    }
    const ImVec2 icon_size = label_size(icon, 13.0f);
    draw_label(icon, ImVec2(x, mid - icon_size.y * 0.5f), 13.0f, im_color(p.muted));
    // Room kept at the right for the count, or a plain margin without one. In a row 240 wide at
    // depth 0 with an arrow the text starts at 46, so it gets 240 - 46 - 34 = 160 points with a
    // count and 186 without.
    const float reserve = count > 0 ? 34.0f : 8.0f;
    // Painting adds no ImGui item, so the hover text still belongs to the row button submitted
    // above. Another item placed in between would take it over.
    if (row_text(logical, rtl_base, x + 20.0f, mid, std::max(max.x - (x + 20.0f) - reserve, 20.0f), 13.5f, p.text))
        item_hover_text(caption.text);
    if (count > 0) {
        const std::string n = std::to_string(count);
        const ImVec2 s = label_size(n, 11.0f);
        draw_label(n, ImVec2(max.x - 10.0f - s.x, mid - s.y * 0.5f), 11.0f, im_color(p.muted));
    }
    if (begin_context_menu("bw-folder-menu")) {
        const std::string entry =
            std::string(tr("+ このフォルダに新規ノート", "+ New note in this folder")) + "###bw-new-note-here";
        if (ImGui::MenuItem(entry.c_str())) r.new_note_here = true;
        end_context_menu();
    }
    // Keeps opening or closing a folder by its arrow from also selecting it.
    r.clicked = clicked && !r.toggled;
    // Puts the cursor at the row's lower edge whatever was drawn. The empty item makes ImGui count
    // that position as content, which a cursor move alone doesn't do.
    ImGui::SetCursorScreenPos(ImVec2(min.x, max.y));
    ImGui::Dummy(ImVec2(width, 0));
    return r;
}

void note_row_context_menu(std::vector<Action>& collected, const std::filesystem::path& path) {
    // The part from "###" on is the whole id, so an entry keeps its identity when the interface
    // language changes its text.
    auto item = [](std::string_view text, const char* id) { return ImGui::MenuItem((std::string(text) + id).c_str()); };
    if (item(tr("👁 ビューアーで開く", "👁 Open in viewer"), "###bw-note-view"))
        collected.push_back(act::OpenPath{path, OpenMode::Viewer});
    if (item(tr("✏ 編集で開く", "✏ Open in editor"), "###bw-note-edit"))
        collected.push_back(act::OpenPath{path, OpenMode::Editor});
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 6.0f));
    ImGui::Separator();
    ImGui::PopStyleVar();
    if (item(tr("📋 パスをコピー", "📋 Copy path"), "###bw-note-copy-path"))
        collected.push_back(act::CopyText{text::decode_utf8_lossy(path.string())});
    if (item(tr("🗑 削除（.trash へ移動）", "🗑 Delete (move to .trash)"), "###bw-note-delete"))
        collected.push_back(act::AskDelete{path});
}

void folder_note_rows(const App& app, std::string_view key, int depth, std::vector<Action>& collected) {
    const Palette& p = app.palette;
    // The rows of a folder are worked out once per version of the note list.
    ScreenCaches& caches = screen_caches();
    // Cached rows are indices into app.notes, so they are valid for one revision only; a new one
    // drops the rows of all folders, not just of this one.
    if (caches.folder_rows_revision != app.notes_revision) {
        caches.folder_rows.clear();
        caches.folder_rows_revision = app.notes_revision;
    }
    auto found = caches.folder_rows.find(key);
    if (found == caches.folder_rows.end()) {
        std::vector<std::size_t> rows;
        // No open note is passed: which note is open can change without a new revision, so it is
        // worked out per row below instead of being cached.
        for (const FolderNoteRow& row : notes_in_folder(app.notes, key, nullptr)) rows.push_back(row.index);
        found = caches.folder_rows.emplace(std::string(key), std::move(rows)).first;
    }
    // The rows are all one height: those above and below the view (most of
    // a folder of thousands) are stepped over in one go.
    const std::vector<std::size_t>& rows = found->second;
    const float width = std::max(1.0f, ImGui::GetContentRegionAvail().x);
    const float start = ImGui::GetCursorScreenPos().y;
    const ImRect clip = ImGui::GetCurrentWindow()->ClipRect;
    const auto rows_in = [&](float rows_tall) {
        // Clamped while still a float, because a negative value converted to an unsigned type
        // would not become 0. A list wholly below the view thus gives 0 and one wholly above it
        // gives rows.size().
        return static_cast<std::size_t>(std::clamp(rows_tall, 0.0f, static_cast<float>(rows.size())));
    };
    // With the list starting at -1000 and a view from 0 to 600, first is floor(1000 / 30) = 33 and
    // last is ceil(1600 / 30) = 54. Rows 33 to 53 are drawn, including the ones partly in view at
    // both ends.
    const std::size_t first = rows_in(std::floor((clip.Min.y - start) / NOTE_ROW_H));  // wholly above
    const std::size_t last = std::max(first, rows_in(std::ceil((clip.Max.y - start) / NOTE_ROW_H)));
    // Stands in for the skipped rows: 33 of them take 990 points. With the matching item after the
    // loop the list always takes rows.size() × NOTE_ROW_H, so the scroll bar doesn't jump.
    if (first > 0) ImGui::Dummy(ImVec2(width, static_cast<float>(first) * NOTE_ROW_H));
    for (std::size_t k = first; k < last; ++k) {
        const std::size_t index = rows[k];
        const ImVec2 min = ImGui::GetCursorScreenPos();
        const ImVec2 max(min.x + width, min.y + NOTE_ROW_H);
        // An index past the end gets an empty row instead of being read, which keeps the height in
        // step with the row count.
        if (index >= app.notes.size() || !ImGui::IsRectVisible(min, max)) {
            ImGui::Dummy(ImVec2(width, NOTE_ROW_H));
            continue;
        }
        const Note& note = app.notes[index];
        const bool is_open = app.current_note && note.path == app.current_note->path;
        const std::string& native = note.path.native();
        // The full path sets one note's buttons and menu apart from another's.
        ImGui::PushID(native.data(), native.data() + native.size());
        const std::string label = "note:" + note.rel_path;
        const bool clicked = ImGui::InvisibleButton(label.c_str(), ImVec2(width, NOTE_ROW_H));
        const bool hovered = ImGui::IsItemHovered();
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const bool last_opened = app.last_opened_path && *app.last_opened_path == note.path;
        // The three looks exclude each other: the open note is filled, else the last opened one is
        // outlined, and only a row that is neither reacts to hovering.
        if (is_open) dl->AddRectFilled(min, max, im_color(p.accent_soft), 15.0f);
        else if (last_opened)
            dl->AddRect(ImVec2(min.x + 1, min.y + 1), ImVec2(max.x - 1, max.y - 1), im_color(p.accent), 15.0f, 0, 1.0f);
        else if (hovered) dl->AddRectFilled(min, max, hover_wash(p, 56, 8), 15.0f);
        const float mid = min.y + NOTE_ROW_H * 0.5f;
        const float x = min.x + 14.0f * static_cast<float>(depth) + 28.0f;
        const ImVec2 icon = label_size("📄", 12.0f);
        draw_label("📄", ImVec2(x, mid - icon.y * 0.5f), 12.0f, im_color(p.muted));
        float reserve = 8.0f;
        if (note.front_matter.pinned) {
            constexpr float BADGE = 18.0f;
            pin_badge(p, ImVec2(max.x - 8.0f - BADGE, mid - BADGE * 0.5f), BADGE);
            // The badge's left edge is 26 points from the row's right edge and the title stops at
            // 30, which leaves a gap of 4.
            reserve = BADGE + 12.0f;
        }
        const std::string title = without_shaped_glyph_codes(note.title);
        row_text(title, false, x + 19.0f, mid, std::max(max.x - (x + 19.0f) - reserve, 20.0f), 13.0f, p.text);
        // Shown whether the title was cut or not, unlike on folder rows. It has to follow the row
        // button directly, before the menu can add items.
        item_hover_text(title);
        if (clicked) {
            // The first click of a double click already opened the note.
            const bool double_click = ImGui::GetIO().MouseClickedLastCount[ImGuiMouseButton_Left] >= 2;
            collected.push_back(act::OpenPath{note.path, double_click ? OpenMode::Viewer : OpenMode::Editor});
        }
        if (begin_context_menu("bw-note-menu")) {
            note_row_context_menu(collected, note.path);
            end_context_menu();
        }
        ImGui::PopID();
    }
    if (last < rows.size()) ImGui::Dummy(ImVec2(width, static_cast<float>(rows.size() - last) * NOTE_ROW_H));
}

// Draws one folder and, when it is expanded, everything below it, one level deeper per call.
// Expansion is changed here directly, while other requests go to `collected` in the order they are
// met.
void folder_node(App& app, const FolderNode& node, int depth, std::vector<Action>& collected) {
    const bool selected = app.selected_folder && *app.selected_folder == node.key;
    const bool expanded = app.expanded_folders.contains(node.key);
    // A folder with notes but no subfolders also gets an arrow, because its notes are listed when
    // it is open.
    const bool has_arrow = !node.children.empty() || node.direct_count > 0;
    ImGui::PushID(node.key.data(), node.key.data() + node.key.size());
    const TreeRowResponse r = tree_row(app.palette, depth, expanded ? "📂" : "📁", RowCaption{node.name}, node.key,
                                       node.total_count, selected, has_arrow, expanded);
    if (r.toggled) {
        if (expanded) app.expanded_folders.erase(node.key);
        else app.expanded_folders.insert(node.key);
    }
    if (r.clicked) {
        app.expanded_folders.insert(node.key);  // a click always leaves it open
        collected.push_back(act::SelectFolder{node.key});
    }
    if (r.new_note_here) collected.push_back(act::NewNote{node.path});
    if (expanded) {  // as it was before this frame's clicks
        // Subfolders come before the folder's own notes, the same order sidebar uses at the root.
        for (const FolderNode& child : node.children) folder_node(app, child, depth + 1, collected);
        folder_note_rows(app, node.key, depth + 1, collected);
    }
    ImGui::PopID();
}

void sidebar_header(App& app, float right) {
    const Palette& p = app.palette;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    constexpr float BUTTON = 26.0f;
    const std::string full = text::decode_utf8_lossy(app.scanned_workspace.string());
    std::string name = text::decode_utf8_lossy(app.scanned_workspace.filename().string());
    // A path with a trailing slash has no file name: "/home/notes/" gives "", and its parent path
    // "/home/notes" gives "notes". For a root such as "/" both are empty and the full path is
    // shown.
    if (name.empty()) name = text::decode_utf8_lossy(app.scanned_workspace.parent_path().filename().string());
    if (name.empty()) name = full;
    const std::string label = "📁 " + shape_text(name, false);
    const float row_h = BUTTON;
    const float mid = at.y + row_h * 0.5f;
    // Two buttons of 26 and a gap of 8 keep the name 60 points away from the right edge.
    const float label_right = right - 2 * BUTTON - 8.0f;
    // The name, cut to the room left of the buttons.
    {
        ImGuiFlowMetrics metrics;
        const FlowRun run{label, flow_style(FontFamily::Proportional, 13.0f, im_color(p.muted), true), false};
        FlowOptions opt;
        opt.wrap_width = std::max(20.0f, label_right - at.x);
        opt.max_lines = 1;
        opt.ellipsis = true;
        const FlowLayout layout = layout_flow(std::span<const FlowRun>(&run, 1), metrics, opt);
        const ImVec2 pos(at.x, mid - layout.height * 0.5f);
        draw_flow(layout, std::span<const FlowRun>(&run, 1), pos);
        // The painted name can't be hovered by itself, so an invisible button of the same size is
        // laid over it to carry the full path.
        ImGui::SetCursorScreenPos(pos);
        ImGui::InvisibleButton("workspace-name##bw-sidebar-name", ImVec2(std::max(1.0f, layout.width), layout.height));
        item_hover_text(full);
    }
    ImGui::SetCursorScreenPos(ImVec2(right - BUTTON, at.y));
    if (round_icon_button(p.hover, p.text, "📁+", BUTTON,
                          tr("選択中のフォルダに新しいフォルダを作る", "New folder in the selected folder"))
            .clicked)
        app.actions.push_back(act::AskNewFolder{current_folder(app)});
    ImGui::SetCursorScreenPos(ImVec2(right - 2 * BUTTON, at.y));
    if (round_icon_button(p.hover, p.text, "+", BUTTON,
                          tr("選択中のフォルダに新規ノート  (Ctrl+N)", "New note in the selected folder  (Ctrl+N)"))
            .clicked)
        app.actions.push_back(act::NewNote{current_folder(app)});
    // The items above were placed at absolute positions. Going back to the start and claiming the
    // whole row makes the tree begin right below the header, wherever the last button ended.
    ImGui::SetCursorScreenPos(at);
    ImGui::Dummy(ImVec2(std::max(1.0f, right - at.x), row_h));
}

}  // namespace

// Must be called inside the sidebar's own window, whose size and position it reads. Style values
// pushed here are popped before it returns, in reverse order around the child.
void sidebar(App& app) {
    // The panel's width goes back to the settings (saved with the next write).
    const float panel_width = ImGui::GetWindowWidth();
    // Differences up to 4 points are ignored: with 260 stored, a width of 263 changes nothing and
    // 265 is taken over.
    if (std::fabs(panel_width - app.config.sidebar_width) > 4.0f) app.config.sidebar_width = panel_width;

    const ImVec2 window_pos = ImGui::GetWindowPos();
    const float right = window_pos.x + panel_width - PANEL_RIGHT_MARGIN;
    const float bottom = window_pos.y + ImGui::GetWindowHeight() - PANEL_BOTTOM_MARGIN;
    // Rows supply their own height, and any item spacing would break the arithmetic in
    // folder_note_rows.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    sidebar_header(app, right);
    ImGui::Dummy(ImVec2(0, 4));

    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));
    // Both sizes are kept at 1 or more, because BeginChild reads 0 as all the room left and a
    // negative size as a distance from the far edge.
    ImGui::BeginChild("bw-tree-scroll", ImVec2(std::max(1.0f, right - at.x), std::max(1.0f, bottom - at.y)));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    // Gives this row the id scope that folder_node pushes for each folder, so its menu doesn't
    // share an id with theirs.
    ImGui::PushID("bw-all-notes");
    // Highlighted when no folder is selected. The caption is marked as not stored because tr has
    // already shaped it.
    const TreeRowResponse all = tree_row(app.palette, 0, "📝", RowCaption{tr("すべてのノート", "All notes"), false},
                                         "*all*", app.notes.size(), !app.selected_folder, false, false);
    ImGui::PopID();
    if (all.clicked) app.actions.push_back(act::SelectFolder{std::nullopt});
    // Its menu entry stands for the whole workspace: a note at the root.
    if (all.new_note_here) app.actions.push_back(act::NewNote{app.scanned_workspace});
    ImGui::Dummy(ImVec2(0, 2));
    // Filled during the walk over the tree and moved to the app's queue afterwards, so actions
    // from the tree follow those of the header and the "All notes" row.
    std::vector<Action> collected;
    for (const FolderNode& child : app.tree.children) folder_node(app, child, 0, collected);
    // The empty key stands for the workspace root; its notes are listed after all top-level
    // folders, without indentation.
    folder_note_rows(app, "", 0, collected);
    for (Action& a : collected) app.actions.push_back(std::move(a));
    ImGui::Dummy(ImVec2(0, 12));
    if (app.unreadable > 0)
        small_label(app.palette, tr_count("count", app.unreadable,
                                          TextPair{"⚠ {count} 件のファイルを読み込めませんでした", "⚠ Couldn't read {count} file"},
                                          TextPair{"⚠ {count} 件のファイルを読み込めませんでした", "⚠ Couldn't read {count} files"}));
    if (app.truncated)
        small_label_str(app.palette.muted,
                        tr("⚠ ノート数が上限に達したため一部のみ表示中", "⚠ Too many notes; showing only some"));
    ImGui::Dummy(ImVec2(0, 20));
    // Matches the push made inside the child, so it must come before EndChild; the colour and the
    // two outer values are popped after it.
    ImGui::PopStyleVar();
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    ImGui::PopStyleVar();
}

}  // namespace bw
