#include "text_flow/text_flow.h"

#include <algorithm>

#include "i18n/unicode.h"
#include "text_flow/line_breaks.h"
#include "text_flow/unicode_text.h"

namespace bw {

namespace {

struct Segment {
    std::uint32_t run, begin, end;
    float width;
};

// A stretch of text no break may fall into (except when it is wider than a
// line), with the gap in front of it.
struct Atom {
    std::uint32_t first_seg = 0, seg_count = 0;
    float width = 0;
    float gap_before = 0;
    // The bidi level of the white space making that gap, when the runs say
    // it (given breaks): -1 when unknown.
    int gap_level = -1;
    int newlines_before = 0;
    std::uint32_t newline_run = 0;  // style of the empty lines made by those
};

char32_t next_char(std::string_view s, std::size_t& pos) {
    const unsigned char b = static_cast<unsigned char>(s[pos]);
    if (b < 0x80) {
        ++pos;
        return b;
    }
    return text::decode_next(s, pos);
}

class Builder {
public:
    Builder(std::span<const FlowRun> runs, const FlowMetrics& m, const FlowOptions& o)
        : runs_(runs), metrics_(m), opt_(o) {}

    FlowLayout run() {
        split_atoms();
        for (const Atom& atom : atoms_) {
            if (stopped_) break;
            place(atom);
        }
        if (!stopped_) {
            for (int i = 0; i < trailing_newlines_ && !stopped_; ++i) new_line(trailing_run_);
            finish_line();
        }
        arrange();
        return std::move(out_);
    }

private:
    // --- atoms
    void split_atoms() {
        Atom atom;
        bool pending_gap = false;
        float gap = 0;
        int gap_level = -1;
        int newlines = 0;
        std::uint32_t newline_run = 0;
        char32_t prev = 0, before_prev = 0;  // 0: none (start, white space, line feed)
        std::uint32_t prev_run = 0;
        auto close = [&] {
            if (atom.seg_count) atoms_.push_back(atom);
            atom = Atom{};
            atom.first_seg = static_cast<std::uint32_t>(segs_.size());
        };
        // White space: one gap before the next word, however many spaces.
        auto open_gap = [&](std::uint32_t r) {
            const FlowRun& run = runs_[r];
            if (!pending_gap) {
                pending_gap = true;
                gap = metrics_.advance(run.style, U' ');
                gap_level = -1;
            }
            if (run.given_breaks) gap_level = gap_level < 0 ? level_of(r) : std::min(gap_level, level_of(r));
            prev = before_prev = 0;
        };
        // A character joins the current word, or starts the next one when
        // the flow may break before it.
        auto add = [&](bool starts_word, std::uint32_t r, std::size_t at, std::size_t end, char32_t c) {
            if (starts_word) {
                close();
                atom.gap_before = pending_gap ? gap : 0;
                atom.gap_level = pending_gap ? gap_level : -1;
                atom.newlines_before = newlines;
                atom.newline_run = newline_run;
                newlines = 0;
                pending_gap = false;
            }
            add_char(atom, r, at, end, c);
            before_prev = prev;
            prev = c;
            prev_run = r;
        };
        for (std::uint32_t r = 0; r < runs_.size(); ++r) {
            const FlowRun& run = runs_[r];
            const std::string_view s = run.text;
            std::size_t pos = 0;
            std::size_t next_break = 0;  // index into run.breaks
            while (pos < s.size()) {
                const std::size_t at = pos;
                const char32_t c = next_char(s, pos);
                bool given_break = false;
                if (run.given_breaks) {
                    while (next_break < run.breaks.size() && run.breaks[next_break] < at) ++next_break;
                    given_break = (at == 0 && run.break_before) ||
                                  (next_break < run.breaks.size() && run.breaks[next_break] == at);
                }
                if (c == U'\n') {
                    close();
                    ++newlines;
                    newline_run = r;
                    pending_gap = false;
                    prev = before_prev = 0;
                    continue;
                }
                // Inside a kept-together run white space is text (code
                // indentation stays); the run starts a new word after a gap.
                // Right-to-left text arrives in display order, so a break
                // inside one of its words (after a hyphen, between CJK
                // characters, before an emoji) would have the line reordering
                // swap the word's own pieces: its words break only at white
                // space (or when wider than a line).
                const bool rtl_word = level_of(r) % 2 == 1 && prev != 0 && prev_run == r && !text::is_whitespace(c);
                const bool together =
                    rtl_word || (run.keep_together && ((prev != 0 && prev_run == r) || text::is_whitespace(c)));
                if (run.given_breaks) {
                    // White space is a gap where a line may break after it,
                    // text elsewhere; the run says where lines may break.
                    if (text::is_whitespace(c) && !run.keep_together && gap_follows(r, at)) {
                        open_gap(r);
                        continue;
                    }
                    add(pending_gap || (atom.seg_count && given_break) || newlines, r, at, pos, c);
                    continue;
                }
                if (text::is_whitespace(c) && !together) {
                    open_gap(r);
                    continue;
                }
                add(pending_gap || (atom.seg_count && !together && flow::break_between(before_prev, prev, c)) || newlines,
                    r, at, pos, c);
            }
        }
        close();
        trailing_newlines_ = newlines;
        trailing_run_ = newline_run;
        if (atoms_.empty() && !runs_.empty()) first_empty_ = true;
    }

