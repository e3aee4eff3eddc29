#include "ui/note_view/task_toggle.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bw {

namespace {

struct Line {
    std::size_t begin = 0;  // byte offset of the line in the text
    std::string_view text;  // without its "\n" (a "\r" stays)
    bool in_code = false;   // inside a fenced code block, fences included
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && (is_blank(s.front()) || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
    while (!s.empty() && (is_blank(s.back()) || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// A fence opens or closes with three backticks or tildes after at most
// three spaces; it closes on a run of the same character.
std::optional<char> fence_char(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && i < 3 && line[i] == ' ') ++i;
    std::string_view t = line.substr(i);
    if (t.starts_with("```")) return '`';
    if (t.starts_with("~~~")) return '~';
    return std::nullopt;
}

std::vector<Line> split_lines(std::string_view text) {
    std::vector<Line> lines;
    std::optional<char> open_fence;
    std::size_t pos = 0;
    while (true) {
        const std::size_t nl = text.find('\n', pos);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        Line l{pos, text.substr(pos, end - pos), false};
        const std::optional<char> f = fence_char(l.text);
        if (open_fence) {
            l.in_code = true;
            if (f == open_fence) open_fence.reset();
        } else if (f) {
            l.in_code = true;
            open_fence = f;
        }
        lines.push_back(l);
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return lines;
}

// Where a task's box sits in a line: the offset of the character between
// the brackets, its state and the item text after it.
struct TaskBox {
    std::size_t mark = 0;
    bool done = false;
    std::string_view rest;  // trimmed
};

std::optional<TaskBox> task_box(std::string_view line) {
    std::size_t i = 0;
    // Quote marks before the item ("> - [ ] x") belong to the line too.
    while (i < line.size() && (is_blank(line[i]) || line[i] == '>')) ++i;
    if (i + 1 >= line.size() || (line[i] != '-' && line[i] != '*' && line[i] != '+') || line[i + 1] != ' ')
        return std::nullopt;
    i += 2;
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i + 2 >= line.size() || line[i] != '[' || line[i + 2] != ']') return std::nullopt;
    const char c = line[i + 1];
    if (c != ' ' && c != 'x' && c != 'X') return std::nullopt;
    const std::size_t after = i + 3;
    if (after < line.size() && !is_blank(line[after]) && line[after] != '\r') return std::nullopt;
    return TaskBox{i + 1, c != ' ', trim(line.substr(after))};
}

std::string flipped(std::string_view text, const Line& line, const TaskBox& box, bool done) {
    std::string out(text);
    out[line.begin + box.mark] = done ? 'x' : ' ';
    return out;
}

}  // namespace

std::optional<std::string> apply_task_toggle(std::string_view text, const TaskToggleRequest& request) {
    const std::vector<Line> lines = split_lines(text);
    const std::string_view t = trim(request.item_text);
    const bool flippable_state = !request.done;  // a box is flipped from the other state

    // 1. The item's own line, as the parser saw it.
    if (request.source_line < lines.size()) {
        const Line& l = lines[request.source_line];
        if (auto box = task_box(l.text); box && !l.in_code && box->done == flippable_state)
            return flipped(text, l, *box, request.done);
    }
    if (t.empty()) return std::nullopt;

    // 2. The same text exactly; among equal items the one at the reported
    // item's position (as many equal items before it as before that line).
    std::vector<std::size_t> exact;
    std::size_t before = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].in_code) continue;
        auto box = task_box(lines[i].text);
        if (!box || box->rest != t || box->done != flippable_state) continue;
        exact.push_back(i);
        if (i < request.source_line) ++before;
    }
    if (!exact.empty()) {
        const Line& l = lines[exact[std::min(before, exact.size() - 1)]];
        return flipped(text, l, *task_box(l.text), request.done);
    }

    // 3. Last resort: the first line whose text starts with the item's.
    for (const Line& l : lines) {
        if (l.in_code) continue;
        auto box = task_box(l.text);
        if (box && box->done == flippable_state && box->rest.starts_with(t)) return flipped(text, l, *box, request.done);
    }
    return std::nullopt;
}

}  // namespace bw
