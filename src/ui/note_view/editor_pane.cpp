#include <algorithm>
#include <cstring>
#include <string_view>

#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "shape/display_text.h"
#include "ui/note_view/note_view_state.h"
#include "ui/note_view/panes.h"
#include "ui/widgets/rich_text.h"

namespace bw {

namespace {

constexpr float MARGIN_LEFT = 16, MARGIN_RIGHT = 12, MARGIN_TOP = 4, MARGIN_BOTTOM = 40;
constexpr int MIN_ROWS = 24;

std::optional<act::FormatText> command_for_key(EditorKeyCommand key) {
    switch (key) {
    case EditorKeyCommand::Enter: return act::FormatText{EditorCommand::Newline, 0};
    case EditorKeyCommand::Tab: return act::FormatText{EditorCommand::Indent, 0};
    case EditorKeyCommand::ShiftTab: return act::FormatText{EditorCommand::Outdent, 0};
    case EditorKeyCommand::None: break;
    }
    return std::nullopt;
}

}  // namespace

void editor_pane(App& app, float width) {
    if (!app.current_note) return;
    NoteViewState& s = note_view_state(app);
    sync_editor(app, s);
    const bool read_only = app.current_note->read_only;

    // A command's new selection and focus requests; held back while a dialog
    // is open, or a shortcut pressed in a dialog field would pull the
    // keyboard to the editor behind it.
    if (!dialog_open(app.dialog)) {
        if (app.pending_selection) {
            const auto [start, end] = *app.pending_selection;
            app.pending_selection.reset();
            text_editor_set_selection(s.editor, start, end);
            text_editor_focus(s.editor);
        }
        if (app.focus_editor) {
            app.focus_editor = false;
            text_editor_focus(s.editor);
        }
    }

    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(MARGIN_LEFT, MARGIN_TOP));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));
    ImGui::BeginChild("###bw-editor-pane", ImVec2(width, 0), ImGuiChildFlags_AlwaysUseWindowPadding,
                      ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();

    if (app.current_note->invalid_utf8) {
        wrapping_label(tr("読み取り専用: このファイルは UTF-8 として正しくありません。保存すると � で表示された部分の元のバイトが失われます",
                          "Read-only: this file is not valid UTF-8. Saving would replace the bytes shown as � for good"),
                       im_color(app.palette.warn), 12.5f);
        const std::string convert = std::string(tr("UTF-8 に変換して保存", "Convert to UTF-8 and save")) + "###bw-convert-utf8";
        if (ImGui::Button(convert.c_str()))
            app.actions.push_back(act::Save{.convert_to_utf8 = true});
    } else if (app.current_note->file_read_only) {
        wrapping_label(tr("読み取り専用: このファイルは読み取り専用に設定されているため、ここでは保存できません",
                          "Read-only: this file is set to read-only, so it can't be saved from here"),
                       im_color(app.palette.warn), 12.5f);
    } else if (read_only) {
        wrapping_label(tr("読み取り専用: このノートは大きすぎるため、ここでは保存できません",
                          "Read-only: this note is too large to be saved from here"),
                       im_color(app.palette.warn), 12.5f);
    }

    TextEditorOptions opts;
    const FontRef mono = font_bank(ImGui::GetCurrentContext()).font_for(FontFamily::Monospace, app.config.editor_font_size);
    opts.font = mono.font;
    // The atlas holds only the characters asked for: ask for the note's
    // (again only after the text changed).
    if (mono.font && s.glyphs_revision != s.text_revision) {
        font_bank(ImGui::GetCurrentContext()).want_text(FontFamily::Monospace, app.editor_text);
        s.glyphs_revision = s.text_revision;
    }
    opts.font_size = mono.font ? mono.size : app.config.editor_font_size;
    opts.placeholder = tr("ここに Markdown を書きます。上のツールバーやショートカットで記法を挿入できます。",
                          "Write Markdown here. Use the toolbar or shortcuts to insert formatting.");
    opts.read_only = read_only;
    opts.colors.text = im_color(app.palette.text);
    opts.colors.placeholder = im_color(app.palette.muted);
    opts.colors.selection = im_color(app.palette.selection);
    opts.colors.caret = im_color(app.palette.text);

    // Stacked marks need taller lines; every line of the note gets them, so
    // the caret, selection and clicks keep one line height.
    if (s.marks_revision != s.text_revision) {
        s.stacked_marks = has_stacked_marks(app.editor_text);
        s.marks_revision = s.text_revision;
    }
    if (s.stacked_marks) opts.line_spacing = STACKED_MARKS_LINE_SPACING;

    const float line_h = app.config.editor_font_size * opts.line_spacing;
    const float avail_h = ImGui::GetContentRegionAvail().y - MARGIN_BOTTOM;
    const ImVec2 size(std::max(40.0f, width - MARGIN_LEFT - MARGIN_RIGHT - 4.0f),
                      std::max(avail_h, MIN_ROWS * line_h + opts.padding.y * 2));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
    const TextEditorResult r = text_editor(app.editor_id.c_str(), s.editor, size, opts);
    ImGui::PopStyleColor();

    if (r.changed) {
        // Only the characters just typed can be new to the atlas; scanning
        // the whole of a long note at every keystroke would cost a frame.
        // Likewise for the stacked marks that make lines taller.
        if (mono.font) font_bank(ImGui::GetCurrentContext()).want_text(FontFamily::Monospace, r.inserted);
        const bool typed_marks = has_stacked_marks(r.inserted);
        // The app reads the widget's text from now on: a keystroke copies
        // nothing, and a save or a parse joins the text only when it runs.
        if (!app.editor_text.following()) {
            const TextEditorState* editor = &s.editor;  // NoteViewState lives as long as the App
            app.editor_text.follow({.text = [editor]() -> const std::string& { return text_editor_text(*editor); },
                                    .bytes = [editor] { return text_editor_bytes(*editor); }});
        }
        app.dirty = true;
        app.last_edit = app.now();
        ++s.text_revision;
        if (mono.font && s.glyphs_revision + 1 == s.text_revision) s.glyphs_revision = s.text_revision;
        if (s.marks_revision + 1 == s.text_revision) {
            s.stacked_marks = s.stacked_marks || typed_marks;
            s.marks_revision = s.text_revision;
        }
    }
    app.selection = r.selection;
    if (!read_only)
        if (auto cmd = command_for_key(r.command)) app.actions.push_back(*cmd);

    ImGui::EndChild();
}

}  // namespace bw
