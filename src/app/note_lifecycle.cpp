#include "app/note_lifecycle.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <utility>

#include "app/autosave.h"
#include "app/outside_version.h"
#include "config/config.h"
#include "i18n/unicode.h"
#include "platform/file_io.h"
#include "search/search.h"
#include "shape/display_text.h"
#include "storage/note_file.h"
#include "storage/order.h"
#include "storage/scan.h"

namespace bw {

namespace {

void refresh_signature(App& app) {
    app.signature = workspace_signature(app.scanned_workspace, app.config.ignore_dirs);
}

// The open note stays dirty: the autosave tries again later, and the
// message it left says the save failed.
bool save_failed(App& app) {
    note_save_failed(app);
    if (app.status) app.status->save_failure = true;
    return false;
}

// The list was read a while ago: a file made read-only since opens
// read-only, and one made writable again is read afresh, writable.
void follow_file_permissions(const App& app, Note& note) {
    struct stat st {};
    if (::stat(note.path.c_str(), &st) != 0) return;
    const bool read_only_now = !permission_bits_allow_writing(st);
    if (read_only_now == note.file_read_only) return;
    if (read_only_now) {
        note.file_read_only = note.read_only = true;
    } else if (auto fresh = read_note(app.scanned_workspace, note.path); fresh && !fresh->file_read_only) {
        note = std::move(*fresh);
    }
}

}  // namespace

void report_save_failure(App& app, const std::string& error) {
    set_status(app, tr_fmt("保存に失敗しました: {e}", "Save failed: {e}", {{"e", error}}));
}

void rerun_search(App& app) {
    SearchResults r = run_search(app.query, app.notes);
    app.terms = std::move(r.terms);
    app.highlight_terms = std::move(r.highlight_terms);
    app.results = std::move(r.hits);
    ++app.results_revision;
}

std::optional<std::size_t> find_note_index(const App& app, const std::filesystem::path& path) {
    for (std::size_t i = 0; i < app.notes.size(); ++i)
        if (app.notes[i].path == path) return i;
    return std::nullopt;
}

bool save_open_note(App& app) {
    if (!app.current_note || !app.dirty) return false;
    Note& note = *app.current_note;
    if (auto writable = check_note_writable(note); !writable) {
        // Its changes can never be written: keeping it dirty would retry
        // every frame and lock the user in this note. Show the file as it is.
        report_save_failure(app, writable.error());
        app.editor_text = note.body;
        ++app.editor_generation;
        app.dirty = false;
        return false;
    }
    // A file another program changed since we read it is kept in .trash
    // before our text replaces it.
    if (!keep_outside_version(app)) return save_failed(app);
    // The file was there when we read it: another program moved or deleted
    // it (or its folder). The text is still written, and the user told where.
    const bool gone = app.open_note_disk && !read_disk_stamp(note.path);
    if (auto written = write_note(note, std::string(app.editor_text)); !written) {
        report_save_failure(app, written.error());
        return save_failed(app);
    }
    app.save_retry.reset();
    // "Saved" shows now: the failure it follows is over.
    if (app.status && app.status->save_failure) app.status.reset();
    if (gone)
        set_status(app, tr_fmt("ファイルがなくなっていました (ほかのプログラムが移動または削除しました)。内容を {path} に保存しました",
                               "The file had gone (another program moved or deleted it); your text was saved to {path}",
                               {{"path", note.path.string()}}));
    app.dirty = false;
    remember_disk_stamp(app);
    if (auto i = find_note_index(app, note.path)) app.notes[*i] = note;
    else app.notes.push_back(note);
    sort_notes(app.notes);
    ++app.notes_revision;
    refresh_signature(app);
    rerun_search(app);
    return true;
}

bool convert_open_note_to_utf8(App& app) {
    if (!app.current_note || !app.current_note->invalid_utf8) return false;
    app.current_note->invalid_utf8 = false;
    app.current_note->read_only = app.current_note->file_read_only;
    app.dirty = true;
    return save_open_note(app);
}

bool save_before_leaving(App& app) {
    if (!app.current_note || !app.dirty) return true;
    save_open_note(app);
    return !app.dirty;
}

bool open_note(App& app, Note note, std::optional<Pane> pane) {
    if (!save_before_leaving(app)) return false;
    follow_file_permissions(app, note);
    app.config.last_open = note.rel_path;
    (void)save_config(app.config);  // a settings write failure doesn't stop the opening
    app.last_opened_path = note.path;
    app.editor_text = note.body;
    ++app.editor_generation;
    ++app.note_openings;
    app.last_edit = app.now();
    app.current_note = std::move(note);
    remember_disk_stamp(app);
    app.dirty = false;
    app.save_retry.reset();
    app.note_view_shown = true;
    if (pane) app.pane = *pane;
    app.selection = {0, 0};
    app.focus_editor = false;  // a request made for the note before; the caller asks again for this one
    return true;
}

bool create_note(App& app, const std::filesystem::path& folder, std::string_view title,
                 std::optional<std::string_view> body) {
    // Opening the new note would replace the open one: make sure it is saved
    // before a file is made that could then not be shown.
    if (!save_before_leaving(app)) return false;
    auto created = create_note_file(folder, title, body);
    if (!created) {
        set_status(app, tr_fmt("作成に失敗しました: {e}", "Couldn't create: {e}", {{"e", created.error()}}));
        return false;
    }
    reload_workspace(app);
    bool opened = true;
    if (auto i = find_note_index(app, *created)) {
        opened = open_note(app, app.notes[*i], Pane::Split);
        if (opened) {
            app.focus_editor = true;
            // A query being typed must not hide the note just made.
            if (!app.query.empty()) app.note_over_results = true;
            // Writing starts below the heading the new file was given.
            const std::size_t end = text::char_count(app.editor_text);
            app.selection = {end, end};
            app.pending_selection = app.selection;
        }
    }
    set_status_str(app, tr("ノートを作成しました", "Note created"));
    return opened;
}

bool adopt_configured_workspace(App& app) {
    std::error_code ec;
    // Absolute, as the next start reads it back from the settings.
    const std::filesystem::path typed = absolute_workspace(app.config.workspace);
    if (typed == app.scanned_workspace || !std::filesystem::is_directory(typed, ec)) return false;
    app.config.workspace = typed;
    app.scanned_workspace = typed;
    app.selected_folder.reset();  // a key of the other workspace's tree
    app.expanded_folders.clear();
    return true;
}

void take_scan(App& app, WorkspaceScan scan) {
    app.tree = std::move(scan.root);
    app.notes = std::move(scan.notes);
    ++app.notes_revision;
    app.unreadable = scan.unreadable;
    app.truncated = scan.truncated;
    app.signature = scan.signature;
}

void reload_workspace(App& app) {
    take_scan(app, scan_workspace(app.scanned_workspace, app.config.ignore_dirs));
    app.last_change_check = app.now();
    rerun_search(app);
}

void set_color_on_disk(App& app, const std::filesystem::path& path, NoteColor color) {
    auto i = find_note_index(app, path);
    if (!i) return;
    Note copy = app.notes[*i];
    copy.front_matter.color = color;
    std::string body = copy.body;
    if (auto written = write_note(copy, body); !written) {
        report_save_failure(app, written.error());
        return;
    }
    app.notes[*i] = std::move(copy);
    ++app.notes_revision;
    refresh_signature(app);
}

void toggle_pin_on_disk(App& app, const std::filesystem::path& path) {
    auto i = find_note_index(app, path);
    if (!i) return;
    Note copy = app.notes[*i];
    copy.front_matter.pinned = !copy.front_matter.pinned;
    std::string body = copy.body;
    if (auto written = write_note(copy, body); !written) {
        report_save_failure(app, written.error());
        return;
    }
    app.notes[*i] = std::move(copy);
    sort_notes(app.notes);
    ++app.notes_revision;
    refresh_signature(app);  // our own write is no outside change
    rerun_search(app);
}

std::vector<std::size_t> folder_note_indices(const App& app) {
    std::vector<std::size_t> out;
    const bool all = !app.selected_folder || app.selected_folder->empty();
    const std::string prefix = all ? std::string() : *app.selected_folder + "/";
    for (std::size_t i = 0; i < app.notes.size(); ++i)
        if (all || app.notes[i].rel_path.starts_with(prefix)) out.push_back(i);
    return out;
}

std::filesystem::path current_folder(const App& app) {
    if (app.selected_folder && !app.selected_folder->empty()) return app.scanned_workspace / *app.selected_folder;
    return app.scanned_workspace;
}

}  // namespace bw
