#pragma once
// Internal: reading a note from an already opened descriptor, so the scan can
// open files relative to the folder it is listing.
#include <expected>
#include <filesystem>
#include <string>

#include "storage/note.h"

namespace bw::storage_detail {

// Takes ownership of `fd` (closed in every case). Fails for anything that
// is not a regular file.
std::expected<Note, std::string> read_note_fd(int fd, const std::filesystem::path& path, std::string rel_path);

}  // namespace bw::storage_detail
