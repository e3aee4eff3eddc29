#pragma once
// One paragraph model for running text: styled runs in reading (logical)
// order, read as one text by the Unicode algorithms. The bidirectional
// algorithm gives each character its level over the whole paragraph (the
// paragraph direction from its first strong character, or given); the line
// breaking rules (ICU, with its dictionaries for Thai, Lao, Khmer and
// Myanmar) say where lines may break, never inside a grapheme cluster, with
// the Japanese and Chinese line-start and line-end rules on top. The result
// is runs for layout_flow: each stretch of one style and one level shaped
// in its own direction, with its depth and where lines may break; the flow
// then breaks lines and reorders each line by its levels.
//
//   std::vector<FlowRun> logical = {{"قرأت كتاب ", body}, {"Harry Potter", bold}, {".", body}};
//   const FlowParagraph para = prepare_paragraph(logical, flow::BaseDirection::Auto, shaper);
//   FlowOptions opt;  opt.wrap_width = 300;  opt.direction = para.direction;
//   const FlowLayout lay = layout_flow(para.runs, metrics, opt);  // fragments index para.runs
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text_flow/text_flow.h"
#include "text_flow/unicode_text.h"

namespace bw {

// The display form of a stretch of text that reads one way: shaped glyphs,
// right-to-left text in display order (mirrored brackets, marks after their
// base), direction controls dropped.
// It may add to `clusters` the byte ranges of its result that are one
// cluster of several glyphs (FlowRun::clusters), in order.
using FlowClusters = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
using FlowShaper =
    std::function<std::string(std::string_view logical, bool right_to_left, FlowClusters& clusters)>;

// A shaper for text that needs no shaping: right-to-left text is reversed
// by grapheme cluster, its brackets mirrored; direction controls are dropped.
std::string unshaped_display_form(std::string_view logical, bool right_to_left);

struct FlowParagraph {
    std::vector<FlowRun> runs;  // display form, with depths and line breaks
    FlowDirection direction = FlowDirection::LeftToRight;
};

// `runs` in reading order ("\n" ends a paragraph; every paragraph takes the
// direction of the first). Runs marked keep_together are not broken inside
// (except by the flow when wider than a line); styles and links are kept.
FlowParagraph prepare_paragraph(std::span<const FlowRun> runs, flow::BaseDirection base);
FlowParagraph prepare_paragraph(std::span<const FlowRun> runs, flow::BaseDirection base, const FlowShaper& shape);

}  // namespace bw
