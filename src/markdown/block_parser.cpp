/*
 * Reads Markdown in two stages: the text is cut into numbered lines, then a loop walks them by
 * index, picks a block kind from the current line (for some kinds also the next) and calls a
 * helper. A helper appends one block and returns the index of the first line it did not take, so
 * the walk only moves forward. Quotes strip one marker and go through parse_blocks again, one
 * level deeper, keeping the original line numbers. Headings, paragraphs, list items and table
 * cells pass through lex_inline_text; code and front matter stay raw.
 */
#include "markdown/block_parser.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <limits>

#include "markdown/inline_lexer.h"
#include "markdown/md_text.h"

namespace bw {

namespace {

using md::trim;
using md::trim_end;
using md::trim_start;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t count_digits(std::string_view s) {
    std::size_t n = 0;
    while (n < s.size() && is_digit(s[n])) ++n;
    return n;
}

// Digits as an unsigned 64-bit number; 1 when they do not fit.
std::uint64_t read_number(std::string_view digits) {
    std::uint64_t v = 0;
    for (char c : digits) {
        std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so v never wraps. With a last digit of 5 the largest v allowed
        // is 1844674407370955161, which gives exactly the 64-bit maximum; with 6 the limit drops
        // by one and the same v yields 1.
        if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return 1;
        v = v * 10 + d;
    }
    return v;
}

bool is_fence_start(std::string_view t) { return t.size() > 2 && (t.starts_with("```") || t.starts_with("~~~")); }

// 1–6 "#" followed by a space or the end; returns the level or 0.
std::size_t atx_level(std::string_view t) {
    std::size_t h = 0;
    while (h < t.size() && t[h] == '#') ++h;
    // Seven or more "#" make ordinary text, as does "#tag", where no space follows the run.
    if (h < 1 || h > 6) return 0;
    if (h < t.size() && t[h] != ' ') return 0;
    return h;
}

// "=" → 1, "-" → 2, else 0.
int setext_level(std::string_view next_trimmed) {
    // Two characters are the minimum, so a single "-" below a line of text stays an empty list
    // item instead of turning that line into a heading.
    if (next_trimmed.size() < 2) return 0;
    char c = next_trimmed[0];
    if (c != '=' && c != '-') return 0;
    for (char x : next_trimmed)
        if (x != c) return 0;
    return c == '=' ? 1 : 2;
}

std::string join_lines(std::span<const SourceLine> lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out.push_back('\n');
        out.append(lines[i].text);
    }
    return out;
}

bool is_lone_marker(std::string_view t) {
    if (t == "-" || t == "*" || t == "+") return true;
    std::size_t d = count_digits(t);
    // The length test comes first and guarantees that t[d] exists: the marker is the digits plus
    // exactly one closing character, with nothing after it.
    return d > 0 && d + 1 == t.size() && (t[d] == '.' || t[d] == ')');
}

void append_spans(std::vector<Span>& into, std::vector<Span> more) {
    for (Span& s : more) {
        // Adjacent plain texts are merged, so a list item continued over several lines ends up
        // with one Text span where no markup lies between them.
        if (s.kind == SpanKind::Text && !into.empty() && into.back().kind == SpanKind::Text)
            into.back().text += s.text;
        else
            into.push_back(std::move(s));
    }
}

// A reusable scratch list keeps its capacity between parses, unless one
// unusually large text made it big: that memory goes back.
template <class T>
void release_scratch(std::vector<T>& v) {
    v.clear();
    // Clearing keeps the capacity, so memory above 64 KiB is given up by putting a new vector in
    // its place.
    if (v.capacity() * sizeof(T) > (std::size_t{1} << 16)) v = std::vector<T>();
}

// An upper bound of a table row's cell count (escaped bars count too).
std::size_t max_table_cells(std::string_view line) {
    return static_cast<std::size_t>(std::count(line.begin(), line.end(), '|')) + 1;
}

// Calls `each` with every cell of a table row, trimmed: the row is trimmed,
// one outer "|" dropped at each end, and it is cut at each "|" that no
// backslash escapes. A backslash takes the whole next character literally and
// is itself dropped. Cells without a backslash are views of the line.
template <class F>
void for_each_table_cell(std::string_view line, F&& each) {
    std::string_view t = trim(line);
    if (t.starts_with('|')) t.remove_prefix(1);
    if (t.ends_with('|')) t.remove_suffix(1);
    // Holds the current cell once it contains a backslash. The view passed to `each` may point in
    // here and is overwritten by a later cell, so the callback must use or copy it before
    // returning.
    std::string unescaped;
    std::size_t start = 0;
    bool escaped = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c == '\\') {
            // Only the first backslash of a cell copies what came before it; a second one must
            // not, or the characters already unescaped would be lost. In "a \| b | c" the buffer
            // grows from "a " to "a | b", and "c" is again a plain view of the line.
            if (!escaped) unescaped.assign(t.substr(start, i - start));
            escaped = true;
            if (i + 1 < t.size()) {
                std::size_t len = 1;
                unsigned char b = static_cast<unsigned char>(t[i + 1]);
                // The lead byte gives the length of the UTF-8 character to copy, for example two
                // bytes for 0xC3 and three for 0xE2. Adding that length leaves i on the
                // character's last byte, and the loop's own step moves past it.
                if (b >= 0xF0) len = 4;
                else if (b >= 0xE0) len = 3;
                else if (b >= 0xC0) len = 2;
                unescaped.append(t.substr(i + 1, len));
                i += len;
            }
        } else if (c == '|') {
            each(trim(escaped ? std::string_view(unescaped) : t.substr(start, i - start)));
            start = i + 1;
            escaped = false;
        } else if (escaped) {
            unescaped.push_back(c);
        }
    }
    // The last cell has no bar after it. An empty row therefore still reports one empty cell.
    each(trim(escaped ? std::string_view(unescaped) : t.substr(start)));
}

