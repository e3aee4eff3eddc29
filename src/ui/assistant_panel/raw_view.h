#pragma once
// The Raw view of an answer (and its thinking): the text as it came, line by line. Each line is
// laid out once and remembered by its height, so a frame lays out only the
// lines in view and those added since the last frame, however long the
// answer is. Scripts that join or run right to left are shaped like the rest
// of the panel (what Copy takes stays the raw text).
//
//   static RawTextView raw;   // one per place it is drawn, on the GUI thread
//   raw_text_view(raw, answer, palette.text, 11.5f, FontFamily::Monospace);   // at the cursor, in the width left
//   raw.laid_out;             // lines laid out by that frame
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "theme/palette.h"
#include "theme/text_styles.h"

namespace bw {

struct RawTextView {
    std::string text;                  // the text laid out
    std::vector<std::size_t> starts;   // byte offset of each line
    std::vector<float> heights;        // each line's height; < 0: not laid out yet
    std::size_t unmeasured = 0;        // heights still < 0
    std::vector<float> tops;           // tops[i]: sum of the heights before line i, for i <= known_tops
    std::size_t known_tops = 0;        // tops are right up to this line (all lines before it laid out)
    float width = -1, size = 0;
    FontFamily family = FontFamily::Proportional;
    int font_metrics = -1;  // FontBank::metrics_generation when laid out
    std::size_t laid_out = 0;          // lines laid out in the last frame
    std::size_t laid_out_bytes = 0;    // bytes of those laid out for the first time
    std::size_t drawn_bytes = 0;       // bytes of all lines laid out in the last frame
};

// A line longer than this is laid out in pieces of about this size (broken
// after a space where one is near), so that one very long line costs a
// frame only the pieces in view.
inline constexpr std::size_t RAW_PIECE_BYTES = 4u << 10;

// The most text a frame lays out outside the view: a long answer shown at
// once (a whole answer, another width) is laid out over a few frames. The
// Raw view steps over the rest with a guessed height; the rendered view
// shows its blocks from the top as they are measured.
inline constexpr std::size_t ANSWER_LAYOUT_BUDGET = 64u << 10;

// Lines that need no shaping are drawn in `family`; the others shaped, in
// the proportional font. True while some lines are still to be laid out
// (ask for another frame).
bool raw_text_view(RawTextView& view, std::string_view text, Rgba color, float size, FontFamily family);

}  // namespace bw
