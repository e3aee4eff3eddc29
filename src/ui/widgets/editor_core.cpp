/*
 * Holds the editor's behaviour apart from drawing: text changes, caret motion, selection and the
 * mapping between character indices and visual lines. User edits go through edit, which records a
 * history step, and then apply, which changes the document and its layout together; undo and redo
 * call apply directly so that they record nothing. Caret and anchor are character indices, while
 * history steps use byte offsets. Two more pieces of caret state matter: at_line_end picks the
 * side of a soft wrap, and preferred_x, negative when unset, keeps the column during vertical
 * moves.
 */
#include "ui/widgets/editor_core.h"

#include <algorithm>

#include "i18n/unicode.h"
#include "ui/widgets/text_units.h"

namespace bw {

namespace {

std::u32string paragraph_chars(const EditorCore& core, std::size_t para) {
    return text::to_u32(paragraph_text(core.doc, para));
}

// Characters of a paragraph the caret can stand between: a CRLF line end is
// one unit, so the CR before a line feed is left out. A caret between CR and
// LF would split the line end on the next keystroke and leave a stray CR.
std::size_t content_chars(const EditorDocument& doc, std::size_t para) {
    // In "ab\r\ncd" the first paragraph counts 3 characters, but the result is 2. A CR at the end
    // of the last paragraph has no line feed after it and still counts.
    std::size_t n = doc.para_chars[para];
    if (n > 0 && para + 1 < doc.para_chars.size() && paragraph_text(doc, para).back() == '\r') --n;
    return n;
}

// The paragraph's characters up to its line end.
std::u32string content_of(const EditorCore& core, std::size_t para) {
    std::u32string chars = paragraph_chars(core, para);
    chars.resize(std::min(chars.size(), content_chars(core.doc, para)));
    return chars;
}

// Moves an index that falls between a CR and its LF to before the CR.
std::size_t snap_to_content(const EditorDocument& doc, std::size_t index) {
    // With "ab\r\ncd", index 3 lies between CR and LF: offset 3 exceeds the content length 2, so
    // the result is 2. Other indices come back unchanged.
    TextPos pos = document_locate(doc, index);
    std::size_t content = content_chars(doc, pos.para);
    return pos.offset > content ? index - (pos.offset - content) : index;
}

// Offset on a visual line, kept before the CR of a CRLF line end.
std::size_t clamp_to_content(const EditorDocument& doc, const VisualLine& vl, std::size_t offset) {
    // Only the last visual line of a paragraph reaches its line end, so wrapped lines above it
    // need no limit.
    return vl.last ? std::min(offset, content_chars(doc, vl.para)) : offset;
}

// Replaces bytes [from, to): undo and redo address their text by bytes.
void apply(EditorCore& core, std::size_t from, std::size_t to, std::string_view text) {
    // The document changes first, since the layout update reads the new text together with the
    // description of the change.
    DocumentChange change = document_replace_bytes(core.doc, from, to, text);
    layout_apply_change(core.layout, core.doc, change);
    // While changed stays set, inserted gathers the text of successive calls; the first call after
    // it was cleared starts afresh. Undo and redo pass here too, so text they put back is gathered
    // as well.
    if (!core.changed) core.inserted.clear();
    core.inserted.append(text);
    core.changed = true;
}

// Replaces [from, to) and records the step; the caret ends at caret_after.
void edit(EditorCore& core, std::size_t from, std::size_t to, std::string_view text, EditKind kind) {
    if (to < from) std::swap(from, to);
    std::size_t n = core_chars(core);
    from = std::min(from, n);
    to = std::min(to, n);
    if (from == to && text.empty()) return;
    EditStep step;
    step.kind = kind;
    // Byte offsets and the removed text must be taken before apply, as they refer to the old text.
    step.at = document_byte_of(core.doc, from);
    const std::size_t to_byte = document_byte_of(core.doc, to);
    step.removed = document_byte_slice(core.doc, step.at, to_byte - step.at);
    step.inserted.assign(text);
    step.before = {core.anchor, core.caret};
    apply(core, step.at, to_byte, text);
    // The inserted text is counted on its own, but its bytes may join with neighbours into fewer
    // characters, hence the limit. The snap covers text that ends in CR right before a line feed:
    // "x\r" put in at 0 gives 2, which becomes 1.
    std::size_t after = snap_to_content(core.doc, std::min(from + count_chars(text), core_chars(core)));
    core.anchor = core.caret = after;
    core.at_line_end = false;
    core.preferred_x = -1;
    step.after = {after, after};
    // Recorded last, when both caret ranges are known. The history may merge the step into the
    // previous one.
    history_record(core.history, std::move(step));
}

struct LinePos {
    std::size_t para;
    std::size_t line;
};

// An offset at a soft wrap belongs to both the end of one visual line and the start of the next;
// at_line_end decides which is meant. The paragraph is laid out before its lines are looked up, an
// order the other helpers keep too.
LinePos caret_line(EditorCore& core) {
    TextPos pos = document_locate(core.doc, core.caret);
    layout_paragraph(core.layout, core.doc, pos.para, core.advance);
    return {pos.para, layout_line_of_offset(core.layout, pos.para, pos.offset, core.at_line_end)};
}

float caret_x(EditorCore& core, LinePos lp) {
    TextPos pos = document_locate(core.doc, core.caret);
    VisualLine vl = layout_line(core.layout, core.doc, lp.para, lp.line);
    return line_x_of(core.doc, vl, pos.offset, core.advance);
}

// Moves the caret alone: the anchor and preferred_x are left to the caller, so a selection can be
// extended and the wanted column survives.
void place_at(EditorCore& core, LinePos lp, float x) {
    layout_paragraph(core.layout, core.doc, lp.para, core.advance);
    VisualLine vl = layout_line(core.layout, core.doc, lp.para, lp.line);
    std::size_t off = clamp_to_content(core.doc, vl, line_offset_at_x(core.doc, vl, x, core.advance));
    core.caret = paragraph_char_start(core.doc, lp.para) + off;
    // A caret at the end of a wrapped line would otherwise show at the start of the next line.
    core.at_line_end = !vl.last && off == vl.end;
}

bool line_up(EditorCore& core, LinePos& lp) {
    if (lp.line > 0) {
        --lp.line;
        return true;
    }
    if (lp.para == 0) return false;
    --lp.para;
    const ParagraphLines& pl = layout_paragraph(core.layout, core.doc, lp.para, core.advance);
    lp.line = pl.starts.size();
    return true;
}

// Mirror of line_up. On false lp is unchanged, so the caller can still use the last line it
// reached.
bool line_down(EditorCore& core, LinePos& lp) {
    const ParagraphLines& pl = layout_paragraph(core.layout, core.doc, lp.para, core.advance);
    if (lp.line < pl.starts.size()) {
        ++lp.line;
        return true;
    }
    if (lp.para + 1 >= document_paragraphs(core.doc)) return false;
    ++lp.para;
    lp.line = 0;
    return true;
}

}  // namespace

void core_init(EditorCore& core, GlyphAdvance advance) {
    core.advance = advance;
    core_load(core, {});
}

void core_load(EditorCore& core, std::string_view text) {
    document_assign(core.doc, text);
    // Passes the layout's own width and estimate back in, so loading a text keeps the current
    // wrapping settings.
    layout_reset(core.layout, core.doc, core.layout.width, core.layout.estimate_advance);
    // Old steps hold byte offsets into the previous text and would corrupt the new one.
    history_clear(core.history);
    core.anchor = core.caret = 0;
    core.at_line_end = false;
    core.preferred_x = -1;
}

// Replaces only the part that differs, so that the undo step stays small and the selection can be
// kept. The common start and end are compared as bytes, then the range is widened to whole
// characters.
void core_replace_all(EditorCore& core, std::string_view text) {
    const std::string& old = document_text(core.doc);
    std::size_t limit = std::min(old.size(), text.size());
    std::size_t prefix = 0;
    while (prefix < limit && old[prefix] == text[prefix]) ++prefix;
    // The bound limit - prefix keeps both matches from overlapping: "aa" to "aaa" has prefix 2 and
    // suffix 0, so one "a" is inserted at 2.
    std::size_t suffix = 0;
    while (suffix < limit - prefix && old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix]) ++suffix;
    if (prefix == old.size() && old.size() == text.size()) return;  // same text

