#pragma once
// Internal: the scan with a replaceable note reader, so tests can make a read
// fail without depending on file permissions (tests run as root).
#include <expected>
#include <functional>

#include "storage/scan.h"

namespace bw::storage_detail {

// Reads the listed note at `path` whose workspace-relative key is `rel`.
// Called from several threads at once: it must not touch shared state.
using NoteReader = std::function<std::expected<Note, std::string>(const std::filesystem::path& path, std::string rel)>;

std::expected<Note, std::string> read_listed_note(const std::filesystem::path& path, std::string rel);

WorkspaceScan scan_workspace_with(const std::filesystem::path& root, const std::vector<std::string>& ignore_dirs,
                                  const NoteReader& reader);

}  // namespace bw::storage_detail
