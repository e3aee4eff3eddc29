/*
 * Draws the export form each frame and carries out its requests in a second step. The body
 * functions change the App's export_dialog state and print settings directly, but saving,
 * overwriting, closing and leaving for the print dialog are only noted in a DialogChoice, which
 * apply_export_outcome acts on once the window is done. The job and picker optionals in the state
 * tell every part what is under way, and the controls that would clash with them are disabled
 * while they hold a value.
 */
#include "ui/dialogs/export_dialog.h"

#include <algorithm>
#include <string>

#include "app/system_access.h"
#include "fonts/install/font_bank.h"
#include "i18n/unicode.h"
#include "imgui.h"
#include "misc/cpp/imgui_stdlib.h"
#include "print/desktop.h"
#include "print/export/export_dialog.h"
#include "print/export/export_paths.h"
#include "print/export/save_picker.h"
#include "shape/display_text.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/print_dialog.h"
#include "ui/dialogs/print_parts.h"
#include "ui/widgets/kit.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/screen_layout.h"

namespace bw {

namespace {

// Least widths: the path field gives up at least 84 for Browse, and the button itself is at least
// 76 wide. export_path_row raises both when the translated label needs more.
constexpr float BROWSE_ROOM = 84.0f;
constexpr float BROWSE_MIN_WIDTH = 76.0f;

// A click goes through choose_export_format instead of setting the format here, so that the path
// and the shown messages follow the change.
void format_chips(const Palette& palette, ExportDialogState& state) {
    if (choice_chip(palette, "HTML###bw-format-html", state.format == ExportFormat::Html).clicked)
        choose_export_format(state, ExportFormat::Html);
    ImGui::SameLine();
    if (choice_chip(palette, "PDF###bw-format-pdf", state.format == ExportFormat::Pdf).clicked)
        choose_export_format(state, ExportFormat::Pdf);
}

// The grid and the checkbox write straight into app.config.print, the same settings that
// apply_export_outcome hands to start_export. Closing the dialog with Cancel therefore keeps what
// was changed here. All of it is disabled while a job runs.
void export_options(App& app, const Palette& palette, bool running) {
    ImGui::BeginDisabled(running);
    begin_options_table("bw-export-grid");
    options_row_label(palette, tr("形式", "Format"));
    format_chips(palette, app.export_dialog);
    print_options_grid(palette, app.config.print);
    end_options_table();
    vspace(6.0f);
    const std::string header = with_id(tr("タイトルと日時を入れる", "Include the title and date"), "bw-export-header");
    ImGui::Checkbox(header.c_str(), &app.config.print.header);
    ImGui::EndDisabled();
}

// Called for PDF only. Without a browser export_save_enabled keeps Save disabled, so the box
// offers the print dialog as the other way to a PDF.
void pdf_browser_line(const ExportDialogState& state, const Palette& palette, DialogChoice& choice) {
    vspace(6.0f);
    if (state.pdf_browser) {
        small_label(palette, tr_fmt("PDF の作成に使うブラウザ: {browser}", "Browser used for the PDF: {browser}",
                                    {{"browser", *state.pdf_browser}}));
        return;
    }
    FramedBox box(panel_box_style(palette.subtle));
    wrapping_label(tr("PDF の作成には Microsoft Edge・Google Chrome・Chromium のどれかが必要です。"
                      "見つからないときは、印刷ダイアログで「PDF に保存」を選んでください。",
                      "Creating a PDF needs Microsoft Edge, Google Chrome or Chromium. If none is found, choose "
                      "“Save as PDF” in the print dialog."),
                   im_color(palette.text), 11.5f);
    const std::string to_print = with_id(tr("印刷ダイアログで PDF に保存…", "Save as PDF from the print dialog…"),
                                         "bw-export-to-print");
    if (ImGui::Button(to_print.c_str())) choice.to_print = true;
}

// Direction controls and other characters that show as nothing never enter
// the file name: typed or pasted, the file written would show its name
// reversed or hide part of it. The field shows the path that will be written.
// Only what follows the last '/' is filtered: the folder, picked or saved,
// may hold such characters and must be written to as it is named.
int drop_name_invisibles(ImGuiInputTextCallbackData* data) {
    // BufTextLen and CursorPos count bytes, so every offset below is a byte offset into UTF-8
    // text. Searching for '/' by byte is sound because that byte is never part of a longer UTF-8
    // character.
    const std::string_view typed(data->Buf, static_cast<std::size_t>(data->BufTextLen));
    const std::size_t slash = typed.rfind('/');
    // For "/a/b.html" the last slash is at 2 and the name starts at 3. Without a slash the whole
    // text counts as the name.
    const std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view name = typed.substr(name_start);
    std::string kept_name = text::without_name_invisibles(name);
    // Nothing to drop is the usual case: the buffer, cursor and selection are left untouched.
    if (kept_name == name) return 0;
    const auto cursor = static_cast<std::size_t>(std::clamp(data->CursorPos, 0, data->BufTextLen));
    // The cursor moves back by the bytes dropped before it. With the name starting at 3, the
    // cursor at 10 and one 3-byte direction mark among the 7 bytes between, 4 bytes are kept and
    // the cursor lands on 7. A cursor in the folder part stays where it is.
    const std::size_t kept_cursor =
        cursor <= name_start
            ? cursor
            : name_start + text::without_name_invisibles(name.substr(0, cursor - name_start)).size();
    // The name is a view into the buffer being edited, so the kept name and cursor have to be
    // worked out before this call.
    data->DeleteChars(static_cast<int>(name_start), static_cast<int>(name.size()));
    data->InsertChars(static_cast<int>(name_start), kept_name.data(), kept_name.data() + kept_name.size());
    // Set last, because deleting and inserting move the cursor themselves. The selection is
    // collapsed onto it so that it can't span bytes that are gone.
    data->CursorPos = data->SelectionStart = data->SelectionEnd = static_cast<int>(kept_cursor);
    return 0;
}

void export_path_row(App& app, bool running, bool picking, DialogChoice& choice) {
    ExportDialogState& state = app.export_dialog;
    // Looked up once per opening, not every frame: it searches every program folder.
    if (!state.browse_offered) state.browse_offered = save_picker_available(program_folders(app));
    const bool browse = *state.browse_offered;
    const float avail = ImGui::GetContentRegionAvail().x;
    const std::string browse_visible(tr("参照…", "Browse…"));
    // A label 100 wide with a frame padding of 8 gives a button of 116; with an item spacing of 8
    // the field then leaves 124 instead of 84.
    const float browse_width =
        std::max(BROWSE_MIN_WIDTH, ImGui::CalcTextSize(browse_visible.c_str()).x + ImGui::GetStyle().FramePadding.x * 2);
    // The field leaves room for the button, and more when a translation is
    // long: anything wider would widen the window again every frame.
    const float room = std::max(BROWSE_ROOM, browse_width + ImGui::GetStyle().ItemSpacing.x);
    ImGui::BeginDisabled(running || picking);
    ImGui::SetNextItemWidth(browse ? avail - room : avail);
    font_bank(ImGui::GetCurrentContext()).want_text(ImGui::GetFont(), state.path_text);
    if (ImGui::InputTextWithHint("###bw-export-path", "/path/to/note.html", &state.path_text,
                                 ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackEdit,
                                 drop_name_invisibles))
        choice.confirm = true;  // Return: the same request as Save
    // IsItemEdited speaks of the last item, so this has to stay between the field and the Browse
    // button. The question, error and result belong to the path as it was before the edit.
    if (ImGui::IsItemEdited()) {
        state.ask_overwrite = false;
        state.error.reset();
        state.saved_path.reset();
    }
    if (browse) {
        ImGui::SameLine();
        const std::string label = with_id(browse_visible, "bw-export-browse");
        // The state is asked again at the click, so a picker is never started over one that is
        // open or while a job runs.
        if (ImGui::Button(label.c_str(), ImVec2(browse_width, 0)) && !state.job && !state.picker)
            start_save_picker(state, repaint_request(app), program_folders(app));
    }
    ImGui::EndDisabled();
}

// Overwrite only notes the request for apply_export_outcome. Cancel is settled here by clearing
// the flag: the dialog and the typed path stay as they are.
void overwrite_question(ExportDialogState& state, const Palette& palette, DialogChoice& choice) {
    vspace(6.0f);
    FramedBox box(panel_box_style(palette.subtle, palette.warn));
    wrapping_label(tr("このファイルはすでにあります。上書きしますか？", "This file already exists. Overwrite it?"),
                   im_color(palette.text), body_text_size());
    const std::string overwrite = with_id(tr("上書きして保存", "Overwrite"), "bw-export-overwrite");
    if (primary_button(palette.warn, Rgba{255, 255, 255, 255}, overwrite, true).clicked) choice.overwrite = true;
    ImGui::SameLine();
    const float top = ImGui::GetCursorScreenPos().y;
    // SameLine submits no item, so the size read here is still that of the Overwrite button.
    // Reading it after the next button would give the wrong height.
    centre_in_row(top, ImGui::GetItemRectSize().y, ImGui::GetFrameHeight());
    const std::string cancel = with_id(tr("キャンセル", "Cancel"), "bw-export-overwrite-cancel");
    if (ImGui::Button(cancel.c_str())) state.ask_overwrite = false;
}

// Both actions may outlast this frame. The lambda owns copies of the path and the folder list, so
// it needs neither the App nor the dialog state when it runs.
void export_result_buttons(App& app, const std::filesystem::path& saved) {
    const std::string open = with_id(tr("ファイルを開く", "Open file"), "bw-export-open");
    // The opener is watched for a failing exit off the window's thread.
    if (ImGui::Button(open.c_str()))
        status_later(app, [saved, folders = program_folders(app)] { return open_exported_file(saved, folders); });
    ImGui::SameLine();
    const std::string show = with_id(tr("フォルダで表示", "Show in folder"), "bw-export-show");
    // Asking the file manager can take seconds: it runs on its own thread
    // and a failure comes back as a status message.
    if (ImGui::Button(show.c_str())) reveal_exported_file_later(saved, app.printer_action_tx, program_folders(app));
}

// Shows at most one thing: a running job hides an older error or result, and an error comes before
// a saved path. With none of them nothing is drawn.
void export_result(App& app, const Palette& palette, bool running) {
    const ExportDialogState& state = app.export_dialog;
    if (running) {
        busy_line(state.format == ExportFormat::Pdf ? tr("PDF を作成しています…", "Creating the PDF…")
                                                    : tr("保存しています…", "Saving…"),
                  palette.muted);
        keep_turning(app);
    } else if (state.error) {
        wrapping_label(tr_fmt("保存に失敗しました: {e}", "Save failed: {e}", {{"e", *state.error}}),
                       im_color(palette.warn), 11.5f);
    } else if (state.saved_path) {
        const std::filesystem::path saved = *state.saved_path;
        FramedBox box(panel_box_style(palette.accent_soft));
        line_label("✔ " + std::string(tr("保存しました", "Saved")), palette.text, body_text_size());
        // Only the label is decoded, since a file name may hold bytes that aren't valid UTF-8. The
        // buttons below get the path unchanged.
        one_line_label(text::decode_utf8_lossy(saved.string()), palette.muted, 11.0f, box.content_width());
        vspace(6.0f);
        export_result_buttons(app, saved);
    }
}

void export_buttons(const ExportDialogState& state, const Palette& palette, bool note_open, bool path_valid,
                    DialogChoice& choice) {
    const bool running = state.job.has_value();
    const std::string save = with_id(tr("保存する", "Save"), "bw-export-save");
    if (primary_button(palette.accent, palette.on_accent, save, export_save_enabled(state, note_open, path_valid))
            .clicked)
        choice.confirm = true;
    ImGui::SameLine();
    const float top = ImGui::GetCursorScreenPos().y;
    centre_in_row(top, ImGui::GetItemRectSize().y, ImGui::GetFrameHeight());
    // Both labels carry the same id, so the button keeps its identity when a finished save turns
    // Cancel into Close.
    const std::string close = state.saved_path ? with_id(tr("閉じる", "Close"), "bw-export-close")
                                               : with_id(tr("キャンセル", "Cancel"), "bw-export-close");
    ImGui::BeginDisabled(running);
    if (ImGui::Button(close.c_str())) choice.cancel = true;
    ImGui::EndDisabled();
}

}  // namespace

void choose_export_format(ExportDialogState& state, ExportFormat format) {
    if (state.format == format) return;
    state.format = format;
    state.path_text = set_export_extension(state.path_text, format == ExportFormat::Pdf);
    state.ask_overwrite = false;
    state.error.reset();
    state.saved_path.reset();
}

// Keeps only whether the check succeeded and drops the path it returns. The body asks once per
// frame and passes the answer on.
bool export_path_valid(const ExportDialogState& state) {
    return validate_export_path(state.path_text, state.format == ExportFormat::Pdf).has_value();
}

// HTML needs no browser. With a note open, a valid path and neither job nor picker, HTML can be
// saved at once, while PDF also waits for pdf_browser to be set.
bool export_save_enabled(const ExportDialogState& state, bool note_open, bool path_valid) {
    return note_open && path_valid && !state.job && !state.picker &&
           (state.format == ExportFormat::Html || state.pdf_browser.has_value());
}

void export_dialog_body(App& app, const Palette& palette, DialogChoice& choice) {
    ExportDialogState& state = app.export_dialog;
    // These three are read before any widget is drawn. A path edited in this frame changes the
    // warning and the Save button in the next one, and a picker started by Browse disables the
    // field from then on.
    const bool running = state.job.has_value();
    const bool picking = state.picker.has_value();
    const bool path_valid = export_path_valid(state);

    fix_content_width(500.0f);
    note_line(note_for_line(app), palette);
    vspace(6.0f);
    small_label_str(palette.muted, tr("ビューアーの表示を HTML（どのブラウザでも開けるページ）または PDF で保存します。",
                                      "Saves what the viewer shows as HTML (a page any browser opens) or as a PDF."));
    vspace(10.0f);
    export_options(app, palette, running);
    if (state.format == ExportFormat::Pdf) pdf_browser_line(state, palette, choice);
    vspace(10.0f);
    line_label(tr("保存先", "Save to"), palette.text, 12.0f);
    vspace(2.0f);
    export_path_row(app, running, picking, choice);
    // A blank field gets no warning, only a path that was typed and refused.
    if (!text::trim(state.path_text).empty() && !path_valid)
        wrapping_label(tr("保存先を確かめてください（あるフォルダの中の、ファイル名まで入った完全なパス）",
                          "Check the location (a full path to a file in an existing folder)"),
                       im_color(palette.warn), 11.0f);
    if (state.ask_overwrite) overwrite_question(state, palette, choice);
    vspace(8.0f);
    export_result(app, palette, running);
    vspace(12.0f);
    export_buttons(state, palette, app.current_note.has_value(), path_valid, choice);
}

void apply_export_outcome(App& app, const DialogChoice& choice) {
    ExportDialogState& state = app.export_dialog;
    const bool running = state.job.has_value();
    if ((choice.confirm || choice.overwrite) && !running && app.current_note) {
        // The page is made from the text in the editor, with the title and path of the open note.
        const NoteForPage note{app.current_note->title, app.current_note->rel_path, app.editor_text};
        start_export(state, note, app.config.print, choice.overwrite, repaint_request(app), export_setup(app));
    }
    // Returning here keeps a close asked for in the same frame from replacing the Print dialog
    // with none.
    if (choice.to_print) {
        save_settings_from_dialog(app);
        app.dialog = dlg::Print{};
        return;
    }
    if ((choice.cancel || !choice.window_open) && !running) {
        // The format has to reach the settings before they are saved, or the former one would be
        // written.
        app.config.export_format = state.format;
        save_settings_from_dialog(app);
        app.dialog = dlg::None{};
    }
}

}  // namespace bw