// One more line looked at by a block loop.
void tick() {
    if (ParseWork* w = md::current_work()) ++w->line_steps;
}

// Parses one sequence of lines at one depth. An object serves a single run(), which gives its
// result away; nested quotes get a parser of their own.
class BlockParser {
public:
    BlockParser(std::span<const SourceLine> lines, std::size_t depth) : lines_(lines), depth_(depth) {}
    // The rest of a longer text: no front matter (that only opens a text),
    // and each block's first line number is recorded in `starts`.
    BlockParser(std::span<const SourceLine> lines, bool front_matter, std::vector<std::uint32_t>& starts)
        : lines_(lines), depth_(0), front_matter_(front_matter), starts_(&starts) {}

    std::vector<Block> run() {
        // At most one block per line: reserving that once avoids regrowing a
        // large vector (untouched reserved pages cost nothing).
        out_.reserve(lines_.size());
        std::size_t i = front_matter_ ? front_matter() : 0;
        if (starts_ && !out_.empty()) starts_->push_back(lines_[0].number);  // the front matter
        while (i < lines_.size()) {
            const std::uint32_t first = lines_[i].number;  // of the block this step may add
            tick();
            std::string_view line = lines_[i].text;
            std::string_view t = trim(line);
            // The order of these tests decides between readings. "* * *" also looks like a list
            // item, so the rule test must precede the list test; a list-like line above a
            // delimiter row, such as "- a | b", becomes a table because tables are tried before
            // lists.
            if (t.empty()) {
                ++i;
            } else if (is_fence_start(t)) {
                i = code_block(i, t);
            } else if (is_thematic_break(t)) {
                add(BlockKind::Rule);
                ++i;
            } else if (std::size_t h = atx_level(t)) {
                Block& b = add(BlockKind::Heading);
                b.level = static_cast<std::uint8_t>(h);
                b.text = std::string(trim(t.substr(h)));
                b.spans = lex_inline_text(b.text);
                ++i;
            } else if (int level = next_setext(i, t)) {
                Block& b = add(BlockKind::Heading);
                b.level = static_cast<std::uint8_t>(level);
                b.text = std::string(t);
                b.spans = lex_inline_text(t);
                i += 2;
            } else if (depth_ < MAX_MARKDOWN_DEPTH && t.front() == '>') {
                i = quote(i);
            } else if (i + 1 < lines_.size() && is_table_start(line, lines_[i + 1].text)) {
                i = table(i);
            } else if (is_list_item_start(t)) {
                i = list(i);
            } else {
                i = paragraph(i);
            }
            // A step adds one block or, for a blank line, none, so the resize appends `first` once
            // or does nothing. This keeps `starts` parallel to the blocks and relies on the list
            // being empty when run() begins.
            if (starts_) starts_->resize(out_.size(), first);
        }
        // out_ is a member, so without the explicit move the whole list would be copied.
        return std::move(out_);
    }

private:
    // A new block at the end, built in place: the reserve made in run()
    // holds one per line, so the reference stays valid while it is filled.
    Block& add(BlockKind kind) {
        Block& b = out_.emplace_back();
        b.kind = kind;
        return b;
    }

