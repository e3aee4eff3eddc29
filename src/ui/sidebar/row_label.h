#pragma once
// How a sidebar row lays out its label (a folder name or a note title),
// free of the GUI.
//
//   RowLabel l = row_label(shape_text(title, false), starts_right_to_left(title), style, wrap);
//   FlowLayout lay = layout_flow(l.runs, metrics, l.options);
//
// A label that reads right to left arrives shaped in display order. Wrapped
// as it is, a long one would show the words read last on its first line; its
// words go instead in reading order into a right-to-left flow, which keeps
// each line in display order with the words read first on top. Lines stay
// flush left like every other row.
#include <string_view>
#include <vector>

#include "text_flow/text_flow.h"

namespace bw {

struct RowLabel {
    std::vector<FlowRun> runs;
    FlowOptions options;
};

// `shown` is the display form; `right_to_left` says the text it came from
// starts with a right-to-left letter. `wrap` <= 0: one line.
RowLabel row_label(std::string_view shown, bool right_to_left, const FlowStyle& style, float wrap);

}  // namespace bw
