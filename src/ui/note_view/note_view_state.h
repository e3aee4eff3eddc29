#pragma once
// What the note view keeps between frames, in App::note_view: the editor
// widget (which owns a copy of the text with its undo history), the parsed
// text of the viewer, the half-typed tag and a few popup and layout facts.
//
//   NoteViewState& s = note_view_state(app);
//   sync_editor(app, s);     // before drawing either pane
//
// The editor follows App::editor_text: a different note is loaded (undo
// starts empty), a replacement of the same note's text (a command, a ticked
// task, an applied result) goes through the widget's undoable replace.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "markdown/document.h"
#include "ui/markdown/markdown_render.h"
#include "ui/widgets/text_editor.h"

namespace bw {

struct NoteViewState {
    TextEditorState editor;
    std::optional<std::filesystem::path> editor_note;  // the note the widget holds
    std::uint64_t editor_generation = 0;               // App::editor_generation it last took
    std::uint64_t text_revision = 1;                    // raised whenever the text changes
    std::uint64_t glyphs_revision = 0;                  // text_revision whose characters were asked for

    std::vector<Block> blocks;        // the viewer's parse of text_revision
    std::uint64_t parsed_revision = 0;
    MarkdownViewCache view_cache;

    std::string add_tag;              // the "Add tag" field: one per window, not per note
    bool color_popup_reopen_guard = false;
    float toolbar_width = 0;          // last frame's, to know when it must scroll
};

NoteViewState& note_view_state(App& app);

// Brings the editor widget in step with App::editor_text.
void sync_editor(App& app, NoteViewState& state);

// The viewer's blocks for the current text (parsed again only after a change).
const std::vector<Block>& viewer_blocks(App& app, NoteViewState& state);

}  // namespace bw
