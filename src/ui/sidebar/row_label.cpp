/*
 * Turns a display-ready label into runs and options for the text flow, splitting only
 * right-to-left labels into words.
 */
#include "ui/sidebar/row_label.h"

#include <string>

namespace bw {

RowLabel row_label(std::string_view shown, bool right_to_left, const FlowStyle& style, float wrap) {
    RowLabel out;
    out.options.wrap_width = wrap;
    if (!right_to_left) {
        out.runs.push_back(FlowRun{std::string(shown), style, false});
        return out;
    }
    out.options.direction = FlowDirection::RightToLeft;
    out.options.align = FlowAlign::End;  // the left edge, in a right-to-left flow
    // Display order is reading order reversed, word by word.
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while (pos < shown.size()) {
        std::size_t end = shown.find(' ', pos);
        if (end == std::string_view::npos) end = shown.size();
        // Empty pieces between repeated spaces are dropped, so words end up one space apart.
        if (end > pos) words.push_back(shown.substr(pos, end - pos));
        pos = end + 1;
    }
    // The display form "c b a" becomes the runs "a", " ", "b", " ", "c".
    for (auto it = words.rbegin(); it != words.rend(); ++it) {
        if (!out.runs.empty()) out.runs.push_back(FlowRun{" ", style, false});
        out.runs.push_back(FlowRun{std::string(*it), style, true});
    }
    // A blank label still yields one run.
    if (out.runs.empty()) out.runs.push_back(FlowRun{"", style, false});
    return out;
}

}  // namespace bw
