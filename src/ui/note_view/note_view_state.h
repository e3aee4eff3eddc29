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
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "markdown/document.h"
#include "markdown/growing_parse.h"
#include "ui/markdown/markdown_render.h"
#include "ui/widgets/text_editor.h"

namespace bw {

struct NoteViewState {
    TextEditorState editor;
    std::optional<std::filesystem::path> editor_note;  // the note the widget holds
    std::uint64_t editor_opening = 0;                   // App::note_openings when it was loaded
    std::uint64_t editor_generation = 0;               // App::editor_generation it last took
    std::uint64_t text_revision = 1;                    // raised whenever the text changes
    std::uint64_t glyphs_revision = 0;                  // text_revision whose characters were asked for
    std::uint64_t marks_revision = 0;                   // text_revision scanned for stacked marks
    bool stacked_marks = false;                         // the text has Myanmar or Tibetan: taller editor lines

    // The viewer's parse: text, blocks and lines of text_revision
    // `parsed_revision`. An edit is parsed again around itself, from the
    // editor's record of what changed, so a key costs the blocks it touched
    // and the text is never joined on its way. A text loaded or replaced as
    // a whole, or an edit that reaches too far (a code fence opened above
    // much text), is parsed whole; a long one on a worker thread while the
    // viewer keeps showing the previous parse, so typing never waits for it.
    std::unique_ptr<GrowingParse> parse = std::make_unique<GrowingParse>();
    std::uint64_t parsed_revision = 0;
    bool edits_follow_parse = false;  // the editor's record of edits starts at parse->text
    MarkdownViewCache view_cache;
    std::uint64_t view_revision = 0;  // raised whenever the blocks change
    struct ParseResult {
        std::unique_ptr<GrowingParse> parse;
        std::uint64_t revision = 0;
        const GrowingParse* base = nullptr;  // the parse it was compared with
        UnchangedEnds same;
    };
    std::future<ParseResult> parse_job;  // the one parse under way, if any
    std::unique_ptr<GrowingParse> retired;  // freed by the next job, off the GUI thread

    std::string add_tag;              // the "Add tag" field: one per window, not per note
    bool color_popup_reopen_guard = false;
    float toolbar_width = 0;          // last frame's, to know when it must scroll

    std::jthread parse_thread;        // last, so it is joined before the rest goes
};

NoteViewState& note_view_state(App& app);

// Brings the editor widget in step with App::editor_text.
void sync_editor(App& app, NoteViewState& state);

// Texts at least this long are parsed on a worker thread.
inline constexpr std::size_t BACKGROUND_PARSE_BYTES = 256 * 1024;
// An edit is parsed again on the GUI thread while this many bytes do.
inline constexpr std::size_t MAX_EDIT_PARSE_BYTES = 64 * 1024;

// The viewer's blocks: the current text's (parsed again only after a
// change), or for a long text just edited the last parse until the worker
// has the new one (it then asks the window for a frame).
const std::vector<Block>& viewer_blocks(App& app, NoteViewState& state);
// True when the blocks belong to the text as it is now.
bool viewer_blocks_current(const NoteViewState& state);
// Waits for the parse under way, if any (tests and benchmarks).
void wait_for_viewer_parse(NoteViewState& state);

}  // namespace bw
