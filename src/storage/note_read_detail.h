#pragma once
// Internal: reading a note from an already opened descriptor, so the scan can
// open files relative to the folder it is listing.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "storage/note.h"

namespace bw::storage_detail {

// Takes ownership of `fd` (closed in every case). Fails for anything that
// is not a regular file.
// Removes the file `name` in the open folder when it is a temporary file a
// save of a note left behind ("plan.md.tmp4242", where `is_note_name` accepts
// "plan.md") and process 4242 no longer runs. Anything else stays.
void remove_stale_note_temp_at(int dir_fd, const std::string& name, bool (*is_note_name)(std::string_view));

std::expected<Note, std::string> read_note_fd(int fd, const std::filesystem::path& path, std::string rel_path);

}  // namespace bw::storage_detail
