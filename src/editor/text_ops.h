#pragma once
// Text operations behind the editing commands. Each takes the whole editor
// text (UTF-8) and a selection in character indices (Unicode scalar values,
// never bytes) and returns the whole new text with the new selection. The
// line feed is the only line separator; a position beyond the text counts as
// its end. Linear in the text's length.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace bw {

struct TextSelection {
    std::size_t start = 0;  // start <= end; start == end is a caret
    std::size_t end = 0;
    bool operator==(const TextSelection&) const = default;
};

struct EditResult {
    std::string text;
    TextSelection selection;
    bool operator==(const EditResult&) const = default;
};

// Removes `prefix` (after the indentation) from every line of the selection's
// line range when all have it; otherwise puts it on every line in place of
// the longest member of `family` that the line begins with.
EditResult toggle_line_prefix(std::string_view text, std::size_t start, std::size_t end, std::string_view prefix,
                              std::span<const std::string_view> family);

// Removes `open`/`close` just outside or just inside the selection, else wraps
// the selection (or `placeholder` for a caret) in them; the text between the
// markers ends up selected. A marker of one repeated character is looked for
// in the whole run of that character, so "*" on bold text adds italic
// ("***x***") instead of taking one "*" from each side of the "**".
EditResult toggle_wrap(std::string_view text, std::size_t start, std::size_t end, std::string_view open,
                       std::string_view close, std::string_view placeholder);

// Replaces the selection by "[label](target)" (with "!" first for an image).
// A selection that looks like a target becomes the target, any other the
// label; the placeholder label is "link"/"image" in `language_row`.
EditResult insert_link(std::string_view text, std::size_t start, std::size_t end, bool as_image,
                       std::uint8_t language_row);

// Adds two spaces to, or removes two spaces or one space or tab from, the
// start of every line of the line range.
EditResult indent_lines(std::string_view text, std::size_t start, std::size_t end, bool indent);

// Replaces the selected characters and puts the caret after the insertion.
EditResult replace_selection(std::string_view text, std::size_t start, std::size_t end, std::string_view inserted);

// Inserts "\n" + block (the block alone at position 0 of the text) at the end
// of the line holding `position`; the caret ends after the block.
EditResult insert_block_after_line(std::string_view text, std::size_t position, std::string_view block);

// The run of ASCII digits at the beginning of the text.
std::string leading_digits(std::string_view text);

}  // namespace bw
