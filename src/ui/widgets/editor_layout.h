#pragma once
// Visual lines of the note editor. Each paragraph is wrapped only when it is
// needed (shown, or holding the caret) and the result is cached until the
// paragraph is edited or the width changes; paragraphs not yet wrapped count
// an estimated number of lines. Line totals are prefix sums, so finding the
// paragraph at a scroll position costs O(log n) however long the note is.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "ui/widgets/editor_document.h"
#include "ui/widgets/prefix_sums.h"
#include "ui/widgets/soft_wrap.h"

namespace bw {

struct ParagraphLines {
    std::uint32_t generation = 0;  // equals the layout's when valid
    std::vector<LineStart> starts; // lines after the first
};

struct EditorLayout {
    float width = 0;
    std::uint32_t generation = 0;
    float estimate_advance = 8;    // average character width for estimates
    std::vector<ParagraphLines> paras;
    PrefixSums lines;              // visual lines per paragraph
    // Work done, counted so tests can check that only what is shown is laid out.
    std::size_t paragraphs_wrapped = 0;
    std::size_t chars_wrapped = 0;
};

// One visual line: paragraph, line number inside it, and its span.
struct VisualLine {
    std::size_t para = 0;
    std::size_t line = 0;
    std::uint32_t start = 0;       // characters, in the paragraph
    std::uint32_t end = 0;
    std::uint32_t start_byte = 0;  // bytes, in the paragraph
    std::uint32_t end_byte = 0;
    bool last = true;              // the paragraph's last line
};

// Drops every cached wrap (width or font changed) and estimates all heights.
void layout_reset(EditorLayout& layout, const EditorDocument& doc, float width, float estimate_advance);
// Follows an edit of the document: the replaced paragraphs lose their wrap.
void layout_apply_change(EditorLayout& layout, const EditorDocument& doc, const DocumentChange& change);
// Wraps the paragraph when its cached lines are stale.
const ParagraphLines& layout_paragraph(EditorLayout& layout, const EditorDocument& doc, std::size_t para,
                                       GlyphAdvance advance);

std::size_t layout_total_lines(const EditorLayout& layout);
std::size_t layout_first_line(const EditorLayout& layout, std::size_t para);
// Paragraph holding a visual line number (by the current, maybe estimated, counts).
std::size_t layout_para_at_line(const EditorLayout& layout, std::size_t visual_line);

// The paragraph must be laid out; line is clamped to its lines.
VisualLine layout_line(const EditorLayout& layout, const EditorDocument& doc, std::size_t para, std::size_t line);
std::size_t layout_line_count(const EditorLayout& layout, std::size_t para);
// Line of a paragraph offset; at a soft break the offset belongs to the next
// line unless at_line_end asks for the end of the line before it.
std::size_t layout_line_of_offset(const EditorLayout& layout, std::size_t para, std::size_t offset, bool at_line_end);

// x of a paragraph offset within its visual line.
float line_x_of(const EditorDocument& doc, const VisualLine& line, std::size_t offset, GlyphAdvance advance);
// The cluster boundary nearest to x; the paragraph offset is returned.
std::size_t line_offset_at_x(const EditorDocument& doc, const VisualLine& line, float x, GlyphAdvance advance);

}  // namespace bw
