#include "ui/dialogs/delete_dialog.h"

#include <string>
#include <system_error>

#include "app/note_lifecycle.h"
#include "config/config.h"
#include "i18n/unicode.h"
#include "imgui.h"
#include "platform/file_io.h"
#include "platform/move_file.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
#include "storage/front_matter.h"
#include "storage/note_file.h"
#include "storage/trash.h"
#include "storage/wall_clock.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/widgets/kit.h"
#include "ui/widgets/rich_text.h"

namespace bw {

namespace {

std::filesystem::path resolved_or_as_is(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::path r = std::filesystem::canonical(p, ec);
    return ec ? p : r;
}

void report_delete_error(App& app, const std::string& e) {
    set_status(app, tr_fmt("削除できませんでした: {e}", "Couldn't delete: {e}", {{"e", e}}));
}

// Rename, else copy and remove the original (another file system). A file
// goes through move_file, which never leaves it in both places; a folder is
// copied whole. The error of the first failing step of the copy, not the
// rename's.
std::expected<void, std::string> move_entry(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(from, ec))) {
        if (auto moved = move_file(from, to); !moved) return std::unexpected(os_error(moved.error()));
        return {};
    }
    std::filesystem::rename(from, to, ec);
    if (!ec) return {};
    if (auto copied = copy_dir_recursive(from, to); !copied) return copied;
    std::filesystem::remove_all(from, ec);
    if (ec) return std::unexpected(os_error(ec.value()));
    return {};
}

// The deleted note was open: it goes without being written again.
void close_open_note(App& app) {
    app.current_note.reset();
    app.editor_text.clear();
    ++app.editor_generation;
    app.dirty = false;
    app.selection = {0, 0};
    app.open_note_disk.reset();
    app.note_view_shown = false;
}

}  // namespace

bool path_within(const std::filesystem::path& root, const std::filesystem::path& path) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty() && std::next(r) == root.end()) break;  // a trailing "/" of the root
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

void move_note_to_trash(App& app, const std::filesystem::path& path, std::time_t when) {
    const std::filesystem::path& workspace = app.scanned_workspace;
    if (!path_within(resolved_or_as_is(workspace), resolved_or_as_is(path))) {
        set_status_str(app, tr("ワークスペースの外にあるファイルは削除できません",
                               "Files outside the workspace can't be deleted"));
        return;
    }
    const bool deleting_open_note = app.current_note && app.current_note->path == path;
    // The copy in .trash is what the user restores: it must hold the edits
    // made since the last autosave.
    if (deleting_open_note && !save_before_leaving(app)) return;

    const std::filesystem::path trash = workspace / TRASH_DIR_NAME;
    std::error_code ec;
    std::filesystem::create_directories(trash, ec);
    if (ec) return report_delete_error(app, os_error(ec.value()));
    const std::filesystem::path target = free_trash_target(trash, trash_entry_name(path, when));
    if (auto moved = move_entry(path, target); !moved) return report_delete_error(app, moved.error());

    if (deleting_open_note) close_open_note(app);
    // Nothing may point at the file that is gone: the top bar's "Open in
    // viewer" and the next start would only fail to open it.
    if (app.last_opened_path == path) {
        app.last_opened_path.reset();
        if (app.config.last_open == relative_key(workspace, path)) {
            app.config.last_open.reset();
            (void)save_config(app.config);
        }
    }
    reload_workspace(app);
    set_status_str(app, tr("ゴミ箱（.trash）へ移動しました", "Moved to trash (.trash)"));
}

void move_note_to_trash(App& app, const std::filesystem::path& path) { move_note_to_trash(app, path, wall_clock_now()); }

void delete_note_body(std::string_view title, const std::filesystem::path& path, Rgba muted, Rgba warn, bool& del,
                      bool& cancel) {
    fix_content_width(400.0f);
    // The stored title and path are shaped as a note's text is (Arabic
    // joined, right-to-left words in reading order).
    paragraph_label(without_shaped_glyph_codes(title), ImGui::GetColorU32(ImGuiCol_Text), false, 13.5f);  // strong: the text colour, no bold face
    paragraph_label(text::decode_utf8_lossy(path.string()), im_color(muted), false, 11.0f);
    vspace(8.0f);
    wrapping_label(tr("ワークスペース内の .trash フォルダへ移動します。完全には削除されないので、あとから手動で戻せます。",
                      "The note is moved to the .trash folder in your workspace. It isn't permanently deleted, so "
                      "you can restore it by hand."),
                   ImGui::GetColorU32(ImGuiCol_Text), 12.0f);
    vspace(12.0f);
    const std::string caption = with_id(tr("削除する", "Delete"), "bw-delete");
    if (primary_button(warn, Rgba{255, 255, 255, 255}, caption, true).clicked) del = true;
    ImGui::SameLine();
    const std::string cancel_label = with_id(tr("キャンセル", "Cancel"), "bw-cancel");
    if (ImGui::Button(cancel_label.c_str())) cancel = true;
}

}  // namespace bw
