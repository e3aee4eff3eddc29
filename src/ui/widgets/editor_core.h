#pragma once
// The note editor without its window: text, wrapped lines, caret and
// selection (character indices), editing operations and undo. The ImGui
// widget maps keys and mouse onto these functions and draws the result.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "ui/widgets/edit_history.h"
#include "ui/widgets/editor_document.h"
#include "ui/widgets/editor_layout.h"

namespace bw {

struct EditorCore {
    EditorDocument doc;
    EditorLayout layout;
    EditHistory history;
    std::size_t anchor = 0;
    std::size_t caret = 0;
    bool at_line_end = false;      // caret shown at the end of a soft-wrapped line
    float preferred_x = -1;        // kept across Up/Down; < 0 when unset
    GlyphAdvance advance;
    bool changed = false;          // set by every edit; the caller clears it
    // What the edits since `changed` was last cleared put in (typed, pasted,
    // brought back by undo), so the caller learns of new characters without
    // comparing whole texts; cleared with `changed`.
    std::string inserted;
};

enum class CaretMotion {
    Left, Right, WordLeft, WordRight, Up, Down, LineStart, LineEnd, DocumentStart, DocumentEnd, PageUp, PageDown
};

void core_init(EditorCore& core, GlyphAdvance advance);
// A different note: new text, empty history, caret at the start.
void core_load(EditorCore& core, std::string_view text);
// New text for the same note (formatting command, reload, applied result):
// recorded as one undoable step covering only what differs.
void core_replace_all(EditorCore& core, std::string_view text);
// Lays out again when the width or the glyph measure changed.
void core_set_width(EditorCore& core, float width, float estimate_advance);

std::size_t core_chars(const EditorCore& core);
void core_set_selection(EditorCore& core, std::size_t anchor, std::size_t caret);
std::pair<std::size_t, std::size_t> core_selection(const EditorCore& core);  // ordered
bool core_has_selection(const EditorCore& core);
std::string core_selected_text(const EditorCore& core);

// Replaces the selection with text (typing, paste); the caret ends after it.
void core_insert(EditorCore& core, std::string_view text, EditKind kind);
void core_delete_selection(EditorCore& core);
void core_backspace(EditorCore& core);  // the selection, else the cluster before the caret
void core_delete(EditorCore& core);     // the selection, else the cluster after the caret
bool core_undo(EditorCore& core);
bool core_redo(EditorCore& core);

// page_lines: visual lines per page (Page Up/Down).
void core_move(EditorCore& core, CaretMotion motion, bool select, std::size_t page_lines = 1);
void core_select_all(EditorCore& core);
void core_select_word(EditorCore& core, std::size_t index);

// Visual position of the caret: global visual line and x.
struct CaretPlace {
    std::size_t line = 0;
    float x = 0;
};
CaretPlace core_caret_place(EditorCore& core);
// Character index at a visual line and x; at_line_end tells whether it is
// the end of a soft-wrapped line.
std::size_t core_index_at(EditorCore& core, std::size_t visual_line, float x, bool* at_line_end);

}  // namespace bw