    std::size_t front_matter() {
        // Only trailing whitespace is ignored here: an indented "---" opens nothing. When no
        // closing line follows, 0 is returned, nothing has been added, and the first line is read
        // again as a rule.
        if (lines_.size() < 2 || trim_end(lines_[0].text) != "---") return 0;
        for (std::size_t k = 1; k < lines_.size(); ++k) {
            tick();
            std::string_view l = trim_end(lines_[k].text);
            if (l == "---" || l == "...") {
                Block& b = add(BlockKind::FrontMatter);
                b.text = join_lines(lines_.subspan(1, k - 1));
                return k + 1;
            }
        }
        return 0;
    }

    int next_setext(std::size_t i, std::string_view t) {
        if (i + 1 >= lines_.size()) return 0;
        int level = setext_level(trim(lines_[i + 1].text));
        // A list item keeps its meaning above dashes: "- a" followed by "---" gives a list and
        // then a rule, not a heading.
        if (level == 0 || is_list_item_start(t)) return 0;
        return level;
    }

    std::size_t code_block(std::size_t i, std::string_view t) {
        // Three characters are remembered however long the opening run is, so a block opened with
        // four backticks is also closed by three.
        std::string_view fence = t.substr(0, 3);
        char fc = fence[0];
        Block& b = add(BlockKind::CodeBlock);
        b.lang = std::string(trim(t.substr(3)));
        std::size_t end = i + 1;
        std::size_t bytes = 0;
        for (; end < lines_.size(); ++end) {
            tick();
            std::string_view c = trim(lines_[end].text);
            // A closing line holds nothing but the fence character, at least three times, so
            // "```cpp" inside a block is content. Without a closing line the block runs to the end
            // of the lines.
            if (c.size() >= 3 && c.starts_with(fence) && c.find_first_not_of(fc) == std::string_view::npos) break;
            bytes += lines_[end].text.size() + 1;
        }
        // The lines joined by "\n", in one allocation.
        b.text.reserve(bytes);
        for (std::size_t k = i + 1; k < end; ++k) {
            if (k > i + 1) b.text.push_back('\n');
            b.text.append(lines_[k].text);
        }
        return end < lines_.size() ? end + 1 : end;
    }

    std::size_t quote(std::size_t i) {
        // Quotes open only below the depth limit and each depth has at most
        // one open at a time: one reusable line list per depth.
        thread_local std::array<std::vector<SourceLine>, MAX_MARKDOWN_DEPTH> quote_lines;
        // The index is in range because run() calls this only below the limit. The nested parser
        // works at depth_ + 1 and thus uses another list, leaving this one intact while its span
        // is being read.
        std::vector<SourceLine>& content = quote_lines[depth_];
        content.clear();
        std::size_t k = i;
        for (; k < lines_.size(); ++k) {
            tick();
            std::string_view line = lines_[k].text;
            if (trim(line).empty()) break;
            std::string_view s = trim_start(line);
            if (s.starts_with('>')) {
                // One marker is removed per level: "> > a" becomes "> a" here and "a" in the
                // nested parse. A bare ">" becomes an empty line, which separates paragraphs
                // inside the quote.
                s.remove_prefix(1);
                if (s.starts_with(' ')) s.remove_prefix(1);
                content.push_back({s, lines_[k].number});
            } else {
                // Any line that is not blank joins the quote, even one that looks like a heading
                // or a list item; only a blank line or the end stops it.
                content.push_back(lines_[k]);  // lazy continuation
            }
        }
        Block& b = add(BlockKind::Quote);
        // The nested parse reads views held in `content`, so the list may be released only after
        // it returns.
        b.blocks = parse_blocks(content, depth_ + 1);
        release_scratch(content);
        return k;
    }

