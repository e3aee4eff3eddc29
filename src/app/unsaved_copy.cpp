/*
 * Writes the open note with its unsaved text to a new file, trying two folders in turn.
 * keep_unsaved_copy builds the bytes and the name once, then gives them to write_new_file for the
 * trash folder and, after any error there, for the settings folder. A path is returned only once
 * the bytes are written and synced.
 */
#include "app/unsaved_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>

#include "config/config.h"
#include "platform/file_io.h"
#include "storage/front_matter.h"
#include "storage/trash.h"
#include "storage/wall_clock.h"

namespace bw {

namespace {

// Creates `folder`/`name` (or "name(2)" … when taken) and writes `bytes`.
std::expected<std::filesystem::path, std::string> write_new_file(const std::filesystem::path& folder,
                                                                 const std::string& name, std::string_view bytes) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return std::unexpected(os_error(ec.value()));
    for (int i = 1; i <= 9999; ++i) {
        // The number follows the whole name: when "x.md" is taken, "x.md(2)" is tried next, then
        // "x.md(3)".
        const std::filesystem::path path = folder / (i == 1 ? name : name + "(" + std::to_string(i) + ")");
        // Owner-only: the copy may sit beside the settings, outside the workspace.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            // O_EXCL tests and creates in one step, so a file that appears meanwhile also counts
            // as taken. Other errors end the search at once.
            if (errno == EEXIST) continue;
            return std::unexpected(os_error(errno));
        }
        auto written = write_all(fd, bytes);
        const bool synced = written && ::fsync(fd) == 0;
        // Taken before close and unlink, which may overwrite errno.
        const int err = written ? errno : written.error();
        ::close(fd);
        if (!synced) {
            ::unlink(path.c_str());
            return std::unexpected(os_error(err));
        }
        return path;
    }
    return std::unexpected(os_error(EEXIST));
}

}  // namespace

std::expected<std::filesystem::path, std::string> keep_unsaved_copy(const App& app) {
    if (!app.current_note) return std::unexpected(std::string("no open note"));
    const std::string bytes = serialize_note(app.current_note->front_matter, app.editor_text);
    const std::string name = trash_entry_name(app.current_note->path, wall_clock_now());
    auto in_trash = write_new_file(app.scanned_workspace / TRASH_DIR_NAME, name, bytes);
    if (in_trash) return in_trash;
    // If this fails too, the caller gets this error and the trash folder's is dropped.
    return write_new_file(config_file_path().parent_path(), name, bytes);
}

}  // namespace bw