    void add_char(Atom& atom, std::uint32_t r, std::size_t at, std::size_t pos, char32_t c) {
        const float w = metrics_.advance(runs_[r].style, c);
        if (atom.seg_count && segs_.back().run == r && segs_.back().end == at) {
            segs_.back().end = static_cast<std::uint32_t>(pos);
            segs_.back().width += w;
        } else {
            segs_.push_back({r, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(pos), w});
            ++atom.seg_count;
        }
        atom.width += w;
    }

    // Whether a line may break after the white space starting at byte `at`
    // of run `r` (a run with given breaks): at the end of the text, before a
    // line feed, or where the run (or the next one) says so.
    bool gap_follows(std::uint32_t r, std::size_t at) const {
        for (std::uint32_t k = r; k < runs_.size(); ++k) {
            const FlowRun& run = runs_[k];
            const std::string_view s = run.text;
            std::size_t pos = k == r ? at : 0;
            if (k != r && !run.given_breaks) return true;
            if (k != r && pos < s.size() && run.break_before) return true;
            while (pos < s.size()) {
                std::size_t next = pos;
                const char32_t c = next_char(s, next);
                if (c == U'\n') return true;
                if (!text::is_whitespace(c))
                    return std::binary_search(run.breaks.begin(), run.breaks.end(), static_cast<std::uint32_t>(pos));
                pos = next;
            }
        }
        return true;
    }

    // --- lines
    void new_line(std::uint32_t style_run) {
        finish_line();
        if (opt_.max_lines > 0 && static_cast<int>(out_.lines.size()) >= opt_.max_lines) {
            stopped_ = true;
            cut_with_ellipsis();
            return;
        }
        open_line();
        line_style_ = style_run;
    }

    void open_line() {
        line_ = FlowLine{};
        line_.first = static_cast<std::uint32_t>(out_.fragments.size());
        line_open_ = true;
        x_ = 0;
    }

    void finish_line() {
        if (!line_open_) {
            if (!out_.lines.empty() || !first_empty_) return;
            open_line();
            line_.height = metrics_.line_height(runs_.front().style);
        }
        line_.count = static_cast<std::uint32_t>(out_.fragments.size()) - line_.first;
        line_.width = x_;
        if (line_.count == 0 && !runs_.empty()) line_.height = metrics_.line_height(runs_[line_style_].style);
        out_.lines.push_back(line_);
        line_open_ = false;
    }

    void put(std::uint32_t run, std::uint32_t begin, std::uint32_t end, float width) {
        // Words of one run one space apart make one fragment (fewer draw
        // calls); right-to-left lines keep every word apart for mirroring.
        if (opt_.direction == FlowDirection::LeftToRight && runs_[run].depth == 0 &&
            out_.fragments.size() > line_.first) {
            FlowFragment& last = out_.fragments.back();
            if (last.run == run && !last.ellipsis && last.end + 1 == begin && runs_[run].text[last.end] == ' ') {
                last.end = end;
                last.width = x_ + width - last.x;
                x_ += width;
                return;
            }
        }
        FlowFragment f;
        f.run = run;
        f.begin = begin;
        f.end = end;
        f.x = x_;
        f.width = width;
        f.height = metrics_.line_height(runs_[run].style);
        line_.height = std::max(line_.height, f.height);
        out_.fragments.push_back(f);
        atom_of_.push_back(atom_index_);
        gap_level_of_.push_back(gap_level_);
        x_ += width;
    }

