/*
 * Turns paragraphs into visual lines, wrapping a paragraph when layout_paragraph asks for it and
 * marking the result with the layout's generation number. A paragraph with another generation is
 * stale and enters the line sums as an estimate when they are computed. layout_reset makes all
 * wraps stale at once, and layout_apply_change carries over the DocumentChange of an edit.
 * layout_line and layout_line_of_offset read the stored line starts directly, so layout_paragraph
 * must have run for that paragraph first.
 */
#include "ui/widgets/editor_layout.h"

#include <algorithm>
#include <cmath>

#include "i18n/unicode.h"
#include "ui/widgets/text_units.h"

namespace bw {

namespace {

// Rounds up and gives at least one line, as an empty paragraph still takes up a line: 100
// characters at 8 wide in a width of 300 make 2.67, so 3 lines.
std::int64_t estimate_lines(const EditorLayout& layout, std::uint32_t chars) {
    if (layout.width <= 0 || chars == 0) return 1;
    double lines = std::ceil(static_cast<double>(chars) * layout.estimate_advance / layout.width);
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(lines));
}

std::int64_t lines_of(const EditorLayout& layout, const EditorDocument& doc, std::size_t p) {
    const ParagraphLines& pl = layout.paras[p];
    if (pl.generation == layout.generation) return static_cast<std::int64_t>(pl.starts.size() + 1);
    return estimate_lines(layout, doc.para_chars[p]);
}

}  // namespace

void layout_reset(EditorLayout& layout, const EditorDocument& doc, float width, float estimate_advance) {
    layout.width = width;
    layout.estimate_advance = estimate_advance > 0 ? estimate_advance : 8;
    ++layout.generation;
    if (layout.generation == 0) ++layout.generation;  // 0 marks "never laid out"
    layout.paras.assign(document_paragraphs(doc), ParagraphLines{});
    // Comes after the new entries are in place, because lines_of reads them; their generation 0
    // differs from the layout's, so each paragraph is estimated.
    prefix_sums_assign(layout.lines, layout.paras.size(), [&](std::size_t p) { return lines_of(layout, doc, p); });
}

// The document must already hold the edit, since the new estimates read its paragraph sizes by
// their new indices. Changes have to be applied one by one in the order they were made, or the
// indices no longer match.
void layout_apply_change(EditorLayout& layout, const EditorDocument& doc, const DocumentChange& change) {
    if (change.removed == change.inserted) {
        for (std::size_t i = 0; i < change.inserted; ++i) {
            std::size_t p = change.first + i;
            layout.paras[p].generation = 0;
            prefix_sums_set(layout.lines, p, lines_of(layout, doc, p));
        }
        return;
    }
    auto first = layout.paras.begin() + static_cast<std::ptrdiff_t>(change.first);
    layout.paras.erase(first, first + static_cast<std::ptrdiff_t>(change.removed));
    layout.paras.insert(layout.paras.begin() + static_cast<std::ptrdiff_t>(change.first), change.inserted,
                        ParagraphLines{});
    // Unchanged paragraphs keep their line counts; only the sums are rebuilt.
    std::vector<std::int64_t> old = std::move(layout.lines.values);
    prefix_sums_assign(layout.lines, layout.paras.size(), [&](std::size_t p) -> std::int64_t {
        if (p < change.first) return old[p];
        // Maps a paragraph after the edit back to its old index: with first 2, removed 1 and
        // inserted 3, new paragraph 5 was paragraph 3.
        if (p >= change.first + change.inserted) return old[p - change.inserted + change.removed];
        return lines_of(layout, doc, p);
    });
}

// The reference points into layout.paras, so it must not be kept across layout_reset or a change
// in the number of paragraphs.
const ParagraphLines& layout_paragraph(EditorLayout& layout, const EditorDocument& doc, std::size_t para,
                                       GlyphAdvance advance) {
    ParagraphLines& pl = layout.paras[para];
    if (pl.generation != layout.generation) {
        pl.starts.clear();
        std::string_view text = paragraph_text(doc, para);
        soft_wrap(text, layout.width, advance, pl.starts);
        pl.generation = layout.generation;
        ++layout.paragraphs_wrapped;
        layout.chars_wrapped += doc.para_chars[para];
        // The real count replaces the estimate, which can move the first line of later paragraphs;
        // line numbers taken before this call may be out of date.
        prefix_sums_set(layout.lines, para, static_cast<std::int64_t>(pl.starts.size() + 1));
    }
    return pl;
}

