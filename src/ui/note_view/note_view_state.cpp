#include "ui/note_view/note_view_state.h"

#include <chrono>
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
    if (!s.editor_note || *s.editor_note != path || s.editor_opening != app.note_openings) {
        // Another note (or one opened again, maybe a new one under a deleted
        // one's name): its own text and an empty undo history, so Ctrl+Z can
        // never bring the previous note's text into this one.
        // Text that follows this very widget is its own joined string, which
        // loading drops: load from a copy of it.
        if (app.editor_text.following()) text_editor_load(s.editor, std::string(app.editor_text.str()));
        else text_editor_load(s.editor, app.editor_text);
        s.editor_note = path;
        s.editor_opening = app.note_openings;
        s.editor_generation = app.editor_generation;
        ++s.text_revision;
        return;
    }
    // The same note with its text replaced from outside the widget; a size
    // check catches a writer that forgot to raise the generation.
    if (s.editor_generation != app.editor_generation || text_editor_bytes(s.editor) != app.editor_text.size()) {
        // Text that follows the widget is the widget's own.
        if (!app.editor_text.following() && text_editor_text(s.editor) != app.editor_text.str())
            text_editor_replace(s.editor, app.editor_text);
        s.editor_generation = app.editor_generation;
        ++s.text_revision;
    }
}

namespace {

void show_parse(NoteViewState& s, std::unique_ptr<GrowingParse> parse, std::uint64_t revision, UnchangedEnds same) {
    markdown_view_replace(s.view_cache, ++s.view_revision, parse->blocks.size(), same);
    s.retired = std::move(s.parse);
    s.parse = std::move(parse);
    s.parsed_revision = revision;
}

void take_finished_parse(NoteViewState& s) {
    if (!s.parse_job.valid() || s.parse_job.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    NoteViewState::ParseResult r = s.parse_job.get();
    // Out of memory on the worker: the next frame starts again from the text.
    if (!r.parse || r.revision <= s.parsed_revision) {
        s.edits_follow_parse = false;
        return;
    }
    // The heights are kept only when the cache still holds the parse the
    // worker compared with.
    const UnchangedEnds same = r.base == s.parse.get() ? r.same : UnchangedEnds{};
    show_parse(s, std::move(r.parse), r.revision, same);
}

// The edits the editor recorded since the parse was made, parsed again
// around themselves; false when that would reach too far.
bool parse_edits(NoteViewState& s) {
    if (!s.edits_follow_parse) return false;
    const DocumentEdits e = text_editor_take_edits(s.editor);
    s.edits_follow_parse = false;
    if (e.reloaded || e.before != s.parse->text.size()) return false;
    if (e.changed) {
        const std::size_t size = text_editor_bytes(s.editor);
        const std::string inserted = text_editor_byte_slice(s.editor, e.front, size - e.front - e.back);
        const ReparseStep step =
            edit_markdown(*s.parse, e.front, e.before - e.front - e.back, inserted, MAX_EDIT_PARSE_BYTES);
        if (!step.done) return false;
        markdown_view_replace(s.view_cache, ++s.view_revision, s.parse->blocks.size(), {step.front, step.back});
    }
    s.edits_follow_parse = true;
    s.parsed_revision = s.text_revision;
    return true;
}

}  // namespace

const std::vector<Block>& viewer_blocks(App& app, NoteViewState& s) {
    take_finished_parse(s);
    // While the worker parses, the editor keeps its record of the edits
    // made since the text it was given.
    if (s.parsed_revision == s.text_revision || s.parse_job.valid()) return s.parse->blocks;
    if (parse_edits(s)) return s.parse->blocks;
    // Parsed whole: the text as the editor holds it now, which its record
    // of edits starts from again.
    text_editor_take_edits(s.editor);
    s.edits_follow_parse = true;
    std::string text = text_editor_text(s.editor);
    if (text.size() < BACKGROUND_PARSE_BYTES) {
        auto parse = std::make_unique<GrowingParse>();
        grow_markdown(*parse, text);
        const UnchangedEnds same = unchanged_ends(s.parse->blocks, parse->blocks);
        show_parse(s, std::move(parse), s.text_revision, same);
        s.retired.reset();
        return s.parse->blocks;
    }
    // The worker gets its own copy of the text, compares its parse with the
    // one shown (which stays unchanged until the result is taken), and
    // frees the parse shown before that.
    std::promise<NoteViewState::ParseResult> promise;
    s.parse_job = promise.get_future();
    if (s.parse_thread.joinable()) s.parse_thread.join();  // done: its result was taken
    s.parse_thread = std::jthread([promise = std::move(promise), text = std::move(text), revision = s.text_revision,
                                   base = s.parse.get(), retired = std::move(s.retired),
                                   repaint = app.seams.request_repaint]() mutable {
        retired.reset();
        NoteViewState::ParseResult r;
        try {
            r.parse = std::make_unique<GrowingParse>();
            grow_markdown(*r.parse, text);
            r.revision = revision;
            r.same = unchanged_ends(base->blocks, r.parse->blocks);
            r.base = base;
        } catch (...) {
            r = {};  // out of memory: dropped, the next frame tries again
        }
        promise.set_value(std::move(r));
        if (repaint) repaint();  // after the value is set, so the frame finds it
    });
    return s.parse->blocks;
}

bool viewer_blocks_current(const NoteViewState& s) { return s.parsed_revision == s.text_revision; }

void wait_for_viewer_parse(NoteViewState& s) {
    if (s.parse_job.valid()) s.parse_job.wait();
}

}  // namespace bw
