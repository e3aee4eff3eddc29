#include "ui/note_view/note_view_state.h"

#include <memory>

#include "markdown/block_parser.h"

namespace bw {

NoteViewState& note_view_state(App& app) {
    if (!app.note_view) app.note_view = std::make_shared<NoteViewState>();
    return *app.note_view;
}

void sync_editor(App& app, NoteViewState& s) {
    if (!app.current_note) return;
    const std::filesystem::path& path = app.current_note->path;
    if (!s.editor_note || *s.editor_note != path) {
        // Another note: its own text and an empty undo history, so Ctrl+Z
        // can never bring the previous note's text into this one.
        text_editor_load(s.editor, app.editor_text);
        s.editor_note = path;
        s.editor_generation = app.editor_generation;
        ++s.text_revision;
        return;
    }
    // The same note with its text replaced from outside the widget; a size
    // check catches a writer that forgot to raise the generation.
    if (s.editor_generation != app.editor_generation ||
        text_editor_text(s.editor).size() != app.editor_text.size()) {
        if (text_editor_text(s.editor) != app.editor_text) text_editor_replace(s.editor, app.editor_text);
        s.editor_generation = app.editor_generation;
        ++s.text_revision;
    }
}

const std::vector<Block>& viewer_blocks(App& app, NoteViewState& s) {
    if (s.parsed_revision != s.text_revision) {
        s.blocks = parse_markdown(app.editor_text);
        s.parsed_revision = s.text_revision;
    }
    return s.blocks;
}

}  // namespace bw
