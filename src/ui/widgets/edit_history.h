#pragma once
// Undo and redo for the note editor. A step records one replacement of a
// character range; consecutive typing (up to the end of each word),
// consecutive Backspace and consecutive Delete presses merge into one step
// until the caret is moved or another kind of edit comes in between.
#include <cstddef>
#include <string>
#include <vector>

namespace bw {

enum class EditKind { Typing, Backspace, Delete, Other };

struct CaretRange {
    std::size_t anchor = 0;
    std::size_t caret = 0;
};

struct EditStep {
    // Byte offset of the replaced range. Not a character index: deleting a
    // character can join invalid bytes around it into one character, and
    // undo must then still put the text back between exactly those bytes.
    std::size_t at = 0;
    std::string removed;         // text that was there
    std::string inserted;        // text put in its place
    CaretRange before;           // character indices, of the text before the step
    CaretRange after;
    EditKind kind = EditKind::Other;
};

struct EditHistory {
    std::vector<EditStep> undo;
    std::vector<EditStep> redo;
    bool can_merge = false;      // the last step may still grow
    std::size_t bytes = 0;       // text held by the undo steps
};

inline constexpr std::size_t HISTORY_MAX_STEPS = 1000;
inline constexpr std::size_t HISTORY_MAX_BYTES = 64u << 20;

// Records an edit that was just made; clears the redo steps.
void history_record(EditHistory& h, EditStep step);
// The next edit starts a new step (caret moved, clicked, focus changed).
void history_break(EditHistory& h);
void history_clear(EditHistory& h);
// Moves the last step to the redo list and returns it (nullptr when none).
const EditStep* history_undo(EditHistory& h);
const EditStep* history_redo(EditHistory& h);

}  // namespace bw
