/*
 * Picks a folder's direct notes by comparing relative path text, without touching the disk.
 */
#include "ui/sidebar/folder_notes.h"

#include <string>

namespace bw {

std::vector<FolderNoteRow> notes_in_folder(const std::vector<Note>& notes, std::string_view folder_key,
                                           const std::filesystem::path* open) {
    const std::string prefix = folder_key.empty() ? std::string() : std::string(folder_key) + "/";
    std::vector<FolderNoteRow> out;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const std::string_view rel = notes[i].rel_path;
        // For "a/b" the prefix is "a/b/": "a/b/x.md" stays, "a/b/c/y.md" has a further slash and
        // "a/bc.md" lacks the prefix.
        if (!rel.starts_with(prefix) || rel.find('/', prefix.size()) != std::string_view::npos) continue;
        // path == compares component by component.
        out.push_back({i, open && notes[i].path == *open});
    }
    return out;
}

}  // namespace bw
