/*
 * Detects outside edits by comparing the file's current stamp with app.open_note_disk, which must
 * be recorded after each read or write for the comparison to hold.
 */
#include "app/outside_version.h"

#include <sys/stat.h>

#include <chrono>
#include <ctime>

#include "app/note_lifecycle.h"
#include "shape/display_text.h"
#include "storage/trash.h"
#include "storage/wall_clock.h"

namespace bw {

std::optional<DiskStamp> read_disk_stamp(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    // Whole nanoseconds, so 2 s and 5 ns give 2000000005; the size also reveals a change that left
    // the time equal.
    return DiskStamp{std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec, std::uint64_t(st.st_size)};
}

void remember_disk_stamp(App& app) {
    app.open_note_disk = app.current_note ? read_disk_stamp(app.current_note->path) : std::nullopt;
}

bool keep_outside_version(App& app) {
    if (!app.current_note || !app.open_note_disk) return true;
    const std::filesystem::path& path = app.current_note->path;
    const std::optional<DiskStamp> now = read_disk_stamp(path);
    // A file that is gone has no other version to keep; an unchanged one is ours.
    if (!now || *now == *app.open_note_disk) return true;
    auto copy = copy_into_trash(app.scanned_workspace, path, wall_clock_now());
    if (!copy) {
        report_save_failure(app, copy.error());
        return false;
    }
    // If the write that follows fails, the retry finds equal stamps and makes no second copy; a
    // further outside change differs again and is copied too.
    app.open_note_disk = now;  // kept once; our save replaces it next
    set_status(app, tr_fmt("ほかのプログラムが変更した版を .trash に残しました: {name}",
                           "Kept the version another program saved in .trash: {name}",
                           {{"name", copy->filename().string()}}));
    return true;
}

}  // namespace bw
