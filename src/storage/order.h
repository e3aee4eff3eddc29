#pragma once
// The note order of the note list and the folder order of the sidebar tree.
#include <string>
#include <string_view>
#include <vector>

#include "storage/note.h"

namespace bw {

// Pinned first; then the later modification time (a note without one after
// every note with one); then rel_path_lower by bytes. Stable.
bool note_order_less(const Note& a, const Note& b);
void sort_notes(std::vector<Note>& notes);

// Names compared after lossy decoding and full Unicode lower-casing, by bytes.
bool dir_name_less(std::string_view a, std::string_view b);
// Stable sort of folder names (raw file-system bytes) by dir_name_less.
void sort_dir_entries(std::vector<std::string>& names);

}  // namespace bw
