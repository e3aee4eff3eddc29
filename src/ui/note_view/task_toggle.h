#pragma once
// Ticking a task box in the viewer rewrites that task's own line of the
// source text. Pure text work, no GUI.
//
//   TaskToggleRequest r{"buy milk", true, 3};            // from the renderer
//   if (auto text = apply_task_toggle(editor_text, r)) editor_text = *text;
//
// The renderer reports the item's plain text, the new state and the item's
// line in the parsed text. That line is rewritten when it still holds a task
// in the other state. Otherwise the line is looked for: the same text
// exactly, outside fenced code, the one at the same position among equal
// items; a line merely starting with the text only when nothing matches
// exactly. Only the box changes: "[ ]" becomes "[x]" and "[x]" or "[X]"
// becomes "[ ]"; indentation, bullet, rest of the line and its ending stay.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

struct TaskToggleRequest {
    std::string item_text;          // plain text of the item as drawn
    bool done = false;              // the state after the click
    std::uint32_t source_line = 0;  // "\n"-separated line, counted from 0
};

// The text with the task's box flipped, or nothing when no line matches.
std::optional<std::string> apply_task_toggle(std::string_view text, const TaskToggleRequest& request);

}  // namespace bw
