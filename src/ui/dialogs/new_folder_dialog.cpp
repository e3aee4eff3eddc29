/*
 * Turns a typed name into a new folder on disk and draws the dialog that asks for it. Enter or the
 * Create button raises a flag for the caller; the creation then derives a stem from the name,
 * picks a numbered path and makes it. Picking and making are separate steps, so another program
 * can take the path in between, and the making step then reports an error instead of a success.
 */
#include "ui/dialogs/new_folder_dialog.h"

#include <cerrno>
#include <system_error>

#include "app/note_lifecycle.h"
#include "i18n/unicode.h"
#include "imgui.h"
#include "misc/cpp/imgui_stdlib.h"
#include "platform/file_io.h"
#include "shape/display_text.h"
#include "storage/note_file.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/widgets/kit.h"

namespace bw {

namespace {

// Any kind of entry; one whose metadata can't be read counts as absent.
bool entry_exists(const std::filesystem::path& p) {
    // symlink_status looks at a link itself and not at its target, so a dangling link still
    // occupies its name.
    std::error_code ec;
    (void)std::filesystem::symlink_status(p, ec);
    return !ec;
}

// Makes the missing parents, then the folder itself with a call that fails
// when it exists already: create_directories alone would call an existing
// folder a success.
std::error_code make_new_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    // A bare relative name has an empty parent path, so there is nothing to create before it.
    if (folder.has_parent_path()) {
        std::filesystem::create_directories(folder.parent_path(), ec);
        if (ec) return ec;
    }
    if (!std::filesystem::create_directory(folder, ec) && !ec) ec = std::make_error_code(std::errc::file_exists);
    return ec;
}

}  // namespace

std::filesystem::path new_folder_candidate(const std::filesystem::path& parent, std::string_view name) {
    const std::string stem = title_to_file_stem(name);
    std::filesystem::path candidate = parent / stem;
    // n is the number the next candidate gets, while the test looks at the current one. With a
    // stem "Plans" and both "Plans" and "Plans-2" on disk, n = 2 gives "Plans-2", n = 3 gives
    // "Plans-3", and that one is returned.
    for (int n = 2; entry_exists(candidate) && n <= LAST_FOLDER_NUMBER; ++n)
        candidate = parent / (stem + "-" + std::to_string(n));
    return candidate;
}

void create_folder_from_dialog(App& app, const std::filesystem::path& parent, const std::string& name) {
    if (text::trim(name).empty()) {
        set_status_str(app, tr("フォルダ名を入力してください", "Enter a folder name"));
        app.dialog = dlg::NewFolder{parent, name};
        return;
    }
    const std::filesystem::path folder = new_folder_candidate(parent, name);
    if (std::error_code ec = make_new_folder(folder)) {
        set_status(app, tr_fmt("作成できませんでした: {e}", "Couldn't create: {e}", {{"e", os_error(ec.value())}}));
    } else {
        reload_workspace(app);
        set_status_str(app, tr("フォルダを作成しました", "Folder created"));
    }
    // Stays after the last use of parent and name, since a caller could pass references into the
    // dialog record replaced here.
    app.dialog = dlg::None{};
}

void new_folder_body(const Palette& palette, const std::filesystem::path& parent, std::string& name, bool& create,
                     bool& cancel) {
    fix_content_width(380.0f);
    small_label(palette, tr_fmt("作成先: {path}", "Location: {path}",
                                {{"path", text::decode_utf8_lossy(parent.string())}}));
    vspace(6.0f);
    if (dialog_text_field("###bw-new-folder-name", tr("フォルダ名", "Folder name"), name, 360.0f)) create = true;
    vspace(10.0f);
    button_row(palette, tr("作成", "Create"), "bw-create", create, cancel);
}

}  // namespace bw
