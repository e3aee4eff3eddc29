#pragma once
// The workspace's ".trash" folder: where deleted notes go, and where a note's
// version on disk is kept before our save replaces a file another program
// changed. Entries are named by time, so a user can restore one by hand.
//
//   std::string base = trash_entry_name("/ws/idea.md", std::time(nullptr));  // "20260101-093000_idea.md"
//   auto copy = copy_into_trash("/ws", "/ws/idea.md", std::time(nullptr));   // "/ws/.trash/20260101-093000_idea.md"
#include <ctime>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace bw {

inline constexpr std::string_view TRASH_DIR_NAME = ".trash";

// "{local time %Y%m%d-%H%M%S}_{last component}" ("note.md" when the path has
// none): title_to_file_stem of the part before the extension, then the
// extension as it was (a long name is cut before it).
std::string trash_entry_name(const std::filesystem::path& path, std::time_t when);

// trash_dir/base, else "{stem}(2){ext}" … "{stem}(9999){ext}", else
// "{stem}-{pid}{ext}": the first whose metadata can't be read. The number goes
// before the extension, so the entry is still a note when moved back.
std::filesystem::path free_trash_target(const std::filesystem::path& trash_dir, std::string_view base);

// Copies the file at `path` into workspace/.trash (created when missing)
// under its trash name; the original stays. A symbolic link is copied as a
// link (what it points at is never read); anything but a regular file or a
// link is refused. Returns the copy's path, or the operating system's error
// text.
std::expected<std::filesystem::path, std::string> copy_into_trash(const std::filesystem::path& workspace,
                                                                  const std::filesystem::path& path, std::time_t when);

}  // namespace bw
