/*
 * Turns an editing command, a text and a selection into a whole new text and selection.
 * apply_editor_command puts the selection in order and dispatches: prefix, wrap, link and
 * insertion commands go to the shared text operations with their markers, while code blocks,
 * numbered lists, Enter and the table of contents are worked out here. The local builders decode
 * the UTF-8 text first, so selection positions count characters, not bytes. Nothing is kept
 * between calls; the language row and the clock come in through EditorContext.
 */
#include "editor/editor_commands.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "editor/char_text.h"
#include "i18n/languages.h"
#include "i18n/lookup.h"
#include "i18n/unicode.h"
#include "markdown/anchor.h"

namespace bw {

using edit::Chars;
using edit::CharsView;

namespace {

// Indexed by level - 1, so the order must stay from one to six signs. The closing space keeps "# "
// from matching "## x".
constexpr std::array<std::string_view, 6> HEADING_FAMILY = {"# ", "## ", "### ", "#### ", "##### ", "###### "};
constexpr std::array<std::string_view, 1> QUOTE_FAMILY = {"> "};
// The checkbox forms also begin with "- ". toggle_line_prefix tries longer members first, so when
// some line lacks "- ", "- [x] a" becomes "- a" and not "- [x] a" again.
constexpr std::array<std::string_view, 5> BULLET_FAMILY = {"- ", "* ", "+ ", "- [ ] ", "- [x] "};
// A ticked line does not count as having the "- [ ] " prefix, so "- [x] a" becomes "- [ ] a"
// before a second use removes the marker.
constexpr std::array<std::string_view, 4> TASK_FAMILY = {"- [ ] ", "- [x] ", "- ", "* "};

bool is_space(char32_t c) { return text::is_whitespace(c); }

// The result is a view into the caller's characters and lives no longer than they do. Blank input
// makes both ends meet and gives an empty view.
CharsView trim(CharsView s) {
    std::size_t b = 0, e = s.size();
    while (b < e && is_space(s[b])) ++b;
    while (e > b && is_space(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Counts ASCII digits only, the same rule as leading_digits, so both agree on where a list number
// ends.
std::size_t digit_run(CharsView s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] >= U'0' && s[i] <= U'9') ++i;
    return i;
}

// Puts the fences on lines of their own around the selection. Needs start <= end, which
// apply_editor_command sees to, because the length is taken as b - a.
EditResult code_block(std::string_view text, std::size_t start, std::size_t end) {
    const Chars s = edit::decode(text);
    const std::size_t n = s.size();
    const std::size_t a = std::min(start, n), b = std::min(end, n);
    // Testing start == 0 first keeps s[start - 1] from reading before the text.
    const bool at_line_start = start == 0 || (start <= n && s[start - 1] == U'\n');
    Chars out = s.substr(0, a);
    if (!at_line_start) out.push_back(U'\n');
    out += U"```\n";
    out.append(s.substr(a, b - a));
    out += U"\n```\n";
    out.append(s.substr(b));
    // The caret lands right after the opening backticks, where a language name goes. With "ab" and
    // a selection from 1 to 2, a line feed is added first, so the caret is 1 + 4 = 5.
    std::size_t caret = a + (at_line_start ? 3 : 4);
    return edit::result(out, caret, caret);
}

// Length of the list marker `rest` begins with, for NumberedList.
std::size_t numbered_list_marker(CharsView rest) {
    // For "12. a" the run is 2 and the marker 4 characters long. Digits without ". " after them
    // are ordinary text.
    std::size_t d = digit_run(rest);
    if (d > 0 && rest.substr(d).starts_with(U". ")) return d + 2;
    // Tested before the plain bullets, since "- " would also match here and leave "[ ] " behind in
    // the line.
    if (rest.starts_with(U"- [ ] ") || rest.starts_with(U"- [x] ")) return 6;
    if (rest.starts_with(U"- ") || rest.starts_with(U"* ") || rest.starts_with(U"+ ")) return 2;
    return 0;
}

// A first pass checks whether every line is numbered already. If so the numbers are removed;
// otherwise each line loses its old marker and is numbered afresh from 1, so "3. a" and "b" become
// "1. a" and "2. b". A blank line counts as not numbered and gets a number too.
EditResult numbered_list(std::string_view text, std::size_t start, std::size_t end) {
    const Chars s = edit::decode(text);
    const CharsView v(s);
    auto lines = edit::line_range(v, start, end);
    bool numbered = true;
    for (const auto& l : lines) {
        CharsView line = v.substr(l.start, l.end - l.start);
        CharsView rest = line.substr(edit::indentation_length(line));
        std::size_t d = digit_run(rest);
        if (d == 0 || !rest.substr(d).starts_with(U". ")) {
            numbered = false;
            break;
        }
    }
    // line_range never gives an empty list, so front and back are valid.
    Chars out(v.substr(0, lines.front().start));
    std::uint64_t n = 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Line spans leave out their line feed, so it is put back between lines; the one after the
        // last line comes with the tail copied below.
        if (i) out.push_back(U'\n');
        CharsView line = v.substr(lines[i].start, lines[i].end - lines[i].start);
        std::size_t ind = edit::indentation_length(line);
        CharsView rest = line.substr(ind);
        rest.remove_prefix(numbered_list_marker(rest));
        out.append(line.substr(0, ind));
        if (!numbered) out += edit::decode(std::to_string(n++) + ". ");
        out.append(rest);
    }
    out.append(v.substr(lines.back().end));
    return edit::result(out, start, end);
}

struct TocHeading {
    int level;
    std::string title;
};

// Splits by bytes, which is fine in UTF-8 because a line feed byte never occurs inside a longer
// character, and decodes line by line.
std::vector<TocHeading> collect_headings(std::string_view text) {
    std::vector<TocHeading> headings;
    bool in_fence = false;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        // One past the size ends the loop, while a position equal to the size still gives a last,
        // empty line.
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;

        const Chars chars = edit::decode(line);
        CharsView l(chars);
        while (!l.empty() && is_space(l.front())) l.remove_prefix(1);
        if (l.starts_with(U"```") || l.starts_with(U"~~~")) {
            // A fence left open hides all headings after it.
            in_fence = !in_fence;
            continue;
        }
        if (in_fence) continue;
        std::size_t h = 0;
        while (h < l.size() && l[h] == U'#') ++h;
        // The size test comes before l[h], so a line of signs alone is skipped without reading
        // past it. Seven signs, or no space after them, make no heading.
        if (h < 1 || h > 6 || h >= l.size() || l[h] != U' ') continue;
        headings.push_back({static_cast<int>(h), text::to_utf8(trim(l.substr(h + 1)))});
    }
    return headings;
}

// Looks only at the part of the line before the caret. A list item or quote goes on with the same
// indentation and a fresh marker: after "  - [x] a" comes "  - [ ] ". Anything else, including a
// caret inside the marker, gets a plain line feed.
EditResult newline(std::string_view text, std::size_t start, std::size_t end) {
    const Chars s = edit::decode(text);
    const CharsView v(s);
    const std::size_t p = std::min(start, s.size());
    const std::size_t ls = edit::line_start(v, p);
    const CharsView before = v.substr(ls, p - ls);
    const std::size_t ind = edit::indentation_length(before);
    const CharsView rest = before.substr(ind);

    Chars marker;
    std::size_t marker_len = 2;
    std::size_t digits = digit_run(rest);
    if (rest.starts_with(U"- [ ] ") || rest.starts_with(U"- [x] ")) {
        marker = U"- [ ] ";
        marker_len = 6;
    } else if (rest.starts_with(U"- ") || rest.starts_with(U"* ") || rest.starts_with(U"+ ") ||
               rest.starts_with(U"> ")) {
        marker = Chars(rest.substr(0, 2));
    } else if (digits > 0 && rest.substr(digits).starts_with(U". ")) {
        std::string number = leading_digits(text::to_utf8(rest));
        std::uint64_t k = 2;  // when the number, or the next one, does not fit
        std::uint64_t value = 0;
        bool fits = true;
        for (char c : number) {
            std::uint64_t d = static_cast<std::uint64_t>(c - '0');
            // Tests before multiplying, so value * 10 + d cannot wrap. With value
            // 1844674407370955161 a further 5 just fits and a 6 does not.
            if (value > (std::numeric_limits<std::uint64_t>::max() - d) / 10) {
                fits = false;
                break;
            }
            value = value * 10 + d;
        }
        if (fits && value < std::numeric_limits<std::uint64_t>::max()) k = value + 1;
        marker = edit::decode(std::to_string(k) + ". ");
        // Measures the marker as typed, not the new one: "9. " is 3 long although "10. " follows
        // it.
        marker_len = digits + 2;
    } else {
        return replace_selection(text, start, end, "\n");
    }

    if (!trim(rest.substr(marker_len)).empty()) {
        Chars inserted = U"\n";
        inserted.append(before.substr(0, ind));
        inserted += marker;
        return replace_selection(text, start, end, text::to_utf8(inserted));
    }
    // An item holding only its marker ends the list: its line is left empty.
    Chars out(v.substr(0, ls));
    // For "a\n- " with the caret at the end, ls is 2, the marker goes, and the result is "a\n\n"
    // with the caret at 3.
    out.push_back(U'\n');
    out.append(v.substr(p));
    return edit::result(out, ls + 1, ls + 1);
}

std::string format_now(const EditorContext& context, const char* pattern) {
    // A context without a clock must not be called, so a zeroed time is formatted instead.
    std::tm now = context.local_time ? context.local_time() : std::tm{};
    char buffer[64];
    std::size_t n = std::strftime(buffer, sizeof buffer, pattern, &now);
    return std::string(buffer, n);
}

}  // namespace

