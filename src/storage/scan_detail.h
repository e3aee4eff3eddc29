#pragma once
// Internal: the scan with a replaceable note reader, so tests can make a read
// fail without depending on file permissions (tests run as root).
#include <expected>
#include <functional>

#include "storage/scan.h"

namespace bw::storage_detail {

// Reads the note `name` in the folder open at `dir_fd`; `path` is its full
// path and `rel` its workspace-relative key.
using NoteReader = std::function<std::expected<Note, std::string>(int dir_fd, const std::string& name,
                                                                   const std::filesystem::path& path, std::string rel)>;

std::expected<Note, std::string> read_listed_note(int dir_fd, const std::string& name, const std::filesystem::path& path,
                                                  std::string rel);

WorkspaceScan scan_workspace_with(const std::filesystem::path& root, const std::vector<std::string>& ignore_dirs,
                                  const NoteReader& reader);

}  // namespace bw::storage_detail