std::size_t layout_total_lines(const EditorLayout& layout) {
    return static_cast<std::size_t>(prefix_sums_total(layout.lines));
}

std::size_t layout_first_line(const EditorLayout& layout, std::size_t para) {
    return static_cast<std::size_t>(prefix_sums_before(layout.lines, para));
}

std::size_t layout_para_at_line(const EditorLayout& layout, std::size_t visual_line) {
    return prefix_sums_find(layout.lines, static_cast<std::int64_t>(visual_line));
}

std::size_t layout_line_count(const EditorLayout& layout, std::size_t para) {
    // Works for a paragraph that is not wrapped as well, but the number is then an estimate.
    return static_cast<std::size_t>(layout.lines.values[para]);
}

VisualLine layout_line(const EditorLayout& layout, const EditorDocument& doc, std::size_t para, std::size_t line) {
    const ParagraphLines& pl = layout.paras[para];
    line = std::min(line, pl.starts.size());
    VisualLine v;
    v.para = para;
    v.line = line;
    if (line > 0) {
        v.start = pl.starts[line - 1].chr;
        v.start_byte = pl.starts[line - 1].byte;
    }
    v.last = line == pl.starts.size();
    if (v.last) {
        v.end = doc.para_chars[para];
        v.end_byte = doc.para_bytes[para];
    } else {
        v.end = pl.starts[line].chr;
        v.end_byte = pl.starts[line].byte;
    }
    return v;
}

std::size_t layout_line_of_offset(const EditorLayout& layout, std::size_t para, std::size_t offset, bool at_line_end) {
    const std::vector<LineStart>& starts = layout.paras[para].starts;
    // Number of line starts at or before offset.
    auto it = std::upper_bound(starts.begin(), starts.end(), offset,
                               [](std::size_t v, const LineStart& s) { return v < s.chr; });
    std::size_t line = static_cast<std::size_t>(it - starts.begin());
    if (at_line_end && line > 0 && starts[line - 1].chr == offset) --line;
    return line;
}

float line_x_of(const EditorDocument& doc, const VisualLine& line, std::size_t offset, GlyphAdvance advance) {
    std::string_view text = paragraph_text(doc, line.para).substr(line.start_byte, line.end_byte - line.start_byte);
    float x = 0;
    std::size_t pos = 0;
    // An offset before the line gives 0 and one past its end gives the line's full width.
    for (std::size_t i = line.start; i < offset && pos < text.size(); ++i) x += advance(text::decode_next(text, pos));
    return x;
}

std::size_t line_offset_at_x(const EditorDocument& doc, const VisualLine& line, float x, GlyphAdvance advance) {
    std::string_view text = paragraph_text(doc, line.para).substr(line.start_byte, line.end_byte - line.start_byte);
    std::u32string chars = text::to_u32(text);
    // A soft-wrapped line's end is the next line's start; its trailing space
    // is the last place a click can reach on this line.
    std::size_t limit = chars.size();
    float cx = 0;
    std::size_t i = 0;
    while (i < limit) {
        std::size_t next = next_cluster_boundary(chars, i);
        float w = 0;
        for (std::size_t k = i; k < next; ++k) w += advance(chars[k]);
        // The middle of a cluster decides the side: with clusters 10 wide, x = 14 is past 5 but
        // short of 15, so the result is one cluster in. An x left of the line gives its start.
        if (x < cx + w * 0.5f) return line.start + i;
        cx += w;
        i = next;
    }
    // On a soft-wrapped line this offset is also the start of the next one, so at_line_end is
    // needed to place it on this line again.
    return line.start + limit;
}

}  // namespace bw