    std::size_t table(std::size_t i) {
        Block& b = add(BlockKind::Table);
        b.header.reserve(max_table_cells(lines_[i].text));
        for_each_table_cell(lines_[i].text, [&](std::string_view cell) { b.header.push_back(lex_inline_text(cell)); });
        b.aligns.reserve(max_table_cells(lines_[i + 1].text));
        for_each_table_cell(lines_[i + 1].text, [&](std::string_view c) {
            // Left covers "---", ":--" and an empty cell; "--:" gives Right and ":-:" gives
            // Center.
            Align a = Align::Left;
            if (!c.empty()) {
                bool first = c.front() == ':', last = c.back() == ':';
                if (first && last)
                    a = Align::Center;
                else if (last)
                    a = Align::Right;
            }
            b.aligns.push_back(a);
        });
        // Skips the header and delimiter rows. The body then takes every following line with a "|"
        // in it, whatever else that line looks like; a blank line has none and so ends the table.
        std::size_t end = i + 2;
        while (end < lines_.size() && lines_[end].text.find('|') != std::string_view::npos) ++end;
        b.rows.reserve(end - (i + 2));
        for (std::size_t k = i + 2; k < end; ++k) {
            tick();
            std::vector<Cell>& row = b.rows.emplace_back();
            row.reserve(max_table_cells(lines_[k].text));
            for_each_table_cell(lines_[k].text, [&](std::string_view cell) { row.push_back(lex_inline_text(cell)); });
        }
        return end;
    }

    // Reads the list marker of `s` (leading whitespace removed); false when
    // the line is no item.
    static bool read_item(std::string_view s, ListItem& item, std::string_view& text) {
        std::string_view ts = trim(s);
        // Tested on the fully trimmed text, so a marker followed only by spaces is an item with
        // empty text. The branches below can then count on something following the marker.
        if (is_lone_marker(ts)) {
            std::size_t d = count_digits(ts);
            if (d > 0) {
                item.kind = ListKind::Ordered;
                item.number = read_number(ts.substr(0, d));
            } else {
                item.kind = ListKind::Bullet;
            }
            text = {};
            return true;
        }
        if (std::size_t d = count_digits(s)) {
            std::string_view rest = s.substr(d);
            bool spaced = rest.starts_with(". ") || rest.starts_with(") ");
            // "3) milk" leaves ") milk" after the digits and gives number 3 with text "milk";
            // "3.5" leaves ".5" and is no item.
            if (!spaced && rest != "." && rest != ")") return false;
            item.kind = ListKind::Ordered;
            item.number = read_number(s.substr(0, d));
            text = spaced ? trim(rest.substr(2)) : std::string_view{};
            return true;
        }
        if (s.size() >= 2 && (s[0] == '-' || s[0] == '*' || s[0] == '+') && s[1] == ' ') {
            std::string_view r = trim_start(s.substr(2));
            bool open = r.starts_with("[ ] ") || r == "[ ]";
            // The box must be followed by a space or the end: "- [x] a" is a ticked task with text
            // "a", while "- [x]y" stays a bullet whose text is "[x]y".
            bool ticked = r.size() >= 3 && r[0] == '[' && (r[1] == 'x' || r[1] == 'X') && r[2] == ']' &&
                          (r.size() == 3 || r[3] == ' ');
            if (open || ticked) {
                item.kind = ListKind::Task;
                item.done = ticked;
                text = trim(r.substr(3));
            } else {
                item.kind = ListKind::Bullet;
                text = trim(s.substr(2));
            }
            return true;
        }
        return false;
    }

    std::size_t list(std::size_t i) {
        Block& b = add(BlockKind::List);
        // Items are gathered in a reusable list and moved into one vector of
        // their exact count. Lists do not nest, but a taken list is left
        // empty, so any call running inside this one would only allocate.
        thread_local std::vector<ListItem> gathered;
        std::vector<ListItem> items;
        // Takes the reusable list, leaving an empty one behind; the swap at the end hands the
        // grown capacity back for the next list.
        items.swap(gathered);
        items.clear();
        std::size_t k = i;
        while (k < lines_.size()) {
            tick();
            std::string_view line = lines_[k].text;
            std::string_view s = trim_start(line);
            if (s.empty()) {
                // One blank line between items keeps the list going. With two in a row, the line
                // after the first is no item, so the list ends there and run() skips the blanks.
                if (k + 1 < lines_.size() && is_list_item_start(trim_start(lines_[k + 1].text))) {
                    ++k;
                    continue;
                }
                break;
            }
            ListItem item;
            std::string_view text;
            if (read_item(s, item, text)) {
                std::size_t w = line.size() - s.size();
                std::size_t tabs = 0;
                while (tabs < line.size() && line[tabs] == '\t') ++tabs;
                // Two whitespace bytes or one leading tab make a level: four spaces give 2, and
                // two tabs give max(1, 2) = 2. The cap at 6 comes before the narrowing, so deep
                // indentation cannot wrap in eight bits.
                item.depth = static_cast<std::uint8_t>(std::min<std::size_t>(std::max(w / 2, tabs), 6));
                item.spans = lex_inline_text(text);
                item.source_line = lines_[k].number;
                items.push_back(std::move(item));
                ++k;
                continue;
            }
            // A line that is no item continues the last one only when indented by two spaces or a
            // tab; otherwise it ends the list and run() reads it afresh.
            if (!items.empty() && (line.starts_with("  ") || line.starts_with('\t'))) {
                std::vector<Span>& spans = items.back().spans;
                // The space stands for the line break: "a" continued by "b" becomes "a b". Each
                // line is lexed separately, so markup opened on one line cannot close on the next.
                append_spans(spans, {Span{SpanKind::Text, " ", {}, {}}});
                append_spans(spans, lex_inline_text(s));
                ++k;
                continue;
            }
            break;
        }
        // run() calls list() only on a line that read_item accepts, so at least one item is
        // present.
        b.items.reserve(items.size());
        std::move(items.begin(), items.end(), std::back_inserter(b.items));
        items.clear();
        release_scratch(items);
        items.swap(gathered);
        return k;
    }

