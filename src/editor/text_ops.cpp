#include "editor/text_ops.h"

#include <algorithm>
#include <vector>

#include "editor/char_text.h"
#include "i18n/lookup.h"

namespace bw {

using edit::Chars;
using edit::CharsView;

namespace {

bool begins_with(CharsView s, CharsView prefix) { return s.substr(0, prefix.size()) == prefix; }

// Rebuilds the text with each line of `lines` replaced by edit(line) and
// records each line's net change.
template <class Edit>
Chars rebuild_lines(CharsView s, const std::vector<edit::LineSpan>& lines, std::vector<long long>& net, Edit edit) {
    Chars out(s.substr(0, lines.front().start));
    out.reserve(s.size() + 8 * lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out.push_back(U'\n');
        CharsView line = s.substr(lines[i].start, lines[i].end - lines[i].start);
        std::size_t before = out.size();
        edit(line, out);
        net.push_back(static_cast<long long>(out.size() - before) - static_cast<long long>(line.size()));
    }
    out.append(s.substr(lines.back().end));
    return out;
}

}  // namespace

EditResult toggle_line_prefix(std::string_view text, std::size_t start, std::size_t end, std::string_view prefix_utf8,
                              std::span<const std::string_view> family_utf8) {
    const Chars s = edit::decode(text);
    const Chars prefix = edit::decode(prefix_utf8);
    // Candidates: the family, then the prefix itself, longest (in bytes) first.
    std::vector<std::string_view> order(family_utf8.begin(), family_utf8.end());
    order.push_back(prefix_utf8);
    std::stable_sort(order.begin(), order.end(), [](auto a, auto b) { return a.size() > b.size(); });
    std::vector<Chars> candidates;
    for (std::string_view c : order) candidates.push_back(edit::decode(c));

    auto lines = edit::line_range(s, start, end);
    bool all_have = true;
    for (const auto& l : lines) {
        CharsView line = CharsView(s).substr(l.start, l.end - l.start);
        if (!begins_with(line.substr(edit::indentation_length(line)), prefix)) {
            all_have = false;
            break;
        }
    }
    std::vector<long long> net;
    Chars out = rebuild_lines(s, lines, net, [&](CharsView line, Chars& o) {
        std::size_t ind = edit::indentation_length(line);
        CharsView rest = line.substr(ind);
        o.append(line.substr(0, ind));
        if (all_have) {
            o.append(rest.substr(prefix.size()));
            return;
        }
        for (const Chars& c : candidates) {
            if (!c.empty() && begins_with(rest, c)) {
                rest.remove_prefix(c.size());
                break;
            }
        }
        o.append(prefix);
        o.append(rest);
    });
    TextSelection sel = edit::shifted_selection(lines, net, start, end, s.size(), out.size());
    return edit::result(out, sel.start, sel.end);
}

namespace {

// How many times `m` repeats just before `at` (leftwards, not before `from`)
// and from `at` on (rightwards, not beyond `to`).
std::size_t run_before(CharsView v, std::size_t at, std::size_t from, char32_t m) {
    std::size_t r = 0;
    while (at - r > from && v[at - r - 1] == m) ++r;
    return r;
}
std::size_t run_from(CharsView v, std::size_t at, std::size_t to, char32_t m) {
    std::size_t r = 0;
    while (at + r < to && v[at + r] == m) ++r;
    return r;
}

// Whether a run of `run` marker characters on both sides holds the marker.
// "*" and "**" (and "_", "__") share their character: a run of three is bold
// and italic at once, a run of two is bold only, so italic is there when the
// run is odd and bold when it is at least two. Taking the run's outer
// characters for italic would strip the bold around it.
bool run_holds(std::size_t run, CharsView marker) {
    const bool emphasis = marker.size() <= 2 && (marker[0] == U'*' || marker[0] == U'_');
    if (emphasis && marker.size() == 1) return run % 2 == 1;
    return run >= marker.size();
}

// A marker made of one character repeated: its runs decide.
bool is_single_char_marker(CharsView open, CharsView close) {
    if (open.empty() || open != close) return false;
    return std::all_of(open.begin(), open.end(), [&](char32_t c) { return c == open[0]; });
}

}  // namespace

EditResult toggle_wrap(std::string_view text, std::size_t start, std::size_t end, std::string_view open_utf8,
                       std::string_view close_utf8, std::string_view placeholder) {
    const Chars s = edit::decode(text);
    const Chars open = edit::decode(open_utf8), close = edit::decode(close_utf8);
    const std::size_t n = s.size();
    const std::size_t o = open.size(), c = close.size();
    const CharsView v(s);
    const std::size_t a = std::min(start, n), b = std::min(end, n);
    const bool runs = is_single_char_marker(open, close);
    // Markers just outside the selection. Written as end <= n - c so that a
    // selection near the top of the size range cannot wrap around.
    bool outside = start >= o && end <= n && c <= n - end && start <= end && v.substr(start - o, o) == open &&
                   v.substr(end, c) == close;
    // A run is counted whole, on both sides of the selection's edge: "*x*"
    // selected in "**x**" sits in runs of two, which are bold, not italic.
    std::size_t lead = 0, trail = 0;
    if (runs) {
        CharsView sel = v.substr(a, b - a);
        lead = run_from(sel, 0, sel.size(), open[0]);
        trail = run_before(sel, sel.size(), 0, open[0]);
        // A selection of marker characters only: its halves are the two runs.
        if (lead == sel.size()) lead = trail = sel.size() / 2;
        lead += run_before(v, a, 0, open[0]);
        trail += run_from(v, b, n, open[0]);
    }
    if (outside && runs) outside = run_holds(std::min(lead, trail), open);
    if (outside) {
        Chars out(v.substr(0, start - o));
        out.append(v.substr(start, end - start));
        out.append(v.substr(end + c));
        return edit::result(out, start - o, end - o);
    }
    CharsView selected = v.substr(a, b - a);
    bool inside = selected.size() >= o + c && begins_with(selected, open) && selected.substr(selected.size() - c) == close;
    if (inside && runs) inside = run_holds(std::min(lead, trail), open);
    if (inside) {
        CharsView inner = selected.substr(o, selected.size() - o - c);
        Chars out(v.substr(0, a));
        out.append(inner);
        out.append(v.substr(b));
        return edit::result(out, a, a + inner.size());
    }
    const Chars inner = start == end ? edit::decode(placeholder) : Chars(selected);
    Chars out(v.substr(0, a));
    out.append(open);
    out.append(inner);
    out.append(close);
    out.append(v.substr(b));
    return edit::result(out, a + o, a + o + inner.size());
}

EditResult insert_link(std::string_view text, std::size_t start, std::size_t end, bool as_image,
                       std::uint8_t language_row) {
    const Chars s = edit::decode(text);
    const std::size_t n = s.size();
    const std::size_t a = std::min(start, n), b = std::min(std::max(start, end), n);
    const Chars selected = s.substr(a, b - a);
    const bool looks_like_target = selected.starts_with(U"http://") || selected.starts_with(U"https://") ||
                                   selected.starts_with(U"./") || selected.ends_with(U".md");
    const Chars placeholder = edit::decode(as_image ? lookup_translation(language_row, "画像", "image")
                                                    : lookup_translation(language_row, "リンク", "link"));
    Chars label, target;
    if (selected.empty()) {
        label = placeholder;
    } else if (looks_like_target) {
        label = placeholder;
        target = selected;
    } else {
        label = selected;
    }
    Chars out = s.substr(0, a);
    if (as_image) out.push_back(U'!');
    out += U"[" + label + U"](" + target + U")";
    out.append(s.substr(b));
    std::size_t target_at = a + (as_image ? 1 : 0) + label.size() + 3;
    return edit::result(out, target_at, target_at + target.size());
}

EditResult indent_lines(std::string_view text, std::size_t start, std::size_t end, bool indent) {
    const Chars s = edit::decode(text);
    auto lines = edit::line_range(s, start, end);
    std::vector<long long> net;
    Chars out = rebuild_lines(s, lines, net, [&](CharsView line, Chars& o) {
        if (indent) {
            o.append(U"  ");
            o.append(line);
        } else if (line.starts_with(U"  ")) {
            o.append(line.substr(2));
        } else if (line.starts_with(U' ') || line.starts_with(U'\t')) {
            o.append(line.substr(1));
        } else {
            o.append(line);
        }
    });
    TextSelection sel = edit::shifted_selection(lines, net, start, end, s.size(), out.size());
    return edit::result(out, sel.start, sel.end);
}

EditResult replace_selection(std::string_view text, std::size_t start, std::size_t end, std::string_view inserted) {
    const Chars s = edit::decode(text);
    const Chars ins = edit::decode(inserted);
    const std::size_t n = s.size();
    const std::size_t a = std::min(start, n), b = std::min(std::max(start, end), n);
    Chars out = s.substr(0, a);
    out += ins;
    out.append(s.substr(b));
    return edit::result(out, a + ins.size(), a + ins.size());
}

EditResult insert_block_after_line(std::string_view text, std::size_t position, std::string_view block) {
    const Chars s = edit::decode(text);
    const std::size_t d = edit::line_end(s, position);
    Chars ins = d == 0 ? Chars() : Chars(U"\n");
    ins += edit::decode(block);
    Chars out = s.substr(0, d);
    out += ins;
    out.append(s.substr(d));
    return edit::result(out, d + ins.size(), d + ins.size());
}

std::string leading_digits(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return std::string(text.substr(0, i));
}

}  // namespace bw
