#pragma once
// The note editor widget: a soft-wrapping multi-line text field drawn with
// Dear ImGui. Only the visible lines are laid out and drawn, so a note of
// several megabytes scrolls and types at the speed of a short one.
//
//   TextEditorState editor;                    // one per editor, kept across frames
//   text_editor_load(editor, note_text);       // a note opened: clears undo
//   TextEditorOptions opts;  opts.font = mono; opts.font_size = 14;
//   TextEditorResult r = text_editor("##bw-editor", editor, {w, h}, opts);
//   if (r.changed) { text = text_editor_text(editor); dirty = true; }
//   if (r.command == EditorKeyCommand::Enter) queue Newline ...
//
// The widget owns its text. Changes made from outside while it is active go
// through text_editor_replace (kept in the undo history; nothing typed is
// lost) and text_editor_set_selection. Enter, Tab and Shift+Tab are reported,
// never acted on; Escape never changes the text. While it has the keyboard
// the rest of the window still takes the pointer, and a click elsewhere ends
// the editing.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "imgui.h"
#include "ui/widgets/editor_core.h"

namespace bw {

struct TextEditorColors {
    ImU32 text = 0;         // 0: the style's text colour
    ImU32 placeholder = 0;  // 0: the style's disabled-text colour
    ImU32 selection = 0;    // 0: the style's text-selection colour
    ImU32 caret = 0;        // 0: the text colour
};

// The line spacing for text with stacked marks (Myanmar, Tibetan).
inline constexpr float STACKED_MARKS_LINE_SPACING = 1.9f;

struct TextEditorOptions {
    ImFont* font = nullptr;     // null: the current font
    float font_size = 0;        // 0: the font's own size (or the current size)
    TextEditorColors colors;
    std::string_view placeholder;  // drawn while the text is empty
    bool read_only = false;     // caret, selection and copy only
    ImVec2 padding{4, 4};       // between the field's edge and the text
    float line_spacing = 1.3f;  // line height as a multiple of the font size
};

enum class EditorKeyCommand { None, Enter, Tab, ShiftTab };

struct TextEditorResult {
    bool changed = false;     // the user changed the text this frame
    // What this frame's edits put in (valid until the widget is drawn or
    // loaded again): the only characters that can be new to the font atlas.
    std::string_view inserted;
    bool active = false;      // the field has keyboard focus
    EditorKeyCommand command = EditorKeyCommand::None;  // pressed this frame, not acted on
    std::pair<std::size_t, std::size_t> selection;     // ordered character indices
};

// Measuring context of the current font; internal to the widget.
struct EditorFontMeasure {
    ImFont* font = nullptr;
    float scale = 1;
    float control_advance = 0;  // control characters are drawn as the fallback glyph
    float base_size = 0;        // the font's own size and glyph count when measured:
    int glyphs = 0;             // an atlas rebuilt with more glyphs changes advances
};

struct TextEditorState {
    EditorCore core;
    EditorFontMeasure measure;
    float layout_font_size = 0;
    float layout_line_h = 0;
    bool focus_requested = false;
    bool scroll_to_caret = false;
    bool dragging = false;
    bool initialized = false;
    bool was_active = false;      // had the keyboard last frame
    bool scrollbar_held = false;  // its scroll bar took the keyboard; give it back on release
};

// A different note (or the first): the text, an empty undo history, the
// caret at the start and the view at the top.
void text_editor_load(TextEditorState& state, std::string_view text);
// New text for the same note while it may be active (formatting commands,
// applied assistant results, reload, ticked tasks). Undoable; the selection
// is kept where it still fits. Not reported as a user change.
void text_editor_replace(TextEditorState& state, std::string_view text);
// Sets the selection (character indices; anchor may be after caret) and
// scrolls it into view.
void text_editor_set_selection(TextEditorState& state, std::size_t anchor, std::size_t caret);
// Gives the field keyboard focus the next time it is drawn.
void text_editor_focus(TextEditorState& state);

// The whole text in one string: joined once after each change, so callers on
// a keystroke's path use the size and counts below instead.
const std::string& text_editor_text(const TextEditorState& state);
std::size_t text_editor_bytes(const TextEditorState& state);
// Counts of the whole text, kept up to date by each edit.
const TextCounts& text_editor_counts(const TextEditorState& state);
bool text_editor_ends_with_line_feed(const TextEditorState& state);
std::pair<std::size_t, std::size_t> text_editor_selection(const TextEditorState& state);  // ordered
std::size_t text_editor_caret(const TextEditorState& state);

// What changed since the last call (one reader: the viewer's parse), and
// the bytes [from, from + count) of the text now, for that reader to copy
// only what changed.
DocumentEdits text_editor_take_edits(TextEditorState& state);
std::string text_editor_byte_slice(const TextEditorState& state, std::size_t from, std::size_t count);

// Draws the field at the cursor, size.x/size.y <= 0 meaning the available
// width/height, and handles this frame's input when it has focus.
TextEditorResult text_editor(const char* str_id, TextEditorState& state, ImVec2 size,
                             const TextEditorOptions& options = {});

}  // namespace bw