    void place(const Atom& atom) {
        if (!line_open_) open_line();
        for (int i = 0; i < atom.newlines_before && !stopped_; ++i) new_line(atom.newline_run);
        if (stopped_) return;
        const bool wrap = opt_.wrap_width > 0;
        const bool empty = out_.fragments.size() == line_.first;
        float gap = empty ? 0 : atom.gap_before;
        if (wrap && !empty && x_ + gap + atom.width > opt_.wrap_width) {
            new_line(0);
            if (stopped_) return;
            gap = 0;
        }
        x_ += gap;
        ++atom_index_;
        gap_level_ = atom.gap_level;
        if (!wrap || atom.width <= opt_.wrap_width) {
            for (std::uint32_t i = 0; i < atom.seg_count; ++i) {
                const Segment& s = segs_[atom.first_seg + i];
                put(s.run, s.begin, s.end, s.width);
            }
            return;
        }
        // Wider than a line: cut between characters, from where the word
        // starts (the right end of right-to-left display text).
        for (std::uint32_t i = 0; i < atom.seg_count && !stopped_; ++i) {
            const Segment& s = segs_[atom.first_seg + i];
            if (level_of(s.run) % 2) {
                cut_backwards(s);
                continue;
            }
            std::size_t pos = s.begin, piece = s.begin;
            float w = 0;
            for (const std::uint32_t end : cluster_ends(s)) {
                const std::size_t at = pos;
                pos = end;
                const float cw = text_width(s.run, at, pos);
                if (x_ + w + cw > opt_.wrap_width && (x_ + w > 0)) {
                    const std::size_t cut = soft_wrap_point(s.run, piece, at);
                    const float cut_w = cut == at ? w : text_width(s.run, piece, cut);
                    if (cut > piece) put(s.run, static_cast<std::uint32_t>(piece), static_cast<std::uint32_t>(cut), cut_w);
                    new_line(0);
                    if (stopped_) return;
                    ++atom_index_;
                    piece = cut;
                    w -= cut_w;
                }
                w += cw;
            }
            if (pos > piece) put(s.run, static_cast<std::uint32_t>(piece), static_cast<std::uint32_t>(pos), w);
        }
    }

    // Where a kept-together run (a line of code, verbatim text) wider than a
    // line breaks before `at`: after its last space with text before it, as
    // an editor's soft wrap does, so words stay whole; `at` itself (between
    // characters) when the piece has no such space.
    std::size_t soft_wrap_point(std::uint32_t run, std::size_t piece, std::size_t at) const {
        if (!runs_[run].keep_together || at <= piece) return at;
        const std::string_view t = runs_[run].text;
        const std::size_t space = t.find_last_of(' ', at - 1);
        if (space == std::string_view::npos || space < piece) return at;
        const std::string_view before = t.substr(piece, space - piece);
        if (before.find_first_not_of(' ') == std::string_view::npos) return at;  // indentation only
        return space + 1;
    }

    // Where the grapheme clusters of a segment end (a letter and its marks,
    // an emoji and its modifier, a flag), the segment's end last (none when
    // it is empty): a word cut because it is wider than a line is cut
    // between clusters. ICU reads the segment once, however long the word.
    std::vector<std::uint32_t> cluster_ends(const Segment& s) const {
        std::vector<std::uint32_t> ends =
            flow::grapheme_boundaries(std::string_view(runs_[s.run].text).substr(s.begin, s.end - s.begin));
        for (std::uint32_t& b : ends) b += s.begin;
        // Shaped glyphs of one cluster stay together, and end where it ends
        // (its glyphs in drawing order may look like other clusters).
        const auto& glued = runs_[s.run].clusters;
        if (!glued.empty()) {
            std::erase_if(ends, [&](std::uint32_t b) {
                auto it = std::upper_bound(glued.begin(), glued.end(), std::pair<std::uint32_t, std::uint32_t>(b, ~0u));
                return it != glued.begin() && std::prev(it)->first < b && b < std::prev(it)->second;
            });
            for (const auto& [first, last] : glued)
                for (const std::uint32_t b : {first, last})
                    if (b > s.begin && b < s.end) ends.push_back(b);
            std::sort(ends.begin(), ends.end());
            ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
        }
        if (s.end > s.begin) ends.push_back(s.end);
        return ends;
    }

    float text_width(std::uint32_t run, std::size_t begin, std::size_t end) const {
        const std::string_view t = runs_[run].text;
        float w = 0;
        for (std::size_t pos = begin; pos < end;) w += metrics_.advance(runs_[run].style, next_char(t, pos));
        return w;
    }

