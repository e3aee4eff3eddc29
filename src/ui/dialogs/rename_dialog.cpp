/*
 * Lays out the rename form for one frame: typing edits the caller's title in place, and the field
 * or the button row answers through the caller's confirm and cancel flags.
 */
#include "ui/dialogs/rename_dialog.h"

#include "shape/display_text.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/widgets/kit.h"

namespace bw {

void rename_note_body(const Palette& palette, std::string& title, bool& confirm, bool& cancel) {
    fix_content_width(380.0f);
    small_label_str(palette.muted, tr("ファイル名とフロントマターの title を同時に変更します。",
                                      "Changes both the file name and the front-matter title."));
    vspace(6.0f);
    if (dialog_text_field("###bw-rename-title", tr("新しいタイトル", "New title"), title, 360.0f)) confirm = true;
    vspace(10.0f);
    button_row(palette, tr("変更する", "Rename"), "bw-rename", confirm, cancel);
}

}  // namespace bw
