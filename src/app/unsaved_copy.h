#pragma once
// The last resort when the open note can't be written as the window closes:
// its unsaved text goes into a file of its own, so the user's words survive.
//
//   app_exit_hook(app);   // calls this when save_open_note failed
//   if (auto kept = keep_unsaved_copy(app)) …*kept is the copy's path…
//
// The copy is the whole note (front matter and editor text) in the
// workspace's ".trash" folder, named like a trashed note (trash_entry_name).
// When ".trash" can't be written it goes beside the settings file instead.
// An existing file is never replaced.
#include <expected>
#include <filesystem>
#include <string>

#include "app/app.h"

namespace bw {

std::expected<std::filesystem::path, std::string> keep_unsaved_copy(const App& app);

}  // namespace bw