    bool interrupts_paragraph(std::size_t k, std::string_view t) const {
        if (t.empty() || is_thematic_break(t)) return true;
        // Carries the same depth test as run(). Without it, text at the limit would be split into
        // a new paragraph at each ">" line.
        if (depth_ < MAX_MARKDOWN_DEPTH && t.front() == '>') return true;
        // Setext headings are not tested for: in "a", "b", "---" the paragraph takes both "a" and
        // "b", and the dashes become a rule. Only a single line directly above its underline forms
        // such a heading.
        if (is_fence_start(t) || is_list_item_start(t) || atx_level(t)) return true;
        return k + 1 < lines_.size() && is_table_start(lines_[k].text, lines_[k + 1].text);
    }

    std::size_t paragraph(std::size_t i) {
        Block& b = add(BlockKind::Paragraph);
        // The first line is taken untested, because run() has already ruled out the other kinds.
        // This also ensures that the walk advances.
        std::size_t end = i + 1;
        while (end < lines_.size() && !interrupts_paragraph(end, trim(lines_[end].text))) ++end;
        b.lines.reserve(end - i);
        for (std::size_t k = i; k < end; ++k) {
            tick();
            b.lines.push_back(lex_inline_text(trim(lines_[k].text)));
        }
        return end;
    }

    // Borrowed, like the text the lines view; both must stay alive until run() returns.
    std::span<const SourceLine> lines_;
    std::size_t depth_;
    std::vector<Block> out_;
    bool front_matter_ = true;
    // Not owned; null when the caller does not need the blocks' line numbers.
    std::vector<std::uint32_t>* starts_ = nullptr;
};

// The number of "\n" in the text, sixteen bytes at a time.
std::size_t count_line_feeds(std::string_view text) {
    using Bytes = unsigned char __attribute__((vector_size(16)));
    std::size_t count = 0, i = 0;
    for (; i + 16 <= text.size(); i += 16) {
        Bytes b;
        __builtin_memcpy(&b, text.data() + i, 16);
        // A match sets all bits of its byte, and the mask reduces that to 1. After adding the
        // halves a byte is at most 2, so the eight-byte sum is at most 16 and never carries out of
        // the top byte.
        const Bytes ones = (b == '\n') & 1;
        std::uint64_t halves[2];
        __builtin_memcpy(halves, &ones, 16);
        // Each byte is 0 or 1: the multiplication sums them into the top byte.
        count += ((halves[0] + halves[1]) * 0x0101010101010101ULL) >> 56;
    }
    for (; i < text.size(); ++i) count += text[i] == '\n';
    return count;
}

// The text's lines, numbered from `first`.
std::vector<SourceLine> split_lines(std::string_view text, std::uint32_t first) {
    std::vector<SourceLine> lines;
    // One more than the line feeds is enough: only a last line without "\n" needs the extra place.
    lines.reserve(count_line_feeds(text) + 1);
    std::size_t pos = 0;
    std::uint32_t number = first;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) {
            // This line has no "\n", so a "\r" at its end is kept. "a\r\nb" gives "a" as line
            // `first` and "b" as the next; empty text gives no lines at all.
            lines.push_back({text.substr(pos), number});
            break;
        }
        std::string_view line = text.substr(pos, nl - pos);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back({line, number++});
        pos = nl + 1;
    }
    return lines;
}

}  // namespace

