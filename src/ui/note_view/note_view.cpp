#include "ui/note_view/note_view.h"

#include <algorithm>

#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "ui/note_view/note_view_state.h"
#include "ui/note_view/panes.h"
#include "ui/note_view/split_layout.h"
#include "ui/note_view/toolbar.h"
#include "ui/widgets/rich_text.h"

namespace bw {

namespace {

// Editor and viewer side by side; the divider between them is dragged to
// change config.split_ratio and double-clicked to halve the place again.
void split_view(App& app) {
    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    SplitLayout s = split_layout(top_left.x, avail.x, avail.y, app.config.split_ratio);
    if (!s.split) {
        editor_pane(app, avail.x);
        return;
    }
    const float bottom = top_left.y + avail.y;

    ImGui::SetCursorScreenPos(ImVec2(s.divider_x, top_left.y));
    ImGui::InvisibleButton("###bw-split-divider", ImVec2(SPLIT_DIVIDER_WIDTH, avail.y));
    const bool active = ImGui::IsItemActive();
    const bool hovered = ImGui::IsItemHovered();
    if (active && ImGui::GetIO().MouseDelta.x != 0.0f) {
        app.config.split_ratio = dragged_split_ratio(top_left.x, avail.x, s.divider_x + ImGui::GetIO().MouseDelta.x);
        s = split_layout(top_left.x, avail.x, avail.y, app.config.split_ratio);
    }
    if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        app.config.split_ratio = 0.5f;
        s = split_layout(top_left.x, avail.x, avail.y, app.config.split_ratio);
    }
    if (active || hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);

    ImGui::SetCursorScreenPos(top_left);
    ImGui::BeginChild("###bw-split-editor", ImVec2(s.editor_width, avail.y), ImGuiChildFlags_None,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground);
    editor_pane(app, s.editor_width);
    ImGui::EndChild();

    ImGui::SetCursorScreenPos(ImVec2(s.viewer_x, top_left.y));
    ImGui::BeginChild("###bw-split-viewer", ImVec2(s.viewer_width, avail.y), ImGuiChildFlags_None,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground);
    viewer_pane(app, s.viewer_width);
    ImGui::EndChild();

    const float line_x = s.divider_x + SPLIT_DIVIDER_WIDTH * 0.5f;
    const bool lit = active || hovered;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(line_x, top_left.y), ImVec2(line_x, bottom),
                                        im_color(lit ? app.palette.accent : app.palette.border), lit ? 2.0f : 1.0f);
    ImGui::SetCursorScreenPos(top_left);
    ImGui::Dummy(avail);
}

// Horizontal room for the toolbar, scrolling sideways when the row is wider.
void toolbar_row(App& app) {
    NoteViewState& s = note_view_state(app);
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const bool scrolls = s.toolbar_width > width - 28;
    const float height = 2 + 26 + 6 + (scrolls ? ImGui::GetStyle().ScrollbarSize : 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14, 2));
    ImGui::BeginChild("###bw-toolbar-scroll", ImVec2(width, height), ImGuiChildFlags_AlwaysUseWindowPadding,
                      ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoBackground);
    ImGui::PopStyleVar();
    s.toolbar_width = editor_toolbar(app.palette, app.actions);
    ImGui::EndChild();
    ImGui::SetCursorScreenPos(ImVec2(pos.x, pos.y + height));
}

// The sizes the three layouts draw at (the toolbar's, the editor's, the
// viewer's text and code) keep their places in the font atlas whichever
// layout is shown: each one baked is asked for in every layout, so the
// first switch to another layout bakes nothing. Dropped, a size would come
// back with a rebuild of the atlas and a new measure for every laid-out
// paragraph. Sizes not baked are left to the layout that draws them.
void keep_layout_sizes(const App& app) {
    FontBank& bank = font_bank(ImGui::GetCurrentContext());
    const float k = app.config.font_size;
    auto keep = [&](FontFamily family, std::initializer_list<float> sizes) {
        const std::vector<float> baked = bank.tier_sizes(family);
        for (float size : sizes)
            if (std::find(baked.begin(), baked.end(), size) != baked.end()) bank.font_for(family, size);
    };
    keep(FontFamily::Proportional, {TOOLBAR_TEXT_SIZE, k + 0.5f, k - 0.5f});
    keep(FontFamily::Monospace, {app.config.editor_font_size, k - 0.5f});
}

}  // namespace

void note_view_panel(App& app) {
    if (!app.current_note) return;
    NoteViewState& state = note_view_state(app);
    sync_editor(app, state);
    keep_layout_sizes(app);

    // The whole view in the note's colour.
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(origin, ImVec2(origin.x + avail.x, origin.y + avail.y),
                      im_color(note_color32(app.current_note->front_matter.color, app.palette)));

    // Header and tags: margins 18 left, 14 right, 10 top, 6 bottom.
    ImGui::SetCursorScreenPos(ImVec2(origin.x + 18, origin.y + 10));
    ImGui::BeginGroup();
    ImGui::PushItemWidth(avail.x - 32);
    ImGui::PushClipRect(origin, ImVec2(origin.x + avail.x - 14, origin.y + avail.y), true);
    {
        // The header lays itself out in the width before the right margin.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::BeginChild("###bw-note-header", ImVec2(avail.x - 32, 0),
                          ImGuiChildFlags_AutoResizeY, ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar);
        ImGui::PopStyleVar();
        note_header(app);
        ImGui::Dummy(ImVec2(0, 4));
        tag_editor(app);
        ImGui::EndChild();
    }
    ImGui::PopClipRect();
    ImGui::PopItemWidth();
    ImGui::EndGroup();
    ImGui::SetCursorScreenPos(ImVec2(origin.x, ImGui::GetItemRectMax().y + 6));

    if (app.pane != Pane::Preview) toolbar_row(app);

    const ImVec2 rule = ImGui::GetCursorScreenPos();
    dl->AddLine(rule, ImVec2(rule.x + avail.x, rule.y), im_color(app.palette.border), 1.0f);
    ImGui::SetCursorScreenPos(ImVec2(rule.x, rule.y + 5));

    const float rest_w = ImGui::GetContentRegionAvail().x;
    switch (app.pane) {
    case Pane::Edit: editor_pane(app, rest_w); break;
    case Pane::Preview: viewer_pane(app, rest_w); break;
    case Pane::Split: split_view(app); break;
    }
}

}  // namespace bw
