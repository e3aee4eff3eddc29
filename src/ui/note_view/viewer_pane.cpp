#include <vector>

#include "app/system_access.h"
#include "imgui.h"
#include "platform/programs.h"
#include "shape/display_text.h"
#include "ui/markdown/markdown_render.h"
#include "ui/note_view/note_view_state.h"
#include "ui/note_view/panes.h"
#include "ui/note_view/task_toggle.h"
#include "ui/widgets/rich_text.h"

namespace bw {

namespace {

constexpr float MARGIN_SIDE = 18, MARGIN_TOP = 4, MARGIN_BOTTOM = 60;

// Each box ticked this frame, applied after the whole text was drawn (the
// blocks being drawn belong to the text as it was).
void apply_task_toggles(App& app, NoteViewState& s, const std::vector<TaskToggleRequest>& toggles) {
    bool changed = false;
    for (const TaskToggleRequest& t : toggles) {
        if (auto text = apply_task_toggle(app.editor_text, t)) {
            app.editor_text = std::move(*text);
            changed = true;
        }
    }
    if (!changed) return;
    app.dirty = true;
    app.last_edit = app.now();
    ++app.editor_generation;  // the editor widget takes the new text (undoable)
    sync_editor(app, s);
}

}  // namespace

void viewer_pane(App& app, float width) {
    // The frames at close are never shown: the keys they hand on reach the
    // file without being parsed for the viewer.
    if (!app.current_note || app.closing) return;
    NoteViewState& s = note_view_state(app);
    sync_editor(app, s);
    const std::vector<Block>& blocks = viewer_blocks(app, s);

    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(MARGIN_SIDE, MARGIN_TOP));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));
    ImGui::BeginChild("###bw-viewer-pane", ImVec2(width, 0), ImGuiChildFlags_AlwaysUseWindowPadding);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();

    std::vector<TaskToggleRequest> toggles;
    if (blocks.empty()) {
        // A long note's first parse may still be under way: nothing is
        // claimed about its text until it is done.
        if (viewer_blocks_current(s))
            wrapping_label(tr("（まだ何も書かれていません）", "(Nothing written yet)"), im_color(app.palette.muted), 13.0f);
    } else {
        MarkdownCallbacks cb;
        cb.on_task = [&](std::string_view text, bool done, std::uint32_t line) {
            toggles.push_back({std::string(text), done, line});
        };
        cb.open_link = [&app](std::string_view url) { open_link_for_user(app, url); };
        // The child's padding keeps the content width - 36 on both sides.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 6));
        render_markdown_view(s.view_cache, s.view_revision, blocks, app.palette, cb, app.config.font_size + 0.5f,
                             app.config.font_size - 0.5f, 4.0f);
        ImGui::PopStyleVar();
        ImGui::Dummy(ImVec2(0, MARGIN_BOTTOM));
    }
    ImGui::EndChild();
    // A box drawn from an older parse (a long note still being parsed after
    // an edit) names lines of an older text: the click is dropped rather
    // than risk ticking another line; the box is drawn afresh in a moment.
    if (!app.current_note->read_only && viewer_blocks_current(s)) apply_task_toggles(app, s, toggles);
}

}  // namespace bw
