#pragma once
// Helpers over the editor text decoded to characters, shared by the text
// operations and the commands.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "editor/text_ops.h"

namespace bw::edit {

using Chars = std::u32string;
using CharsView = std::u32string_view;

struct LineSpan {
    std::size_t start = 0;  // first character
    std::size_t end = 0;    // its line feed, or the text's end
};

std::size_t line_start(CharsView s, std::size_t p);
std::size_t line_end(CharsView s, std::size_t p);

// The lines from the one holding start to the one holding end (never empty).
std::vector<LineSpan> line_range(CharsView s, std::size_t start, std::size_t end);

// Spaces and tabs at the beginning.
std::size_t indentation_length(CharsView line);

Chars decode(std::string_view utf8);
EditResult result(const Chars& chars, std::size_t start, std::size_t end);

// The new selection after a line operation that changed each line of
// `lines` by net[i] characters: both ends move with their line's text, but
// never before the start of the line they are on.
TextSelection shifted_selection(const std::vector<LineSpan>& lines, const std::vector<long long>& net,
                                std::size_t start, std::size_t end, std::size_t old_size, std::size_t new_size);

}  // namespace bw::edit
