#pragma once
// The open note: moving a note into and out of App::current_note, writing it
// back, and keeping App::notes, the change signature and the search in step
// with what was written.
//
//   open_note(app, note_copy, Pane::Preview);   // saves the previous note first
//   app.editor_text += "more"; app.dirty = true; app.last_edit = app.now();
//   save_open_note(app);                         // true when written
//   create_note(app, current_folder(app), "Title", std::nullopt);
//
// No user text is lost: when the open note is dirty and can't be written,
// open_note and create_note leave it open and dirty (with "Save failed: …"
// shown) and do nothing else. Their bool says whether they went ahead.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"

namespace bw {

// Writes the open note when it is dirty. True when it was written: the list
// entry is replaced (or appended) and re-sorted, the signature refreshed and
// the search rerun. A read-only note is never written.
bool save_open_note(App& app);

// Lifts the read-only state of an open note whose file is not valid UTF-8
// and writes it back as UTF-8 (the undecodable bytes become U+FFFD). True
// when written.
bool convert_open_note_to_utf8(App& app);

// The toast for a note that could not be written: "Save failed: {error}".
void report_save_failure(App& app, const std::string& error);

// The note must be saved before it may be replaced: true when nothing is
// open, it is clean, or save_open_note wrote it.
bool save_before_leaving(App& app);

// Makes `note` the open note (pane, when given, becomes the pane in use).
// False, with nothing changed, when the previous note could not be saved.
bool open_note(App& app, Note note, std::optional<Pane> pane);

// Creates a note file in `folder` and opens it in the Split pane with the
// editor focused. The title is stored as given: pass lookup_translation text.
bool create_note(App& app, const std::filesystem::path& folder, std::string_view title,
                 std::optional<std::string_view> body);

// Rescans the workspace (App::scanned_workspace). The open note and its
// editor state stay as they are.
void reload_workspace(App& app);

// Replaces the tree, the notes and their counts with a scan's, and takes the
// signature the scan recorded while it walked (so a change during the scan is
// noticed by the next check). Neither restarts the check clock nor searches.
void take_scan(App& app, WorkspaceScan scan);

// Makes the folder typed in the settings the one scanned from now on, when it
// is an existing folder; otherwise the last scanned one stays. Reload calls it
// before rescanning. True when the workspace changed.
bool adopt_configured_workspace(App& app);

// Colour and pin of a listed note that is not open, changed in its file.
void set_color_on_disk(App& app, const std::filesystem::path& path, NoteColor color);
void toggle_pin_on_disk(App& app, const std::filesystem::path& path);

// Indices into App::notes shown for the selected folder (all with none).
std::vector<std::size_t> folder_note_indices(const App& app);

// Where new notes go: the workspace joined with the selected folder key.
std::filesystem::path current_folder(const App& app);

// Reruns the search for App::query over App::notes.
void rerun_search(App& app);

// Notes are the same when their paths are equal component by component.
std::optional<std::size_t> find_note_index(const App& app, const std::filesystem::path& path);

}  // namespace bw