    // The prefix may stop inside a character: "é" (C3 A9) and "è" (C3 A8) share one byte. Going to
    // a character index and back moves the start down to byte 0.
    std::size_t from = document_char_of_byte(core.doc, prefix);
    std::size_t from_byte = document_byte_of(core.doc, from);
    std::size_t to_byte_wanted = old.size() - suffix;
    std::size_t to = document_char_of_byte(core.doc, to_byte_wanted);
    // The end is rounded up instead. "é" (C3 A9) and "ĩ" (C4 A9) share their last byte, so the
    // wanted end is 1, inside the character, and to goes from 0 to 1, which is byte 2.
    if (document_byte_of(core.doc, to) < to_byte_wanted) ++to;
    std::size_t to_byte = document_byte_of(core.doc, to);
    // The bytes after to_byte are equal in both texts, so the new piece ends where that tail
    // begins in text.
    std::size_t new_end = text.size() - (old.size() - to_byte);

    // Saved because edit collapses the selection to the end of the change. It is put back by
    // index, limited to the new length, and not shifted by the size of the change.
    std::pair<std::size_t, std::size_t> sel = {core.anchor, core.caret};
    edit(core, from, to, text.substr(from_byte, new_end - from_byte), EditKind::Other);
    history_break(core.history);
    std::size_t n = core_chars(core);
    core.anchor = snap_to_content(core.doc, std::min(sel.first, n));
    core.caret = snap_to_content(core.doc, std::min(sel.second, n));
    // edit stored its own caret in the step; redo has to bring back the restored selection
    // instead.
    if (!core.history.undo.empty()) core.history.undo.back().after = {core.anchor, core.caret};
}