std::optional<EditorCommand> editor_command_from_code(std::uint8_t code) {
    // The cast would accept any byte, so this check must come first; 20 is the last valid code.
    if (code >= EDITOR_COMMAND_COUNT) return std::nullopt;
    return static_cast<EditorCommand>(code);
}

EditorContext current_editor_context() {
    EditorContext context;
    context.language_row = ui_language_row();
    context.local_time = [] {
        std::time_t t = std::time(nullptr);
        std::tm local{};
        // Fills this call's own struct, unlike localtime, which shares one buffer.
        localtime_r(&t, &local);
        return local;
    };
    return context;
}

// Indents each entry by two spaces per level below the smallest one found: with levels 2 and 3 the
// entries start at 0 and 2 spaces.
std::string table_of_contents_block(std::string_view text, std::uint8_t row) {
    std::vector<TocHeading> headings = collect_headings(text);
    if (headings.empty()) return std::string(lookup_translation(row, "<!-- 見出しがまだありません -->\n", "<!-- No headings yet -->\n"));
    int smallest = 6;
    for (const TocHeading& h : headings) smallest = std::min(smallest, h.level);
    std::string_view own_title = lookup_translation(row, "目次", "Contents");
    std::string out(lookup_translation(row, "## 目次\n\n", "## Contents\n\n"));
    for (const TocHeading& h : headings) {
        // Keeps a contents heading inserted earlier in this language out of the list, though its
        // level still counts towards the smallest.
        if (h.title == own_title) continue;
        for (int i = smallest; i < h.level; ++i) out += "  ";
        out += "- [" + h.title + "](#" + heading_anchor(h.title) + ")\n";
    }
    out += "\n";
    return out;
}

