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

void show_parse(NoteViewState& s, std::shared_ptr<const std::vector<Block>> blocks, std::uint64_t revision,
                UnchangedEnds same) {
    markdown_view_replace(s.view_cache, ++s.view_revision, blocks->size(), same);
    s.retired = std::move(s.blocks);
    s.blocks = std::move(blocks);
    s.parsed_revision = revision;
}

void take_finished_parse(NoteViewState& s) {
    if (!s.parse_job.valid() || s.parse_job.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    NoteViewState::ParseResult r = s.parse_job.get();
    // A shorter text may have been parsed here meanwhile (another note).
    if (r.revision <= s.parsed_revision) return;
    // The heights are kept only when the cache still holds the parse the
    // worker compared with.
    const UnchangedEnds same = r.base == s.blocks ? r.same : UnchangedEnds{};
    show_parse(s, std::make_shared<const std::vector<Block>>(std::move(r.blocks)), r.revision, same);
}

}  // namespace

const std::vector<Block>& viewer_blocks(App& app, NoteViewState& s) {
    take_finished_parse(s);
    if (s.parsed_revision == s.text_revision) return *s.blocks;
    if (app.editor_text.size() < BACKGROUND_PARSE_BYTES) {
        auto blocks = std::make_shared<const std::vector<Block>>(parse_markdown(app.editor_text));
        const UnchangedEnds same = unchanged_ends(*s.blocks, *blocks);
        show_parse(s, std::move(blocks), s.text_revision, same);
        s.retired.reset();
        return *s.blocks;
    }
    if (!s.parse_job.valid()) {
        // The worker gets its own copy of the text, compares its parse with
        // the one shown, and frees the parse shown before that.
        std::promise<NoteViewState::ParseResult> promise;
        s.parse_job = promise.get_future();
        if (s.parse_thread.joinable()) s.parse_thread.join();  // done: its result was taken
        s.parse_thread = std::jthread([promise = std::move(promise), text = std::string(app.editor_text.str()), revision = s.text_revision,
                                       base = s.blocks, retired = std::move(s.retired),
                                       repaint = app.seams.request_repaint]() mutable {
            retired.reset();
            NoteViewState::ParseResult r;
            try {
                r.blocks = parse_markdown(text);
                r.revision = revision;
                r.same = unchanged_ends(*base, r.blocks);
                r.base = std::move(base);
            } catch (...) {
                r = {};  // out of memory: revision 0 is dropped, the next frame tries again
            }
            promise.set_value(std::move(r));
            if (repaint) repaint();  // after the value is set, so the frame finds it
        });
    }
    return *s.blocks;
}

bool viewer_blocks_current(const NoteViewState& s) { return s.parsed_revision == s.text_revision; }

void wait_for_viewer_parse(NoteViewState& s) {
    if (s.parse_job.valid()) s.parse_job.wait();
}

}  // namespace bw
