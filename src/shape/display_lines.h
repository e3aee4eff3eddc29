#pragma once
// Wrapping text that may hold right-to-left script. A paragraph is broken
// into lines in reading (logical) order first, and only then is each line
// put into display order on its own: the first line holds the start of the
// text whichever way it runs. (Wrapping a text already in display order
// would fill the first line from the left end of a right-to-left paragraph,
// which is where it ends.)
//
//   auto width_of = [&](std::string_view shown) { return font_width(shown); };
//   for (const DisplayLine& l : wrap_display_lines(text, rtl_ui, 300, width_of))
//       draw(l.text, l.right_to_left ? right_edge - width_of(l.text) : left_edge);
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

struct DisplayLine {
    std::string text;            // display form (shape_text of the line)
    bool right_to_left = false;  // the line's paragraph reads right to left (align it right)
};

// `text` is in logical order and not yet shaped; "\n" ends a paragraph. A
// paragraph reads right to left when it starts with a right-to-left letter,
// or, with `rtl_base` (interface text in a right-to-left language), when it
// holds any right-to-left character. Lines break at white space other than
// a no-break space (a run of it is one space); a word wider than `width` stands alone on its line.
// `width` <= 0: no wrapping. `measure` gives the width of display text.
// shape_text, its result kept per thread for the next frame's call with the
// same text (a bounded store): for words and lines drawn every frame.
std::string shape_text_kept(std::string_view logical, bool rtl);

std::vector<DisplayLine> wrap_display_lines(std::string_view text, bool rtl_base, float width,
                                            const std::function<float(std::string_view)>& measure);

}  // namespace bw
