#pragma once
// Another program may change the open note's file while the editor holds
// unsaved text. Our text wins (the next save writes it), but the other
// program's version is copied into the workspace's ".trash" first, so
// neither is lost.
//
//   remember_disk_stamp(app);              // after the note was read or written
//   if (!keep_outside_version(app)) return false;   // just before writing it
#include <filesystem>
#include <optional>

#include "app/app.h"

namespace bw {

// Modification time and size of the file; none when it can't be read.
std::optional<DiskStamp> read_disk_stamp(const std::filesystem::path& path);

// Records the open note's file as it is now (or forgets it with no note).
void remember_disk_stamp(App& app);

// When the open note's file is no longer as we left it, copies it into
// ".trash" and says so. False when that copy failed: the caller must not
// overwrite the file (the status then says why).
bool keep_outside_version(App& app);

}  // namespace bw