    // Right-to-left display text read from its last character back: each
    // line takes the next piece towards the left end.
    void cut_backwards(const Segment& s) {
        const std::vector<std::uint32_t> ends = cluster_ends(s);
        std::size_t pos = s.end, piece = s.end;
        float w = 0;
        for (std::size_t k = ends.size(); k-- > 0;) {
            const std::size_t at = k ? ends[k - 1] : s.begin;
            const float cw = text_width(s.run, at, pos);
            if (x_ + w + cw > opt_.wrap_width && (x_ + w > 0)) {
                if (piece > pos) put(s.run, static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(piece), w);
                new_line(0);
                if (stopped_) return;
                ++atom_index_;
                piece = pos;
                w = 0;
            }
            w += cw;
            pos = at;
        }
        if (piece > pos) put(s.run, static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(piece), w);
    }

    // The bidi level of a run: the flow's own (0 left to right, 1 right to
    // left) plus the run's depth.
    int level_of(std::uint32_t run) const { return level_of_flow() + runs_[run].depth; }

    // The last kept line ends with "…" where it fits.
    void cut_with_ellipsis() {
        out_.truncated = true;
        if (!opt_.ellipsis || out_.lines.empty()) return;
        FlowLine& line = out_.lines.back();
        std::uint32_t style_run = line.count ? out_.fragments[line.first + line.count - 1].run : 0;
        if (runs_.empty()) return;
        const FlowStyle& style = runs_[style_run].style;
        float ell = 0;
        for (std::size_t p = 0; p < FLOW_ELLIPSIS.size();) ell += metrics_.advance(style, next_char(FLOW_ELLIPSIS, p));
        const float limit = opt_.wrap_width > 0 ? opt_.wrap_width : 1e30f;
        float width = line.count ? out_.fragments[line.first + line.count - 1].x +
                                       out_.fragments[line.first + line.count - 1].width
                                 : 0;
        while (line.count && width + ell > limit) {
            FlowFragment& f = out_.fragments[line.first + line.count - 1];
            const std::string_view t = runs_[f.run].text;
            std::size_t last = f.end - 1;
            while (last > f.begin && !text::is_char_boundary(t, last)) --last;
            std::size_t p = last;
            const float cw = metrics_.advance(runs_[f.run].style, next_char(t, p));
            f.end = static_cast<std::uint32_t>(last);
            f.width -= cw;
            width -= cw;
            if (f.end == f.begin) {
                out_.fragments.erase(out_.fragments.begin() + line.first + line.count - 1);
                atom_of_.erase(atom_of_.begin() + line.first + line.count - 1);
                gap_level_of_.erase(gap_level_of_.begin() + line.first + line.count - 1);
                --line.count;
                width = line.count ? out_.fragments[line.first + line.count - 1].x +
                                         out_.fragments[line.first + line.count - 1].width
                                   : 0;
            }
        }
        FlowFragment e;
        e.run = style_run;
        e.x = width;
        e.width = ell;
        e.height = metrics_.line_height(style);
        e.ellipsis = true;
        out_.fragments.insert(out_.fragments.begin() + line.first + line.count, e);
        atom_of_.insert(atom_of_.begin() + line.first + line.count, ++atom_index_);
        gap_level_of_.insert(gap_level_of_.begin() + line.first + line.count, -1);
        ++line.count;
        line.width = width + ell;
        line.height = std::max(line.height, e.height);
    }

    // Vertical positions, alignment and each line's display order.
    void arrange() {
        float y = 0, widest = 0;
        for (FlowLine& line : out_.lines) {
            widest = std::max(widest, line.width);
            if (&line != &out_.lines.front()) y += opt_.line_gap;
            line.y = y;
            y += line.height;
        }
        const float box = opt_.wrap_width > 0 && (opt_.align != FlowAlign::Start || opt_.direction ==
                                                  FlowDirection::RightToLeft)
                              ? std::max(opt_.wrap_width, widest)
                              : widest;
        const bool rtl = opt_.direction == FlowDirection::RightToLeft;
        for (FlowLine& line : out_.lines) {
            float shift = 0;
            if (opt_.align == FlowAlign::Center) shift = (box - line.width) * 0.5f;
            if (opt_.align == FlowAlign::End) shift = box - line.width;
            order_line(line, rtl ? box - line.width - shift : shift);
            for (std::uint32_t k = line.first; k < line.first + line.count; ++k) {
                FlowFragment& f = out_.fragments[k];
                f.y = line.y + (opt_.valign == FlowVAlign::Center ? (line.height - f.height) * 0.5f : 0);
            }
        }
        out_.width = box;
        out_.height = y;
    }