void core_set_width(EditorCore& core, float width, float estimate_advance) {
    // Lets callers pass the width as often as they like without resetting the layout each time.
    if (width == core.layout.width && estimate_advance == core.layout.estimate_advance) return;
    layout_reset(core.layout, core.doc, width, estimate_advance);
}

std::size_t core_chars(const EditorCore& core) { return document_chars(core.doc); }

void core_set_selection(EditorCore& core, std::size_t anchor, std::size_t caret) {
    std::size_t n = core_chars(core);
    core.anchor = snap_to_content(core.doc, std::min(anchor, n));
    core.caret = snap_to_content(core.doc, std::min(caret, n));
    core.at_line_end = false;
    core.preferred_x = -1;
    // Typing after the caret was placed must begin a new undo step, even if it lands at the same
    // spot.
    history_break(core.history);
}

std::pair<std::size_t, std::size_t> core_selection(const EditorCore& core) {
    return {std::min(core.anchor, core.caret), std::max(core.anchor, core.caret)};
}

bool core_has_selection(const EditorCore& core) { return core.anchor != core.caret; }

std::string core_selected_text(const EditorCore& core) {
    auto [s, e] = core_selection(core);
    return document_slice(core.doc, s, e);
}

// Typing over a selection begins a new undo step, because a step that removes text cannot continue
// a typing step. Letters typed after it can still join it.
void core_insert(EditorCore& core, std::string_view text, EditKind kind) {
    auto [s, e] = core_selection(core);
    edit(core, s, e, text, kind);
}

void core_delete_selection(EditorCore& core) {
    auto [s, e] = core_selection(core);
    // Recorded as Other, so it never merges with neighbouring Backspace or Delete presses. With
    // nothing selected, edit returns without recording.
    edit(core, s, e, {}, EditKind::Other);
}

void core_backspace(EditorCore& core) {
    if (core_has_selection(core)) return core_delete_selection(core);
    if (core.caret == 0) return;
    // In "a\r\nb" with the caret before "b" at 3, the range starts at 0 + 1, so [1, 3) is removed
    // and the paragraphs join.
    TextPos pos = document_locate(core.doc, core.caret);
    // At a paragraph's start: the line end before it, CRLF as a whole.
    std::size_t from = pos.para > 0 ? paragraph_char_start(core.doc, pos.para - 1) + content_chars(core.doc, pos.para - 1)
                                    : core.caret - 1;
    // Inside a paragraph the whole cluster before the caret goes, so a letter is not left without
    // its combining marks or the reverse.
    if (pos.offset > 0) {
        std::u32string chars = paragraph_chars(core, pos.para);
        from = paragraph_char_start(core.doc, pos.para) + prev_cluster_boundary(chars, pos.offset);
    }
    edit(core, from, core.caret, {}, EditKind::Backspace);
}

