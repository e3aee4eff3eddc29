/*
 * Turns styled input runs into the runs a line flow can place: text in display order, each with
 * its depth and its permitted breaks. The runs are first joined into one string, so that direction
 * and break analysis see across style borders. Each run is then cut into pieces of one level and
 * kind, which pass through a shaper and are either joined to the run before or started as a new
 * one. Offsets are in bytes throughout.
 */
#include "text_flow/paragraph.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "i18n/unicode.h"

namespace bw {

namespace {

char32_t char_at(std::string_view s, std::size_t at) {
    std::size_t pos = at;
    return text::decode_next(s, pos);
}

}  // namespace

// Reverses whole grapheme clusters but keeps the code points inside each in order, so a combining
// mark still follows its base. Brackets are mirrored: "a(b" taken right to left becomes "b)a".
std::string unshaped_display_form(std::string_view logical, bool right_to_left) {
    const std::string plain = text::without_bidi_controls(logical);
    if (!right_to_left) return plain;
    std::vector<std::uint32_t> cuts = flow::grapheme_boundaries(plain);
    // With 0 and the size added, each neighbouring pair of cuts bounds one cluster; empty text
    // gives an empty range.
    cuts.insert(cuts.begin(), 0);
    cuts.push_back(static_cast<std::uint32_t>(plain.size()));
    std::string out;
    out.reserve(plain.size());
    for (std::size_t k = cuts.size() - 1; k > 0; --k) {
        std::size_t pos = cuts[k - 1];
        while (pos < cuts[k]) {
            const char32_t c = text::decode_next(plain, pos);
            text::append_utf8(out, static_cast<char32_t>(u_charMirror(static_cast<UChar32>(c))));
        }
    }
    return out;
}

FlowParagraph prepare_paragraph(std::span<const FlowRun> runs, flow::BaseDirection base) {
    // This fallback shaper leaves the clusters empty, so the resulting runs carry none.
    return prepare_paragraph(runs, base, [](std::string_view logical, bool rtl, FlowClusters&) {
        return unshaped_display_form(logical, rtl);
    });
}

FlowParagraph prepare_paragraph(std::span<const FlowRun> runs, flow::BaseDirection base, const FlowShaper& shape) {
    FlowParagraph para;
    std::string all;
    std::vector<std::uint32_t> run_start;
    for (const FlowRun& r : runs) {
        run_start.push_back(static_cast<std::uint32_t>(all.size()));
        all += r.text;
    }
    // The extra entry gives the last run an end too: texts "ab" and "cde" yield 0, 2, 5.
    run_start.push_back(static_cast<std::uint32_t>(all.size()));
    const flow::BidiLevels bidi = flow::bidi_levels(all, base);
    para.direction = bidi.paragraph_level % 2 ? FlowDirection::RightToLeft : FlowDirection::LeftToRight;

    // One slot more than there are bytes, so an opportunity at the very end of the text can be
    // stored.
    std::vector<bool> may_break(all.size() + 1, false);
    for (const std::uint32_t b : flow::line_break_opportunities(all)) may_break[b] = true;
    // Only breaks strictly inside a kept-together run are cleared; one at its first byte stays, so
    // the run as a whole can still move to a new line.
    for (std::size_t r = 0; r < runs.size(); ++r)
        if (runs[r].keep_together)
            for (std::uint32_t b = run_start[r] + 1; b < run_start[r + 1]; ++b) may_break[b] = false;

    for (std::size_t r = 0; r < runs.size(); ++r) {
        const FlowRun& in = runs[r];
        const std::uint32_t end = run_start[r + 1];
        constexpr std::size_t NONE = static_cast<std::size_t>(-1);
        // An index and not a reference, because adding to para.runs may move its elements.
        std::size_t out = NONE;  // the run even-level pieces of this input run join
        bool carry_break = false;  // a break before a piece that shaped to nothing
        auto start_run = [&](std::uint8_t depth, bool break_before) -> FlowRun& {
            FlowRun next;
            next.style = in.style;
            next.keep_together = in.keep_together;
            next.depth = depth;
            next.given_breaks = true;
            next.break_before = break_before;
            para.runs.push_back(std::move(next));
            return para.runs.back();
        };
        for (std::uint32_t i = run_start[r]; i < end;) {
            const char32_t c = char_at(all, i);
            if (c == U'\n') {
                FlowRun& nl = start_run(0, false);
                nl.text = "\n";
                // Text after the newline must not join the run before it.
                out = NONE;
                ++i;
                continue;
            }
            // A piece: one level, one kind (white space or not, outside
            // kept-together text), no line break inside.
            const bool space = !in.keep_together && text::is_whitespace(c);
            const std::uint8_t level = bidi.levels[i];
            std::uint32_t j = i;
            while (j < end) {
                // The test j > i lets a piece begin at a break; its first character is always
                // taken, so the outer loop advances.
                if (j > i && may_break[j]) break;
                const char32_t d = char_at(all, j);
                if (d == U'\n') break;
                // Characters marked as removed don't split a piece, whatever their level.
                if (!bidi.removed[j] && bidi.levels[j] != level) break;
                if (!in.keep_together && text::is_whitespace(d) != space) break;
                std::size_t next = j;
                text::decode_next(all, next);
                j = static_cast<std::uint32_t>(next);
            }
            const std::string_view logical = std::string_view(all).substr(i, j - i);
            const bool odd = level % 2 == 1;
            FlowClusters clusters;
            // White space skips the shaper and keeps its logical order, even at an odd level.
            const std::string shown = space ? std::string(logical) : shape(logical, odd, clusters);
            const bool break_before = may_break[i] || carry_break;
            // Depth counts from the paragraph's own level: level 2 in a right-to-left paragraph of
            // level 1 gives depth 1.
            const auto depth = static_cast<std::uint8_t>(level - bidi.paragraph_level);
            i = j;
            if (shown.empty()) {
                // The vanished piece's break passes to the next piece of this input run, which
                // would otherwise lose it.
                carry_break = break_before;
                continue;
            }
            carry_break = false;
            // Left-to-right stretches of one style and level stay one run
            // (fewer fragments); right-to-left pieces stand alone, as the
            // flow cannot break inside display-order text.
            if (!odd && out != NONE && para.runs[out].depth == depth) {
                FlowRun& joined = para.runs[out];
                const auto at = static_cast<std::uint32_t>(joined.text.size());
                // A break inside a joined run becomes an offset in its text: "to be" with an
                // opportunity at 3 joins "to", " " and "be" into one run with breaks {3}.
                if (break_before) joined.breaks.push_back(at);
                // The shaper counts clusters from the start of its piece, so they are shifted by
                // the text already there.
                for (const auto& [first, last] : clusters) joined.clusters.emplace_back(first + at, last + at);
                joined.text += shown;
                continue;
            }
            FlowRun& started = start_run(depth, break_before);
            started.text = shown;
            started.clusters = std::move(clusters);
            // After a right-to-left piece nothing may join the earlier run, since that would move
            // later text in front of it.
            out = odd ? NONE : para.runs.size() - 1;
        }
    }
    // An empty text still takes one line of its style.
    if (para.runs.empty() && !runs.empty()) {
        // This also covers runs whose pieces all shaped to nothing; without input runs the result
        // has no runs.
        FlowRun empty;
        empty.style = runs.front().style;
        empty.given_breaks = true;
        para.runs.push_back(std::move(empty));
    }
    return para;
}

}  // namespace bw
