#include "markdown/growing_parse.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "markdown/block_parser.h"

namespace bw {

namespace {

void add_line_starts(GrowingParse& g, std::size_t from) {
    const char* data = g.text.data();
    const char* end = data + g.text.size();
    for (const char* p = data + from; p != end && (p = static_cast<const char*>(std::memchr(p, '\n', end - p)));)
        g.line_starts.push_back(static_cast<std::size_t>(++p - data));
}

// Parses g.text again from the first line of block `from` on.
void parse_from_block(GrowingParse& g, std::size_t from, GrowthStep& step) {
    const std::uint32_t line = from < g.block_lines.size() ? g.block_lines[from] : 0;
    const std::size_t offset = g.line_starts[line];
    g.blocks.resize(from);
    g.block_lines.resize(from);
    std::vector<std::uint32_t> lines;
    std::vector<Block> rest = parse_markdown_from(std::string_view(g.text).substr(offset), line, lines);
    g.blocks.insert(g.blocks.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    g.block_lines.insert(g.block_lines.end(), lines.begin(), lines.end());
    step.kept = from;
    step.parsed_bytes = g.text.size() - offset;
}

// The line holding byte `offset`.
std::size_t line_of(const std::vector<std::size_t>& starts, std::size_t offset) {
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
}

void move_lines(Block& b, std::int64_t by) {
    for (ListItem& item : b.items) item.source_line = static_cast<std::uint32_t>(item.source_line + by);
    for (Block& inner : b.blocks) move_lines(inner, by);
}

bool opens_front_matter(std::string_view text) {
    const std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) return false;
    std::string_view first = text.substr(0, nl);
    while (!first.empty() && (first.back() == ' ' || first.back() == '\t' || first.back() == '\r')) first.remove_suffix(1);
    return first == "---";
}

// The end of the line that closes the front matter opened on line 0 (the
// whole text when none does).
std::size_t front_matter_end(std::string_view text) {
    std::size_t pos = text.find('\n') + 1;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view l = text.substr(pos, end - pos);
        while (!l.empty() && (l.back() == ' ' || l.back() == '\t' || l.back() == '\r')) l.remove_suffix(1);
        if (l == "---" || l == "...") return end;
        pos = end + 1;
    }
    return text.size();
}

// Lines a block's extent and kind may read past its end: a blank line, the
// next line and the one after it (a table's delimiter row, a setext
// underline), and one more for safety.
constexpr std::size_t LOOKAHEAD_LINES = 4;

}  // namespace

