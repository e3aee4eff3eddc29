// Note and file actions: opening, saving, creating, renaming, moving,
// colouring, pinning and tagging notes, editing commands, reload, clipboard,
// the query and the folder in the file manager.
//
// A note whose save just failed is never left behind: every action that
// would close or replace it stops, and the note stays open and dirty with
// the "Save failed" message on screen.
#include <system_error>
#include <utility>

#include "app/assistant_ops.h"
#include "app/dispatch_groups.h"
#include "app/note_lifecycle.h"
#include "app/outside_version.h"
#include "app/system_access.h"
#include "config/config.h"
#include "editor/editor_commands.h"
#include "i18n/languages.h"
#include "i18n/lookup.h"
#include "i18n/unicode.h"
#include "platform/file_io.h"
#include "platform/move_file.h"
#include "shape/display_text.h"
#include "storage/front_matter.h"
#include "storage/note_file.h"

namespace bw::dispatch {

namespace {

// The open note now lives at `path` (its file was renamed or moved): point
// the note, its list entry and the last-opened path there at once, so no
// later save recreates the old file.
void retarget_open_note(App& app, const std::filesystem::path& path) {
    Note& note = *app.current_note;
    const std::filesystem::path old = note.path;
    const std::string old_rel = note.rel_path;
    note.path = path;
    note.rel_path = relative_key(app.scanned_workspace, path);
    follow_moved_note(app, old_rel, note.rel_path);
    refresh_lower_copies(note);
    if (auto i = find_note_index(app, old)) app.notes[*i] = note;
    ++app.notes_revision;
    app.last_opened_path = path;
    remember_disk_stamp(app);
}

// Opens the note at `path` again after a rename or move. A note the list
// doesn't hold (outside the workspace, in an ignored folder) is read back
// from its file, so the open note carries what was just written there and
// its next save doesn't put the old front matter back.
void reopen_at(App& app, const std::filesystem::path& path) {
    if (auto i = find_note_index(app, path)) open_note(app, app.notes[*i], std::nullopt);
    else if (auto note = read_note(app.scanned_workspace, path)) open_note(app, std::move(*note), std::nullopt);
}

// The note is changed in memory and written at once. A note that can't be
// written (read only) is left as it was.
template <class Change>
void change_open_note(App& app, Change change) {
    if (auto writable = check_note_writable(*app.current_note); !writable) {
        report_save_failure(app, writable.error());
        return;
    }
    change(app.current_note->front_matter);
    app.dirty = true;
    app.last_edit = app.now();
    save_open_note(app);
}

// A colour or pin change for `path` (none: the open note) goes to the open
// note in memory when it is that note, else to the note's file, so a card's
// menu never changes a different note that happens to be open.
bool targets_open_note(const App& app, const std::optional<std::filesystem::path>& path) {
    return app.current_note && (!path || *path == app.current_note->path);
}

bool same_folder(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    const bool eq = std::filesystem::equivalent(a, b, ec);
    return !ec && eq;
}

}  // namespace

void apply(App& app, act::OpenNote& a) {
    if (a.index >= app.notes.size()) return;
    open_note(app, app.notes[a.index], std::nullopt);
}

void apply(App& app, act::OpenPath& a) {
    if (!save_before_leaving(app)) return;
    bool opened = false;
    if (auto i = find_note_index(app, a.path)) {
        opened = open_note(app, app.notes[*i], pane_for_open_mode(a.mode));
    } else if (auto note = read_note(app.scanned_workspace, a.path)) {
        opened = open_note(app, std::move(*note), pane_for_open_mode(a.mode));
    } else {
        set_status(app, tr_fmt("{path} を開けませんでした: {e}", "Couldn't open {path}: {e}",
                               {{"path", a.path.string()}, {"e", note.error()}}));
        return;
    }
    // Opened from the search results (or the sidebar while they are shown):
    // the note is what the user asked to see.
    if (opened && !app.query.empty()) app.note_over_results = true;
    if (opened && a.focus_editor) app.focus_editor = true;
}

void apply(App& app, act::Save& a) {
    if (!app.current_note) return;
    if (a.convert_to_utf8) {
        app.status.reset();
        if (convert_open_note_to_utf8(app) && !app.status) set_status_str(app, tr("保存しました", "Saved"));
        return;
    }
    if (!app.dirty) {
        set_status_str(app, tr("変更はありません", "No changes"));
        return;
    }
    // A save may say more than "Saved" (the other program's version it kept
    // in .trash) or fail in its own words; either message stays.
    app.status.reset();
    if (save_open_note(app) && !app.status) set_status_str(app, tr("保存しました", "Saved"));
}

void apply(App& app, act::NewNote& a) {
    const std::string_view title = lookup_translation(ui_language_row(), "無題のノート", "Untitled note");
    create_note(app, a.folder, title, std::nullopt);
}

void apply(App& app, act::CreateNote& a) { create_note(app, a.folder, a.title, std::string_view(a.body)); }

void apply(App& app, act::AskNewFolder& a) { app.dialog = dlg::NewFolder{a.parent, ""}; }

void apply(App& app, act::AskDelete& a) {
    std::string title;
    if (auto i = find_note_index(app, a.path)) title = app.notes[*i].title;
    else title = text::decode_utf8_lossy(a.path.string());
    app.dialog = dlg::Delete{a.path, std::move(title)};
}

void apply(App& app, act::Rename& a) {
    const std::string title(text::trim(a.title));
    if (title.empty()) return;
    if (!save_before_leaving(app) || !app.current_note) return;
    Note note = *app.current_note;
    const auto rename_failed = [&](const std::string& e) {
        set_status(app, tr_fmt("名前を変更できませんでした: {e}", "Couldn't rename: {e}", {{"e", e}}));
    };
    if (auto writable = check_note_writable(note); !writable) return rename_failed(writable.error());

    std::filesystem::path folder = note.path.parent_path();
    if (folder.empty()) folder = ".";
    const std::filesystem::path target = unique_note_path(folder, title, note.path);
    if (target != note.path) {
        std::error_code ec;
        std::filesystem::rename(note.path, target, ec);
        if (ec) return rename_failed(os_error(ec.value()));
        retarget_open_note(app, target);
    }
    FrontMatter fm = note.front_matter;
    fm.title = title;
    fm.updated = now_timestamp();
    if (auto written = atomic_write_note(target, serialize_note(fm, note.body)); !written)
        return rename_failed(written.error());
    reload_workspace(app);
    reopen_at(app, target);
    set_status_str(app, tr("名前を変更しました", "Renamed"));
}

void apply(App& app, act::MoveNote& a) {
    if (!save_before_leaving(app) || !app.current_note) return;
    const std::filesystem::path source = app.current_note->path;
    // Its own folder: moving would only give it a numbered name.
    if (same_folder(a.folder, source.parent_path())) return;
    const auto move_failed = [&](const std::string& e) {
        set_status(app, tr_fmt("移動できませんでした: {e}", "Couldn't move: {e}", {{"e", e}}));
    };
    std::error_code ec;
    std::filesystem::create_directories(a.folder, ec);
    if (ec) return move_failed(os_error(ec.value()));
    const std::filesystem::path target = unique_moved_path(a.folder, source.filename());
    // Either the note is at its new place only, or it stays where it was.
    if (auto moved = move_file(source, target); !moved) return move_failed(os_error(moved.error()));
    retarget_open_note(app, target);
    reload_workspace(app);
    reopen_at(app, target);
    set_status_str(app, tr("移動しました", "Moved"));
}

void apply(App& app, act::SelectFolder& a) {
    if (!save_before_leaving(app)) return;
    app.selected_folder = a.key;
    app.note_view_shown = false;
    app.current_note.reset();
    app.editor_text.clear();
    ++app.editor_generation;
    app.dirty = false;
    app.save_retry.reset();
    app.open_note_disk.reset();
}

void apply(App& app, act::SetColor& a) {
    if (targets_open_note(app, a.path)) change_open_note(app, [&](FrontMatter& fm) { fm.color = a.color; });
    else if (auto target = a.path ? a.path : app.last_opened_path) set_color_on_disk(app, *target, a.color);
}

void apply(App& app, act::TogglePin& a) {
    if (targets_open_note(app, a.path)) change_open_note(app, [](FrontMatter& fm) { fm.pinned = !fm.pinned; });
    else if (auto target = a.path ? a.path : app.last_opened_path) toggle_pin_on_disk(app, *target);
}

void apply(App& app, act::SetTags& a) {
    if (app.current_note) change_open_note(app, [&](FrontMatter& fm) { fm.tags = a.tags; });
}

void apply(App& app, act::FormatText& a) {
    if (!app.current_note) {
        set_status_str(app, tr("先にノートを開いてください", "Open a note first"));
        return;
    }
    if (auto writable = check_note_writable(*app.current_note); !writable) {
        // Its text can never be written: formatting it would only be undone
        // by the next save.
        report_save_failure(app, writable.error());
        return;
    }
    EditResult r = apply_editor_command(app.editor_text, app.selection.first, app.selection.second, a.command, a.level);
    app.editor_text = std::move(r.text);
    ++app.editor_generation;
    app.dirty = true;
    app.last_edit = app.now();
    app.selection = {r.selection.start, r.selection.end};
    app.pending_selection = app.selection;
    app.focus_editor = true;
    if (app.pane == Pane::Preview) app.pane = Pane::Split;
}

void apply(App& app, act::Reload&) {
    save_open_note(app);  // a reload keeps the open note, so a failed save loses nothing
    adopt_configured_workspace(app);
    reload_workspace(app);
    set_status(app, tr_count("count", app.notes.size(), TextPair{"{count} 件のノートを読み込みました", "Loaded {count} note"},
                             TextPair{"{count} 件のノートを読み込みました", "Loaded {count} notes"}));
}

void apply(App& app, act::CopyText& a) {
    if (app.seams.set_clipboard) app.seams.set_clipboard(a.text);
    set_status_str(app, tr("クリップボードにコピーしました", "Copied to clipboard"));
}

void apply(App& app, act::FocusSearch&) {
    app.focus_search = true;
    app.note_over_results = false;  // the search box in use shows its results
}

void apply(App& app, act::SetQuery& a) {
    app.query = std::move(a.text);
    app.note_over_results = false;
    rerun_search(app);
}

void apply(App& app, act::OpenFolder&) {
    const std::filesystem::path folder = current_folder(app);
    // The plain path, not a file:// text: a folder named "C# notes" or
    // "100%" would otherwise open the wrong place.
    open_for_user_later(
        app, [folder, folders = program_folders(app)] { return open_path(folder, folders); },
        [](const std::string& e) {
            return tr_fmt("フォルダを開けませんでした: {e}", "Couldn't open the folder: {e}", {{"e", e}});
        });
}

}  // namespace bw::dispatch