std::vector<Block> parse_blocks(std::span<const SourceLine> lines, std::size_t depth) {
    if (ParseWork* w = md::current_work()) w->max_block_depth = std::max(w->max_block_depth, depth);
    return BlockParser(lines, depth).run();
}

std::vector<Block> parse_markdown_counted(std::string_view text, ParseWork& work) {
    // The previous counter is put back after the parse, so a counted parse inside another one
    // leaves the outer target in place. Counts are added to what `work` already holds, so it
    // should start at zero.
    ParseWork* outer = md::current_work();
    md::set_current_work(&work);
    std::vector<Block> blocks = parse_markdown(text);
    md::set_current_work(outer);
    return blocks;
}

std::vector<Block> parse_markdown(std::string_view input) {
    // `text` may refer to this string, so it must live until parsing ends. The blocks own their
    // texts and do not depend on it afterwards.
    std::string repaired;
    std::string_view text = md::valid_utf8(input, repaired);
    return parse_blocks(split_lines(text, 0), 0);
}

std::vector<Block> parse_markdown_from(std::string_view input, std::uint32_t first_line,
                                       std::vector<std::uint32_t>& block_lines) {
    std::string repaired;
    std::string_view text = md::valid_utf8(input, repaired);
    const std::vector<SourceLine> lines = split_lines(text, first_line);
    // Goes straight to the parser at depth 0, because parse_blocks has no way to pass on the front
    // matter choice or the line list. `block_lines` must arrive empty.
    return BlockParser(lines, first_line == 0, block_lines).run();
}

bool is_list_item_start(std::string_view line) {
    std::string_view s = trim_start(line);
    if (s == "-" || s == "*" || s == "+") return true;
    if (s.size() >= 2 && (s[0] == '-' || s[0] == '*' || s[0] == '+') && s[1] == ' ') return true;
    std::size_t d = count_digits(s);
    // One to nine digits count as a number, and what follows them must be a separator with a space
    // or the end: "12. a" starts an item, "12.5" does not.
    if (d < 1 || d > 9) return false;
    std::string_view rest = s.substr(d);
    return rest.starts_with(". ") || rest.starts_with(") ") || rest == "." || rest == ")";
}

bool is_thematic_break(std::string_view text) {
    std::size_t count = 0;
    char kind = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            ++pos;
            if (md::is_whitespace(b)) continue;
            if (b != '-' && b != '*' && b != '_') return false;
            if (kind && kind != static_cast<char>(b)) return false;
            kind = static_cast<char>(b);
            ++count;
            continue;
        }
        // Beyond ASCII only whitespace is accepted, and it is skipped by its full byte length;
        // anything else means the line is text.
        std::size_t ws = md::leading_whitespace_bytes(text.substr(pos));
        if (ws == 0) return false;
        pos += ws;
    }
    // Spaces between the marks do not matter, but their number and sameness do: "- - -" passes,
    // while "--" and "-*-" do not.
    return count >= 3;
}

bool is_table_start(std::string_view line, std::string_view next_line) {
    std::string_view a = trim(line), b = trim(next_line);
    if (a.find('|') == std::string_view::npos || b.find('|') == std::string_view::npos) return false;
    // Outer bars are dropped before cutting, so "|---|:-:|" is checked as "---" and ":-:". Empty
    // pieces in between are accepted, and the number of columns is not compared with the header's.
    std::size_t first = b.find_first_not_of('|');
    if (first == std::string_view::npos) return true;  // only "|"
    b = b.substr(first, b.find_last_not_of('|') - first + 1);
    std::size_t pos = 0;
    while (true) {
        std::size_t bar = b.find('|', pos);
        std::string_view piece = trim(b.substr(pos, bar == std::string_view::npos ? std::string_view::npos : bar - pos));
        if (!piece.empty()) {
            if (piece.find_first_not_of(" -:") != std::string_view::npos) return false;
            // A piece made only of colons or spaces is no delimiter; one dash is enough.
            if (piece.find('-') == std::string_view::npos) return false;
        }
        if (bar == std::string_view::npos) return true;
        pos = bar + 1;
    }
}

std::vector<std::string> split_table_row(std::string_view line) {
    std::vector<std::string> cells;
    cells.reserve(max_table_cells(line));
    // Each cell is copied, because the view may point into a buffer that the next cell overwrites.
    for_each_table_cell(line, [&](std::string_view cell) { cells.emplace_back(cell); });
    return cells;
}

}  // namespace bw