ReparseStep edit_markdown(GrowingParse& g, std::size_t from, std::size_t removed, std::string_view inserted,
                       std::size_t max_parse_bytes) {
    ReparseStep step;
    const std::size_t old_size = g.text.size();
    from = std::min(from, old_size);
    removed = std::min(removed, old_size - from);
    const std::size_t old_end = from + removed;  // the end of the replaced bytes in the old text
    const std::string removed_text = g.text.substr(from, removed);
    g.text.replace(from, removed, inserted);
    const std::size_t new_size = g.text.size();
    const std::int64_t delta = static_cast<std::int64_t>(inserted.size()) - static_cast<std::int64_t>(removed);
    const std::string_view text = g.text;

    if (g.line_starts.empty()) {  // never parsed
        if (new_size > max_parse_bytes) {
            g.text.replace(from, inserted.size(), removed_text);
            return step;
        }
        std::string all = std::move(g.text);
        g = {};
        grow_markdown(g, all);
        step.done = true;
        step.parsed_bytes = new_size;
        return step;
    }

    const std::vector<std::size_t>& starts = g.line_starts;  // of the old text until the end
    const std::size_t n = g.blocks.size();
    // Blocks whose first line lies more than one line before the edited one
    // end, and are told apart from what follows them, before the edit can
    // reach them; the block before the first other one may still reach it.
    const std::size_t c = line_of(starts, from);
    const std::size_t j = static_cast<std::size_t>(
        std::lower_bound(g.block_lines.begin(), g.block_lines.end(), c == 0 ? 0 : static_cast<std::uint32_t>(c - 1)) -
        g.block_lines.begin());
    std::size_t front = j > 0 ? j - 1 : 0;
    // Front matter reaches from line 0 to its closing line, wherever that is.
    std::size_t at_least = 0;  // the window must reach this far in the new text
    if (opens_front_matter(text) && (front == 0 || g.blocks.empty() || g.blocks[0].kind != BlockKind::FrontMatter)) {
        front = 0;
        at_least = front_matter_end(text);
    }
    const std::uint32_t restart_line = front == 0 ? 0 : g.block_lines[front];
    const std::size_t restart = starts[restart_line];
    const std::int64_t line_delta =
        static_cast<std::int64_t>(std::count(inserted.begin(), inserted.end(), '\n')) -
        static_cast<std::int64_t>(std::count(removed_text.begin(), removed_text.end(), '\n'));

    // Old blocks starting past the replaced bytes (their line feed before
    // them unchanged too) are where the new parse may meet the old one.
    auto first_block_after = [&](std::size_t old_offset) {
        if (old_offset >= old_size) return n;
        const std::size_t line = line_of(starts, old_offset);
        return static_cast<std::size_t>(
            std::upper_bound(g.block_lines.begin(), g.block_lines.end(), static_cast<std::uint32_t>(line)) -
            g.block_lines.begin());
    };
    // In old offsets: past the replaced bytes and past the front matter's end.
    const std::size_t new_end = from + inserted.size();
    const std::size_t old_at_least =
        at_least > new_end ? static_cast<std::size_t>(static_cast<std::int64_t>(at_least) - delta) : old_end;
    std::size_t k = first_block_after(std::max(old_end, old_at_least));
    std::vector<Block> parsed;
    std::vector<std::uint32_t> lines;
    std::size_t meet = 0;  // parsed blocks before the meeting block
    while (true) {
        std::size_t window_end = new_size;
        std::uint32_t meet_line = 0;
        if (k < n) {
            const std::size_t old_line = g.block_lines[k];
            meet_line = static_cast<std::uint32_t>(static_cast<std::int64_t>(old_line) + line_delta);
            const std::size_t past = old_line + LOOKAHEAD_LINES;
            window_end = past < starts.size()
                             ? static_cast<std::size_t>(static_cast<std::int64_t>(starts[past]) + delta)
                             : new_size;
        }
        if (step.parsed_bytes + (window_end - restart) > max_parse_bytes) {
            g.text.replace(from, inserted.size(), removed_text);
            return {};
        }
        step.parsed_bytes += window_end - restart;
        lines.clear();
        parsed = parse_markdown_from(text.substr(restart, window_end - restart), restart_line, lines);
        if (window_end == new_size) {
            meet = parsed.size();
            k = n;
            break;
        }
        auto at = std::lower_bound(lines.begin(), lines.end(), meet_line);
        if (at != lines.end() && *at == meet_line) {
            meet = static_cast<std::size_t>(at - lines.begin());
            break;
        }
        // Not met (a code fence opened above swallows it): twice as far.
        const std::size_t old_window_end =
            static_cast<std::size_t>(static_cast<std::int64_t>(window_end) - delta);
        k = std::max(k + 1, first_block_after(old_window_end + (window_end - restart)));
    }

    // Line starts: those before the edit stay, those inside it are the
    // inserted text's, those after it move by the bytes added.
    {
        std::vector<std::size_t>& ls = g.line_starts;
        const auto keep_end = std::upper_bound(ls.begin(), ls.end(), from);
        const auto tail = std::upper_bound(keep_end, ls.end(), old_end);
        for (auto it = tail; it != ls.end(); ++it) *it = static_cast<std::size_t>(static_cast<std::int64_t>(*it) + delta);
        std::vector<std::size_t> middle;
        for (std::size_t i = 0; i < inserted.size(); ++i)
            if (inserted[i] == '\n') middle.push_back(from + i + 1);
        const auto at = ls.erase(keep_end, tail);
        ls.insert(at, middle.begin(), middle.end());
    }
    // Blocks: [front, k) replaced by the parsed ones before the meeting one.
    const std::size_t replaced = k - front;
    if (replaced == meet) {
        std::move(parsed.begin(), parsed.begin() + static_cast<std::ptrdiff_t>(meet),
                  g.blocks.begin() + static_cast<std::ptrdiff_t>(front));
        std::copy_n(lines.begin(), meet, g.block_lines.begin() + static_cast<std::ptrdiff_t>(front));
    } else {
        const auto first = g.blocks.begin() + static_cast<std::ptrdiff_t>(front);
        const auto at = g.blocks.erase(first, first + static_cast<std::ptrdiff_t>(replaced));
        g.blocks.insert(at, std::make_move_iterator(parsed.begin()),
                        std::make_move_iterator(parsed.begin() + static_cast<std::ptrdiff_t>(meet)));
        const auto lfirst = g.block_lines.begin() + static_cast<std::ptrdiff_t>(front);
        const auto lat = g.block_lines.erase(lfirst, lfirst + static_cast<std::ptrdiff_t>(replaced));
        g.block_lines.insert(lat, lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(meet));
    }
    step.front = front;
    step.back = n - k;
    if (line_delta != 0) {
        for (std::size_t i = g.blocks.size() - step.back; i < g.blocks.size(); ++i) {
            move_lines(g.blocks[i], line_delta);
            g.block_lines[i] = static_cast<std::uint32_t>(g.block_lines[i] + line_delta);
        }
    }
    step.done = true;
    return step;
}

GrowthStep grow_markdown(GrowingParse& g, std::string_view text) {
    GrowthStep step;
    const bool grows = text.size() >= g.text.size() && std::string_view(text).starts_with(g.text) && !g.line_starts.empty();
    if (grows && text.size() == g.text.size()) {
        step.kept = g.blocks.size();
        return step;
    }
    step.changed = true;
    if (!grows) {
        // Room for what is typed into it: the first key would otherwise
        // reallocate and copy the whole text while the user types.
        std::string own;
        own.reserve(text.size() + std::max<std::size_t>(4096, text.size() / 8));
        own.assign(text);
        g.text.swap(own);
        g.blocks.clear();
        g.block_lines.clear();
        g.line_starts.assign(1, 0);
        add_line_starts(g, 0);
        parse_from_block(g, 0, step);
        return step;
    }
    // A block's extent and content depend on its own lines and at most the
    // two lines after its end (a blank line and what follows it, or a table's
    // delimiter row), and where the next block starts depends on the same
    // lines. So the blocks before block j stay as they are while the lines
    // up to the one after j's first line were complete (ended by "\n")
    // before this step: nothing added at the end can reach them. A text
    // opening with "---" may yet become front matter that swallows every
    // block below it, until its closing line came.
    const std::size_t complete = g.line_starts.size() - 1;  // lines ended by "\n" before this step
    std::size_t from = g.blocks.size();
    while (from > 0 && static_cast<std::size_t>(g.block_lines[from - 1]) + 1 >= complete) --from;
    if (from > 0) --from;  // the last settled block's own extent may still grow
    if (g.text.starts_with("---") && (g.blocks.empty() || g.blocks[0].kind != BlockKind::FrontMatter)) from = 0;
    const std::size_t old_size = g.text.size();
    g.text.append(text.substr(old_size));
    add_line_starts(g, old_size);
    parse_from_block(g, from, step);
    return step;
}

}  // namespace bw