void core_delete(EditorCore& core) {
    if (core_has_selection(core)) return core_delete_selection(core);
    std::size_t n = core_chars(core);
    if (core.caret >= n) return;
    TextPos pos = document_locate(core.doc, core.caret);
    // At a line end: up to the next paragraph's start, CRLF as a whole.
    std::size_t to = pos.para + 1 < document_paragraphs(core.doc) ? paragraph_char_start(core.doc, pos.para + 1)
                                                                   : core.caret + 1;
    // Before the line end, the cluster after the caret is removed instead.
    if (pos.offset < content_chars(core.doc, pos.para)) {
        std::u32string chars = paragraph_chars(core, pos.para);
        to = paragraph_char_start(core.doc, pos.para) + next_cluster_boundary(chars, pos.offset);
    }
    edit(core, core.caret, to, {}, EditKind::Delete);
}

bool core_undo(EditorCore& core) {
    const EditStep* step = history_undo(core.history);
    if (!step) return false;
    // The step's inserted text now occupies its range, so that length is replaced by the removed
    // text. The pointer stays valid because apply does not touch the history.
    apply(core, step->at, step->at + step->inserted.size(), step->removed);
    core.anchor = step->before.anchor;
    core.caret = step->before.caret;
    core.at_line_end = false;
    core.preferred_x = -1;
    return true;
}

bool core_redo(EditorCore& core) {
    const EditStep* step = history_redo(core.history);
    if (!step) return false;
    // The reverse of undo: the removed text is back in place and gives the length to replace.
    apply(core, step->at, step->at + step->removed.size(), step->inserted);
    core.anchor = step->after.anchor;
    core.caret = step->after.caret;
    core.at_line_end = false;
    core.preferred_x = -1;
    return true;
}

// Each motion sets only the caret; the anchor follows at the end unless select is true. The undo
// step is closed even when the caret has nowhere to go.
void core_move(EditorCore& core, CaretMotion motion, bool select, std::size_t page_lines) {
    history_break(core.history);
    const bool vertical = motion == CaretMotion::Up || motion == CaretMotion::Down ||
                          motion == CaretMotion::PageUp || motion == CaretMotion::PageDown;
    // Any sideways motion gives up the remembered column; the next vertical one measures it anew.
    if (!vertical) core.preferred_x = -1;

    // Left/Right without Shift collapse a selection to its edge.
    if (!select && core_has_selection(core) && (motion == CaretMotion::Left || motion == CaretMotion::Right)) {
        auto [s, e] = core_selection(core);
        core.anchor = core.caret = motion == CaretMotion::Left ? s : e;
        core.at_line_end = false;
        return;
    }

    std::size_t n = core_chars(core);
    TextPos pos = document_locate(core.doc, core.caret);
    // Kept in a local because caret_line below still needs the old core.at_line_end. Motions that
    // do not set it clear the flag at the end.
    bool at_line_end = false;
    switch (motion) {
        case CaretMotion::Left:
        case CaretMotion::WordLeft:
            if (pos.offset == 0) {
                if (pos.para > 0)
                    core.caret = paragraph_char_start(core.doc, pos.para - 1) + content_chars(core.doc, pos.para - 1);
            } else {
                std::u32string chars = content_of(core, pos.para);
                // An offset beyond the content lies after the CR, so the first step left only goes
                // back to before it.
                std::size_t off = pos.offset > chars.size()         ? chars.size()
                                  : motion == CaretMotion::Left ? prev_cluster_boundary(chars, pos.offset)
                                                                : word_left(chars, pos.offset);
                core.caret = paragraph_char_start(core.doc, pos.para) + off;
            }
            break;
        case CaretMotion::Right:
        case CaretMotion::WordRight:
            // From the content end, one step passes CR and line feed together. In the last
            // paragraph the caret stays.
            if (pos.offset >= content_chars(core.doc, pos.para)) {
                if (pos.para + 1 < document_paragraphs(core.doc)) core.caret = paragraph_char_start(core.doc, pos.para + 1);
            } else {
                std::u32string chars = content_of(core, pos.para);
                std::size_t off = motion == CaretMotion::Right ? next_cluster_boundary(chars, pos.offset)
                                                               : word_right(chars, pos.offset);
                core.caret = paragraph_char_start(core.doc, pos.para) + off;
            }
            break;
        case CaretMotion::LineStart:
        case CaretMotion::LineEnd: {
            LinePos lp = caret_line(core);
            VisualLine vl = layout_line(core.layout, core.doc, lp.para, lp.line);
            std::size_t start = paragraph_char_start(core.doc, lp.para);
            if (motion == CaretMotion::LineStart) {
                core.caret = start + vl.start;
            } else {
                core.caret = start + clamp_to_content(core.doc, vl, vl.end);
                // On a wrapped line this index is also the start of the next line, so the flag
                // keeps the caret here and a second LineEnd does not move on.
                at_line_end = !vl.last;
            }
            break;
        }
        case CaretMotion::DocumentStart:
            core.caret = 0;
            break;
        case CaretMotion::DocumentEnd:
            core.caret = n;
            break;
        case CaretMotion::Up:
        case CaretMotion::Down:
        case CaretMotion::PageUp:
        case CaretMotion::PageDown: {
            LinePos lp = caret_line(core);
            if (core.preferred_x < 0) core.preferred_x = caret_x(core, lp);
            const bool up = motion == CaretMotion::Up || motion == CaretMotion::PageUp;
            std::size_t steps = (motion == CaretMotion::Up || motion == CaretMotion::Down) ? 1 : std::max<std::size_t>(1, page_lines);
            std::size_t moved = 0;
            while (moved < steps && (up ? line_up(core, lp) : line_down(core, lp))) ++moved;
            // A page motion with fewer lines left than asked for goes as far as it can; only a
            // motion that moved no line at all lands here.
            if (moved == 0) {
                // Already on the first or last line: go to its start or end.
                core.caret = up ? 0 : n;
                core.at_line_end = false;
            } else {
                float x = core.preferred_x;
                place_at(core, lp, x);
                at_line_end = core.at_line_end;
            }
            break;
        }
    }
    core.at_line_end = at_line_end;
    if (!select) core.anchor = core.caret;
}

