#pragma once
// Which notes the sidebar lists directly under a folder, free of the GUI.
//
//   for (const FolderNoteRow& r : notes_in_folder(app.notes, "a/b", open_path))
//       draw_row(app.notes[r.index], r.is_open);
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "storage/note.h"

namespace bw {

struct FolderNoteRow {
    std::size_t index = 0;  // into the note list
    bool is_open = false;
    bool operator==(const FolderNoteRow&) const = default;
};

// The notes directly in the folder with this key ("" for the workspace root),
// not in its subfolders, in note order. `open` is the open note's path.
std::vector<FolderNoteRow> notes_in_folder(const std::vector<Note>& notes, std::string_view folder_key,
                                           const std::filesystem::path* open);

}  // namespace bw
