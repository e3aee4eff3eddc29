#pragma once
// The Delete dialog: deleting moves the note's file into the workspace's
// ".trash" folder under a name starting with the time, never destroys it.
//
//   delete_note_body(title, path, pal.muted, pal.warn, del, cancel);
//   if (del) move_note_to_trash(app, path);
#include <ctime>
#include <filesystem>
#include <string_view>

#include "app/app.h"
#include "theme/palette.h"

namespace bw {

// Moves the file (or folder) at `path` into {workspace}/.trash, named after
// `when` (trash_entry_name). Refused for a path outside the workspace (both
// resolved first). When it is the open note with unsaved edits, they are
// saved first so the copy in .trash holds the latest text; if that save
// fails nothing is moved and the "Save failed" message says why. After the
// move the open note, when it was this one, is closed and the workspace
// reloaded. Every outcome is reported in the status message.
void move_note_to_trash(App& app, const std::filesystem::path& path, std::time_t when);
void move_note_to_trash(App& app, const std::filesystem::path& path);

// Whether `path` lies inside `root` (or is it), component by component.
bool path_within(const std::filesystem::path& root, const std::filesystem::path& path);

// The title, the path, the explanation and the Delete / Cancel row.
void delete_note_body(std::string_view title, const std::filesystem::path& path, Rgba muted, Rgba warn, bool& del,
                      bool& cancel);

}  // namespace bw
