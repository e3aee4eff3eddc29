#pragma once
// One line of display text cut to a width with "…", for texts a widget would
// otherwise clip mid-letter (a field's hint). Pure: the width of a piece of
// text comes from the caller.
//
//   std::string shown = fit_line(hint, 300.0f, rtl, [](std::string_view s) { return ImGui::CalcTextSize(...).x; });
#include <functional>
#include <string>
#include <string_view>

namespace bw {

using TextWidth = std::function<float(std::string_view)>;

// `text` is in display (visual) order. A left-to-right line keeps its start
// and ends with "…"; a right-to-left one (read from the right edge) keeps its
// end and starts with "…". The cut falls between words when that keeps most
// of the room, else between characters (lines without spaces, shaped
// glyphs). A text that fits comes back as it is (an empty one always does);
// when no piece fits (or `max_width` is NaN) the result is "…" alone.
std::string fit_line(std::string_view text, float max_width, bool right_to_left, const TextWidth& width);

// The display form of `logical` (unshaped text in reading order) cut to a
// width: its start is kept, "…" goes where it is read last, and the cut
// falls between grapheme clusters of the logical text (a Myanmar vowel sign
// drawn before its letter never loses it), between words when that keeps
// most of the room. `display` gives the display form of a piece (shaped,
// in visual order); `width` measures a display form.
using DisplayForm = std::function<std::string(std::string_view logical)>;
std::string fit_logical_line(std::string_view logical, float max_width, const DisplayForm& display,
                             const TextWidth& width);

}  // namespace bw
