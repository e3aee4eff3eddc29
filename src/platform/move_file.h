#pragma once
// Moving one file to a new name, on the same file system or another, so that
// it either completes or leaves nothing behind.
//
//   if (auto moved = bw::move_file(note, folder / "plan.md"); !moved)
//       show(bw::os_error(moved.error()));   // the note is still where it was
#include <expected>
#include <filesystem>

namespace bw {

// Renames `from` to `to` unless something already has the name `to` (EEXIST).
// File systems without RENAME_NOREPLACE get a hard link (which also refuses
// to replace) and the old name removed; when that removal fails the link is
// removed again and the removal's error returned (an old name already gone
// leaves the new one, and the move counts as done). File systems without links
// get a check just before the rename. Across file systems the error is EXDEV,
// as from rename().
std::expected<void, int> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames `from` to `to`, never over a file that is there already (EEXIST):
// that one is not ours to replace. Only where the two lie on different file
// systems is the file copied (contents and permission bits) and the original
// removed; when that removal fails the copy is removed again, so the file is
// never left in both places (unless the original was already gone: then the
// copy is all there is, and the move counts as done). Any other failure of the rename (no write
// permission in either folder, for one) is returned as it is, with nothing
// copied. The error is the errno of the step that failed.
std::expected<void, int> move_file(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace bw