    // Places a line's words from `left` in display order. The line is laid
    // out in reading order; its words (a word's fragments at one level stay
    // together, in their order) and the gaps between them are reordered as
    // the bidi algorithm reorders a line (flow::visual_order). A gap takes
    // the level of its white space where the runs carry the algorithm's
    // levels (the space between two numbers in a right-to-left line reads
    // right to left, so each number stands alone); otherwise the lower level
    // of its two neighbours, so it stays inside a phrase and at the edge of
    // one.
    void order_line(const FlowLine& line, float left) {
        struct Piece {
            std::uint32_t first = 0, end = 0;  // fragments; first == end: a gap
            float start = 0, width = 0;
            int level = 0;
        };
        std::vector<Piece> pieces;
        const std::uint32_t end = line.first + line.count;
        for (std::uint32_t i = line.first; i < end;) {
            const int level = fragment_level(i);
            std::uint32_t j = i;
            while (j < end && atom_of_[j] == atom_of_[i] && fragment_level(j) == level) ++j;
            const float start = out_.fragments[i].x;
            const float stop = out_.fragments[j - 1].x + out_.fragments[j - 1].width;
            if (!pieces.empty()) {
                const Piece& prev = pieces.back();
                const float gap_start = prev.start + prev.width;
                const bool between_words = atom_of_[prev.end - 1] != atom_of_[i];
                const int gap_level =
                    between_words && gap_level_of_[i] >= 0 ? gap_level_of_[i] : std::min(prev.level, level);
                pieces.push_back({i, i, gap_start, start - gap_start, gap_level});
            }
            pieces.push_back({i, j, start, stop - start, level});
            i = j;
        }
        if (pieces.empty()) return;
        std::vector<std::uint8_t> levels;
        levels.reserve(pieces.size());
        for (const Piece& p : pieces) levels.push_back(static_cast<std::uint8_t>(p.level));
        float x = left;
        for (const std::int32_t k : flow::visual_order(levels)) {
            const Piece& p = pieces[k];
            // A right-to-left word whose styles change inside it comes as
            // pieces each in display order, the first read standing at the
            // right (runs with given breaks; other callers hand their words
            // already in display order).
            const bool mirrored = p.level % 2 == 1 && p.end > p.first + 1 &&
                                  std::all_of(out_.fragments.begin() + p.first, out_.fragments.begin() + p.end,
                                              [&](const FlowFragment& f) { return runs_[f.run].given_breaks; });
            for (std::uint32_t f = p.first; f < p.end; ++f) {
                FlowFragment& frag = out_.fragments[f];
                const float offset = frag.x - p.start;
                frag.x = mirrored ? x + p.width - offset - frag.width : x + offset;
            }
            x += p.width;
        }
    }

    int fragment_level(std::uint32_t fragment) const {
        const FlowFragment& f = out_.fragments[fragment];
        return f.ellipsis ? level_of_flow() : level_of(f.run);
    }
    int level_of_flow() const { return opt_.direction == FlowDirection::RightToLeft ? 1 : 0; }

    std::span<const FlowRun> runs_;
    const FlowMetrics& metrics_;
    const FlowOptions& opt_;
    std::vector<Segment> segs_;
    std::vector<Atom> atoms_;
    std::vector<std::uint32_t> atom_of_;  // per fragment: the word it belongs to
    std::vector<int> gap_level_of_;       // per fragment: its word's Atom::gap_level
    int gap_level_ = -1;                  // of the word being placed
    std::uint32_t atom_index_ = 0;
    int trailing_newlines_ = 0;
    std::uint32_t trailing_run_ = 0;
    bool first_empty_ = false;
    FlowLayout out_;
    FlowLine line_;
    bool line_open_ = false;
    std::uint32_t line_style_ = 0;  // the style of an empty line
    bool stopped_ = false;
    float x_ = 0;
};

}  // namespace

FlowLayout layout_flow(std::span<const FlowRun> runs, const FlowMetrics& metrics, const FlowOptions& options) {
    return Builder(runs, metrics, options).run();
}

std::string_view fragment_text(const FlowFragment& fragment, std::span<const FlowRun> runs) {
    if (fragment.ellipsis) return FLOW_ELLIPSIS;
    return std::string_view(runs[fragment.run].text).substr(fragment.begin, fragment.end - fragment.begin);
}

std::optional<std::int32_t> flow_link_at(const FlowLayout& layout, std::span<const FlowRun> runs, float x, float y) {
    for (const FlowFragment& f : layout.fragments) {
        const std::int32_t link = runs[f.run].style.link;
        if (link < 0) continue;
        if (x >= f.x && x < f.x + f.width && y >= f.y && y < f.y + f.height) return link;
    }
    return std::nullopt;
}

}  // namespace bw
