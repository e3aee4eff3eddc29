/*
 * Finds line boundaries in decoded text, measures indentation, and turns edited characters and a
 * selection back into a UTF-8 result. Positions here count code points, not bytes, including those
 * in the returned selection. Positions past the end of the text are clamped to it.
 */
#include "editor/char_text.h"

#include <algorithm>

#include "i18n/unicode.h"

namespace bw::edit {

// A position on a newline belongs to the line it ends: in "ab\ncd", position 2 gives 0 and
// position 3 gives 3.
std::size_t line_start(CharsView s, std::size_t p) {
    p = std::min(p, s.size());
    while (p > 0 && s[p - 1] != U'\n') --p;
    return p;
}

std::size_t line_end(CharsView s, std::size_t p) {
    p = std::min(p, s.size());
    while (p < s.size() && s[p] != U'\n') ++p;
    return p;
}

// Spans leave out the newline, and there is at least one, {0, 0} for empty text. An end at the
// very start of a line includes that line: in "ab\ncd", 0 to 3 gives {0, 2} and {3, 5}.
std::vector<LineSpan> line_range(CharsView s, std::size_t start, std::size_t end) {
    const std::size_t n = s.size();
    std::size_t first = line_start(s, std::min(start, n));
    std::size_t last_end = line_end(s, std::min(end, n));
    std::vector<LineSpan> lines;
    std::size_t ls = first;
    while (true) {
        std::size_t le = line_end(s, ls);
        lines.push_back({ls, le});
        if (le >= last_end || le + 1 > n) break;
        ls = le + 1;
    }
    return lines;
}

std::size_t indentation_length(CharsView line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == U' ' || line[i] == U'\t')) ++i;
    return i;
}

Chars decode(std::string_view utf8) { return text::to_u32(utf8); }

EditResult result(const Chars& chars, std::size_t start, std::size_t end) {
    const std::size_t n = chars.size();
    start = std::min(start, n);
    end = std::min(end, n);
    if (start > end) std::swap(start, end);
    return {text::to_utf8(chars), {start, end}};
}

// Spans hold positions from before the edit; net[i] is the signed change in length of line i.
// lines must not be empty, and net needs an entry for each. Indenting both lines of "ab\ncd" by 4
// moves a selection of 1 to 4 to 5 to 12.
TextSelection shifted_selection(const std::vector<LineSpan>& lines, const std::vector<long long>& net,
                                std::size_t start, std::size_t end, std::size_t old_size, std::size_t new_size) {
    const long long s = static_cast<long long>(std::min(start, old_size));
    const long long e = static_cast<long long>(std::min(end, old_size));
    long long start_shift = 0, end_shift = 0, before_last = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (static_cast<long long>(lines[i].start) <= s) start_shift += net[i];
        end_shift += net[i];
        if (i + 1 < lines.size()) before_last += net[i];
    }
    // A position inside removed characters stays on its own line.
    long long new_s = std::max(s + start_shift, static_cast<long long>(lines.front().start));
    // The last line's new start is its old start plus the changes of the lines before it, so the
    // end can't slip onto an earlier line.
    long long new_e = std::max(e + end_shift, static_cast<long long>(lines.back().start) + before_last);
    const long long limit = static_cast<long long>(new_size);
    new_s = std::clamp(new_s, 0LL, limit);
    new_e = std::clamp(new_e, 0LL, limit);
    if (new_s > new_e) std::swap(new_s, new_e);
    return {static_cast<std::size_t>(new_s), static_cast<std::size_t>(new_e)};
}

}  // namespace bw::edit