void core_select_all(EditorCore& core) {
    history_break(core.history);
    core.anchor = 0;
    core.caret = core_chars(core);
    core.at_line_end = false;
    core.preferred_x = -1;
}

void core_select_word(EditorCore& core, std::size_t index) {
    history_break(core.history);
    TextPos pos = document_locate(core.doc, index);
    std::u32string chars = content_of(core, pos.para);
    // content_of has dropped the CR, so the offset is limited to its length and the selected word
    // cannot take in part of a line end.
    auto [s, e] = word_at(chars, std::min(pos.offset, chars.size()));
    std::size_t start = paragraph_char_start(core.doc, pos.para);
    core.anchor = start + s;
    core.caret = start + e;
    core.at_line_end = false;
    core.preferred_x = -1;
}

// Gives the visual line counted over the whole document, which is the paragraph's first line plus
// the line within it.
CaretPlace core_caret_place(EditorCore& core) {
    LinePos lp = caret_line(core);
    return {layout_first_line(core.layout, lp.para) + lp.line, caret_x(core, lp)};
}

// Only looks up the index and leaves caret and selection alone. A caller that places the caret
// there needs at_line_end too, as the index alone cannot tell the two sides of a wrap apart; the
// pointer may be null.
std::size_t core_index_at(EditorCore& core, std::size_t visual_line, float x, bool* at_line_end) {
    std::size_t para = layout_para_at_line(core.layout, visual_line);
    std::size_t first = layout_first_line(core.layout, para);
    const ParagraphLines& pl = layout_paragraph(core.layout, core.doc, para, core.advance);
    std::size_t line = visual_line >= first ? std::min(visual_line - first, pl.starts.size()) : 0;
    VisualLine vl = layout_line(core.layout, core.doc, para, line);
    std::size_t off = clamp_to_content(core.doc, vl, line_offset_at_x(core.doc, vl, x, core.advance));
    if (at_line_end) *at_line_end = !vl.last && off == vl.end;
    return paragraph_char_start(core.doc, para) + off;
}

}  // namespace bw
