#pragma once
// The editing commands of the Markdown source editor (toolbar, shortcuts and
// the editor's Tab, Shift+Tab and Enter keys). Pure: they read only the
// interface language and the local clock, both injectable for tests.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "editor/text_ops.h"

namespace bw {

// The number of each command is its code in the queued FormatText action.
enum class EditorCommand : std::uint8_t {
    Heading,  // with a level 1–6
    Bold,
    Italic,
    Strikethrough,
    Highlight,
    InlineCode,
    CodeBlock,
    Quote,
    BulletList,
    NumberedList,
    TaskList,
    Link,
    Image,
    Table,
    HorizontalRule,
    Date,
    DateTime,
    TableOfContents,
    Indent,
    Outdent,
    Newline,
};
inline constexpr std::size_t EDITOR_COMMAND_COUNT = 21;

// The command with this code, or none for a code of 21 or more.
std::optional<EditorCommand> editor_command_from_code(std::uint8_t code);

// What a command reads from outside: the language of the texts it inserts,
// and the local date and time (read once, only by Date and DateTime).
struct EditorContext {
    std::uint8_t language_row = 15;
    std::function<std::tm()> local_time;
};

// The current interface language and the system's local clock.
EditorContext current_editor_context();

// Applies `command` to the text and the selection (character indices,
// start <= end; positions beyond the text count as its end). `level` is read
// only by Heading (1–6; others are held to that range). Always returns the
// whole new text and the new selection.
EditResult apply_editor_command(std::string_view text, std::size_t start, std::size_t end, EditorCommand command,
                                std::uint8_t level = 1);
EditResult apply_editor_command(std::string_view text, std::size_t start, std::size_t end, EditorCommand command,
                                std::uint8_t level, const EditorContext& context);

// The block TableOfContents inserts for this text: a contents heading and one
// "[title](#anchor)" entry per ATX heading outside code fences.
std::string table_of_contents_block(std::string_view text, std::uint8_t language_row);

}  // namespace bw