EditResult apply_editor_command(std::string_view text, std::size_t start, std::size_t end, EditorCommand command,
                                std::uint8_t level) {
    return apply_editor_command(text, start, end, command, level, current_editor_context());
}

EditResult apply_editor_command(std::string_view text, std::size_t start, std::size_t end, EditorCommand command,
                                std::uint8_t level, const EditorContext& context) {
    if (start > end) std::swap(start, end);
    const std::uint8_t row = context.language_row;
    switch (command) {
        case EditorCommand::Heading: {
            // Holds the index below within 0 to 5: level 0 acts as 1 and level 9 as 6.
            int l = std::clamp<int>(level, 1, 6);
            return toggle_line_prefix(text, start, end, HEADING_FAMILY[static_cast<std::size_t>(l - 1)], HEADING_FAMILY);
        }
        case EditorCommand::Bold:
            return toggle_wrap(text, start, end, "**", "**", lookup_translation(row, "太字", "bold"));
        case EditorCommand::Italic:
            return toggle_wrap(text, start, end, "*", "*", lookup_translation(row, "斜体", "italic"));
        case EditorCommand::Strikethrough:
            return toggle_wrap(text, start, end, "~~", "~~", lookup_translation(row, "打ち消し", "strikethrough"));
        case EditorCommand::Highlight:
            return toggle_wrap(text, start, end, "==", "==", lookup_translation(row, "強調", "highlight"));
        case EditorCommand::InlineCode:
            return toggle_wrap(text, start, end, "`", "`", "code");
        case EditorCommand::CodeBlock:
            return code_block(text, start, end);
        case EditorCommand::Quote:
            return toggle_line_prefix(text, start, end, "> ", QUOTE_FAMILY);
        case EditorCommand::BulletList:
            return toggle_line_prefix(text, start, end, "- ", BULLET_FAMILY);
        case EditorCommand::NumberedList:
            return numbered_list(text, start, end);
        case EditorCommand::TaskList:
            return toggle_line_prefix(text, start, end, "- [ ] ", TASK_FAMILY);
        case EditorCommand::Link:
            return insert_link(text, start, end, false, row);
        case EditorCommand::Image:
            return insert_link(text, start, end, true, row);
        case EditorCommand::Table:
            // Block insertions use only the selection's end, so the selected text stays in place.
            return insert_block_after_line(
                text, end,
                lookup_translation(row, "| 項目 | 内容 |\n| --- | --- |\n|  |  |\n|  |  |\n",
                                   "| Item | Details |\n| --- | --- |\n|  |  |\n|  |  |\n"));
        case EditorCommand::HorizontalRule:
            // The leading line feed makes a blank line above the rule; directly under text, "---"
            // would turn that text into a heading.
            return insert_block_after_line(text, end, "\n---\n\n");
        case EditorCommand::Date:
            return replace_selection(text, start, end, format_now(context, "%Y-%m-%d"));
        case EditorCommand::DateTime:
            return replace_selection(text, start, end, format_now(context, "%Y-%m-%d %H:%M"));
        case EditorCommand::TableOfContents:
            return insert_block_after_line(text, end, table_of_contents_block(text, row));
        case EditorCommand::Indent:
            return indent_lines(text, start, end, true);
        case EditorCommand::Outdent:
            return indent_lines(text, start, end, false);
        case EditorCommand::Newline:
            return newline(text, start, end);
    }
    // Reached only by a value outside the enum; the selection comes back in order.
    return edit::result(edit::decode(text), start, end);
}

}  // namespace bw
