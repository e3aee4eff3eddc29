#pragma once
// Wrapped labels that read right to left where their text does, and the room
// tall scripts need between wrapped lines.
//
//   reading_order_label(note.title, false, col, 13.0f, true);  // logical text
//   right_aligned_row(shape_text(line, true), style, {});        // one display line
//   opt.flow.line_gap = std::max(opt.flow.line_gap, tall_script_line_gap(text, style));
#include <string_view>

#include "imgui.h"
#include "theme/text_styles.h"
#include "ui/widgets/rich_text.h"

namespace bw {

// `text` in logical order, unshaped: each paragraph is broken into lines in
// reading order, then each line is shaped and put into display order, so
// the first line holds the start of the text. Right-to-left paragraphs stand
// at the right edge, drawn word by word from there; the others wrap from the
// left as wrapping_label does. `rtl_base`: interface text of a right-to-left
// language (see wrap_display_lines).
void reading_order_label(std::string_view text, bool rtl_base, ImU32 color, float size, bool strong = false,
                         FontFamily family = FontFamily::Proportional);

// One line of display (visual-order) text set from the right edge word by
// word; neighbouring words without right-to-left glyphs stay one
// left-to-right stretch. Should it not fit, it wraps, its left end going
// down (a row without right-to-left glyphs: its right end), and a word wider
// than the row is cut so that its first row holds its start.
void right_aligned_row(std::string_view shown, const FlowStyle& style, const RichTextOptions& base = {});

// The room to leave between wrapped lines of `text` (raw or shaped) when it
// holds a script whose marks stack far above and below its letters (Myanmar,
// Tibetan): at least its glyphs' ink reaching past a line's height, and no
// less than 0.6 of the size, as in the note viewer. 0 for other text.
float tall_script_line_gap(std::string_view text, const FlowStyle& style);

}  // namespace bw
