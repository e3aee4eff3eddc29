/*
 * Keeps edits on two stacks: recording pushes a step or grows the newest undo step, and undo and
 * redo move steps from one stack to the other. The note's text is not touched here; the caller
 * applies the step it gets back. The byte count covers the undo stack alone, so each push, pop,
 * merge and trim has to adjust it.
 */
#include "ui/widgets/edit_history.h"


namespace bw {

namespace {

bool ends_with_space(const std::string& s) {
    return !s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n');
}

bool starts_with_space(const std::string& s) {
    return !s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n');
}

// Grows last in place when step continues it, and leaves it as it was on false. The before range
// is not updated, so undoing a merged step returns the caret to where the first edit began.
bool try_merge(EditStep& last, const EditStep& step) {
    if (last.kind != step.kind) return false;
    switch (step.kind) {
        case EditKind::Typing:
            // Typing continues the step up to the end of a word: "hello world"
            // undoes as "world", then "hello ".
            if (!step.removed.empty() || last.at + last.inserted.size() != step.at) return false;
            // After "hello " a typed "w" starts a new step, while a second space still joins the
            // old one.
            if (ends_with_space(last.inserted) && !starts_with_space(step.inserted)) return false;
            last.inserted += step.inserted;
            last.after = step.after;
            return true;
        case EditKind::Backspace:
            // Backspace walks left: with "abc", removing "c" at 2 and then "b" at 1 fits because 1
            // + 1 == 2, and gives "bc" at 1.
            if (!step.inserted.empty() || step.at + step.removed.size() != last.at) return false;
            last.removed = step.removed + last.removed;
            last.at = step.at;
            last.after = step.after;
            return true;
        case EditKind::Delete:
            // Delete keeps its offset while the following text closes up, so removed text is added
            // at the end.
            if (!step.inserted.empty() || step.at != last.at) return false;
            last.removed += step.removed;
            last.after = step.after;
            return true;
        case EditKind::Other:
            return false;
    }
    return false;
}

void trim(EditHistory& h) {
    std::size_t drop = 0;
    // Drops the oldest steps first. The byte limit spares the newest step, so even one huge edit
    // can be undone.
    while (drop < h.undo.size() &&
           (h.undo.size() - drop > HISTORY_MAX_STEPS || (h.bytes > HISTORY_MAX_BYTES && h.undo.size() - drop > 1))) {
        h.bytes -= h.undo[drop].removed.size() + h.undo[drop].inserted.size();
        ++drop;
    }
    if (drop > 0) h.undo.erase(h.undo.begin(), h.undo.begin() + static_cast<std::ptrdiff_t>(drop));
}

}  // namespace

void history_record(EditHistory& h, EditStep step) {
    h.redo.clear();
    if (h.can_merge && !h.undo.empty()) {
        EditStep& last = h.undo.back();
        // Measured first, because try_merge changes last in place.
        std::size_t before = last.removed.size() + last.inserted.size();
        if (try_merge(last, step)) {
            h.bytes += last.removed.size() + last.inserted.size() - before;
            trim(h);
            return;
        }
    }
    h.bytes += step.removed.size() + step.inserted.size();
    h.can_merge = step.kind != EditKind::Other;
    h.undo.push_back(std::move(step));
    trim(h);
}

void history_break(EditHistory& h) { h.can_merge = false; }

void history_clear(EditHistory& h) {
    h.undo.clear();
    h.redo.clear();
    h.can_merge = false;
    h.bytes = 0;
}

const EditStep* history_undo(EditHistory& h) {
    // Without this, typing after an undo could grow an older step.
    h.can_merge = false;
    if (h.undo.empty()) return nullptr;
    h.bytes -= h.undo.back().removed.size() + h.undo.back().inserted.size();
    h.redo.push_back(std::move(h.undo.back()));
    h.undo.pop_back();
    // Points into the redo vector, so it holds only until the history changes again.
    return &h.redo.back();
}

const EditStep* history_redo(EditHistory& h) {
    h.can_merge = false;
    if (h.redo.empty()) return nullptr;
    // No trim is needed: recording empties the redo list, so a redo only restores an undo list
    // that was already within the limits.
    h.undo.push_back(std::move(h.redo.back()));
    h.redo.pop_back();
    h.bytes += h.undo.back().removed.size() + h.undo.back().inserted.size();
    return &h.undo.back();
}

}  // namespace bw
