#pragma once
// Moving notes between disk and memory: reading with a size cap, atomic
// saves, naming new files and copying folders.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "storage/note.h"

namespace bw {

inline constexpr uint64_t MAX_NOTE_BYTES = 4194304;        // at most this much of a file is read
inline constexpr std::size_t INITIAL_READ_BUFFER = 1048576;
// Appended to the text of a file longer than MAX_NOTE_BYTES (Japanese only).
inline constexpr std::string_view LARGE_FILE_NOTICE =
    "\n\n> ⚠ ファイルが大きいため BrindleWick では途中まで読み込んでいます。\n";
inline constexpr std::string_view NOTE_EXTENSION = "md";
inline constexpr std::size_t STEM_MAX_CHARS = 80;
// A stem plus "-{pid}-{n}", ".md" and ".tmp{pid}" must stay within the
// 255-byte name limit of the file system.
inline constexpr std::size_t STEM_MAX_BYTES = 200;

// Reads one note. Fails at once for anything that is not a regular file
// (a folder, a FIFO, a device). A file longer than MAX_NOTE_BYTES is read up
// to the limit, gets LARGE_FILE_NOTICE and is marked read_only; so is a file
// whose permission bits deny us writing (file_read_only).
std::expected<Note, std::string> read_note(const std::filesystem::path& root, const std::filesystem::path& path);

// The error a write of a read-only note gets; empty result when writable.
// Every path that writes a note's text back (save, colour, pin, tags, rename)
// checks this first.
std::expected<void, std::string> check_note_writable(const Note& note);

// Saves a new body: stamps `updated` (and `created` when missing), writes the
// file atomically and, on success, updates body, title, lower-cased copies,
// size and modified (= now). Refused for a read-only note, and for a file
// whose permission bits no longer let us write it.
std::expected<void, std::string> write_note(Note& note, std::string_view body);

// Replaces `path` with `bytes` through "{name}.{ext}.tmp{pid}" beside it,
// created exclusively; the new file takes the old file's permission bits.
// When the rename fails the temporary file is removed and the target is left
// as it was. Missing parent folders are created.
std::expected<void, std::string> atomic_write_note(const std::filesystem::path& path, std::string_view bytes);

// Creates a new note file under a free name in `folder` (created if missing);
// returns its path. An empty or blank title becomes "Untitled note"; a missing
// body becomes "# {title}\n\n". Never replaces an existing file.
std::expected<std::filesystem::path, std::string> create_note_file(const std::filesystem::path& folder,
                                                                  std::string_view title,
                                                                  std::optional<std::string_view> body = std::nullopt);

// folder/"{stem}.md", else "{stem}-2.md" … "{stem}-9999.md", else
// "{stem}-{pid}.md" (then "{stem}-{pid}-{n}.md"): the first whose metadata
// cannot be read. `self`, when given, is the note's own current file and
// counts as free (for a rename). Never fails.
std::filesystem::path unique_note_path(const std::filesystem::path& folder, std::string_view title,
                                       const std::optional<std::filesystem::path>& self = std::nullopt);

// Where a note named `name` goes when it is moved into `folder`: the same
// name, byte for byte (a name from another system that is not UTF-8 keeps
// its bytes), else "{stem}-2{ext}" … as for unique_note_path. Never fails.
std::filesystem::path unique_moved_path(const std::filesystem::path& folder, const std::filesystem::path& name);

// A safe file stem for a title: forbidden characters mapped, trimmed, dots
// stripped, "Untitled" when empty, reserved device names prefixed with "_",
// cut to STEM_MAX_CHARS characters and STEM_MAX_BYTES bytes. Never fails.
std::string title_to_file_stem(std::string_view title);

// Copies a folder tree. Symbolic links are recreated as links (never
// followed), special files (FIFOs, sockets, devices) are skipped, and copying
// a folder into itself is refused. The first error stops the copy.
std::expected<void, std::string> copy_dir_recursive(const std::filesystem::path& source,
                                                    const std::filesystem::path& destination);

}  // namespace bw
